/*
 * Turns the drafts a model writes about a call into notes that rest on the call's own numbered
 * turns. Drafted items enter through add, which refuses those that cite no shown turn and folds
 * repeats into the ledger's lists. The check methods then hand out items under their positions in
 * those lists, and the settle methods read the answers by the same positions, so a list may not
 * lose or reorder items in between. checkedNotes, factList, keyPoints and notes read the lists
 * without changing them. MeetingPeople decides which names an answer may stand for, and
 * comparisons mostly use keys, stems or folded words instead of the raw text.
 */
#include "CallNotes/MeetingLedger.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/CallEventMatch.hpp"
#include "CallNotes/MeetingOwners.hpp"
#include "CallNotes/NotesTextTrim.hpp"
#include "CallNotes/SaidInTheCall.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {
namespace ledgerrules {

using Item = MeetingNotes::Item;
using Turn = NumberedTranscript::Turn;

// Folded, trimmed of white space and punctuation: how short answers are compared.
std::string answerForm(std::string_view text) { return notestext::folded(notestext::trimmed(text, true)); }

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

bool hasDigit(std::string_view text) {
    for (auto c : notestext::codePoints(text))
        if (u_isdigit(static_cast<UChar32>(c))) return true;
    return false;
}

// Shared meaningful words over the smaller set; 0 when either text has none.
double overlap(std::string_view a, std::string_view b) {
    const auto first = MeetingText::meaningfulWords(a);
    const auto second = MeetingText::meaningfulWords(b);
    // Also keeps the division below from having a zero under it.
    if (first.empty() || second.empty()) return 0;
    size_t shared = 0;
    for (const auto& word : first) shared += second.contains(word) ? 1 : 0;
    // Dividing by the smaller set lets a short text count as a repeat of a long one: sets of 3 and
    // 8 words sharing 2 give 2 / 3 = 0.67, above the 0.6 that add and checkedNotes ask for.
    return static_cast<double>(shared) / static_cast<double>(std::min(first.size(), second.size()));
}

std::set<std::string> stemSet(std::string_view text) {
    auto made = MeetingText::stems(text, {});
    // The short names join the stems so that two texts which differ only in such a name are not
    // taken for one inside the other.
    for (const auto& name : MeetingText::shortNames(text)) made.insert(name);
    return made;
}

bool includes(const std::set<std::string>& whole, const std::set<std::string>& part) {
    // std::includes needs sorted ranges, which the sets give. An empty part is included in
    // everything, so callers rule out empty sets first.
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

bool shareSource(const Item& a, const Item& b) {
    for (auto source : a.sources)
        if (std::find(b.sources.begin(), b.sources.end(), source) != b.sources.end()) return true;
    return false;
}

// Items citing lines at most two turns apart.
bool near(const Item& a, const Item& b) {
    // One close pair is enough, however far apart the other cited lines are: turns 4 and 6 are
    // near, 4 and 7 are not.
    for (auto x : a.sources)
        for (auto y : b.sources)
            if (x - y <= 2 && y - x <= 2) return true;
    return false;
}

// Text A says nothing text B does not: every stem of A is one of B, or all but one and the shared
// stems make at least 80 % of B's.
bool covered(std::string_view a, std::string_view b) {
    const auto stemsA = MeetingText::stems(a, {});
    const auto stemsB = MeetingText::stems(b, {});
    if (stemsA.empty() || stemsB.empty()) return false;
    size_t shared = 0;
    for (const auto& stem : stemsA) shared += stemsB.contains(stem) ? 1 : 0;
    // With 5 stems in each text and 4 shared, one is missing and 4 reaches 0.8 * 5, so A is
    // covered. Had B 6 stems, 4 would fall short of 4.8. The test is one-sided: a short A can be
    // covered by a long B and not the other way round.
    const size_t missing = stemsA.size() - shared;
    if (missing == 0) return true;
    return missing == 1 && static_cast<double>(shared) >= 0.8 * static_cast<double>(stemsB.size());
}

template <typename T>
std::vector<T> byTime(std::vector<T> items) {
    // An item without a time sorts as if at 0, so ahead of the timed ones. The sort is stable, so
    // items with equal times keep the order in which they were added.
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return a.at.value_or(0) < b.at.value_or(0); });
    return items;
}

// " a b c ": the folded words of a text, padded so that a search matches whole words only.
std::string paddedWords(std::string_view text) {
    return " " + joined(MeetingPeople::words(notestext::folded(text)), " ") + " ";
}

// Takes ASCII digits only, after a plus or minus if sign is set. The value is written only on
// success, so a caller's variable keeps what it held when the text is refused.
bool isWholeNumber(std::string_view text, bool sign, int64_t& value) {
    size_t at = 0;
    bool negative = false;
    if (sign && !text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        at = 1;
    }
    // Refuses an empty text and a sign with nothing after it. At most 15 digits keep the sum below
    // well within int64_t.
    if (at >= text.size() || text.size() - at > 15) return false;
    int64_t made = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        made = made * 10 + (text[at] - '0');
    }
    value = negative ? -made : made;
    return true;
}

// Whether a turn, as its key, asks for something or promises it: only such a turn is a to-do in its
// own words.
bool asksOrPromises(const std::string& key) {
    static const std::vector<std::string> words{" will ",    " ll ",      " please ", " let us ", " let s ",
                                                " need to ", " have to ", " must ",   " should ", " going to "};
    // The padding lets a listed word match as the first or last of the key, while the blanks
    // inside the entries keep " will " from matching in "willing".
    const auto padded = " " + key + " ";
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return padded.find(word) != std::string::npos; });
}

// Whether a to-do's text is only whole turns given back as they were said, one or a few in a row,
// none of them asking for anything or promising it: a small model lists the transcript's lines so.
bool givesTurnsBack(const std::string& textKey, const std::vector<NumberedTranscript::Turn>& around) {
    if (textKey.empty()) return false;
    for (size_t i = 0; i < around.size(); ++i) {
        std::string joined;
        bool asks = false;
        // Testing j == i first keeps around[j - 1] from being read at index 0. The id test stops
        // the run at a gap, so only turns that followed one another are joined.
        for (size_t j = i; j < around.size() && (j == i || around[j].id == around[j - 1].id + 1); ++j) {
            const auto key = MeetingText::key(around[j].text);
            joined += (joined.empty() ? "" : " ") + key;
            asks = asks || asksOrPromises(key);
            // With turns keyed "we met on site" and "it went well", the text "we met on site it
            // went well" matches at the second turn. The answer is then true only if no turn of
            // that run asked or promised.
            if (joined == textKey) return !asks;
            // Adding turns only makes the joined text longer, so no later turn can bring a match
            // from this start.
            if (joined.size() > textKey.size()) break;
        }
    }
    return false;
}

}  // namespace ledgerrules
}  // namespace

// MARK: people

const std::set<std::string>& MeetingPeople::person() {
    // Folded forms, since owner looks up folded words here to read answers such as "Person 2".
    static const std::set<std::string> words{"person", "persona"};
    return words;
}

const std::set<std::string>& MeetingPeople::everyoneWords() {
    // Entries are in answerForm, lower case and without accents, and are compared with a whole
    // answer: "all of us" matches, "all of us here" does not.
    static const std::set<std::string> words{
        "everyone",      "everybody",      "all",  "all of us", "todos",  "todas",
        "todo el mundo", "todos nosotros", "tots", "totes",     "tothom", "tous",
        "toutes",        "tout le monde",  "alle", "tutti",     "tutte",  "todo mundo"};
    return words;
}

