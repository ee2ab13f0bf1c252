/*
 * Watches the desktop clipboard and turns accepted copies into rows of a saved history that can be
 * searched, chosen, pinned and deleted. A new change count leads from poll to capture and
 * keepCopy, where the classifier picks files, a picture, text or a skip reason. Edits go through
 * editHistory, so that a history the writer is still saving stays as it was, and are followed by
 * save and the changed signal. start replaces the history given at construction with the stored
 * one and begins the watching. A preview has no writer and touches no picture files.
 */
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Clipboard/ClipboardLimits.hpp"
#include "Clipboard/ClipboardShortcuts.hpp"
#include "Clipboard/ClipboardText.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardKeyRouter.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// A missing key or a value that is not an array gives an empty list, and entries that are not
// strings are passed over: ["a", 3, "b"] gives a and b.
std::vector<std::string> storedStrings(const DefaultsStore& defaults, std::string_view key) {
    std::vector<std::string> out;
    const auto value = defaults.value(key);
    if (!value || !value->is_array()) return out;
    for (const auto& entry : *value)
        if (entry.is_string()) out.push_back(entry.get<std::string>());
    return out;
}

// Nothing is returned when the file cannot be opened, which copy takes to mean that the picture is
// gone. An empty file opens and gives an empty string instead.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

// Qt numbers the digit keys in sequence, so Key_4 gives 4. Zero means "not a shortcut digit",
// Key_0 included, which lets handleKey use the result as its own condition.
int digit(int key) { return key >= Qt::Key_1 && key <= Qt::Key_9 ? key - Qt::Key_0 : 0; }

}  // namespace

std::string ClipboardWidgetModel::pictureGoneSentence() {
    return l10n::tr("That picture is no longer saved, so the clipboard wasn't changed.");
}
std::string ClipboardWidgetModel::pictureGoneButton() { return l10n::tr("Remove it"); }
std::string ClipboardWidgetModel::missingPictureRowText() { return l10n::tr("Picture no longer saved"); }

ClipboardWidgetModel::ClipboardWidgetModel(DefaultsStore& defaults, ClipboardHistory history, Services services,
                                           QObject* parent)
    : ClipboardWidgetModel(defaults, std::move(history), std::move(services), false, parent) {}

