/*
 * Checks the short phrases that describe a tool call while it is being asked for, running,
 * finished or refused. Known tools get wording built from their JSON input; for other tools
 * builtIn returns nothing and phrase gives the same text as named, which works from the tool's
 * name alone. The first tables cover known tools at all four moments, followed by cut lengths, web
 * hosts and unusable input. The rest covers unknown names, how names split into words, and MCP
 * names, alone or inside a sentence.
 */
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Phrases/ToolPhrase.hpp"

using namespace corvane;
using nlohmann::json;
using Moment = ToolPhrase::Moment;

namespace {

// The order is shared with every expected array below: index i here is read against index i there,
// so reordering means changing all tables.
constexpr std::array<Moment, 4> kMoments{Moment::asking, Moment::running, Moment::finished, Moment::refused};

struct FourMoments {
    const char* tool;
    // In nlohmann/json, a braced list whose elements are all pairs starting with a string becomes
    // an object, so the doubled braces in the tables give one key and its value.
    json input;
    std::array<const char*, 4> expected;  // asking, running, finished, refused
};

// Suits known tools only, because it demands a value from builtIn. The same text has to come from
// phrase, builtIn and phrases, which keeps the three ways in from drifting apart.
void expectFourMoments(const std::vector<FourMoments>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.input.dump());
        for (size_t i = 0; i < kMoments.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ToolPhrase::phrase(c.tool, c.input, kMoments[i]), c.expected[i]);
            auto builtIn = ToolPhrase::builtIn(c.tool, c.input, kMoments[i]);
            // ASSERT is needed because the next line dereferences the optional. It returns from
            // this helper, skipping the remaining cases, but not from the calling test.
            ASSERT_TRUE(builtIn.has_value());
            EXPECT_EQ(*builtIn, c.expected[i]);
        }
        // All moments from one reading of the input, in the order asked, repeats included.
        auto all = ToolPhrase::phrases(c.tool, c.input, kMoments);
        EXPECT_EQ(all, std::vector<std::string>(c.expected.begin(), c.expected.end()));
        // Picks indices 3, 0 and 3, a sequence that would be lost if the result were sorted or
        // stripped of duplicates.
        const Moment someOrder[]{Moment::refused, Moment::asking, Moment::refused};
        EXPECT_EQ(ToolPhrase::phrases(c.tool, c.input, someOrder),
                  (std::vector<std::string>{c.expected[3], c.expected[0], c.expected[3]}));
        EXPECT_TRUE(ToolPhrase::phrases(c.tool, c.input, std::span<const Moment>{}).empty());
    }
}

}  // namespace

