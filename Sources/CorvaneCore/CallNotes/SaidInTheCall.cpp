/*
 * Tests what was drawn from a call against the words spoken in it: who took a task on, whether a
 * line only states something, whether a decision was voiced, and whether two tasks are one.
 * Phrases are looked up in a padded key, while likeness is judged by sets of short stems and the
 * share they have in common. spokenDecision works differently: it searches the lowered text
 * itself, so that it can hand back the speaker's own words. No state is kept beyond the fixed word
 * lists.
 */
#include "CallNotes/SaidInTheCall.hpp"

#include <algorithm>
#include <cctype>

#include "CallNotes/MeetingLedger.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {
namespace saidrules {

std::string padded(std::string_view text) { return " " + MeetingText::key(text) + " "; }

bool holdsAny(const std::string& paddedKey, const std::vector<std::string>& phrases) {
    return std::any_of(phrases.begin(), phrases.end(),
                       [&](const std::string& phrase) { return paddedKey.find(phrase) != std::string::npos; });
}

// Words long enough to count as meaningful that still name no task.
const std::set<std::string>& linkWords() {
    static const std::set<std::string> words{
        "that",  "this",  "with", "will", "have", "from", "before", "after",  "about", "then",  "them",   "they",
        "their", "there", "what", "when", "your", "next", "some",   "also",   "just",  "into",  "over",   "been",
        "were",  "here",  "good", "well", "okay", "sure", "thanks", "please", "could", "would", "should", "shall"};
    return words;
}

// Meaningful words cut to five characters without a plural "s": "calls" and "call" are one stem.
std::set<std::string> taskStems(std::string_view text) {
    std::set<std::string> made;
    for (auto word : MeetingText::meaningfulWords(text)) {
        // Tested before the word is cut, since the list holds whole words; "thanks" would no
        // longer match as "thank".
        if (linkWords().contains(word)) continue;
        // The "s" goes before the cut: "calls" becomes "call", while "gloves" becomes "glove".
        // Words of four letters or fewer keep theirs.
        if (word.size() > 4 && word.back() == 's') word.pop_back();
        made.insert(word.substr(0, std::min<size_t>(word.size(), 5)));
    }
    return made;
}

// One stem in common is enough, so callers pair this with a test of what the line does.
bool sharesTask(const std::set<std::string>& task, std::string_view text) {
    const auto line = taskStems(text);
    return std::any_of(task.begin(), task.end(), [&](const std::string& stem) { return line.contains(stem); });
}

// Asking somebody to do something, or saying it will be done.
bool asksOrPromises(const std::string& paddedKey) {
    static const std::vector<std::string> phrases{" will ",    " ll ",        " please ",    " let us ",   " let s ",
                                                  " need to ", " have to ",   " must ",      " should ",   " going to ",
                                                  " can you ", " could you ", " would you ", " will you ", " puedes ",
                                                  " podrias ", " vas a ",     " por favor "};
    return holdsAny(paddedKey, phrases);
}

// Taking a task on in the first person.
bool takesOn(const std::string& paddedKey) {
    static const std::vector<std::string> phrases{
        " i will ",  " i ll ",       " i can ",     " i am going to ", " i m going to ", " i shall ", " let me ",
        " will do ", " i am on it ", " i m on it ", " yo me encargo ", " lo hago ",      " voy a "};
    return holdsAny(paddedKey, phrases);
}

// Saying yes to what was just asked.
bool agrees(const std::string& paddedKey) {
    static const std::vector<std::string> openings{" sure ",       " yes ",     " ok ",   " okay ",  " of course ",
                                                   " no problem ", " will do ", " vale ", " claro ", " si "};
    // Looks only at the start of the line: a "yes" further in may belong to something else.
    return std::any_of(openings.begin(), openings.end(),
                       [&](const std::string& word) { return paddedKey.rfind(word, 0) == 0; });
}

// The words of a person's name that a line would say: "Dana Fox" is "dana" and "fox".
std::vector<std::string> nameWords(std::string_view owner) {
    std::vector<std::string> made;
    for (auto& word : MeetingPeople::words(text::folded(owner)))
        if (text::length(word) >= 3) made.push_back(std::move(word));
    return made;
}

// One part of the name is enough, but it has to be a whole word of the line.
bool names(std::string_view text, const std::vector<std::string>& wanted) {
    if (wanted.empty()) return false;
    const auto words = MeetingPeople::words(text::folded(text));
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& name) {
        return std::find(words.begin(), words.end(), name) != words.end();
    });
}

