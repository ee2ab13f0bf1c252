#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Meetings/MeetingDraft.hpp"

namespace corvane {

// What the online notes route shares with the pages it writes.
struct CloudNotes {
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
};

}  // namespace corvane
