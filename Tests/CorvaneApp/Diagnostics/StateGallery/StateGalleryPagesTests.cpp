// The shelf, clipboard and settings areas of the gallery: their lists, what their canned states
// show, and that the same drawing under two names gives the same picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GallerySettings.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryShelf.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"
#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "CorvaneApp/Views/CardElements.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfSectionView.hpp"
#include "Diagnostics/DiagnosticsHealth.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/PlainProblem.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks the shelf, clipboard and settings areas, plus the general and screen states that share
// their problem cards and switches. List tests compare an area with a written table in order,
// while content tests index the states by id, draw the ones they need and look inside the widget
// tree. One test compares finished PNG bytes, which goes through the frame and its label as well
// as the drawing. The last test needs no fixture, because it reads canned values and builds no
// widgets itself.
class GalleryPagesTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// One row of an area's table. What is the same for a whole area, or true of few states, stays out
// of it: expectList takes the area name and the settling ids separately.
struct Expected {
    std::string id;
    std::string name;
    GalleryState::Ground ground;
    int width;
};

void expectList(const std::vector<GalleryState>& states, const std::string& area, const std::vector<Expected>& list,
                const std::set<std::string>& settling = {}) {
    // Stops the helper before the loop indexes states by the length of list.
    ASSERT_EQ(states.size(), list.size()) << area;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(states[i].id, list[i].id) << i;
        EXPECT_EQ(states[i].name, list[i].name) << list[i].id;
        EXPECT_EQ(states[i].area, area) << list[i].id;
        EXPECT_EQ(states[i].ground, list[i].ground) << list[i].id;
        EXPECT_EQ(states[i].width, list[i].width) << list[i].id;
        // Checked both ways: with {"S25"} passed, S25 must settle and S5 must not. Callers that
        // leave the set out demand that no state settles.
        EXPECT_EQ(states[i].settles, settling.contains(list[i].id)) << list[i].id;
        EXPECT_FALSE(states[i].leading) << list[i].id;
    }
}

// Takes the list by value so that the states can be moved into the map. The pair builds its key
// before its value, so the id is copied before the state is moved from. With a repeated id,
// emplace keeps the first state and drops the later one without a word.
std::map<std::string, GalleryState> byId(std::vector<GalleryState> states) {
    std::map<std::string, GalleryState> found;
    for (GalleryState& state : states) found.emplace(state.id, std::move(state));
    return found;
}

// A failed render becomes an empty array. Two failures would then compare equal, so a caller must
// check for an empty picture before comparing.
QByteArray picture(const GalleryState& state) { return StateGallery::png(state).value_or(QByteArray()); }

constexpr auto panel = GalleryState::Ground::panel;
constexpr auto window = GalleryState::Ground::window;

}  // namespace

// Numbers may be skipped (S12 is followed by S14) but must not run backwards. Drop box states are
// 568 wide and the others 640. The 29 rows have to match the Shelf count in the catalogue test.
TEST_F(GalleryPagesTest, TheShelfAreaListsItsStatesByNumber) {
    std::vector<Expected> list = {
        {"S1", "Empty", panel, 640},
        {"S2", "Dragging over", panel, 640},
        {"S3", "Refused (link / text)", panel, 640},
        {"S4", "Refused (anything else) — said without its type identifier", panel, 640},
        {"S5", "Has files", panel, 640},
        {"S6", "Folders: being measured (\"Folder\"), and measured empty (\"Folder · Empty\")", panel, 640},
        {"S7", "File arriving", panel, 640},
        {"S8", "Couldn't add (disk full)", panel, 640},
        {"S9", "Couldn't create the shelf folder", panel, 640},
        {"S10", "Couldn't save an image", panel, 640},
        {"S11", "No Downloads access (Open Settings)", panel, 640},
        {"S12", "Move to Downloads failed", panel, 640},
        {"S14", "\"Add selection\" with nothing selected in the file manager", panel, 640},
        {"S15", "Trash failed", panel, 640},
        {"S16", "Drop box: a file near the top", panel, 568},
        {"S17", "Drop box: the file on it", panel, 568},
        {"S18", "Drop box: kept", panel, 568},
        {"S19", "A phone photo over the shelf: the format row", panel, 640},
        {"S20", "Three pictures on the JPG chip (and One PDF at the end)", panel, 640},
        {"S21", "A picture copy that failed", panel, 640},
        {"S22", "Drop box: a photo near the top, formats over actions", panel, 568},
        {"S23", "Drop box: three pictures on the JPG chip", panel, 568},
        {"S25", "Drop box: a copy on its way", panel, 568},
        {"S28", "Drop box: a PDF on Split pages", panel, 568},
        {"S29", "Drop box: a film", panel, 568},
        {"S30", "Drop box: an MP3 on Write it out", panel, 568},
        {"S31", "Drop box: a Word file", panel, 568},
        {"S32", "Drop box: a folder and two files", panel, 568},
        {"S35", "First three drags: the line under the island", panel, 640},
    };
    // The drop box's work under way shows only once the box is on screen.
    expectList(GalleryShelf::states(), "Shelf", list, {"S25"});
}