// The phrases that say a decision outright, lower case, each with what the decision may start with
// when its clause is an infinitive ("we decided to hire Ana" is "Decided to hire Ana").
struct Phrase {
    std::string_view words;
    std::string_view verb;
};
// These keep their apostrophes, unlike the padded lists, because spokenDecision searches the
// lowered text and not its key. The first entry that yields a clause wins, wherever it stands in
// the text.
constexpr Phrase kDecided[] = {
    {"we have decided", "Decided"}, {"we've decided", "Decided"}, {"we decided", "Decided"},
    {"we have agreed", "Agreed"},   {"we've agreed", "Agreed"},   {"we agreed", "Agreed"},
    {"it's decided", "Decided"},    {"it is decided", "Decided"}, {"we settled on", "Settled on"},
    {"decidimos", "Decidido"},      {"acordamos", "Acordado"},
};

// Changes the text byte for byte and keeps its length, so a position found in the result also fits
// the original.
std::string asciiLower(std::string_view text) {
    std::string made(text);
    std::transform(made.begin(), made.end(), made.begin(), [](unsigned char c) { return std::tolower(c); });
    return made;
}

// Checks the left side only, so that a phrase is not picked up from the tail of a longer word.
bool startsWord(const std::string& lower, size_t at) {
    return at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
}

// The specific days and times a to-do may name: a word like "may" or "day" is too common to judge by.
const std::set<std::string>& dayWords() {
    // Written without accents ("manana", "sabado"), as they are compared with folded words.
    static const std::set<std::string> words{
        "today",    "tonight", "tomorrow",  "monday",  "tuesday",  "wednesday", "thursday", "friday",
        "saturday", "sunday",  "weekend",   "january", "february", "march",     "april",    "june",
        "july",     "august",  "september", "october", "november", "december",  "hoy",      "manana",
        "lunes",    "martes",  "miercoles", "jueves",  "viernes",  "sabado",    "domingo",  "finde"};
    return words;
}

}  // namespace saidrules
}  // namespace

bool SaidInTheCall::isCallCheck(std::string_view text) {
    static const std::vector<std::string> phrases{
        " hear me ",         " hear you ",          " hear us ",         " my microphone ",
        " my mic ",          " the microphone ",    " your microphone ", " your mic ",
        " on mute ",         " you re muted ",      " you are muted ",   " i m muted ",
        " unmute ",          " sound check ",       " mic check ",       " see my screen ",
        " share my screen ", " sharing my screen ", " me oyes ",         " me escuchas ",
        " mi micro ",        " el micro "};
    return saidrules::holdsAny(saidrules::padded(text), phrases);
}