namespace {
namespace ledgerrules {

const std::set<std::string>& youWords() {
    static const std::set<std::string> words{"you", "tu", "usted", "vos"};
    return words;
}

const std::set<std::string>& nobodyOwners() {
    static const std::set<std::string> words{
        "unassigned", "nobody", "none",        "no one",      "noone",     "n/a",        "na",        "unknown",
        "tbd",        "them",   "they",        "someone",     "somebody",  "everyone",   "everybody", "all",
        "the team",   "team",   "sin asignar", "no asignado", "nadie",     "ninguno",    "ninguna",   "alguien",
        "todos",      "ellos",  "ellas",       "equipo",      "el equipo", "desconocido"};
    return words;
}

}  // namespace ledgerrules
}  // namespace

MeetingPeople::MeetingPeople(const std::vector<std::string>& others, int64_t voices, bool inPerson)
    : voices_(voices), inPerson_(inPerson) {
    std::set<std::string> seen;
    for (const auto& given : others) {
        // One line whatever the calendar holds: a name is put into prompts as it stands.
        auto name = text::tidy(given);
        // A name left out here also does not count in others_.size(), and a size of exactly one is
        // what lets the other side be called by name.
        if (name.empty() || name.find('@') != std::string::npos || CallEventMatch::looksLikeACode(name)) continue;
        // Compared without case or accents, so "Anna" and "ANNA" are one person, in the spelling
        // that came first. The order of the list is kept; names and promptLine cut it from the
        // front.
        if (!seen.insert(notestext::folded(name)).second) continue;
        others_.push_back(std::move(name));
    }
}

namespace {
namespace ledgerrules {

// Counts the distinct numbers among the other side's lines once echoes are removed. The count
// becomes voices_, which sets the labels "Person 1" and up.
int64_t toldApart(const MeetingRecord& record, bool inPerson) {
    // Only a call trusts the event here: in a meeting in the room, voices are counted even if the
    // event lists one to one.
    if (!inPerson && record.event && record.event->oneToOne()) return 0;
    std::set<int64_t> numbers;
    for (const auto& line : MeetingEcho::removingEchoes(record.segments))
        // Voice 0 is the other side as a whole, not a voice told apart.
        if (line.speaker == MeetingSpeaker::them && line.person && *line.person != MeetingRecord::otherSide)
            numbers.insert(*line.person);
    const auto count = static_cast<int64_t>(numbers.size());
    // A single voice has nobody to be told apart from, so it counts as 0. For people built from a
    // record, voices_ is thus 0 or at least 2, and the rest of the class tests for fewer than 2.
    return count < 2 ? 0 : count;
}

}  // namespace ledgerrules
}  // namespace

MeetingPeople::MeetingPeople(const MeetingRecord& record)
    : MeetingPeople(record.event ? record.event->attendees : std::vector<std::string>{},
                    ledgerrules::toldApart(record, record.appId == OngoingCall::inPersonAppId),
                    record.appId == OngoingCall::inPersonAppId) {}

// True with no known names as well as with several: only exactly one name, or at least two voices
// told apart, gives the other side a better label than "Them".
bool MeetingPeople::callsThem() const { return !inPerson_ && others_.size() != 1 && voices_ < 2; }

std::optional<std::string> MeetingPeople::oneToOne() const {
    // Looks at the names alone, so it can answer for a meeting in the room too.
    if (others_.size() == 1) return others_.front();
    return std::nullopt;
}

std::vector<std::string> MeetingPeople::voiceLabels() const {
    std::vector<std::string> labels;
    if (voices_ < 2) return labels;
    // Numbered from 1 and spelt exactly as owner returns a voice, because isHeard compares that
    // answer with a turn's label letter by letter.
    for (int64_t n = 1; n <= voices_; ++n) labels.push_back("Person " + std::to_string(n));
    return labels;
}

std::string MeetingPeople::voiceRange() const {
    // Only makes sense from two voices up; promptLine rules out fewer before it asks. Four voices
    // give "Person 1 to Person 4".
    if (voices_ == 2) return "Person 1 and Person 2";
    return "Person 1 to Person " + std::to_string(voices_);
}

std::string MeetingPeople::promptLine() const {
    std::string line;
    if (!inPerson_) {
        // A single known name comes before any count of voices and ends the line here, since the
        // list of invited people below would only repeat it.
        if (others_.size() == 1) return "People on the call: You, and " + others_.front() + " (the other side).";
        if (voices_ < 2)
            line = "People on the call: You, and Them (everyone else on the call).";
        else
            line = "People on the call: You, and " + voiceRange() +
                   " (other voices, told apart by sound only: which invited person each one is, is not known).";
    } else if (voices_ < 2) {
        line =
            "This was a meeting in the room, heard through one microphone. Every line is Someone: who said "
            "what is not known, and nobody here is \"You\".";
    } else {
        line = "This was a meeting in the room, heard through one microphone. People heard: " + voiceRange() +
               " (voices told apart by sound only: which one is the person the notes are for, or which invited "
               "person each one is, is not known). Nobody here is \"You\".";
    }
    if (!others_.empty()) {
        // The smaller of the two sizes keeps the end of the range inside others_ when fewer than
        // listed people are invited.
        std::vector<std::string> shown(others_.begin(),
                                       others_.begin() + static_cast<std::ptrdiff_t>(std::min(listed, others_.size())));
        line += " Invited: " + ledgerrules::joined(shown, ", ") + ".";
    }
    return line;
}

std::vector<std::string> MeetingPeople::names(size_t invited) const {
    std::vector<std::string> made;
    if (!inPerson_) made.emplace_back("You");
    // The limit cuts the invited names only; "You" and the voice labels are added whatever its
    // value.
    for (size_t i = 0; i < others_.size() && i < invited; ++i) made.push_back(others_[i]);
    for (auto& label : voiceLabels()) made.push_back(std::move(label));
    return made;
}

