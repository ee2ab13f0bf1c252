#include <gtest/gtest.h>

#include <QTextDocument>
#include <QUrl>
#include <chrono>
#include <string>
#include <vector>

#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/Clipboard/RichTextWriter.hpp"
#include "MeetingStore/MarkdownCopy.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Filled in through the pointers given to the environment below. A null display means it did not
// start, and gWhy then holds the reason that SetUp prints.
PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

// The variable exists for its initialiser: registration has to happen before the tests run.
// GoogleTest owns the environment and deletes it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new DisplayEnvironment(PrivateDisplay::Options{.windowManager = false}, &gDisplay, &gWhy));

// The checks below depend on this content: a heading, one run each of bold, italic and code, a
// letter outside ASCII, exactly three list items, and a paragraph after the list.
const std::string kNotes =
    "# Weekly sync\n"
    "\n"
    "- Ship the **clipboard**\n"
    "- Review *the* `store`\n"
    "- Plan Señor's visit\n"
    "\n"
    "Next call on Monday.\n";

// Re-encodes Latin-1 as UTF-8 so that output can be compared with this file's literals. A byte
// from 0x80 up becomes two: ñ is 0xF1, which gives 0xC0 | 3 = 0xC3 and 0x80 | 0x31 = 0xB1.
std::string fromLatin1(const std::string& bytes) {
    std::string out;
    // Unsigned matters: where char is signed, 0xF1 would be negative and pass as ASCII.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class KeeperStandIn final : public OwnCopyKeeper {
public:
    // Records the call and leaves the clipboard alone, so an unchanged change count shows that a
    // copy came here instead.
    void keepOwnCopy(const std::string& text, const std::optional<FormattedCopy>& formatted) override {
        kept.emplace_back(text, formatted);
    }
    std::vector<std::pair<std::string, std::optional<FormattedCopy>>> kept;
};

class CorvaneCopyTest : public IsolatedTest {
protected:
    static void SetUpTestSuite() {
        if (gDisplay) ensureApplication(gDisplay->name());
    }
    static void TearDownTestSuite() { endApplication(); }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses the null
        // display or an unset clipboard.
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        clipboard = DesktopClipboard::ofApplication();
    }

    // Runs a program against the display while our event loop serves the clipboard.
    std::string run(const std::string& program, const std::vector<std::string>& arguments,
                    std::optional<std::string> input = std::nullopt) {
        ChildProcess child = ChildProcess::start(
            program, arguments, {.environment = {{"DISPLAY", gDisplay->name()}}, .input = std::move(input)});
        // An ASSERT cannot be used in a function that returns a value, so a failed program is
        // recorded here and its output is still returned.
        EXPECT_EQ(child.wait(10s), 0) << program << ": " << child.errors();
        return child.output();
    }

    // An empty target leaves xclip to ask for its default text form; the target TARGETS lists the
    // offered formats instead of any content.
    std::string xclip(const std::vector<std::string>& target) {
        std::vector<std::string> arguments{"-selection", "clipboard", "-o"};
        arguments.insert(arguments.end(), target.begin(), target.end());
        return run("xclip", arguments);
    }

    std::unique_ptr<DesktopClipboard> clipboard;
};