// True in three cases: the owner takes the task on in a line that shares a stem with it, the owner
// answers a request for it made just before, or a line about the task names the owner while asking
// or promising. For the task "Call the plumber", "Can you call the plumber?" followed by "Sure"
// from the owner is enough, though "Sure" shares no stem.
bool SaidInTheCall::ownerSaid(std::string_view task, std::string_view owner, const std::vector<Turn>& turns) {
    const auto wanted = saidrules::taskStems(task);
    if (wanted.empty() || owner.empty()) return false;
    const bool you = owner == "You";
    // For "You" the list stays empty, so the case of being named can't apply and only the user's
    // own lines count.
    const auto ownerNames = you ? std::vector<std::string>{} : saidrules::nameWords(owner);
    for (size_t i = 0; i < turns.size(); ++i) {
        const auto& turn = turns[i];
        const auto key = saidrules::padded(turn.text);
        const bool shares = saidrules::sharesTask(wanted, turn.text);
        // The line just before, when it asked for this task: "Dana, can you …?" "Sure, I will."
        const bool asked = i > 0 && turns[i - 1].id + 1 == turn.id &&
                           saidrules::sharesTask(wanted, turns[i - 1].text) &&
                           saidrules::asksOrPromises(saidrules::padded(turns[i - 1].text));
        const bool byOwner = you ? turn.speaker == MeetingSpeaker::me : turn.label == owner;
        // A bare "yes" counts only as the answer to such a request; taking on in the first person
        // also counts in a line that shares the task's words.
        if (byOwner && (shares || asked) && (saidrules::takesOn(key) || (asked && saidrules::agrees(key)))) return true;
        // Anyone may say this line, the owner included, so the speaker isn't looked at.
        if (shares && saidrules::names(turn.text, ownerNames) && saidrules::asksOrPromises(key)) return true;
    }
    return false;
}

// True only if each cited line passes all the tests below; one line that asks, promises or holds
// the task's verb is enough for false. With no cited lines there is nothing to judge, and the
// answer is false.
bool SaidInTheCall::onlyStated(std::string_view task, const std::vector<Turn>& cited, const std::vector<Turn>& around) {
    const auto wanted = saidrules::taskStems(task);
    if (wanted.empty() || cited.empty()) return false;
    // The task's own verb, as an instruction starts with it: "Call" of "Call the plumber".
    const auto key = MeetingText::key(task);
    // A one-word task has no space, and substr then takes the whole key.
    const auto verb = saidrules::taskStems(key.substr(0, key.find(' ')));
    // A first word that is a link word or not a meaningful one leaves no stem to look for, so
    // nothing is claimed.
    if (verb.size() != 1) return false;
    for (const auto& turn : cited) {
        // The task is the line in other words: at least three in four of its words are the line's.
        const auto line = saidrules::taskStems(turn.text);
        const auto shared =
            std::count_if(wanted.begin(), wanted.end(), [&](const auto& s) { return line.contains(s); });
        // Whole numbers avoid rounding. Of four stems three must be in the line (12 >= 12); of
        // three, all three, since 2 * 4 is less than 3 * 3.
        if (static_cast<size_t>(shared) * 4 < wanted.size() * 3) return false;
        // "Everyone brings gloves" says what to do; "the plumber comes" does not say to call him.
        if (line.contains(*verb.begin())) return false;
        if (saidrules::asksOrPromises(saidrules::padded(turn.text))) return false;
        // A statement right after a request may be the answer to it, so it doesn't count as merely
        // stated. Only the turn with the id just before is looked at.
        for (const auto& other : around)
            if (other.id + 1 == turn.id && saidrules::asksOrPromises(saidrules::padded(other.text))) return false;
    }
    return true;
}

// Finds a decision phrase, takes what follows it as the clause and shapes that into a line of its
// own. A phrase that doesn't work out passes the search on to the next entry, and if none does the
// result is empty.
std::optional<std::string> SaidInTheCall::spokenDecision(std::string_view text) {
    const auto lower = saidrules::asciiLower(text);
    for (const auto& phrase : saidrules::kDecided) {
        size_t at = lower.find(phrase.words);
        while (at != std::string::npos && !saidrules::startsWord(lower, at)) at = lower.find(phrase.words, at + 1);
        if (at == std::string::npos) continue;
        // "Have we decided …?" asks; it decides nothing.
        const auto before = lower.substr(0, at);
        if (before.ends_with("have ") || before.ends_with("did ") || before.ends_with("if ")) continue;
        // Cut from the original text rather than the lowered copy, so that names keep their
        // capitals.
        std::string clause(text.substr(at + phrase.words.size()));
        // The clause runs to the end of its sentence.
        for (const char* end : {". ", "! ", "? "})
            if (const auto stop = clause.find(end); stop != std::string::npos) clause.resize(stop);
        clause = MeetingText::line(text::tidy(clause));
        if (clause.ends_with("?")) continue;
        while (!clause.empty() && clause.back() == '!') clause.pop_back();
        // Kept in step with `clause` below: both lose the same leads, so the later tests on
        // `lowered` hold for `clause` too.
        auto lowered = saidrules::asciiLower(clause);
        for (std::string_view lead : {", ", "that ", "on ", "que "})
            if (lowered.starts_with(lead)) {
                clause.erase(0, lead.size());
                lowered.erase(0, lead.size());
            }
        // A single word is too little to stand as a decision. The test also stops an empty clause
        // before clause[0] is touched.
        if (clause.find(' ') == std::string::npos) continue;
        // "to hire Ana" can't stand alone, so it takes the verb: "Decided to hire Ana". Other
        // clauses only get a capital: "that the plumber comes" becomes "The plumber comes".
        if (lowered.starts_with("to ")) return std::string(phrase.verb) + " " + clause;
        clause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clause[0])));
        return clause;
    }
    return std::nullopt;
}

