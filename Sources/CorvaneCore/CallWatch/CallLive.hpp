#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CallNotes/CallNotesPanel.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingTimeline.hpp"

namespace corvane {

// One call's note-taking as the live views show it: the stage, the short live texts, and the
// rules for the words being heard below the transcript. Pure: callers pass the time in.
struct CallLive {
    CallLive() = delete;

    // How note-taking ended once the call is over.
    struct Outcome {
        struct Saved {
            CallNotesPanel::Ready ready = CallNotesPanel::Ready::notes;
            int64_t todos = 0;
            bool operator==(const Saved&) const = default;
        };
        struct Failed {
            std::string message;
            bool operator==(const Failed&) const = default;
        };
        std::variant<Saved, Failed> value;
        bool operator==(const Outcome&) const = default;
    };

    struct Stage {
        struct Ready {
            int64_t todos = 0;
            bool operator==(const Ready&) const = default;
        };
        struct Failed {
            std::string message;
            bool operator==(const Failed&) const = default;
        };
        struct Listening {
            bool operator==(const Listening&) const = default;
        };
        struct Paused {
            bool operator==(const Paused&) const = default;
        };
        struct Writing {
            bool operator==(const Writing&) const = default;
        };
        struct TooLittleSaid {
            bool operator==(const TooLittleSaid&) const = default;
        };
        struct Later {
            bool operator==(const Later&) const = default;
        };
        struct TooShort {
            bool operator==(const TooShort&) const = default;
        };
        std::variant<Ready, Failed, Listening, Paused, Writing, TooLittleSaid, Later, TooShort> value;

        bool isLive() const {
            return std::holds_alternative<Listening>(value) || std::holds_alternative<Paused>(value);
        }
        bool operator==(const Stage&) const = default;
    };

    // The messages note-taking stops with.
    struct Stopped {
        Stopped() = delete;
        static std::string noFolder();
        static std::string noSpeechModel();
        static std::string notSaved();
    };

    // Words one side is saying that are not final yet.
    struct Hearing {
        MeetingSpeaker speaker = MeetingSpeaker::me;
        std::string text;
        Date since;
        bool operator==(const Hearing&) const = default;
    };

    struct Headings {
        std::vector<bool> entries;
        std::vector<bool> hearing;
        bool operator==(const Headings&) const = default;
    };

    static constexpr double justNow = 15;
    // A new speaker heading after more than this since the line that opened the block.
    static constexpr double regroup = 300;
    // Longest gap after the last line for which words being heard still continue it.
    static constexpr double continueGap = 8;
    static constexpr double overlapSlack = 0.3;
    static constexpr int64_t searchSpan = 3;

    static Stage stage(const MeetingRecord& record, bool paused, const std::optional<Outcome>& outcome);

    static std::string soFar(const MeetingRecord& record, Date now);
    // `notesStopped`: the person stopped the notes while the call went on, so the end is theirs,
    // not the call's.
    static std::optional<std::string> endedLine(const MeetingRecord& record, bool notesStopped = false);
    static std::string newLines(int64_t count);
    static std::string readyDetail(int64_t todos);
    // A count of 10 or less as a word in the application's language; digits above, or when ICU
    // spells nothing.
    static std::string spelled(int64_t count);
    static int64_t spokenCount(const std::vector<MeetingTimeline::Entry>& entries);
    static bool isJustSaid(const MeetingSegment& line, const MeetingRecord& record, Date now);
    static std::string newest(std::string_view text, int64_t limit);
    static bool isAtEnd(double offset, double visible, double content, double slack);

    static std::vector<Hearing> speaking(const std::map<MeetingSpeaker, Hearing>& hearing, bool paused,
                                         const MeetingRecord* record, Date now);
    static bool continues(const Hearing& hearing, const std::vector<MeetingTimeline::Entry>& entries, Date startedAt);
    static Headings headed(const std::vector<MeetingTimeline::Entry>& entries, const std::vector<Hearing>& hearing,
                           const MeetingRecord& record);
    static MeetingRecord withHeld(const std::vector<MeetingSegment>& held, const MeetingRecord& record);
    static std::string inProgress(const std::vector<std::string>& held, std::string_view guess);
    static std::string unfinished(const std::vector<CallLanguageFollow::Timed>& said, std::string_view guess,
                                  std::optional<double> guessStart,
                                  const std::vector<CallLanguageFollow::Timed>& finished, double through);
    static bool isFinished(const CallLanguageFollow::Timed& word,
                           const std::vector<CallLanguageFollow::Timed>& finished, double through);
    static int64_t covered(const std::vector<std::string>& guess, const std::vector<std::string>& finished);
};

}  // namespace corvane
