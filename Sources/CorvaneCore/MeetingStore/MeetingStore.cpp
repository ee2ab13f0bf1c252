/*
 * Keeps calls on disk, one folder per call directly under a single root, each holding a record, a
 * transcript and two notes pages. makeFolder has to come first, because file writes go through
 * write, which refuses a folder that is gone. Changes made after a call follow one pattern: load
 * the stored record, alter a copy, write record and transcript again, then rework the notes pages.
 * The listings share readCalls or visibleEntries and differ in what they filter out. In the
 * preview store, reads come back empty and writes throw EROFS.
 */
#include "MeetingStore/MeetingStore.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingNotesTitle.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "Shelf/WorkspaceLayout.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

// Hidden entries are included, so a name picked against this set clashes with nothing in the
// folder. A folder that cannot be opened gives an empty set, and a failure midway gives the names
// gathered so far.
std::set<std::string> entryNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

// Leaves out names that begin with a dot. The order is whatever the file system gives, so callers
// that show a list sort it themselves.
std::vector<fs::path> visibleEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->path().filename().string().starts_with(".")) entries.push_back(it->path());
    return entries;
}

// A call folder keeps its start time first, so the number goes at the end of the whole name: the
// extension rule of file names would read "09.30 — Weekly review" as an extension after "09".
std::string uniqueFolderName(const std::string& name, const std::set<std::string>& taken) {
    // With "09.30 — Weekly" and "09.30 — Weekly 2" both taken, the result is "09.30 — Weekly 3"; a
    // free name is returned without a number.
    if (!taken.count(name)) return name;
    for (unsigned long n = 2;; ++n) {
        auto candidate = name + " " + std::to_string(n);
        if (!taken.count(candidate)) return candidate;
    }
}

std::optional<MeetingNotesWriter> fillWriter(const std::optional<MeetingNotesWriter>& given,
                                             const std::optional<MeetingRecord>& stored) {
    // The caller's writer wins when it has one. An absent value means "unknown" here, not "clear
    // it".
    if (given || !stored) return given;
    return stored->notesWriter;
}

// The caller's copy can be older than the file, which the notes writers update on their own.
MeetingRecord withStoredWriterAndTopic(MeetingRecord record, const std::optional<MeetingRecord>& stored) {
    // With no stored record there is nothing to fill in from, and the caller's copy goes on as it
    // is.
    if (!stored) return record;
    record.notesWriter = fillWriter(record.notesWriter, stored);
    if (!record.topic) record.topic = stored->topic;
    return record;
}

// A write's failure names its file from the calls folder on ("Meetings/2026-12-31 18.22 — Weekly/
// meeting.json"): the line goes into logs and reports, which need not carry the person's account
// and folders, and the calls folder's own name is all that tells one file from another.
// The preview store keeps its own wording: its root is no folder of the person's.
FileError shownFromRoot(const fs::path& root, const FileError& error) {
    // A root written with a trailing slash has an empty filename, so the name is taken one level
    // up: "/a/Meetings/" still gives "Meetings".
    const fs::path name = root.has_filename() ? root.filename() : root.parent_path().filename();
    return FileError(locations::shownFolder(error.what(), root, name.string()), error.errorNumber);
}

}  // namespace

MeetingStore::MeetingStore() : root(WorkspaceLayout::current().meetings()) {}

MeetingStore::MeetingStore(fs::path root) : root(std::move(root)) {}

MeetingStore MeetingStore::previewing() {
    MeetingStore store{fs::path(previewRoot)};
    store.preview = true;
    return store;
}

// Replaces the whole file atomically. Failures leave here as FileError with the path already
// shortened, so callers need not reword them.
void MeetingStore::write(std::string_view bytes, const fs::path& file) const {
    try {
        if (preview) throw FileError("the preview store writes nothing: " + file.string(), EROFS);
        // The atomic writer would make a missing folder; a call folder that is gone stays gone.
        std::error_code error;
        // The error is empty when the path exists but is something other than a folder; ENOENT
        // stands in so that the exception still carries a number.
        if (!fs::is_directory(file.parent_path(), error))
            throw FileError("no call folder for " + file.string(), error ? error.value() : ENOENT);
        writeFileAtomically(file, bytes, kPrivateFileMode, kPrivateFolderMode);
    } catch (const FileError& error) {
        throw preview ? error : shownFromRoot(root, error);
    }
}

void MeetingStore::saveRecord(const MeetingRecord& record, const fs::path& folder) const {
    write(record.encoded(), folder / recordName);
}

