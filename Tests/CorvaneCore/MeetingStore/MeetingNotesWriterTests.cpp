/*
 * Checks how the note of what wrote a meeting's notes is read from JSON, written back and built by
 * its maker functions. JSON text passes through parseJson and fromJson into a value that is
 * compared whole with one built in place, and toJson with writeJson takes the way back. A missing
 * or malformed place or date throws JsonTypeError, while an unknown reason or a negative count
 * still reads. Every date is an offset from kAt, so expected times can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"

namespace corvane {
namespace {

using W = MeetingNotesWriter;

const Date kAt{1772616600};  // 2026-03-04T09:30:00Z

// The parse result is dereferenced without a check, so callers must pass well-formed JSON. Each
// case then tests fromJson alone.
W decode(std::string_view text) { return W::fromJson(*parseJson(text)); }

TEST(MeetingNotesWriter, MinimalObjectReadsWithDefaultsAndWritesTheFourFixedKeys) {
    auto writer = decode(R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z"})");
    EXPECT_EQ(writer,
              (W{W::Place::thisComputer, std::nullopt, kAt, false, 0, std::nullopt, std::nullopt, std::nullopt}));
    // Keys come out sorted, and an absent optional leaves no key instead of a null.
    EXPECT_EQ(writeJson(writer.toJson()),
              R"({"onlineTries":0,"place":"mac","waitsForOnline":false,"writtenAt":"2026-03-04T09:30:00Z"})");
}

TEST(MeetingNotesWriter, ReadingRules) {
    struct Case {
        const char* json;
        std::optional<W> expected;  // nullopt: the object fails
    };
    const std::string base = R"("place":"online","writtenAt":"2026-03-04T09:30:00Z")";
    // An unknown "why" and a noNotesYet of the wrong type read as absent, and -4 tries become 0,
    // but a wrong type for model, waitsForOnline or onlineTries fails the object. The notBefore of
    // 10:00 is 1800 seconds after kAt at 09:30.
    const Case cases[] = {
        {R"({"place":"online","writtenAt":"2026-03-04T09:30:00Z","why":"sometimes","noNotesYet":3})",
         W{W::Place::online, std::nullopt, kAt, false, 0, std::nullopt, std::nullopt, std::nullopt}},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","onlineTries":-4,"extra":{"x":1}})",
         W{W::Place::thisComputer, std::nullopt, kAt, false, 0, std::nullopt, std::nullopt, std::nullopt}},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","noNotesYet":"failed","why":"serviceDown",)"
         R"("notBefore":"2026-03-04T10:00:00Z","waitsForOnline":true,"onlineTries":2,"model":"m"})",
         W{W::Place::thisComputer, "m", kAt, true, 2, W::NoNotesYet::failed, kAt.addingSeconds(1800),
           W::ThisComputerWhy::serviceDown}},
        {R"({"place":"laptop","writtenAt":"2026-03-04T09:30:00Z"})", std::nullopt},
        {R"({"writtenAt":"2026-03-04T09:30:00Z"})", std::nullopt},
        {R"({"place":"mac"})", std::nullopt},
        {R"({"place":"mac","writtenAt":"yesterday"})", std::nullopt},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","notBefore":"soon"})", std::nullopt},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","model":7})", std::nullopt},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","waitsForOnline":"yes"})", std::nullopt},
        {R"({"place":"mac","writtenAt":"2026-03-04T09:30:00Z","onlineTries":"2"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.expected) {
            EXPECT_EQ(decode(c.json), *c.expected);
        } else {
            EXPECT_THROW(decode(c.json), JsonTypeError);
        }
    }
}

TEST(MeetingNotesWriter, MakersAndReasons) {
    EXPECT_EQ(W::thisComputer(kAt, true, W::ThisComputerWhy::offline),
              (W{W::Place::thisComputer, "apple-on-device", kAt, true, 0, std::nullopt, std::nullopt,
                 W::ThisComputerWhy::offline}));
    auto online = W::online(std::nullopt, kAt);
    EXPECT_FALSE(online.toJson().contains("model"));
    EXPECT_EQ(online.place, W::Place::online);
    // The offline reason alone turns waitsForOnline on; the caller passes no flag for it.
    EXPECT_EQ(W::noNotes(W::NoNotesYet::offline, kAt), (W{W::Place::thisComputer, std::nullopt, kAt, true, 0,
                                                          W::NoNotesYet::offline, std::nullopt, std::nullopt}));
    // The clamp to zero happens at construction too, not just when JSON is read.
    EXPECT_EQ(
        (W{W::Place::thisComputer, std::nullopt, kAt, false, -3, std::nullopt, std::nullopt, std::nullopt}).onlineTries,
        0);

    using R = OnlineNotesRoute::Reason;
    // Only the setting and being offline have a reason of their own; the other five collapse into
    // other.
    const std::pair<R, W::ThisComputerWhy> reasons[] = {
        {R::settingOff, W::ThisComputerWhy::setting},    {R::offline, W::ThisComputerWhy::offline},
        {R::hiddenSwitchOff, W::ThisComputerWhy::other}, {R::noToken, W::ThisComputerWhy::other},
        {R::noServer, W::ThisComputerWhy::other},        {R::tooShort, W::ThisComputerWhy::other},
        {R::tooLong, W::ThisComputerWhy::other},
    };
    for (auto [reason, why] : reasons) EXPECT_EQ(W::thisComputerWhy(reason), why);

    // notBefore takes part in equality, so two values that differ only by 60 against 120 seconds
    // must not compare equal.
    auto later = W::noNotes(W::NoNotesYet::failed, kAt, kAt.addingSeconds(60));
    EXPECT_NE(later, W::noNotes(W::NoNotesYet::failed, kAt, kAt.addingSeconds(120)));
    EXPECT_EQ(W::fromJson(later.toJson()), later);
}

}  // namespace
}  // namespace corvane