// These phrases are a verb plus an object. Refused uses the plain verb, as asking does, except for
// Write, which asks with "Edit" and is refused with "Write". The object is the last part of the
// path: "/Users/me/src/" gives "src", though "/" stays "/". A missing value or one of the wrong
// type, such as the number 12, falls back to a general noun.
TEST(ToolPhrase, VerbToolsAtEveryMoment) {
    expectFourMoments({
        {"Read",
         {{"file_path", "/a/b/report.txt"}},
         {"Read report.txt", "Reading report.txt", "Read report.txt", "Read report.txt"}},
        {"Read", json::object(), {"Read a file", "Reading a file", "Read a file", "Read a file"}},
        {"NotebookRead",
         {{"notebook_path", "/n/x.ipynb"}},
         {"Read x.ipynb", "Reading x.ipynb", "Read x.ipynb", "Read x.ipynb"}},
        {"NotebookRead", nullptr, {"Read a notebook", "Reading a notebook", "Read a notebook", "Read a notebook"}},
        {"Write",
         {{"file_path", "/tmp/notes.md"}},
         {"Edit notes.md", "Writing notes.md", "Wrote notes.md", "Write notes.md"}},
        {"Write", json::object(), {"Edit file", "Writing file", "Wrote file", "Write file"}},
        {"Edit",
         {{"file_path", "src/main.cpp"}},
         {"Edit main.cpp", "Editing main.cpp", "Edited main.cpp", "Edit main.cpp"}},
        {"MultiEdit", {{"file_path", 12}}, {"Edit file", "Editing file", "Edited file", "Edit file"}},
        {"NotebookEdit",
         {{"notebook_path", "a.ipynb"}},
         {"Edit a.ipynb", "Editing a.ipynb", "Edited a.ipynb", "Edit a.ipynb"}},
        {"NotebookEdit",
         json::object(),
         {"Edit a notebook", "Editing a notebook", "Edited a notebook", "Edit a notebook"}},
        {"Glob",
         {{"pattern", "**/*.swift"}},
         {"Look for files", "Looking for files", "Looked for files", "Look for files"}},
        {"Grep",
         {{"pattern", "needle"}},
         {"Search files for \u201Cneedle\u201D", "Searching files for \u201Cneedle\u201D",
          "Searched files for \u201Cneedle\u201D", "Search files for \u201Cneedle\u201D"}},
        {"Grep", {{"pattern", "foo.*bar"}}, {"Search files", "Searching files", "Searched files", "Search files"}},
        {"LS", {{"path", "/Users/me/src/"}}, {"List src", "Listing src", "Listed src", "List src"}},
        {"LS", {{"path", "/"}}, {"List /", "Listing /", "Listed /", "List /"}},
        {"LS", json::object(), {"List a folder", "Listing a folder", "Listed a folder", "List a folder"}},
        {"WebFetch",
         {{"url", "https://www.example.com/page?q=1"}},
         {"Read example.com", "Reading example.com", "Read example.com", "Read example.com"}},
        {"WebFetch",
         {{"url", "http://user@docs.rs:8080/x"}},
         {"Read docs.rs", "Reading docs.rs", "Read docs.rs", "Read docs.rs"}},
        {"WebFetch",
         {{"url", "not a url"}},
         {"Read a web page", "Reading a web page", "Read a web page", "Read a web page"}},
        {"WebFetch", json::object(), {"Read a web page", "Reading a web page", "Read a web page", "Read a web page"}},
        {"WebSearch",
         {{"query", "sourdough starter"}},
         {"Search the web for \u201Csourdough starter\u201D", "Searching the web for \u201Csourdough starter\u201D",
          "Searched the web for \u201Csourdough starter\u201D", "Search the web for \u201Csourdough starter\u201D"}},
        {"WebSearch", json::object(), {"Search the web", "Searching the web", "Searched the web", "Search the web"}},
        {"TodoWrite",
         json::object(),
         {"Update the to-do list", "Updating the to-do list", "Updated the to-do list", "Update the to-do list"}},
        {"TodoRead",
         json::object(),
         {"Check the to-do list", "Checking the to-do list", "Checked the to-do list", "Check the to-do list"}},
        {"Skill",
         {{"skill", "pdf-tools:extract"}},
         {"Use the extract skill", "Using the extract skill", "Used the extract skill", "Use the extract skill"}},
        {"Skill", json::object(), {"Use a skill", "Using a skill", "Used a skill", "Use a skill"}},
        {"SlashCommand",
         {{"command", "/review src"}},
         {"Run /review", "Running /review", "Ran /review", "Run /review"}},
        {"SlashCommand", json::object(), {"Run a command", "Running a command", "Ran a command", "Run a command"}},
        {"ToolSearch", json::object(), {"Look up tools", "Looking up tools", "Looked up tools", "Look up tools"}},
        {"EnterPlanMode",
         json::object(),
         {"Switch to planning", "Switching to planning", "Switched to planning", "Switch to planning"}},
        {"BashOutput",
         json::object(),
         {"Check a background task", "Checking a background task", "Checked a background task",
          "Check a background task"}},
        {"TaskOutput",
         json::object(),
         {"Check a background task", "Checking a background task", "Checked a background task",
          "Check a background task"}},
        {"KillShell",
         json::object(),
         {"Stop a background task", "Stopping a background task", "Stopped a background task",
          "Stop a background task"}},
        {"KillBash",
         json::object(),
         {"Stop a background task", "Stopping a background task", "Stopped a background task",
          "Stop a background task"}},
        {"TaskStop",
         json::object(),
         {"Stop a background task", "Stopping a background task", "Stopped a background task",
          "Stop a background task"}},
    });
}

