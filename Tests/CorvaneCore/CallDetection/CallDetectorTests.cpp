/*
 * Feeds `CallDetector` hand-made microphone users at chosen times and checks which `Change`, if
 * one, comes back from each step. A user that holds the microphone and plays sound becomes
 * `candidate`, turns into `call` after 2 s, and ends once it has been missing for 3 s. The
 * detector keeps this state between calls to `observe`, so the order and times of the steps decide
 * the result. `resuming` builds a detector that waits for a saved call to come back. The
 * `OngoingCall` tests cover the labels and the JSON form that such a saved call is stored in.
 */
#include <gtest/gtest.h>

#include "CallDetection/CallDetector.hpp"

namespace corvane {
namespace {

using Change = CallDetector::Change;

// A fixed start instant keeps the tests free of the real clock. `at` takes offsets from it in
// seconds, and negative ones lie before it.
const Date kT0{1'800'000'000};
Date at(double s) { return kT0.addingSeconds(s); }

// The last flag says whether the app also plays sound. It is what separates `talking` from
// `listening`, and a new call needs it.
MicUser talking(const std::string& id) { return {id, id + " app", true}; }
MicUser listening(const std::string& id) { return {id, id + " app", false}; }
OngoingCall callOf(const std::string& id, double startedAt) {
    return {id, id + " app", at(startedAt), std::nullopt, false};
}

// Runs one step a second from `from` to `to` inclusive with the same users; returns every change.
std::vector<std::pair<double, Change>> run(CallDetector& d, const std::vector<MicUser>& users, double from, double to) {
    std::vector<std::pair<double, Change>> out;
    // Whole seconds are exact in a double, so the last step is reached: 0 to 5 makes six
    // observations.
    for (double s = from; s <= to; s += 1)
        if (auto change = d.observe(users, at(s))) out.emplace_back(s, *change);
    return out;
}

TEST(CallDetectorTests, ListeningOnlyNeverStarts) {
    CallDetector d;
    EXPECT_TRUE(run(d, {listening("callapp")}, 0, 30).empty());
    EXPECT_FALSE(d.call);
}

// The user is first seen at 0 and the change comes at 2, yet the reported start is 0: the settling
// time belongs to the call. Steps 3 to 5 add no further change.
TEST(CallDetectorTests, StartsExactlyAtSettleWithTheChoosingTime) {
    CallDetector d;
    const auto changes = run(d, {talking("callapp")}, 0, 5);
    // ASSERT leaves the test on a mismatch, so `changes[0]` is never read from an empty vector.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 2);
    EXPECT_EQ(changes[0].second, (Change{Change::Started{callOf("callapp", 0)}}));
    EXPECT_EQ(d.call, callOf("callapp", 0));
}

TEST(CallDetectorTests, SmallestIdWinsWhateverTheOrderAndTheOtherWaitsAfresh) {
    CallDetector d;
    d.observe({talking("zed"), talking("Beta"), talking("alpha")}, at(0));
    ASSERT_TRUE(d.candidate);
    EXPECT_EQ(d.candidate->appId, "Beta");  // ASCII: capitals first
    // Beta stops playing: alpha becomes the candidate at that step and waits its own 2 s.
    EXPECT_FALSE(d.observe({talking("zed"), listening("Beta"), talking("alpha")}, at(1)));
    EXPECT_EQ(d.candidate, callOf("alpha", 1));
    EXPECT_FALSE(d.observe({talking("alpha")}, at(2)));
    // `alpha` was chosen at 1, so 3 is its second 2. The one second that `Beta` had waited doesn't
    // count for it.
    const auto change = d.observe({talking("alpha")}, at(3));
    ASSERT_TRUE(change);
    EXPECT_EQ(*change, (Change{Change::Started{callOf("alpha", 1)}}));
}

TEST(CallDetectorTests, ShortGapIsForgivenAndEndReportsTheFirstMissingStep) {
    CallDetector d;
    run(d, {talking("callapp")}, 0, 2);
    ASSERT_TRUE(d.call);
    // Missing at 3 and 4 is below the 3 s limit, so nothing is reported, but `lostAt` is already
    // set. The step at 5 clears it, and the next gap counts from zero.
    EXPECT_TRUE(run(d, {}, 3, 4).empty());
    EXPECT_TRUE(d.lostAt);
    EXPECT_FALSE(d.observe({listening("callapp")}, at(5)));  // back, and silent is enough now
    EXPECT_FALSE(d.lostAt);
    // First missing at 10, so the end comes at 13 (13 - 10 = 3) and carries 10 as the end time,
    // not the time at which it was decided.
    const auto changes = run(d, {}, 10, 13);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 13);
    EXPECT_EQ(changes[0].second, (Change{Change::Ended{callOf("callapp", 0), at(10)}}));
    EXPECT_FALSE(d.call);
}

TEST(CallDetectorTests, NeverACallUsersCountAsNone) {
    CallDetector d;
    EXPECT_TRUE(
        run(d, {talking("com.corvane.app"), talking("obs"), talking("com.github.wwmm.easyeffects")}, 0, 10).empty());
    EXPECT_FALSE(d.candidate);
}

TEST(CallDetectorTests, ResumeWindowAtStart) {
    struct Case {
        double seenAgo;  // seconds before `now`; negative is after it
        bool pending;
    };
    // The window is 60 s on both sides of `now`, limits included, so a saved time slightly in the
    // future still counts. The call's start, 1000 s back, plays no part.
    for (const auto& c :
         std::vector<Case>{{0, true}, {60, true}, {61, false}, {-30, true}, {-60, true}, {-61, false}}) {
        const CallSnapshot saved{callOf("callapp", -1000), at(-c.seenAgo)};
        EXPECT_EQ(CallDetector::resuming(saved, at(0)).isResumePending(), c.pending) << c.seenAgo;
    }
    EXPECT_FALSE(CallDetector::resuming(std::nullopt, at(0)).isResumePending());
}

// A listening user is enough to resume, unlike a first start, but it still has to settle: seen
// from 1, resumed at 3. The change carries the saved call whole, with `byHand`, `site` and the old
// start.
TEST(CallDetectorTests, SavedCallComesBackWithMicrophoneOnlyAndItsOwnStart) {
    OngoingCall saved = callOf("callapp", -2400);
    saved.byHand = true;
    saved.site = MeetingLink::Provider::zoom;
    CallDetector d = CallDetector::resuming(CallSnapshot{saved, at(-10)}, at(0));
    const auto changes = run(d, {listening("callapp")}, 1, 5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 3);
    EXPECT_EQ(changes[0].second, (Change{Change::Resumed{saved}}));
    EXPECT_FALSE(d.isResumePending());
    // From -2400 to 3 is 2403 s, which is 40 min 3 s.
    EXPECT_EQ(d.call->elapsedLabel(at(3)), "40:03");
}

// `other` settles from 1 to 3 and starts normally. From then on the saved call can't return.
TEST(CallDetectorTests, AnotherCallFirstClearsTheSavedOne) {
    CallDetector d = CallDetector::resuming(CallSnapshot{callOf("callapp", -100), at(-5)}, at(0));
    const auto changes = run(d, {talking("other")}, 1, 3);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Change::Started>(changes[0].second.value));
    EXPECT_FALSE(d.isResumePending());
}

// Both the saved time and `now` are 0, so 60 is the last second of the window and the step at 61
// drops the saved call. After that `callapp` is an ordinary user again, and listening alone
// doesn't start a call.
TEST(CallDetectorTests, SavedCallGivesUpAfterTheWindow) {
    CallDetector d = CallDetector::resuming(CallSnapshot{callOf("callapp", -100), at(0)}, at(0));
    d.observe({}, at(60));
    EXPECT_TRUE(d.isResumePending());
    d.observe({}, at(61));
    EXPECT_FALSE(d.isResumePending());
    EXPECT_TRUE(run(d, {listening("callapp")}, 62, 70).empty());
}

TEST(CallDetectorTests, SnapshotOnlyDuringACall) {
    CallDetector d;
    EXPECT_FALSE(d.snapshot(at(0)));
    run(d, {talking("callapp")}, 0, 2);
    // `seenAt` is the time handed to `snapshot`, not that of the last `observe`, which was at 2.
    EXPECT_EQ(d.snapshot(at(7)), (CallSnapshot{callOf("callapp", 0), at(7)}));
}

TEST(CallDetectorTests, DaemonTable) {
    struct Case {
        const char* id;
        bool faceTime;
    };
    // The ids match with a dotted suffix too. Case matters: two spellings of the telephony id are
    // known, the one in capitals is not. The call app's own id is no daemon and gives no value.
    for (const auto& c : std::vector<Case>{{"com.apple.avconferenced", true},
                                           {"com.apple.callservicesd.helper", true},
                                           {"com.apple.telephonyutilities.x", true},
                                           {"com.apple.TelephonyUtilities", true},
                                           {"com.apple.TELEPHONYUTILITIES", false},
                                           {"com.apple.FaceTime", false},
                                           {"callapp", false}})
        EXPECT_EQ(CallDetector::callAppForDaemon(c.id).has_value(), c.faceTime) << c.id;
}

TEST(OngoingCallTests, InPersonAndByHand) {
    // `isByHand()` is also true for an in-person call whose `byHand` field is false, so reading
    // the field alone would miss it.
    const auto room = OngoingCall::inPerson(at(0));
    EXPECT_TRUE(room.isInPerson());
    EXPECT_TRUE(room.isByHand());
    EXPECT_FALSE(room.byHand);
    EXPECT_EQ(room.appName, "In person");
    OngoingCall hand = callOf("callapp", 0);
    hand.byHand = true;
    EXPECT_TRUE(hand.isByHand());
    EXPECT_FALSE(hand.isInPerson());
}

TEST(OngoingCallTests, ElapsedLabels) {
    struct Case {
        double seconds;
        const char* label;
        const char* shortLabel;
    };
    const OngoingCall call = callOf("callapp", 0);
    // Times before the start clamp to zero and fractions are cut off. From 3600 on, both labels
    // show hours and two-digit minutes without seconds: 3725 s is 1 h 2 min 5 s, shown as `1h02`.
    // Hours run past 24 instead of turning into days.
    for (const auto& c : std::vector<Case>{{-5, "0:00", "0s"},
                                           {0, "0:00", "0s"},
                                           {0.9, "0:00", "0s"},
                                           {59, "0:59", "59s"},
                                           {60, "1:00", "1m"},
                                           {61, "1:01", "1m"},
                                           {3599, "59:59", "59m"},
                                           {3600, "1h00", "1h00"},
                                           {3725, "1h02", "1h02"},
                                           {91800, "25h30", "25h30"}}) {
        EXPECT_EQ(call.elapsedLabel(at(c.seconds)), c.label) << c.seconds;
        EXPECT_EQ(call.shortElapsedLabel(at(c.seconds)), c.shortLabel) << c.seconds;
    }
}

TEST(OngoingCallTests, SnapshotJsonIsCompactWithDatesSince2001) {
    // 978307200 is 2001-01-01 UTC in Unix seconds. The stored numbers count from there, which
    // leaves 10.5 and 20. Keys come out in alphabetical order and a missing `site` is left out.
    const CallSnapshot snapshot{{"callapp", "Call App", Date{978307200 + 10.5}, std::nullopt, false},
                                Date{978307200 + 20}};
    EXPECT_EQ(encodeCallSnapshot(snapshot),
              R"({"call":{"appName":"Call App","bundleID":"callapp","byHand":false,"startedAt":10.5},"seenAt":20})");
    EXPECT_EQ(decodeCallSnapshot(encodeCallSnapshot(snapshot)), snapshot);
    CallSnapshot withSite = snapshot;
    withSite.call.site = MeetingLink::Provider::googleMeet;
    withSite.call.byHand = true;
    EXPECT_EQ(decodeCallSnapshot(encodeCallSnapshot(withSite)), withSite);
}

TEST(OngoingCallTests, SnapshotDecodingRules) {
    struct Case {
        const char* text;
        bool decodes;
    };
    // Unknown keys are ignored and a missing `byHand` reads as false, but a missing name or
    // `seenAt`, a number given as a string, or an unknown `site` fails the whole snapshot. None of
    // these throws: the result is just empty.
    for (const auto& c : std::vector<Case>{
             {R"({"call":{"appName":"A","bundleID":"a","startedAt":1},"seenAt":2})", true},
             {R"({"call":{"appName":"A","bundleID":"a","startedAt":1,"extra":3},"seenAt":2,"x":1})", true},
             {R"({"call":{"bundleID":"a","startedAt":1},"seenAt":2})", false},
             {R"({"call":{"appName":"A","bundleID":"a","startedAt":1}})", false},
             {R"({"call":{"appName":"A","bundleID":"a","startedAt":"1"},"seenAt":2})", false},
             {R"({"call":{"appName":"A","bundleID":"a","startedAt":1,"site":"GoogleMeet"},"seenAt":2})", false},
             {R"([1,2])", false},
             {"not json", false},
             {"", false}}) {
        const auto decoded = decodeCallSnapshot(c.text);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.text;
        if (decoded) {
            EXPECT_FALSE(decoded->call.byHand);
            EXPECT_FALSE(decoded->call.site);
        }
    }
}

}  // namespace
}  // namespace corvane
