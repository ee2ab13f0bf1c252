#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "MeetingStore/MeetingDraft.hpp"

namespace corvane {

class MeetingLedger;
struct MeetingRecord;

// What the online notes route shares with the pages it writes: the request to the online notes
// service and the kinds of its answers, the limits on both, and the parsed answer.
struct OnlineNotes {
    static constexpr int64_t decisionLimit = 8;
    static constexpr int64_t todoLimit = 15;
    static constexpr int64_t questionLimit = 8;
    static constexpr int64_t keyPointLimit = 5;
    static constexpr int64_t topicLimit = 10;
    static constexpr int64_t pointLimit = 6;
    static constexpr int64_t topicTodoLimit = 25;
    static constexpr int64_t wordLimit = 5;
    static constexpr std::string_view topicsShape = "topics";
    // The most UTF-16 code units a prompt may have; a longer one is never sent.
    static constexpr int64_t promptLimit = 390000;

    // A text's size for the limits: its UTF-16 code units (a character beyond the Basic
    // Multilingual Plane counts two). Malformed UTF-8 counts one unit a byte.
    static int64_t size(std::string_view text);

    // The request body: one compact JSON object with sorted keys, "instructions", "prompt",
    // "shape" (left out when none) and "token". Empty should the writer fail.
    static std::string requestBody(const std::string& token, const std::string& instructions, const std::string& prompt,
                                   const std::optional<std::string>& shape);

    // The kind of answer to one request.
    struct Reply {
        // The service wrote notes: the model's answer as JSON text, and the model as it names it.
        struct Notes {
            std::string text;
            std::optional<std::string> model;
            bool operator==(const Notes&) const = default;
        };
        struct BadToken {
            bool operator==(const BadToken&) const = default;
        };
        struct TooLarge {
            bool operator==(const TooLarge&) const = default;
        };
        // Down, unusable, an unexpected status, or a connection that failed after leaving.
        struct Unavailable {
            bool operator==(const Unavailable&) const = default;
        };
        // The request never left this computer.
        struct Offline {
            bool operator==(const Offline&) const = default;
        };

        std::variant<Notes, BadToken, TooLarge, Unavailable, Offline> value;

        // An HTTP answer: 200 with notes (a string, or an array or object written again as
        // compact JSON), 401, 413, anything else unavailable. Never fails.
        static Reply read(int status, std::string_view body);
        // "notes", "token refused", "too large", "unavailable", "offline".
        std::string_view logName() const;

        bool operator==(const Reply&) const = default;
    };

    // The failures of a request that never left this computer: no network at all, data refused
    // for this program, roaming needed and off, a host name that could not be found, a failed
    // name lookup. Every other failure, a time-out included, left.
    enum class NeverLeft {
        notConnectedToInternet,
        dataNotAllowed,
        internationalRoamingOff,
        cannotFindHost,
        dnsLookupFailed
    };
    // A transport failure, as the client classed it: one of the five, or any other (none).
    static bool neverLeft(std::optional<NeverLeft> failure) { return failure.has_value(); }

    // The maker phrase of the model that wrote online notes, by its lower-cased name: "Google's
    // Gemini" when the service named no model; none for a model of an unknown maker.
    static std::optional<std::string> maker(const std::optional<std::string>& model);

    // One answer of the online service, read leniently and not yet judged: sources stay as the
    // model wrote them until the ledger resolves them against the call's turns.
    struct Draft {
        struct Point {
            std::string text;
            bool decision = false;
            std::vector<std::string> sources;
            bool operator==(const Point&) const = default;
        };
        struct Topic {
            std::string title;
            std::string gist;
            std::vector<Point> points;
            bool operator==(const Topic&) const = default;
        };
        struct Word {
            std::vector<std::string> heard;
            std::string best;
            std::vector<std::string> sources;
            bool operator==(const Word&) const = default;
        };

        std::string summary;
        MeetingDraft lines;  // decisions, to-dos and open questions; its topics stay empty
        std::vector<MeetingDraft::Fact> keyPoints;
        std::string title;
        bool byTopic = false;
        std::vector<Topic> topics;
        std::vector<Word> words;

        bool operator==(const Draft&) const = default;
    };

    // Reads a notes answer leniently: the object between the text's first "{" and last "}", when
    // it has one of the keys of notes; texts from numbers, wrong kinds skipped, missing keys empty.
    // None when the text holds no notes object.
    static std::optional<Draft> parse(std::string_view text);

    // A draft as the call's notes, with the items kept and dropped (OnlineNotesAssembly.hpp).
    struct Assembled;
    // Through a fresh ledger of the call's numbered transcript and people. Never fails.
    static Assembled notes(const Draft& draft, const MeetingRecord& record);
    // Through `ledger`, which holds no items yet.
    static Assembled notes(const Draft& draft, MeetingLedger ledger);
};

}  // namespace corvane
