/*
 * Checks the way to notes written by a server: whether to ask, what is sent and how the answer is
 * read. OnlineNotesRoute::decide goes through the conditions and gives either online or the first
 * reason against it. requestBody builds the JSON to send and size measures text in UTF-16 units.
 * Reply::read then turns the status and body into one kind of reply, with the notes as text when
 * there are any.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "MeetingStore/OnlineNotes.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"

namespace corvane {
namespace cloudnotestests {

using Reply = OnlineNotes::Reply;
using Reason = OnlineNotesRoute::Reason;

// The whole body is compared as text, so key order and the lack of spaces are part of the check.
// Without a shape the key is left out, not sent as null.
TEST(OnlineNotesRequest, FourSortedKeysCompactAndTheShapeLeftOutWhenNone) {
    EXPECT_EQ(
        OnlineNotes::requestBody("t0k", "Be brief.", "TRANSCRIPT START\n[S1 0:01] \"hi\"", std::string("topics")),
        R"({"instructions":"Be brief.","prompt":"TRANSCRIPT START\n[S1 0:01] \"hi\"","shape":"topics","token":"t0k"})");
    EXPECT_EQ(OnlineNotes::requestBody("t", "i", "p", std::nullopt),
              R"({"instructions":"i","prompt":"p","token":"t"})");
    // Line breaks, quotation marks and slashes keep every character through the escaping.
    const std::string body = OnlineNotes::requestBody("t", "a/b", "say \"so\"\nthen", std::nullopt);
    // Reading the body back checks the content itself, whichever way the characters were escaped.
    EXPECT_EQ(parseJson(body)->at("prompt"), "say \"so\"\nthen");
    EXPECT_EQ(parseJson(body)->at("instructions"), "a/b");
}

// The strings hold UTF-8, so bytes would give other numbers: "café" has 5 bytes but 4 units. A
// byte that is not valid UTF-8 counts as one unit, which makes "a\xffz" 3.
TEST(OnlineNotesRequest, SizeCountsUtf16CodeUnits) {
    struct Case {
        std::string text;
        int64_t units;
    };
    for (const Case& c : std::vector<Case>{{"", 0},
                                           {"abc", 3},
                                           {"café", 4},
                                           {"日本", 2},
                                           {"\xF0\x9F\x98\x80", 2},  // one emoji, a surrogate pair
                                           {"a\xffz", 3}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OnlineNotes::size(c.text), c.units);
    }
}

// The status is judged before the body: a 401 or 404 stays a refusal even when the body holds
// notes. With 200, notes may be text, an object or an array, and everything else is Unavailable.
// An object or array is written out again as compact text with sorted keys, so {"b":1,"a":[true]}
// becomes {"a":[true],"b":1}. A model that is not text is dropped without losing the notes.
TEST(OnlineNotesReply, StatusAndBodyMakeOneKind) {
    struct Case {
        std::string name;
        int status;
        std::string body;
        Reply reply;
    };
    const std::vector<Case> cases{
        {"notes as text with a model",
         200,
         R"({"notes":"{\"summary\":\"x\"}","model":"gpt-5"})",
         {Reply::Notes{R"({"summary":"x"})", "gpt-5"}}},
        {"empty notes", 200, R"({"notes":""})", {Reply::Notes{"", std::nullopt}}},
        {"notes as an object",
         200,
         R"({"notes":{"b":1,"a":[true]}})",
         {Reply::Notes{R"({"a":[true],"b":1})", std::nullopt}}},
        {"notes as an array", 200, R"({"notes":[1,2]})", {Reply::Notes{"[1,2]", std::nullopt}}},
        {"a model that is a number", 200, R"({"notes":"n","model":4})", {Reply::Notes{"n", std::nullopt}}},
        {"notes a number", 200, R"({"notes":3})", {Reply::Unavailable{}}},
        {"notes true", 200, R"({"notes":true})", {Reply::Unavailable{}}},
        {"notes null", 200, R"({"notes":null})", {Reply::Unavailable{}}},
        {"no notes", 200, R"({"model":"m"})", {Reply::Unavailable{}}},
        {"not JSON", 200, "<html>", {Reply::Unavailable{}}},
        {"an array", 200, "[]", {Reply::Unavailable{}}},
        {"refused credential, any body", 401, R"({"notes":"x"})", {Reply::BadToken{}}},
        {"too large", 413, "", {Reply::TooLarge{}}},
        {"not found", 404, R"({"notes":"x"})", {Reply::Unavailable{}}},
        {"too many", 429, "", {Reply::Unavailable{}}},
        {"server error", 500, "", {Reply::Unavailable{}}},
        {"unavailable", 503, "", {Reply::Unavailable{}}},
        {"a redirect", 307, "", {Reply::Unavailable{}}},
        // Notes are written out again: nested beyond reason they are no notes, never a deep recursion.
        {"notes nested a hundred thousand deep",
         200,
         R"({"notes":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         {Reply::Unavailable{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reply::read(c.status, c.body), c.reply);
    }
}

TEST(OnlineNotesReply, LogNamesAndWhatNeverLeft) {
    EXPECT_EQ(Reply{Reply::Notes{}}.logName(), "notes");
    EXPECT_EQ(Reply{Reply::BadToken{}}.logName(), "token refused");
    EXPECT_EQ(Reply{Reply::TooLarge{}}.logName(), "too large");
    EXPECT_EQ(Reply{Reply::Unavailable{}}.logName(), "unavailable");
    EXPECT_EQ(Reply{Reply::Offline{}}.logName(), "offline");
    // These two failures happen before a connection exists, so the request cannot have reached the
    // server.
    EXPECT_TRUE(OnlineNotes::neverLeft(OnlineNotes::NeverLeft::cannotFindHost));
    EXPECT_TRUE(OnlineNotes::neverLeft(OnlineNotes::NeverLeft::notConnectedToInternet));
    // With no known cause it cannot be ruled out that something was sent, so the answer is no.
    EXPECT_FALSE(OnlineNotes::neverLeft(std::nullopt));
}

// Gives conditions under which the route is online, well inside both limits: 400 words against a
// minimum of 20, and 5000 units against a maximum of 390000. Each case then breaks what it needs,
// so a new condition has to be met here too or all the online cases fail.
OnlineNotesConditions allMet() {
    OnlineNotesConditions conditions;
    conditions.hiddenSwitch = true;
    conditions.setting = true;
    conditions.hasToken = true;
    conditions.hasServer = true;
    conditions.online = true;
    conditions.words = 400;
    conditions.promptSize = 5000;
    return conditions;
}

// Cases that break several conditions at once fix the order. The hidden switch comes before the
// setting, the setting before length and connection, and too few words before being offline. Both
// limits are inclusive: 20 words and 390000 units still pass.
TEST(OnlineNotesRouteDecision, TheFirstFailingConditionIsTheReason) {
    struct Case {
        std::string name;
        std::function<void(OnlineNotesConditions&)> edit;
        std::optional<Reason> reason;  // none: online
    };
    const std::vector<Case> cases{
        {"all met", [](OnlineNotesConditions&) {}, std::nullopt},
        {"a choice never made counts as off", [](OnlineNotesConditions& c) { c.setting = std::nullopt; },
         Reason::settingOff},
        {"setting on", [](OnlineNotesConditions& c) { c.setting = true; }, std::nullopt},
        {"hidden switch off over everything",
         [](OnlineNotesConditions& c) {
             c.hiddenSwitch = false;
             c.setting = false;
             c.online = false;
         },
         Reason::hiddenSwitchOff},
        {"setting off even offline and short",
         [](OnlineNotesConditions& c) {
             c.setting = false;
             c.online = false;
             c.words = 3;
         },
         Reason::settingOff},
        {"no credential", [](OnlineNotesConditions& c) { c.hasToken = false; }, Reason::noToken},
        {"no server", [](OnlineNotesConditions& c) { c.hasServer = false; }, Reason::noServer},
        {"19 words", [](OnlineNotesConditions& c) { c.words = 19; }, Reason::tooShort},
        {"20 words pass", [](OnlineNotesConditions& c) { c.words = 20; }, std::nullopt},
        {"short and offline is short",
         [](OnlineNotesConditions& c) {
             c.words = 5;
             c.online = false;
         },
         Reason::tooShort},
        {"390000 units pass", [](OnlineNotesConditions& c) { c.promptSize = 390000; }, std::nullopt},
        {"one unit more", [](OnlineNotesConditions& c) { c.promptSize = 390001; }, Reason::tooLong},
        {"offline with all else met", [](OnlineNotesConditions& c) { c.online = false; }, Reason::offline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so that one edit cannot leak into the next.
        OnlineNotesConditions conditions = allMet();
        c.edit(conditions);
        const OnlineNotesRoute route = OnlineNotesRoute::decide(conditions);
        EXPECT_EQ(route.reason(), c.reason);
        EXPECT_EQ(route.isOnline(), !c.reason.has_value());
        // Being offline is the one reason that waiting can cure. When there is no reason, the
        // empty optional compares unequal and the result is false.
        EXPECT_EQ(route.waitsForOnline(), c.reason == Reason::offline);
    }
}

TEST(OnlineNotesRouteDecision, LogNamesAndTheSetting) {
    const std::vector<std::pair<Reason, std::string>> names{{Reason::hiddenSwitchOff, "switched off"},
                                                            {Reason::settingOff, "switched off in Settings"},
                                                            {Reason::noToken, "no credential"},
                                                            {Reason::noServer, "no server in this build"},
                                                            {Reason::tooShort, "too little said"},
                                                            {Reason::tooLong, "too long to send"},
                                                            {Reason::offline, "offline"}};
    // The texts are compared literally, so rewording a reason means changing it here as well.
    for (const auto& [reason, name] : names) EXPECT_EQ(OnlineNotesRoute::logName(reason), name);
    // A choice that was never made counts as off; notes go online only after a clear yes.
    EXPECT_FALSE(OnlineNotesSetting::isOn(std::nullopt));
    EXPECT_TRUE(OnlineNotesSetting::isOn(true));
    EXPECT_FALSE(OnlineNotesSetting::isOn(false));
    EXPECT_EQ(OnlineNotesSetting::title, "Write notes online");
}

}  // namespace cloudnotestests
}  // namespace corvane
