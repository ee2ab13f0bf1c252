/*
 * Checks how a call link is found in an event's text, turned into an application address and
 * described, and how a running call is matched to an event. Detection takes the address, location
 * and notes and returns one link with its provider, which the later steps use. Providers also link
 * the two halves: a call's application can name one, and the event pick prefers candidates with
 * the same one. Addresses are checked down to single characters, since event text can hold
 * anything.
 */
#include <gtest/gtest.h>

#include "CallDetection/MeetingLinks.hpp"
#include "CallNotes/CallEventMatch.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using P = MeetingLink::Provider;

namespace {

class MeetingLinkRulesTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

TEST_F(MeetingLinkRulesTest, Detection) {
    struct Case {
        const char* name;
        std::optional<std::string> url, location, notes;
        std::optional<MeetingLink> expected;
    };
    // A known service wins over an unnamed room wherever it stands, so Teams in the notes beats a
    // room in the address field. Among known services the location comes before the notes. The
    // host needs a dot boundary, so notzoom.us is not zoom.us. An unknown host counts as a room by
    // a whole path word with something after it: /j/123 and /room/abc/def do, /j and /rooms/abc do
    // not. The scheme must be lower-case https.
    const Case cases[] = {
        {"nothing", std::nullopt, "", std::nullopt, std::nullopt},
        {"location before notes", std::nullopt, "https://meet.google.com/abc-defg-hij", "https://zoom.us/j/1",
         MeetingLink{P::googleMeet, "https://meet.google.com/abc-defg-hij"}},
        {"known service beats an earlier room", "https://meet.example.org/x", std::nullopt,
         "Join: https://teams.microsoft.com/l/meetup-join/19abc",
         MeetingLink{P::teams, "https://teams.microsoft.com/l/meetup-join/19abc"}},
        {"sentence punctuation", std::nullopt, std::nullopt, "Call at https://zoom.us/j/123;",
         MeetingLink{P::zoom, "https://zoom.us/j/123"}},
        {"inside brackets", std::nullopt, std::nullopt, "(https://zoom.us/j/5) <https://x.org>",
         MeetingLink{P::zoom, "https://zoom.us/j/5"}},
        {"subdomain", std::nullopt, "https://us02web.zoom.us/j/9", std::nullopt,
         MeetingLink{P::zoom, "https://us02web.zoom.us/j/9"}},
        {"no dot boundary", std::nullopt, "https://notzoom.us/abc", std::nullopt, std::nullopt},
        {"room by path", std::nullopt, "https://rooms.example.org/j/123", std::nullopt,
         MeetingLink{P::unknown, "https://rooms.example.org/j/123"}},
        {"path word alone", std::nullopt, "https://example.org/j", std::nullopt, std::nullopt},
        {"room path", std::nullopt, "https://example.org/room/abc/def", std::nullopt,
         MeetingLink{P::unknown, "https://example.org/room/abc/def"}},
        {"rooms is no room", std::nullopt, "https://example.org/rooms/abc", std::nullopt, std::nullopt},
        {"plain web only", std::nullopt, "http://zoom.us/j/1 HTTPS://zoom.us/j/2", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingLinks::detect(c.url, c.location, c.notes), c.expected);
    }
}

// Where an address ends: every kind of Unicode white space, as a plain space does; a control
// character inside it refuses the whole address.
TEST_F(MeetingLinkRulesTest, AddressScanEnds) {
    struct Case {
        const char* name;
        std::string notes;
        std::optional<MeetingLink> expected;
    };
    // A tab is a control character too, but counts as white space and ends the address. Others
    // drop the address whole, not cut it short: a shortened one would be a different link. The
    // scan then goes on, so a second address after a refused one is still found. Closing
    // punctuation is trimmed after the end is known, as in "team." before a narrow space.
    const Case cases[] = {
        {"no-break space", "https://zoom.us/j/77\u00A0Passcode: 1", MeetingLink{P::zoom, "https://zoom.us/j/77"}},
        {"ideographic space", "https://meet.google.com/q-r-s\u3000\u53C2\u52A0",
         MeetingLink{P::googleMeet, "https://meet.google.com/q-r-s"}},
        {"line separator", "https://teams.live.com/meet/5\u2028next",
         MeetingLink{P::teams, "https://teams.live.com/meet/5"}},
        {"narrow no-break space then punctuation", "https://whereby.com/team.\u202F",
         MeetingLink{P::whereby, "https://whereby.com/team"}},
        {"tab", "https://zoom.us/j/8\tx", MeetingLink{P::zoom, "https://zoom.us/j/8"}},
        {"non-space letters stay inside", "https://meet.example.org/\u00E9t\u00E9",
         MeetingLink{P::unknown, "https://meet.example.org/\u00E9t\u00E9"}},
        {"control character refuses it", std::string("https://zoom.us/j/9\x01z"), std::nullopt},
        {"C1 control refuses it", "https://zoom.us/j/9\u0090z", std::nullopt},
        {"refused one, a later one found", std::string("https://zoom.us/j/1\x7F https://zoom.us/j/2"),
         MeetingLink{P::zoom, "https://zoom.us/j/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeetingLinks::detect(std::nullopt, std::nullopt, c.notes), c.expected);
    }
}

TEST_F(MeetingLinkRulesTest, ApplicationAddresses) {
    // The host is put in lower case, the digits after /j/ become confno, and pwd is carried over
    // still encoded, so %2B does not turn into a plus. Other parameters, such as x=1, are left
    // out.
    EXPECT_EQ(MeetingLinks::appURL({P::zoom, "https://US02web.Zoom.us/j/123456789?pwd=a%2Bb&x=1"}),
              "zoommtg://us02web.zoom.us/join?confno=123456789&pwd=a%2Bb");
    // An empty pwd is omitted altogether.
    EXPECT_EQ(MeetingLinks::appURL({P::zoom, "https://zoom.us/j/123?pwd="}), "zoommtg://zoom.us/join?confno=123");
    // The meeting number must be digits to the end. With 123abc there is no application address,
    // not one for meeting 123.
    EXPECT_EQ(MeetingLinks::appURL({P::zoom, "https://zoom.us/j/123abc"}), std::nullopt);
    EXPECT_EQ(MeetingLinks::appURL({P::zoom, "https://zoom.us/my/room"}), std::nullopt);
    // For Teams only the scheme changes; path, query and fragment stay as they are. This holds for
    // the meetup-join path and not for /meet/1.
    EXPECT_EQ(MeetingLinks::appURL({P::teams, "https://teams.microsoft.com/l/meetup-join/19?context=1#f"}),
              "msteams://teams.microsoft.com/l/meetup-join/19?context=1#f");
    EXPECT_EQ(MeetingLinks::appURL({P::teams, "https://teams.microsoft.com/meet/1"}), std::nullopt);
    EXPECT_EQ(MeetingLinks::appURL({P::googleMeet, "https://meet.google.com/abc"}), std::nullopt);
}

// A calendar event is anyone's text: an address with a control character in it is no link, and no
// application address is made from it.
TEST_F(MeetingLinkRulesTest, AddressesWithControlCharactersAreRefused) {
    // The zero byte is built by count because a plain literal would end at it and leave an empty
    // string. The pair C2 9B is the UTF-8 form of U+009B, so the check has to see characters above
    // ASCII as well.
    const std::string controls[] = {std::string("\x1b[2J"), std::string(1, '\0'), "\x7f", "\xC2\x9B", "\x1f", "\x01"};
    for (const std::string& control : controls) {
        SCOPED_TRACE(testing::PrintToString(control));
        const std::string teams = "https://teams.microsoft.com/l/meetup-join/19" + control + "x";
        EXPECT_EQ(MeetingLinks::detect(teams, std::nullopt, std::nullopt), std::nullopt);
        // The link is built by hand here, so this check cannot rely on detection having refused
        // the address first.
        EXPECT_EQ(MeetingLinks::appURL({P::teams, teams}), std::nullopt);
        EXPECT_EQ(MeetingLinks::appURL({P::zoom, "https://zoom.us/j/123?pwd=a" + control}), std::nullopt);
        EXPECT_FALSE(MeetingAddress::parse("https://meet.google.com/abc" + control));
    }
    // A line break in the notes ends the address before it, as any space does.
    EXPECT_EQ(MeetingLinks::detect(std::nullopt, std::nullopt, "https://teams.microsoft.com/l/x\r\nnext"),
              (MeetingLink{P::teams, "https://teams.microsoft.com/l/x"}));
    // A character beyond the controls stays part of the address.
    EXPECT_TRUE(
        MeetingAddress::parse("https://meet.google.com/\xC2\xA0"
                              "abc"));
    // The same address without the control character converts, so the refusals above come from
    // that character and not from the path.
    EXPECT_EQ(MeetingLinks::appURL({P::teams, "https://teams.microsoft.com/l/meetup-join/19"}),
              "msteams://teams.microsoft.com/l/meetup-join/19");
}

TEST_F(MeetingLinkRulesTest, Texts) {
    const MeetingLink meet{P::googleMeet, "https://meet.google.com/abc"};
    const MeetingLink room{P::unknown, "https://video.example.org/x"};
    // The button uses the short name, Meet, while the descriptions use the full one, Google Meet.
    // An unknown provider has no name, so the button says only Join and the descriptions give the
    // host.
    EXPECT_EQ(MeetingLinks::buttonTitle(meet), "Join Meet");
    EXPECT_EQ(MeetingLinks::buttonTitle(room), "Join");
    EXPECT_EQ(MeetingLinks::joinDescription(meet), "Join the Google Meet call");
    EXPECT_EQ(MeetingLinks::joinDescription(room), "Join the call at video.example.org");
    EXPECT_EQ(MeetingLinks::callSummary({P::teams, "https://teams.live.com/l/x"}), "Microsoft Teams call");
    EXPECT_EQ(MeetingLinks::callSummary(room), "call at video.example.org");
}

TEST_F(MeetingLinkRulesTest, CallEventPick) {
    using CallEventMatch::Candidate;
    const Date call{1772629200};
    // Builds a half-hour candidate that starts the given number of seconds from the call. By
    // default nobody is invited, so a candidate without a link has nothing to qualify it unless
    // the test adds guests.
    auto candidate = [&](std::string title, double offset, std::optional<P> link, int64_t invited = 0) {
        return Candidate{
            std::move(title), call.addingSeconds(offset), call.addingSeconds(offset + 1800), false, link, invited,
            {"Ana"}};
    };
    EXPECT_EQ(CallEventMatch::pick({}, call, std::nullopt), std::nullopt);
    // It starts with the call and has a link, so the all-day flag is the only thing that rules it
    // out.
    auto allDay = candidate("all", 0, P::zoom);
    allDay.isAllDay = true;
    EXPECT_EQ(CallEventMatch::pick({allDay}, call, std::nullopt), std::nullopt);
    // The limit of 900 seconds is inclusive, and half a second beyond it is too far.
    EXPECT_EQ(CallEventMatch::pick({candidate("edge", 900, P::zoom)}, call, std::nullopt)->title, "edge");
    EXPECT_EQ(CallEventMatch::pick({candidate("far", -900.5, P::zoom)}, call, std::nullopt), std::nullopt);
    // Without a link an event needs at least two invited to count as a call; one is not enough.
    EXPECT_EQ(CallEventMatch::pick({candidate("lonely", 0, std::nullopt, 1)}, call, std::nullopt), std::nullopt);
    EXPECT_EQ(CallEventMatch::pick({candidate("pair", 0, std::nullopt, 2)}, call, std::nullopt)->title, "pair");
    // The candidate with the call's own provider wins although it is 300 seconds away and the
    // other only 120. With no provider known, the nearer one wins.
    const std::vector<Candidate> two{candidate("near", 120, P::googleMeet), candidate("site", 300, P::zoom)};
    EXPECT_EQ(CallEventMatch::pick(two, call, P::zoom)->title, "site");
    EXPECT_EQ(CallEventMatch::pick(two, call, std::nullopt)->title, "near");
    // Both are 60 seconds away, so distance cannot decide. The result is the one that is listed
    // first and also starts earlier.
    const std::vector<Candidate> tie{candidate("first", -60, P::zoom), candidate("second", 60, P::zoom)};
    auto picked = CallEventMatch::pick(tie, call, std::nullopt);
    // Stops the test before an empty result is dereferenced. The comparison below also checks that
    // start and people are carried over with the title.
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (MeetingEvent{"first", call.addingSeconds(-60), {"Ana"}}));
}

TEST_F(MeetingLinkRulesTest, DisplayNamesAndApplications) {
    // A missing, blank or address-like name gives no name. Capitals together with digits are
    // refused, as in ROOM 4B-12, but either alone is accepted: BOB has no digits and Ana2 has
    // small letters. Outer white space, including a line break, is trimmed.
    EXPECT_EQ(CallEventMatch::displayName(std::nullopt), std::nullopt);
    EXPECT_EQ(CallEventMatch::displayName("   "), std::nullopt);
    EXPECT_EQ(CallEventMatch::displayName("ana@example.org"), std::nullopt);
    EXPECT_EQ(CallEventMatch::displayName("ROOM 4B-12"), std::nullopt);
    EXPECT_EQ(CallEventMatch::displayName(" Ana2 García\n"), "Ana2 García");
    EXPECT_EQ(CallEventMatch::displayName("BOB"), "BOB");
    // A browser can host a call of any service, so its identifier gives no provider, and the pick
    // then goes by distance.
    EXPECT_EQ(CallEventMatch::provider("com.microsoft.teams"), P::teams);
    EXPECT_EQ(CallEventMatch::provider("org.mozilla.firefox"), std::nullopt);
}

}  // namespace