// Creates the root if needed, picks a name not yet taken there and returns the new, still empty
// folder. The record is only used for naming; saving it is a separate step for the caller.
fs::path MeetingStore::makeFolder(const MeetingRecord& record, std::string_view timeZone) const {
    if (preview) throw FileError("the preview store makes no folders", EROFS);
    fs::path folder;
    try {
        createFolders(root, kPrivateFolderMode);
        auto name = uniqueFolderName(MeetingFiles::folderName(record, timeZone), entryNames(root));
        folder = root / name;
        // A plain mkdir fails when the name already exists, so if something else took the name
        // after the listing this throws instead of sharing a folder between two calls.
        if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) throw FileError("cannot make " + folder.string(), errno);
    } catch (const FileError& error) {
        throw preview ? error : shownFromRoot(root, error);
    }
    ::chmod(folder.c_str(), kPrivateFolderMode);  // whatever the umask
    return folder;
}

// The record goes first: if the transcript write throws, the record on disk is already the new
// one.
void MeetingStore::saveTranscript(const MeetingRecord& record, const fs::path& folder,
                                  std::string_view timeZone) const {
    saveRecord(record, folder);
    write(MeetingFiles::transcript(record, timeZone), folder / transcriptName);
}

// None covers the preview store, a file that could not be read and text that does not decode;
// callers cannot tell these apart.
std::optional<MeetingRecord> MeetingStore::loadRecord(const fs::path& folder) const {
    if (preview) return std::nullopt;
    auto text = readWholeFile(folder / recordName);
    if (!text) return std::nullopt;
    return MeetingRecord::decoded(*text);
}

// A dropped call counts as absent here, while loadRecord still returns it.
std::optional<MeetingRecord> MeetingStore::keptRecord(const fs::path& folder) const {
    auto record = loadRecord(folder);
    if (record && record->droppedAt) return std::nullopt;
    return record;
}

// Unlike fillWriter, an absent writer is a real value here and clears the stored one. An unchanged
// value causes no write.
void MeetingStore::saveNotesWriter(const std::optional<MeetingNotesWriter>& writer, const fs::path& folder) const {
    auto record = loadRecord(folder);
    if (!record || record->notesWriter == writer) return;
    record->notesWriter = writer;
    saveRecord(*record, folder);
}

// A title that MeetingNotes::title turns into nothing leaves the stored topic alone, so this
// cannot clear one. The comparison uses the cleaned title, because that is the form stored.
void MeetingStore::saveTopic(const std::optional<std::string>& title, const fs::path& folder,
                             std::string_view timeZone) const {
    auto cleaned = MeetingNotes::title(title);
    if (!cleaned) return;
    auto record = loadRecord(folder);
    if (!record || record->topic == cleaned) return;
    record->topic = cleaned;
    saveTranscript(*record, folder, timeZone);
}

