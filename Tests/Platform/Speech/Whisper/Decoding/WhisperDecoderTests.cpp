// Whisper's decoding rules on rows of logits written by hand, over a vocabulary of a few words,
// the special tokens and two seconds of timestamps: no network is needed to choose the tokens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Speech/Whisper/Decoding/WhisperDecoder.hpp"

namespace corvane {
namespace {

// The words, written in GPT-2's byte characters ("Ġ" is a space).
enum Word { kHello, kWorld, kComma, kPeriod, kAgain, kUm, kBlank, kYes, kNo, kMaybe };
// Ids come in blocks, and the rules tested here lean on their order: words 0 to 9, the end of text
// 10, the other special tokens to 18, then the timestamps from 19. An id below ts(0) is therefore
// no timestamp.
constexpr int kEndOfText = 10;
constexpr int kStart = 11;
constexpr int kEnglish = 12;
constexpr int kGerman = 13;
constexpr int kTranslate = 14;
constexpr int kTranscribe = 15;
constexpr int kPrevious = 16;
constexpr int kNoSpeech = 17;
constexpr int kNoTimestamps = 18;
// Indices 0 to 100 in steps of 0.02 s, both ends included.
constexpr int kTimestamps = 101;  // <|0.00|> to <|2.00|>
// 18 + 1 + 101 = 120 ids, which is also the length a row of logits must have.
constexpr int kVocab = kNoTimestamps + 1 + kTimestamps;
// An index, not an id: the first timestamp may be at most 0.10 s.
constexpr int kMaxInitialTimestamp = 5;

// ts(0) is 19 and ts(100) is 119, the last id.
constexpr int ts(int index) { return kNoTimestamps + 1 + index; }

WhisperTokenizer tokenizer() {
    const nlohmann::json vocab = {{"ĠHello", kHello}, {"Ġworld", kWorld}, {",", kComma}, {".", kPeriod},
                                  {"Ġagain", kAgain}, {"Ġum", kUm},       {"Ġ", kBlank}, {"Ġyes", kYes},
                                  {"Ġno", kNo},       {"Ġmaybe", kMaybe}};
    nlohmann::json added = {{"<|endoftext|>", kEndOfText},
                            {"<|startoftranscript|>", kStart},
                            {"<|en|>", kEnglish},
                            {"<|de|>", kGerman},
                            {"<|translate|>", kTranslate},
                            {"<|transcribe|>", kTranscribe},
                            {"<|startofprev|>", kPrevious},
                            {"<|nospeech|>", kNoSpeech},
                            {"<|notimestamps|>", kNoTimestamps}};
    for (int i = 0; i < kTimestamps; ++i) {
        char name[16];
        // Two decimals give the names the tokenizer is to know, with 0.02 between the bars for
        // index 1; with its closing zero a name takes 9 of the 16 characters.
        std::snprintf(name, sizeof name, "<|%.2f|>", i * 0.02);
        added[name] = ts(i);
    }
    // Enough merges to spell " yes" and " no" as the words they are.
    return WhisperTokenizer::fromVocabulary(vocab.dump(), added.dump(), "Ġ y\nĠy e\nĠye s\nĠ n\nĠn o\n");
}

WhisperConfig network(int positions = 448) {
    WhisperConfig config;
    config.vocabSize = kVocab;
    config.maxTargetPositions = positions;
    return config;
}

WhisperGenerationConfig generation(bool multilingual = true) {
    WhisperGenerationConfig g;
    // kUm is barred at every step, the blank and the end of text at the first step.
    g.suppressTokens = {kUm};
    g.beginSuppressTokens = {kBlank, kEndOfText};
    // An English-only model has no language or task tokens, so the maps stay empty. With
    // timestamps on, its prompt is the start token alone.
    if (multilingual) {
        g.languageToId = {{"en", kEnglish}, {"de", kGerman}};
        g.taskToId = {{"transcribe", kTranscribe}, {"translate", kTranslate}};
    }
    g.noTimestampsTokenId = kNoTimestamps;
    g.decoderStartTokenId = kStart;
    g.endOfTextTokenId = kEndOfText;
    g.previousTextTokenId = kPrevious;
    g.multilingual = multilingual;
    g.maxInitialTimestampIndex = kMaxInitialTimestamp;
    return g;
}

// One encoder position stands for 0.02 s, the step of the timestamps, so 100 positions are the two
// seconds and ts(100) is the latest time.
WhisperDecoderOptions twoSeconds() {
    WhisperDecoderOptions options;
    options.duration = 2.0;
    options.audioContext = 100;
    return options;
}

// A row of logits: the tokens named at their logits, every other one far below them.
using Row = std::map<int, float>;
// Low enough to lose to a token that is named, yet finite, so an id left at it can still be chosen
// when the rules bar the ones above it.
constexpr float kFar = -30.0f;

// The ids are used as indices unchecked, so a row must hold ids from 0 to 119.
std::vector<float> expand(const Row& row) {
    std::vector<float> logits(kVocab, kFar);
    for (const auto& [id, logit] : row) logits[static_cast<std::size_t>(id)] = logit;
    return logits;
}

// Every timestamp at one logit.
Row everyTimestampAt(float logit, Row row = {}) {
    // Entries the caller gave keep their own logit.
    for (int i = 0; i < kTimestamps; ++i)
        if (!row.contains(ts(i))) row[ts(i)] = logit;
    return row;
}

// Every token that may be written without timestamps, out of reach.
Row nothingWritable() {
    Row row;
    // Minus infinity and not kFar, because a finite logit would leave the token to be chosen. The
    // special tokens and timestamps stay at kFar; the rules bar them in a decode without
    // timestamps, so nothing remains.
    for (int id = 0; id <= kEndOfText; ++id) row[id] = -std::numeric_limits<float>::infinity();
    return row;
}

struct Decoded {
    std::vector<int> tokens;
    std::vector<WhisperDecoder::Next> nexts;
    std::vector<WhisperSegment> segments;
    bool finished = false;
    int draftTaken = 0;
};

// Gives the decoder one row a step and stops once it has finished, so rows after the end stay
// unread and nexts can be shorter than rows. The rows are fixed beforehand: a choice does not
// change the next row.
Decoded decode(const WhisperDecoderOptions& options, const std::vector<Row>& rows) {
    const auto words = tokenizer();
    WhisperDecoder decoder(network(), generation(), words, options);
    Decoded decoded;
    for (const auto& row : rows) {
        if (decoder.finished()) break;
        const auto logits = expand(row);
        decoded.nexts.push_back(decoder.step(logits).next);
    }
    decoded.tokens = decoder.tokens();
    decoded.segments = decoder.segments();
    decoded.finished = decoder.finished();
    decoded.draftTaken = decoder.draftTaken();
    return decoded;
}

WhisperDecoderOptions withoutTimestamps() {
    auto options = twoSeconds();
    options.timestamps = false;
    return options;
}

struct RuleCase {
    const char* rule;
    WhisperDecoderOptions options;
    std::vector<Row> rows;
    std::vector<int> tokens;  // chosen, without the end of text
    bool ended;               // the end of text (or nothing left to write) closed the decode
};

TEST(WhisperDecoderTest, EachRuleChoosesItsToken) {
    // Where a rule bars a token, that token has a higher logit than the expected one, so a rule
    // that fails shows up as a wrong token. The two cases on timestamps together compare a sum:
    // after ts(0) and a word, ts(1) to ts(100) are open, and 100 of them at -1 add up to -1 + ln
    // 100 = 3.6, above the word at 0. At -10 the sum is -5.4 and the word wins. Equal logits go to
    // the lowest id, hence ts(1).
    const std::vector<RuleCase> cases{
        {"a suppressed token is never chosen, whatever its logit",
         withoutTimestamps(),
         {{{kUm, 10}, {kHello, 1}}, {{kUm, 10}, {kWorld, 1}}},
         {kHello, kWorld},
         false},
        {"the special tokens between the end and the timestamps are never written",
         withoutTimestamps(),
         {{{kNoSpeech, 10}, {kStart, 9}, {kNoTimestamps, 8}, {kGerman, 7}, {kHello, 1}}},
         {kHello},
         false},
        {"a blank or the end is not written first, but may be later",
         withoutTimestamps(),
         {{{kBlank, 10}, {kEndOfText, 9}, {kYes, 1}}, {{kBlank, 10}, {kYes, 1}}},
         {kYes, kBlank},
         false},
        {"the end of text ends the decode and is not among the tokens",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{kEndOfText, 5}, {kWorld, 1}}, {{kWorld, 9}}},
         {ts(0), kHello},
         true},
        {"a row with nothing writable ends the decode",
         withoutTimestamps(),
         {{{kYes, 1}}, nothingWritable(), {{kNo, 1}}},
         {kYes},
         true},
        {"with timestamps the first token is one", twoSeconds(), {{{kHello, 10}, {ts(2), 1}}}, {ts(2)}, false},
        {"the first timestamp is no later than the initial limit",
         twoSeconds(),
         {{{ts(50), 10}, {ts(kMaxInitialTimestamp + 1), 9}, {ts(kMaxInitialTimestamp), 1}}},
         {ts(kMaxInitialTimestamp)},
         false},
        {"after an opening timestamp text or its closing follows, not an earlier time",
         twoSeconds(),
         {{{ts(4), 1}}, {{kHello, 1}}, {{ts(2), 10}, {ts(3), 9}, {ts(4), 8}, {ts(9), 1}}},
         {ts(4), kHello, ts(9)},
         false},
        {"a segment's closing timestamp is later than its opening",
         twoSeconds(),
         {{{ts(4), 1}}, {{kHello, 1}}, {{ts(4), 10}, {ts(3), 9}, {kWorld, 1}}},
         {ts(4), kHello, kWorld},
         false},
        {"no timestamp past what the encoder heard",
         [] {
             // 30 positions reach 0.60 s, so ts(30) is the last time allowed though the duration
             // still says two seconds.
             auto options = twoSeconds();
             options.audioContext = 30;
             return options;
         }(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{ts(31), 10}, {ts(60), 9}, {ts(30), 1}}},
         {ts(0), kHello, ts(30)},
         false},
        {"a closing timestamp is followed by another or the end, never by text",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{ts(10), 1}}, {{kAgain, 10}, {ts(10), 1}}},
         {ts(0), kHello, ts(10), ts(10)},
         false},
        {"after a pair of timestamps text follows",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{ts(10), 1}}, {{ts(10), 1}}, {{ts(20), 10}, {kAgain, 1}}},
         {ts(0), kHello, ts(10), ts(10), kAgain},
         false},
        {"the timestamps together likelier than the best text token force a timestamp",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, everyTimestampAt(-1, {{kWorld, 0}})},
         {ts(0), kHello, ts(1)},
         false},
        {"timestamps together less likely than the best text token leave the text",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, everyTimestampAt(-10, {{kWorld, 0}})},
         {ts(0), kHello, kWorld},
         false},
        {"a segment that closes at the audio's end leaves only the end",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{ts(100), 1}}, {{ts(100), 10}, {kAgain, 9}, {kEndOfText, 1}}},
         {ts(0), kHello, ts(100)},
         true},
        {"a segment that closes in the audio's last tenth of a second leaves only the end",
         twoSeconds(),
         {{{ts(0), 1}}, {{kHello, 1}}, {{ts(97), 1}}, {{ts(97), 10}, {ts(99), 9}, {kEndOfText, 1}}},
         {ts(0), kHello, ts(97)},
         true},
        {"without timestamps none is chosen, whatever its logit, and text may come first",
         withoutTimestamps(),
         {{{ts(0), 10}, {kHello, 1}}, everyTimestampAt(5, {{kWorld, 1}})},
         {kHello, kWorld},
         false},
        {"words said over again are taken back and end the decode",
         withoutTimestamps(),
         {{{kHello, 1}},
          {{kWorld, 1}},
          {{kComma, 1}},
          {{kYes, 1}},
          {{kNo, 1}},
          {{kMaybe, 1}},
          {{kHello, 1}},
          {{kWorld, 1}},
          {{kComma, 1}},
          {{kYes, 1}},
          {{kNo, 1}},
          {{kMaybe, 1}},
          {{kAgain, 1}}},
         {kHello, kWorld, kComma, kYes, kNo, kMaybe},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto decoded = decode(c.options, c.rows);
        EXPECT_EQ(decoded.tokens, c.tokens);
        // An ended case looks at the last answer, since rows may remain unread; in the others the
        // decoder must have taken the whole list, with read as the answer to each row.
        if (c.ended) {
            EXPECT_TRUE(decoded.finished);
            EXPECT_EQ(decoded.nexts.back(), WhisperDecoder::Next::end);
        } else {
            EXPECT_EQ(decoded.nexts.size(), c.rows.size());
            for (const auto next : decoded.nexts) EXPECT_EQ(next, WhisperDecoder::Next::read);
        }
    }
}