// The services parameter is moved from first, so the later initializers read services_ instead. A
// preview gets neither a writer nor a hotkey service, hence the preview_ checks ahead of each use
// of writer_.
ClipboardWidgetModel::ClipboardWidgetModel(DefaultsStore& defaults, ClipboardHistory history, Services services,
                                           bool preview, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      services_(std::move(services)),
      preview_(preview),
      store_(services_.storeFile.empty() ? ClipboardStore::defaultFilePath() : services_.storeFile),
      writer_(preview ? nullptr : std::make_unique<ClipboardHistoryWriter>(store_)),
      history_(std::make_shared<ClipboardHistory>(std::move(history))),
      classifier_{ClipboardClassifier::defaultIgnoredTypes(), ClipboardClassifier::defaultIgnoredApps()},
      hotkeyRegistration_(preview ? nullptr : services_.hotkeys) {
    // These two are used without a null check throughout the class; the other services are
    // optional and are tested at each use.
    if (!services_.clipboard || !services_.clock)
        throw std::invalid_argument("the clipboard model needs the clipboard and a clock");
    isEnabled_ = WidgetToggle::stored(defaults_, enabledKey, true);
    capacity_ = static_cast<int>(Defaults::intValue(defaults_, capacityKey, ClipboardHistory::defaultCapacity));
    pastesAutomatically_ = Defaults::boolValue(defaults_, autoPasteKey, false);
    hotkeyEnabled_ = Defaults::boolValue(defaults_, hotkeyEnabledKey, true);
    hotkey_ = Defaults::binding(defaults_, hotkeyKey, defaultHotkey);
    ignoresVendorTypes_ = Defaults::boolValue(defaults_, ignoreVendorTypesKey, true);
    extraIgnoredApps_ = storedStrings(defaults_, ignoredAppsKey);
    // Starting from the current count means that what already lies on the clipboard at launch is
    // not taken as a new copy.
    lastChangeCount_ = preview ? 0 : services_.clipboard->changeCount();
}

std::unique_ptr<ClipboardWidgetModel> ClipboardWidgetModel::previewing(const Preview& preview, DefaultsStore& defaults,
                                                                       DesktopClipboard& clipboard,
                                                                       IslandClock& clock) {
    Services services;
    services.clipboard = &clipboard;
    services.clock = &clock;
    std::unique_ptr<ClipboardWidgetModel> model(
        new ClipboardWidgetModel(defaults, preview.history, std::move(services), true, nullptr));
    model->filter_ = preview.filter;
    model->query_ = preview.query;
    model->isEnabled_ = preview.isEnabled;
    model->pastesAutomatically_ = preview.pastesAutomatically;
    model->lastSkip_ = preview.lastSkip;
    model->hotkeyError_ = preview.hotkeyError;
    // From here the settings the constructor read from the defaults are replaced by fixed ones, so
    // a preview looks the same whatever the person has stored.
    model->capacity_ = ClipboardHistory::defaultCapacity;
    model->hotkeyEnabled_ = true;
    model->hotkey_ = defaultHotkey;
    model->ignoresVendorTypes_ = true;
    model->extraIgnoredApps_.clear();
    model->previewPasteTrusted_ = preview.pasteTrusted;
    model->previewMissing_ = preview.missingPictures;
    // The notice belongs to one row only: the first picture in the history whose file is listed as
    // missing. If no row matches, no notice is set.
    if (preview.pictureGoneNotice)
        for (const auto& item : model->history_->items)
            if (auto file = item.imageFile(); file && preview.missingPictures.contains(*file)) {
                model->pictureGone_ = item.id;
                break;
            }
    return model;
}

ClipboardWidgetModel::~ClipboardWidgetModel() {
    // The clipboard is not owned here and may outlive the model, so the callback given to it in
    // start is replaced by an empty one.
    if (changesTold_) services_.clipboard->tellChanges({});
    router_.reset();
    hotkeyRegistration_.unregister();
}

// Loads the stored history, brings it in line with the current settings and then begins to watch.
// The order matters: the classifier has to be built before the first poll can lead to a decision,
// and pruning has to see the history after the trim.
void ClipboardWidgetModel::start() {
    if (preview_) return;
    history_ = std::make_shared<ClipboardHistory>(store_.load());
    editHistory().mergeRepeatedText();
    // The stored history may hold more rows than the capacity now set, so it is cut before
    // anything is shown.
    editHistory().trim(capacity_);
    rebuildClassifier();
    prune();
    applyHotkey();
    // A clipboard that tells its changes is read when told; one that cannot is polled.
    QPointer<ClipboardWidgetModel> self(this);
    changesTold_ = services_.clipboard->tellChanges([self] {
        // Being told of changes does not stop when the history is switched off, so this check is
        // what keeps copies out meanwhile.
        if (self && self->isEnabled_) self->poll();
    });
    if (isEnabled_) startPolling();
    emit changed();
}

// --- Settings

void ClipboardWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    defaults_.set(enabledKey, enabled);
    if (enabled)
        startPolling();
    else
        stopPolling();
    // The shortcut is registered only while the history is on, so the switch has to release it or
    // claim it again.
    applyHotkey();
    emit changed();
}

void ClipboardWidgetModel::setCapacity(int capacity) {
    if (capacity == capacity_) return;
    capacity_ = capacity;
    defaults_.set(capacityKey, capacity);
    // A smaller capacity drops rows at once. prune then removes the picture files those rows leave
    // behind, and save comes last so that the trimmed list is the one written.
    editHistory().trim(capacity);
    prune();
    save();
    emit changed();
}

void ClipboardWidgetModel::setPastesAutomatically(bool on) {
    if (on == pastesAutomatically_) return;
    pastesAutomatically_ = on;
    defaults_.set(autoPasteKey, on);
    emit changed();
}

void ClipboardWidgetModel::setHotkeyEnabled(bool on) {
    if (on == hotkeyEnabled_) return;
    hotkeyEnabled_ = on;
    defaults_.set(hotkeyEnabledKey, on);
    applyHotkey();
    emit changed();
}

void ClipboardWidgetModel::setHotkey(const GlobalHotkey::Binding& binding) {
    if (binding == hotkey_) return;
    hotkey_ = binding;
    Defaults::setBinding(defaults_, binding, hotkeyKey);
    applyHotkey();
    emit changed();
}

// The value is stored and the classifier rebuilt even when nothing differs; only the signal
// depends on a real change.
void ClipboardWidgetModel::setIgnoresPasswordManagerTypes(bool on) {
    const bool differs = on != ignoresVendorTypes_;
    ignoresVendorTypes_ = on;
    defaults_.set(ignoreVendorTypesKey, on);
    rebuildClassifier();
    if (differs) emit changed();
}

// An empty id or one already in the list is ignored, so the stored list gains no duplicates
// through this method. Only the person's own additions are stored, not the built-in ones.
void ClipboardWidgetModel::ignoreApp(const std::string& appId) {
    if (appId.empty() || std::ranges::find(extraIgnoredApps_, appId) != extraIgnoredApps_.end()) return;
    extraIgnoredApps_.push_back(appId);
    defaults_.set(ignoredAppsKey, extraIgnoredApps_);
    rebuildClassifier();
    emit changed();
}