std::vector<std::string> MeetingPeople::words(std::string_view text) {
    std::vector<std::string> made;
    std::vector<char32_t> current;
    for (auto c : notestext::codePoints(text)) {
        // Marks count as part of a word so that an accent stored as its own code point does not
        // split it. Hyphens and apostrophes stay too: "follow-up, o'clock" gives "follow-up" and
        // "o'clock", and timeWords relies on this for "aujourd'hui".
        const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
        if ((mask & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) != 0 || c == '-' || c == '\'') {
            current.push_back(c);
        } else if (!current.empty()) {
            made.push_back(notestext::utf8(current));
            current.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to close it in the loop.
    if (!current.empty()) made.push_back(notestext::utf8(current));
    return made;
}

// Reads an answer as a person in a fixed order: nobody, "You", a numbered voice, then an invited
// name. Gives "You", "Person N", a name as the list spells it, or nothing; only an answer that
// fits several names comes back in its own words.
std::optional<std::string> MeetingPeople::owner(std::string_view answer) const {
    const auto trimmed = notestext::trimmed(answer, true);
    const auto form = notestext::folded(trimmed);
    if (form.empty() || ledgerrules::nobodyOwners().contains(form)) return std::nullopt;
    if (ledgerrules::youWords().contains(form)) {
        // In a meeting in the room no line is known to be the person's own, so "you" points at
        // nobody.
        if (inPerson_) return std::nullopt;
        return std::string("You");
    }
    const auto answerWords = words(form);
    if (answerWords.empty()) return std::nullopt;
    if (answerWords.size() == 2 && person().contains(answerWords[0])) {
        int64_t n = 0;
        if (ledgerrules::isWholeNumber(answerWords[1], true, n)) {
            // A number outside the voices heard gives nobody and is not tried as a name: with 2
            // voices "Person 3" is refused. "Person" followed by something other than a number
            // goes on to the names below.
            if (voices_ >= 2 && n >= 1 && n <= voices_) return "Person " + std::to_string(n);
            return std::nullopt;
        }
    }
    std::vector<const std::string*> matches;
    for (const auto& name : others_) {
        // Each word of the answer must be a whole word of the name, in any order: "anna" fits
        // "Anna Bell", while "anna smith" and "ann" do not.
        const auto nameWords = words(notestext::folded(name));
        const std::set<std::string> known(nameWords.begin(), nameWords.end());
        if (std::all_of(answerWords.begin(), answerWords.end(), [&](const auto& w) { return known.contains(w); }))
            matches.push_back(&name);
    }
    if (matches.size() == 1) return *matches.front();
    // Two people called Anna leave "Anna" undecided, so the answer is kept as given instead of
    // picking one of them.
    if (matches.size() > 1) return trimmed;
    return std::nullopt;
}

bool MeetingPeople::isHeard(std::string_view name, const std::vector<Turn>& turns) const {
    // "You" needs a line the person spoke; being addressed as "you" by someone else does not
    // count.
    if (name == "You")
        return std::any_of(turns.begin(), turns.end(), [](const Turn& t) { return t.speaker == MeetingSpeaker::me; });
    const auto nameWords = words(notestext::folded(name));
    // One word of the name said in a turn is enough, so "Anna Bell" counts as heard when somebody
    // says "Anna". A turn whose label is the name counts whatever its text.
    const std::set<std::string> wanted(nameWords.begin(), nameWords.end());
    for (const auto& turn : turns) {
        if (turn.label == name) return true;
        for (const auto& word : words(notestext::folded(turn.text)))
            if (wanted.contains(word)) return true;
    }
    return false;
}

// MARK: merging

MeetingLedger::MeetingLedger(const MeetingRecord& record)
    : transcript_(NumberedTranscript(record)), people_(MeetingPeople(record)) {}

MeetingLedger::MeetingLedger(NumberedTranscript transcript, MeetingPeople people)
    : transcript_(std::move(transcript)), people_(std::move(people)) {}

const std::set<std::string>& MeetingLedger::tellingWords() {
    // Verbs that tell what somebody did in the meeting, in the third person. tellsTheMeeting looks
    // them up folded, so entries are lower case without accents, as "erklart" is.
    static const std::set<std::string> words{
        "explains",    "describes", "introduces", "presents", "outlines", "demonstrates", "summarizes",
        "summarises",  "walks",     "explica",    "describe", "presenta", "expone",       "descriu",
        "exposa",      "explique",  "decrit",     "presente", "expose",   "erklart",      "beschreibt",
        "prasentiert", "spiega",    "descrive",   "illustra", "descreve", "apresenta"};
    return words;
}

std::vector<int64_t> MeetingLedger::sources(const std::vector<std::string>& labels,
                                            const std::set<int64_t>& shown) const {
    // The set drops repeats and puts the numbers in rising order. startOf takes the first as the
    // earliest and questionChecks takes the last as the latest, so lists of sources must stay
    // sorted.
    std::set<int64_t> kept;
    const auto count = static_cast<int64_t>(transcript_.turns.size());
    for (const auto& label : labels) {
        const auto number = NumberedTranscript::id(label);
        // A label must read as a number, lie in the part of the call that was shown and name a
        // turn that exists. Labels for 7, 3 and 7 with both turns shown give 3, 7.
        if (number && shown.contains(*number) && *number >= 1 && *number <= count) kept.insert(*number);
    }
    return {kept.begin(), kept.end()};
}

std::vector<NumberedTranscript::Turn> MeetingLedger::nearby(const std::vector<int64_t>& numbers) const {
    std::set<int64_t> wanted;
    // The set merges windows that overlap: 4 and 5 give turns 3, 4, 5 and 6 once each. Numbers
    // before the first turn or past the last find no turn below and fall away.
    for (auto n : numbers) wanted.insert({n - 1, n, n + 1});
    std::vector<Turn> turns;
    for (auto n : wanted)
        if (auto turn = transcript_.turn(n)) turns.push_back(std::move(*turn));
    return turns;
}

std::optional<double> MeetingLedger::startOf(const std::vector<int64_t>& sources) const {
    if (sources.empty()) return std::nullopt;
    // Sources are sorted, so the front is the earliest line cited.
    if (auto turn = transcript_.turn(sources.front())) return turn->start;
    return std::nullopt;
}

bool MeetingLedger::asksAgain(const Item& a, const Item& b) {
    // Without a shared line, two questions in like words may belong to different moments of the
    // call and both stay.
    if (!ledgerrules::shareSource(a, b)) return false;
    const auto keyA = MeetingText::key(a.text);
    const auto keyB = MeetingText::key(b.text);
    if (keyA.empty() || keyB.empty()) return false;
    const auto paddedA = " " + keyA + " ";
    const auto paddedB = " " + keyB + " ";
    // One key inside the other on whole words: "when do we ship" and "when do we ship the beta"
    // are one question. The blanks keep a key from matching in the middle of a word.
    return paddedB.find(paddedA) != std::string::npos || paddedA.find(paddedB) != std::string::npos;
}

// Decides whether a merged to-do takes the newer wording: the text must bring a stem or short name
// that the other lacks. A text that yields neither never wins.
bool MeetingLedger::saysMore(std::string_view text, std::string_view than) {
    auto named = MeetingText::stems(text, MeetingText::vagueWords());
    for (const auto& name : MeetingText::shortNames(text)) named.insert(name);
    if (named.empty()) return false;
    return !ledgerrules::includes(ledgerrules::stemSet(than), named);
}

bool MeetingLedger::tellsTheMeeting(std::string_view text, const std::vector<Turn>& turns) const {
    std::vector<std::string> words;
    for (const auto& piece : text::whiteSpacePieces(text)) {
        auto word = notestext::trimmed(piece, true);
        if (!word.empty()) words.push_back(std::move(word));
    }
    if (words.size() < 2) return false;
    // The verb is sought after one to three words, the room a name takes: "Anna presents the plan"
    // finds it at 1, "Anna Bell explains the plan" at 2. The first telling verb found decides the
    // answer.
    for (size_t k = 1; k <= 3 && k < words.size(); ++k) {
        const auto points = notestext::codePoints(words[k]);
        // A capital marks a word as part of a name or title here, so only a lower-case word can be
        // the verb.
        if (points.empty() || !notestext::isLowerLetter(points.front())) continue;
        if (!tellingWords().contains(notestext::folded(words[k]))) continue;
        const std::vector<std::string> before(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(k));
        // The words before the verb must be somebody: a person owner can read, or else names said
        // in the turns, each one. That second way covers people who are not on the invitation.
        if (people_.owner(ledgerrules::joined(before, " "))) return true;
        return std::all_of(before.begin(), before.end(),
                           [&](const std::string& word) { return isNameSaid(word, turns); });
    }
    return false;
}

std::optional<std::string> MeetingLedger::owners(const std::vector<std::string>& names,
                                                 const std::vector<Turn>& turns) const {
    // Looked for through the whole list first, so "Anna" with "everyone" gives everyone alone, and
    // without a test of who was heard.
    for (const auto& name : names)
        if (MeetingPeople::everyoneWords().contains(ledgerrules::answerForm(name)))
            return std::string(MeetingPeople::everyone);
    std::vector<std::string> kept;
    bool you = false;
    for (const auto& name : names) {
        auto owner = people_.owner(name);
        if (!owner || !people_.isHeard(*owner, turns)) continue;
        if (*owner == "You") {
            you = true;
            continue;
        }
        if (std::find(kept.begin(), kept.end(), *owner) == kept.end()) kept.push_back(std::move(*owner));
    }
    // "You" goes to the front wherever it stood: "Person 2", "you" gives "You, Person 2" if both
    // are heard.
    if (you) kept.insert(kept.begin(), "You");
    if (kept.empty()) return std::nullopt;
    return ledgerrules::joined(kept, ", ");
}

// Tests one drafted to-do against the lines it cites and gives nothing at the first test it fails.
// What passes gets its due added to the text and its owner settled; the time is left empty for
// keep to fill in.
std::optional<MeetingNotes::Item> MeetingLedger::checked(const MeetingDraft::Todo& todo,
                                                         const std::set<int64_t>& shown) const {
    const auto cited = sources(todo.sources, shown);
    auto text = MeetingText::line(todo.task);
    if (cited.empty() || text.empty()) return std::nullopt;
    // The lines cited with one turn on either side, since a day or a name is often said just
    // before or after the task itself.
    const auto around = nearby(cited);
    if (onlyCallChecks(cited)) return std::nullopt;
    std::vector<Turn> citedTurns;
    for (auto n : cited)
        if (auto turn = transcript_.turn(n)) citedTurns.push_back(std::move(*turn));
    // A day the task names that nobody said is the model's, not the call's.
    if (!SaidInTheCall::unsaidTimes(text, around).empty()) return std::nullopt;
    const auto due = MeetingText::line(todo.due);
    // A due that was really said is taken as a sign of a real task: it lets the text past the next
    // two tests, which refuse telling and plain statements.
    const bool said = isSaid(due, around);
    if (!said && tellsTheMeeting(text, around)) return std::nullopt;
    if (!said && SaidInTheCall::onlyStated(text, citedTurns, around)) return std::nullopt;
    // Against the whole transcript: a small model cites other lines than the ones it gives back.
    if (ledgerrules::givesTurnsBack(MeetingText::key(text), transcript_.turns)) return std::nullopt;
    if (said) {
        // Taken before anything is added, so each part of the due is compared with the task's own
        // words.
        const auto textKey = MeetingText::key(text);
        std::vector<std::string> parts;
        size_t from = 0;
        // Splits at semicolons. For "Send the plan by Friday." with the due "Friday; before noon",
        // the first part is already in the text, so the result is "Send the plan by Friday before
        // noon".
        while (from <= due.size()) {
            const auto stop = std::min(due.find(';', from), due.size());
            auto part = MeetingText::line(due.substr(from, stop - from));
            if (!part.empty() && textKey.find(MeetingText::key(part)) == std::string::npos)
                parts.push_back(std::move(part));
            // Without a further semicolon stop is due.size(), so this step moves past the end and
            // closes the loop.
            from = stop + 1;
        }
        if (!parts.empty()) {
            while (!text.empty() && text.back() == '.') text.pop_back();
            text += " " + ledgerrules::joined(parts, "; ");
        }
    }
    std::optional<std::string> owner;
    // A list of owners, when there is one, replaces the single owner field, even if nobody in the
    // list turns out to be heard.
    if (!todo.owners.empty()) {
        owner = owners(todo.owners, around);
    } else if (auto read = people_.owner(todo.owner); read && people_.isHeard(*read, around)) {
        owner = std::move(read);
    }
    // An owner the lines do not give, or none, yields to the voice of a cited line that takes the
    // task on in the first person.
    if (!owner || !SaidInTheCall::ownerSaid(text, *owner, around))
        for (const auto& turn : citedTurns)
            if (auto voice = people_.owner(turn.label); voice && SaidInTheCall::ownerSaid(text, *voice, around)) {
                // The first cited voice that fits wins. When none does, an owner given by the
                // draft stays, and ownerChecks can still ask about it.
                owner = std::move(voice);
                break;
            }
    return Item{std::move(text), std::move(owner), cited, std::nullopt, std::nullopt};
}

MeetingLedger::Tally MeetingLedger::add(const MeetingDraft& draft, const std::set<int64_t>& shown) {
    Tally tally;
    // Sizes before this draft. Items below them came from earlier drafts, and only against those
    // is a word overlap of 0.6 enough to call a new item a repeat; two alike items of one draft
    // need a closer match.
    const size_t earlierTodos = todos_.size();
    const size_t earlierDecisions = decisions_.size();
    const size_t earlierQuestions = questions_.size();
    const size_t earlierTopics = topics_.size();

    // Each offered item ends here in exactly one count, kept or dropped. An item merged into
    // another counts as dropped, though its owner or sources may live on there.
    auto keep = [&](std::optional<Item> offered, std::vector<Item>& list, size_t earlier,
                    const std::vector<Item>* avoid, bool asked, bool merged) {
        if (!offered || offered->text.empty()) {
            ++tally.dropped;
            return;
        }
        Item& n = *offered;
        const auto key = MeetingText::key(n.text);
        // Used for decisions, with the to-dos as the list to avoid: the same key, or a shared line
        // and an overlap of 0.6, makes the decision a repeat of a task.
        if (avoid)
            for (const auto& u : *avoid)
                if (MeetingText::key(u.text) == key ||
                    (ledgerrules::shareSource(n, u) && ledgerrules::overlap(n.text, u.text) >= 0.6)) {
                    ++tally.dropped;
                    return;
                }
        for (size_t i = 0; i < list.size(); ++i) {
            Item& e = list[i];
            if (MeetingText::key(e.text) == key || (i < earlier && ledgerrules::overlap(n.text, e.text) >= 0.6) ||
                (asked && asksAgain(n, e))) {
                // The repeat goes, but an owner it knows fills a gap in the item already kept. An
                // owner already there is not replaced.
                if (!e.owner && n.owner) e.owner = n.owner;
                ++tally.dropped;
                return;
            }
        }
        if (merged) {
            const auto stemsN = ledgerrules::stemSet(n.text);
            for (auto& e : list) {
                const auto stemsE = ledgerrules::stemSet(e.text);
                // Empty sets are ruled out because an empty set lies inside any other, which would
                // merge unrelated tasks that share a line.
                const bool nested = ledgerrules::shareSource(n, e) && !stemsN.empty() && !stemsE.empty() &&
                                    (ledgerrules::includes(stemsN, stemsE) || ledgerrules::includes(stemsE, stemsN));
                // One task said by two voices, a line or two apart, is one to-do, in the words first kept.
                if (!nested && !(ledgerrules::near(n, e) && SaidInTheCall::sameTask(n.text, e.text))) continue;
                // Only a nested pair may swap the wording, and only for one that says more: "Send
                // the plan" gives way to "Send the plan to Anna".
                if (nested && saysMore(n.text, e.text)) e.text = n.text;
                std::set<int64_t> joined(e.sources.begin(), e.sources.end());
                joined.insert(n.sources.begin(), n.sources.end());
                e.sources.assign(joined.begin(), joined.end());
                // The merged sources may start at an earlier line than before, so the time is read
                // again.
                e.at = startOf(e.sources);
                if (!e.owner && n.owner) e.owner = n.owner;
                ++tally.dropped;
                return;
            }
        }
        n.at = startOf(n.sources);
        list.push_back(std::move(n));
        ++tally.kept;
    };
    // The common test for decisions, questions and topics: a shown line cited, a text that is not
    // empty, and more behind it than checks of the connection.
    auto fact = [&](const MeetingDraft::Fact& given) -> std::optional<Item> {
        auto cited = sources(given.sources, shown);
        auto text = MeetingText::line(given.text);
        if (cited.empty() || text.empty() || onlyCallChecks(cited)) return std::nullopt;
        return Item{std::move(text), std::nullopt, std::move(cited), std::nullopt, std::nullopt};
    };

    for (const auto& todo : draft.todos) keep(checked(todo, shown), todos_, earlierTodos, nullptr, false, true);
    for (const auto& decision : draft.decisions)
        keep(fact(decision), decisions_, earlierDecisions, &todos_, false, false);
    for (const auto& question : draft.questions) {
        auto item = fact(question);
        if (item) {
            auto asked = MeetingText::openQuestion(item->text);
            if (asked) {
                item->text = std::move(*asked);
                auto context = MeetingText::line(question.context);
                if (!context.empty()) item->context = std::move(context);
            } else {
                // A text that is not an open question becomes an empty offer, which keep counts as
                // dropped.
                item.reset();
            }
        }
        keep(std::move(item), questions_, earlierQuestions, nullptr, true, false);
    }
    for (const auto& topic : draft.topics) keep(fact(topic), topics_, earlierTopics, nullptr, false, false);
    return tally;
}

bool MeetingLedger::onlyCallChecks(const std::vector<int64_t>& cited) const {
    // all_of is true for an empty list, which would make an item without sources look like nothing
    // but call checks.
    if (cited.empty()) return false;
    return std::all_of(cited.begin(), cited.end(), [&](int64_t n) {
        const auto turn = transcript_.turn(n);
        return turn && SaidInTheCall::isCallCheck(turn->text);
    });
}

bool MeetingLedger::ownerIsSaid(const Item& todo) const {
    // One to-do can have several owners. Each must be borne out by the nearby lines, and a to-do
    // without an owner gives false.
    const auto names = MeetingOwners::split(todo.owner);
    if (names.empty()) return false;
    const auto around = nearby(todo.sources);
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return SaidInTheCall::ownerSaid(todo.text, name, around); });
}

