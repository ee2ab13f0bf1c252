#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"

namespace corvane {

// One decoded token: its text (bytes of UTF-8, possibly a part of a character), how sure the
// model was of it, and where the model put it in time when a timestamp token follows it.
struct WhisperToken {
    int id = 0;
    std::string text;
    double probability = 0;

    bool operator==(const WhisperToken&) const = default;
};

// A stretch between two timestamp tokens (seconds from the start of the audio given).
struct WhisperSegment {
    double start = 0;
    double end = 0;
    std::string text;  // the segment's words, spaces as the model wrote them, trimmed
    std::vector<WhisperToken> tokens;

    bool operator==(const WhisperSegment&) const = default;
};

// What one decode is asked for, beside the model's own configuration.
struct WhisperDecoderOptions {
    // The spoken language ("en"); read by a multilingual model only, which must know it.
    std::string language = "en";
    bool timestamps = true;
    int maxTokens = 224;
    // Words the speech may hold, given to the network as the text the speech followed.
    std::vector<std::string> vocabulary;
    // Tokens an earlier decode wrote for the start of this audio, checked against the network's own
    // choices instead of being chosen a step at a time.
    std::vector<int> draft;
    double duration = 0;   // seconds of audio heard
    int audioContext = 0;  // encoder frames the network heard (20 ms each)
};

// Whisper's greedy decoding without the network: the prompt the network reads first, then, a step
// at a time, one row of the network's logits over the vocabulary in and the token it chooses out,
// under the suppressed tokens and the timestamp rules, and at the end the segments between the
// timestamps. Holding no tensor, it answers the same tokens for the same logits whatever computed
// them, so its rules are tested on rows written by hand.
class WhisperDecoder {
public:
    // What the network does after a step.
    enum class Next {
        end,   // decoding is over: nothing more is read
        held,  // the token was the draft's, which the network has read already
        read,  // the network reads `token` and gives the logits after it
    };
    struct Step {
        Next next = Next::end;
        int token = -1;
        // The draft was left at this step: the network forgets what it read of the draft past the
        // `draftTaken()` tokens taken before it reads `token`.
        bool draftLeft = false;
    };

    // `generation` and `tokenizer` are read while the decoder lives. Throws std::out_of_range when
    // a multilingual model does not know the language.
    WhisperDecoder(const WhisperConfig& network, const WhisperGenerationConfig& generation,
                   const WhisperTokenizer& tokenizer, WhisperDecoderOptions options);

    // Read by the network before the first step: the vocabulary as previous text, the start of the
    // transcript, the language and task of a multilingual model, and "no timestamps" when asked.
    const std::vector<int>& prompt() const { return prompt_; }
    // The position in the prompt of the start of the transcript, whose logits hold the
    // probability that nothing is said.
    std::size_t startOfTranscript() const { return startOfTranscript_; }
    // The draft's tokens the network may read at once after the prompt: those given up to the
    // first that is no token to write, short enough to leave a step for the decoder's own token.
    const std::vector<int>& draft() const { return draft_; }

    // While true the logits of the next step are those the network gave at the draft's position
    // `steps()` (the prompt's last for the first); after, those after the last token read.
    bool drafting() const { return drafting_; }
    int steps() const { return steps_; }
    bool finished() const { return finished_ || steps_ >= maxTokens_; }

    // One step: `logits` holds the network's row over the whole vocabulary.
    Step step(std::span<const float> logits);

    int draftTaken() const { return draftTaken_; }
    // Every token chosen, timestamps among them, without the end of text.
    std::vector<int> tokens() const;
    // The text between timestamps; without timestamps the whole audio is one segment.
    std::vector<WhisperSegment> segments() const;

private:
    void applyTimestampRules(int step);

    const WhisperTokenizer& tokenizer_;
    WhisperDecoderOptions options_;
    std::vector<int> beginSuppressTokens_;
    int vocab_ = 0;
    int endOfText_ = 0;
    int timestampBegin_ = 0;
    int lastTimestamp_ = 0;
    int audioEndTimestamp_ = 0;
    int maxInitialTimestampIndex_ = 0;
    int maxTokens_ = 0;
    std::vector<int> prompt_;
    std::size_t startOfTranscript_ = 0;
    std::vector<int> draft_;
    std::vector<float> suppressed_;  // added to every row: 0, or -inf for a token never written
    std::vector<float> row_;
    std::vector<WhisperToken> sampled_;
    int steps_ = 0;
    int draftTaken_ = 0;
    bool drafting_ = false;
    bool finished_ = false;
};

}  // namespace corvane
