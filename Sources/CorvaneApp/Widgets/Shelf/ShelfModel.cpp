/*
 * Mirrors the files of one folder, the tray, as a sorted list, and runs the work that brings files
 * in, sends them out or puts them back. Slow work goes through BlockingWork::run as two closures:
 * the first works on captured copies, the second updates the model and emits its signals. Names
 * being written sit in ingesting_ and names leaving in departing_; reload() and applyChanges()
 * leave both out of the list, so names must be released before the reload that should show the
 * outcome. Folder events from inotify are gathered into one queued pass, which looks at the
 * touched names or reads the whole tray again.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/NoReplaceFiles.hpp"
#include "Island/DropKinds.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Shelf/HomeTrash.hpp"
#include "Shelf/ShelfOrigins.hpp"
#include "Shelf/StaleWorkFolders.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

namespace {

const Logger& shelfLog() { return Log::category("shelf"); }

// When a date cannot be read: long before anything on the shelf.
constexpr Date kDistantPast{-62135769600.0};
constexpr double kReleaseWait = 0.5;

// Files the number under the system category, so that message() gives the system's text for the
// log and PlainProblem::file() gets an ordinary error_code.
std::error_code errorOf(const FileError& error) { return {error.errorNumber, std::system_category()}; }

// Key of the cached folder sizes. The date is part of it, so a size measured earlier stops
// matching once the folder's date changes: /tray/a modified at 12.5 gives "/tray/a|12.500000000".
std::string folderKey(const std::filesystem::path& path, Date modified) {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.9f", modified.secondsSince1970);
    return path.string() + "|" + seconds;
}

std::vector<std::string> namesOf(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths) names.push_back(path.filename().string());
    return names;
}

// The first URL's last component, of any kind: a browser's picture carries its web address.
std::optional<std::string> nameHint(const QMimeData& data) {
    // Just the first address is looked at, even when several are carried. One whose path is
    // /pics/cat.png hands "cat.png" to safeComponent(); an empty result counts as no hint.
    const auto urls = data.urls();
    if (urls.isEmpty()) return std::nullopt;
    const std::string name = safeComponent(urls.front().fileName().toStdString());
    if (name.empty()) return std::nullopt;
    return name;
}

// The picture the data carries, in the order PNG, JPEG, TIFF; a TIFF is stored as PNG when it
// converts.
std::optional<std::pair<QByteArray, std::string>> picturePayload(const QMimeData& data) {
    static const std::pair<const char*, const char*> types[] = {
        {"image/png", "png"}, {"image/jpeg", "jpg"}, {"image/tiff", "tiff"}};
    // The first type with any bytes wins, and a type the data lacks comes back empty and is passed
    // over. PNG and JPEG bytes are handed on undecoded.
    for (const auto& [type, extension] : types) {
        const QByteArray bytes = data.data(QString::fromLatin1(type));
        if (bytes.isEmpty()) continue;
        if (std::string_view(extension) == "tiff") {
            QImage image;
            // A TIFF that cannot be decoded, or saved as PNG, falls through to the return below
            // and is kept as its own bytes with the extension "tiff".
            if (image.loadFromData(bytes, "TIFF")) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (image.save(&buffer, "PNG")) return std::make_pair(png, std::string("png"));
            }
        }
        return std::make_pair(bytes, std::string(extension));
    }
    return std::nullopt;
}

}  // namespace

// Leaves the clock unset. The constructor throws without one, so the caller has to add it before
// handing these services over.
ShelfModel::Services ShelfModel::desktopServices() {
    Services services;
    services.downloads = []() -> std::optional<std::filesystem::path> {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Qt answers an empty string when it cannot determine the location. Turned into nullopt,
        // it makes moveOut() report that the folder was not found instead of moving files to an
        // empty path.
        if (folder.isEmpty()) return std::nullopt;
        return std::filesystem::path(folder.toStdString());
    };
    // Our own bounded mover: the toolkit's keeps making candidate names for good once a long name
    // no longer fits with ".trashinfo", and trashes into the working folder when the home trash is
    // missing.
    services.trash = [](const std::filesystem::path& path) {
        const int error = HomeTrash(HomeTrash::defaultFolder()).moveToTrash(path);
        if (error != 0)
            shelfLog().error(std::string("could not move a shelf item to the Trash: ") + std::strerror(error));
        // The caller learns just success or failure, and recycle() words a failure with a general
        // text. The exact cause is in the log line above.
        return error == 0;
    };
    return services;
}

ShelfModel::ShelfModel(WorkspaceLayout layout, Services services, QObject* parent)
    : QObject(parent), layout_(std::move(layout)), services_(std::move(services)) {
    // finishedDragOut() and setUndoableDrop() use the clock without testing it, so a missing one
    // is refused here. The test reads the member because the parameter has already been moved
    // from.
    if (!services_.clock) throw std::invalid_argument("the shelf needs the island's clock");
}

ShelfModel::~ShelfModel() = default;

// Builds a model that shows the given lists as they are. With preview_ set, start(), reload(),
// applyChanges() and storeOrigins() return at once, so no scan replaces the items and no origins
// are written. The path index is still built, as it has to match items_.
std::unique_ptr<ShelfModel> ShelfModel::previewing(WorkspaceLayout layout, std::vector<ShelfItem> items,
                                                   std::vector<std::string> ingesting,
                                                   std::optional<std::string> lastError, IslandClock& clock) {
    Services services;
    services.clock = &clock;
    auto model = std::make_unique<ShelfModel>(std::move(layout), std::move(services));
    model->preview_ = true;
    model->items_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    model->indexPaths();
    model->ingesting_ = std::move(ingesting);
    model->lastError_ = std::move(lastError);
    return model;
}

std::string ShelfModel::nothingSelected() { return l10n::tr("Nothing is selected in the file manager."); }

// Logs the system's own message and returns the plain wording for the user. problemText() gives
// the same wording without the log entry.
std::string ShelfModel::problem(const std::string& clause, const std::error_code& error) {
    shelfLog().error(clause + " " + error.message());
    return problemText(clause, error);
}

std::string ShelfModel::problemText(const std::string& clause, const std::error_code& error) {
    return clause + " " + PlainProblem::file(error);
}

// nullopt clears the message, so passing on the message of a result that has none also removes an
// earlier failure. Setting an equal value emits nothing.
void ShelfModel::setLastError(std::optional<std::string> error) {
    if (error == lastError_) return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
    if (onChange) onChange();
}

void ShelfModel::start() {
    if (preview_) return;
    try {
        layout_.ensureExists();
    } catch (const FileError& error) {
        // Not fatal: the steps below still run. Without the folder the scan finds no items and the
        // watch is not set up.
        setLastError(
            problem(l10n::tr("The Shelf's folder couldn't be made, so nothing can go on it yet."), errorOf(error)));
    }
    removeStaleWorkFolders(layout_.tray());
    // Origins have to be read before reload(), which drops the entries of items no longer in the
    // tray and stores what is left. The copy in storedOrigins_ marks what is on disk, so an
    // unchanged set is not written again.
    origins_ = ShelfOrigins::read(layout_.tray());
    storedOrigins_ = origins_;
    reload();
    startWatching();
}

// Scans the whole tray, prunes origins and the undoable drop, and then replaces items_ if the scan
// differs. An equal scan returns before any item or selection signal, so it can be called after
// each piece of work without redrawing the views for nothing.
void ShelfModel::reload() {
    if (preview_) return;
    const std::set<std::string> ingesting(ingesting_.begin(), ingesting_.end());
    const std::set<std::string> departing(departing_.begin(), departing_.end());
    std::vector<ShelfItem> scanned;
    std::error_code error;
    // The error_code forms keep a missing or unreadable tray from throwing; the loop simply ends.
    for (std::filesystem::directory_iterator entry(layout_.tray(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A name still arriving may be a half-written file, and one that is leaving may still be
        // on disk. Both stay hidden until release() takes them off their list. applyChanges() has
        // the same test, and the two must agree or items would come and go between passes.
        if (name.empty() || name.front() == '.' || ingesting.count(name) || departing.count(name)) continue;
        scanned.push_back(itemAt(entry->path()));
    }
    // Newest first. applyChanges() inserts by binary search and depends on this order.
    std::stable_sort(scanned.begin(), scanned.end(), [](const ShelfItem& a, const ShelfItem& b) {
        return a.modified.secondsSince1970 > b.modified.secondsSince1970;
    });
    // An item on its way out keeps its origin until it is gone: a Put back that fails leaves it here.
    const auto gone = [&](const std::string& name) {
        return !departing.count(name) && std::none_of(scanned.begin(), scanned.end(), [&](const ShelfItem& item) {
            return item.path.filename() == name;
        });
    };
    std::erase_if(origins_, [&](const auto& entry) { return gone(entry.first); });
    storeOrigins();
    // One missing name withdraws the whole undo: after a drop of three files, deleting one ends
    // the offer for the other two as well. A name that is merely departing does not count as gone
    // yet.
    if (std::any_of(undoableDrop_.begin(), undoableDrop_.end(), gone)) setUndoableDrop({});
    // With four iterators std::equal compares the lengths too, so a list that merely grew or
    // shrank at its end is seen as changed.
    if (std::equal(scanned.begin(), scanned.end(), items_.begin(), items_.end())) return;
    items_.assign(std::make_move_iterator(scanned.begin()), std::make_move_iterator(scanned.end()));
    indexPaths();
    // Trimmed after items_ has been replaced, because order() reads the new list; taken earlier it
    // would still hold the paths that vanished. Working on a copy lets the signal be left out when
    // the selection stays the same.
    ShelfSelection trimmed = selection_;
    trimmed.keep(order());
    if (trimmed != selection_) {
        selection_ = std::move(trimmed);
        emit selectionChanged();
    }
    emit itemsChanged();
    if (onChange) onChange();
    measureDirectories();
}

std::vector<std::string> ShelfModel::order() const {
    std::vector<std::string> paths;
    for (const ShelfItem& item : items_) paths.push_back(item.path.string());
    return paths;
}

void ShelfModel::press(const ShelfItem& item, ShelfSelection::Modifier modifier) {
    selection_.press(item.path.string(), order(), modifier);
    emit selectionChanged();
}

void ShelfModel::released(const ShelfItem& item, ShelfSelection::Modifier modifier) {
    selection_.released(item.path.string(), modifier);
    emit selectionChanged();
}

void ShelfModel::clearSelection() {
    if (selection_.selected.empty()) return;
    selection_.clear();
    emit selectionChanged();
}

// Changes a copy first, so a box that leaves the selection as it was emits nothing. press() and
// released() emit on each call.
void ShelfModel::boxed(const std::set<std::string>& box, const std::set<std::string>& startingFrom,
                       ShelfSelection::Modifier modifier) {
    ShelfSelection changed = selection_;
    changed.boxed(box, startingFrom, order(), modifier);
    if (changed == selection_) return;
    selection_ = std::move(changed);
    emit selectionChanged();
}

// Answers in the order of `paths`, not of the shelf, and passes over paths that are not listed.
// undoDrop() counts on that for names no longer shown.
std::vector<ShelfItem> ShelfModel::itemsFor(const std::vector<std::string>& paths) const {
    std::vector<ShelfItem> found;
    for (const auto& path : paths) {
        auto item = std::find_if(items_.begin(), items_.end(),
                                 [&](const ShelfItem& each) { return each.path.string() == path; });
        if (item != items_.end()) found.push_back(*item);
    }
    return found;
}

// itemAt() gives a folder that is not measured yet the size 0, so the total grows as measurements
// arrive: files of 100 and 200 bytes beside such a folder give 300 for now.
int64_t ShelfModel::totalSize() const {
    int64_t total = 0;
    for (const ShelfItem& item : items_) total += item.size;
    return total;
}

void ShelfModel::startWatching() {
    // Non-blocking, because watchFired() reads until nothing is left and a blocking read would
    // then hang there. Close-on-exec keeps the descriptor out of programs started from here.
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd) return;
    // Entries added, removed or renamed, the folder itself going, and a file closed after writing
    // (a file made in place shows its size once whoever wrote it is done; each write on the way is
    // no event of the shelf's).
    const uint32_t events =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    // If no watch can be had the shelf goes on without one: the list then follows the model's own
    // reloads and not changes made by other programs.
    if (::inotify_add_watch(fd.get(), layout_.tray().c_str(), events) < 0) return;
    watchFd_ = std::move(fd);
    watch_ = std::make_unique<QSocketNotifier>(watchFd_.get(), QSocketNotifier::Read);
    connect(watch_.get(), &QSocketNotifier::activated, this, [this] { watchFired(); });
}

ShelfItem ShelfModel::itemAt(const std::filesystem::path& path) const {
    ShelfItem item;
    item.path = path;
    item.modified = kDistantPast;
    struct stat status {};
    // lstat describes a link itself and not what it points at, so a link to a folder is listed as
    // a plain item and is not measured. When the call fails, the item keeps the distant date and
    // sorts last.
    if (::lstat(item.path.c_str(), &status) == 0) {
        item.modified = Date{static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9};
        item.isDirectory = S_ISDIR(status.st_mode);
        if (item.isDirectory) {
            // The size comes from the cache if this path was measured at this same date. Otherwise
            // it is marked unknown with size 0, until measureDirectory() has filled the cache and
            // a reload comes back here.
            auto known = directorySizes_.find(folderKey(item.path, item.modified));
            item.sizeIsKnown = known != directorySizes_.end();
            item.size = item.sizeIsKnown ? known->second : 0;
        } else {
            item.size = static_cast<int64_t>(status.st_size);
        }
    }
    return item;
}

void ShelfModel::watchFired() {
    // Drain the batch, noting the names it touched; they are looked at once, together. The watch
    // stays on the folder it was made for; when the folder itself went, or events were lost, the
    // whole folder is read again.
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while ((length = ::read(watchFd_.get(), buffer, sizeof buffer)) > 0) {
        // One read can return several events. Each pass needs a complete header within the bytes
        // read before it looks at the fields.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                rescanWhole_ = true;
            else if (event->len > 0)
                changedNames_.insert(std::string(event->name));
            // Events vary in length: `len` counts the name together with its padding zeros. With a
            // 16-byte header and a name such as "a.txt" padded to 16, the next event starts 32
            // bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // One pass is queued at a time. Events that arrive before it runs just add to changedNames_ or
    // set rescanWhole_, so a burst of changes costs one update.
    if (rescanQueued_) return;
    rescanQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that events read from here on can queue a pass of their
            // own.
            rescanQueued_ = false;
            std::set<std::string> names;
            // Takes the names and leaves the member empty for the next pass. If the whole tray is
            // to be read these names are dropped, since the scan covers them.
            names.swap(changedNames_);
            if (std::exchange(rescanWhole_, false))
                reload();
            else
                applyChanges(names);
        },
        Qt::QueuedConnection);
}

// Decides by what is on disk now, not by the kind of event: a file created and deleted within one
// batch is not found and changes nothing, and a renamed one shows up as one name gone and another
// new.
void ShelfModel::applyChanges(const std::set<std::string>& names) {
    if (preview_) return;
    bool changed = false;
    bool removed = false;
    const auto newerFirst = [](const ShelfItem& a, const ShelfItem& b) {
        return a.modified.secondsSince1970 > b.modified.secondsSince1970;
    };
    for (const std::string& name : names) {
        const std::filesystem::path path = layout_.tray() / name;
        auto known = items_.end();
        // The index answers quickly for names not on the shelf, so the list is searched just for
        // those that are.
        if (paths_.count(path.native()) > 0)
            known = std::find_if(items_.begin(), items_.end(),
                                 [&](const ShelfItem& i) { return i.path.native() == path.native(); });
        std::optional<ShelfItem> now;
        struct stat status {};
        const bool shown = !name.empty() && name.front() != '.' &&
                           std::find(ingesting_.begin(), ingesting_.end(), name) == ingesting_.end() &&
                           std::find(departing_.begin(), departing_.end(), name) == departing_.end();
        // A name that is hidden or no longer on disk leaves `now` empty, and below that takes a
        // listed item off the shelf.
        if (shown && ::lstat(path.c_str(), &status) == 0) now = itemAt(path);
        if (known != items_.end()) {
            if (now && *now == *known) continue;
            // The path has to leave the index first, because erasing the item invalidates `known`.
            // A changed item is removed here too and inserted again below, as its date may move
            // it.
            paths_.erase(known->path.native());
            items_.erase(known);
            changed = true;
            if (!now) removed = true;
        }
        if (!now) continue;
        // After the items of the same date, where a stable sort of a fresh scan would most likely put it.
        paths_.insert(now->path.native());
        // upper_bound finds the place behind equal dates: in 30, 20, 20, 10 a new 20 goes in
        // before the 10. std::move() is just a cast, so the search sees the item intact whichever
        // argument is evaluated first.
        const auto placed =
            items_.insert(std::upper_bound(items_.begin(), items_.end(), *now, newerFirst), std::move(*now));
        measureDirectory(*placed);
        changed = true;
    }
    if (!changed) return;
    // An item that merely changed keeps its path and stays selected, so the selection is trimmed
    // just when something has left.
    if (removed) {
        ShelfSelection trimmed = selection_;
        trimmed.keep(order());
        if (trimmed != selection_) {
            selection_ = std::move(trimmed);
            emit selectionChanged();
        }
    }
    emit itemsChanged();
    if (onChange) onChange();
}

void ShelfModel::measureDirectories() {
    for (const ShelfItem& item : items_) measureDirectory(item);
}

void ShelfModel::measureDirectory(const ShelfItem& item) {
    if (!item.isDirectory) return;
    const std::string key = folderKey(item.path, item.modified);
    // Skips a folder whose size is known for this date or is being measured. If its date changes
    // meanwhile, the key differs and a new measurement starts beside the old one.
    if (directorySizes_.count(key) || measuring_.count(key)) return;
    measuring_.insert(key);
    BlockingWork::run(
        this, [path = item.path] { return byteCountNoFollow(path); },
        [this, key](int64_t bytes) {
            measuring_.erase(key);
            directorySizes_[key] = bytes;
            // Brings the size into the list: itemAt() now finds the key. The round ends there,
            // because a known key starts no further measurement.
            reload();
        });
}

// paths_ has to hold the same paths as items_, or applyChanges() would miss a listed item and
// insert it twice. Call this whenever the list is replaced as a whole; applyChanges() edits both
// itself.
void ShelfModel::indexPaths() {
    paths_.clear();
    for (const ShelfItem& item : items_) paths_.insert(item.path.native());
}

// Names on the shelf and names still arriving, as the model knows them. Departing names and what
// is on disk are not consulted; writePicture() adds those itself.
std::set<std::string> ShelfModel::takenNames() const {
    std::set<std::string> taken(ingesting_.begin(), ingesting_.end());
    for (const ShelfItem& item : items_) taken.insert(item.path.filename().string());
    return taken;
}

// Takes out each entry that equals one of `names`, repeated ones included: releasing "a" from a,
// b, a leaves b.
void ShelfModel::release(std::vector<std::string>& list, const std::vector<std::string>& names) {
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); }),
               list.end());
}

std::vector<std::filesystem::path> ShelfModel::localFiles(const QMimeData& data) const {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

// Files go to background work, so true means that it has started; a picture is written before this
// returns, so true means that it is on the shelf. Any other kind of data is refused without a
// message.
bool ShelfModel::accept(const QMimeData& data, ShelfIngestGesture gesture) {
    std::vector<std::string> formats, urls;
    for (const QString& format : data.formats()) formats.push_back(format.toStdString());
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    const auto kind =
        ShelfDropKind::classify(dragTypeIdentifiers(formats, data.hasUrls() ? std::optional(urls) : std::nullopt));
    if (kind.kind == ShelfDropKind::Case::files) return acceptFiles(localFiles(data), gesture);
    if (kind.kind != ShelfDropKind::Case::imageData) return false;
    auto payload = picturePayload(data);
    if (!payload) {
        setLastError(l10n::tr("That picture couldn't be read. Save it first, then drag the file."));
        return false;
    }
    return writePicture(payload->first, payload->second, nameHint(data));
}

bool ShelfModel::acceptFiles(const std::vector<std::filesystem::path>& files, ShelfIngestGesture gesture) {
    if (files.empty()) return false;
    try {
        layout_.ensureExists();
    } catch (const FileError& error) {
        setLastError(problem(l10n::tr("That couldn't go on the Shelf."), errorOf(error)));
        return false;
    }
    // Planned before the new names are added to ingesting_, since takenNames() would otherwise
    // report them as already in use.
    const ShelfIngestPlan plan = ShelfIngestPlan::plan(files, layout_.tray(), takenNames(), gesture);
    if (plan.isEmpty()) return false;
    setUndoableDrop({});
    const std::vector<std::string> names = plan.names();
    // Held before the work starts, so that folder events for half-copied files do not put them on
    // the shelf.
    ingesting_.insert(ingesting_.end(), names.begin(), names.end());
    emit ingestingChanged();
    BlockingWork::run(
        this, [plan, layer = services_.files] { return runIngestPlan(plan, layer); },
        [this, names](const ShelfIngestResult& result) {
            release(ingesting_, names);
            emit ingestingChanged();
            // Old entries go first, so a copied file does not inherit the origin of an earlier
            // item with its name. Then just the moved files get one, and just they can be undone;
            // a drop that moved nothing leaves no undo.
            for (const auto& name : names) origins_.erase(name);
            std::vector<std::string> moved;
            for (const auto& each : result.moved) {
                origins_[each.name] = each.origin;
                moved.push_back(each.name);
            }
            storeOrigins();
            setUndoableDrop(std::move(moved));
            setLastError(result.message());
            if (result.added > 0) {
                if (services_.usageCounts)
                    services_.usageCounts->record(UsageEvent::used(UsageEvent::Feature::shelfDropped));
                if (services_.firstSteps) services_.firstSteps->note(FirstStep::dropFile);
            }
            reload();
        });
    return true;
}

void ShelfModel::finishedDragOut(const std::vector<std::filesystem::path>& files, ShelfDragOperation operation) {
    // Asks with the file assumed to be still there: if even then the answer is to keep it, as the
    // operation left the shelf's file in place, nothing is left to do.
    if (files.empty() || decideDragOutcome(operation, true) == ShelfDragOutcome::keep) return;
    const auto names = namesOf(files);
    departing_.insert(departing_.end(), names.begin(), names.end());
    emit departingChanged();
    reload();
    // The receiver gets half a second to let go of the files; with no file coordination here,
    // what is still there after it was only copied.
    const uint64_t wait = ++lastReleaseWait_;
    // Each wait is held under its own number, so a second drag that ends within the half second
    // does not replace the first one's timer.
    releaseWaits_[wait] = services_.clock->after(kReleaseWait, [this, wait, files, names] {
        releaseWaits_.erase(wait);
        BlockingWork::run(
            this,
            [files] {
                std::vector<std::string> remaining;
                for (const auto& file : files)
                    if (decideDragOutcome({ShelfDragOperation::move}, ::access(file.c_str(), F_OK) == 0) ==
                        ShelfDragOutcome::trash)
                        remaining.push_back(file.string());
                return remaining;
            },
            [this, names](const std::vector<std::string>& remaining) {
                // Released before recycle(), which puts the remaining names on the departing list
                // again for its own run.
                release(departing_, names);
                emit departingChanged();
                if (!remaining.empty())
                    recycle(remaining);
                else
                    reload();
            });
    });
}

void ShelfModel::addFileManagerSelection() {
    const auto files = services_.copiedFiles ? services_.copiedFiles() : std::vector<std::filesystem::path>{};
    if (files.empty()) {
        setLastError(nothingSelected());
        return;
    }
    // Files already on the shelf are passed over without a word.
    acceptFiles(files, ShelfIngestGesture::handoff());
}

bool ShelfModel::writePicture(const QByteArray& data, const std::string& extension,
                              const std::optional<std::string>& hint) {
    const std::string lead = l10n::tr("The picture couldn't go on the Shelf.");
    try {
        layout_.ensureExists();
    } catch (const FileError& error) {
        setLastError(problem(lead, errorOf(error)));
        return false;
    }
    // A file on its way out keeps its name until it has gone: it is never written over.
    std::set<std::string> taken = takenNames();
    taken.insert(departing_.begin(), departing_.end());
    // The list can lag behind the folder, as events are applied in a queued pass, and it leaves
    // out hidden files. Asking the disk as well avoids names it already holds.
    for (const std::string& name : namesIn(layout_.tray())) taken.insert(name);
    const std::string name = WorkspaceLayout::uniqueName(WorkspaceLayout::droppedImageName(hint, extension), taken);
    try {
        writeNewFile(layout_.tray() / name, std::string_view(data.constData(), static_cast<size_t>(data.size())), 0666);
    } catch (const FileError& error) {
        setLastError(problem(lead, errorOf(error)));
        return false;
    }
    setLastError(std::nullopt);
    reload();
    return true;
}

void ShelfModel::open(const ShelfItem& item) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(item.path.string())));
    if (onNavigateAway) onNavigateAway();
}

void ShelfModel::reveal(const ShelfItem& item) {
    FileReveal::reveal(item.path);
    if (onNavigateAway) onNavigateAway();
}

// Runs `work` with the names taken at the moment of the call and returns true once it has started.
// Unlike convert() it holds no names in ingesting_. `onDone` comes last, when the message is set
// and the list has been read again.
bool ShelfModel::runWork(const QMimeData& data, std::function<DropWorkResult(const std::set<std::string>&)> work,
                         std::function<void(const DropWorkResult&)> onDone) {
    try {
        layout_.ensureExists();
    } catch (const FileError& error) {
        setLastError(problem(l10n::tr("That couldn't go on the Shelf."), errorOf(error)));
        return false;
    }
    (void)data;
    BlockingWork::run(
        this, [work = std::move(work), taken = takenNames()] { return work(taken); },
        [this, onDone = std::move(onDone)](const DropWorkResult& result) {
            if (result.text && services_.copyText) services_.copyText(*result.text);
            setLastError(result.message());
            reload();
            if (onDone) onDone(result);
        });
    return true;
}

bool ShelfModel::convert(const QMimeData& data, const PictureTarget& target) {
    if (!pictureConversion_) return false;
    // The inputs are read out now because the work runs later and captures them, not the drag's
    // data.
    const auto inputs = inputsOf(data);
    if (inputs.empty()) return false;
    try {
        layout_.ensureExists();
    } catch (const FileError& error) {
        setLastError(problem(l10n::tr("That couldn't go on the Shelf."), errorOf(error)));
        return false;
    }
    // The copies' names are held while the conversion runs: the work chooses them from the same
    // taken names, so the rescan leaves them out and the views show their placeholders meanwhile.
    const std::set<std::string> taken = takenNames();
    std::vector<std::string> shown;
    for (const PictureInput& input : inputs) shown.push_back(input.displayName());
    const std::vector<std::string> names = PictureCopyNames::names(shown, target, taken);
    ingesting_.insert(ingesting_.end(), names.begin(), names.end());
    emit ingestingChanged();
    BlockingWork::run(
        this,
        [work = pictureConversion_, inputs, target, tray = layout_.tray(), taken] {
            return work(inputs, target, tray, taken);
        },
        [this, names](const PictureConversionResult& result) {
            release(ingesting_, names);
            emit ingestingChanged();
            setLastError(result.message());
            reload();
        });
    return true;
}

bool ShelfModel::perform(const QMimeData& data, const DropChoice& choice,
                         std::function<void(const DropWorkResult&)> onDone) {
    if (!dropBoxWork_) return false;
    const auto inputs = inputsOf(data);
    if (inputs.empty()) return false;
    return runWork(
        data,
        [work = dropBoxWork_, inputs, choice, tray = layout_.tray()](const std::set<std::string>& taken) {
            return work(inputs, choice, tray, taken);
        },
        std::move(onDone));
}

// A reader that has been set replaces the default entirely. Without one just local files count, so
// data with nothing but web addresses gives no inputs and the callers return false.
std::vector<PictureInput> ShelfModel::inputsOf(const QMimeData& data) const {
    if (inputReader_) return inputReader_(data);
    std::vector<PictureInput> inputs;
    for (const auto& file : localFiles(data)) inputs.push_back(PictureInput::ofFile(file));
    return inputs;
}

std::vector<std::string> ShelfModel::shelfURLs(const QMimeData& data) const {
    std::error_code error;
    // Both sides are resolved so that a file reached through a link is still recognised: if /l
    // links to /home/u/tray, then /l/a.png is compared as /home/u/tray/a.png. The answer holds the
    // resolved paths. Files that cannot be resolved are passed over.
    const auto tray = std::filesystem::canonical(layout_.tray(), error);
    if (error) return {};
    std::vector<std::string> owned;
    for (const auto& file : localFiles(data)) {
        std::error_code unresolved;
        const auto resolved = std::filesystem::canonical(file, unresolved);
        if (!unresolved && ShelfOwnership::owns(resolved, tray)) owned.push_back(resolved.string());
    }
    return owned;
}

bool ShelfModel::recycle(const std::vector<std::string>& files) {
    if (files.empty()) return false;
    std::vector<std::filesystem::path> paths(files.begin(), files.end());
    const auto names = namesOf(paths);
    departing_.insert(departing_.end(), names.begin(), names.end());
    emit departingChanged();
    // Takes the items off the shelf at once. Any that could not be moved come back with the reload
    // at the end, after their names are released.
    reload();
    BlockingWork::run(
        this,
        [paths, trash = services_.trash] {
            ShelfRelocationResult result;
            result.destination = l10n::tr("the Trash");
            for (const auto& path : paths) {
                // Without a trash service each file counts as failed and stays where it is.
                if (trash && trash(path))
                    result.moved.push_back(path.filename().string());
                else
                    result.failures.push_back({path.filename().string(), PlainProblem::fallback()});
            }
            return result;
        },
        [this, names](const ShelfRelocationResult& result) {
            release(departing_, names);
            emit departingChanged();
            // A run without a message leaves an earlier one standing, whereas moveOut() and
            // putBack() clear it.
            if (result.message()) setLastError(result.message());
            reload();
        });
    return true;
}

bool ShelfModel::moveOut(const std::vector<std::string>& files) {
    if (files.empty()) return false;
    // No service and a service that finds no folder end the same way: a message, and nothing
    // moved.
    const auto downloads = services_.downloads ? services_.downloads() : std::nullopt;
    if (!downloads) {
        setLastError(l10n::tr("Your Downloads folder couldn't be found."));
        return false;
    }
    std::vector<std::filesystem::path> paths(files.begin(), files.end());
    const auto names = namesOf(paths);
    departing_.insert(departing_.end(), names.begin(), names.end());
    emit departingChanged();
    reload();
    BlockingWork::run(
        this,
        [paths, folder = *downloads, layer = services_.files] {
            return relocate(paths, folder, l10n::tr("Downloads"), layer);
        },
        [this, names](const ShelfRelocationResult& result) {
            release(departing_, names);
            emit departingChanged();
            setLastError(result.message());
            reload();
        });
    return true;
}

// Looked up by the item's name in the tray. acceptFiles() records an origin just for files it
// moved, so one that was copied in has none.
std::optional<std::filesystem::path> ShelfModel::origin(const ShelfItem& item) const {
    const auto found = origins_.find(item.path.filename().string());
    if (found == origins_.end()) return std::nullopt;
    return found->second;
}

bool ShelfModel::putBack(const std::vector<ShelfItem>& items) {
    // Per folder: the shelf items and the names they had there.
    std::map<std::filesystem::path, std::pair<std::vector<std::filesystem::path>, std::vector<std::string>>> byFolder;
    std::vector<std::string> names;
    for (const ShelfItem& item : items) {
        const auto from = origin(item);
        if (!from) continue;
        // relocate() takes one target folder per call, hence the grouping. The two lists run in
        // step: a shelf item "a 2.txt" that came from /docs/a.txt adds its path and "a.txt" at the
        // same index under /docs.
        auto& [paths, wanted] = byFolder[from->parent_path()];
        paths.push_back(item.path);
        wanted.push_back(from->filename().string());
        names.push_back(item.path.filename().string());
    }
    if (names.empty()) return false;
    setUndoableDrop({});
    departing_.insert(departing_.end(), names.begin(), names.end());
    emit departingChanged();
    reload();
    BlockingWork::run(
        this,
        [byFolder, layer = services_.files] {
            std::optional<std::string> message;
            for (const auto& [folder, moves] : byFolder) {
                const auto& [paths, wanted] = moves;
                std::error_code error;
                // A folder that has gone is not made again. Its items stay on the shelf and the
                // other folders still get their turn.
                if (!std::filesystem::is_directory(folder, error)) {
                    message = l10n::tr("%@ is no longer there, so nothing could go back to it.",
                                       {folder.filename().string()});
                    continue;
                }
                const auto result = relocate(paths, folder, folder.filename().string(), layer, wanted);
                // One message is shown for the whole run, the last one set: if two folders fail,
                // the later one in path order is reported.
                if (auto each = result.message()) message = each;
            }
            return message;
        },
        [this, names](const std::optional<std::string>& message) {
            // With the names released, the reload drops the origins of items that have left and
            // lists the others again with theirs, so they can be put back later.
            release(departing_, names);
            emit departingChanged();
            setLastError(message);
            reload();
        });
    return true;
}

bool ShelfModel::undoDrop() {
    if (undoableDrop_.empty()) return false;
    std::vector<std::string> paths;
    for (const auto& name : undoableDrop_) paths.push_back((layout_.tray() / name).string());
    return putBack(itemsFor(paths));
}

// Replaces the undo offer and restarts its time. Dropping the old timer keeps an earlier drop's
// expiry from ending the new offer early. The expiry calls this again with no names, which sets no
// further timer. An equal list returns at once and leaves the running timer alone.
void ShelfModel::setUndoableDrop(std::vector<std::string> names) {
    if (names == undoableDrop_) return;
    undoableDrop_ = std::move(names);
    undoExpiry_.reset();
    if (!undoableDrop_.empty()) undoExpiry_ = services_.clock->after(kUndoWindow, [this] { setUndoableDrop({}); });
    emit undoableDropChanged();
}

void ShelfModel::storeOrigins() {
    if (preview_ || origins_ == storedOrigins_) return;
    // storedOrigins_ is updated after a successful write and not otherwise, so after a failure the
    // sets still differ and the next call tries again.
    if (ShelfOrigins::store(layout_.tray(), origins_)) {
        storedOrigins_ = origins_;
    } else {
        shelfLog().error("could not keep where the shelf's items came from");
    }
}

}  // namespace corvane

#include "moc_ShelfModel.cpp"