bool SaidInTheCall::saysDecided(std::string_view item, std::string_view text) {
    const auto decided = spokenDecision(text);
    if (!decided) return false;
    const auto wanted = saidrules::taskStems(item);
    const auto said = saidrules::taskStems(*decided);
    const auto shared = std::count_if(wanted.begin(), wanted.end(), [&](const auto& s) { return said.contains(s); });
    // At least half of the smaller set must be shared: with four stems against three, two are
    // enough (4 >= 3) and one is not. The test for more than zero matters when either set is
    // empty, as 0 >= 0 would hold.
    return shared > 0 && static_cast<size_t>(shared) * 2 >= std::min(wanted.size(), said.size());
}

// Days are left out first, so the same task named for two different days still counts as one.
bool SaidInTheCall::sameTask(std::string_view a, std::string_view b) {
    auto withoutTimes = [](std::set<std::string> stems) {
        std::erase_if(stems, [](const std::string& stem) {
            // Compared by prefix because stems are cut: "tomorrow" has become "tomor", and "lunes"
            // has become "lune".
            return std::any_of(saidrules::dayWords().begin(), saidrules::dayWords().end(),
                               [&](const std::string& day) { return day.starts_with(stem); });
        });
        return stems;
    };
    const auto first = withoutTimes(saidrules::taskStems(a));
    const auto second = withoutTimes(saidrules::taskStems(b));
    // Nothing but days, or no meaningful words at all, gives no ground to call two tasks the same.
    if (first.empty() || second.empty()) return false;
    // Tasks naming different numbers are different tasks, whatever else they share.
    auto numbers = [](const std::set<std::string>& stems) {
        std::set<std::string> made;
        for (const auto& stem : stems)
            if (std::any_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c); }))
                made.insert(stem);
        return made;
    };
    // The sets must be equal, so a task with a number also differs from one without.
    if (numbers(first) != numbers(second)) return false;
    const auto& smaller = first.size() <= second.size() ? first : second;
    const auto& larger = first.size() <= second.size() ? second : first;
    const auto shared =
        std::count_if(smaller.begin(), smaller.end(), [&](const auto& s) { return larger.contains(s); });
    // Measured against the smaller set, so a longer wording of the same task still matches. Up to
    // three stems must all be shared; of four, three are enough.
    return static_cast<double>(shared) >= 0.75 * static_cast<double>(smaller.size());
}

// Compares whole folded words, not stems, so a day counts as said only if that very word was
// heard. The result follows the order of the task's words, and a task without day words gives an
// empty list.
std::vector<std::string> SaidInTheCall::unsaidTimes(std::string_view task, const std::vector<Turn>& turns) {
    const auto heard = MeetingLedger::heardWords(turns);
    std::vector<std::string> unsaid;
    for (auto& word : MeetingPeople::words(text::folded(task)))
        if (saidrules::dayWords().contains(word) && !heard.contains(word)) unsaid.push_back(std::move(word));
    return unsaid;
}

}  // namespace corvane
