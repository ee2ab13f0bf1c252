#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CallNotes/CallNotesChecks.hpp"
#include "MeetingStore/MeetingDraft.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/NumberedTranscript.hpp"
#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {

// Who was on a call, as a model is told about it: the invited people's names, how many voices the
// other side was told apart into, and whether it was a meeting in the room. It also reads a name a
// model wrote as a to-do's owner into one of the names notes may show, so an owner is never a
// name nobody was invited under.
class MeetingPeople {
public:
    using Turn = NumberedTranscript::Turn;

    static constexpr std::string_view everyone = "Everyone";
    // How many invited names the people line lists.
    static constexpr size_t listed = 12;

    // First words of a numbered voice as a model may write it ("persona 2").
    static const std::set<std::string>& person();
    // Folded owner answers that mean everybody.
    static const std::set<std::string>& everyoneWords();

    MeetingPeople() = default;
    // Cleans the names: trimmed; empty ones, e-mail addresses and room codes dropped; a name that
    // folds like an earlier one dropped.
    MeetingPeople(const std::vector<std::string>& others, int64_t voices, bool inPerson);
    explicit MeetingPeople(const MeetingRecord& record);

    const std::vector<std::string>& others() const { return others_; }
    int64_t voices() const { return voices_; }
    bool inPerson() const { return inPerson_; }

    // The other side is one unnamed "Them".
    bool callsThem() const;
    std::optional<std::string> oneToOne() const;
    std::vector<std::string> voiceLabels() const;
    std::string voiceRange() const;
    // The one line every notes prompt carries about the people.
    std::string promptLine() const;
    // The names an owner check may answer with: "You" (not in the room), the first `invited`
    // invited names, the voice labels.
    std::vector<std::string> names(size_t invited) const;

    // Runs of letters, numbers, "-" and "'"; everything else separates; case kept.
    static std::vector<std::string> words(std::string_view text);
    // The owner a model's answer names, or none.
    std::optional<std::string> owner(std::string_view answer) const;
    // Whether the name speaks or is spoken of in these turns.
    bool isHeard(std::string_view name, const std::vector<Turn>& turns) const;

    bool operator==(const MeetingPeople&) const = default;

private:
    std::vector<std::string> others_;
    int64_t voices_ = 0;
    bool inPerson_ = false;
};

// The checked, merged items of one call's notes. Every item cites at least one turn the model was
// shown in the very request that gave it; repeats across parts fold into the item kept first. The
// writer adds each part's draft, lets the ledger choose and settle the one-letter checks, then
// reads out the fact list and the finished notes.
class MeetingLedger {
public:
    using Turn = NumberedTranscript::Turn;
    using Item = MeetingNotes::Item;
    using Answers = std::map<int64_t, CallNotesChecks::Answer>;

    struct Tally {
        int64_t kept = 0;
        int64_t dropped = 0;
        bool operator==(const Tally&) const = default;
    };
    struct Settled {
        int64_t yes = 0;
        int64_t no = 0;
        int64_t unasked = 0;
        bool operator==(const Settled&) const = default;
    };
    // The numbered facts the wrap-up request is given, "F1 [decision] …".
    struct FactList {
        std::vector<Item> items;
        std::string text;
        std::set<int64_t> topics;

        // "F3", "f3." and "3" read 3 when there is such a fact.
        std::optional<int64_t> number(std::string_view label) const;
        std::optional<Item> item(std::string_view label) const;

        bool operator==(const FactList&) const = default;
    };

    explicit MeetingLedger(const MeetingRecord& record);
    MeetingLedger(NumberedTranscript transcript, MeetingPeople people);

    const NumberedTranscript& transcript() const { return transcript_; }
    const MeetingPeople& people() const { return people_; }
    const std::vector<Item>& todos() const { return todos_; }
    const std::vector<Item>& decisions() const { return decisions_; }
    const std::vector<Item>& questions() const { return questions_; }
    const std::vector<Item>& topics() const { return topics_; }

