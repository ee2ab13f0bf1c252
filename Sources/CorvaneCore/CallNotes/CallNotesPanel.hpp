#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The texts and pure rules of the call-notes panel: heads-up sentences, confirmations, whether
// finished notes are ready, the notice when they are, and the panel's summary, to-dos and preview.
// Texts are looked up on every call, so they follow the language the application shows.
struct CallNotesPanel {
    CallNotesPanel() = delete;

    // `notWritten`: the call is saved, but the notes writer did not answer or gave nothing usable.
    enum class Ready { notes, tooLittleSaid, later, notWritten };

    struct Notice {
        std::string title;
        std::string body;
        bool operator==(const Notice&) const = default;
    };

    struct Todos {
        std::vector<std::string> lines;
        int64_t more = 0;
        // "+%lld more"; none when nothing is left out.
        std::optional<std::string> moreLine() const;
        bool operator==(const Todos&) const = default;
    };

    // One row of the transcript preview; a language divider has no speaker.
    struct Line {
        std::string speaker;
        std::string text;
        bool isDivider = false;
        bool operator==(const Line&) const = default;
    };

    static constexpr double headsUpWindow = 60;
    static constexpr int64_t transcriptLines = 4;
    static constexpr double dividerReach = 300;
    static constexpr int64_t summarySentences = 2;
    static constexpr int64_t todosShown = 3;
    // Fewer transcript words than this make notes without content count as too little said.
    static constexpr int64_t tooLittleWords = 20;
    static constexpr int64_t markedSeconds = 30;

    static std::string headsUp();
    static std::string roomHeadsUp();
    static std::string stoppedBySleep();
    static std::string tooLittleSaid();
    static std::string notWritten();
    // The notice of a call whose notes could not be written: the sentence saying why is its body.
    static Notice notWrittenNotice(const std::string& sentence);
    static std::string notesLater();
    static std::string marked();
    static std::optional<std::string> jotted(int64_t count);

    static bool showsHeadsUp(Date notesSince, Date now);
    static bool offersMark(const MeetingNotesFlow& flow);
    static std::string clock(double seconds);

    static bool hasNotes(const std::optional<MeetingNotes>& notes);
    static Ready ready(int64_t words, const std::optional<MeetingNotes>& notes);
    static Ready ready(const MeetingRecord& record, const std::optional<MeetingNotes>& notes);
    static Ready ready(const MeetingRecord& record, const std::optional<MeetingNotes>& notes,
                       const std::optional<MeetingNotesWriter>& writer);
    static std::optional<Notice> readyNotice(const MeetingRecord& record, Ready ready, int64_t todos,
                                             const CallsCard::Calendar& calendar);

    static std::string summaryLead(std::string_view summary, int64_t sentences);
    static Todos todos(const std::vector<MeetingNotes::Item>& items, int64_t shown);
    static std::vector<Line> recentLines(const MeetingRecord& record, int64_t count);
};

}  // namespace corvane
