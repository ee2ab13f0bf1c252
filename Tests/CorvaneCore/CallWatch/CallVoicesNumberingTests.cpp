/*
 * Drives number() over small hand-built calls and checks which lines of the other side get which
 * person number, when numbering is refused, and what happens to names already given. Call::say()
 * fills the three inputs together: lines in the record, voice spans and timed words. The tests
 * then pass these to number(), which writes the person numbers into the record. A Numbering kept
 * between calls is the shared state: it ties slots to numbers, so a second call over a longer
 * stretch can keep them, and a test that leaves it out looks at one pass alone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "CallDetection/OngoingCall.hpp"
#include "CallWatch/CallVoices.hpp"

using namespace corvane;
using namespace corvane::CallVoices;

namespace voicenumbering {

// Used as the end of the stretch when a test wants everything from its start on.
constexpr double kAll = std::numeric_limits<double>::infinity();

// What one voice slot said, from `start` to `end`, one second per word unless the line is shorter.
struct Said {
    int64_t slot;
    double start;
    double end;
    std::string text;
};

// The three inputs of number() for one call. The tests change spans or words directly after say()
// when the diarizer is meant to have changed its mind, while the lines stay as they were.
struct Call {
    MeetingRecord record;
    std::vector<Span> spans;
    std::vector<Timed> words;

    // Adds what was said: a line of the other side, its words spread evenly over it, its span.
    void say(const Said& said, bool asLine = true) {
        std::istringstream in(said.text);
        std::vector<std::string> tokens;
        for (std::string token; in >> token;) tokens.push_back(token);
        // kTalk has eight words, so a line from 0 to 8 gives one second per word.
        const double each = (said.end - said.start) / static_cast<double>(tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            const double start = said.start + static_cast<double>(i) * each;
            // A word ends 0.05 s before the next begins. The first word of such a line lasts from
            // 0 to 0.95, and the whole line talks for 7.95 s.
            words.push_back({tokens[i], start, start + each - 0.05});
        }
        spans.push_back({said.slot, said.start, said.end});
        // Without a line only words and spans are added, which lets a test put one joined line
        // over several voices.
        if (asLine) record.add(MeetingSegment(MeetingSpeaker::them, said.start, said.end, said.text));
    }

    // Person numbers of the other side's lines in record order; an empty value is a line without a
    // number. Lines of the own side are skipped, so indexes here can differ from those in
    // record.segments.
    std::vector<std::optional<int64_t>> persons() const {
        std::vector<std::optional<int64_t>> result;
        for (const auto& line : record.segments)
            if (line.speaker == MeetingSpeaker::them) result.push_back(line.person);
        return result;
    }
};

// The default app is a call app; the in-person id is passed where the rule for a room is tested.
Call call(const std::string& appId = "us.zoom.xos") {
    Call made;
    made.record.appId = appId;
    made.record.appName = "Zoom";
    return made;
}

const std::string kTalk = "we should ship the build on friday morning";

// Each case has two slots in its spans but a ground for not numbering them. The outcome must carry
// the reason and still report two voices heard, while record and Numbering stay equal to what they
// were.
TEST(CallVoicesNumbering, ReasonsLeaveRecordAndNumberingAlone) {
    struct Case {
        const char* name;
        Call call;
        std::string reason;
    };
    std::vector<Case> cases;

    auto silent = call();
    // Two spans but no words and only an own line: heard comes from the spans, so it is 2 even
    // though there is nothing to number.
    silent.spans = {{0, 0, 5}, {1, 5, 9}};
    silent.record.add(MeetingSegment(MeetingSpeaker::me, 0, 5, kTalk));
    cases.push_back({"nothing said, though spans exist", silent, "nothing said"});

    auto oneToOne = call();
    oneToOne.say({0, 0, 8, kTalk});
    oneToOne.say({1, 9, 17, kTalk});
    // The single name in the event is what makes this a one-to-one call; the voices alone would be
    // numbered.
    oneToOne.record.event = MeetingEvent{"Sync", Date{0}, {"Ana"}};
    cases.push_back({"one other attendee", oneToOne, "one-to-one call"});

    auto named = call();
    named.say({0, 0, 8, kTalk});
    named.say({1, 9, 17, kTalk});
    // Person 0 stands for the whole other side. A name there, given before there are numbers,
    // stops the numbering.
    named.record.name(0, "Ana", false);
    cases.push_back({"the other side named as one", named, "the other side was named"});

    // Taken by reference because number() writes into the record; the copy in before is what it is
    // compared with.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = c.call.record;
        Numbering numbering;
        const auto outcome = number(c.call.record, 0, kAll, c.call.spans, c.call.words, numbering);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.heard, 2);
        EXPECT_EQ(outcome.people, 0);
        EXPECT_TRUE(outcome.talk.empty());
        EXPECT_EQ(c.call.record, before);
        EXPECT_EQ(numbering, Numbering{});
    }
}

// Same voices and same one-attendee event as the one-to-one case above, but with the in-person app
// id the attendee count no longer stops the numbering.
TEST(CallVoicesNumbering, AMeetingInTheRoomWithOneAttendeeIsNumbered) {
    auto room = call(std::string(OngoingCall::inPersonAppId));
    room.say({0, 0, 8, kTalk});
    room.say({1, 9, 17, kTalk});
    room.record.event = MeetingEvent{"Sync", Date{0}, {"Ana"}};
    // This overload takes neither an end nor a Numbering, so nothing is carried to a later call.
    const auto outcome = number(room.record, 0, room.spans, room.words);
    EXPECT_EQ(outcome.reason, std::nullopt);
    EXPECT_EQ(room.persons(), (std::vector<std::optional<int64_t>>{1, 2}));
}

// The refusal for a named side holds only while the Numbering is empty. Slots 4 and 2 already hold
// numbers 1 and 2 here, so the same name that stops a fresh call has no effect, and the new line
// of slot 4 gets 1 again.
TEST(CallVoicesNumbering, OnceVoicesAreNumberedANameForTheWholeSideNoLongerStopsIt) {
    auto growing = call();
    growing.say({4, 0, 8, kTalk});
    growing.say({2, 9, 17, kTalk});
    Numbering numbering;
    // The end of 18 lies just past the last line, which ends at 17. The later call moves it to 27
    // as the call grows.
    ASSERT_EQ(number(growing.record, 0, 18, growing.spans, growing.words, numbering).reason, std::nullopt);
    // The person names the whole side while the numbers are taken off again for a moment.
    for (auto& line : growing.record.segments) line.person.reset();
    growing.record.name(0, "Ana", false);
    growing.say({4, 18, 26, kTalk});
    const auto outcome = number(growing.record, 0, 27, growing.spans, growing.words, numbering);
    EXPECT_EQ(outcome.reason, std::nullopt);
    EXPECT_EQ(growing.persons(), (std::vector<std::optional<int64_t>>{1, 2, 1}));
}

// Numbers follow the order in which slots were first met, not their slot values or the latest
// spans. Slot 7 spoke first and is 1, slot 3 is 2, and order remembers that.
TEST(CallVoicesNumbering, NumbersStayAsTheStretchGrows) {
    auto growing = call();
    Numbering numbering;
    growing.say({7, 0, 8, kTalk});
    growing.say({3, 9, 17, kTalk});
    auto outcome = number(growing.record, 0, 18, growing.spans, growing.words, numbering);
    EXPECT_EQ(outcome.people, 2);
    EXPECT_EQ(outcome.heard, 2);
    EXPECT_EQ(growing.persons(), (std::vector<std::optional<int64_t>>{1, 2}));
    EXPECT_EQ(numbering.order, (std::vector<int64_t>{7, 3}));

    // Later the diarizer's view of the start changes: slot 3 now seems to speak first.
    growing.spans = {{3, 0, 8}, {7, 9, 17}};
    growing.say({9, 18, 26, kTalk});
    growing.say({7, 27, 35, kTalk});
    outcome = number(growing.record, 0, 36, growing.spans, growing.words, numbering);
    EXPECT_EQ(outcome.people, 3);
    // Slot 9 is new and takes the next number, 3. Had the order been taken from the new spans,
    // slot 3 would have become 1 and names given earlier would sit on the wrong voice.
    EXPECT_EQ(numbering.people, (std::map<int64_t, int64_t>{{7, 1}, {3, 2}, {9, 3}}));
    EXPECT_EQ(growing.persons(), (std::vector<std::optional<int64_t>>{2, 1, 3, 1}));

    // A slot missing from the stretch takes no number and leaves no gap.
    Numbering later = numbering;
    auto without = growing;
    without.spans = {{3, 0, 8}, {9, 9, 35}};
    number(without.record, 0, 36, without.spans, without.words, later);
    EXPECT_EQ(later.people, (std::map<int64_t, int64_t>{{3, 1}, {9, 2}}));
}

// One record line covers three turns, A, B, A. The words' voices show where to cut it, and the
// first slot gets the same number on both of its parts.
TEST(CallVoicesNumbering, OneLineIsCutWhereTheVoiceChanges) {
    auto joined = call();
    joined.say({0, 0, 8, kTalk}, false);
    joined.say({1, 8, 16, "so the release waits until monday then"}, false);
    joined.say({0, 16, 24, kTalk}, false);
    // The text holds the same words in the same order as the three say() calls, so that every word
    // can be matched to a place in the line.
    joined.record.add(
        MeetingSegment(MeetingSpeaker::them, 0, 24, kTalk + " so the release waits until monday then " + kTalk));
    const auto outcome = number(joined.record, 0, joined.spans, joined.words);
    // Counts lines that were cut, not the pieces: one line became three.
    EXPECT_EQ(outcome.split, 1);
    EXPECT_EQ(joined.persons(), (std::vector<std::optional<int64_t>>{1, 2, 1}));
    ASSERT_EQ(joined.record.segments.size(), 3u);
    EXPECT_EQ(joined.record.segments[1].text, "so the release waits until monday then");
    // The piece starts where its first word does, at second 8, not at the start of the joined
    // line.
    EXPECT_DOUBLE_EQ(joined.record.segments[1].start, 8);
}

// Lines before the start of the stretch keep their numbers, and new voices count on from the
// highest of them. With 3 and 1 taken before second 20, the two new slots become 4 and 5 rather
// than reusing the free 2.
TEST(CallVoicesNumbering, NumbersContinueAfterAnEarlierRun) {
    auto second = call();
    second.record.add(MeetingSegment(MeetingSpeaker::them, 1, 5, kTalk, 3));
    second.record.add(MeetingSegment(MeetingSpeaker::them, 6, 9, kTalk, 1));
    second.say({0, 20, 28, kTalk});
    second.say({1, 29, 37, kTalk});
    Numbering numbering;
    const auto outcome = number(second.record, 20, kAll, second.spans, second.words, numbering);
    EXPECT_EQ(outcome.reason, std::nullopt);
    EXPECT_EQ(second.persons(), (std::vector<std::optional<int64_t>>{3, 1, 4, 5}));
}

// When only one voice is left, numbers make no sense any more, so they are removed from lines and
// shadow lines alike, and the name of the remaining voice moves to person 0, the whole side.
TEST(CallVoicesNumbering, FallingToOneVoiceUndoesNumbersAndMovesTheName) {
    auto call2 = call();
    call2.say({5, 0, 8, kTalk});
    call2.say({6, 9, 17, kTalk});
    // A shadow line from 9 to 12 lies inside the span of slot 6, so it must follow that voice's
    // number 2.
    call2.record.addShadow({MeetingSegment(MeetingSpeaker::them, 9, 12, "hola que tal"), "es"});
    Numbering numbering;
    number(call2.record, 0, 18, call2.spans, call2.words, numbering);
    ASSERT_EQ(call2.persons(), (std::vector<std::optional<int64_t>>{1, 2}));
    EXPECT_EQ(call2.record.shadow[0].segment.person, 2);
    call2.record.name(1, "Ana", false);
    call2.record.name(2, "Ben", false);
    // No slot of this Numbering ever had number 9, so this name must come through untouched.
    call2.record.name(9, "Cleo", false);

    // The diarizer now hears slot 5 alone.
    call2.spans = {{5, 0, 17}};
    const auto outcome = number(call2.record, 0, 18, call2.spans, call2.words, numbering);
    EXPECT_EQ(outcome.reason, "one voice heard");
    EXPECT_EQ(call2.persons(), (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(call2.record.shadow[0].segment.person, std::nullopt);
    EXPECT_TRUE(numbering.people.empty());
    EXPECT_EQ(numbering.lone, 5);
    // order keeps slot 6 although it no longer speaks, so it would not lose its place if it were
    // heard again.
    EXPECT_EQ(numbering.order, (std::vector<int64_t>{5, 6}));
    // Slot 5 had number 1, so Ana moves to 0. Ben belonged to slot 6, which is gone, and is
    // dropped.
    EXPECT_EQ(call2.record.names, (std::vector<MeetingVoiceName>{{0, "Ana", false}, {9, "Cleo", false}}));
}

// A voice that says nothing but short replies counts as no talk, however long it takes. Folding it
// leaves a single voice, so no line gets a number, yet heard still counts both.
TEST(CallVoicesNumbering, AVoiceOfOnlyShortRepliesFoldsAway) {
    auto replies = call();
    replies.say({0, 0, 8, kTalk});
    replies.say({1, 9, 12, "yeah yeah yeah"});  // three words over three seconds: not smoothed away
    replies.say({0, 13, 21, kTalk});
    const auto outcome = number(replies.record, 0, replies.spans, replies.words);
    EXPECT_EQ(outcome.reason, "one voice after folding");
    EXPECT_EQ(outcome.folded, 1);
    EXPECT_EQ(outcome.heard, 2);
    ASSERT_EQ(outcome.talk.size(), 2u);
    // Two lines of 7.95 s each make 15.9 s for the first slot.
    EXPECT_GT(outcome.talk[0], 15);
    EXPECT_EQ(outcome.talk[1], 0);
    EXPECT_EQ(replies.persons(), (std::vector<std::optional<int64_t>>(3, std::nullopt)));
}

// The share a voice needs grows with all talk. Slot 1 talks 1.95 s: enough in the first pass of
// 17.85 s, where 5 % is about 0.9 s, but not at the end with 74.7 s, where it is about 3.7 s. A
// name given to its number in between keeps it from being folded.
TEST(CallVoicesNumbering, SmallVoicesGrowWithTheCallUnlessNamed) {
    struct Case {
        const char* name;
        bool named;
        std::optional<std::string> reason;
        std::vector<std::optional<int64_t>> persons;
    };
    const std::vector<Case> cases{
        {"unnamed: folds once the call is long", false, "one voice after folding",
         std::vector<std::optional<int64_t>>(6, std::nullopt)},
        {"named early: stays with its name", true, std::nullopt, {1, 2, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto growing = call();
        growing.say({0, 0, 8, kTalk});
        growing.say({1, 9, 11, "sounds good to me"});
        growing.say({0, 12, 20, kTalk});
        Numbering numbering;
        ASSERT_EQ(number(growing.record, 0, 21, growing.spans, growing.words, numbering).people, 2);
        if (c.named) growing.record.name(2, "Ana", false);
        // Sixty more seconds of the first voice: 5 % of all talk is now far above two seconds.
        for (double at = 21; at < 81; at += 20) growing.say({0, at, at + 19, kTalk + " " + kTalk});
        const auto outcome = number(growing.record, 0, 82, growing.spans, growing.words, numbering);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(growing.persons(), c.persons);
        if (c.named) {
            EXPECT_EQ(growing.record.names, (std::vector<MeetingVoiceName>{{2, "Ana", false}}));
        }
    }
}

// A name belongs to a slot, not to a number. When numbers shift, it moves with its slot, and when
// the slot disappears, the name goes too, even if its old number is now used by someone else.
TEST(CallVoicesNumbering, NamesFollowTheirVoiceAcrossRenumbering) {
    auto growing = call();
    growing.say({0, 0, 8, kTalk});
    growing.say({1, 9, 17, kTalk});
    growing.say({2, 18, 26, kTalk});
    Numbering numbering;
    number(growing.record, 0, 27, growing.spans, growing.words, numbering);
    growing.record.name(3, "Ana", false);
    growing.record.name(1, "Ben", false);
    growing.record.name(0, "Everyone", false);
    const auto before = growing.record.names;

    // Same numbers again: the names stay as they are.
    number(growing.record, 0, 27, growing.spans, growing.words, numbering);
    EXPECT_EQ(growing.record.names, before);

    // Slot 0 turns out to be slot 1: slot 2 now takes number 2, and Ana goes with it.
    growing.spans[0].voice = 1;
    number(growing.record, 0, 27, growing.spans, growing.words, numbering);
    EXPECT_EQ(growing.persons(), (std::vector<std::optional<int64_t>>{1, 1, 2}));
    EXPECT_EQ(growing.record.names, (std::vector<MeetingVoiceName>{{2, "Ana", false}, {0, "Everyone", false}}));
}

// carry() on its own: each name's number is looked up in the old map to find its slot, then that
// slot's new number is taken. Number 7 is in no old entry, so Old stays as it is in each case.
TEST(CallVoicesNumbering, Carry) {
    const std::vector<MeetingVoiceName> names{{1, "Ana", false}, {2, "Ben", false}, {7, "Old", false}};
    const std::map<int64_t, int64_t> old{{4, 1}, {5, 2}};
    struct Case {
        const char* name;
        Numbering numbering;
        std::vector<MeetingVoiceName> given;
        std::vector<MeetingVoiceName> carried;
    };
    const std::vector<Case> cases{
        {"renumbered", {{}, {{5, 1}, {4, 2}}, {}}, names, {{2, "Ana", false}, {1, "Ben", false}, {7, "Old", false}}},
        {"lone voice takes the side", {{}, {}, 5}, names, {{0, "Ben", false}, {7, "Old", false}}},
        {"not when the side has a name", {{}, {}, 5}, {{2, "Ben", false}, {0, "All", false}}, {{0, "All", false}}},
        {"vanished", {{}, {{4, 1}}, {}}, names, {{1, "Ana", false}, {7, "Old", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.numbering.carry(c.given, old), c.carried);
    }
}

// Smallness has two limits. Below a floor between 1.2 and 1.8 s a voice is small even in a short
// call; above it, 5 % of all talk decides, which is 2 s for 40 s of talk and so makes 1.8 s small.
TEST(CallVoicesNumbering, SmallVoicesAgainstTheCallsTalk) {
    // Each line's talk is its length less 0.05 s: its last word ends 0.05 s before the line does.
    struct Case {
        const char* name;
        Said big;
        Said other;
        int64_t folded;
    };
    const std::vector<Case> cases{
        {"1.2 s of 10 s is small", {0, 0, 8.85, kTalk}, {1, 9, 10.25, "not really"}, 1},
        {"1.8 s of 10 s is not", {0, 0, 8.25, kTalk}, {1, 9, 10.85, "not really"}, 0},
        {"1.8 s of 40 s is small", {0, 0, 38.25, kTalk}, {1, 39, 40.85, "not really"}, 1},
        {"the top voice is never small", {0, 0, 1.05, "alpha beta"}, {1, 2, 2.85, "gamma delta"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = call();
        made.say(c.big);
        made.say(c.other);
        const auto outcome = number(made.record, 0, made.spans, made.words);
        EXPECT_EQ(outcome.folded, c.folded);
        EXPECT_EQ(outcome.reason, c.folded ? std::optional<std::string>("one voice after folding") : std::nullopt);
    }
}

// Both voices talk one second and are small, so the top one is picked by slot: 2 stays, although
// slot 3 spoke first and comes first in the spans.
TEST(CallVoicesNumbering, AmongEqualLargestTalkTheSmallestSlotIsTheTopVoice) {
    auto tied = call();
    tied.say({3, 0, 1, "alpha beta"});
    tied.say({2, 2, 3, "gamma delta"});
    // Times a binary fraction holds exactly, so that both voices talk exactly one second.
    tied.words = {{"alpha", 0, 0.5}, {"beta", 0.5, 1}, {"gamma", 2, 2.5}, {"delta", 2.5, 3}};
    // Numbers from an earlier numbering, so that falling to one voice has something to undo.
    for (auto& line : tied.record.segments) line.person = 1;
    Numbering numbering;
    const auto outcome = number(tied.record, 0, kAll, tied.spans, tied.words, numbering);
    EXPECT_EQ(outcome.reason, "one voice after folding");
    EXPECT_EQ(outcome.folded, 1);
    EXPECT_EQ(numbering.lone, 2);
    EXPECT_EQ(tied.persons(), (std::vector<std::optional<int64_t>>{std::nullopt, std::nullopt}));
}

// The whole side can be named only in a call whose lines carry no numbers; a room never allows it.
// Person 2 can be named in each case, even where no line has that number. A side counts as named
// as one only when such a name exists and could still be given.
TEST(CallVoicesNumbering, WhoMayBeNamed) {
    const std::string room(OngoingCall::inPersonAppId);
    struct Case {
        const char* name;
        std::string appId;
        std::optional<int64_t> person;
        bool sideNamed;
        bool zero, two, asOne;
    };
    const std::vector<Case> cases{
        {"call, no numbers", "us.zoom.xos", std::nullopt, false, true, true, false},
        {"call, side named", "us.zoom.xos", std::nullopt, true, true, true, true},
        {"call, numbered", "us.zoom.xos", 1, true, false, true, false},
        {"room, no numbers", room, std::nullopt, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = call(c.appId);
        made.record.add(MeetingSegment(MeetingSpeaker::them, 0, 2, "hello there", c.person));
        if (c.sideNamed) made.record.name(0, "Ana", false);
        EXPECT_EQ(canName(0, made.record), c.zero);
        EXPECT_EQ(canName(2, made.record), c.two);
        EXPECT_EQ(isNamedAsOne(made.record), c.asOne);
    }
}

}  // namespace voicenumbering