bool MeetingLedger::decisionIsSaid(const Item& decision) const {
    // One cited line that states the decision is enough. The neighbouring lines are not looked at
    // here, though decisionChecks does show them.
    return std::any_of(decision.sources.begin(), decision.sources.end(), [&](int64_t n) {
        const auto turn = transcript_.turn(n);
        return turn && SaidInTheCall::saysDecided(decision.text, turn->text);
    });
}

// Adds decisions that a shown turn states in so many words and that the list does not have yet.
// Run after add, it lets a drafted decision stand in place of the spoken one; run before, the
// drafts are compared with these.
size_t MeetingLedger::addSpokenDecisions(const std::set<int64_t>& shown) {
    size_t added = 0;
    for (auto n : shown) {
        const auto turn = transcript_.turn(n);
        if (!turn || SaidInTheCall::isCallCheck(turn->text)) continue;
        auto said = SaidInTheCall::spokenDecision(turn->text);
        if (!said) continue;
        // The list grows during the loop, so a decision said twice is added once, at its first
        // turn. A turn that some decision already cites adds nothing more.
        const bool known = std::any_of(decisions_.begin(), decisions_.end(), [&](const Item& decision) {
            return std::find(decision.sources.begin(), decision.sources.end(), n) != decision.sources.end() ||
                   MeetingText::sameThing(decision.text, *said);
        });
        if (known) continue;
        decisions_.push_back(Item{std::move(*said), std::nullopt, {n}, turn->start, std::nullopt});
        ++added;
    }
    return added;
}

