#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {

class MeetingPeople;

// The second look at single items of a call's notes: one short model request per item, showing
// only the lines it came from and asking for one letter, word or name. The items and their lines
// are chosen by the ledger; here are the texts, the prompts and the readers of the replies, which
// never take a reply as free text: the first word decides, anything unknown is unclear.
struct CallNotesChecks {
    using Turn = NumberedTranscript::Turn;

    struct Owner {
        int64_t index = 0;
        std::string task;
        std::string owner;
        std::vector<Turn> lines;
        bool operator==(const Owner&) const = default;
    };
    struct Todo {
        int64_t index = 0;
        std::string task;
        std::vector<Turn> lines;
        bool operator==(const Todo&) const = default;
    };
    struct Decision {
        int64_t index = 0;
        std::string decision;
        std::vector<Turn> lines;
        bool operator==(const Decision&) const = default;
    };
    struct Question {
        int64_t index = 0;
        std::string question;
        std::vector<Turn> lines;
        bool operator==(const Question&) const = default;
    };

    enum class Answer { yes, no, unclear };

    static constexpr size_t limit = 8;
    static constexpr size_t ownerLimit = 16;
    static constexpr size_t todoLimit = 16;
    static constexpr size_t decisionLimit = 12;
    static constexpr int64_t reach = 3;
    static constexpr size_t windowLimit = 3000;

    static const std::string& whoInstructions();
    static const std::string& takenOnInstructions();
    static const std::string& todoInstructions();
    static const std::string& decisionInstructions();
    static const std::string& questionInstructions();

    static std::string whoPrompt(const Owner& item, const MeetingPeople& people);
    static std::string takenOnPrompt(const Owner& item, const MeetingPeople& people);
    static std::string todoPrompt(const Todo& item, const MeetingPeople& people);
    static std::string decisionPrompt(const Decision& item, const MeetingPeople& people);
    static std::string prompt(const Question& item);

    // The turns as "[S12 4:05 You] text" lines, their texts fitted to the budget together.
    static std::string transcript(const std::vector<Turn>& turns, size_t limit);
    // The same texts, the longest cut in their middles to one common length so that all fit.
    static std::vector<std::string> fitted(const std::vector<std::string>& texts, size_t limit);

    // The readers' word sets, folded.
    static const std::set<std::string>& leadWords();
    static const std::set<std::string>& yesWords();
    static const std::set<std::string>& noWords();
    static const std::set<std::string>& nobodyWords();
    // A reply's folded words without its leading "Answer:"-like words.
    static std::vector<std::string> answerWords(std::string_view reply);

    // A yes-or-no reply.
    static Answer reply(std::string_view reply);
    // An A-or-B reply: A is yes, B is no.
    static Answer choice(std::string_view reply);
    // An A-to-D reply: A is yes, B, C and D are no.
    static Answer firstOf(std::string_view reply);
    // A reply naming one person: yes when it names `naming`, no when it names someone else or
    // nobody, unclear otherwise.
    static Answer reply(std::string_view reply, std::string_view naming, const MeetingPeople& among);
};

std::string_view toString(CallNotesChecks::Answer answer);

}  // namespace corvane