TEST(WhisperDecoderTest, TimestampsNeverGoBackOverAWholeDecode) {
    // Every row prefers the earliest timestamp and then text: what is written still pairs its
    // timestamps around text and never goes back in time. The words change from row to row, and
    // too few rows are given for them to repeat as a loop.
    const int words[] = {kHello, kWorld, kComma, kPeriod, kAgain, kYes, kNo, kMaybe};
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) {
        Row row = everyTimestampAt(-2, {{words[(i / 3) % 8], 0}});
        // Falls by 0.01 a step, so the earliest time the rules leave is the likeliest. Together
        // the timestamps outweigh the word at 0: over the whole range they sum to about 2.2 on the
        // log scale.
        for (int t = 0; t < kTimestamps; ++t) row[ts(t)] -= 0.01f * static_cast<float>(t);
        rows.push_back(row);
    }
    const auto decoded = decode(twoSeconds(), rows);
    EXPECT_EQ(decoded.nexts, std::vector<WhisperDecoder::Next>(rows.size(), WhisperDecoder::Next::read));
    // -1 stands for no timestamp yet; it is below ts(0), so text that comes first fails the check.
    int latest = -1;
    int run = 0;  // timestamps one after the other
    for (const int id : decoded.tokens) {
        if (id < ts(0)) {
            EXPECT_GE(latest, ts(0)) << "text before the first timestamp";
            run = 0;
            continue;
        }
        // After text a timestamp closes the segment later than it opened; one after a closing
        // timestamp opens the next segment no earlier.
        if (run == 0 && latest >= 0) {
            EXPECT_GT(id, latest);
        } else {
            EXPECT_GE(id, latest);
        }
        latest = id;
        // A closing time and the next opening make two in a row; a third would be a segment
        // without text.
        EXPECT_LE(++run, 2);
    }
    // The first time can be ts(5) at the latest, so this fails for a decode that writes one
    // timestamp and then nothing but text, which the checks above would let through.
    EXPECT_GT(latest, ts(5));
}