TEST_F(GalleryPagesTest, ShelfStatesShowTheirItemsAndTheLinuxErrorsInPlainWords) {
    auto states = byId(GalleryShelf::states());
    // Each call builds a new widget that the caller owns; an unknown id makes at() throw, which
    // fails the test. Pointers cast from the result are valid only while that unique_ptr lives.
    auto draw = [&](const std::string& id) { return std::unique_ptr<QWidget>(states.at(id).draw()); };

    // Folders first, then the first two files: four tiles in all.
    auto folders = draw("S6");
    auto* section = dynamic_cast<ShelfSectionView*>(folders.get());
    ASSERT_NE(section, nullptr);
    std::set<std::string> paths;
    // Keeps just the file names, so the folder the canned files sit in does not matter. The set
    // compares which tiles exist, not their order.
    for (const auto& [path, tile] : section->tiles()) paths.insert(std::filesystem::path(path).filename().string());
    EXPECT_EQ(paths, (std::set<std::string>{"Photos to sort", "New folder", "Invoice 0412.pdf", "Moodboard.png"}));

    // Reads the sentence on a shelf's card, taking the error card before the notice when there are
    // both. The failure cases come back as marker strings because GoogleTest's ASSERT macros
    // cannot be used in a function that returns a value. The text is copied out before the view is
    // destroyed on return.
    auto sentence = [&](const std::string& id) -> std::string {
        auto view = draw(id);
        auto* shelf = dynamic_cast<ShelfSectionView*>(view.get());
        if (!shelf) return "not a shelf";
        ProblemCard* card = shelf->errorCard() ? shelf->errorCard() : shelf->notice();
        if (!card || !card->sentence()) return "no card";
        return card->sentence()->text().toStdString();
    };
    // The expected wording comes from PlainProblem for the same errno values, so rewording a
    // sentence there does not break this test.
    const std::string full = PlainProblem::file(std::error_code(ENOSPC, std::generic_category()));
    const std::string denied = PlainProblem::file(std::error_code(EACCES, std::generic_category()));
    const std::string readOnly = PlainProblem::file(std::error_code(EROFS, std::generic_category()));
    // If two reasons read alike, a card built from the wrong errno could still pass the search
    // below, so the wordings must differ first.
    ASSERT_NE(full, denied);
    ASSERT_NE(denied, readOnly);
    const std::vector<std::pair<std::string, std::string>> errors = {
        {"S8", full}, {"S9", denied}, {"S10", full}, {"S11", denied}, {"S12", readOnly}, {"S15", denied}};
    // The reason may sit anywhere in the sentence, which leaves room for a file name beside it: S8
    // must hold both the disk-full reason and "Holiday video.mp4".
    for (const auto& [id, reason] : errors) EXPECT_NE(sentence(id).find(reason), std::string::npos) << id;
    EXPECT_NE(sentence("S8").find("Holiday video.mp4"), std::string::npos);
    EXPECT_EQ(sentence("S4").find("com.apple.mail"), std::string::npos);
    // The search above would also succeed on the "no card" marker, so this makes sure that S4
    // really has a card to search.
    EXPECT_NE(sentence("S4"), "no card");
    // The counterpart: a shelf that simply has files shows neither an error card nor a notice.
    EXPECT_EQ(sentence("S5"), "no card");

    // Two reads make two drop-box states of their own; each drawing its own shelf model.
    auto again = byId(GalleryShelf::states());
    auto first = draw("S5");
    auto second = draw("S5");
    // Both drawings are still alive here. Had the first been deleted, the second could have been
    // given the same address and looked shared.
    EXPECT_NE(&dynamic_cast<ShelfSectionView*>(first.get())->tiles(),
              &dynamic_cast<ShelfSectionView*>(second.get())->tiles());
}

