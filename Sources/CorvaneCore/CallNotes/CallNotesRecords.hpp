#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "MeetingStore/MeetingDraft.hpp"

namespace corvane {

// The structured answers the local model fills for the notes: the facts of one part of a call and
// the wrap-up. Each record's schema (properties in order, each with its description, every one
// required, list lengths capped) is what the model is shown; an answer is read back by property
// name, and one with a missing property or a property of another type is no answer.
struct CallFact {
    std::string text;
    std::vector<std::string> sources;

    static const nlohmann::ordered_json& schema();
    static std::optional<CallFact> fromJson(const nlohmann::json& value);
    bool operator==(const CallFact&) const = default;
};

struct CallTodo {
    std::string task;
    std::string owner;
    std::string due;
    std::vector<std::string> sources;

    static const nlohmann::ordered_json& schema();
    static std::optional<CallTodo> fromJson(const nlohmann::json& value);
    bool operator==(const CallTodo&) const = default;
};

struct CallPartFacts {
    std::vector<CallFact> decisions;
    std::vector<CallTodo> todos;
    std::vector<CallFact> questions;
    std::vector<CallFact> topics;

    static constexpr const char* name = "CallPartFacts";
    static const nlohmann::ordered_json& schema();
    static std::optional<CallPartFacts> fromJson(const nlohmann::json& value);
    // The answer as the ledger merges it: nothing trimmed, tested or dropped here.
    MeetingDraft draft() const;
    bool operator==(const CallPartFacts&) const = default;
};

struct CallKeyPoint {
    std::string text;
    std::vector<std::string> sources;  // fact IDs such as "F3"

    static const nlohmann::ordered_json& schema();
    static std::optional<CallKeyPoint> fromJson(const nlohmann::json& value);
    bool operator==(const CallKeyPoint&) const = default;
};

struct CallWrapUp {
    std::string purpose;
    std::string outcome;
    std::string title;
    std::vector<CallKeyPoint> keyPoints;

    static constexpr const char* name = "CallWrapUp";
    static const nlohmann::ordered_json& schema();
    static std::optional<CallWrapUp> fromJson(const nlohmann::json& value);
    // Purpose then outcome, each trimmed, the empty ones left out, joined by one space.
    std::string summary() const;
    bool operator==(const CallWrapUp&) const = default;
};

}  // namespace corvane
