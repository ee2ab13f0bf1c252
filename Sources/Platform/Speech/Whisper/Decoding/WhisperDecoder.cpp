// Whisper's decoding rules over rows of logits: the prompt, the suppressed tokens, the timestamp
// rules, the draft and the segments. The network that computes the rows is WhisperModel's.
#include "Platform/Speech/Whisper/Decoding/WhisperDecoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace corvane {

namespace {

constexpr double kSecondsPerTimestamp = 0.02;
constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

// Greedy decoding can fall into saying the same words over and over. When the last words repeat
// the run just before them (a run of at least a few tokens, timestamps left out: the model often
// closes a segment and opens the next where it ended before it says the words again), the repeat
// is taken back and decoding ends.
bool endsInALoop(std::vector<WhisperToken>& sampled, int timestampBegin) {
    constexpr std::size_t kShortestRun = 6;
    std::vector<std::size_t> words;  // positions of the tokens that are not timestamps
    for (std::size_t i = 0; i < sampled.size(); ++i)
        if (sampled[i].id < timestampBegin) words.push_back(i);
    const std::size_t count = words.size();
    if (count == 0 || words.back() + 1 != sampled.size()) return false;
    for (std::size_t run = kShortestRun; run * 2 <= count; ++run) {
        bool same = true;
        for (std::size_t i = 0; i < run && same; ++i)
            same = sampled[words[count - 1 - i]].id == sampled[words[count - 1 - run - i]].id;
        if (same) {
            sampled.resize(words[count - run]);
            return true;
        }
    }
    return false;
}

}  // namespace

WhisperDecoder::WhisperDecoder(const WhisperConfig& network, const WhisperGenerationConfig& generation,
                               const WhisperTokenizer& tokenizer, WhisperDecoderOptions options)
    : tokenizer_(tokenizer),
      options_(std::move(options)),
      beginSuppressTokens_(generation.beginSuppressTokens),
      vocab_(network.vocabSize),
      endOfText_(generation.endOfTextTokenId),
      timestampBegin_(generation.timestampBeginTokenId()),
      maxInitialTimestampIndex_(generation.maxInitialTimestampIndex) {
    // The vocabulary goes before the start as the text the speech followed, at most half the
    // decoder's positions.
    if (!options_.vocabulary.empty() && generation.previousTextTokenId >= 0) {
        std::string prompt;
        for (const auto& word : options_.vocabulary) prompt += (prompt.empty() ? " " : ", ") + word;
        // A finished sentence: the model would otherwise take the speech for its continuation and
        // leave out words that the prompt ends with.
        prompt += '.';
        auto words = tokenizer_.encode(prompt);
        const auto room = static_cast<std::size_t>(network.maxTargetPositions / 2 - 1);
        if (words.size() > room) words.erase(words.begin(), words.end() - static_cast<std::ptrdiff_t>(room));
        prompt_.push_back(generation.previousTextTokenId);
        prompt_.insert(prompt_.end(), words.begin(), words.end());
    }
    startOfTranscript_ = prompt_.size();
    prompt_.push_back(generation.decoderStartTokenId);
    if (generation.multilingual) {
        prompt_.push_back(generation.languageToId.at(options_.language));
        prompt_.push_back(generation.taskToId.at("transcribe"));
    }
    if (!options_.timestamps) prompt_.push_back(generation.noTimestampsTokenId);

    // No timestamp past what the encoder heard.
    lastTimestamp_ = std::min(vocab_ - 1, timestampBegin_ + options_.audioContext);
    // Where the audio ends, less the tenth of a second that holds no word: a segment that closes
    // there has nothing after it.
    audioEndTimestamp_ = std::min(
        lastTimestamp_,
        timestampBegin_ + std::max(0, static_cast<int>(std::floor((options_.duration - 0.1) / kSecondsPerTimestamp))));
    suppressed_.assign(static_cast<std::size_t>(vocab_), 0.0f);
    for (const int id : generation.suppressTokens) suppressed_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    // The special tokens between the end of text and the timestamps are never written.
    for (int id = endOfText_ + 1; id < timestampBegin_; ++id)
        suppressed_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    for (int id = lastTimestamp_ + 1; id < vocab_; ++id) suppressed_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    if (!options_.timestamps)
        for (int id = timestampBegin_; id < vocab_; ++id) suppressed_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    row_.resize(static_cast<std::size_t>(vocab_));

    maxTokens_ = std::min(options_.maxTokens, network.maxTargetPositions - static_cast<int>(prompt_.size()));
    for (const int id : options_.draft) {
        if (id < 0 || id >= vocab_ || id == endOfText_ || static_cast<int>(draft_.size()) + 1 >= maxTokens_) break;
        draft_.push_back(id);
    }
    drafting_ = !draft_.empty();
}

