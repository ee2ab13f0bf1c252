// The models' fetcher against the hub this machine reaches: a model's files arrive once and are
// kept, a damaged file is fetched anew, and what cannot be had says why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Support/HubModel.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {
namespace {

const std::vector<std::string> kFiles{"config.json", "generation_config.json"};
// Nothing listens here: a hub that cannot be reached.
const std::string kNoHub = "http://127.0.0.1:9";

TEST(HubModelTest, FilesArriveOnceAndAreKeptWithoutTheHub) {
    TemporaryFolder folder;
    const auto model = folder.path() / "whisper-tiny";
    const HubModel fetched = fetchHubModel("openai/whisper-tiny", kFiles, model);
    ASSERT_TRUE(fetched) << fetched.why;
    const auto config = nlohmann::json::parse(readFile(fetched.file("config.json")));
    EXPECT_EQ(config.value("model_type", ""), "whisper");
    EXPECT_EQ(config.value("num_mel_bins", 0), 80);

    // Kept: a second fetch needs no hub.
    const HubModel again = fetchHubModel("openai/whisper-tiny", kFiles, model, kNoHub);
    EXPECT_TRUE(again) << again.why;

    // A file changed on disk no longer matches its digest: without the hub that is a failure, with
    // it the file comes back whole.
    writeFile(model / "config.json", "{}");
    const HubModel damaged = fetchHubModel("openai/whisper-tiny", kFiles, model, kNoHub);
    EXPECT_FALSE(damaged);
    EXPECT_NE(damaged.why.find("could not be reached"), std::string::npos) << damaged.why;
    const HubModel mended = fetchHubModel("openai/whisper-tiny", kFiles, model);
    ASSERT_TRUE(mended) << mended.why;
    EXPECT_EQ(nlohmann::json::parse(readFile(model / "config.json")).value("model_type", ""), "whisper");
}

TEST(HubModelTest, WhatCannotBeHadSaysWhy) {
    TemporaryFolder folder;
    struct Row {
        const char* what;
        std::string repository;
        std::optional<std::string> endpoint;
        const char* said;
    };
    for (const Row& row : {Row{"an unreachable hub", "openai/whisper-tiny", kNoHub, "could not be reached"},
                           Row{"a model the hub does not have", "corvane-tests/no-such-model", std::nullopt,
                               "not available on the hub here"}}) {
        SCOPED_TRACE(row.what);
        const HubModel model = fetchHubModel(row.repository, kFiles, folder.path() / row.what, row.endpoint);
        EXPECT_FALSE(model);
        EXPECT_NE(model.why.find(row.said), std::string::npos) << model.why;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / row.what / "config.json"));
    }
}

}  // namespace
}  // namespace corvane::test