TEST(ToolPhrase, PhraseToolsAtEveryMoment) {
    // The four wordings here don't follow from one verb, so each is listed in full. Without a
    // description, Bash leaves the command out when asking and shows it at the other moments. A
    // description replaces the wording at all four moments. Whitespace runs and line breaks shrink
    // to one space in both.
    expectFourMoments({
        {"Bash",
         {{"command", "git   status"}},
         {"Run shell command", "Running: git status", "Ran: git status", "git status"}},
        {"Bash", json::object(), {"Run shell command", "Running a command", "Ran command", "a shell command"}},
        {"Bash",
         {{"command", "rm -rf build"}, {"description", "Clean the\nbuild folder"}},
         {"Clean the build folder", "Clean the build folder", "Clean the build folder", "Clean the build folder"}},
        {"Task", json::object(), {"Start a helper", "Starting a helper", "Helper finished", "starting a helper"}},
        {"Task",
         {{"description", "Review the diff"}},
         {"Start a helper: Review the diff", "Starting a helper: Review the diff", "Helper finished: Review the diff",
          "starting a helper: Review the diff"}},
        {"Agent", json::object(), {"Start a helper", "Starting a helper", "Helper finished", "starting a helper"}},
        {"ExitPlanMode", json::object(), {"Approve the plan", "Sharing the plan", "Shared the plan", "the plan"}},
        {"AskUserQuestion",
         json::object(),
         {"Answer a question", "Asking you a question", "Asked you a question", "a question"}},
    });
}

TEST(ToolPhrase, LongValuesAreCut) {
    // Commands stop after 40 characters with no mark that anything was cut: 60 in, 40 out.
    std::string command(60, 'x');
    EXPECT_EQ(ToolPhrase::phrase("Bash", json{{"command", command}}, Moment::running),
              "Running: " + std::string(40, 'x'));
    EXPECT_EQ(ToolPhrase::phrase("Bash", json{{"command", command}}, Moment::refused), std::string(40, 'x'));

    // Forty user-perceived characters, not bytes: each family emoji is one.
    std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::string emojiCommand;
    // Each family takes 18 bytes and five code points, so a cut at 40 bytes would fall inside the
    // third one. Forty-five of them exceed the limit by five only when counted as whole
    // characters.
    for (int i = 0; i < 45; ++i) emojiCommand += family;
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += family;
    EXPECT_EQ(ToolPhrase::phrase("Bash", json{{"command", emojiCommand}}, Moment::refused), expected);

    // A web query, unlike a command, gets an ellipsis when cut, placed inside the closing quote.
    std::string query(50, 'q');
    EXPECT_EQ(ToolPhrase::phrase("WebSearch", json{{"query", query}}, Moment::asking),
              "Search the web for \u201C" + std::string(40, 'q') + "\u2026\u201D");
    // Exactly 40 characters is still within the limit, so no ellipsis appears.
    std::string query40(40, 'q');
    EXPECT_EQ(ToolPhrase::phrase("WebSearch", json{{"query", query40}}, Moment::asking),
              "Search the web for \u201C" + query40 + "\u201D");

    // A Grep pattern that is too long is dropped, not cut: 41 characters leave the bare "Search
    // files", while 40 are quoted whole.
    EXPECT_EQ(ToolPhrase::phrase("Grep", json{{"pattern", std::string(41, 'a')}}, Moment::asking), "Search files");
    EXPECT_EQ(ToolPhrase::phrase("Grep", json{{"pattern", std::string(40, 'a')}}, Moment::asking),
              "Search files for \u201C" + std::string(40, 'a') + "\u201D");
}

TEST(ToolPhrase, GrepPatternSyntaxHasNoPlainForm) {
    // One of these characters is enough to leave the pattern out of the phrase.
    for (const char* special : {"\\", "^", "$", "*", "+", "?", "(", ")", "[", "]", "{", "}", "|"}) {
        SCOPED_TRACE(special);
        EXPECT_EQ(ToolPhrase::phrase("Grep", json{{"pattern", std::string("a") + special}}, Moment::asking),
                  "Search files");
    }
    // The dot is absent from the list above although it is regex syntax too, so version numbers
    // and file names stay readable.
    EXPECT_EQ(ToolPhrase::phrase("Grep", json{{"pattern", "v1.2"}}, Moment::asking),
              "Search files for \u201Cv1.2\u201D");
}

TEST(ToolPhrase, WebFetchHostEdgeCases) {
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"https://www.swift.org", "Read swift.org"}, {"https://wwwx.org/a", "Read wwwx.org"},
        {"https://[::1]:8080/", "Read ::1"},         {"file:///etc/passwd", "Read a web page"},
        {"example.com/page", "Read a web page"},     {"https://", "Read a web page"},
        {"https://www./", "Read a web page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ToolPhrase::phrase("WebFetch", json{{"url", c.url}}, Moment::asking), c.expected);
    }
}