void ClipboardWidgetModel::stopIgnoringApp(const std::string& appId) {
    const auto found = std::ranges::find(extraIgnoredApps_, appId);
    if (found == extraIgnoredApps_.end()) return;
    extraIgnoredApps_.erase(found);
    defaults_.set(ignoredAppsKey, extraIgnoredApps_);
    rebuildClassifier();
    emit changed();
}

// Builds both sets afresh instead of editing them, so that an application removed from the
// person's list does not linger. It has to run after each change to ignoresVendorTypes_ or
// extraIgnoredApps_, because keepCopy and keepOwnCopy read only the classifier.
void ClipboardWidgetModel::rebuildClassifier() {
    classifier_.ignoredTypes =
        ignoresVendorTypes_ ? ClipboardClassifier::defaultIgnoredTypes() : std::set<std::string>{};
    classifier_.ignoredApps = ignoresVendorTypes_ ? ClipboardClassifier::defaultIgnoredApps() : std::set<std::string>{};
    // The person's own applications are added whatever the setting says: with the built-in rules
    // off, an application they chose to ignore is still ignored.
    classifier_.ignoredApps.insert(extraIgnoredApps_.begin(), extraIgnoredApps_.end());
}

// Brings the registration in line with the switch, the hotkey setting and the binding, and is
// called after any of them changes.
void ClipboardWidgetModel::applyHotkey() {
    if (preview_) return;
    // The old binding is released first, so that a changed shortcut does not leave the former one
    // active. The error is cleared too, and stays clear if the hotkey turns out to be off.
    hotkeyRegistration_.unregister();
    store(hotkeyError_, std::optional<std::string>());
    if (!isEnabled_ || !hotkeyEnabled_) return;
    QPointer<ClipboardWidgetModel> self(this);
    hotkeyRegistration_.registerHotkey(hotkey_, [self] {
        if (self && self->onHotkey) self->onHotkey();
    });
    // Read straight after registering, so the error shown is that of the current binding and not
    // of an earlier one.
    store(hotkeyError_, hotkeyRegistration_.lastError());
}

// No name is given while the shortcut is not in force, so nobody is shown keys that do nothing.
std::optional<std::string> ClipboardWidgetModel::hotkeyName() const {
    if (!isEnabled_ || !hotkeyEnabled_) return std::nullopt;
    return hotkey_.displayName();
}

// --- Polling and capture

void ClipboardWidgetModel::startPolling() {
    if (preview_) return;
    // Drops a check already scheduled, so that two chains of polling cannot run side by side.
    stopPolling();
    // What changed while the history was off is taken now, and later changes as they are told.
    if (changesTold_) return poll();
    schedulePoll();
}

void ClipboardWidgetModel::stopPolling() { pollTask_.reset(); }

// Each check schedules the next one, so the interval starts after poll has returned. Switching the
// history off ends the chain.
void ClipboardWidgetModel::schedulePoll() {
    QPointer<ClipboardWidgetModel> self(this);
    pollTask_ = services_.clock->after(pollSeconds, [self] {
        if (!self) return;
        self->poll();
        // Looked at again because poll can emit changed, and a listener may have switched the
        // history off or destroyed the model.
        if (self && self->isEnabled_) self->schedulePoll();
    });
}

void ClipboardWidgetModel::poll() {
    // One read at a time. The count is left unrecorded here, so a change that arrives during a
    // read still looks new to the next poll.
    if (reading_) return;
    const long long count = services_.clipboard->changeCount();
    if (count == lastChangeCount_) return;
    // Recorded before the read begins. If 7 is noted here and another copy raises the count to 8
    // during the read, the poll afterwards sees 8 against 7 and takes that copy too.
    lastChangeCount_ = count;
    capture();
}

void ClipboardWidgetModel::capture() {
    // The application in front now is the one that copied, however long its answer takes.
    const std::optional<FrontApplication> source =
        services_.frontApplication ? services_.frontApplication() : std::nullopt;
    // Set before the call, because the callback that clears it could run before readCopy returns.
    reading_ = true;
    QPointer<ClipboardWidgetModel> self(this);
    services_.clipboard->readCopy([self, source](std::optional<ClipboardCopy> copy) {
        if (!self) return;
        // Cleared on each answer, a missing one included; left set, it would make poll turn away
        // all later copies.
        self->reading_ = false;
        if (!copy) {
            // Any program can hold the clipboard and never answer; the next copy is read afresh.
            Log::widgets().notice("the clipboard's owner did not answer in time, so that copy was not kept");
        } else if (self->isEnabled_) {
            self->keepCopy(std::move(*copy), source);
        }
        // A change told while the copy was read found the reading under way: it is taken now.
        if (self && self->changesTold_ && self->isEnabled_) self->poll();
    });
}

