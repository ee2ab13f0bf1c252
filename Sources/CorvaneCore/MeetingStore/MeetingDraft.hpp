#pragma once

#include <string>
#include <vector>

namespace corvane {

// The notes of one transcript part (or a whole call) exactly as a model answered them, before any
// check: every entry names the turns it claims to come from ("S12") as the model wrote them. The
// ledger decides what of it is kept.
struct MeetingDraft {
    struct Fact {
        std::string text;
        std::vector<std::string> sources;
        std::string context;  // an open question's surrounding sentence; otherwise usually empty
        bool operator==(const Fact&) const = default;
    };
    struct Todo {
        std::string task;
        std::string owner;                // one name as written, possibly empty
        std::vector<std::string> owners;  // several names as written, possibly empty
        std::string due;                  // in the meeting's words; several dues split by ";"
        std::vector<std::string> sources;
        bool operator==(const Todo&) const = default;
    };

    std::vector<Fact> decisions;
    std::vector<Todo> todos;
    std::vector<Fact> questions;
    std::vector<Fact> topics;

    bool operator==(const MeetingDraft&) const = default;
};

}  // namespace corvane
