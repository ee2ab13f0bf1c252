#include <gtest/gtest.h>

#include "Policy/Credentials.hpp"

namespace corvane {
namespace {

TEST(Credentials, MasksValuesThatLookLikeCredentials) {
    struct Case {
        std::string text;
        std::string masked;
    };
    const Case cases[] = {
        // Assignments whose name holds one of the words, in any case.
        {"export TOKEN=abc123 && deploy", "export TOKEN=\u2022\u2022\u2022 && deploy"},
        {"GH_TOKEN=ghp_x1 gh pr list", "GH_TOKEN=\u2022\u2022\u2022 gh pr list"},
        {"export api_key='a b c'; run", "export api_key='\u2022\u2022\u2022'; run"},
        {"DB_PASSWORD=\"p w\" ./migrate", "DB_PASSWORD=\"\u2022\u2022\u2022\" ./migrate"},
        {"MYSQL_PASSWD=x SECRET=y AUTH_HEADER=z CREDENTIALS=w",
         "MYSQL_PASSWD=\u2022\u2022\u2022 SECRET=\u2022\u2022\u2022 AUTH_HEADER=\u2022\u2022\u2022 "
         "CREDENTIALS=\u2022\u2022\u2022"},
        {"Bash(export TOKEN=abc && deploy)", "Bash(export TOKEN=\u2022\u2022\u2022 && deploy)"},
        // Options, with "=" or with the value as the next word.
        {"deploy --token abc --verbose", "deploy --token \u2022\u2022\u2022 --verbose"},
        {"mysql -u root --password=hunter2 db", "mysql -u root --password=\u2022\u2022\u2022 db"},
        {"tool --api-key \"k e y\" go", "tool --api-key \"\u2022\u2022\u2022\" go"},
        // Headers, inside the argument's quotes or to the end of the line.
        {"curl -H 'Authorization: Bearer abc.def' https://x.dev",
         "curl -H 'Authorization: \u2022\u2022\u2022' https://x.dev"},
        {"curl -H \"X-Api-Key: k1\" -H \"Accept: json\" u",
         "curl -H \"X-Api-Key: \u2022\u2022\u2022\" -H \"Accept: json\" u"},
        {"echo 'api key: v1' done", "echo 'api key: \u2022\u2022\u2022' done"},
        {"authorization:Basic dXNlcg==\nnext", "authorization:\u2022\u2022\u2022\nnext"},
        // A URL's password, the user kept.
        {"git clone https://me:s3cret@github.com/a/b", "git clone https://me:\u2022\u2022\u2022@github.com/a/b"},
        {"psql postgres://admin:pw@db:5432/x", "psql postgres://admin:\u2022\u2022\u2022@db:5432/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Credentials::present(c.text));
        EXPECT_EQ(Credentials::masked(c.text), c.masked);
    }
}

TEST(Credentials, LeavesOtherTextAlone) {
    const std::string cases[] = {
        "git push origin main",
        "npm test -- --watch",
        "export PATH=/usr/bin:$PATH",
        "deploy --token --verbose",     // an option without a value
        "TOKEN= next",                  // an empty value
        "grep -r token src/",           // the word alone, no value given to it
        "curl https://github.com/a/b",  // a URL without a password
        "ssh me@host.example",
        "",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Credentials::present(text));
        EXPECT_EQ(Credentials::masked(text), text);
    }
}

TEST(Credentials, SpansPointAtTheValuesOnly) {
    const std::string text = "A_TOKEN=one --secret two https://u:three@h";
    const auto spans = Credentials::find(text);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(text.substr(spans[0].begin, spans[0].end - spans[0].begin), "one");
    EXPECT_EQ(text.substr(spans[1].begin, spans[1].end - spans[1].begin), "two");
    EXPECT_EQ(text.substr(spans[2].begin, spans[2].end - spans[2].begin), "three");
}

}  // namespace
}  // namespace corvane
