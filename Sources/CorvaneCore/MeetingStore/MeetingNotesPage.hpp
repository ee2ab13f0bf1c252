#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/TextLanguageReader.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"

// The Notes.md page of a call: rendered from its record and notes, or from the reasons there are
// none. Readers parse it back line by line, so its marks and sentences are a file format.
namespace corvane::MeetingFiles {

inline constexpr std::string_view earlierNotesFirstName = "Notes (earlier version).md";

// The whole page, ending in one line feed. `writtenFrom` is the sentence saying what the notes were
// read from; `noModel` the on-device model's state when the notes were not written here; `reader`
// decides the notes' language, which only changes the section headings.
std::string notesPage(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                      const std::optional<std::string>& unavailableReason,
                      const std::optional<std::string>& writtenFrom, const std::optional<MeetingNotesWriter>& writer,
                      const std::optional<ModelAvailability>& noModel, const TextLanguageReader& reader,
                      std::string_view timeZone);

// The language code of the notes' own prose (summary, items, topics), or none.
std::optional<std::string> language(const MeetingNotes& notes, const MeetingRecord& record,
                                    const TextLanguageReader& reader);

// The headline and detail of a page without notes while the local model is switched off; none
// when online notes are still to come or the model is in any other state.
std::optional<std::pair<std::string, std::string>> noModelLines(const std::optional<ModelAvailability>& availability,
                                                                const std::optional<MeetingNotesWriter>& writer);

// The point's text with its short label before ": " in bold, when it has one.
std::string boldLead(std::string_view text);

// The name the present notes take before online notes replace them.
std::string earlierNotesName(const std::set<std::string>& existing);

// The page without its waiting line and the blank line after it.
std::string withoutWaitingLine(std::string_view page);

}  // namespace corvane::MeetingFiles
