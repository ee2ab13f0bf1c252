/*
 * Table tests for the small rules around a call: which program is asked whether it is in one,
 * which ids are never a call, whose sound is tapped, and which picture and name are shown. The
 * functions under test work on ids, titles and answers passed in, so each case stands alone and
 * needs no running program. `CallTapScope::choose` settles what to tap at the start, and
 * `CallTapCoverage` tells later whether new audio streams have gone beyond it. The glyph tests run
 * from the app id through stored rows to window titles.
 */
#include <gtest/gtest.h>

#include "CallDetection/CallAppState.hpp"
#include "CallDetection/CallPrograms.hpp"
#include "CallDetection/NeverACall.hpp"
#include "CallWatch/CallGlyph.hpp"
#include "CallWatch/CallTapScope.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane {
namespace {

// Mumble is asked for its server's address: an address is a call, "Not connected" is none, and a
// bus that gives no word leaves the microphone to decide.
TEST(CallAppStateTests, WhoIsAskedAndWhatTheAnswersSay) {
    const CallAppState::Question mumble{"net.sourceforge.mumble.mumble", "/", "net.sourceforge.mumble.Mumble",
                                        "getCurrentUrl"};
    EXPECT_EQ(CallAppState::question("mumble"), mumble);
    EXPECT_EQ(CallAppState::question("info.mumble.Mumble"), mumble);
    // Ids are compared exactly here, so `Mumble` with a capital gets no question, like a program
    // that has none.
    for (const char* other : {"Mumble", "zoom", "slack", "firefox", ""}) EXPECT_FALSE(CallAppState::question(other));
    struct Case {
        CallAppState::Answer answer;
        std::optional<bool> inCall;
    };
    // An empty optional is not the same as false: false says that there is no call, empty says
    // that nothing was learned. Empty text and the program's own connection error both give false,
    // while the general D-Bus errors, and no text with no error name, give empty.
    const std::vector<Case> cases = {
        {{std::string("mumble://ana@127.0.0.1:64738/?version=1.2.0"), ""}, true},
        {{std::string(""), ""}, false},
        {{std::nullopt, "net.sourceforge.mumble.Error.connection"}, false},
        {{std::nullopt, "org.freedesktop.DBus.Error.ServiceUnknown"}, std::nullopt},
        {{std::nullopt, "org.freedesktop.DBus.Error.NoReply"}, std::nullopt},
        {{std::nullopt, ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Puts the case's text, or its error name, into the failure message, since the cases have
        // no names.
        SCOPED_TRACE(c.answer.text.value_or("error " + c.answer.error));
        EXPECT_EQ(CallAppState::inCall(c.answer), c.inCall);
    }
}

TEST(NeverACallTests, Table) {
    struct Case {
        const char* id;
        bool matches;
    };
    // Letter case doesn't matter, and an entry also covers longer ids, but just at a dot:
    // `com.apple.siri.helper` matches and `com.apple.Siri2` does not. In the same way `obs` leaves
    // `obsidian` alone. The speech entries are the narrow spot: `com.apple.SpeechRecognitionCore`
    // matches while `com.apple.speechx` must not. An empty id matches nothing.
    for (const auto& c : std::vector<Case>{{"com.corvane.app", true},
                                           {"com.corvane", true},
                                           {"COM.APPLE.SIRI", true},
                                           {"com.apple.siri.helper", true},
                                           {"com.apple.Siri2", false},
                                           {"com.techsmith.camtasia", true},
                                           {"com.apple.FaceTime", false},
                                           {"com.apple.SpeechRecognitionCore", true},
                                           {"com.apple.speechx", false},
                                           {"", false},
                                           {"obs", true},
                                           {"OBS", true},
                                           {"obsidian", false},
                                           {"corvane", true},
                                           {"com.github.wwmm.easyeffects", true},
                                           {"com.obsproject.Studio", true},
                                           {"callapp", false},
                                           {"chromium", false}})
        EXPECT_EQ(NeverACall::matches(c.id), c.matches) << c.id;
}

using AppIds = CallTapScope::AppIds;
using Processes = CallTapScope::Processes;

// `id` is optional because a process may report no bundle ID. The scope and coverage rules treat
// that case on its own.
CallAudioProcess stream(uint32_t index, std::optional<std::string> id) { return {index, std::move(id)}; }

// `choose` answers with `AppIds` when each stream can be tied to the app by its id, and otherwise
// with `Processes` and the reason. The app's own id is in the list even with no streams at all,
// and appears once when a stream reports it too.
TEST(CallTapScopeTests, Choose) {
    struct Case {
        const char* name;
        std::string app;
        std::vector<CallAudioProcess> streams;
        std::optional<std::string> own;
        CallTapScope want;
    };
    // Streams are checked in list order and the first one that doesn't fit gives the reason. With
    // an empty id before `other` the reason is the missing bundle ID; with `other` before a
    // missing id it is the name. An empty id counts as missing. Belonging to the app takes a dot
    // after its id, so `callapplet` is refused, while the FaceTime daemon is accepted although its
    // name doesn't start with the app's id. The user's own app is recognised in another letter
    // case, but an empty own id is ignored.
    const std::vector<Case> cases{
        {"no streams", "callapp", {}, std::nullopt, {AppIds{{"callapp"}}}},
        {"helpers below the app",
         "org.chromium.Chromium",
         {stream(1, "org.chromium.Chromium"), stream(2, "org.chromium.Chromium.b"),
          stream(3, "org.chromium.Chromium.a")},
         std::nullopt,
         {AppIds{{"org.chromium.Chromium", "org.chromium.Chromium.a", "org.chromium.Chromium.b"}}}},
        {"other case kept as reported",
         "callapp",
         {stream(1, "CallApp")},
         std::nullopt,
         {AppIds{{"CallApp", "callapp"}}}},
        {"same letters without a dot",
         "callapp",
         {stream(1, "callapplet")},
         std::nullopt,
         {Processes{"callapplet is not named after callapp"}}},
        {"daemons of the system call app",
         "com.apple.FaceTime",
         {stream(1, "com.apple.avconferenced")},
         std::nullopt,
         {AppIds{{"com.apple.FaceTime", "com.apple.avconferenced"}}}},
        {"missing id",
         "callapp",
         {stream(1, "callapp"), stream(2, std::nullopt)},
         std::nullopt,
         {Processes{"a process has no bundle ID"}}},
        {"empty id",
         "callapp",
         {stream(2, ""), stream(3, "other")},
         std::nullopt,
         {Processes{"a process has no bundle ID"}}},
        {"naming refused before a missing id",
         "callapp",
         {stream(1, "other"), stream(2, std::nullopt)},
         std::nullopt,
         {Processes{"other is not named after callapp"}}},
        {"app never a call", "obs", {}, std::nullopt, {Processes{"obs is never a call"}}},
        {"own app in other case",
         "Corvane.Test",
         {},
         std::string("corvane.test"),
         {Processes{"Corvane.Test is never a call"}}},
        {"empty own id ignored", "callapp", {}, std::string(""), {AppIds{{"callapp"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CallTapScope::choose(c.app, c.streams, c.own), c.want) << c.name;
}

// A stream is covered when its index is known or its id is in the list; one that is neither
// outgrows the tap. `byIds` therefore takes new stream 9 of `callapp`, but not a helper's id or a
// missing one. `byStreams` has no ids to go by, so 9 outgrows it even though 4, with the same id,
// is known.
TEST(CallTapCoverageTests, Outgrown) {
    const CallTapCoverage byIds{{"callapp"}, {4, 5}};
    const CallTapCoverage byStreams{{}, {4, 5}};
    struct Case {
        const char* name;
        // A reference, so the two coverages above must outlive the cases.
        const CallTapCoverage& coverage;
        std::vector<CallAudioProcess> streams;
        bool outgrown;
    };
    const std::vector<Case> cases{
        {"nothing", byIds, {}, false},
        {"known streams", byStreams, {stream(4, std::nullopt), stream(5, "x")}, false},
        {"new stream of a covered id", byIds, {stream(9, "callapp")}, false},
        {"new stream of a new id", byIds, {stream(9, "callapp.helper")}, true},
        {"new stream without id", byIds, {stream(9, std::nullopt)}, true},
        {"new stream, coverage by streams", byStreams, {stream(4, "callapp"), stream(9, "callapp")}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.coverage.isOutgrown(c.streams), c.outgrown) << c.name;
}

TEST(CallGlyphTests, KindAndBrowser) {
    using Logo = CallGlyph::Kind::Logo;
    using Symbol = CallGlyph::Kind::Symbol;
    struct Case {
        const char* id;
        CallGlyph::Kind kind;
        bool browser;
    };
    // Channel and package variants share the logo of their browser. Ids that aren't known fall
    // back to `phone.fill`, which is also what `com.hnc.discord` gets, unlike
    // `com.discordapp.Discord`. The browser flag is checked on its own, since having a logo
    // doesn't make an app a browser: Slack has one and is none.
    for (const auto& c : std::vector<Case>{{"com.google.Chrome.canary", {Logo{"chrome"}}, true},
                                           {"chromium", {Logo{"chrome"}}, true},
                                           {"google-chrome-unstable", {Logo{"chrome"}}, true},
                                           {"firefox-esr", {Logo{"firefox"}}, true},
                                           {"com.opera.Opera", {Logo{"opera"}}, true},
                                           {"com.apple.FaceTime", {Symbol{"phone.fill"}}, false},
                                           {"us.zoom.xos", {Symbol{"video.fill"}}, false},
                                           {"Zoom", {Symbol{"video.fill"}}, false},
                                           {"us.zoom.Zoom", {Symbol{"video.fill"}}, false},
                                           {"com.corvane.in-person", {Symbol{"person.2.fill"}}, false},
                                           {"com.hnc.discord", {Symbol{"phone.fill"}}, false},
                                           {"com.discordapp.Discord", {Logo{"discord"}}, false},
                                           {"com.tinyspeck.slackmacgap", {Logo{"slack"}}, false},
                                           {"signal-desktop", {Logo{"signal"}}, false},
                                           {"callapp", {Symbol{"phone.fill"}}, false},
                                           {"zoom", {Symbol{"video.fill"}}, false},
                                           {"Discord", {Logo{"discord"}}, false},
                                           {"telegram-desktop", {Logo{"telegram"}}, false},
                                           {"slack", {Logo{"slack"}}, false}}) {
        EXPECT_EQ(CallGlyph::kind(c.id), c.kind) << c.id;
        EXPECT_EQ(CallGlyph::isBrowser(c.id), c.browser) << c.id;
    }
}

TEST(CallGlyphTests, KindOfStoredRows) {
    using Logo = CallGlyph::Kind::Logo;
    using Symbol = CallGlyph::Kind::Symbol;
    struct Case {
        const char* name;
        bool fromRecording;
        std::optional<MeetingLink::Provider> site;
        const char* appId;
        CallGlyph::Kind kind;
    };
    const auto meet = MeetingLink::Provider::googleMeet;
    // The order of the rules is recording, then site, then app. A recording shows `waveform` even
    // with a Meet site. Meet replaces the browser's logo, but a Zoom site does not, so Chromium
    // keeps `chrome` there.
    for (const auto& c : std::vector<Case>{
             {"recording wins over the site", true, meet, "chromium", {Symbol{"waveform"}}},
             {"meet in safari", false, meet, "com.apple.Safari", {Logo{"googlemeet"}}},
             {"meet in chromium", false, meet, "chromium", {Logo{"googlemeet"}}},
             {"zoom site keeps the browser", false, MeetingLink::Provider::zoom, "chromium", {Logo{"chrome"}}},
             {"safari alone", false, std::nullopt, "com.apple.Safari", {Logo{"safari"}}},
             {"unknown app", false, std::nullopt, "callapp", {Symbol{"phone.fill"}}}}) {
        CallsCard::Row row;
        row.fromRecording = c.fromRecording;
        row.site = c.site;
        row.appId = c.appId;
        EXPECT_EQ(CallGlyph::kind(row), c.kind) << c.name;
    }
}

TEST(CallGlyphTests, SiteInWindowTitles) {
    struct Case {
        std::vector<std::string> titles;
        bool meet;
    };
    for (const auto& c : std::vector<Case>{{{"Inbox (3) - mail", "Meet \u2013 abc-defg-hij"}, true},
                                           {{"Meet"}, true},
                                           {{"Meet - abc"}, true},
                                           {{"Meet \u2014 abc"}, true},
                                           {{"https://meet.google.com/abc - Chromium"}, true},
                                           {{"meet \u2013 abc-defg-hij"}, false},
                                           {{"Meeting notes"}, false},
                                           {{"Meet-abc"}, false},
                                           {{"Project notes"}, false},
                                           {{}, false}}) {
        const auto site = CallGlyph::siteInWindowTitles(c.titles);
        // `back()` on an empty vector is undefined, hence the check for the case without titles.
        EXPECT_EQ(site == MeetingLink::Provider::googleMeet, c.meet) << (c.titles.empty() ? "" : c.titles.back());
        // Rules out a different provider as the answer, which the comparison above would let
        // through as merely not Meet.
        EXPECT_EQ(site.has_value(), c.meet);
    }
}

}  // namespace
}  // namespace corvane

// `shownName` and `isKnown` are checked against the same column, so an id is known exactly when it
// has a name. A program with several ids, such as the plain and the dotted one for Slack, shows
// the same name for each.
TEST(CallProgramsTests, KnownByTheirOwnIds) {
    struct Case {
        const char* id;
        std::optional<std::string_view> name;
    };
    for (const auto& c : std::vector<Case>{{"slack", "Slack"},
                                           {"com.slack.Slack", "Slack"},
                                           {"zoom", "Zoom"},
                                           {"us.zoom.Zoom", "Zoom"},
                                           {"teams-for-linux", "Teams for Linux"},
                                           {"Discord", "Discord"},
                                           {"skypeforlinux", "Skype"},
                                           {"webex", "Webex"},
                                           // Exact ids only: another letter case or a longer name is another program.
                                           {"SLACK", std::nullopt},
                                           {"slack-term", std::nullopt},
                                           {"com.slack", std::nullopt},
                                           {"", std::nullopt},
                                           {"pacat", std::nullopt},
                                           {"chromium", std::nullopt}}) {
        EXPECT_EQ(corvane::CallPrograms::shownName(c.id), c.name) << c.id;
        EXPECT_EQ(corvane::CallPrograms::isKnown(c.id), c.name.has_value()) << c.id;
    }
}
