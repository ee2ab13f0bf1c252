#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfRemoveGuard.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/UniqueFd.hpp"
#include "Shelf/PictureCopies.hpp"
#include "Shelf/ShelfFiles.hpp"
#include "Shelf/ShelfIngest.hpp"
#include "Shelf/ShelfSelection.hpp"
#include "Shelf/WorkspaceLayout.hpp"

class QMimeData;

namespace corvane {

class FirstStepsModel;
class UsageCounts;

// One item on the shelf, as last scanned: a file or folder directly inside the shelf folder.
struct ShelfItem {
    std::filesystem::path path;
    int64_t size = 0;  // a folder's measured total; 0 until measured or when unreadable
    Date modified;
    bool isDirectory = false;
    bool sizeIsKnown = true;
    bool operator==(const ShelfItem&) const = default;
};

// The shelf: what lies in the workspace's `tray` folder, and every way things come onto it and
// leave it. The folder is the store: the list is rebuilt from it after every change, whoever made
// it, and a watch on the folder rescans it when something else changes it. Main thread only; all
// file work runs as BlockingWork.
class ShelfModel final : public QObject, public IslandShelf {
    Q_OBJECT
public:
    // The work the drop box runs for the shelf, given by the application once it has it. Each runs
    // off the main thread over the dropped items and answers what it made and what failed.
    using PictureConversion =
        std::function<PictureConversionResult(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                              const std::filesystem::path& tray, const std::set<std::string>& taken)>;
    using DropBoxWork =
        std::function<DropWorkResult(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                     const std::filesystem::path& tray, const std::set<std::string>& taken)>;
    // What a drop hands that work: files, or picture data under a name. Until the application
    // gives its reader, only the drop's local files.
    using InputReader = std::function<std::vector<PictureInput>(const QMimeData& data)>;

    struct Services {
        UsageCounts* usageCounts = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        // Where items moved out go; none when the desktop names no Downloads folder.
        std::function<std::optional<std::filesystem::path>()> downloads;
        // Moves files to the desktop's trash; answers whether each went.
        std::function<bool(const std::filesystem::path&)> trash;
        ShelfFileLayer files = ShelfFileLayer::real();
        // The files last copied in the file manager: no file manager tells its selection, so
        // "add the selection" takes those.
        std::function<std::vector<std::filesystem::path>()> copiedFiles;
        // Puts words a drop-box run gathered ("Copy text") on the clipboard.
        std::function<void(const std::string&)> copyText;
        // The island's clock: a drag out waits on it for the receiver to let go. Required.
        IslandClock* clock = nullptr;
    };
    static Services desktopServices();

    // std::invalid_argument without a clock.
    ShelfModel(WorkspaceLayout layout, Services services, QObject* parent = nullptr);
    ~ShelfModel() override;

    // A shelf for pictures of the interface: it holds the given items, names being added and error
    // line, and is never started, so no folder is made, read or watched and nothing is written.
    // Its tiles draw icons by name instead of reading the files.
    static std::unique_ptr<ShelfModel> previewing(WorkspaceLayout layout, std::vector<ShelfItem> items,
                                                  std::vector<std::string> ingesting,
                                                  std::optional<std::string> lastError, IslandClock& clock);
    bool isPreview() const { return preview_; }

    // Makes the folders, scans and starts watching. Once.
    void start();
    void reload();

    const WorkspaceLayout& layout() const { return layout_; }
    const std::deque<ShelfItem>& items() const { return items_; }
    const std::vector<std::string>& ingesting() const { return ingesting_; }
    const std::vector<std::string>& departing() const { return departing_; }
    int64_t totalSize() const;

    // The selection over the items' paths; trimmed to the items at every rescan.
    const ShelfSelection& selection() const { return selection_; }
    void press(const ShelfItem& item, ShelfSelection::Modifier modifier);
    void released(const ShelfItem& item, ShelfSelection::Modifier modifier);
    void clearSelection();
    void boxed(const std::set<std::string>& box, const std::set<std::string>& startingFrom,
               ShelfSelection::Modifier modifier);
    // The items with these paths, in that order; unknown paths are skipped.
    std::vector<ShelfItem> itemsFor(const std::vector<std::string>& paths) const;

    // Every item's path in the order shown.
    std::vector<std::string> order() const;
    // The one guard of every tile's remove button, for the life of the shelf.
    ShelfRemoveGuard& removeGuard() { return removeGuard_; }

    // Files offered in order; false when nothing was planned.
    bool acceptFiles(const std::vector<std::filesystem::path>& files, ShelfIngestGesture gesture);
    // A drag of shelf files out of the island ended with `operation`: after a plain move or delete
    // the files leave the shelf, into the Trash when the receiver only copied them.
    void finishedDragOut(const std::vector<std::filesystem::path>& files, ShelfDragOperation operation);
    // Copies in the files last copied in the file manager; says so when there are none.
    void addFileManagerSelection();
    // Picture data that came without a file; written at once under a new name.
    bool writePicture(const QByteArray& data, const std::string& extension, const std::optional<std::string>& hint);

