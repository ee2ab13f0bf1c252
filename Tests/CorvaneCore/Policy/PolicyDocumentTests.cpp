#include <gtest/gtest.h>

#include "Policy/PolicyDocument.hpp"
#include "Policy/PolicyStore.hpp"

namespace corvane {
namespace {

constexpr auto allow = PolicyRuleKind::allow;
constexpr auto deny = PolicyRuleKind::deny;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PolicyDocument, InsertGoesDirectlyUnderAnExistingHeader) {
    PolicyDocument document(PolicyStore::globalTemplate);
    EXPECT_TRUE(document.insert("Bash(npm   test)", allow));
    EXPECT_EQ(document.text(), replaced(PolicyStore::globalTemplate, "allow:\n  # Read-only tools.\n",
                                        "allow:\n  - Bash(npm test)\n  # Read-only tools.\n"));
    EXPECT_TRUE(document.contains("Bash(npm test)", allow));
    EXPECT_FALSE(document.contains("Bash(npm test)", deny));
}

TEST(PolicyDocument, InsertIntoTheDenyListKeepsCommentedOutRules) {
    PolicyDocument document(PolicyStore::globalTemplate);
    EXPECT_FALSE(document.contains("Bash(*rm -rf /*)", deny));
    EXPECT_TRUE(document.insert("Bash(*rm -rf /*)", deny));
    EXPECT_EQ(document.text(), replaced(PolicyStore::globalTemplate, "deny:\n  # Hard bans",
                                        "deny:\n  - Bash(*rm -rf /*)\n  # Hard bans"));
}

TEST(PolicyDocument, InsertRefusesDuplicatesByCanonicalTextAndInvalidRules) {
    PolicyDocument document(PolicyStore::globalTemplate);
    EXPECT_FALSE(document.insert("Bash(git  status)", allow));
    EXPECT_FALSE(document.insert("  Read ", allow));
    EXPECT_FALSE(document.insert("Bash(", allow));
    EXPECT_FALSE(document.contains("Bash(", allow));
    EXPECT_FALSE(document.remove("Bash(", allow));
    EXPECT_EQ(document.text(), PolicyStore::globalTemplate);
}

TEST(PolicyDocument, InsertAppendsANewSectionWhenTheListHasNoHeader) {
    struct Case {
        std::string text;
        PolicyRuleKind kind;
        std::string expected;
    };
    const Case cases[] = {
        {"version: 1\n", deny, "version: 1\n\ndeny:\n  - Read\n"},
        {"", allow, "\nallow:\n  - Read\n"},
        {"", deny, "\ndeny:\n  - Read\n"},
        {"version: 1", allow, "version: 1\n\nallow:\n  - Read\n"},
        {"version: 1\n\n", allow, "version: 1\n\n\nallow:\n  - Read\n"},
        // Not headers: indented, with an inline value, in another case.
        {"  allow:\nallow: []\nAllow:\n", allow, "  allow:\nallow: []\nAllow:\n\nallow:\n  - Read\n"},
        // With CR LF line ends the carriage return stays in the line and no header matches.
        {"allow:\r\n  - Grep\r\n", allow, "allow:\r\n  - Grep\r\n\nallow:\n  - Read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PolicyDocument document(c.text);
        EXPECT_TRUE(document.insert("Read", c.kind));
        EXPECT_EQ(document.text(), c.expected);
    }
}

TEST(PolicyDocument, ItemsAreReadLikeTheParserReadsThem) {
    PolicyDocument document(
        "allow:   # mine\n"
        "  - 'Bash(git status)'\n"
        "  - Read  # always\n"
        "\n"
        "  - Glob\n"
        "# a comment at the margin does not end the list\n"
        "  - LS\n"
        "notes: x\n"
        "  - Grep\n");
    EXPECT_TRUE(document.contains("Bash(git   status)", allow));
    EXPECT_TRUE(document.contains("Read", allow));
    EXPECT_TRUE(document.contains("Glob", allow));
    EXPECT_TRUE(document.contains("LS", allow));
    EXPECT_FALSE(document.contains("Grep", allow));

    EXPECT_TRUE(document.remove("Read", allow));
    EXPECT_EQ(document.text(),
              "allow:   # mine\n"
              "  - 'Bash(git status)'\n"
              "\n"
              "  - Glob\n"
              "# a comment at the margin does not end the list\n"
              "  - LS\n"
              "notes: x\n"
              "  - Grep\n");
    EXPECT_TRUE(document.insert("Grep", allow));
    EXPECT_EQ(document.text().substr(0, 32), "allow:   # mine\n  - Grep\n  - 'Ba");
}

TEST(PolicyDocument, RemoveDeletesOneLineAndLeavesEverythingElse) {
    PolicyDocument document(PolicyStore::globalTemplate);
    EXPECT_TRUE(document.remove("Bash(git   diff)", allow));
    EXPECT_EQ(document.text(), replaced(PolicyStore::globalTemplate, "  - Bash(git diff)\n", ""));
    EXPECT_TRUE(document.contains("Bash(git diff *)", allow));
    EXPECT_FALSE(document.remove("Bash(git diff)", allow));
    EXPECT_FALSE(document.remove("Read", deny));
}

TEST(PolicyDocument, RemovingTheOnlyItemKeepsTheHeader) {
    PolicyDocument document("version: 1\n\ndeny:\n  # keep\n  - Read\n");
    EXPECT_TRUE(document.remove("Read", deny));
    EXPECT_EQ(document.text(), "version: 1\n\ndeny:\n  # keep\n");
    EXPECT_FALSE(document.remove("Read", deny));
}

TEST(PolicyDocument, OnlyTheFirstHeaderCounts) {
    PolicyDocument document("allow:\n  - Read\nallow:\n  - Grep\n");
    EXPECT_FALSE(document.contains("Grep", allow));
    EXPECT_FALSE(document.remove("Grep", allow));
    EXPECT_TRUE(document.insert("Grep", allow));
    EXPECT_EQ(document.text(), "allow:\n  - Grep\n  - Read\nallow:\n  - Grep\n");
}

TEST(PolicyDocument, AHeaderOnTheLastLineHasAnEmptyBody) {
    PolicyDocument document("deny:");
    EXPECT_FALSE(document.contains("Read", deny));
    EXPECT_TRUE(document.insert("Read", deny));
    EXPECT_EQ(document.text(), "deny:\n  - Read");
}

TEST(PolicyDocument, CrLfTextsFindNoHeader) {
    PolicyDocument document("allow:\r\n  - Read\r\n");
    EXPECT_FALSE(document.contains("Read", allow));
    EXPECT_FALSE(document.remove("Read", allow));
}

}  // namespace
}  // namespace corvane