TEST_F(GalleryPagesTest, TheClipboardAreaDrawsTheSectionAndThreeSettingsPages) {
    std::vector<Expected> list = {
        {"C1", "Off — the tab goes; Settings says why", window, 576},
        {"C2", "Pause for a while", panel, 640},
        {"C3", "Empty", panel, 640},
        {"C4", "Filter shows nothing (Images, none stored)", panel, 640},
        {"C5", "Search finds nothing (Links filter on — says so, offers everything)", panel, 640},
        {"C6", "Has items (text, image, file, pinned)", panel, 640},
        {"C7", "Auto-paste without synthetic input", panel, 640},
        {"C8", "Password copy skipped — Settings", window, 576},
        {"C9", "Too large — the island says so (Settings names it too, as in C8)", panel, 640},
        {"C10", "Shortcut taken by another app — Settings", window, 576},
        {"C11", "Image file gone (the row says so; picking it leaves the clipboard alone)", panel, 640},
    };
    const auto states = GalleryClipboard::states();
    expectList(states, "Clipboard", list);
    // One condition for both directions: C2 must give a reason, and the other ten must not.
    for (const GalleryState& state : states) EXPECT_EQ(state.placeholderReason.empty(), state.id != "C2") << state.id;
    // Index 1 is C2, the second row of the table above.
    EXPECT_EQ(states[1].placeholderReason, "There is no pause — the clipboard is only on or off.");
    // The settings pages show whole: 1100 high.
    for (const char* id : {"C1", "C8", "C10"}) {
        // The map is a temporary that is gone after this statement, so the page has to stand on
        // its own without the GalleryState that drew it.
        std::unique_ptr<QWidget> page(byId(GalleryClipboard::states()).at(id).draw());
        // Equal minimum and maximum heights mean that the height is fixed, so a layout can neither
        // shrink nor stretch the page.
        EXPECT_EQ(page->maximumHeight(), 1100) << id;
        EXPECT_EQ(page->minimumHeight(), 1100) << id;
    }
}