    void setPictureConversion(PictureConversion work) { pictureConversion_ = std::move(work); }
    void setDropBoxWork(DropBoxWork work) { dropBoxWork_ = std::move(work); }
    void setInputReader(InputReader reader) { inputReader_ = std::move(reader); }

    // The folder an item was moved from when it came onto the shelf; none for a copy, for what the
    // program wrote itself, and once the item left the shelf.
    std::optional<std::filesystem::path> origin(const ShelfItem& item) const;
    // Moves items back to the folders they came from, each under a name free there; items without
    // an origin are passed over. False when none had one.
    bool putBack(const std::vector<ShelfItem>& items);

    // The shelf names of what the last drop moved here, while that drop can still be undone: from
    // the drop until the next one, until any of them leaves the shelf, or kUndoWindow seconds.
    const std::vector<std::string>& undoableDrop() const { return undoableDrop_; }
    // Returns what the last drop moved to where it was, as Put back does. False when nothing can
    // be undone.
    bool undoDrop();
    static constexpr double kUndoWindow = 30;

    // Opens an item with its default application, or shows it in the file manager; either hands
    // the person elsewhere, so the island steps aside.
    void open(const ShelfItem& item);
    void reveal(const ShelfItem& item);

    // IslandShelf
    int64_t itemCount() const override { return static_cast<int64_t>(items_.size()); }
    bool isIngesting() const override { return !ingesting_.empty(); }
    bool accept(const QMimeData& data, ShelfIngestGesture gesture) override;
    bool convert(const QMimeData& data, const PictureTarget& target) override;
    bool perform(const QMimeData& data, const DropChoice& choice,
                 std::function<void(const DropWorkResult&)> onDone) override;
    std::vector<std::string> shelfURLs(const QMimeData& data) const override;
    bool recycle(const std::vector<std::string>& files) override;
    bool moveOut(const std::vector<std::string>& files) override;
    std::optional<std::string> lastError() const override { return lastError_; }
    void clearLastError() override { setLastError(std::nullopt); }

    // The sentence of a file problem: `clause`, a space and the plain reason; logged.
    static std::string problem(const std::string& clause, const std::error_code& error);
    // The same sentence, not logged: for a picture of the problem rather than the problem itself.
    static std::string problemText(const std::string& clause, const std::error_code& error);
    // The line of "add the selection" when the file manager has copied nothing.
    static std::string nothingSelected();

signals:
    void itemsChanged();
    void lastErrorChanged();
    void ingestingChanged();
    void departingChanged();
    void selectionChanged();
    void undoableDropChanged();

private:
    void setLastError(std::optional<std::string> error);
    // Writes the origins when they differ from what the shelf folder holds.
    void storeOrigins();
    void setUndoableDrop(std::vector<std::string> names);
    void startWatching();
    void watchFired();
    // The folder entries of these names as they are now: each added, replaced or removed in place.
    void applyChanges(const std::set<std::string>& names);
    // The item of one folder entry, from its status (a folder's size from the measured ones).
    ShelfItem itemAt(const std::filesystem::path& path) const;
    void measureDirectories();
    void measureDirectory(const ShelfItem& item);
    void indexPaths();
    std::set<std::string> takenNames() const;
    void release(std::vector<std::string>& list, const std::vector<std::string>& names);
    std::vector<std::filesystem::path> localFiles(const QMimeData& data) const;
    std::vector<PictureInput> inputsOf(const QMimeData& data) const;
    bool runWork(const QMimeData& data, std::function<DropWorkResult(const std::set<std::string>&)> work,
                 std::function<void(const DropWorkResult&)> onDone);

    WorkspaceLayout layout_;
    Services services_;
    // A deque, so that a new file at the front moves none of the others; paths_ holds every item's
    // path, so that a name the folder watch reports is told new without reading every item.
    std::deque<ShelfItem> items_;
    std::unordered_set<std::string> paths_;
    std::optional<std::string> lastError_;
    std::vector<std::string> ingesting_;
    std::vector<std::string> departing_;
    ShelfSelection selection_;
    ShelfRemoveGuard removeGuard_;
    // Shelf name → where the item was before a drop moved it here; trimmed to the items at rescans
    // and kept in the shelf folder (ShelfOrigins), so that they outlive the program.
    std::map<std::string, std::filesystem::path> origins_;
    std::map<std::string, std::filesystem::path> storedOrigins_;
    std::vector<std::string> undoableDrop_;
    std::unique_ptr<IslandClock::Task> undoExpiry_;
    std::map<std::string, int64_t> directorySizes_;
    std::set<std::string> measuring_;
    UniqueFd watchFd_;
    std::unique_ptr<QSocketNotifier> watch_;
    bool rescanQueued_ = false;
    // What the folder watch reported since the last look: the names touched, or that the whole
    // folder must be read again.
    std::set<std::string> changedNames_;
    bool rescanWhole_ = false;
    std::map<uint64_t, std::unique_ptr<IslandClock::Task>> releaseWaits_;
    uint64_t lastReleaseWait_ = 0;
    PictureConversion pictureConversion_;
    DropBoxWork dropBoxWork_;
    InputReader inputReader_;
    bool preview_ = false;
};

}  // namespace corvane