TEST(ToolPhrase, ToolNamesCompareExactly) {
    EXPECT_FALSE(ToolPhrase::builtIn("read", json::object(), Moment::asking).has_value());
    EXPECT_FALSE(ToolPhrase::builtIn("bash", json::object(), Moment::asking).has_value());
    // The lower-case name isn't the known tool, so the fallback capitalises it and asks with
    // "Allow".
    EXPECT_EQ(ToolPhrase::phrase("read", json::object(), Moment::asking), "Allow Read?");
}

TEST(ToolPhrase, InputThatIsNotAnObjectCountsAsNone) {
    // The array contains the text "file_path", but only an object can supply a value by key, so
    // the general noun is used.
    EXPECT_EQ(ToolPhrase::phrase("Read", json::array({"file_path", "x"}), Moment::asking), "Read a file");
    EXPECT_EQ(ToolPhrase::phrase("Read", std::optional<json>{}, Moment::running), "Reading a file");
    EXPECT_EQ(ToolPhrase::phrase("Read", std::nullopt, Moment::finished), "Read a file");
    EXPECT_EQ(ToolPhrase::builtIn("Glob", std::nullopt, Moment::asking), std::optional<std::string>("Look for files"));
    EXPECT_EQ(ToolPhrase::phrase("Read", std::optional<json>{json{{"file_path", "/x/y"}}}, Moment::running),
              "Reading y");
    // A path of nothing but spaces counts as missing.
    EXPECT_EQ(ToolPhrase::phrase("Read", json{{"file_path", "   "}}, Moment::asking), "Read a file");
}

