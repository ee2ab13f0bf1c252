/*
 * Checks where the workspace lies and how names are chosen for files placed in it. The root comes
 * from an environment variable or falls back to a folder in the home, and other folders are
 * derived from it. Names are made free by adding a number and are shortened by bytes without
 * breaking a character.
 */
#include <gtest/gtest.h>

#include <set>

#include "Shelf/WorkspaceLayout.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// An empty value counts as unset. Any other value is used as it is written, without trimming
// blanks or expanding the tilde, so "  " and "~/w" stay as they are.
TEST(WorkspaceLayout, ResolvesTheRootFromTheEnvironment) {
    const std::filesystem::path home = "/home/ana";
    struct Case {
        std::map<std::string, std::string> environment;
        std::filesystem::path root;
    };
    const Case cases[] = {
        {{}, "/home/ana/Corvane"},
        {{{"CORVANE_WORKSPACE", ""}}, "/home/ana/Corvane"},
        {{{"CORVANE_WORKSPACE", "/srv/w"}}, "/srv/w"},
        {{{"CORVANE_WORKSPACE", "  "}}, "  "},
        {{{"CORVANE_WORKSPACE", "~/w"}}, "~/w"},
    };
    for (const auto& c : cases) {
        auto layout = WorkspaceLayout::resolve(c.environment, home);
        EXPECT_EQ(layout.root, c.root);
        EXPECT_EQ(layout.meetings(), c.root / "Meetings");
    }
}

TEST(WorkspaceLayout, CurrentFollowsTheProcessEnvironment) {
    test::TemporaryHome home;
    EXPECT_EQ(WorkspaceLayout::current().meetings(), home.root() / "Corvane" / "Meetings");
    home.setEnv("CORVANE_WORKSPACE", "");
    EXPECT_EQ(WorkspaceLayout::current().root, home.root() / "Corvane");
    home.setEnv("CORVANE_WORKSPACE", (home.root() / "w").string());
    EXPECT_EQ(WorkspaceLayout::current().meetings(), home.root() / "w" / "Meetings");
}

// The number starts at 2 and goes before the last extension, and a number already in the name is
// not counted up: "Report 2.pdf" becomes "Report 2 2.pdf". A leading dot starts no extension. Case
// matters, but the composed and the decomposed é count as the same name, and the result keeps the
// spelling of the wanted one.
TEST(WorkspaceLayout, UniqueNames) {
    struct Case {
        std::string name;
        std::set<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {"report.pdf", {}, "report.pdf"},
        {"report.pdf", {"report.pdf"}, "report 2.pdf"},
        {"report.pdf", {"report.pdf", "report 2.pdf"}, "report 3.pdf"},
        {"Report.pdf", {"report.pdf"}, "Report.pdf"},
        {"Report 2.pdf", {"Report 2.pdf"}, "Report 2 2.pdf"},
        {".env", {".env"}, ".env 2"},
        {"notes", {"notes"}, "notes 2"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
        {"Caf\u00e9.md", {"Cafe\u0301.md"}, "Caf\u00e9 2.md"},
        {"Notes (earlier version).md", {"Notes (earlier version).md"}, "Notes (earlier version) 2.md"},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceLayout::uniqueName(c.name, c.existing), c.expected) << c.name;
}

TEST(WorkspaceLayoutNames, AFreeNameNeverPassesTheLongestNameAndNeverSplitsACharacter) {
    std::string longest;  // 127 "é" and "x.pdf" minus one: 254 + 1 = 255 bytes with the extension
    // 125 characters of two bytes make 250, and the five bytes of "x.pdf" bring the name to
    // exactly 255.
    for (int i = 0; i < 125; ++i) longest += "\xC3\xA9";
    longest += "x.pdf";
    ASSERT_EQ(longest.size(), 255u);
    // Dropping ".pdf" leaves 251 bytes. The ending " 2.pdf" takes 6 of the 255, so 249 remain for
    // the base, and the cut falls back to 248 to end on a whole character.
    const std::string base = longest.substr(0, longest.size() - 4);
    struct Case {
        std::string name;
        std::set<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {longest, {}, longest},
        {longest, {longest}, base.substr(0, 248) + " 2.pdf"},  // 249 would split an "é"
        {longest, {longest, base.substr(0, 248) + " 2.pdf"}, base.substr(0, 248) + " 3.pdf"},
        {std::string(300, 'a'), {}, std::string(255, 'a')},
        {std::string(255, 'n'), {std::string(255, 'n')}, std::string(253, 'n') + " 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string name = WorkspaceLayout::uniqueName(c.name, c.existing);
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), WorkspaceLayout::kLongestName);
    }
    EXPECT_EQ(WorkspaceLayout::fittedName("Report", " (smaller)", "pdf"), "Report (smaller).pdf");
    // The ending " (smaller)" takes 10 bytes and ".pdf" takes 4, which leaves 255 - 14 = 241 for
    // the base.
    EXPECT_EQ(WorkspaceLayout::fittedName(std::string(250, 'r'), " (smaller)", "pdf"),
              std::string(241, 'r') + " (smaller).pdf");
    // Suffix and extension are not shortened. When they fill the limit by themselves, the base
    // shrinks to nothing.
    EXPECT_EQ(WorkspaceLayout::fittedName("r", " 2", std::string(260, 'e')), " 2." + std::string(260, 'e'));
}

}  // namespace
}  // namespace corvane