TEST_F(CorvaneCopyTest, FormattedMarkdownReachesOtherProgramsInThreeForms) {
    CorvaneCopy copy(*clipboard);
    const auto formatted = CorvaneCopy::Formatted::fromMarkdown(kNotes);
    // Fatal, because the value is dereferenced further down.
    ASSERT_TRUE(formatted.rtf.has_value());
    copy.put(kNotes, formatted);

    const std::string targets = xclip({"-t", "TARGETS"});
    for (const char* target : {"UTF8_STRING", "text/html", "text/rtf"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    EXPECT_EQ(xclip({"-t", "text/html"}), MarkdownCopy::htmlPage(kNotes));
    EXPECT_EQ(xclip({}), kNotes);

    const std::string rtf = xclip({"-t", "text/rtf"});
    EXPECT_EQ(rtf, *formatted.rtf);
    // unrtf writes text in the RTF's code page, where the letters outside ASCII are their Latin-1
    // fallbacks.
    const std::string text = fromLatin1(run("unrtf", {"--text"}, rtf));
    // unrtf's text output starts with a comment block; the document follows it.
    const std::string body = text.substr(text.rfind("-----------------\n") + 18);
    EXPECT_NE(body.find("Weekly sync"), std::string::npos) << body;
    for (const char* item : {"Ship the clipboard", "Review the store", "Plan Señor's visit"})
        EXPECT_NE(body.find(item), std::string::npos) << item << " in " << body;
    // The list and the paragraph after it are apart by an empty line.
    const size_t last = body.find("Plan Señor's visit");
    const size_t paragraph = body.find("Next call on Monday.");
    ASSERT_NE(paragraph, std::string::npos) << body;
    const std::string between = body.substr(last, paragraph - last);
    EXPECT_NE(between.find("\n\n"), std::string::npos) << body;
}

TEST_F(CorvaneCopyTest, AConcealedCopyCarriesThePasswordManagersMarker) {
    CorvaneCopy copy(*clipboard);
    copy.putConcealed("spoken words");
    const std::string targets = xclip({"-t", "TARGETS"});
    // Clipboard managers that know this hint leave an entry out of their history when its value is
    // "secret".
    EXPECT_NE(targets.find("x-kde-passwordManagerHint"), std::string::npos) << targets;
    EXPECT_EQ(xclip({"-t", "x-kde-passwordManagerHint"}), "secret");
    EXPECT_EQ(xclip({}), "spoken words");
    // A later ordinary copy has to replace the whole offer; a marker left behind would make it
    // look concealed too.
    copy.put("plain again");
    EXPECT_EQ(xclip({"-t", "TARGETS"}).find("x-kde-passwordManagerHint"), std::string::npos);
}

TEST_F(CorvaneCopyTest, TheRtfMarksItsRunsAndWritesNonAsciiAsUnicode) {
    const auto formatted = CorvaneCopy::Formatted::fromMarkdown(kNotes + "Emoji \U0001F44D too.\n");
    ASSERT_TRUE(formatted.rtf);
    const std::string& rtf = *formatted.rtf;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with check.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("\\fs36 Weekly sync\\par"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\b clipboard}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\i the}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1 store}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("Se\\u241\\'f1or"), std::string::npos) << rtf;
    // RTF writes each UTF-16 unit as a signed 16-bit number: U+1F44D is D83D DC4D, and 55357 -
    // 65536 = -10179, 56397 - 65536 = -9139.
    EXPECT_NE(rtf.find("\\u-10179?\\u-9139?"), std::string::npos) << rtf;  // a surrogate pair
    size_t bullets = 0;
    for (size_t at = rtf.find("\\bullet"); at != std::string::npos; at = rtf.find("\\bullet", at + 1)) ++bullets;
    EXPECT_EQ(bullets, 3u) << rtf;
    for (unsigned char c : rtf) EXPECT_LT(c, 0x80);
    // The page itself has no extra break after its list.
    EXPECT_EQ(formatted.html, MarkdownCopy::htmlPage(kNotes + "Emoji \U0001F44D too.\n"));
    EXPECT_EQ(formatted.html.find("</ul><br>"), std::string::npos);

    QTextDocument linked;
    // Braces delimit groups in RTF, so those in the address must come out escaped or they would
    // break the field's nesting. The full stop belongs after the field, outside the link.
    linked.setHtml(QStringLiteral("<p>See <a href=\"https://example.org/n?a={b}\">the notes</a>.</p>"));
    EXPECT_NE(richTextOf(linked)->find(
                  "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/n?a=\\{b\\}\"}}{\\fldrslt{\\ul\\cf1 the "
                  "notes}}}."),
              std::string::npos)
        << *richTextOf(linked);

    QTextDocument empty;
    // With no text there is no RTF at all, rather than a bare header.
    EXPECT_EQ(richTextOf(empty), std::nullopt);
    EXPECT_EQ(CorvaneCopy::Formatted::fromMarkdown("").rtf, std::nullopt);
}

