// The gallery's request grammar, its catalogue, the frame around a drawing and the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <set>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWindow.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;
using StateGallery::Browse;
using StateGallery::Export;
using StateGallery::Request;

namespace {

class GalleryTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// A drawing of a fixed size, for measuring where the grounds put it.
GalleryState::Draw block(int width, int height) {
    return [width, height] {
        auto* view = new QWidget;
        view->setFixedSize(width, height);
        return view;
    };
}

}  // namespace

TEST(StateGalleryRequest, ReadsTheArgumentsAsTheGrammarSays) {
    const fs::path home = "/home/pat";
    const fs::path here = "/work/here";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Request> expected;
    };
    const std::vector<Case> cases = {
        {{"Corvane"}, std::nullopt},
        {{"Corvane", "--state-galery", "A1"}, std::nullopt},
        {{"Corvane", "--State-Gallery"}, std::nullopt},
        {{"Corvane", "--state-gallery"}, Browse{}},
        {{"Corvane", "--state-gallery", "-"}, Browse{}},
        {{"Corvane", "--state-gallery", "--demo"}, Browse{}},
        {{"Corvane", "--state-gallery", "T7"}, Browse{"T7"}},
        {{"Corvane", "--state-gallery", "T6a"}, Browse{"T6a"}},
        {{"Corvane", "--state-gallery", "Z999"}, Browse{"Z999"}},
        {{"Corvane", "--demo", "--state-gallery", "I13e", "--other"}, Browse{"I13e"}},
        // Only the first occurrence counts.
        {{"Corvane", "--state-gallery", "A1", "--state-gallery", "/tmp/out"}, Browse{"A1"}},
        // Anything that is not an id is a folder: relative to the current folder, or the home.
        {{"Corvane", "--state-gallery", "t7"}, Export{"/work/here/t7"}},
        {{"Corvane", "--state-gallery", "T6ab"}, Export{"/work/here/T6ab"}},
        {{"Corvane", "--state-gallery", "42"}, Export{"/work/here/42"}},
        {{"Corvane", "--state-gallery", "T"}, Export{"/work/here/T"}},
        {{"Corvane", "--state-gallery", "Ta"}, Export{"/work/here/Ta"}},
        {{"Corvane", "--state-gallery", "T7 "}, Export{"/work/here/T7 "}},
        {{"Corvane", "--state-gallery", "out/../pics"}, Export{"/work/here/pics"}},
        {{"Corvane", "--state-gallery", "~/shots/new"}, Export{"/home/pat/shots/new"}},
        {{"Corvane", "--state-gallery", "~"}, Export{"/home/pat"}},
        {{"Corvane", "--state-gallery", "/abs/folder"}, Export{"/abs/folder"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        EXPECT_EQ(StateGallery::requested(c.arguments, home, here), c.expected) << shown;
    }
}

TEST_F(GalleryTest, TheCatalogueListsEveryAreaInOrderWithUniqueWellFormedIds) {
    const std::vector<GalleryState> states = StateGallery::all();
    // Each area once, in this order, with its letter and its number of states.
    const std::vector<std::tuple<std::string, char, size_t>> areas = {
        {"Island", 'I', 41},     {"Agents", 'A', 32},    {"Widgets", 'W', 78},    {"Clipboard", 'C', 11},
        {"Shelf", 'S', 29},      {"Dictation", 'T', 21}, {"Onboarding", 'O', 30}, {"Settings", 'X', 53},
        {"Call notes", 'K', 75}, {"Motion", 'N', 5},
    };
    size_t at = 0;
    for (const auto& [area, letter, count] : areas) {
        for (size_t i = 0; i < count; ++i, ++at) {
            ASSERT_LT(at, states.size()) << area;
            EXPECT_EQ(states[at].area, area) << states[at].id;
            EXPECT_EQ(states[at].id.front(), letter) << states[at].id;
        }
    }
    EXPECT_EQ(at, states.size());

    std::set<std::string> ids;
    for (const GalleryState& state : states) {
        EXPECT_TRUE(StateGallery::isStateId(state.id)) << state.id;
        EXPECT_TRUE(ids.insert(state.id).second) << state.id << " twice";
        EXPECT_FALSE(state.name.empty()) << state.id;
        // The island, agents, clipboard, shelf, settings and motion areas draw every state but a few
        // that need a live window, a page not built yet or that canned data cannot draw; the widgets
        // area every state but the session row's and the Calls tab's notes-taking moments; the setup area every
        // state; the other areas are placeholders that say why.
        static const std::set<std::string> undrawn = {"I19", "I22", "I24", "A1",  "A2",  "C2",  "X2",  "X3",  "X8",
                                                      "X9",  "X10", "X11", "X12", "X13", "X14", "X16", "X18", "X19"};
        static const std::set<std::string> undrawnWidgets = {"W53"};
        // The call-notes area draws every state.
        // The dictation area draws its strip and cards; two moments need the island's live hold.
        static const std::set<std::string> undrawnDictation = {"T10", "T11"};
        static const std::set<std::string> drawnAreas = {"Island",   "Agents", "Clipboard", "Shelf",
                                                         "Settings", "Motion", "Onboarding"};
        const bool drawnArea = drawnAreas.count(state.area) > 0;
        const bool drawn =
            (drawnArea && !undrawn.count(state.id)) || (state.area == "Widgets" && !undrawnWidgets.count(state.id)) ||
            (state.area == "Dictation" && !undrawnDictation.count(state.id)) || state.area == "Call notes";
        EXPECT_EQ(state.placeholderReason.empty(), drawn) << state.id;
    }
    // Ids the areas leave out, and ones that sit out of numeric order.
    for (const char* missing : {"I12", "A9", "A25", "W46", "W55", "W56"}) EXPECT_FALSE(ids.count(missing)) << missing;
    auto position = [&](const std::string& id) {
        return std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.id == id; }) - states.begin();
    };
    EXPECT_EQ(position("W57"), position("W39") + 1);
    EXPECT_EQ(position("X41"), position("X37") + 1);
    EXPECT_EQ(position("K96"), position("K19") + 1);
    EXPECT_EQ(states[static_cast<size_t>(position("A2"))].name, "\"Clear all sessions\"");

    // A second read gives the same list again.
    const std::vector<GalleryState> again = StateGallery::all();
    ASSERT_EQ(again.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(again[i].id, states[i].id);
        EXPECT_EQ(again[i].name, states[i].name);
    }
}