void WhisperDecoder::applyTimestampRules(int step) {
    const auto blank = [&](int from, int to) {
        for (int id = std::max(from, 0); id < std::min(to, vocab_); ++id)
            row_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    };
    const bool lastWasTimestamp = !sampled_.empty() && sampled_.back().id >= timestampBegin_;
    const bool penultimateWasTimestamp = sampled_.size() < 2 || sampled_[sampled_.size() - 2].id >= timestampBegin_;
    // Timestamps come in pairs around text: after a pair text follows, after a lone one another
    // timestamp or the end.
    if (lastWasTimestamp) {
        if (penultimateWasTimestamp) {
            blank(timestampBegin_, vocab_);
        } else {
            blank(0, endOfText_);
        }
    }
    // A timestamp at the end of the audio leaves nothing to say: the model, asked for more, writes
    // the same words again in a segment that starts where the audio ends.
    if (lastWasTimestamp && (sampled_.back().id - timestampBegin_) * kSecondsPerTimestamp >= options_.duration) {
        blank(0, endOfText_);
        blank(endOfText_ + 1, vocab_);
    }
    // Time never goes back; a segment ends later than it starts.
    int latest = -1;
    for (const auto& token : sampled_)
        if (token.id >= timestampBegin_) latest = token.id;
    if (latest >= 0) blank(timestampBegin_, lastWasTimestamp && !penultimateWasTimestamp ? latest : latest + 1);
    // A segment that closed at the audio's end leaves no time for another: only the end may follow.
    // Otherwise the timestamps' weight shuts the end out, and the model opens a segment of no length
    // and says the last one over again.
    if (lastWasTimestamp && !penultimateWasTimestamp && latest >= audioEndTimestamp_) blank(timestampBegin_, vocab_);
    if (step == 0) {
        blank(0, timestampBegin_);
        blank(timestampBegin_ + maxInitialTimestampIndex_ + 1, vocab_);
    }
    // A timestamp is written when all of them together are likelier than any one text token.
    float textBest = kNegativeInfinity;
    for (int id = 0; id < timestampBegin_; ++id) textBest = std::max(textBest, row_[static_cast<std::size_t>(id)]);
    float timeBest = kNegativeInfinity;
    for (int id = timestampBegin_; id < vocab_; ++id) timeBest = std::max(timeBest, row_[static_cast<std::size_t>(id)]);
    if (timeBest > kNegativeInfinity) {
        double timeSum = 0;
        for (int id = timestampBegin_; id < vocab_; ++id)
            timeSum += std::exp(row_[static_cast<std::size_t>(id)] - timeBest);
        if (timeBest + std::log(timeSum) > textBest) blank(0, timestampBegin_);
    }
}

WhisperDecoder::Step WhisperDecoder::step(std::span<const float> logits) {
    if (finished()) return {};
    if (logits.size() != row_.size()) throw std::invalid_argument("a row of logits must cover the vocabulary");
    const int step = steps_++;
    std::copy(logits.begin(), logits.end(), row_.begin());
    for (std::size_t id = 0; id < row_.size(); ++id) row_[id] += suppressed_[id];
    if (step == 0)
        for (const int id : beginSuppressTokens_) row_[static_cast<std::size_t>(id)] = kNegativeInfinity;
    if (options_.timestamps) applyTimestampRules(step);

    const auto best = std::max_element(row_.begin(), row_.end());
    const int id = static_cast<int>(best - row_.begin());
    if (*best == kNegativeInfinity) {
        finished_ = true;
        return {};
    }
    double total = 0;
    for (const float value : row_) total += value == kNegativeInfinity ? 0.0 : std::exp(value - *best);
    sampled_.push_back({id, tokenizer_.bytes(id), 1.0 / total});
    if (id == endOfText_ || endsInALoop(sampled_, timestampBegin_)) {
        finished_ = true;
        return {};
    }
    Step next{Next::read, id, false};
    if (drafting_) {
        const auto at = static_cast<std::size_t>(step);
        if (id == draft_[at]) {
            // The network holds this token already, and the state after it.
            ++draftTaken_;
            if (at + 1 >= draft_.size()) drafting_ = false;
            next.next = Next::held;
            return next;
        }
        // The model goes another way here: what the network read of the draft from here on is
        // written over.
        drafting_ = false;
        next.draftLeft = true;
    }
    return next;
}

std::vector<int> WhisperDecoder::tokens() const {
    std::vector<int> ids;
    for (const auto& token : sampled_)
        if (token.id != endOfText_) ids.push_back(token.id);
    return ids;
}

std::vector<WhisperSegment> WhisperDecoder::segments() const {
    std::vector<WhisperSegment> segments;
    const double duration = options_.duration;
    WhisperSegment open;
    bool isOpen = !options_.timestamps;
    const auto close = [&](double end) {
        auto& segment = open;
        segment.end = std::clamp(end, segment.start, duration);
        std::string text;
        for (const auto& token : segment.tokens) text += token.text;
        const auto first = text.find_first_not_of(" \t\n");
        const auto lastChar = text.find_last_not_of(" \t\n");
        segment.text = first == std::string::npos ? std::string() : text.substr(first, lastChar - first + 1);
        // Greedy decoding can fall into saying one segment over and over: the first is kept.
        const bool repeated = !segments.empty() && segments.back().text == segment.text;
        if (!segment.tokens.empty() && !repeated) segments.push_back(segment);
        open = {};
    };
    for (const auto& token : sampled_) {
        if (token.id == endOfText_) break;
        if (token.id >= timestampBegin_) {
            const double time = std::min(duration, (token.id - timestampBegin_) * kSecondsPerTimestamp);
            if (isOpen && !open.tokens.empty()) {
                close(time);
                isOpen = false;
            } else {
                open.start = time;
                isOpen = true;
            }
            continue;
        }
        if (!isOpen) {
            // Text after a segment's end with no timestamp of its own starts where the last ended.
            open.start = segments.empty() ? 0.0 : segments.back().end;
            isOpen = true;
        }
        open.tokens.push_back(token);
    }
    if (isOpen && !open.tokens.empty()) close(duration);
    return segments;
}

}  // namespace corvane