// MARK: checks and settling

std::vector<size_t> MeetingLedger::timeOrder(const std::vector<Item>& items) {
    // Gives positions instead of a sorted copy, because the answers come back under positions in
    // the unsorted list. Times 30, none and 10 give 1, 2, 0.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].at.value_or(0) < items[b].at.value_or(0); });
    return order;
}

std::vector<CallNotesChecks::Owner> MeetingLedger::ownerChecks(size_t limit) const {
    std::vector<CallNotesChecks::Owner> made;
    for (auto i : timeOrder(todos_)) {
        if (made.size() >= limit) break;
        const auto& todo = todos_[i];
        // An owner the lines already give needs no question; settleOwners tests the same thing
        // again and keeps it without an answer.
        if (!todo.owner || ownerIsSaid(todo)) continue;
        made.push_back({static_cast<int64_t>(i), todo.text, *todo.owner, nearby(todo.sources)});
    }
    return made;
}

std::vector<CallNotesChecks::Todo> MeetingLedger::todoChecks(size_t limit) const {
    std::vector<CallNotesChecks::Todo> made;
    for (auto i : timeOrder(todos_)) {
        // The limit leaves out the latest to-dos of the call. They come back without an answer,
        // and settleTodos keeps them.
        if (made.size() >= limit) break;
        made.push_back({static_cast<int64_t>(i), todos_[i].text, nearby(todos_[i].sources)});
    }
    return made;
}

std::vector<CallNotesChecks::Decision> MeetingLedger::decisionChecks(size_t limit) const {
    std::vector<CallNotesChecks::Decision> made;
    for (auto i : timeOrder(decisions_)) {
        if (made.size() >= limit) break;
        // Left out before it counts towards the limit, so the places go to decisions that are in
        // doubt.
        if (decisionIsSaid(decisions_[i])) continue;
        made.push_back({static_cast<int64_t>(i), decisions_[i].text, nearby(decisions_[i].sources)});
    }
    return made;
}

std::vector<CallNotesChecks::Question> MeetingLedger::questionChecks(size_t limit) const {
    std::vector<CallNotesChecks::Question> made;
    for (auto i : timeOrder(questions_)) {
        if (made.size() >= limit) break;
        const auto& question = questions_[i];
        if (question.sources.empty()) continue;
        const auto last = question.sources.back();
        std::vector<Turn> following;
        // An answer can only come after the question, so the turns read start behind the last
        // cited line and go on for reach turns, or fewer at the end of the call.
        for (int64_t n = last + 1; n <= last + CallNotesChecks::reach; ++n)
            if (auto turn = transcript_.turn(n)) following.push_back(std::move(*turn));
        // Nothing was said after the question, so there is nothing to ask about and it stays open.
        if (following.empty()) continue;
        std::vector<Turn> lines;
        for (auto n : question.sources)
            if (auto turn = transcript_.turn(n)) lines.push_back(std::move(*turn));
        lines.insert(lines.end(), following.begin(), following.end());
        made.push_back({static_cast<int64_t>(i), question.text, std::move(lines)});
    }
    return made;
}

namespace {
namespace ledgerrules {

using Answer = CallNotesChecks::Answer;

// No entry means the item was not asked about, which the settle methods count apart from a yes or
// a no.
std::optional<Answer> answerAt(const MeetingLedger::Answers& answers, size_t position) {
    if (auto found = answers.find(static_cast<int64_t>(position)); found != answers.end()) return found->second;
    return std::nullopt;
}

// Walks a list by position; `stays` says whether an item stays and counts it.
template <typename Decide>
void settle(std::vector<Item>& items, const MeetingLedger::Answers& answers, Decide stays) {
    std::vector<Item> kept;
    // Answers belong to positions before anything is removed, so the kept items move to a new
    // list; erasing in place would shift the later ones onto the wrong answers. The callback
    // counts as it decides, so it runs once for each item.
    for (size_t i = 0; i < items.size(); ++i)
        if (stays(items[i], answerAt(answers, i))) kept.push_back(std::move(items[i]));
    items = std::move(kept);
}

}  // namespace ledgerrules
}  // namespace