TEST(ToolPhrase, NamedPhrasesOfUnknownTools) {
    // A trailing "Tool" is dropped unless no word would remain, which is why "Tool" and "_Tool"
    // stay whole. A name starting with a verb such as list or run is conjugated: "Listing MCP
    // resources", "Ran query". With a server label in front, as in "Github: get PR", the phrase
    // uses "Allow", "Using" and "Used" instead. A server named by a UUID gets no label, so its
    // tool's verb can be conjugated.
    struct Case {
        const char* tool;
        std::array<const char*, 4> expected;
    } cases[] = {
        {"FooBarTool", {"Allow Foo bar?", "Using Foo bar", "Used Foo bar", "Foo bar"}},
        {"Tool", {"Allow Tool?", "Using Tool", "Used Tool", "Tool"}},
        {"ListMcpResourcesTool",
         {"List MCP resources", "Listing MCP resources", "Listed MCP resources", "List MCP resources"}},
        {"mcp__tracker__create_issue",
         {"Allow Tracker: create issue?", "Using Tracker: create issue", "Used Tracker: create issue",
          "Tracker: create issue"}},
        {"mcp__12345678-ABCD-ef01-2345-6789abcdef01__run_query",
         {"Run query", "Running query", "Ran query", "Run query"}},
        {"mcp__github__get_pr",
         {"Allow Github: get PR?", "Using Github: get PR", "Used Github: get PR", "Github: get PR"}},
        // Names made only of separators have no words and are shown as given.
        {"_", {"Allow _?", "Using _", "Used _", "_"}},
        {"-", {"Allow -?", "Using -", "Used -", "-"}},
        {".", {"Allow .?", "Using .", "Used .", "."}},
        {"__", {"Allow __?", "Using __", "Used __", "__"}},
        {"_Tool", {"Allow _Tool?", "Using _Tool", "Used _Tool", "_Tool"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        for (size_t i = 0; i < kMoments.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ToolPhrase::named(c.tool, kMoments[i]), c.expected[i]);
            EXPECT_EQ(ToolPhrase::phrase(c.tool, json::object(), kMoments[i]), c.expected[i]);
            // The reverse of the shared helper's demand: these tools must have no built-in
            // wording, which proves that the phrase above came from the name.
            EXPECT_FALSE(ToolPhrase::builtIn(c.tool, json::object(), kMoments[i]).has_value());
        }
        // Passing no input gives the same texts as the empty object above.
        EXPECT_EQ(ToolPhrase::phrases(c.tool, std::nullopt, kMoments),
                  std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

TEST(ToolPhrase, WordsOfANameSplitAtSeparatorsAndCase) {
    // With case splitting on, a run of capitals stays together and its last letter starts the next
    // word: "getXMLResponse" gives get, XML, response. The plural "PRs" survives as one word, and
    // a digit doesn't start a new one. Ordinary words are lowercased, including non-ASCII letters
    // such as Ä. With it off, "Team" keeps its capital. Known abbreviations are respelled either
    // way, "url" to "URL" and "ios" to "iOS". Text without words gives an empty list.
    struct Case {
        const char* text;
        bool splittingCase;
        std::vector<std::string> expected;
    } cases[] = {
        {"createPullRequest", true, {"create", "pull", "request"}},
        {"getXMLResponse", true, {"get", "XML", "response"}},
        {"list_PRs", true, {"list", "PRs"}},
        {"getPRsForRepo", true, {"get", "PRs", "for", "repo"}},
        {"page2Of", true, {"page2", "of"}},
        {"Team_Drive", false, {"Team", "Drive"}},
        {"a-b.c d__e", false, {"a", "b", "c", "d", "e"}},
        {"fetch_url_json", true, {"fetch", "URL", "JSON"}},
        {"ios_app_id", false, {"iOS", "app", "ID"}},
        {"X", true, {"x"}},
        {"v2_API", true, {"v2", "API"}},
        {"HTTP2", true, {"HTTP2"}},
        {"Ärger_Öl", true, {"ärger", "öl"}},
        {"___", true, {}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToolPhrase::words(c.text, c.splittingCase), c.expected);
    }
}

TEST(ToolPhrase, ReadableNamesOfMCPTools) {
    // The part before the second double underscore names the server, the rest the tool. The
    // prefixes "claude_ai_" and "plugin_" are left out, and so is a doubled server name:
    // "plugin_board_board" gives "Board". A tool name that repeats its server loses the
    // repetition, so "monitor_search_issues" reads "search issues", unless nothing would remain,
    // as in "Tracker: tracker". A UUID server is omitted. The bare prefix has nothing to show and
    // comes back unchanged.
    struct Case {
        const char* tool;
        const char* name;
    } cases[] = {
        {"mcp__tracker__create_issue", "Tracker: create issue"},
        {"mcp__monitor__monitor_search_issues", "Monitor: search issues"},
        {"mcp__chat__chat_post_message", "Chat: post message"},
        {"mcp__plugin_board_board__list_issues", "Board: list issues"},
        {"mcp__claude_ai_Team_Drive__search", "Team Drive: search"},
        {"mcp__tracker_list_repos", "Tracker: list repos"},
        {"mcp__12345678-abcd-ef01-2345-6789abcdef01__run_query", "run query"},
        {"mcp__tracker__tracker", "Tracker: tracker"},
        {"mcp__tracker__", "Tracker"},
        {"mcp__plugin_solo__go", "Solo: go"},
        {"mcp__somethingElse", "something else"},
        {"mcp__", "mcp__"},
        {"Read", "Read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(ToolPhrase::name(c.tool), c.name);
    }
}

TEST(ToolPhrase, IsMCPLooksOnlyAtThePrefix) {
    // The prefix alone is enough here, even though it has no readable name. Both underscores and
    // the lower case are required.
    EXPECT_TRUE(ToolPhrase::isMCP("mcp__"));
    EXPECT_TRUE(ToolPhrase::isMCP("mcp__tracker__create_issue"));
    EXPECT_FALSE(ToolPhrase::isMCP("mcp_tracker"));
    EXPECT_FALSE(ToolPhrase::isMCP("MCP__tracker__x"));
    EXPECT_FALSE(ToolPhrase::isMCP("Bash"));
}

TEST(ToolPhrase, HumanizingToolNamesInText) {
    // Each name found in the sentence is replaced by its readable form, and the text around it is
    // kept. A hyphen belongs to the name, but a full stop or exclamation mark ends it:
    // "create-issue!" becomes "create issue!". A bare prefix with no name behind it is left as it
    // stands.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Claude needs your permission to use mcp__tracker__create_issue",
         "Claude needs your permission to use Tracker: create issue"},
        {"use mcp__tracker__create_issue.", "use Tracker: create issue."},
        {"mcp__a__list_x and mcp__chat__chat_post_message", "A: list x and Chat: post message"},
        {"only mcp__ here", "only mcp__ here"},
        {"no tools here", "no tools here"},
        {"mcp__tracker__create-issue!", "Tracker: create issue!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToolPhrase::humanizingToolNames(c.text), c.expected);
    }
}