// Only the offered type names and the source application decide what is taken; the content is
// looked at afterwards by the method for that kind. A skip changes no row and only records its
// reason.
void ClipboardWidgetModel::keepCopy(ClipboardCopy copy, const std::optional<FrontApplication>& source) {
    std::vector<std::string> types = std::move(copy.types);
    // A URL list of web links (a browser's copied link) is no file: the rules see what else it offers.
    if (copy.files.empty())
        std::erase_if(types, [](const std::string& type) { return ClipboardClassifier::fileTypes().count(type) > 0; });
    const ClipboardDecision decision =
        classifier_.decide(types, source ? std::optional<std::string>(source->id) : std::nullopt);
    if (std::holds_alternative<ClipboardDecision::TakeFile>(decision.decision))
        captureFiles(std::move(copy.files), source);
    else if (std::holds_alternative<ClipboardDecision::TakeImage>(decision.decision))
        captureImage(copy.picture, source);
    else if (std::holds_alternative<ClipboardDecision::TakeText>(decision.decision))
        keepText(copy.text.value_or(std::string()), source);
    else
        setLastSkip(std::get<ClipboardDecision::Skip>(decision.decision).reason);
}

ClipboardItem ClipboardWidgetModel::newItem(ClipboardItem::Payload payload, std::string fingerprint,
                                            const std::optional<FrontApplication>& source) const {
    ClipboardItem item;
    // Each copy gets an id of its own even if its content repeats. Selection, flashing and
    // promotion find a row by this id and not by its position.
    item.id = RandomIdentifier::uuid();
    item.payload = std::move(payload);
    item.fingerprint = std::move(fingerprint);
    item.copiedAt = services_.clock->now();
    if (source) {
        item.sourceAppId = source->id;
        item.sourceAppName = source->name;
    }
    return item;
}

// Keeps a text copy or records why it was refused. Copies from other programs and the program's
// own both end here, so the same limits hold for the two.
void ClipboardWidgetModel::keepText(const std::string& text, const std::optional<FrontApplication>& source) {
    if (text.empty()) return setLastSkip(ClipboardSkipReason{ClipboardSkipReason::Empty{}});
    // The limit counts bytes, not letters: in UTF-8 "é" counts as two.
    const auto bytes = static_cast<long long>(text.size());
    if (!ClipboardLimits::acceptsText(bytes))
        return setLastSkip(ClipboardSkipReason{ClipboardSkipReason::TooLarge{bytes}});
    // A good copy clears the reason left by an earlier refused one.
    setLastSkip(std::nullopt);
    insert(newItem(ClipboardItem::Text{text}, ClipboardItem::textFingerprint(text), source));
}

// Decodes the picture and saves it again as PNG, whatever format it came in, so that copy can
// always offer PNG later. The file is written before the row exists, so a failed write leaves no
// row pointing at nothing.
void ClipboardWidgetModel::captureImage(const std::optional<std::string>& data,
                                        const std::optional<FrontApplication>& source) {
    const ClipboardSkipReason empty{ClipboardSkipReason::Empty{}};
    if (!data || data->empty()) return setLastSkip(empty);
    // Data that cannot be decoded, or that gives no picture, is reported as an empty copy.
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(data->data()), static_cast<int>(data->size())) ||
        image.isNull())
        return setLastSkip(empty);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return setLastSkip(empty);
    // The limit is applied to the PNG and not to the data received, since the PNG is what takes up
    // room on disk.
    const auto size = static_cast<long long>(png.size());
    if (!ClipboardLimits::acceptsImage(size))
        return setLastSkip(ClipboardSkipReason{ClipboardSkipReason::TooLarge{size}});
    const std::string bytes(png.constData(), static_cast<size_t>(png.size()));
    std::string file;
    try {
        file = store_.writeImage(bytes, "png");
    } catch (const FileError& error) {
        // The error's own text carries the path, which stays out of the log.
        Log::widgets().error(std::string("could not write a clipboard picture — ") + std::strerror(error.errorNumber));
        return setLastSkip(empty);
    } catch (const std::exception&) {
        Log::widgets().error("could not write a clipboard picture");
        return setLastSkip(empty);
    }
    setLastSkip(std::nullopt);
    ClipboardItem item = newItem(ClipboardItem::Image{file, image.width(), image.height()},
                                 ClipboardItem::imageFingerprint(bytes), source);
    const auto insertion = editHistory().insert(std::move(item), capacity_);
    // A merged copy became part of a row already there, so the file just written belongs to no row
    // and is removed.
    if (insertion.kind == ClipboardHistory::Insertion::Kind::merged) store_.deleteImage(file);
    // Unlike a text, a new picture can push the folder over its budget. This also removes the
    // files of pictures that the insertion trimmed away.
    prune();
    save();
    emit changed();
    if (services_.moments) services_.moments->announce(Moment::copied, "image", services_.clock->now());
}