TEST_F(CorvaneCopyTest, WithAHistoryTheCopyGoesThroughItUntilItIsGone) {
    CorvaneCopy copy(*clipboard);
    auto keeper = std::make_shared<KeeperStandIn>();
    copy.setHistory(keeper);
    const long long before = clipboard->changeCount();
    const auto formatted = CorvaneCopy::Formatted::fromMarkdown("**bold**");
    copy.put("support details");
    copy.put("**bold**", formatted);
    ASSERT_EQ(keeper->kept.size(), 2u);
    EXPECT_EQ(keeper->kept[0], (std::pair<std::string, std::optional<FormattedCopy>>{"support details", std::nullopt}));
    EXPECT_EQ(keeper->kept[1].second, formatted);
    // While the history lives, both copies go to it alone and the clipboard is not written.
    EXPECT_EQ(clipboard->changeCount(), before);

    // The test holds the owning pointer; the copier must not keep the history alive, and once it
    // is gone writes directly again, raising the count by one.
    keeper.reset();
    EXPECT_EQ(copy.history(), nullptr);
    copy.put("plain line");
    EXPECT_EQ(clipboard->changeCount(), before + 1);
    EXPECT_EQ(xclip({}), "plain line");
    EXPECT_EQ(xclip({"-t", "TARGETS"}).find("text/html"), std::string::npos);
}

// A file manager's copy of three files (a URL list of three, as Thunar offers it) is one copy, so
// the history keeps one row for it, read off the real clipboard; choosing the row offers all three
// again.
TEST_F(CorvaneCopyTest, AFileManagersCopyOfThreeFilesIsOneRow) {
    // The model gets raw pointers to the clipboard and the clock, so both have to outlive it; the
    // clock is declared first for that reason.
    DefaultsStore defaults{home.root() / "defaults.json"};
    HandClock clock{Date{1'800'000'000}};
    ClipboardWidgetModel::Services services;
    services.clipboard = clipboard.get();
    services.clock = &clock;
    services.storeFile = home.root() / "state" / "clipboard.json";
    ClipboardWidgetModel model(defaults, ClipboardHistory{}, std::move(services));
    model.start();
    std::vector<std::string> paths;
    std::string uris;
    for (const char* name : {"one.txt", "two words.txt", "three.png"}) {
        const auto path = home.root() / name;
        writeFile(path, name);
        paths.push_back(path.string());
        // The name with a space makes the encoding count ("two%20words.txt"), and a URI list ends
        // each line with CRLF.
        uris += QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString() +
                "\r\n";
    }
    const long long before = clipboard->changeCount();
    // With -quiet xclip stays in the foreground, so this child owns the selection until it is
    // stopped.
    ChildProcess owner =
        ChildProcess::start("xclip", {"-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i"},
                            {.environment = {{"DISPLAY", gDisplay->name()}}, .input = uris});
    ASSERT_TRUE(waitUntil([&] { return clipboard->changeCount() > before; }, 10s)) << owner.errors();
    ASSERT_TRUE(waitUntil(
        [&] {
            // Time moves only here: each look advances the clock by one poll interval, which lets
            // the model read the clipboard.
            clock.advance(ClipboardWidgetModel::pollSeconds);
            return !model.history().items.empty();
        },
        10s));
    ASSERT_EQ(model.history().items.size(), 1u);
    // Taken by value, so it stays usable whatever activating it does to the history's list.
    const ClipboardItem row = model.history().items.front();
    EXPECT_EQ(row.filePaths(), paths);
    EXPECT_EQ(row.preview(), "one.txt and 2 more");
    // With the first owner gone, the list read below can only come from the model's own offer.
    owner.stop();

    model.activate(row);
    const std::string offered = xclip({"-t", "text/uri-list"});
    for (const auto& path : paths) {
        const std::string uri =
            QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
        EXPECT_NE(offered.find(uri), std::string::npos) << uri << " in " << offered;
    }
}

}  // namespace