namespace {

// The entry itself, not what it points at.
bool isRealFolder(const fs::path& entry) {
    // lstat does not follow links, so a link to a folder is not a real folder here.
    struct stat info {};
    return ::lstat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for a link whose target is missing as well; callers check the target when it matters.
bool isLink(const fs::path& entry) {
    struct stat info {};
    return ::lstat(entry.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

// Dropped calls are still in the result, unsorted; folders whose record does not load are left
// out.
std::vector<MeetingStore::Call> MeetingStore::readCalls() const {
    std::vector<Call> calls;
    if (preview) return calls;
    // A link's record belongs to wherever it points: no call of this program writes there, so an
    // unfinished one would stay "going on" for ever. The list names it as unreadable instead.
    for (const auto& folder : visibleEntries(root))
        if (isRealFolder(folder))
            if (auto record = loadRecord(folder)) calls.emplace_back(folder, std::move(*record));
    return calls;
}

std::vector<MeetingStore::Call> MeetingStore::calls() const {
    auto calls = readCalls();
    std::erase_if(calls, [](const Call& call) { return call.second.droppedAt.has_value(); });
    // Newest first; calls with equal start times keep the order in which they were read.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const Call& a, const Call& b) { return a.second.startedAt > b.second.startedAt; });
    return calls;
}

// Lists folders that look like calls but that readCalls cannot offer: links leading to a folder
// with a record, and real folders whose record does not decode. A folder without a record file is
// not reported.
std::vector<fs::path> MeetingStore::unreadableFolders() const {
    std::vector<fs::path> folders;
    if (preview) return folders;
    for (const auto& folder : visibleEntries(root)) {
        const bool link = isLink(folder);
        if (!link && !isRealFolder(folder)) continue;
        std::error_code error;
        // Through a link only to say that a call seems to be there; its record is never read.
        if (link && !fs::is_directory(folder, error)) continue;
        // Looks at the entry itself, so a record file that is a dangling link still counts as
        // present and its folder gets listed.
        if (!fs::exists(fs::symlink_status(folder / recordName, error))) continue;
        if (link || !loadRecord(folder)) folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return folders;
}

// Deletes a call folder for good, but only when it is a real, visible folder directly inside the
// root. The checks all come before anything is removed.
void MeetingStore::remove(const fs::path& given) const {
    try {
        // "…/Meetings/09.30 — Weekly review/" names the folder itself.
        const fs::path folder = given.has_filename() ? given : given.parent_path();
        const std::string name = folder.filename().string();
        if (preview) throw FileError("the preview store removes nothing: " + folder.string(), EROFS);
        // The entry itself, never what it points at: a link is refused, whatever it leads to.
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) {
            // Saved at once, since building the message below may change errno.
            int error = errno;
            throw FileError("no call folder at " + folder.string(), error);
        }
        // The dot rule also refuses "." and "..", which would otherwise name the root or its
        // parent.
        if (!S_ISDIR(info.st_mode) || name.empty() || name.starts_with("."))
            throw FileError("not a call folder: " + folder.string(), EACCES);
        std::error_code error;
        // Only the parent is resolved, so a root reached by two spellings compares equal while the
        // last part of the path stays the entry that was checked above.
        const auto parent = fs::canonical(folder.parent_path(), error);
        // Skipped after a failure, because a successful second call would clear the first error.
        const auto resolvedRoot = error ? fs::path() : fs::canonical(root, error);
        if (error) throw FileError("no calls folder for " + folder.string(), error.value());
        // Demands a direct child: for "Meetings/A/B" the parent is "Meetings/A", and the removal
        // is refused.
        if (parent != resolvedRoot) throw FileError("not a call folder: " + folder.string(), EACCES);
        // remove_all takes links inside the folder away without following them.
        fs::remove_all(parent / name, error);
        // Some of the contents may already be gone when this throws.
        if (error) throw FileError("cannot remove " + folder.string(), error.value());
    } catch (const FileError& error) {
        throw preview ? error : shownFromRoot(root, error);
    }
}

// A call is unfinished while its record has no end or its notes page is not there. Dropped calls
// can appear too, since readCalls does not filter them.
std::vector<fs::path> MeetingStore::unfinishedFolders() const {
    std::vector<fs::path> folders;
    for (const auto& [folder, record] : readCalls()) {
        // What finishing writes would go through a link into the folder it points at, wherever
        // that is: only a real folder of the root is finished.
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        std::error_code error;
        if (!record.endedAt || !fs::is_regular_file(folder / notesName, error)) folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return folders;
}

// Tells whether a file name is one the store itself produces, including the temporary names of
// atomic writes.
bool MeetingStore::isOwnFileName(std::string_view name) {
    // A file being replaced atomically is ".<name>.tmp-<random>" for a while.
    if (name.starts_with(".") && name.find(".tmp-") != std::string_view::npos) {
        // The search starts at 1 so that a real name must stand between the dot and the suffix:
        // ".meeting.json.tmp-ab" is cut at 13 and gives "meeting.json", while ".tmp-ab" stays as
        // it is and matches nothing.
        const auto cut = name.find(".tmp-", 1);
        if (cut != std::string_view::npos && cut > 1) name = name.substr(1, cut - 1);
    }
    if (name == recordName || name == transcriptName || name == notesName || name == notesAsWrittenName ||
        name == RecordingReadingLock::fileName)
        return true;
    // "Notes (earlier version).md", then "Notes (earlier version) 2.md" and on.
    constexpr std::string_view earlier = "Notes (earlier version)";
    if (!name.starts_with(earlier) || !name.ends_with(".md")) return false;
    // The 3 is the length of ".md". "Notes (earlier version) 2.md" leaves " 2"; the subtraction
    // cannot go below zero, because the prefix ends in ")" and so cannot overlap the extension.
    auto number = name.substr(earlier.size(), name.size() - earlier.size() - 3);
    if (number.empty()) return true;
    if (number.size() < 2 || number.front() != ' ') return false;
    return std::all_of(number.begin() + 1, number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Answers false whenever in doubt: an unreadable folder, a subfolder, a link or an unknown name,
// hidden ones included. An empty folder gives true.
bool MeetingStore::holdsOnlyOwnFiles(const fs::path& folder) const {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return false;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return false;
        const auto status = it->symlink_status(error);
        if (error || !fs::is_regular_file(status) || !isOwnFileName(it->path().filename().string())) return false;
    }
    // A failed increment moves the iterator to the end and so leaves the loop without reaching the
    // check inside; the error has to be tested once more here.
    return !error;
}

// MARK: notes pages

void MeetingStore::saveNotes(std::string_view page, const fs::path& folder, const MeetingNotesRules& rules) const {
    // The page is kept first without the given names, so that saveNames can later apply other
    // names to the original wording.
    write(page, folder / notesAsWrittenName);
    auto record = loadRecord(folder);
    write(record ? rules.applyNames(page, *record) : std::string(page), folder / notesName);
}

std::optional<std::string> MeetingStore::notesPage(const fs::path& folder) const {
    if (preview) return std::nullopt;
    return readWholeFile(folder / notesName);
}

// Copies the current page under a free name and returns that name; the current page stays in
// place. None means there was no page to keep.
std::optional<std::string> MeetingStore::keepEarlierNotes(const fs::path& folder) const {
    auto text = notesPage(folder);
    if (!text) return std::nullopt;
    auto name = WorkspaceLayout::uniqueName(earlierNotesName, entryNames(folder));
    write(*text, folder / name);
    return name;
}

// Both pages get the same line, so that a page rebuilt from the as-written one does not bring an
// old line back. A missing page is skipped, not created.
void MeetingStore::setWaitingLine(const std::optional<MeetingNotesWriter>& writer, const fs::path& folder) const {
    if (preview) return;
    for (auto name : {notesAsWrittenName, notesName}) {
        auto file = folder / name;
        auto page = readWholeFile(file);
        if (!page) continue;
        auto changed = MeetingFiles::withWaitingLine(*page, writer);
        if (changed != *page) write(changed, file);
    }
}

void MeetingStore::saveNames(const MeetingRecord& given, const fs::path& folder, std::string_view timeZone,
                             const MeetingNotesRules& rules) const {
    if (preview) throw FileError("the preview store writes nothing: " + folder.string(), EROFS);
    auto record = given;
    // The stored record has to be read before saveTranscript overwrites it, or the writer and
    // topic it holds would be lost.
    if (!record.notesWriter || !record.topic) record = withStoredWriterAndTopic(record, loadRecord(folder));
    saveTranscript(record, folder, timeZone);
    auto written = readWholeFile(folder / notesAsWrittenName);
    bool hadWritten = written.has_value();
    // Without an as-written page, the current notes page serves as the original and is kept as
    // such below, before names go into it.
    if (!written) written = readWholeFile(folder / notesName);
    if (!written) return;
    std::error_code error;
    // The existence check keeps a page that is there but could not be read from being overwritten
    // by the named one.
    if (!hadWritten && !fs::exists(folder / notesAsWrittenName, error)) write(*written, folder / notesAsWrittenName);
    // Names are applied to the original page, not to the previous result, so renaming a voice
    // twice does not depend on finding the first name in the text.
    write(rules.applyNames(*written, record), folder / notesName);
}

// Carries the answer about one word into the record and both notes pages. Returns the changed
// record if one was saved, otherwise the one it started from, which is none when nothing was given
// or loaded.
std::optional<MeetingRecord> MeetingStore::checkWord(std::string_view word, const std::vector<std::string>& heard,
                                                     bool use, const std::optional<std::string>& listed,
                                                     const fs::path& folder, const std::optional<MeetingRecord>& given,
                                                     std::string_view timeZone, const MeetingNotesRules& rules) const {
    if (preview) throw FileError("the preview store writes nothing: " + folder.string(), EROFS);
    auto record = given ? given : loadRecord(folder);
    std::vector<std::string> forms;
    // With the word "Anna", listed as "Ana" and heard as "Hanna", the forms are "Ana" and "Hanna".
    // A listed form equal to the word is left out, as there is nothing to replace.
    if (listed && *listed != word) forms.push_back(*listed);
    forms.insert(forms.end(), heard.begin(), heard.end());
    std::optional<MeetingRecord> saved;
    if (use && record) {
        auto copy = *record;
        // Works on a copy, and only a result of at least 1 leads to a save; otherwise the record
        // files are left untouched.
        if (rules.useWord(word, forms, copy) >= 1) {
            if (!copy.notesWriter || !copy.topic) copy = withStoredWriterAndTopic(copy, loadRecord(folder));
            saveTranscript(copy, folder, timeZone);
            saved = std::move(copy);
        }
    }
    // The pages are handled for a refusal too, and even when the record did not change or could
    // not be loaded.
    for (auto name : {notesAsWrittenName, notesName}) {
        auto file = folder / name;
        auto page = readWholeFile(file);
        if (!page) continue;
        auto changed = rules.answer(*page, word, heard, use, listed);
        if (changed != *page) write(changed, file);
    }
    return saved ? saved : record;
}

}  // namespace corvane