// Files are remembered by path only; their contents are not read.
void ClipboardWidgetModel::captureFiles(std::vector<std::filesystem::path> files,
                                        const std::optional<FrontApplication>& source) {
    if (files.size() > maximumFiles) files.resize(maximumFiles);
    if (files.empty()) return setLastSkip(ClipboardSkipReason{ClipboardSkipReason::Empty{}});
    setLastSkip(std::nullopt);
    // The files of one copy make one row, as the person made one copy; choosing it copies them all.
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.string());
    // The first path stands for the row and the others follow it: a, b and c become a with the
    // list b, c. The list was checked above not to be empty, which front and begin() + 1 rely on.
    ClipboardItem::File payload{paths.front(), std::vector<std::string>(paths.begin() + 1, paths.end())};
    insert(newItem(std::move(payload), ClipboardItem::filesFingerprint(paths), source));
}

// The common end for texts and files. Pictures are inserted by captureImage itself, which also has
// to deal with merged files and the folder's budget.
void ClipboardWidgetModel::insert(ClipboardItem item) {
    const bool isFile = item.isFile();
    // A text or a file brings no picture: only the pictures the trim dropped lose their files, and
    // the picture folder's budget is as it was.
    const auto insertion = editHistory().insert(std::move(item), capacity_);
    if (!preview_)
        for (const std::string& file : insertion.droppedPictures) store_.deleteImage(file);
    save();
    emit changed();
    if (services_.moments)
        services_.moments->announce(Moment::copied, isFile ? "file" : "text", services_.clock->now());
    if (services_.firstSteps) services_.firstSteps->note(FirstStep::copyTwice);
}

// Makes the picture folder match the history and keeps it within its budget. It is run after rows
// are removed or a picture is added, and before save, since it may remove further rows.
void ClipboardWidgetModel::prune() {
    if (preview_) return;
    // Files without a row go first, so that they do not count towards the budget and cost a row
    // its picture.
    store_.pruneOrphanedImages(history_->referencedImageFiles());
    const auto evicted = history_->imageItemsToEvict(store_.imageSizes(), ClipboardLimits::imageDirectoryBudget);
    for (const auto& id : evicted) editHistory().remove(id);
    // The evicted rows no longer name their files, so a second pass deletes those as well.
    if (!evicted.empty()) store_.pruneOrphanedImages(history_->referencedImageFiles());
}

// Each change to the history goes through here. The call may put a copy in place of history_, so
// pointers and references into the history taken earlier must not be used after it.
ClipboardHistory& ClipboardWidgetModel::editHistory() {
    // The writer may still be saving the history it was handed: a change goes to a copy of its own.
    if (writer_ && writer_->holds(history_.get())) history_ = std::make_shared<ClipboardHistory>(*history_);
    return *history_;
}

// Waits a little before writing. A further change replaces the waiting task, so a burst of edits
// ends in one write of the latest history.
void ClipboardWidgetModel::save() {
    if (preview_) return;
    QPointer<ClipboardWidgetModel> self(this);
    saveTask_ = services_.clock->after(saveDelaySeconds, [self] {
        if (!self) return;
        self->saveTask_.reset();
        // The writer shares this very object instead of receiving a copy; from now on editHistory
        // makes the copy if a change comes while it is held.
        self->writer_->write(self->history_);
    });
}

// Writes at once what save would have written later. The waiting task is dropped first, so the
// same history is not written a second time.
void ClipboardWidgetModel::persistNow() {
    saveTask_.reset();
    if (preview_) return;
    writer_->write(history_);
    writer_->flush();
}

void ClipboardWidgetModel::setLastSkip(std::optional<ClipboardSkipReason> reason) {
    // A dismissed notice counts as a difference. If an empty copy was refused and its notice
    // closed, the next empty copy has the same reason but has to bring the notice back.
    const bool differs = reason != lastSkip_ || skipNoticeDismissed_;
    lastSkip_ = std::move(reason);
    skipNoticeDismissed_ = false;
    if (differs) emit changed();
}

void ClipboardWidgetModel::setSkipNoticeDismissed(bool dismissed) { store(skipNoticeDismissed_, dismissed); }

// --- The program's own copies