TEST(WhisperDecoderTest, TheProbabilityIsTheTokensShareOfTheRow) {
    const auto words = tokenizer();
    WhisperDecoder decoder(network(), generation(), words, withoutTimestamps());
    // Two tokens at one logit, the suppressed one left out of the share.
    const auto logits = expand({{kYes, 2}, {kNo, 2}, {kUm, 2}});
    const auto step = decoder.step(logits);
    // Equal logits, so the lower id wins: kYes is 7, kNo 8.
    EXPECT_EQ(step.token, kYes);
    decoder.step(expand({{kEndOfText, 1}}));
    const auto segments = decoder.segments();
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].tokens.size(), 1u);
    // Left besides: the six other words (neither "um" nor, at the first step, the blank).
    const double others = 6 * std::exp(static_cast<double>(kFar - 2));
    // If the suppressed word counted, the share would be a third instead of about a half.
    EXPECT_NEAR(segments[0].tokens[0].probability, 1.0 / (2.0 + others), 1e-12);
    // A token keeps its leading space, though a segment's text is given without one.
    EXPECT_EQ(segments[0].tokens[0].text, " yes");
}

TEST(WhisperDecoderTest, ThePromptNamesTheLanguageTheTaskAndTheMode) {
    const auto words = tokenizer();
    // The English-only model gets language de and the prompt ignores it. A multilingual prompt has
    // language, then task, and the no-timestamps token comes last when timestamps are off.
    struct Case {
        const char* what;
        bool multilingual;
        std::string language;
        bool timestamps;
        std::vector<int> prompt;
    } cases[] = {
        {"English-only", false, "de", true, {kStart}},
        {"multilingual in German", true, "de", true, {kStart, kGerman, kTranscribe}},
        {"without timestamps", true, "en", false, {kStart, kEnglish, kTranscribe, kNoTimestamps}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = twoSeconds();
        options.language = c.language;
        options.timestamps = c.timestamps;
        const WhisperDecoder decoder(network(), generation(c.multilingual), words, options);
        EXPECT_EQ(decoder.prompt(), c.prompt);
        EXPECT_EQ(decoder.startOfTranscript(), 0u);
    }
    auto unknown = twoSeconds();
    unknown.language = "fr";
    // A language the generation settings have no token for is refused when the decoder is made.
    EXPECT_THROW(WhisperDecoder(network(), generation(), words, unknown), std::out_of_range);
}

TEST(WhisperDecoderTest, TheVocabularyGoesBeforeTheStartAsPreviousText) {
    const auto words = tokenizer();
    auto options = twoSeconds();
    options.vocabulary = {"yes", "no"};
    const WhisperDecoder decoder(network(), generation(), words, options);
    // " yes, no.": a finished sentence.
    EXPECT_EQ(decoder.prompt(),
              (std::vector<int>{kPrevious, kYes, kComma, kNo, kPeriod, kStart, kEnglish, kTranscribe}));
    // The index of the start token: the previous-text marker and the four tokens of the sentence
    // come before it.
    EXPECT_EQ(decoder.startOfTranscript(), 5u);

    // A vocabulary longer than half the decoder's positions keeps its end.
    auto many = twoSeconds();
    // 300 words and their punctuation are 600 tokens, far above the 224 allowed. The front is cut,
    // so the entry before the start token is still the closing period.
    many.vocabulary.assign(300, "yes");
    const WhisperDecoder longer(network(), generation(), words, many);
    EXPECT_EQ(longer.startOfTranscript(), 448u / 2);
    EXPECT_EQ(longer.prompt()[longer.startOfTranscript() - 1], kPeriod);
}

TEST(WhisperDecoderTest, TheStepsStopAtTheTokensAskedForAndTheDecodersRoom) {
    const auto words = tokenizer();
    auto options = withoutTimestamps();
    options.maxTokens = 3;
    WhisperDecoder decoder(network(), generation(), words, options);
    int steps = 0;
    while (!decoder.finished()) {
        // The step that uses up the last token still answers read; finished turns true after it. A
        // further step answers end and adds nothing.
        EXPECT_EQ(decoder.step(expand({{kYes + steps % 2, 1}})).next, WhisperDecoder::Next::read);
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(decoder.step(expand({{kYes, 1}})).next, WhisperDecoder::Next::end);
    EXPECT_EQ(decoder.tokens(), (std::vector<int>{kYes, kNo, kYes}));

    // The prompt and the tokens share the decoder's positions: twenty, less the eleven of
    // "<|startofprev|> yes, no, yes. <|startoftranscript|> <|en|> <|transcribe|> <|notimestamps|>".
    auto room = withoutTimestamps();
    room.vocabulary = {"yes", "no", "yes"};
    room.maxTokens = 1000;
    WhisperDecoder small(network(20), generation(), words, room);
    ASSERT_EQ(small.prompt().size(), 11u);
    // The blank is not put first, where it is barred, and no phrase comes back within the nine
    // steps, so nothing but the room can end the decode.
    const int order[] = {kHello, kWorld, kComma, kPeriod, kAgain, kYes, kNo, kMaybe, kBlank, kHello, kWorld};
    int taken = 0;
    for (; !small.finished(); ++taken) {
        // Keeps the index inside order, which has eleven entries, if the decoder does not stop in
        // time.
        ASSERT_LT(taken, 11);
        EXPECT_EQ(small.step(expand({{order[taken], 1}})).next, WhisperDecoder::Next::read);
    }
    EXPECT_EQ(taken, 9);
}

TEST(WhisperDecoderTest, ADraftTheRowsAgreeWithIsHeldAndOneTheyLeaveIsLeft) {
    const std::vector<Row> agree{{{ts(0), 1}}, {{kHello, 1}}, {{kWorld, 1}}, {{ts(20), 1}}};
    const std::vector<int> draft{ts(0), kHello, kWorld};
    // held means the row chose the draft's own token, so the next draft row follows; read means
    // the token is the decoder's own choice and has to be read before the next row. left is true
    // at the step where the row turns from the draft, and the draft's remaining tokens are dropped
    // then. In the first case the three draft tokens are held and the fourth row, past the draft,
    // gives read.
    struct Case {
        const char* what;
        std::vector<int> draft;
        std::vector<Row> rows;
        std::vector<WhisperDecoder::Next> nexts;
        std::vector<bool> left;
        int taken;
    } cases[] = {
        {"taken whole",
         draft,
         agree,
         {WhisperDecoder::Next::held, WhisperDecoder::Next::held, WhisperDecoder::Next::held,
          WhisperDecoder::Next::read},
         {false, false, false, false},
         3},
        {"left at its second token",
         draft,
         {{{ts(0), 1}}, {{kYes, 1}}, {{kWorld, 1}}},
         {WhisperDecoder::Next::held, WhisperDecoder::Next::read, WhisperDecoder::Next::read},
         {false, true, false},
         1},
        {"left at once",
         draft,
         {{{ts(1), 1}}, {{kHello, 1}}},
         {WhisperDecoder::Next::read, WhisperDecoder::Next::read},
         {true, false},
         0},
        {"none",
         {},
         agree,
         {WhisperDecoder::Next::read, WhisperDecoder::Next::read, WhisperDecoder::Next::read,
          WhisperDecoder::Next::read},
         {false, false, false, false},
         0},
    };
    const auto words = tokenizer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = twoSeconds();
        options.draft = c.draft;
        WhisperDecoder decoder(network(), generation(), words, options);
        EXPECT_EQ(decoder.draft(), c.draft);
        std::vector<int> chosen;
        // The decoder counts as drafting at the first step or after a held one, while draft tokens
        // remain: in the first case for i = 0, 1 and 2, but not for 3.
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            // While drafting the rows are those of the draft's own positions.
            EXPECT_EQ(decoder.drafting(), !c.draft.empty() &&
                                              (i == 0 || c.nexts[i - 1] == WhisperDecoder::Next::held) &&
                                              i < c.draft.size());
            EXPECT_EQ(decoder.steps(), static_cast<int>(i));
            const auto step = decoder.step(expand(c.rows[i]));
            EXPECT_EQ(step.next, c.nexts[i]);
            EXPECT_EQ(step.draftLeft, c.left[i]);
            chosen.push_back(step.token);
        }
        EXPECT_FALSE(decoder.drafting());
        EXPECT_EQ(decoder.draftTaken(), c.taken);
        EXPECT_EQ(decoder.tokens(), chosen);
    }
}