// Clears owners but never removes a to-do, so positions stay valid. settleTodos does remove them:
// when the answers to both were gathered together, this one has to run first.
MeetingLedger::Settled MeetingLedger::settleOwners(const Answers& answers) {
    Settled settled;
    for (size_t i = 0; i < todos_.size(); ++i) {
        auto& todo = todos_[i];
        if (!todo.owner) continue;
        const auto answer = ledgerrules::answerAt(answers, i);
        // An owner stays on a yes, or unasked when the lines give it. An owner left unasked
        // because of the limit, and not given by the lines, is cleared like one that got a no.
        if (answer == CallNotesChecks::Answer::yes || (!answer && ownerIsSaid(todo))) {
            ++settled.yes;
            continue;
        }
        todo.owner.reset();
        ++(answer ? settled.no : settled.unasked);
    }
    return settled;
}

namespace {
namespace ledgerrules {

// To-dos and decisions go only on a definite no.
MeetingLedger::Settled settleAgainst(std::vector<Item>& items, const MeetingLedger::Answers& answers) {
    MeetingLedger::Settled settled;
    settle(items, answers, [&](const Item&, std::optional<Answer> answer) {
        // The comma counts the item first and then returns whether it stays. Here a missing answer
        // keeps it.
        if (!answer) return ++settled.unasked, true;
        if (*answer == Answer::no) return ++settled.no, false;
        return ++settled.yes, true;
    });
    return settled;
}

}  // namespace ledgerrules
}  // namespace

MeetingLedger::Settled MeetingLedger::settleTodos(const Answers& answers) {
    return ledgerrules::settleAgainst(todos_, answers);
}

MeetingLedger::Settled MeetingLedger::settleDecisions(const Answers& answers) {
    return ledgerrules::settleAgainst(decisions_, answers);
}

// The reverse of the to-dos: yes means the question was answered later in the call, so it goes,
// while a no or a missing answer leaves it open.
MeetingLedger::Settled MeetingLedger::settleQuestions(const Answers& answers) {
    Settled settled;
    ledgerrules::settle(questions_, answers, [&](const Item&, std::optional<CallNotesChecks::Answer> answer) {
        if (!answer) return ++settled.unasked, true;
        if (*answer == CallNotesChecks::Answer::yes) return ++settled.yes, false;
        return ++settled.no, true;
    });
    return settled;
}

// MARK: read-out

MeetingNotes MeetingLedger::checkedNotes() const {
    std::vector<Item> decisions;
    for (const auto& decision : decisions_) {
        // Repeats the test made in add, since a to-do from a later draft can match a decision kept
        // earlier, and addSpokenDecisions does not compare with the to-dos at all. The decision is
        // only left out of the copy; decisions_ keeps it.
        const bool repeatsATodo = std::any_of(todos_.begin(), todos_.end(), [&](const Item& todo) {
            return ledgerrules::shareSource(decision, todo) && ledgerrules::overlap(decision.text, todo.text) >= 0.6;
        });
        if (!repeatsATodo) decisions.push_back(decision);
    }
    return MeetingNotes("", ledgerrules::byTime(todos_), ledgerrules::byTime(std::move(decisions)),
                        ledgerrules::byTime(questions_), {}, {}, std::nullopt, {}, {});
}

std::optional<int64_t> MeetingLedger::FactList::number(std::string_view label) const {
    auto rest = notestext::trimmed(label, true);
    // "F3", "f3" and "3" all read as 3. A sign is refused.
    if (!rest.empty() && (rest[0] == 'F' || rest[0] == 'f')) rest.erase(0, 1);
    int64_t value = 0;
    if (!ledgerrules::isWholeNumber(rest, false, value)) return std::nullopt;
    // Keeps the result between 1 and the size of the list, so callers can use n - 1 as an index
    // without a further test.
    if (value < 1 || value > static_cast<int64_t>(items.size())) return std::nullopt;
    return value;
}

std::optional<MeetingNotes::Item> MeetingLedger::FactList::item(std::string_view label) const {
    if (auto n = number(label)) return items[static_cast<size_t>(*n - 1)];
    return std::nullopt;
}

MeetingLedger::FactList MeetingLedger::factList(size_t limit) const {
    // The candidates below hold pointers into these notes, so the notes must live until the loop
    // is done.
    const auto notes = checkedNotes();
    std::vector<std::pair<const Item*, std::string_view>> candidates;
    // The order sets what a tight limit cuts: topics go first, then questions, and decisions are
    // the last to suffer.
    for (const auto& item : notes.decisions) candidates.emplace_back(&item, "decision");
    for (const auto& item : notes.todos) candidates.emplace_back(&item, "to-do");
    for (const auto& item : notes.questions) candidates.emplace_back(&item, "open question");
    for (const auto& item : topics_) candidates.emplace_back(&item, "topic");
    FactList list;
    std::vector<std::string> lines;
    size_t total = 0;
    for (const auto& [item, kind] : candidates) {
        const auto number = static_cast<int64_t>(list.items.size()) + 1;
        auto line = "F" + std::to_string(number) + " [" + std::string(kind) +
                    (item->owner ? ", " + *item->owner : std::string()) + "] " + item->text;
        const auto length = text::length(line);
        // The extra 1 is for the line break. With a limit of 100, lines of 40 and 45 bring the
        // total to 87, and a line of 20 would make 108, so the list ends. It stops instead of
        // trying shorter lines, which keeps the most important kinds first.
        if (total + length + 1 > limit) break;
        list.items.push_back(*item);
        // Topics are remembered by number because keyPoints accepts only points that rest on at
        // least one of them.
        if (kind == "topic") list.topics.insert(number);
        lines.push_back(std::move(line));
        total += length + 1;
    }
    list.text = ledgerrules::joined(lines, "\n");
    return list;
}

// Tests the key points a model wrote from the fact list. Their sources are fact labels, not turn
// numbers; each point kept gets the turns behind its facts instead.
std::vector<MeetingNotes::Item> MeetingLedger::keyPoints(const std::vector<MeetingDraft::Fact>& points,
                                                         const FactList& facts) const {
    std::vector<Item> made;
    for (const auto& point : points) {
        auto text = MeetingText::line(point.text);
        if (text.empty()) continue;
        std::vector<int64_t> cited;
        for (const auto& label : point.sources)
            if (auto n = facts.number(label)) cited.push_back(*n);
        // A point that cites nothing readable fails here too, as none_of is true for an empty
        // list.
        if (std::none_of(cited.begin(), cited.end(), [&](int64_t n) { return facts.topics.contains(n); })) continue;
        bool isCovered = false;
        // Compared with decisions, to-dos and questions only: a point that repeats one of those
        // would show twice in the notes, while one that restates a topic is what is wanted.
        for (size_t i = 0; i < facts.items.size() && !isCovered; ++i)
            if (!facts.topics.contains(static_cast<int64_t>(i) + 1))
                isCovered = ledgerrules::covered(text, facts.items[i].text);
        if (isCovered) continue;
        std::set<int64_t> sourceSet;
        for (auto n : cited) {
            const auto& sources = facts.items[static_cast<size_t>(n - 1)].sources;
            sourceSet.insert(sources.begin(), sources.end());
        }
        if (sourceSet.empty()) continue;
        std::vector<int64_t> sources(sourceSet.begin(), sourceSet.end());
        auto at = startOf(sources);
        made.push_back(Item{std::move(text), std::nullopt, std::move(sources), at, std::nullopt});
    }
    return made;
}

