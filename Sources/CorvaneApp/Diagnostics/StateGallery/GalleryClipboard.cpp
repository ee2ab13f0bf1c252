/*
 * Builds the Clipboard area's states, each a canned setup drawn by the real island section or the
 * real settings page. A state starts from a default `GalleryClipboardSetup`, which `with` changes
 * in a few fields; `section` or `settings` then stores a copy in the drawing closure. When the
 * closure runs, `GalleryClipboardSetup::model` makes a preview model from that copy and the widget
 * takes ownership of it. The canned items are built once and shared for the whole run, as are the
 * do-nothing clipboard and the clock that the models refer to.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryClipboard.hpp"

#include <QUuid>
#include <functional>
#include <memory>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Settings/Pages/Clipboard/ClipboardPage.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardSectionView.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane {
namespace {

constexpr const char* kArea = "Clipboard";

// A clipboard with nothing on it that takes no writes: the canned models never read or write one.
class NoClipboard final : public DesktopClipboard {
public:
    // Stays at 0, so code that compares counts to notice a new copy sees none.
    long long changeCount() const override { return 0; }
    std::vector<std::string> types() const override { return {}; }
    std::optional<std::string> text() const override { return std::nullopt; }
    std::optional<std::string> data(std::string_view) const override { return std::nullopt; }
    std::vector<std::filesystem::path> files() const override { return {}; }
    void clear() override {}
    void write(const ClipboardContents&) override {}
};

// Random, so it differs from run to run; nothing may depend on a particular value.
std::string freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// `before` is the item's age in seconds at `t0`: 120 gives a copy time of 1,789,999,880. A larger
// value means an older item.
ClipboardItem canned(ClipboardItem::Payload payload, std::string fingerprint, double before, std::string app,
                     bool pinned = false) {
    ClipboardItem item;
    item.id = freshId();
    item.payload = std::move(payload);
    item.fingerprint = std::move(fingerprint);
    item.copiedAt = Date{GalleryClipboardCanned::t0().secondsSince1970 - before};
    item.pinned = pinned;
    item.sourceAppName = std::move(app);
    return item;
}

// The fingerprint is worked out from the body by the item type's own function, while the canned
// images and files are given theirs as literals that must be kept distinct by hand.
ClipboardItem text(const std::string& body, double before, std::string app, bool pinned = false) {
    return canned(ClipboardItem::Text{body}, ClipboardItem::textFingerprint(body), before, std::move(app), pinned);
}

// The closure holds its own copy of the setup, so it can run more than once, with a fresh model
// each time.
GalleryState section(std::string id, std::string name, GalleryClipboardSetup setup) {
    return GalleryState(std::move(id), kArea, std::move(name), GalleryState::Ground::panel, 640, [setup] {
        auto model = setup.model();
        // The view is given the model by reference, so the model has to live as long as the view;
        // the next steps see to that.
        auto* view = new ClipboardSectionView(*model);
        // The section takes the open island's whole width, as it does there.
        view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
        // Qt deletes children in the base destructor, after the view's own destructor has run, so
        // the model is still there while the view is torn down.
        model->setParent(view);
        // Gives up the pointer now that the view owns the model; without this the model would be
        // deleted as the closure returns, leaving the view with a dangling reference.
        model.release();
        return static_cast<QWidget*>(view);
    });
}

GalleryState settings(std::string id, std::string name, GalleryClipboardSetup setup) {
    return GalleryState(std::move(id), kArea, std::move(name), GalleryState::Ground::window, 576, [setup] {
        auto model = setup.model();
        ClipboardPage::Services services;
        // A plain pointer that stays valid because the page becomes the model's parent below.
        services.model = model.get();
        // Kept by address, so the canned defaults must outlive the page.
        services.defaults = &GalleryIsland::cannedDefaults();
        auto* page = new ClipboardPage(std::move(services));
        model->setParent(page);
        model.release();
        // The whole page shows: nothing scrolls out of the picture.
        page->setFixedHeight(1100);
        setProblemCardLook(page, ProblemCardLook::settings);
        return static_cast<QWidget*>(page);
    });
}

}  // namespace

namespace GalleryClipboardCanned {

// A fixed moment and not the present, so copy times are the same on every run.
Date t0() { return Date{1'790'000'000}; }

// The pinned address leads although it is the oldest, at 6 hours 40 minutes; the rest follow
// newest first, at 2, 9 and 14 minutes. The list is built once, so its items keep their ids for
// the whole run.
const std::vector<ClipboardItem>& textOnly() {
    static const std::vector<ClipboardItem> items = {
        text("Flat 3B, 14 Harbour Street", 24'000, "Text Editor", true),
        text("Thanks — I'll send the slides over tonight.", 120, "Thunderbird"),
        text("git log --oneline --since=yesterday", 540, "Terminal"),
        text("https://handbook.example.com/onboarding/first-week", 840, "Firefox"),
    };
    return items;
}

const std::vector<ClipboardItem>& items() {
    static const std::vector<ClipboardItem> all = [] {
        const auto& texts = textOnly();
        const ClipboardItem image = canned(ClipboardItem::Image{"state-gallery-screenshot.png", 1440, 900},
                                           "i:state-gallery-screenshot", 300, "Screenshot");
        const ClipboardItem file = canned(ClipboardItem::File{"/home/you/Documents/Q3 budget.ods", {}},
                                          "f:state-gallery-budget", 660, "Files");
        // Slots the image (5 minutes) and the file (11 minutes) among the texts by age. The
        // indexes are unchecked and need `textOnly` to hold at least four items in its present
        // order; the copied texts keep the ids they have there.
        return std::vector<ClipboardItem>{texts[0], texts[1], image, texts[2], file, texts[3]};
    }();
    return all;
}

const ClipboardItem& missingImage() {
    static const ClipboardItem item = canned(ClipboardItem::Image{"state-gallery-deleted.png", 1200, 800},
                                             "i:state-gallery-deleted", 60, "Image Viewer");
    return item;
}

}  // namespace GalleryClipboardCanned

// Copies the setup field by field, so a field added to the setup has no effect on a drawing until
// it is copied here too.
std::unique_ptr<ClipboardWidgetModel> GalleryClipboardSetup::model() const {
    // Static, like the clock below, because the model is handed references to both and goes on
    // living in a widget after this function returns.
    static NoClipboard clipboard;
    static std::unique_ptr<IslandClock> clock = IslandClock::eventLoop(nullptr);
    ClipboardWidgetModel::Preview preview;
    preview.history = history;
    preview.filter = filter;
    preview.query = query;
    preview.isEnabled = isEnabled;
    preview.pastesAutomatically = pastesAutomatically;
    preview.pasteTrusted = pasteTrusted;
    preview.lastSkip = lastSkip;
    preview.hotkeyError = hotkeyError;
    preview.missingPictures = missingPictures;
    preview.pictureGoneNotice = pictureGoneNotice;
    return ClipboardWidgetModel::previewing(preview, GalleryIsland::cannedDefaults(), clipboard, *clock);
}

namespace {

// The starting setup with what one state changes.
GalleryClipboardSetup with(const std::function<void(GalleryClipboardSetup&)>& change) {
    // `change` runs before this returns and is not kept; what lasts is the changed copy.
    GalleryClipboardSetup setup;
    change(setup);
    return setup;
}

}  // namespace

std::vector<GalleryState> GalleryClipboard::states() {
    using namespace GalleryClipboardCanned;
    using Setup = GalleryClipboardSetup;
    std::vector<GalleryState> states;
    states.push_back(
        settings("C1", "Off — the tab goes; Settings says why", with([](Setup& s) { s.isEnabled = false; })));
    states.push_back(
        GalleryState::notYet("C2", kArea, "Pause for a while", "There is no pause — the clipboard is only on or off."));
    states.push_back(section("C3", "Empty", with([](Setup& s) { s.history = ClipboardHistory(); })));
    // The filter and the history work together: `items` holds an image, so the text-only list is
    // needed for the Images filter to come up empty.
    states.push_back(section("C4", "Filter shows nothing (Images, none stored)", with([](Setup& s) {
                                 s.filter = ClipboardFilter::images;
                                 s.history = ClipboardHistory(textOnly());
                             })));
    states.push_back(
        section("C5", "Search finds nothing (Links filter on — says so, offers everything)", with([](Setup& s) {
                    s.filter = ClipboardFilter::links;
                    // Chosen to occur in none of the canned items.
                    s.query = "invoice march";
                })));
    states.push_back(section("C6", "Has items (text, image, file, pinned)", Setup()));
    // Both flags are set, since the state is the clash between wanting to paste and not being
    // allowed to.
    states.push_back(section("C7", "Auto-paste without synthetic input", with([](Setup& s) {
                                 s.pastesAutomatically = true;
                                 s.pasteTrusted = false;
                             })));
    states.push_back(settings("C8", "Password copy skipped — Settings", with([](Setup& s) {
                                  s.lastSkip = ClipboardSkipReason{
                                      ClipboardSkipReason::MarkedPrivate{"x-kde-passwordManagerHint"}};
                              })));
    states.push_back(
        section("C9", "Too large — the island says so (Settings names it too, as in C8)",
                with([](Setup& s) { s.lastSkip = ClipboardSkipReason{ClipboardSkipReason::TooLarge{61'400'000}}; })));
    GlobalHotkey::Binding shortcut;
    shortcut.keyCode = 8;
    shortcut.carbonModifiers = GlobalHotkey::Binding::kCommand | GlobalHotkey::Binding::kShift;
    // Taken from the application's own message builder, so the page shows its wording and not a
    // copy kept here.
    const std::string taken = GlobalHotkey::failureMessage(shortcut, 0);
    states.push_back(settings("C10", "Shortcut taken by another app — Settings",
                              with([taken](Setup& s) { s.hotkeyError = taken; })));
    states.push_back(
        section("C11", "Image file gone (the row says so; picking it leaves the clipboard alone)", with([](Setup& s) {
                    // The missing image is a minute old, so it goes ahead of the four texts, which
                    // makes five items with a single picture among them.
                    std::vector<ClipboardItem> gone = {missingImage()};
                    for (const ClipboardItem& item : textOnly()) gone.push_back(item);
                    s.history = ClipboardHistory(gone);
                    // Must be the same file name as in `missingImage`, as it is how the picture is
                    // named as gone.
                    s.missingPictures = {"state-gallery-deleted.png"};
                    s.pictureGoneNotice = true;
                })));
    return states;
}

}  // namespace corvane
