#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// What the store asks of the notes-writing rules when it stores a page: putting the voice names
// into a page, and carrying out the person's answer about a word that may have been misheard.
class MeetingNotesRules {
public:
    virtual ~MeetingNotesRules() = default;
    // The page with the names given to the record's voices put in.
    virtual std::string applyNames(std::string_view page, const MeetingRecord& record) const = 0;
    // Puts `word` in place of `forms` in the record's lines and shadow lines; the number of
    // transcript lines changed.
    virtual int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const = 0;
    // The page after the answer: the word's row gone from its check list and, with a yes, the heard
    // forms changed to the word.
    virtual std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard,
                               bool use, const std::optional<std::string>& listed) const = 0;
};

// The one way in and out of the call folders: one folder per call under `root`, holding
// meeting.json, Transcript.md and the notes pages. It keeps nothing in memory and takes no lock:
// every file is replaced whole and atomically, so any thread may use it, and two stores over one
// root are interchangeable. Writes throw FileError; reads give nothing instead of failing.
struct MeetingStore {
    using Call = std::pair<std::filesystem::path, MeetingRecord>;

    static constexpr std::string_view recordName = "meeting.json";
    static constexpr std::string_view transcriptName = "Transcript.md";
    static constexpr std::string_view notesName = "Notes.md";
    static constexpr std::string_view notesAsWrittenName = ".Notes as written.md";
    static constexpr std::string_view earlierNotesName = "Notes (earlier version).md";

    std::filesystem::path root;
    // The state gallery's store: it has no disk at all. Every listing and read gives nothing and
    // every write throws FileError (EROFS), so nothing done through it can touch a file, whatever
    // folder a caller names.
    bool preview = false;

    // "Meetings" in the workspace root.
    MeetingStore();
    explicit MeetingStore(std::filesystem::path root);
    // The preview store, its root shown as "/var/empty".
    static MeetingStore previewing();
    static constexpr std::string_view previewRoot = "/var/empty";

    // Folders and records.
    std::filesystem::path makeFolder(const MeetingRecord& record, std::string_view timeZone) const;
    void saveTranscript(const MeetingRecord& record, const std::filesystem::path& folder,
                        std::string_view timeZone) const;
    std::optional<MeetingRecord> loadRecord(const std::filesystem::path& folder) const;
    std::optional<MeetingRecord> keptRecord(const std::filesystem::path& folder) const;
    void saveNotesWriter(const std::optional<MeetingNotesWriter>& writer, const std::filesystem::path& folder) const;
    void saveTopic(const std::optional<std::string>& title, const std::filesystem::path& folder,
                   std::string_view timeZone) const;
    // The calls of the real folders in the root, newest first; a link is never read.
    std::vector<Call> calls() const;
    // Call folders whose meeting.json is there but cannot be read (cut short, too deeply nested,
    // not a record), by name: a call the list would otherwise leave out without a word. A link in
    // the root to a folder with a record is one too, as calls() never reads through a link; a
    // hidden entry never is.
    std::vector<std::filesystem::path> unreadableFolders() const;
    // Deletes one call folder directly under the root with everything in it. Anything else (the
    // root, a folder deeper down or elsewhere, a hidden folder, a symbolic link wherever it points)
    // is refused with EACCES; a missing folder gives its errno. Throws FileError only.
    void remove(const std::filesystem::path& folder) const;
    // Call folders with a record but no end or no notes page, by name; a link in the root is
    // never one, whatever it points at.
    std::vector<std::filesystem::path> unfinishedFolders() const;
    // Whether everything in the folder is a plain file this program writes there (the record, the
    // transcript, the notes pages and their earlier versions, the reading lock): a folder holding
    // anything else holds something of the person's.
    bool holdsOnlyOwnFiles(const std::filesystem::path& folder) const;
    static bool isOwnFileName(std::string_view name);

    // Notes pages.
    void saveNotes(std::string_view page, const std::filesystem::path& folder, const MeetingNotesRules& rules) const;
    std::optional<std::string> notesPage(const std::filesystem::path& folder) const;
    std::optional<std::string> keepEarlierNotes(const std::filesystem::path& folder) const;
    void setWaitingLine(const std::optional<MeetingNotesWriter>& writer, const std::filesystem::path& folder) const;
    void dropWaitingLine(const std::filesystem::path& folder) const { setWaitingLine(std::nullopt, folder); }
    void saveNames(const MeetingRecord& record, const std::filesystem::path& folder, std::string_view timeZone,
                   const MeetingNotesRules& rules) const;
    std::optional<MeetingRecord> checkWord(std::string_view word, const std::vector<std::string>& heard, bool use,
                                           const std::optional<std::string>& listed,
                                           const std::filesystem::path& folder,
                                           const std::optional<MeetingRecord>& record, std::string_view timeZone,
                                           const MeetingNotesRules& rules) const;

    bool operator==(const MeetingStore&) const = default;

private:
    void write(std::string_view bytes, const std::filesystem::path& file) const;
    void saveRecord(const MeetingRecord& record, const std::filesystem::path& folder) const;
    std::vector<Call> readCalls() const;
};

}  // namespace corvane