TEST_F(GalleryPagesTest, TheSettingsAreaListsItsPagesAndWaitsOnlyForThePagesNotYetBuilt) {
    const std::vector<std::string> ids = {
        "X1",  "X1a",  "X2",  "X3",   "X4",   "X4a", "X4b",  "X5",   "X5a",  "X6",   "X6a",  "X8",   "X9",   "X10",
        "X11", "X12",  "X13", "X13a", "X14",  "X15", "X15a", "X15b", "X15c", "X15d", "X15e", "X16",  "X17",  "X18",
        "X19", "X20",  "X21", "X22",  "X23",  "X24", "X25",  "X26",  "X27",  "X28",  "X29a", "X29b", "X29c", "X30",
        "X31", "X31a", "X32", "X33",  "X33a", "X34", "X35",  "X36",  "X37",  "X41",  "X41a"};
    // These 12 ids must carry a placeholder reason and the other 41 must not. Once a page can be
    // drawn, its id has to leave this set, and its ground and width expectations then switch by
    // themselves.
    const std::set<std::string> waiting = {"X2",  "X3",  "X8",  "X9",  "X10", "X11",
                                           "X12", "X13", "X14", "X16", "X18", "X19"};
    const auto states = GallerySettings::states();
    // Guards the ids[i] lookups below, as ids has 53 entries too. A new state changes this number,
    // the id list and the Settings count in the catalogue test.
    ASSERT_EQ(states.size(), 53u);
    for (size_t i = 0; i < states.size(); ++i) {
        const GalleryState& state = states[i];
        EXPECT_EQ(state.id, ids[i]);
        EXPECT_EQ(state.area, "Settings");
        const bool placeholder = !state.placeholderReason.empty();
        EXPECT_EQ(placeholder, waiting.contains(state.id)) << state.id;
        // A placeholder is drawn on the panel ground even though the page it stands for would be
        // on a window.
        EXPECT_EQ(state.ground, placeholder ? panel : window) << state.id;
        // The two whole-window states are the window's 940 points, every page 576.
        const bool wholeWindow = state.id == "X1" || state.id == "X1a";
        // Read from the left: X2 is a placeholder, so 640; X1 is a whole window, so 940; X4 is
        // neither, so 576.
        EXPECT_EQ(state.width, placeholder ? 640 : wholeWindow ? 940 : 576) << state.id;
    }
    auto found = byId(GallerySettings::states());
    EXPECT_EQ(found.at("X28").name, "Agents: rules empty / unreadable / invalid");
    EXPECT_EQ(found.at("X2").placeholderReason,
              "What is typed in the search box is the window's private state; there is no way to set it.");
}

TEST_F(GalleryPagesTest, TheGeneralAndScreenStatesShowTheirProblemsAndKeepTheirSwitches) {
    auto settings = byId(GallerySettings::states());
    auto island = byId(GalleryIsland::states());
    // The problem cards shown, in order, and whether the state has a switch that stays off.
    struct Case {
        // A reference into the settings or island map, so both maps are named locals that outlive
        // the cases. A map built on the spot would leave it dangling.
        const GalleryState& state;
        std::vector<std::string> cards;
        bool fixedSwitch;
    };
    const std::vector<Case> cases = {
        {settings.at("X4a"), {}, true},
        {settings.at("X4b"), {}, true},
        {settings.at("X6"), {LaunchAtLogin::problemNote()}, true},
        {settings.at("X6a"), {}, false},
        {island.at("I21"), {GeneralTexts::fullScreenNeedsAccessibility()}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> shown(c.state.draw());
        // Takes the state's own width and the height that the drawing asks for, so the cards are
        // laid out at the width the gallery gives them.
        shown->resize(c.state.width, shown->sizeHint().height());
        shown->show();
        std::vector<std::string> cards;
        // findChildren returns hidden cards as well, so each is tested for visibility relative to
        // the drawing. A page may then keep a card in reserve without it counting as shown.
        for (ProblemCard* card : shown->findChildren<ProblemCard*>())
            if (card->isVisibleTo(shown.get())) cards.push_back(card->fields().sentence);
        EXPECT_EQ(cards, c.cards) << c.state.id;
        // X4a, X4b and X6 get the click; X6a and I21 are checked for their cards alone.
        if (c.fixedSwitch) {
            // findChild returns a single match, so the switch under test has to be the one it
            // finds first in the drawing.
            auto* row = shown->findChild<LookToggleRow*>();
            ASSERT_NE(row, nullptr) << c.state.id;
            row->toggle()->click();
            EXPECT_FALSE(row->isOn()) << c.state.id;
        }
    }
    // The consent states explain themselves note by note, as written.
    std::unique_ptr<QWidget> reports(settings.at("X4a").draw());
    // Compares the number of notes, not their wording: one LookNote for each entry in the list of
    // texts.
    EXPECT_EQ(reports->findChildren<LookNote*>().size(), GeneralTexts::crashReportNotes().size());
    // The language row offers no restart: the untouched choice follows the running language.
    std::unique_ptr<QWidget> language(settings.at("X6a").draw());
    auto* row = language->findChild<LanguageRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->needsRestart());
    // The two screen states differ in the switch alone: no row names a closed lid.
    std::unique_ptr<QWidget> follows(island.at("I21").draw());
    std::unique_ptr<QWidget> chooses(island.at("I23").draw());
    auto* following = follows->findChild<IslandScreenSection*>();
    auto* choosing = chooses->findChild<IslandScreenSection*>();
    // Both sections are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(following && choosing);
    EXPECT_TRUE(following->followsRow()->isOn());
    EXPECT_FALSE(choosing->followsRow()->isOn());
    // Equal counts show that turning the switch off neither adds nor removes a toggle row.
    EXPECT_EQ(following->findChildren<LookToggleRow*>().size(), choosing->findChildren<LookToggleRow*>().size());
}