TEST_F(GalleryTest, TheFramePutsEachDrawingOnItsGround) {
    using Ground = GalleryState::Ground;
    struct Case {
        const char* what;
        Ground ground;
        int width;
        QSize drawing;
        QSize groundSize;  // points
        int drawingLeft;   // within the ground
    };
    const std::vector<Case> cases = {
        // A narrow drawing on the panel keeps the whole width, drawn 14 points in.
        {"narrow panel", Ground::panel, 640, {100, 20}, {640, 20 + 24}, 14},
        {"wide panel", Ground::panel, 648, {620, 40}, {648, 40 + 24}, 14},
        // A short compact bar is still 320 wide; a long one grows instead of clipping.
        {"short compact", Ground::compact, 640, {40, 10}, {320, 32}, 320 - 12 - 40},
        {"long compact", Ground::compact, 640, {400, 10}, {12 + 22 + 190 + 400 + 12, 32}, 12 + 22 + 190},
        // The window ground centres a narrower drawing.
        {"window", Ground::window, 560, {300, 50}, {560, 50}, 130},
    };
    for (const Case& c : cases) {
        GalleryState state("Q1", "Test", c.what, c.ground, c.width, block(c.drawing.width(), c.drawing.height()));
        GalleryFrame frame(state, false);
        frame.adjustSize();
        // Drawn as the export draws it, which lays out every level.
        (void)frame.grab();
        QWidget* ground = frame.grounded();
        EXPECT_EQ(ground->size(), c.groundSize) << c.what;
        EXPECT_EQ(ground->pos(), QPoint(18, 18)) << c.what;
        EXPECT_EQ(frame.size(), c.groundSize + QSize(36, 36)) << c.what;
        const auto children = ground->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto drawing =
            std::find_if(children.begin(), children.end(), [&](QWidget* w) { return w->size() == c.drawing; });
        ASSERT_NE(drawing, children.end()) << c.what;
        EXPECT_EQ((*drawing)->x(), c.drawingLeft) << c.what;
        // The drawing takes no input and its waiting clocks read two seconds.
        EXPECT_TRUE(ground->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.what;
        EXPECT_EQ(waitElapsedOverride(*drawing), 2.0) << c.what;
    }
    GalleryFrame labelled(GalleryState::notYet("Q2", "Test", "Labelled", "why"), true);
    labelled.adjustSize();
    const QLabel* label = labelled.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Q2 · Labelled"));
    EXPECT_EQ(labelled.grounded()->y(), label->geometry().bottom() + 1 + 8);
}

TEST_F(GalleryTest, APictureIsOpaqueAtTwiceTheFrameSizeWithTheFrameColourInItsCorners) {
    const std::string longWhy(600, 'x');
    for (const GalleryState& state : {GalleryState::notYet("Q3", "Test", "Short", "A short reason."),
                                      GalleryState::notYet("Q4", "Test", "Long", longWhy + " end")}) {
        const std::optional<QByteArray> data = StateGallery::png(state);
        ASSERT_TRUE(data) << state.id;
        QImage image;
        ASSERT_TRUE(image.loadFromData(*data, "PNG")) << state.id;
        // The long reason wraps within the 640-point panel rather than widening it.
        EXPECT_EQ(image.width(), (640 + 36) * 2) << state.id;
        EXPECT_EQ(image.height() % 2, 0) << state.id;
        EXPECT_FALSE(image.hasAlphaChannel()) << state.id;
        for (QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                              QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_EQ(image.pixelColor(corner), QColor(41, 43, 48)) << state.id;
        // The black panel starts 18 points in.
        EXPECT_EQ(image.pixelColor(18 * 2 + 4, image.height() - 18 * 2 - 30), QColor(0, 0, 0)) << state.id;
    }
}

TEST_F(GalleryTest, AnExportWritesEveryPictureAndTheIndexOrSaysItDidNot) {
    const fs::path folder = home.root() / "made" / "here";
    const StateGallery::ExportResult result = StateGallery::exportTo(folder);
    const std::vector<GalleryState> states = StateGallery::all();
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.written, static_cast<int>(states.size()));
    const std::string index = readFile(folder / "index.md");
    EXPECT_EQ(index, StateGallery::indexText(states));
    EXPECT_TRUE(
        index.starts_with("# Corvane states\n\n| # | Area | State |\n|---|---|---|\n| [I1](I1.png) | Island | "));
    for (const GalleryState& state : states) EXPECT_TRUE(fs::exists(folder / (state.id + ".png"))) << state.id;

    // A folder below a regular file can be neither made nor written: nothing is, and the export
    // says so.
    writeFile(home.root() / "plain", "x");
    const StateGallery::ExportResult blocked = StateGallery::exportTo(home.root() / "plain" / "out");
    EXPECT_EQ(blocked.written, 0);
    EXPECT_EQ(blocked.states, static_cast<int>(states.size()));
    EXPECT_FALSE(blocked.indexWritten);
    EXPECT_FALSE(blocked.complete());
}

TEST(GalleryBrowserModel, StartsWhereAskedAndStepsAroundBothEnds) {
    std::vector<GalleryState> states;
    for (const char* id : {"I1", "I2", "A1", "W1"})
        states.push_back(GalleryState::notYet(id,
                                              id[0] == 'I'   ? "Island"
                                              : id[0] == 'A' ? "Agents"
                                                             : "Widgets",
                                              id, "-"));
    struct Case {
        std::optional<std::string> startAt;
        std::string selected;
        int step;
        std::string afterStep;
        std::string label;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "I1", -1, "W1", "1 of 4"},
        {"A1", "A1", +1, "W1", "3 of 4"},
        {"W1", "W1", +1, "I1", "4 of 4"},
        {"Z9", "I1", +1, "I2", "1 of 4"},  // an unknown id starts at the first state
    };
    for (const Case& c : cases) {
        GalleryBrowser browser(states, c.startAt);
        EXPECT_EQ(browser.selection(), c.selected);
        EXPECT_EQ(browser.label(), c.label);
        browser.step(c.step);
        EXPECT_EQ(browser.selection(), c.afterStep);
    }
    GalleryBrowser browser(states, std::nullopt);
    const auto areas = browser.areas();
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].first, "Island");
    EXPECT_EQ(areas[0].second.size(), 2u);
    EXPECT_EQ(areas[2].first, "Widgets");
    EXPECT_EQ(GalleryBrowser({}, std::nullopt).label(), "");
}

TEST_F(GalleryTest, TheWindowStepsWithBareArrowKeysAndClosingEndsTheApplication) {
    GalleryWindow window;
    window.show(std::string("A16"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvane · state gallery"));
    EXPECT_EQ(window.size(), QSize(1080, 760));
    EXPECT_EQ(window.browser()->selection(), "A16");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.grab().save(QString::fromStdString((screensFolder() / "state-gallery-browser.png").string()));
    auto* list = window.findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(window.browser()->selection(), "A17");
    QTest::keyClick(list, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(window.browser()->selection(), "A17");
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(window.browser()->selection(), "A16");
    // The list follows, and choosing in the list moves the selection.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("A16"));
    list->setCurrentItem(list->topLevelItem(0)->child(1));
    EXPECT_EQ(window.browser()->selection(), "I2");

    // Closing ends the application's event loop with status 0, well before the time limit.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}
