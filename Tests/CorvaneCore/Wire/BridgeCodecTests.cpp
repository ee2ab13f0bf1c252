/*
 * Checks how bridge messages become newline-ended JSON lines and how a stream of such lines is
 * read back. Values go through BridgeCodec::encodeLine and return through decode, for one line
 * without its newline, or drainLines, which takes finished lines out of a buffer and leaves the
 * unfinished rest there. The later tests use BridgeEnvelope::fromJson on the parsed line as the
 * reference and require fromLine to give an equal envelope or to fail as well. The payload helpers
 * at the top supply one message with its optional fields set and one without them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Wire/Base64.hpp"
#include "Wire/BridgeCodec.hpp"
#include "Wire/BridgeEnvelope.hpp"

namespace corvane {
namespace {

// Sets every optional field, so a field lost on the way shows up as inequality. The payload text
// holds quotes, slashes and a newline, which must not break the line format.
HookPayload fullPayload() {
    HookPayload payload;
    payload.source = "claude-code";
    payload.eventName = "PreToolUse";
    payload.wantsDirective = true;
    payload.cwd = "/home/me/src/app";
    // The values are positional: app, tty, sessionID, windowTitle. The encoded line orders the
    // same keys alphabetically.
    payload.terminal = TerminalInfo{"xterm", "/dev/pts/3", "%4", "build"};
    payload.agentPID = 4242;
    payload.payload = "{\"tool_name\":\"Bash\",\"cwd\":\"/tmp\"}\n";
    // A quarter second is exact in binary, so this becomes 1700000000250 milliseconds without
    // rounding.
    payload.receivedAt = Date{1700000000.25};
    return payload;
}

// Leaves eventName, cwd, terminal and agentPID unset and the payload empty, so the encoded form
// has just the four required keys.
HookPayload minimalPayload() {
    HookPayload payload;
    payload.source = "codex";
    payload.wantsDirective = false;
    payload.receivedAt = Date{1700000000};
    return payload;
}

// Turns an encoded line into what decode takes. The line must not be empty, as back() and
// pop_back() need a character; a wrong last character is reported, but is still removed.
std::string withoutNewline(std::string line) {
    EXPECT_EQ(line.back(), '\n');
    line.pop_back();
    return line;
}

TEST(BridgeCodecTests, EveryEnvelopeRoundTrips) {
    // The second hello carries version 7, so a reader that filled in the default version would
    // fail here.
    const std::vector<BridgeEnvelope> envelopes{
        BridgeEnvelope::hello(),
        BridgeEnvelope::hello(7),
        BridgeEnvelope::hookPayload(fullPayload()),
        BridgeEnvelope::hookPayload(minimalPayload()),
        BridgeEnvelope::directive(HookDirective{HookDirective::Action::deferToAgent}),
        BridgeEnvelope::directive(HookDirective::answered({{"Which?", "A/B"}}, "A/B")),
        BridgeEnvelope::ack(),
    };
    for (size_t i = 0; i < envelopes.size(); ++i) {
        SCOPED_TRACE(i);
        auto line = BridgeCodec::encodeLine(envelopes[i]);
        // The first newline found must be the last character, which rules out any earlier one. The
        // payload of fullPayload ends in a newline itself, but it travels as Base64 and so adds
        // none to the line.
        ASSERT_EQ(line.find('\n'), line.size() - 1) << "exactly one newline, at the end";
        EXPECT_EQ(BridgeCodec::decode<BridgeEnvelope>(withoutNewline(line)), envelopes[i]);
    }
}

TEST(BridgeCodecTests, FixedEnvelopeLines) {
    // These compare exact bytes, because a round trip would still pass if both directions changed
    // together.
    EXPECT_EQ(BridgeCodec::encodeLine(BridgeEnvelope::hello()), "{\"hello\":{\"protocolVersion\":1}}\n");
    EXPECT_EQ(BridgeCodec::encodeLine(BridgeEnvelope::ack()), "{\"ack\":{}}\n");
    // The enumerator deferToAgent is written as "defer"; the enumerator's own name is refused when
    // read, as DecodingErrors checks.
    EXPECT_EQ(BridgeCodec::encodeLine(BridgeEnvelope::directive(HookDirective{HookDirective::Action::deferToAgent})),
              "{\"directive\":{\"_0\":{\"action\":\"defer\"}}}\n");
}

TEST(BridgeCodecTests, PayloadLineIsCompactWithEscapedSlashes) {
    auto line = withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(fullPayload())));
    // No text field of fullPayload contains a space, so a space here could come only from the JSON
    // layout.
    EXPECT_EQ(line.find(' '), std::string::npos);
    EXPECT_NE(line.find("\"cwd\":\"\\/home\\/me\\/src\\/app\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"receivedAt\":1700000000250"), std::string::npos) << line;
    EXPECT_NE(line.find("\"agentPID\":4242"), std::string::npos) << line;
    EXPECT_NE(line.find("\"terminal\":{\"app\":\"xterm\",\"sessionID\":\"%4\",\"tty\":\"\\/dev\\/pts\\/3\","
                        "\"windowTitle\":\"build\"}"),
              std::string::npos)
        << line;
}

TEST(BridgeCodecTests, MinimalPayloadHasOnlyRequiredKeys) {
    auto json = minimalPayload().toJson();
    // Both sides are compared as parsed values, so key order plays no part, but a surplus key such
    // as "cwd":null would fail.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"source":"codex","wantsDirective":false,"payload":"",)"
                                          R"("receivedAt":1700000000000})"));
    // Reading is more tolerant than writing: null for an optional key counts as absent, and an
    // unknown key is ignored.
    auto decoded = BridgeCodec::decode<HookPayload>(R"({"source":"codex","wantsDirective":false,"payload":"",)"
                                                    R"("receivedAt":1700000000000,"cwd":null,"extra":[1]})");
    EXPECT_EQ(decoded, minimalPayload());
    EXPECT_FALSE(decoded.cwd);
    EXPECT_TRUE(decoded.payload.empty());
}

TEST(BridgeCodecTests, ReceivedAtAsIntegerOrFraction) {
    auto whole = BridgeCodec::decode<HookPayload>(
        R"({"source":"s","wantsDirective":true,"payload":"e30=","receivedAt":1700000000123})");
    EXPECT_DOUBLE_EQ(whole.receivedAt.secondsSince1970, 1700000000.123);
    EXPECT_EQ(whole.payload, "{}");
    // A fraction of a millisecond survives: 1700000000123.5 ms is 1700000000.1235 s.
    auto fraction = BridgeCodec::decode<HookPayload>(
        R"({"source":"s","wantsDirective":true,"payload":"","receivedAt":1700000000123.5})");
    EXPECT_DOUBLE_EQ(fraction.receivedAt.secondsSince1970, 1700000000.1235);

    HookPayload payload = minimalPayload();
    payload.receivedAt = Date{1712345678.987};
    auto back = BridgeCodec::decode<HookPayload>(withoutNewline(BridgeCodec::encodeLine(payload)));
    // 1712345678.987 has no exact binary form, and converting to milliseconds and back may shift
    // its last bits. Adding 0.5 before the cast rounds to the nearest millisecond; a plain cast
    // could turn 986.9999 into 986.
    EXPECT_EQ(static_cast<long long>(back.receivedAt.milliseconds() + 0.5),
              static_cast<long long>(payload.receivedAt.milliseconds() + 0.5));
}

TEST(BridgeCodecTests, PayloadBytesTravelUnchanged) {
    HookPayload payload = minimalPayload();
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. The 13 bytes include two that are not UTF-8, which the payload may hold because
    // it is Base64 on the wire.
    payload.payload = std::string("\x00\xff\xfe binary \n\r", 13);
    auto back = BridgeCodec::decode<HookPayload>(withoutNewline(BridgeCodec::encodeLine(payload)));
    EXPECT_EQ(back.payload, payload.payload);
}

TEST(BridgeCodecTests, DecodingErrors) {
    // The rows go from the outside in: not an object, no known message or two of them, a message
    // body of the wrong type, then single fields. A field fails when it is missing, has the wrong
    // type, holds unpadded or broken Base64, or leaves its range: 2147483648 is one more than a
    // 32-bit int holds.
    const std::vector<std::string> bad{
        "not json",
        "[1]",
        R"({})",
        R"({"other":{}})",
        R"({"hello":{"protocolVersion":1},"ack":{}})",
        R"({"ack":null})",
        R"({"ack":[]})",
        R"({"hello":{}})",
        R"({"hello":{"protocolVersion":"1"}})",
        R"({"hookPayload":{}})",
        R"({"directive":{"_0":{"action":"deferToAgent"}}})",
        R"({"directive":{"_0":{"action":"allow","answers":{"q":1}}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"","receivedAt":"now"}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":1,"payload":"","receivedAt":1}}})",
        R"({"hookPayload":{"_0":{"wantsDirective":true,"payload":"","receivedAt":1}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"e30","receivedAt":1}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"e3 0=","receivedAt":1}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"","receivedAt":1,"agentPID":2147483648}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"","receivedAt":1,"terminal":{"tty":"x"}}}})",
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"","receivedAt":1,"cwd":5}}})",
    };
    for (const auto& line : bad) {
        SCOPED_TRACE(line);
        // Malformed JSON and well-formed JSON of the wrong shape must both surface as the codec's
        // own exception type.
        EXPECT_THROW(BridgeCodec::decode<BridgeEnvelope>(line), BridgeCodec::DecodingError);
    }
}

TEST(BridgeCodecTests, LenientEnvelopeReading) {
    // An ack's body must be an object, but its contents are ignored.
    EXPECT_TRUE(BridgeCodec::decode<BridgeEnvelope>(R"({"ack":{"anything":1}})").isAck());
    // An unknown key beside one known message is accepted, unlike a second known message.
    auto hello = BridgeCodec::decode<BridgeEnvelope>(R"({"hello":{"protocolVersion":3},"note":"x"})");
    ASSERT_TRUE(hello.asHello());
    EXPECT_EQ(hello.asHello()->protocolVersion, 3);
    // The process id is the lowest 32-bit value, one step inside the range. The terminal needs its
    // app, while a null tty reads as absent.
    auto payload = BridgeCodec::decode<BridgeEnvelope>(
        R"({"hookPayload":{"_0":{"source":"s","wantsDirective":true,"payload":"","receivedAt":1,"agentPID":-2147483648,"terminal":{"app":"kitty","tty":null}}}})");
    ASSERT_TRUE(payload.asHookPayload());
    EXPECT_EQ(payload.asHookPayload()->agentPID, -2147483648);
    EXPECT_EQ(payload.asHookPayload()->terminal, (TerminalInfo{"kitty", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(BridgeCodecTests, InvalidUTF8CannotBeEncoded) {
    HookPayload payload = minimalPayload();
    // A cwd is written as JSON text, which must be UTF-8, so the stray byte cannot be carried the
    // way payload bytes are.
    payload.cwd = std::string("/tmp/\xff");
    EXPECT_THROW(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(payload)), BridgeCodec::EncodingError);
}

// A line that is exactly `size` bytes long: an ack padded with spaces inside the JSON.
std::string ackLineOf(size_t size) {
    std::string line = "{\"ack\":{}}";
    // Spaces after the opening brace leave the JSON valid. The bare text has 10 bytes, so size 12
    // inserts two spaces; a size below 10 would wrap the unsigned subtraction around.
    line.insert(1, size - line.size(), ' ');
    return line;
}

TEST(BridgeCodecTests, LineLimit) {
    // The newline does not count towards the limit: a buffer of maxLineBytes + 1 bytes still holds
    // an acceptable line.
    std::string buffer = ackLineOf(BridgeCodec::maxLineBytes) + "\n";
    auto values = BridgeCodec::drainLines<BridgeEnvelope>(buffer);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].isAck());
    EXPECT_TRUE(buffer.empty());

    buffer = ackLineOf(BridgeCodec::maxLineBytes + 1) + "\n";
    // A try block is used instead of EXPECT_THROW because the error's kind is checked too. FAIL
    // covers the case in which nothing is thrown.
    try {
        BridgeCodec::drainLines<BridgeEnvelope>(buffer);
        FAIL() << "a line one byte over the limit was accepted";
    } catch (const BridgeCodec::CodecError& error) {
        EXPECT_EQ(error.kind, BridgeCodec::CodecError::Kind::lineTooLong);
    }
}

TEST(BridgeCodecTests, UnfinishedRemainderLimit) {
    std::string buffer(BridgeCodec::maxLineBytes, 'x');
    EXPECT_TRUE(BridgeCodec::drainLines<BridgeEnvelope>(buffer).empty());
    EXPECT_EQ(buffer.size(), BridgeCodec::maxLineBytes) << "the unfinished line stays";
    // One more byte puts the unfinished line over the limit, and it fails at once, without waiting
    // for a newline.
    buffer.push_back('x');
    EXPECT_THROW(BridgeCodec::drainLines<BridgeEnvelope>(buffer), BridgeCodec::CodecError);
}

TEST(BridgeCodecTests, SplitAndJoinedReadsGiveTheSameValues) {
    const std::vector<BridgeEnvelope> sent{BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(fullPayload()),
                                           BridgeEnvelope::ack()};
    std::string stream;
    // The added newline makes an empty line after each message. Empty lines must yield no value,
    // or the counts below would differ.
    for (const auto& envelope : sent) stream += BridgeCodec::encodeLine(envelope) + "\n";  // an empty line between

    std::string whole = stream;
    EXPECT_EQ(BridgeCodec::drainLines<BridgeEnvelope>(whole), sent);
    EXPECT_TRUE(whole.empty());

    // Chunks of one byte bring each newline in a read of its own; 7 and 64 cut the messages at
    // shifting places, and a 64-byte read can finish one line and start the next.
    for (size_t chunk : {1u, 7u, 64u}) {
        SCOPED_TRACE(chunk);
        std::string buffer;
        std::vector<BridgeEnvelope> received;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            buffer += stream.substr(at, chunk);
            // The buffer lives across reads and carries the unfinished line to the next call,
            // while the values of each call are added to received in order.
            for (auto& value : BridgeCodec::drainLines<BridgeEnvelope>(buffer)) received.push_back(std::move(value));
        }
        EXPECT_EQ(received, sent);
        EXPECT_TRUE(buffer.empty());
    }
}

TEST(BridgeCodecTests, PartialLineStaysInBuffer) {
    std::string buffer = "{\"ack\":{}}\n{\"hel";
    auto values = BridgeCodec::drainLines<BridgeEnvelope>(buffer);
    ASSERT_EQ(values.size(), 1u);
    // The finished line and its newline are gone, and the fragment is kept byte for byte, so the
    // next read can simply be appended.
    EXPECT_EQ(buffer, "{\"hel");
    buffer += "lo\":{\"protocolVersion\":1}}\n";
    values = BridgeCodec::drainLines<BridgeEnvelope>(buffer);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].asHello());
}

TEST(BridgeCodecTests, ADeeplyNestedLineIsADecodingError) {
    // A directive's answers nested far down would overflow the hook's stack once copied.
    std::string buffer = R"({"directive":{"_0":{"action":"allow","answers":)" + std::string(200000, '[') +
                         std::string(200000, ']') + "}}}\n";
    // The opening and closing brackets balance, so the text is well-formed JSON. It must end in an
    // exception the caller can catch, not in a crash.
    EXPECT_THROW(BridgeCodec::drainLines<BridgeEnvelope>(buffer), BridgeCodec::DecodingError);
}

TEST(BridgeCodecTests, MalformedLineFailsTheWholeBatch) {
    std::string buffer = "{\"ack\":{}}\n{\"ack\":\n{\"ack\":{}}\n";
    // The first ack is valid, but the exception replaces the return value, so the caller gets none
    // of the batch.
    EXPECT_THROW(BridgeCodec::drainLines<BridgeEnvelope>(buffer), BridgeCodec::DecodingError);
}

}  // namespace
TEST(BridgeCodecTests, ReadingALineAgreesWithReadingItsParsedValue) {
    // fromLine decodes a call's payload from the line itself; whatever it is given, it must give
    // what fromJson gives for the parsed line, or fail where that fails.
    const std::string ours = withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(fullPayload())));
    // The byte ff makes the last group "/wE=", so the text contains a slash and the escaped
    // variant below really differs from it.
    const std::string bytes = Base64::encode(std::string("{\"a\":\"/x/y\"}\xff\x01", 14));
    // Writes the same Base64 with each "/" as "\/", the form encodeLine uses; "/wE=" becomes
    // "\/wE=".
    const std::string slashed = [&] {
        std::string text;
        for (char c : bytes) text += c == '/' ? std::string("\\/") : std::string(1, c);
        return text;
    }();
    // The other three required keys, so that a row's outcome depends on how it treats the payload.
    const std::string rest = R"("receivedAt":1700000000250,"source":"claude-code","wantsDirective":true)";
    // Several rows would mislead a plain text search for the payload key. In the row with cwd
    // "a\", the escaped quote does not end the text, so what looks like the payload key starts
    // inside it and the line is not valid JSON. The fourth row, index 3, is read again after the
    // loop, so rows added before it would shift that check.
    const std::string lines[] = {
        ours,
        withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(minimalPayload()))),
        R"({"hookPayload":{"_0":{"payload":")" + bytes + R"(",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"payload":")" + slashed + R"(",)" + rest + "}}}",
        // Another layout: spaces, keys in another order, an extra key holding a look-alike.
        R"( { "extra" : {"hookPayload":{"_0":{"payload":"QUFB"}}}, "hookPayload" : { "_0" : { )" + rest +
            R"( , "payload" : ")" + bytes + R"(" } } } )",
        // The payload key twice (the last one counts), or written with an escape.
        R"({"hookPayload":{"_0":{"payload":"QUFB",)" + rest + R"(,"payload":"QkJC"}}})",
        R"({"hookPayload":{"_0":{"p\u0061yload":"QUFB",)" + rest + "}}}",
        // A payload text with an escape other than "\/", or outside the alphabet.
        R"({"hookPayload":{"_0":{"payload":"QU\u0046B",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"payload":"QU*B",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"payload":"QUF",)" + rest + "}}}",
        // "payload" elsewhere: in an array, one level deeper, as a value.
        R"({"hookPayload":{"_0":[{"payload":"QUFB"}]}})",
        R"({"hookPayload":{"_0":{"terminal":{"app":"x","payload":"QUFB"},"payload":"QkJC",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"source":"payload","payload":"QkJC","receivedAt":1,"wantsDirective":false}}})",
        // Texts before the payload that end in backslashes or hold escaped quotes.
        R"({"hookPayload":{"_0":{"cwd":"C:\\","payload":"QkJC",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"cwd":"a\"b\\\"","payload":"QkJC",)" + rest + "}}}",
        R"({"hookPayload":{"_0":{"cwd":"a\", "payload":"QkJC",)" + rest + "}}}",
        // Two messages, other cases, broken lines.
        R"({"hookPayload":{"_0":{"payload":"QUFB",)" + rest + R"(}},"ack":{}})",
        R"({"hello":{"protocolVersion":1}})",
        R"({"ack":{}})",
        R"({"hookPayload":{"_0":{"payload":"QUFB",)" + rest + "}}",
        R"({"hookPayload":{"_0":{"payload":"QUFB",)" + rest + "}}}}",
        R"({"hookPayload":{"_0":{"payload":"QUFB)",
        R"({"hookPayload":{"_0":{"payload":"QUFB",)" + rest + "}}} x",
        "[]",
        "",
    };
    int read = 0;
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        // An empty optional stands for failure on either side. Comparing the two therefore checks
        // both equal values and failing alike, though not which exception was thrown.
        std::optional<BridgeEnvelope> expected;
        try {
            expected = BridgeEnvelope::fromJson(nlohmann::json::parse(line));
        } catch (const std::exception&) {
        }
        std::optional<BridgeEnvelope> got;
        try {
            got = BridgeEnvelope::fromLine(line);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(got, expected);
        if (got) ++read;
    }
    // Without this count the loop would also pass if both readers refused every line. Of the 25
    // rows 14 read, so a new row that reads has to raise the number.
    EXPECT_EQ(read, 14);  // the table holds lines of both kinds
    // Agreement alone would not show that the slashes were unescaped and the bytes decoded
    // correctly, so the result is compared with the original bytes.
    EXPECT_EQ(BridgeEnvelope::fromLine(lines[3]).asHookPayload()->payload, std::string("{\"a\":\"/x/y\"}\xff\x01", 14));
    EXPECT_EQ(BridgeCodec::decode<BridgeEnvelope>(ours).asHookPayload()->payload, fullPayload().payload);
}

TEST(BridgeCodecTests, TheHookToolsOwnLinesReadAsTheirParsedValue) {
    // The hook tool's compact lines are read without a value tree; each line here is that form or
    // one step away from it, and each must read as fromJson reads the parsed line, or fail alike.
    const std::string payload = Base64::encode("{\"tool_name\":\"Bash\",\"cwd\":\"/tmp\"}\n\xfe");
    std::string slashed;
    for (char c : payload) slashed += c == '/' ? std::string("\\/") : std::string(1, c);
    // A row is put together as head, call, an optional extra key and tail. The extra key lands
    // just before wantsDirective, so a row can change one thing and keep the rest in the hook
    // tool's form.
    const std::string head = R"({"hookPayload":{"_0":{)";
    const std::string call = R"("payload":")" + slashed + R"(","receivedAt":1700000000250,"source":"claude-code")";
    const std::string tail = R"(,"wantsDirective":true}}})";
    struct Case {
        std::string line;
        // Whether fromJson is expected to accept the line, stated by hand so that a mistyped row
        // is noticed instead of passing as two equal failures.
        bool reads;
    };
    // Numbers follow JSON's grammar: 01, 0012 and "1." are refused, while -5 and 1.7e12 are fine
    // for a time. A process id must also be a whole number within 32 bits. A raw tab inside a text
    // is refused, because JSON wants control characters escaped. In the row with "QUFB\\" the text
    // ends in one real backslash, which is not a Base64 character.
    const Case cases[] = {
        {withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(fullPayload()))), true},
        {withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(minimalPayload()))), true},
        {withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hello())), true},
        {head + call + tail, true},
        // Times: a fraction, zero, a leading zero, a sign, an exponent, more digits than 64 bits.
        {head + R"("payload":"","receivedAt":1700000000250.75,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"","receivedAt":0,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"","receivedAt":01,"source":"s","wantsDirective":false}}})", false},
        {head + R"("payload":"","receivedAt":-5,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"","receivedAt":1.7e12,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"","receivedAt":123456789012345678901234,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"","receivedAt":1.,"source":"s","wantsDirective":false}}})", false},
        // Process ids at and past the 32-bit edges, negative zero, a fraction.
        {head + call + R"(,"agentPID":2147483647)" + tail, true},
        {head + call + R"(,"agentPID":-2147483648)" + tail, true},
        {head + call + R"(,"agentPID":2147483648)" + tail, false},
        {head + call + R"(,"agentPID":-0)" + tail, true},
        {head + call + R"(,"agentPID":12.5)" + tail, false},
        {head + call + R"(,"agentPID":0012)" + tail, false},
        // Texts: escapes, a control character, bytes that are not UTF-8, null for an optional key.
        {head + call + R"(,"cwd":"\/home\/me")" + tail, true},
        {head + call + R"(,"cwd":"a\"b")" + tail, true},
        {head + call + R"(,"cwd":"\u00e9t\u00e9")" + tail, true},
        {head + call + ",\"cwd\":\"a\tb\"" + tail, false},
        {head + call + ",\"cwd\":\"\xff\"" + tail, false},
        {head + call + ",\"cwd\":\"caf\xc3\xa9\"" + tail, true},
        {head + call + R"(,"cwd":null)" + tail, true},
        {head + call + R"(,"eventName":5)" + tail, false},
        // The terminal: whole, without its app, a key twice, an unknown key, not an object.
        {head + call + R"(,"terminal":{"app":"kitty","sessionID":"%1","tty":"\/dev\/pts\/2","windowTitle":"w"})" + tail,
         true},
        {head + call + R"(,"terminal":{"tty":"\/dev\/pts\/2"})" + tail, false},
        {head + call + R"(,"terminal":{"app":"a","app":"b"})" + tail, true},
        {head + call + R"(,"terminal":{"app":"a","colour":"red"})" + tail, true},
        {head + call + R"(,"terminal":{})" + tail, false},
        {head + call + R"(,"terminal":"kitty")" + tail, false},
        // Keys: twice, unknown, missing, out of order, spaced.
        {head + call + R"(,"source":"codex")" + tail, true},
        {head + call + R"(,"later":[1,{"payload":"QUFB"}])" + tail, true},
        {head + R"("payload":"","receivedAt":1,"source":"s"}}})", false},
        {head + R"("wantsDirective":true,"source":"s","receivedAt":1,"payload":"QUFB"}}})", true},
        {R"({ "hookPayload":{"_0":{)" + call + tail, true},
        {head + call + R"(,"wantsDirective":true} }})", true},
        // Base64: a bad character, a bad length, an escape other than "\/", a backslash at the end.
        {head + R"("payload":"QU*B","receivedAt":1,"source":"s","wantsDirective":false}}})", false},
        {head + R"("payload":"QUF","receivedAt":1,"source":"s","wantsDirective":false}}})", false},
        {head + R"("payload":"QU\u0046B","receivedAt":1,"source":"s","wantsDirective":false}}})", true},
        {head + R"("payload":"QUFB\\","receivedAt":1,"source":"s","wantsDirective":false}}})", false},
        // After the call: another message, a stray byte, a missing brace.
        {head + call + R"(,"wantsDirective":true}},"ack":{}})", false},
        {head + call + tail + " ", true},
        {head + call + tail + "x", false},
        {head + call + R"(,"wantsDirective":true}})", false},
    };
    for (const auto& [line, reads] : cases) {
        SCOPED_TRACE(line);
        std::optional<BridgeEnvelope> expected;
        try {
            expected = BridgeEnvelope::fromJson(nlohmann::json::parse(line));
        } catch (const std::exception&) {
        }
        // The reference reader is held against the table first; the comparison below then ties
        // fromLine to it.
        EXPECT_EQ(expected.has_value(), reads);
        std::optional<BridgeEnvelope> got;
        try {
            got = BridgeEnvelope::fromLine(line);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(got, expected);
    }
    auto read = BridgeEnvelope::fromLine(head + call + tail);
    // Stops the test here if the line held another message, since the next check dereferences the
    // result.
    ASSERT_TRUE(read.asHookPayload());
    EXPECT_EQ(read.asHookPayload()->payload, "{\"tool_name\":\"Bash\",\"cwd\":\"/tmp\"}\n\xfe");
}

TEST(BridgeCodecTests, LinesReadStraightFromAReadAgreeWithLinesReadFromTheBuffer) {
    // A read's bytes given beside the buffer decode as the buffer with the bytes appended: the
    // same values, the same unfinished rest, the same failures.
    const std::string ack = withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::ack()));
    const std::string call = withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(fullPayload())));
    // Spaces alone would not parse as a message, but in these rows it is the length that matters:
    // one byte over the limit.
    const std::string tooLong(BridgeCodec::maxLineBytes + 1, ' ');
    struct Case {
        // What earlier reads left in the buffer.
        std::string before;
        // The bytes of the new read, which may finish that line, add whole lines and leave a new
        // fragment.
        std::string more;
    };
    // The third row splits an ack after three bytes and ends in an ack without its newline, so it
    // needs both joining and keeping a rest. The last three go over the limit: in a finished line,
    // in an unfinished one, and in one that began in the buffer.
    const Case cases[] = {
        {"", ack + "\n" + call + "\n"},
        {"", ack + "\n" + call.substr(0, 40)},
        {ack.substr(0, 3), ack.substr(3) + "\n\n" + call + "\n" + ack},
        {"", "\n\n"},
        {"", ""},
        {"", ack + "\n{\"ack\":\n" + ack + "\n"},
        {"", ack + "\n" + tooLong + "\n" + ack},
        {"", ack + "\n" + tooLong},
        {"{", tooLong},
    };
    for (const auto& [before, more] : cases) {
        SCOPED_TRACE(before + more);
        std::string joined = before + more;
        std::optional<std::vector<BridgeEnvelope>> expected;
        bool expectedThrew = false;
        try {
            // The one-argument form is the reference. It also shortens joined to what it leaves
            // behind, which is compared with the buffer at the end.
            expected = BridgeCodec::drainLines<BridgeEnvelope>(joined);
        } catch (const std::exception&) {
            expectedThrew = true;
        }
        // A fresh copy, because the call changes its buffer and the table row is const.
        std::string buffer = before;
        std::optional<std::vector<BridgeEnvelope>> got;
        bool threw = false;
        try {
            got = BridgeCodec::drainLines<BridgeEnvelope>(buffer, more);
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, expectedThrew);
        EXPECT_EQ(got, expected);
        // This runs after a failure as well, so both forms must leave the same bytes behind when
        // they throw.
        EXPECT_EQ(buffer, joined);
    }
}

TEST(BridgeCodecTests, EveryOneByteChangeOfACallLineReadsAsItsParsedValue) {
    // The hook tool's line with one byte changed, removed or doubled, at every place: however the
    // line is read, it must give what fromJson gives for the parsed line, or fail where that fails.
    const std::string line = withoutNewline(BridgeCodec::encodeLine(BridgeEnvelope::hookPayload(fullPayload())));
    // Bytes that can change the structure or the kind of a value: a quote, a backslash, a closing
    // brace, a comma, number characters, a control character and a byte that is not UTF-8.
    const char replacements[] = {'"', '\\', '}', ',', '0', '-', '\x01', '\xff'};
    int cases = 0, read = 0;
    auto check = [&](const std::string& changed) {
        std::optional<BridgeEnvelope> expected;
        try {
            expected = BridgeEnvelope::fromJson(nlohmann::json::parse(changed));
        } catch (const std::exception&) {
        }
        std::optional<BridgeEnvelope> got;
        try {
            got = BridgeEnvelope::fromLine(changed);
        } catch (const std::exception&) {
        }
        ++cases;
        if (got) ++read;
        // The failure is reported by hand with the changed line, so passing cases need no trace of
        // their own.
        if (got != expected) ADD_FAILURE() << "read differently: " << changed;
    };
    for (size_t at = 0; at < line.size(); ++at) {
        for (char c : replacements) {
            // Putting in the byte that is already there would only test the unchanged line again.
            if (line[at] == c) continue;
            std::string changed = line;
            changed[at] = c;
            check(changed);
        }
        // Removes the byte at this place, and the next line doubles it: for "abc" at index 1 they
        // give "ac" and "abbc".
        check(line.substr(0, at) + line.substr(at + 1));
        check(line.substr(0, at + 1) + line.substr(at));
    }
    // The replacements all differ, so each place skips at most one and gives at least 7 + 2 = 9
    // cases; 112 bytes of line are enough to pass 1000.
    EXPECT_GT(cases, 1000);
    EXPECT_GT(read, 100);  // changes inside texts and numbers still read
}

}  // namespace corvane
