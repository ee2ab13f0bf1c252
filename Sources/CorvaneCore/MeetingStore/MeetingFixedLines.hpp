#pragma once

#include <array>
#include <string_view>

#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"

// The fixed English sentences a Notes.md page carries besides the notes themselves. The writers put
// exactly these on the page and every reader compares against them, so both share one constant.
namespace corvane::MeetingFiles {

inline constexpr std::string_view transcriptTabLine = "The full transcript is in the Transcript tab.";
inline constexpr std::string_view tooLittleLine = MeetingNotes::tooLittle;
inline constexpr std::string_view nothingHeardLine =
    "Nothing was heard on this call, so there is nothing to summarise.";
inline constexpr std::string_view nothingHeardYetLine = "Nothing was heard yet.";
inline constexpr std::string_view noSummaryLine = "No summary this time.";
// The start of the paragraph of a page whose notes were not written, before the reason.
inline constexpr std::string_view noSummaryLead = "No summary this time: ";
// The paragraph of a page written while the local model is switched off.
inline constexpr std::string_view turnOnLocalModel = "Turn on the local model to get notes and to-dos.";
inline constexpr std::string_view modelOffLine =
    "Corvane writes call notes with the local model, which is switched off.";
// The paragraph of a page written where no model can run at all.
inline constexpr std::string_view computerCantWriteNotes = "This computer can't write notes itself.";
inline constexpr std::string_view noNotesYetLead = "No notes yet. ";

// The closing sentence that follows the writer line at the foot of a page.
inline constexpr std::string_view closingSentence =
    "No audio was kept. The summary is written by AI and can be wrong; check the transcript before relying on it.";
inline constexpr std::string_view writtenOnlineLine = "Written online by Corvane.";
inline constexpr std::string_view writtenOnYourComputerLine = "Written on your computer.";
inline constexpr std::string_view serviceDownLine =
    "The online notes service didn't answer, so these were written on your computer.";
inline constexpr std::string_view writtenOnThisComputerLine = "Written on this computer by Corvane.";
// "Written online by Corvane, with <model>."
inline constexpr std::string_view writtenWithLead = "Written online by Corvane, with ";

// "Written from a[n] <language> version of the call, because the local model can't read
// <language>[ or <language>…] yet."
inline constexpr std::string_view languageLineLead = "Written from ";
inline constexpr std::string_view languageLinePhrase = " version of the call, because the local model can't read ";
inline constexpr std::string_view languageLineEnd = " yet.";
inline constexpr std::string_view languageLineJoin = " or ";

// The lines replaced whole when shown, in the order a reader tries them.
inline constexpr std::array<std::string_view, 10> fixedLines = {
    transcriptTabLine, tooLittleLine, nothingHeardLine, nothingHeardYetLine, noSummaryLine,
    turnOnLocalModel,  modelOffLine,  offlineLine,      noNotesOfflineLine,  noNotesFailedLine,
};
inline constexpr std::array<std::string_view, 4> writerLines = {writtenOnlineLine, writtenOnYourComputerLine,
                                                                serviceDownLine, writtenOnThisComputerLine};

// True when the page holds written notes: a second-level heading of a notes section.
bool hasNotes(std::string_view page);

}  // namespace corvane::MeetingFiles
