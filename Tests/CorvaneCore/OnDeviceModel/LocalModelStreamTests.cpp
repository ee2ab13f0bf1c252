/*
 * Pins the reading of an answer that arrives as server-sent events. feed() takes bytes in blocks
 * of any size and gathers the text of the events; answer() then gives that text once the server
 * has marked its end, or a failure. whole() tells that the end was seen, failed() that reading has
 * stopped early. localModelStreamAnswer() does the same for a complete reply and looks at its
 * status too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OnDeviceModel/LocalModelStream.hpp"

namespace corvane {
namespace {

using Kind = LocalModelFailure::Kind;
// Bounds the answer's text, apart from LocalModelStream::eventLimit, which bounds a single event.
constexpr size_t kTextLimit = 4 * 1024 * 1024;

// The text goes into the JSON as it is, so it must hold no quotes, backslashes or line breaks. The
// blank line at the end closes the event.
std::string piece(const std::string& text) {
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + text + "\"},\"finish_reason\":null}]}\n\n";
}
// This and kDone must stay above kStream, which is built from them: globals of one file are
// initialised in their order.
const std::string kFinish = "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n";
const std::string kDone = "data: [DONE]\n\n";

// A stream as llama.cpp's server sends one: a role, pieces of the text, a finish, the end mark.
const std::string kStream = "data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\"}}]}\n\n" +
                            piece("The launch ") + piece("moves to ") + piece("Thursday.") + kFinish + kDone;

// Small blocks cut through field names, JSON and the blank lines between events, so the reader
// must carry an unfinished line over to the next feed(). The last block may be shorter, as substr
// stops at the end.
TEST(LocalModelStream, ReadsTheSameTextWhereverTheBytesAreCut) {
    for (size_t size : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), kStream.size()}) {
        SCOPED_TRACE(size);
        LocalModelStream stream(kTextLimit);
        for (size_t at = 0; at < kStream.size(); at += size) stream.feed(std::string_view(kStream).substr(at, size));
        EXPECT_TRUE(stream.whole());
        const auto answer = stream.answer();
        ASSERT_TRUE(std::holds_alternative<std::string>(answer));
        EXPECT_EQ(std::get<std::string>(answer), "The launch moves to Thursday.");
    }
}

// Each stream must come to the text "A". Data lines of one event are joined by a line break, which
// JSON takes as white space, so an object split between its tokens still parses. An event with
// empty choices or a null content adds nothing and is no error.
TEST(LocalModelStream, LineEndsCommentsAndOtherFieldsAreRead) {
    struct Case {
        const char* name;
        std::string stream;
    };
    const std::vector<Case> cases = {
        {"CR LF", "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\r\n\r\ndata: [DONE]\r\n\r\n"},
        {"CR alone", "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\r\rdata: [DONE]\r\r"},
        {"keep-alive comments", ": ping\n\n: ping\n\n" + piece("A") + ": ping\n\n" + kDone},
        {"named events and ids", "event: message\nid: 1\n" + piece("A") + "retry: 10\n\n" + kDone},
        {"no space after the colon",
         "data:{\"choices\":[{\"delta\":{\"content\":\"A\"},\"finish_reason\":\"stop\"}]}\n\n"},
        {"a finish reason alone ends it", piece("A") + kFinish},
        {"a closing event with counts only", piece("A") + "data: {\"choices\":[],\"usage\":{}}\n\n" + kDone},
        {"data over two lines", "data: {\"choices\":[{\"delta\":\ndata: {\"content\":\"A\"}}]}\n\n" + kDone},
        {"a null content", "data: {\"choices\":[{\"delta\":{\"content\":null}}]}\n\n" + piece("A") + kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalModelStream stream(kTextLimit);
        stream.feed(c.stream);
        const auto answer = stream.answer();
        // The description is read only when the check fails, as gtest skips the streamed part
        // otherwise; on a success this std::get would throw.
        ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << std::get<LocalModelFailure>(answer).description;
        EXPECT_EQ(std::get<std::string>(answer), "A");
    }
}

// A stream that ends anywhere before the server said the answer is whole gives no text, at any cut.
TEST(LocalModelStream, AStreamCutBeforeItsEndIsNoAnswer) {
    // The last cut keeps all three pieces, so the full sentence has arrived and still doesn't
    // count: without a finish reason or the end mark, nobody can tell it from a broken connection.
    const std::string partial = kStream.substr(0, kStream.find(kFinish));
    for (size_t end = 0; end <= partial.size(); ++end) {
        LocalModelStream stream(kTextLimit);
        stream.feed(std::string_view(partial).substr(0, end));
        const auto answer = stream.answer();
        ASSERT_TRUE(std::holds_alternative<LocalModelFailure>(answer)) << end;
        EXPECT_EQ(std::get<LocalModelFailure>(answer).kind, Kind::refused) << end;
        EXPECT_FALSE(stream.whole());
    }
}

// A failure outweighs text that came before it: "A" followed by an error event or a filter's stop
// gives the failure, not "A". A [DONE] after a bad event doesn't mend it.
TEST(LocalModelStream, EventsThatSayWhatWentWrongBecomeTheirFailure) {
    struct Case {
        const char* name;
        std::string stream;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"context",
         piece("A") + "data: {\"error\":{\"message\":\"the request exceeds the available context size\"}}\n\n",
         Kind::contextExceeded},
        {"other error", "data: {\"error\":{\"message\":\"bad\"}}\n\n", Kind::refused},
        {"refusal", "data: {\"choices\":[{\"delta\":{\"refusal\":\"no\"}}]}\n\n" + kDone, Kind::declined},
        {"filter", piece("A") + "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"content_filter\"}]}\n\n",
         Kind::contentFilter},
        {"not JSON", "data: A\n\n" + kDone, Kind::refused},
        {"nested deep", "data: " + std::string(100000, '[') + std::string(100000, ']') + "\n\n", Kind::refused},
        {"choices an object", "data: {\"choices\":{\"delta\":{\"content\":\"A\"}}}\n\n" + kDone, Kind::refused},
        {"content a number", "data: {\"choices\":[{\"delta\":{\"content\":7}}]}\n\n" + kDone, Kind::refused},
        {"nothing but comments", ": ping\n\n", Kind::refused},
        {"nothing", "", Kind::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalModelStream stream(kTextLimit);
        stream.feed(c.stream);
        const auto answer = stream.answer();
        ASSERT_TRUE(std::holds_alternative<LocalModelFailure>(answer));
        EXPECT_EQ(std::get<LocalModelFailure>(answer).kind, c.kind);
    }
}

// An event that runs on without end is given up as soon as it passes the limit, without keeping it.
TEST(LocalModelStream, AHugeEventIsRefusedAsTooLarge) {
    // Three ways to run on: one data line, one comment, and an event whose second data line
    // doesn't end. The comment counts too, though its words are ignored, since its line has to be
    // held until it ends.
    for (const std::string& start : {std::string("data: {\"choices\":[{\"delta\":{\"content\":\""), std::string(": "),
                                     std::string("data: x\ndata: ")}) {
        SCOPED_TRACE(start);
        LocalModelStream stream(kTextLimit);
        stream.feed(start);
        const std::string block(64 * 1024, 'a');
        size_t fed = start.size();
        // The second condition ends the loop if the limit isn't kept, so the test fails instead of
        // running forever.
        while (!stream.failed() && fed < 4 * LocalModelStream::eventLimit) {
            stream.feed(block);
            fed += block.size();
        }
        ASSERT_TRUE(stream.failed());
        // Blocks of 64 KiB can't hit the limit exactly, so one block and the start are allowed
        // beyond it.
        EXPECT_LE(fed, LocalModelStream::eventLimit + block.size() + start.size());
        EXPECT_EQ(std::get<LocalModelFailure>(stream.answer()).kind, Kind::tooLarge);
        // What comes after the failure changes nothing.
        stream.feed(kStream);
        EXPECT_EQ(std::get<LocalModelFailure>(stream.answer()).kind, Kind::tooLarge);
    }
}

// Only the text counts, not the JSON around it: 6 + 4 characters fill the limit of 10 and pass,
// and the eleventh fails even with the end mark behind it.
TEST(LocalModelStream, TextPastItsLimitIsTooLarge) {
    LocalModelStream stream(10);
    stream.feed(piece("123456") + piece("7890"));
    EXPECT_FALSE(stream.failed());
    stream.feed(piece("1") + kDone);
    ASSERT_TRUE(stream.failed());
    EXPECT_EQ(std::get<LocalModelFailure>(stream.answer()).kind, Kind::tooLarge);
}

// The status decides how the body is read: a 200 as events, the 503 here as a plain JSON error.
TEST(LocalModelStream, AWholeReplyIsReadByItsStatusAndType) {
    EXPECT_EQ(std::get<std::string>(localModelStreamAnswer(200, kStream, kTextLimit)), "The launch moves to Thursday.");
    // The server closed right after its last event, without the blank line.
    EXPECT_EQ(std::get<std::string>(localModelStreamAnswer(200, piece("A") + "data: [DONE]", kTextLimit)), "A");
    EXPECT_EQ(std::get<LocalModelFailure>(localModelStreamAnswer(503, R"({"error":"Loading model"})", kTextLimit)).kind,
              Kind::loading);
    // A reply that is complete as HTTP can still lack the end of its answer, and is then refused.
    EXPECT_EQ(std::get<LocalModelFailure>(localModelStreamAnswer(200, piece("A"), kTextLimit)).kind, Kind::refused);

    // The type is compared whole and without case, with parameters after the semicolon left out,
    // so text/event-streams doesn't match.
    for (const auto& [type, stream] : std::vector<std::pair<const char*, bool>>{
             {"text/event-stream", true},
             {"text/event-stream; charset=utf-8", true},
             {"Text/Event-Stream", true},
             {"application/json", false},
             {"text/event-streams", false},
             {"", false},
         }) {
        SCOPED_TRACE(type);
        EXPECT_EQ(isEventStream(type), stream);
    }
}

}  // namespace
}  // namespace corvane
