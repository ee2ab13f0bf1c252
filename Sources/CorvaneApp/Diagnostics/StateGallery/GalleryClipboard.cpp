#include "CorvaneApp/Diagnostics/StateGallery/GalleryClipboard.hpp"

#include <memory>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/IslandController/IslandClock.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardSectionView.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane {
namespace {

// A clipboard with nothing on it that takes no writes: the canned models never read or write one.
class NoClipboard final : public DesktopClipboard {
public:
    long long changeCount() const override { return 0; }
    std::vector<std::string> types() const override { return {}; }
    std::optional<std::string> text() const override { return std::nullopt; }
    std::optional<std::string> data(std::string_view) const override { return std::nullopt; }
    std::vector<std::filesystem::path> files() const override { return {}; }
    void clear() override {}
    void write(const ClipboardContents&) override {}
};

ClipboardItem text(std::string id, std::string body, double age, bool pinned = false,
                   std::optional<std::string> app = std::string("Text Editor")) {
    ClipboardItem item;
    item.id = std::move(id);
    item.payload = ClipboardItem::Text{body};
    item.fingerprint = ClipboardItem::textFingerprint(body);
    item.copiedAt = Date{1'800'000'000 - age};
    item.pinned = pinned;
    item.sourceAppName = std::move(app);
    return item;
}

ClipboardHistory canned() {
    ClipboardItem picture;
    picture.id = "I1";
    picture.payload = ClipboardItem::Image{"gone.png", 1280, 800};
    picture.fingerprint = "i:gallery";
    picture.copiedAt = Date{1'800'000'000 - 30};
    picture.sourceAppName = "Image Viewer";
    ClipboardItem file;
    file.id = "F1";
    file.payload = ClipboardItem::File{"/home/ana/Reports/q3-summary.pdf"};
    file.fingerprint = "f:gallery";
    file.copiedAt = Date{1'800'000'000 - 40};
    file.sourceAppName = "Files";
    return ClipboardHistory({text("P1", "Shipping checklist for Friday", 500, true),
                             text("T1", "git rebase -i HEAD~3", 10, false, std::string("XTerm")),
                             text("T2", "https://corvane.example/docs/clipboard", 20, false, std::string("Firefox")),
                             picture, file, text("T3", "Thanks, see you tomorrow at the standup.", 50)});
}

GalleryState::Draw section(ClipboardWidgetModel::Preview preview) {
    return [preview] {
        static NoClipboard clipboard;
        static std::unique_ptr<IslandClock> clock = IslandClock::eventLoop(nullptr);
        auto model = ClipboardWidgetModel::previewing(preview, GalleryIsland::cannedDefaults(), clipboard, *clock);
        auto* view = new ClipboardSectionView(*model);
        model->setParent(view);
        model.release();
        return static_cast<QWidget*>(view);
    };
}

}  // namespace

std::map<std::string, GalleryState::Draw> clipboardDrawings() {
    std::map<std::string, GalleryState::Draw> drawings;
    ClipboardWidgetModel::Preview empty;
    drawings["C3"] = section(empty);
    ClipboardWidgetModel::Preview images;
    images.history = ClipboardHistory({text("T1", "Nothing but text here", 5)});
    images.filter = ClipboardFilter::images;
    drawings["C4"] = section(images);
    ClipboardWidgetModel::Preview miss;
    miss.history = canned();
    miss.filter = ClipboardFilter::links;
    miss.query = "invoice";
    drawings["C5"] = section(miss);
    ClipboardWidgetModel::Preview items;
    items.history = canned();
    drawings["C6"] = section(items);
    ClipboardWidgetModel::Preview autoPaste = items;
    autoPaste.pastesAutomatically = true;
    autoPaste.pasteTrusted = false;
    drawings["C7"] = section(autoPaste);
    ClipboardWidgetModel::Preview large = items;
    large.lastSkip = ClipboardSkipReason{ClipboardSkipReason::TooLarge{300000}};
    drawings["C9"] = section(large);
    ClipboardWidgetModel::Preview gone = items;
    gone.missingPictures = {"gone.png"};
    gone.pictureGoneNotice = true;
    drawings["C11"] = section(gone);
    return drawings;
}

}  // namespace corvane