void ClipboardWidgetModel::keepOwnCopy(const std::string& text, const std::optional<FormattedCopy>& formatted) {
    services_.clipboard->write(CorvaneCopy::contents(text, formatted));
    // Takes note of our own write, so that poll does not read it back and record it a second time.
    lastChangeCount_ = services_.clipboard->changeCount();
    if (!isEnabled_) return;
    const FrontApplication own = FrontApplication::corvane();
    // The program's own copies obey the ignore rules too: if its id is among the ignored
    // applications, the text reaches the clipboard but not the history.
    const ClipboardDecision decision = classifier_.decide({"text/plain;charset=utf-8"}, own.id);
    if (std::holds_alternative<ClipboardDecision::TakeText>(decision.decision))
        keepText(text, own);
    else if (const auto* skip = std::get_if<ClipboardDecision::Skip>(&decision.decision))
        setLastSkip(skip->reason);
}

// --- The shown list

const std::vector<ClipboardItem>& ClipboardWidgetModel::items() const {
    // The list is rebuilt only if the history, the query or the filter differs from what it was
    // made of. The comparison is by content, so no edit has to clear the cache. The returned
    // reference holds until a later call rebuilds the list, so callers that change anything must
    // copy what they need first.
    if (shownCache_ && shownCache_->history == *history_ && shownCache_->query == query_ &&
        shownCache_->filter == filter_)
        return shownCache_->items;
    std::vector<ClipboardItem> shown;
    for (auto& item : history_->matching(query_))
        if (ClipboardFilters::matches(filter_, item)) shown.push_back(std::move(item));
    shownCache_ = ShownCache{*history_, query_, filter_, std::move(shown)};
    return shownCache_->items;
}

// A query of nothing but spaces and tabs does not count as a search.
bool ClipboardWidgetModel::isSearching() const { return query_.find_first_not_of(" \t") != std::string::npos; }

// Searches the shown rows and not the whole history: a selected row that the filter hides counts
// as not selected, so the keys cannot act on a row out of sight.
std::optional<ClipboardItem> ClipboardWidgetModel::selected() const {
    if (!selection_) return std::nullopt;
    for (const auto& item : items())
        if (item.id == *selection_) return item;
    return std::nullopt;
}

void ClipboardWidgetModel::setQuery(const std::string& query) {
    if (query == query_) return;
    query_ = query;
    // The new query shows another list, so the keyboard starts again from no selection.
    selection_.reset();
    scrollTarget_.reset();
    emit changed();
}

void ClipboardWidgetModel::setFilter(ClipboardFilter filter) { store(filter_, filter); }

void ClipboardWidgetModel::setSelection(const std::optional<std::string>& id) { store(selection_, id); }

void ClipboardWidgetModel::setFlashing(std::optional<std::string> id) { store(flashing_, std::move(id)); }

// A preview has no paste service, so its fixed answer comes first. Otherwise a missing service
// means no.
bool ClipboardWidgetModel::pasteTrusted() const {
    if (previewPasteTrusted_) return *previewPasteTrusted_;
    return services_.paste && services_.paste->canPaste();
}

std::optional<std::filesystem::path> ClipboardWidgetModel::imagePath(const ClipboardItem& item) const {
    if (preview_) return std::nullopt;
    const auto file = item.imageFile();
    if (!file) return std::nullopt;
    return store_.imagePath(*file);
}

void ClipboardWidgetModel::openAccessibilitySettings() const {
    if (services_.paste) services_.paste->openAccessibilitySettings();
}

// --- Choosing

bool ClipboardWidgetModel::copy(const ClipboardItem& item) {
    // The contents are put together completely before the clipboard is touched. If a picture's
    // file cannot be read, false is returned and the clipboard keeps what it had.
    ClipboardContents contents;
    if (const auto file = item.imageFile()) {
        if (preview_) return false;
        auto bytes = readFile(store_.imagePath(*file));
        if (!bytes) return false;
        contents.png = std::move(*bytes);
    } else if (const auto text = item.text()) {
        contents.text = *text;
    } else {
        for (const auto& path : item.filePaths()) contents.files.emplace_back(path);
    }
    services_.clipboard->write(contents);
    // Without this the chosen row would come back through poll as a fresh copy.
    lastChangeCount_ = services_.clipboard->changeCount();
    return true;
}

// Runs a step after a delay and keeps its handle in tasks_ until then. The step is not run once
// the model is gone, so steps may use their captured pointer without testing it first.
void ClipboardWidgetModel::later(double seconds, std::function<void()> step) {
    const int id = nextTask_++;
    QPointer<ClipboardWidgetModel> self(this);
    tasks_[id] = services_.clock->after(seconds, [self, id, step = std::move(step)] {
        if (!self) return;
        // The handle goes first; the step may schedule the next one.
        self->tasks_.erase(id);
        step();
    });
}