// Picks topics to serve as key points when no key points were given: those that say something new,
// spread over the length of the call.
std::vector<MeetingNotes::Item> MeetingLedger::standIns(const std::vector<Item>& items,
                                                        const std::vector<Item>& besides, size_t limit) {
    if (limit == 0) return {};
    std::vector<Item> candidates;
    for (const auto& item : items) {
        if (!item.text.empty() && item.text.back() == '?') continue;
        if (std::any_of(besides.begin(), besides.end(),
                        [&](const Item& other) { return ledgerrules::covered(item.text, other.text); }))
            continue;
        candidates.push_back(item);
    }
    // When each item is a question or already covered, all of them come back as candidates, so the
    // result is empty only for an empty list or a limit of 0.
    if (candidates.empty()) candidates = items;
    candidates = ledgerrules::byTime(std::move(candidates));
    // Cutting into slices needs a first and a last time that differ; otherwise width would be 0 or
    // unknown.
    if (candidates.size() > limit && candidates.front().at && candidates.back().at &&
        *candidates.front().at < *candidates.back().at) {
        const double first = *candidates.front().at;
        const double width = (*candidates.back().at - first) / static_cast<double>(limit);
        std::vector<std::optional<size_t>> best(limit);
        std::vector<size_t> bestWords(limit, 0);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const double offset = (candidates[i].at.value_or(first) - first) / width;
            // With times from 0 to 100 and a limit of 5, a slice is 20 wide: an item at 45 falls
            // in slice 2. The one at 100 would give 5, so it is held to the last slice, 4.
            const auto slice = static_cast<size_t>(std::clamp(std::floor(offset), 0.0, static_cast<double>(limit - 1)));
            const auto words = MeetingText::meaningfulWords(candidates[i].text).size();
            // The item with the most meaningful words wins its slice, and the earlier one wins a
            // tie. A slice without items gives nothing, so fewer than limit may come back.
            if (!best[slice] || words > bestWords[slice]) {
                best[slice] = i;
                bestWords[slice] = words;
            }
        }
        std::vector<Item> picked;
        for (const auto& index : best)
            if (index) picked.push_back(candidates[*index]);
        return picked;
    }
    // Reached when there are few enough items, or when their times cannot spread them; then the
    // first ones are taken.
    if (candidates.size() > limit) candidates.resize(limit);
    return candidates;
}

std::string MeetingLedger::sentences(std::string_view text, size_t limit) {
    const auto cleaned = MeetingText::clean(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    // Without a sentence breaker the whole cleaned text is given back, uncut by the limit.
    if (U_FAILURE(status) || !breaks) return cleaned;
    const auto unicode = icu::UnicodeString::fromUTF8(cleaned);
    breaks->setText(unicode);
    std::vector<std::string> taken;
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE && taken.size() < limit;
         start = end, end = breaks->next()) {
        std::string sentence;
        // The breaker's positions count UTF-16 units, so the piece is cut from the UnicodeString
        // and only then turned into UTF-8.
        unicode.tempSubStringBetween(start, end).toUTF8String(sentence);
        sentence = text::trimmed(sentence);
        // A piece of white space alone does not use up the limit.
        if (!sentence.empty()) taken.push_back(std::move(sentence));
    }
    if (taken.empty()) return cleaned;
    return ledgerrules::joined(taken, " ");
}

MeetingNotes MeetingLedger::notes(const std::optional<std::string>& summary,
                                  const std::optional<std::vector<Item>>& keyPoints,
                                  std::vector<MeetingNotes::Topic> topics,
                                  std::vector<MeetingNotes::Word> words) const {
    auto checked = checkedNotes();
    std::vector<Item> points;
    if (keyPoints) {
        points = *keyPoints;
    } else {
        // Copied before the lists are moved into the result at the end.
        std::vector<Item> besides = checked.todos;
        besides.insert(besides.end(), checked.decisions.begin(), checked.decisions.end());
        besides.insert(besides.end(), checked.questions.begin(), checked.questions.end());
        points = standIns(topics_, besides, 5);
    }
    return MeetingNotes(sentences(summary.value_or(""), 3), std::move(checked.todos), std::move(checked.decisions),
                        std::move(checked.questions), std::move(points), {}, std::nullopt, std::move(topics),
                        std::move(words));
}

std::pair<std::vector<MeetingNotes::Topic>, MeetingLedger::Tally> MeetingLedger::checked(
    const std::vector<OnlineNotes::Draft::Topic>& topics, const std::set<int64_t>& shown, size_t limit,
    size_t pointLimit) const {
    Tally tally;
    std::vector<MeetingNotes::Topic> kept;
    for (const auto& topic : topics) {
        std::vector<MeetingNotes::Point> points;
        std::set<std::string> keys;
        for (const auto& point : topic.points) {
            // Points past the limit are still walked, so that each of them is counted as dropped.
            if (points.size() >= pointLimit) {
                ++tally.dropped;
                continue;
            }
            auto cited = sources(point.sources, shown);
            auto text = MeetingText::line(point.text);
            auto key = MeetingText::key(text);
            // The keys are per topic: a point repeated in one topic goes, but two topics may each
            // hold it.
            if (cited.empty() || text.empty() || keys.contains(key)) {
                ++tally.dropped;
                continue;
            }
            keys.insert(std::move(key));
            auto at = startOf(cited);
            points.push_back({std::move(text), point.decision, std::move(cited), at});
            ++tally.kept;
        }
        auto title = MeetingText::line(topic.title);
        const auto count = static_cast<int64_t>(points.size());
        // The limit takes topics in the order given; they are sorted by time only at the end.
        if (kept.size() < limit && !points.empty() && !title.empty()) {
            std::optional<double> at;
            // Points stand in the order they were given, so the earliest time has to be looked
            // for.
            for (const auto& point : points)
                if (point.at && (!at || *point.at < *at)) at = point.at;
            kept.push_back({std::move(title), sentences(topic.gist, 2), std::move(points), at});
        } else {
            // The points were counted as kept one by one above. If their topic falls, say with 3
            // points and no title, the counts move by 3 from kept to dropped.
            tally.kept -= count;
            tally.dropped += count;
        }
    }
    return {ledgerrules::byTime(std::move(kept)), tally};
}