TEST(WhisperDecoderTest, ADraftStopsAtATokenItCannotHold) {
    const auto words = tokenizer();
    // The draft is kept up to the first token it cannot hold, and what follows is dropped even if
    // valid. kVocab is 120, one past the last id. With maxTokens 4, three of five tokens stay, so
    // that one step is left.
    struct Case {
        const char* what;
        std::vector<int> given;
        int maxTokens;
        std::vector<int> kept;
    } cases[] = {
        {"the end of text", {ts(0), kHello, kEndOfText, kWorld}, 224, {ts(0), kHello}},
        {"an id past the vocabulary", {ts(0), kVocab, kWorld}, 224, {ts(0)}},
        {"a negative id", {-1, kHello}, 224, {}},
        {"a step left for the decoder's own token", {ts(0), kHello, kWorld, kAgain, kYes}, 4, {ts(0), kHello, kWorld}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = twoSeconds();
        options.draft = c.given;
        options.maxTokens = c.maxTokens;
        const WhisperDecoder decoder(network(), generation(), words, options);
        EXPECT_EQ(decoder.draft(), c.kept);
        EXPECT_EQ(decoder.drafting(), !c.kept.empty());
    }
}

TEST(WhisperDecoderTest, SegmentsAreCutAtTimestampPairs) {
    const auto seconds = [](int index) { return index * 0.02; };
    // Two timestamps side by side close one segment and open the next: 0 to 0.5 s and 0.5 to 1.0 s
    // in the first case. When the two differ the gap stays, as from 0.6 to 0.8 s in the second,
    // whose last segment has no closing time and takes the duration, 2.0. In the third case the
    // second yes repeats the text before it, so its segment is dropped with its times.
    struct Case {
        const char* what;
        WhisperDecoderOptions options;
        std::vector<int> tokens;
        std::vector<WhisperSegment> segments;  // their tokens' ids only are compared
    } cases[] = {
        {"two segments",
         twoSeconds(),
         {ts(0), kHello, kWorld, ts(25), ts(25), kAgain, ts(50), kEndOfText},
         {{seconds(0), seconds(25), "Hello world", {}}, {seconds(25), seconds(50), "again", {}}}},
        {"a segment left open ends with the audio",
         twoSeconds(),
         {ts(5), kHello, ts(30), ts(40), kYes},
         {{seconds(5), seconds(30), "Hello", {}}, {seconds(40), 2.0, "yes", {}}}},
        {"a segment said over again is kept once",
         twoSeconds(),
         {ts(0), kYes, ts(10), ts(10), kYes, ts(20), kEndOfText},
         {{seconds(0), seconds(10), "yes", {}}}},
        {"without timestamps the whole audio is one segment",
         withoutTimestamps(),
         {kHello, kComma, kWorld, kEndOfText},
         {{0.0, 2.0, "Hello, world", {}}}},
    };
    const auto words = tokenizer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WhisperDecoder decoder(network(), generation(), words, c.options);
        // Each row makes its token the only one the rules leave or the likeliest of them.
        for (const int id : c.tokens) {
            const auto step = decoder.step(expand({{id, 10}}));
            EXPECT_EQ(step.next, id == kEndOfText ? WhisperDecoder::Next::end : WhisperDecoder::Next::read);
        }
        const auto segments = decoder.segments();
        ASSERT_EQ(segments.size(), c.segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(segments[i].start, c.segments[i].start);
            EXPECT_DOUBLE_EQ(segments[i].end, c.segments[i].end);
            EXPECT_EQ(segments[i].text, c.segments[i].text);
            for (const auto& token : segments[i].tokens) {
                // Timestamps become the segment's start and end and are left out of its tokens.
                EXPECT_LT(token.id, ts(0));
                EXPECT_EQ(token.text, words.bytes(token.id));
                // The token at 10 faces at most 119 others at -30, so its share is all but one.
                EXPECT_GT(token.probability, 0.99);
            }
        }
    }
}

TEST(WhisperDecoderTest, ARowOfTheWrongLengthIsRefused) {
    const auto words = tokenizer();
    WhisperDecoder decoder(network(), generation(), words, twoSeconds());
    // One value short: a row needs a logit for each of the 120 ids.
    const std::vector<float> shorter(kVocab - 1, 0.0f);
    EXPECT_THROW(decoder.step(shorter), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