    // Merging part drafts.
    Tally add(const MeetingDraft& draft, const std::set<int64_t>& shown);
    // The cited turns that were shown and exist, ascending, once each.
    std::vector<int64_t> sources(const std::vector<std::string>& labels, const std::set<int64_t>& shown) const;
    std::optional<Item> checked(const MeetingDraft::Todo& todo, const std::set<int64_t>& shown) const;
    // Whether a to-do only tells what someone explained to the meeting ("Ana explains the plan").
    bool tellsTheMeeting(std::string_view text, const std::vector<Turn>& turns) const;
    static bool asksAgain(const Item& a, const Item& b);
    static bool saysMore(std::string_view text, std::string_view than);
    static const std::set<std::string>& tellingWords();
    // Every decision the shown turns say in so many words ("we decided …") that no decision holds
    // yet, as a decision citing its turn; how many were added.
    size_t addSpokenDecisions(const std::set<int64_t>& shown);
    // Whether the lines around a to-do say its owner: the owner takes it on, or is asked by name.
    bool ownerIsSaid(const Item& todo) const;
    // Whether a line a decision cites says it was decided.
    bool decisionIsSaid(const Item& decision) const;

    // Checks and settling. A list must not change between choosing its checks and settling them.
    std::vector<CallNotesChecks::Owner> ownerChecks(size_t limit) const;
    std::vector<CallNotesChecks::Todo> todoChecks(size_t limit) const;
    std::vector<CallNotesChecks::Decision> decisionChecks(size_t limit) const;
    std::vector<CallNotesChecks::Question> questionChecks(size_t limit) const;
    Settled settleOwners(const Answers& answers);
    Settled settleTodos(const Answers& answers);
    Settled settleDecisions(const Answers& answers);
    Settled settleQuestions(const Answers& answers);

    // Read-out.
    FactList factList(size_t limit) const;
    std::vector<Item> keyPoints(const std::vector<MeetingDraft::Fact>& points, const FactList& facts) const;
    static std::vector<Item> standIns(const std::vector<Item>& items, const std::vector<Item>& besides, size_t limit);
    // The first `limit` sentences of a cleaned text, on the root locale's sentence boundaries.
    static std::string sentences(std::string_view text, size_t limit);
    MeetingNotes notes(const std::optional<std::string>& summary, const std::optional<std::vector<Item>>& keyPoints,
                       std::vector<MeetingNotes::Topic> topics, std::vector<MeetingNotes::Word> words) const;
    std::pair<std::vector<MeetingNotes::Topic>, Tally> checked(const std::vector<OnlineNotes::Draft::Topic>& topics,
                                                               const std::set<int64_t>& shown, size_t limit,
                                                               size_t pointLimit) const;
    std::vector<MeetingNotes::Word> checked(const std::vector<OnlineNotes::Draft::Word>& words,
                                            const std::set<int64_t>& shown, size_t limit) const;

    // Dues and names in the transcript.
    static const std::set<std::string>& timeWords();
    // A due that names a time and whose every meaningful word is said in the turns.
    static bool isSaid(std::string_view due, const std::vector<Turn>& turns);
    // Every word the turns say, folded for case and diacritics.
    static std::set<std::string> heardWords(const std::vector<Turn>& turns);
    // A capitalised word said in the middle of a sentence of the turns, so a name.
    static bool isNameSaid(std::string_view word, const std::vector<Turn>& turns);

    bool operator==(const MeetingLedger&) const = default;

private:
    std::vector<Turn> nearby(const std::vector<int64_t>& numbers) const;
    // Whether every cited turn only checks the call itself (sound, microphone, screen).
    bool onlyCallChecks(const std::vector<int64_t>& cited) const;
    std::optional<std::string> owners(const std::vector<std::string>& names, const std::vector<Turn>& turns) const;
    std::optional<double> startOf(const std::vector<int64_t>& sources) const;
    MeetingNotes checkedNotes() const;
    static std::vector<size_t> timeOrder(const std::vector<Item>& items);

    NumberedTranscript transcript_;
    MeetingPeople people_;
    std::vector<Item> todos_;
    std::vector<Item> decisions_;
    std::vector<Item> questions_;
    std::vector<Item> topics_;
};

}  // namespace corvane