// Puts the row on the clipboard at once and does the rest in stages: the flash, leaving the
// island, the paste if it is switched on, and last the move within the history. If the picture is
// gone, only the notice is set and no stage follows.
void ClipboardWidgetModel::activate(const ClipboardItem& item) {
    if (!copy(item)) {
        store(pictureGone_, std::optional<std::string>(item.id));
        return;
    }
    store(pictureGone_, std::optional<std::string>());
    // Taken now and carried along, so that promote receives the moment of choosing and not the
    // later one when the delays have run out.
    const Date chosenAt = services_.clock->now();
    if (services_.moments) services_.moments->announce(Moment::pastedFromHistory, std::nullopt, chosenAt);
    if (services_.usage) services_.usage->record(UsageEvent::used(UsageEvent::Feature::clipboardPasted));
    setFlashing(item.id);
    QPointer<ClipboardWidgetModel> self(this);
    const std::string id = item.id;
    later(flashSeconds, [self, id, chosenAt] {
        self->setFlashing(std::nullopt);
        if (self->onNavigateAway) self->onNavigateAway();
        // Leaving the island calls code outside this class, which may destroy the model, so the
        // pointer is tested again.
        if (!self) return;
        self->pasteIfEnabled();
        self->later(promoteDelaySeconds, [self, id, chosenAt] {
            // The row is found by id because the history may have changed since the choice.
            self->editHistory().promote(id, chosenAt);
            self->save();
            emit self->changed();
        });
    });
}

// Automatic pasting needs both the setting and a service able to paste. Without them the chosen
// content simply stays on the clipboard for the person to paste.
void ClipboardWidgetModel::pasteIfEnabled() {
    if (!pastesAutomatically_ || !services_.paste || !services_.paste->canPaste()) return;
    QPointer<ClipboardWidgetModel> self(this);
    later(pasteDelaySeconds, [self] { self->pasteWhenOthersInFront(0); });
}

// The keys go to the window in front only once it is not one of ours, so a paste never lands in
// the island's own search field; when ours stays in front, nothing is sent.
void ClipboardWidgetModel::pasteWhenOthersInFront(double waited) {
    if (!services_.paste) return;
    if (!services_.paste->frontIsOwnWindow()) {
        // xterm and its kin paste only the selection: it gets the chosen text first.
        if (services_.clipboard && services_.paste->frontPasteChord() == PasteChord::shiftInsert)
            if (const auto text = services_.clipboard->text()) services_.clipboard->writeSelection(*text);
        services_.paste->paste();
        return;
    }
    // Gives up when one more wait would pass the limit. The small margin absorbs rounding in the
    // summed waits: three steps of 0.1 add up to slightly more than 0.3, and would otherwise lose
    // the last check.
    if (waited + frontCheckSeconds > frontWaitSeconds + 1e-9) {
        Log::widgets().info("paste left out: a Corvane window stayed in front");
        return;
    }
    QPointer<ClipboardWidgetModel> self(this);
    later(frontCheckSeconds, [self, waited] { self->pasteWhenOthersInFront(waited + frontCheckSeconds); });
}

// --- Pin, delete, clear

void ClipboardWidgetModel::togglePin(const ClipboardItem& item) {
    // The pin is turned from the state in the history, as the row passed in may be an older copy.
    // If the history no longer has the row, that copy's own state is used.
    const ClipboardItem* current = history_->item(item.id);
    const bool pinned = !(current ? current->pinned : item.pinned);
    editHistory().setPinned(pinned, item.id);
    save();
    emit changed();
}

// The row has to leave the history before prune runs, because prune deletes only the files that no
// row names.
void ClipboardWidgetModel::deleteItem(const ClipboardItem& item) {
    editHistory().remove(item.id);
    prune();
    save();
    emit changed();
}

void ClipboardWidgetModel::clearUnpinned() {
    editHistory().clearUnpinned();
    prune();
    save();
    emit changed();
}

void ClipboardWidgetModel::clearAll() {
    // Collected before clearing, since afterwards the history no longer knows the names.
    const auto shown = history_->referencedImageFiles();
    editHistory().clearAll();
    // A history that could not be read, or an aside copy that could not be searched, may name
    // pictures still: only those shown here go.
    if (!preview_ && store_.historyWasRead() && store_.picturesNamedAsideKnown())
        store_.deleteAllImages();
    else if (!preview_)
        for (const auto& file : shown) store_.deleteImage(file);
    save();
    emit changed();
}