TEST_F(GalleryPagesTest, TwoStatesOfOneDrawingGiveTheSamePicture) {
    auto states = byId(GallerySettings::states());
    for (const auto& [one, other] : {std::pair{"X20", "X21"}, std::pair{"X24", "X26"}}) {
        // The pictures carry their labels; the drawings alone must match.
        GalleryState a = states.at(one);
        // Copies, so giving b the other state's label leaves the map's entries as they were.
        GalleryState b = states.at(other);
        // The frame writes id and name above the drawing, in the form "Q2 · Labelled". Left alone,
        // X20 and X21 would differ in that line even with identical drawings.
        b.id = a.id;
        b.name = a.name;
        const QByteArray first = picture(a);
        // picture() gives an empty array on failure, and two of those would pass the comparison
        // below.
        ASSERT_FALSE(first.isEmpty()) << one;
        // Compares PNG bytes, so a single differing pixel fails. Each picture is rendered
        // separately, which means that a drawing depending on the time or on chance would fail
        // here too.
        EXPECT_EQ(first, picture(b)) << one << " and " << other;
    }
}

// A plain TEST without the fixture, so nothing here has set up an application. Checks that build
// widgets belong in the fixture tests above.
TEST(GallerySettingsCannedValues, TheSuitesHoldOnlyTheirRegisteredValues) {
    using namespace GallerySettingsCanned;
    // The stored value must be a JSON boolean; the text "true" would not compare equal.
    EXPECT_EQ(advancedStore().value("settings.showAdvanced"), nlohmann::json(true));
    // The key must be absent altogether, which is different from being stored as false.
    EXPECT_EQ(plainStore().value("settings.showAdvanced"), std::nullopt);
    // Neither store names a file, so the canned settings are not tied to a place on disk.
    EXPECT_TRUE(plainStore().file().empty());
    EXPECT_TRUE(advancedStore().file().empty());

    // Turns a canned report for one permission state into the titles of its faults, in order.
    // Whole lists are compared below, so an unexpected second fault fails just as a missing one
    // does.
    const auto faults = [](PermissionState state) {
        std::vector<std::string> titles;
        for (const auto& row : DiagnosticsHealth::from(report(state)).faults()) titles.push_back(row.title);
        return titles;
    };
    EXPECT_TRUE(faults(PermissionState::allowed).empty());
    EXPECT_EQ(faults(PermissionState::notWorking), std::vector<std::string>{"Keyboard events (XInput 2)"});

    const auto first = clipboardItems();
    const auto second = clipboardItems();
    ASSERT_EQ(first.size(), 3u);
    // Ids are new on each call while the content repeats, so canned items must be matched by
    // payload or position, never by an id kept from an earlier call.
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0].payload, second[0].payload);
    EXPECT_TRUE(first[0].pinned);
    // Exactly one problem: a policy broken in two ways would fail here, as would one that reads
    // without trouble.
    EXPECT_EQ(brokenPolicy().problems.size(), 1u);
}