std::vector<MeetingNotes::Word> MeetingLedger::checked(const std::vector<OnlineNotes::Draft::Word>& words,
                                                       const std::set<int64_t>& shown, size_t limit) const {
    std::vector<MeetingNotes::Word> kept;
    std::set<std::string> bestKeys;
    for (const auto& word : words) {
        if (kept.size() >= limit) break;
        auto cited = sources(word.sources, shown);
        auto best = MeetingText::line(word.best);
        if (cited.empty() || best.empty()) continue;
        std::vector<std::string> around;
        for (const auto& turn : nearby(cited)) around.push_back(ledgerrules::paddedWords(turn.text));
        const auto bestKey = MeetingText::key(best);
        // Starting with the key of the right spelling refuses a heard form that is the same word
        // by key and so corrects nothing.
        std::set<std::string> keys{bestKey};
        std::vector<std::string> heard;
        for (const auto& given : word.heard) {
            auto spelling = MeetingText::line(given);
            // A spelling without words would pad to two blanks and match any turn that has no
            // words either.
            if (spelling.empty() || MeetingPeople::words(notestext::folded(spelling)).empty()) continue;
            // Padding on both sides makes the search one for whole words: "ana" is not found in a
            // turn that says "banana".
            const auto padded = ledgerrules::paddedWords(spelling);
            const bool said = std::any_of(around.begin(), around.end(), [&](const std::string& turn) {
                return turn.find(padded) != std::string::npos;
            });
            if (!said || !keys.insert(MeetingText::key(spelling)).second) continue;
            heard.push_back(std::move(spelling));
        }
        // A correction needs at least one misheard form really said near the cited lines. A second
        // entry for the same right spelling is dropped whole, with its heard forms.
        if (heard.empty() || bestKeys.contains(bestKey)) continue;
        bestKeys.insert(bestKey);
        auto at = startOf(cited);
        kept.push_back({std::move(best), std::move(heard), std::move(cited), at});
    }
    return kept;
}

// MARK: dues and names

const std::set<std::string>& MeetingLedger::timeWords() {
    // Single folded words, because isSaid looks up one word at a time: "miercoles" without its
    // accent, "marz" for the German month.
    static const std::set<std::string> words{
        "today",     "tonight",   "tomorrow",  "morning",   "afternoon",   "evening",    "night",    "noon",
        "midday",    "day",       "days",      "week",      "weeks",       "weekend",    "month",    "months",
        "year",      "quarter",   "hour",      "hours",     "minutes",     "asap",       "soon",     "later",
        "eod",       "eow",       "monday",    "tuesday",   "wednesday",   "thursday",   "friday",   "saturday",
        "sunday",    "january",   "february",  "march",     "april",       "may",        "june",     "july",
        "august",    "september", "october",   "november",  "december",    "hoy",        "manana",   "tarde",
        "noche",     "mediodia",  "dia",       "dias",      "semana",      "semanas",    "finde",    "mes",
        "meses",     "ano",       "trimestre", "hora",      "horas",       "minutos",    "pronto",   "luego",
        "lunes",     "martes",    "miercoles", "jueves",    "viernes",     "sabado",     "domingo",  "enero",
        "febrero",   "marzo",     "abril",     "mayo",      "junio",       "julio",      "agosto",   "septiembre",
        "setiembre", "octubre",   "noviembre", "diciembre", "avui",        "dema",       "tarda",    "nit",
        "setmana",   "setmanes",  "any",       "dilluns",   "dimarts",     "dimecres",   "dijous",   "divendres",
        "dissabte",  "diumenge",  "gener",     "febrer",    "marc",        "maig",       "juny",     "juliol",
        "agost",     "setembre",  "novembre",  "desembre",  "aujourd'hui", "demain",     "soir",     "matin",
        "semaine",   "mois",      "annee",     "jour",      "jours",       "heure",      "lundi",    "mardi",
        "mercredi",  "jeudi",     "vendredi",  "samedi",    "dimanche",    "janvier",    "fevrier",  "mars",
        "avril",     "mai",       "juin",      "juillet",   "aout",        "septembre",  "octobre",  "decembre",
        "heute",     "morgen",    "abend",     "woche",     "wochen",      "monat",      "jahr",     "tag",
        "tage",      "stunde",    "montag",    "dienstag",  "mittwoch",    "donnerstag", "freitag",  "samstag",
        "sonntag",   "januar",    "februar",   "marz",      "juni",        "juli",       "oktober",  "dezember",
        "oggi",      "domani",    "sera",      "settimana", "mese",        "anno",       "giorno",   "lunedi",
        "martedi",   "mercoledi", "giovedi",   "venerdi",   "sabato",      "domenica",   "gennaio",  "febbraio",
        "aprile",    "maggio",    "giugno",    "luglio",    "settembre",   "ottobre",    "dicembre", "hoje",
        "amanha",    "segunda",   "terca",     "quarta",    "quinta",      "sexta",      "janeiro",  "fevereiro",
        "marco",     "maio",      "junho",     "julho",     "setembro",    "outubro",    "dezembro"};
    return words;
}

namespace {
namespace ledgerrules {

const std::set<std::string>& dueFillers() {
    // Words that say nothing about when, so they need not be heard. Those of one or two letters
    // need no entry, as isSaid drops them by length.
    static const std::set<std::string> words{"the",   "end",     "before",  "until", "next", "this", "and",
                                             "for",   "para",    "antes",   "del",   "los",  "las",  "que",
                                             "hasta", "proximo", "proxima", "este",  "esta"};
    return words;
}

const std::set<std::string>& nobodyDue() {
    static const std::set<std::string> words{"none", "not said", "not stated", "unspecified", "unknown",
                                             "n/a",  "no date",  "sin fecha",  "ninguna",     "no dicho"};
    return words;
}

}  // namespace ledgerrules
}  // namespace

// Says whether a due was really spoken: it has to name a time, and each word of it that counts
// must be heard in the turns given, in any order. "by the end of Friday at 3" comes down to
// "friday" and "3", and both must be there.
bool MeetingLedger::isSaid(std::string_view due, const std::vector<Turn>& turns) {
    const auto foldedDue = notestext::folded(due);
    std::vector<std::string> kept;
    for (auto& word : MeetingPeople::words(foldedDue))
        if ((text::length(word) > 2 || ledgerrules::hasDigit(word)) && !ledgerrules::dueFillers().contains(word))
            kept.push_back(std::move(word));
    // Nothing but fillers and short words is left. The all_of at the end would call that said.
    if (kept.empty()) return false;
    if (ledgerrules::nobodyDue().contains(foldedDue)) return false;
    if (due.find('?') != std::string_view::npos) return false;
    // A digit counts as a time by itself, so "3" or "15th" passes without being in timeWords.
    const bool namesATime = std::any_of(kept.begin(), kept.end(), [](const std::string& word) {
        return ledgerrules::hasDigit(word) || timeWords().contains(word);
    });
    if (!namesATime) return false;
    const auto heard = heardWords(turns);
    if (heard.empty()) return false;
    return std::all_of(kept.begin(), kept.end(), [&](const std::string& word) { return heard.contains(word); });
}

std::set<std::string> MeetingLedger::heardWords(const std::vector<Turn>& turns) {
    std::set<std::string> heard;
    for (const auto& turn : turns)
        for (auto& word : MeetingPeople::words(notestext::folded(turn.text))) heard.insert(std::move(word));
    return heard;
}

bool MeetingLedger::isNameSaid(std::string_view word, const std::vector<Turn>& turns) {
    const auto points = notestext::codePoints(word);
    // The capital is the only sign of a name here, so a lower-case word is refused even if it was
    // said.
    if (points.empty() || !notestext::isUpperLetter(points.front()) || turns.empty()) return false;
    for (const auto& turn : turns) {
        const auto pieces = text::whiteSpacePieces(turn.text);
        // Starts at the second word, since the first of a turn has a capital whatever it is. The
        // word must match in case too, after punctuation around it is trimmed.
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (notestext::trimmed(pieces[i], true) != word) continue;
            const auto before = notestext::codePoints(pieces[i - 1]);
            const char32_t last = before.empty() ? 0 : before.back();
            if (last != '.' && last != '!' && last != '?' && last != U'\u2026' && last != ':') return true;
        }
    }
    return false;
}

}  // namespace corvane