// Answers the notice set by activate. The notice is cleared before the row is deleted, so that
// listeners to the resulting signal no longer find it.
void ClipboardWidgetModel::removeGonePicture() {
    if (!pictureGone_) return;
    const std::string id = *pictureGone_;
    pictureGone_.reset();
    if (const ClipboardItem* item = history_->item(id)) {
        // A copy, because deleteItem edits the history and the pointer would not outlast that.
        const ClipboardItem gone = *item;
        deleteItem(gone);
        return;
    }
    // The row was already gone, so deleteItem did not send the signal and the cleared notice still
    // has to be told.
    emit changed();
}

// --- Keyboard

void ClipboardWidgetModel::moveSelection(int step) {
    // Moves through the shown rows and stops at both ends without wrapping. With three rows and
    // the last one selected, a step of 1 gives 3, which is clamped back to index 2.
    const auto& shown = items();
    if (shown.empty()) return;
    std::optional<size_t> index;
    for (size_t i = 0; i < shown.size(); ++i)
        if (selection_ && shown[i].id == *selection_) index = i;
    size_t next = 0;
    // With no selected row in the list, a step down begins at the top and a step up at the bottom.
    if (!index)
        next = step >= 0 ? 0 : shown.size() - 1;
    else
        next = static_cast<size_t>(
            std::clamp<long long>(static_cast<long long>(*index) + step, 0, static_cast<long long>(shown.size()) - 1));
    const std::string id = shown[next].id;
    // The scroll target is compared as well, so a selection made by setSelection alone is still
    // scrolled to when the keys land on the same row.
    const bool differs = selection_ != id || scrollTarget_ != id;
    selection_ = id;
    scrollTarget_ = id;
    if (differs) emit changed();
}

// Each session starts without a selection. Calling it again while one is running clears the
// selection but keeps the router; a preview gets no router at all.
void ClipboardWidgetModel::beginKeyboardSession() {
    const bool differs = selection_ || scrollTarget_;
    selection_.reset();
    scrollTarget_.reset();
    if (differs) emit changed();
    if (router_ || preview_) return;
    router_ = std::make_unique<ClipboardKeyRouter>(*this);
}

void ClipboardWidgetModel::endKeyboardSession() {
    // The router goes first, so no key can reach the model while the session's state is being
    // cleared.
    router_.reset();
    const bool differs = flashing_ || selection_ || scrollTarget_;
    flashing_.reset();
    selection_.reset();
    scrollTarget_.reset();
    if (differs) emit changed();
}

// True means the key was used up here; false leaves it to whoever else wants it, such as ordinary
// typing in the search field. A known shortcut is used up even when there is no row for it to act
// on.
bool ClipboardWidgetModel::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // While the person is typing in the call notes, no key is taken, not even Return or Escape.
    if (services_.callNotesTyping && services_.callNotesTyping()) return false;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With nothing chosen yet (the person typed a search and pressed Return) the top row
            // is the one meant, as in the desktop's clipboard managers.
            if (auto item = selected())
                activate(*item);
            else if (const auto& shown = items(); !shown.empty())
                activate(ClipboardItem(shown.front()));
            return true;
        case Qt::Key_Escape:
            // Escape works in two steps: the first press empties the search, the next one leaves.
            if (!query_.empty())
                setQuery("");
            else if (onNavigateAway)
                onNavigateAway();
            return true;
        case Qt::Key_Down:
            moveSelection(1);
            return true;
        case Qt::Key_Up:
            moveSelection(-1);
            return true;
        default:
            break;
    }
    if (modifiers & Qt::AltModifier) {
        if (key == Qt::Key_P) {
            if (auto item = selected()) togglePin(*item);
            return true;
        }
        if (key == Qt::Key_Backspace) {
            if (auto item = selected()) {
                // The selection moves on before the row goes, while its place in the list can
                // still be found. With rows A, B and C and A selected, B is selected and then A is
                // deleted.
                moveSelection(1);
                deleteItem(*item);
            }
            return true;
        }
        // Alt with a digit chooses among the pinned rows and Ctrl with a digit among the recent
        // ones: Alt+3 asks for pinned(3), Ctrl+3 for recent(3). Alt is tested first, so it wins
        // when both are held.
        if (const int n = digit(key)) {
            if (auto item = ClipboardShortcuts::item(ClipboardShortcut::pinned(n), items())) activate(*item);
            return true;
        }
    }
    if (modifiers & Qt::ControlModifier) {
        if (const int n = digit(key)) {
            if (auto item = ClipboardShortcuts::item(ClipboardShortcut::recent(n), items())) activate(*item);
            return true;
        }
    }
    return false;
}

}  // namespace corvane

#include "moc_ClipboardWidgetModel.cpp"
