// The Whisper network on libtorch's ATen: the encoder over the log-mel spectrogram and the decoder
// with its key-value caches, read a step at a time by WhisperDecoder, which holds Whisper's
// decoding rules. The only file of the program that includes torch's headers, since each costs
// seconds to compile.
#include "Platform/Speech/Whisper/Model/WhisperModel.hpp"

#include <ATen/ATen.h>
#include <ATen/Parallel.h>
#include <c10/core/InferenceMode.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "Foundation/SerialExecutor.hpp"
#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"
#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"
#include "Platform/Speech/Whisper/Files/WhisperMel.hpp"
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"

namespace corvane {

namespace {

constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();
// Each call of the model computes on the threads its request asks for, one unless someone waits
// for its words: both sides of a call run at once, and on two cores a second thread per call only
// makes them wait for each other.
int processorsOfThisProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int threadsFor(int wanted) {
    static const int processors = processorsOfThisProcess();
    return std::clamp(wanted, 1, processors);
}

// Torch's OpenMP threads are counted per calling thread, so each thread that calls the model sets
// its own count once; the setting also resizes a pool of torch's, hence the lock.
void useThreads(int threads) {
    thread_local int set = 0;
    if (set == threads) return;
    static std::mutex lock;
    std::lock_guard guard(lock);
    at::set_num_threads(threads);
    set = threads;
}

// A thread of the model's own that computes with one count of torch threads, and never another:
// the first request of a new count pays for its OpenMP team (a 3 s utterance took 0.4–0.7 s
// rather than 0.2 s), and a thread whose count went down and up again between requests was seen
// to wait seconds. Work runs on it one piece at a time, its caller waiting.
class ComputeLane {
public:
    explicit ComputeLane(int threads) : executor_("whisper-lane") {
        executor_.post([threads] { useThreads(threads); });
    }

    template <class Work>
    auto call(Work work) -> decltype(work()) {
        return executor_.submit(std::move(work)).get();
    }

private:
    SerialExecutor executor_;
};

// The model's small files, capped and refused unless regular (load makes their WhisperFileError
// the model's own error).
std::string readWhole(const std::filesystem::path& path) { return readModelTextFile(path); }

// The weights file, mapped read-only: float32 tensors point straight into it.
using MappedFile = MappedModelFile;

struct Norm {
    at::Tensor weight, bias;
    at::Tensor operator()(const at::Tensor& x) const { return at::layer_norm(x, {weight.size(0)}, weight, bias, 1e-5); }
};

struct Projection {
    at::Tensor weight, bias;  // bias may be undefined
    at::Tensor operator()(const at::Tensor& x) const {
        // One row (a decoding step) is a matrix-vector product: a matrix product would first copy
        // the whole weight matrix into the BLAS's packed form, every step.
        if (x.numel() == weight.size(1)) {
            auto sizes = x.sizes().vec();
            sizes.back() = weight.size(0);
            const auto row = x.reshape({weight.size(1)});
            return (bias.defined() ? at::addmv(bias, weight, row) : at::mv(weight, row)).view(sizes);
        }
        return at::linear(x, weight, bias);
    }
};

struct Attention {
    Projection query, key, value, out;
};

struct EncoderLayer {
    Norm attentionNorm;
    Attention attention;
    Norm feedForwardNorm;
    Projection up, down;
};

struct DecoderLayer {
    Norm selfNorm;
    Attention self;
    Norm crossNorm;
    Attention cross;
    Norm feedForwardNorm;
    Projection up, down;
};

// [batch, time, d_model] into [batch, heads, time, d_model / heads].
at::Tensor splitHeads(const at::Tensor& x, int heads) {
    return x.view({x.size(0), x.size(1), heads, x.size(2) / heads}).transpose(1, 2);
}

at::Tensor mergeHeads(const at::Tensor& x) {
    const auto merged = x.transpose(1, 2).contiguous();
    return merged.view({merged.size(0), merged.size(1), merged.size(2) * merged.size(3)});
}

// Scaled dot-product attention of queries over keys and values already split into heads;
// `causal` keeps each of the last queries from seeing keys after its own position.
at::Tensor attend(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v, bool causal) {
    const double scale = 1.0 / std::sqrt(static_cast<double>(q.size(-1)));
    // The encoder's scores over 30 s take tens of megabytes for all heads at once, which the
    // allocator maps fresh (and the kernel zeroes) every time; a head at a time reuses its memory.
    if (!causal && q.size(1) > 1 && q.size(-2) * k.size(-2) > (int64_t{1} << 18)) {
        auto out = at::empty({q.size(0), q.size(1), q.size(2), v.size(3)}, q.options());
        for (int64_t head = 0; head < q.size(1); ++head) {
            const auto scores = at::matmul(q.select(1, head), k.select(1, head).transpose(-1, -2)).mul_(scale);
            out.select(1, head).copy_(at::matmul(at::softmax(scores, -1), v.select(1, head)));
        }
        return out;
    }
    auto scores = at::matmul(q, k.transpose(-1, -2)).mul_(scale);
    const int64_t queries = q.size(-2);
    if (causal && queries > 1) {
        const int64_t keys = k.size(-2);
        const auto mask = at::ones({queries, keys}, at::kBool).triu_(keys - queries + 1);
        scores.masked_fill_(mask, kNegativeInfinity);
    }
    return at::matmul(at::softmax(scores, -1), v);
}

// One decoding's keys and values: the self-attention's, filled a token at a time into room for
// every position, and the cross-attention's over the encoder's output, computed once.
struct DecoderCache {
    std::vector<at::Tensor> selfKeys, selfValues, crossKeys, crossValues;
    int64_t length = 0;
};

}  // namespace

struct WhisperModel::Impl {
    std::unique_ptr<MappedFile> file;
    WhisperConfig config;
    WhisperGenerationConfig generation;
    WhisperTokenizer tokenizer;
    WhisperMel mel;
    std::vector<at::Tensor> converted;  // half-precision weights widened to float32

    at::Tensor conv1Weight, conv1Bias, conv2Weight, conv2Bias, encoderPositions;
    std::vector<EncoderLayer> encoderLayers;
    Norm encoderNorm;
    at::Tensor tokenEmbedding, decoderPositions;
    std::vector<DecoderLayer> decoderLayers;
    Norm decoderNorm;
    std::vector<int> languageIds;  // ascending
    std::map<int, std::string> languageOfId;
    // The lanes of the requests that compute on more than one thread, by their count.
    std::mutex lanesMutex;
    std::map<int, std::unique_ptr<ComputeLane>> lanes;

    ComputeLane& lane(int threads) {
        std::lock_guard lock(lanesMutex);
        auto& found = lanes[threads];
        if (!found) found = std::make_unique<ComputeLane>(threads);
        return *found;
    }

    Impl(const WhisperConfig& c, const WhisperGenerationConfig& g, WhisperTokenizer t)
        : config(c), generation(g), tokenizer(std::move(t)), mel(c.numMelBins) {}

    // Undefined when `giveUp` said so before the last layer.
    at::Tensor encode(std::span<const float> samples, int context, const std::function<bool()>& giveUp = nullptr) const;
    DecoderCache startCache(const at::Tensor& audio) const;
    at::Tensor decode(const std::vector<int>& tokens, DecoderCache& cache) const;
    at::Tensor logits(const at::Tensor& state) const;
    std::vector<std::pair<std::string, double>> languagesOf(const at::Tensor& audio) const;
    int contextFor(std::size_t sampleCount, int asked) const;
};

namespace {

class WeightReader {
public:
    WeightReader(const MappedFile& file, std::vector<at::Tensor>& converted)
        : file_(file), tensors_(readSafetensorsHeader(file.bytes())), converted_(converted) {}

    at::Tensor get(const std::string& name, std::vector<int64_t> shape, bool required = true) {
        const auto found = tensors_.find(name);
        if (found == tensors_.end()) {
            if (!required) return {};
            throw WhisperError("model.safetensors has no \"" + name + "\"");
        }
        const auto& tensor = found->second;
        if (tensor.shape != shape) throw WhisperError("model.safetensors: \"" + name + "\" has the wrong shape");
        // Read-only mapping: the weights are never written to.
        auto* data = const_cast<std::byte*>(file_.bytes().data() + tensor.begin);
        switch (tensor.type) {
            case TensorType::float32:
                return at::from_blob(data, shape, at::TensorOptions().dtype(at::kFloat));
            case TensorType::float16:
                converted_.push_back(at::from_blob(data, shape, at::TensorOptions().dtype(at::kHalf)).to(at::kFloat));
                return converted_.back();
            case TensorType::bfloat16:
                converted_.push_back(
                    at::from_blob(data, shape, at::TensorOptions().dtype(at::kBFloat16)).to(at::kFloat));
                return converted_.back();
        }
        throw WhisperError("model.safetensors: \"" + name + "\" has a type that is not read");
    }

    Norm norm(const std::string& name, int64_t size) {
        return {get(name + ".weight", {size}), get(name + ".bias", {size})};
    }
    Projection projection(const std::string& name, int64_t out, int64_t in, bool bias = true) {
        return {get(name + ".weight", {out, in}), bias ? get(name + ".bias", {out}) : at::Tensor()};
    }
    Attention attention(const std::string& name, int64_t size) {
        return {projection(name + ".q_proj", size, size), projection(name + ".k_proj", size, size, false),
                projection(name + ".v_proj", size, size), projection(name + ".out_proj", size, size)};
    }

private:
    const MappedFile& file_;
    std::map<std::string, SafetensorsTensor> tensors_;
    std::vector<at::Tensor>& converted_;
};

}  // namespace

std::unique_ptr<WhisperModel> WhisperModel::load(const std::filesystem::path& folder) {
    std::unique_ptr<Impl> impl;
    try {
        const auto config = parseWhisperConfig(readWhole(folder / "config.json"));
        const auto generation = parseWhisperGenerationConfig(readWhole(folder / "generation_config.json"), config);
        auto tokenizer = WhisperTokenizer::load(folder);
        impl = std::make_unique<Impl>(config, generation, std::move(tokenizer));
        impl->file = std::make_unique<MappedFile>(folder / "model.safetensors");
        c10::InferenceMode inference;
        WeightReader weights(*impl->file, impl->converted);
        const int64_t d = config.dModel;
        // Without the "model." prefix in some exports.
        const std::string prefix = "model.";
        impl->conv1Weight = weights.get(prefix + "encoder.conv1.weight", {d, config.numMelBins, 3});
        impl->conv1Bias = weights.get(prefix + "encoder.conv1.bias", {d});
        impl->conv2Weight = weights.get(prefix + "encoder.conv2.weight", {d, d, 3});
        impl->conv2Bias = weights.get(prefix + "encoder.conv2.bias", {d});
        impl->encoderPositions = weights.get(prefix + "encoder.embed_positions.weight", {config.maxSourcePositions, d});
        for (int i = 0; i < config.encoderLayers; ++i) {
            const std::string layer = prefix + "encoder.layers." + std::to_string(i);
            impl->encoderLayers.push_back({weights.norm(layer + ".self_attn_layer_norm", d),
                                           weights.attention(layer + ".self_attn", d),
                                           weights.norm(layer + ".final_layer_norm", d),
                                           weights.projection(layer + ".fc1", config.encoderFfnDim, d),
                                           weights.projection(layer + ".fc2", d, config.encoderFfnDim)});
        }
        impl->encoderNorm = weights.norm(prefix + "encoder.layer_norm", d);
        impl->tokenEmbedding = weights.get(prefix + "decoder.embed_tokens.weight", {config.vocabSize, d});
        impl->decoderPositions = weights.get(prefix + "decoder.embed_positions.weight", {config.maxTargetPositions, d});
        for (int i = 0; i < config.decoderLayers; ++i) {
            const std::string layer = prefix + "decoder.layers." + std::to_string(i);
            impl->decoderLayers.push_back(
                {weights.norm(layer + ".self_attn_layer_norm", d), weights.attention(layer + ".self_attn", d),
                 weights.norm(layer + ".encoder_attn_layer_norm", d), weights.attention(layer + ".encoder_attn", d),
                 weights.norm(layer + ".final_layer_norm", d),
                 weights.projection(layer + ".fc1", config.decoderFfnDim, d),
                 weights.projection(layer + ".fc2", d, config.decoderFfnDim)});
        }
        impl->decoderNorm = weights.norm(prefix + "decoder.layer_norm", d);
    } catch (const WhisperFileError& error) {
        throw WhisperError(error.what());
    } catch (const c10::Error& error) {
        throw WhisperError(std::string("the model's weights cannot be used: ") + error.what_without_backtrace());
    }
    for (const auto& [language, id] : impl->generation.languageToId) {
        impl->languageIds.push_back(id);
        impl->languageOfId.emplace(id, language);
    }
    std::sort(impl->languageIds.begin(), impl->languageIds.end());
    return std::unique_ptr<WhisperModel>(new WhisperModel(std::move(impl)));
}

WhisperModel::WhisperModel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WhisperModel::~WhisperModel() = default;

std::vector<std::string> WhisperModel::languages() const {
    if (!impl_->generation.multilingual) return {"en"};
    std::vector<std::string> names;
    for (const auto& [language, id] : impl_->generation.languageToId) names.push_back(language);
    return names;
}

bool WhisperModel::multilingual() const { return impl_->generation.multilingual; }

int WhisperModel::Impl::contextFor(std::size_t sampleCount, int asked) const {
    // The spectrogram holds 30 s, whatever positions the configuration claims.
    const int full = std::min(config.maxSourcePositions, WhisperMel::kFramesPer30s / 2);
    if (asked > 0) return std::min(asked, full);
    // Two mel frames make one encoder frame. Three seconds more of the padding let the model hear
    // that the speech has ended: with less, whisper-tiny says a short clip's words over again.
    const int frames = WhisperMel::framesFor(sampleCount);
    return std::min(full, (frames + 1) / 2 + 150);
}

at::Tensor WhisperModel::Impl::encode(std::span<const float> samples, int context,
                                      const std::function<bool()>& giveUp) const {
    const int frames = 2 * context;
    auto features = mel.compute(samples, frames);
    const auto input = at::from_blob(features.data(), {1, config.numMelBins, frames}, at::kFloat);
    auto x = at::gelu(at::conv1d(input, conv1Weight, conv1Bias, 1, 1));
    x = at::gelu(at::conv1d(x, conv2Weight, conv2Bias, 2, 1));
    x = x.transpose(1, 2) + encoderPositions.narrow(0, 0, context);
    const int heads = config.encoderHeads;
    for (const auto& layer : encoderLayers) {
        if (giveUp && giveUp()) return {};
        const auto h = layer.attentionNorm(x);
        const auto& a = layer.attention;
        const auto attended =
            attend(splitHeads(a.query(h), heads), splitHeads(a.key(h), heads), splitHeads(a.value(h), heads), false);
        x = x + a.out(mergeHeads(attended));
        x = x + layer.down(at::gelu(layer.up(layer.feedForwardNorm(x))));
    }
    return encoderNorm(x);
}

DecoderCache WhisperModel::Impl::startCache(const at::Tensor& audio) const {
    DecoderCache cache;
    for (const auto& layer : decoderLayers) {
        // Laid out head by head once, or every step's product would copy them so.
        cache.crossKeys.push_back(splitHeads(layer.cross.key(audio), config.decoderHeads).contiguous());
        cache.crossValues.push_back(splitHeads(layer.cross.value(audio), config.decoderHeads).contiguous());
        const int64_t headSize = config.dModel / config.decoderHeads;
        cache.selfKeys.push_back(at::empty({1, config.decoderHeads, config.maxTargetPositions, headSize}, at::kFloat));
        cache.selfValues.push_back(
            at::empty({1, config.decoderHeads, config.maxTargetPositions, headSize}, at::kFloat));
    }
    return cache;
}

// The decoder's last states of every token given, after those the cache already holds.
at::Tensor WhisperModel::Impl::decode(const std::vector<int>& tokens, DecoderCache& cache) const {
    std::vector<int64_t> ids(tokens.begin(), tokens.end());
    const auto count = static_cast<int64_t>(ids.size());
    const auto index = at::from_blob(ids.data(), {count}, at::kLong);
    auto x = (at::embedding(tokenEmbedding, index) + decoderPositions.narrow(0, cache.length, count)).unsqueeze(0);
    const int heads = config.decoderHeads;
    for (std::size_t i = 0; i < decoderLayers.size(); ++i) {
        const auto& layer = decoderLayers[i];
        auto h = layer.selfNorm(x);
        cache.selfKeys[i].narrow(2, cache.length, count).copy_(splitHeads(layer.self.key(h), heads));
        cache.selfValues[i].narrow(2, cache.length, count).copy_(splitHeads(layer.self.value(h), heads));
        const auto keys = cache.selfKeys[i].narrow(2, 0, cache.length + count);
        const auto values = cache.selfValues[i].narrow(2, 0, cache.length + count);
        x = x + layer.self.out(mergeHeads(attend(splitHeads(layer.self.query(h), heads), keys, values, true)));
        h = layer.crossNorm(x);
        x = x + layer.cross.out(mergeHeads(
                    attend(splitHeads(layer.cross.query(h), heads), cache.crossKeys[i], cache.crossValues[i], false)));
        x = x + layer.down(at::gelu(layer.up(layer.feedForwardNorm(x))));
    }
    cache.length += count;
    return decoderNorm(x).squeeze(0);
}

// The logits of one position, through the token embedding the decoder shares with its input.
at::Tensor WhisperModel::Impl::logits(const at::Tensor& state) const {
    return at::mv(tokenEmbedding, state.contiguous());
}

std::vector<std::pair<std::string, double>> WhisperModel::Impl::languagesOf(const at::Tensor& audio) const {
    if (!generation.multilingual || languageIds.empty()) return {{"en", 1.0}};
    auto cache = startCache(audio);
    const auto logits = this->logits(decode({generation.decoderStartTokenId}, cache)[0]);
    std::vector<int64_t> ids(languageIds.begin(), languageIds.end());
    const auto chosen =
        logits.index_select(0, at::from_blob(ids.data(), {static_cast<int64_t>(ids.size())}, at::kLong));
    const auto probabilities = at::softmax(chosen, 0).contiguous();
    const float* p = probabilities.data_ptr<float>();
    std::vector<std::pair<std::string, double>> ranked;
    for (std::size_t i = 0; i < ids.size(); ++i) ranked.emplace_back(languageOfId.at(languageIds[i]), p[i]);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return ranked;
}

std::vector<std::pair<std::string, double>> WhisperModel::detectLanguage(std::span<const float> samples) const {
    samples = samples.first(std::min<std::size_t>(samples.size(), static_cast<std::size_t>(kRate * kMaxSeconds)));
    c10::InferenceMode inference;
    useThreads(1);
    return impl_->languagesOf(impl_->encode(samples, impl_->contextFor(samples.size(), 0)));
}

namespace {

// On a thread whose torch threads are counted already.
Transcription transcribeWith(const WhisperModel::Impl& m, std::span<const float> samples,
                             const TranscriptionRequest& request) {
    constexpr int kRate = WhisperModel::kRate;
    const auto& g = m.generation;
    samples = samples.first(
        std::min<std::size_t>(samples.size(), static_cast<std::size_t>(kRate * WhisperModel::kMaxSeconds)));
    const double duration = static_cast<double>(samples.size()) / kRate;
    c10::InferenceMode inference;

    const int context = m.contextFor(samples.size(), request.audioContext);
    const auto givingUp = [&] { return request.giveUp && request.giveUp(); };
    Transcription transcript;
    if (givingUp()) {
        transcript.givenUp = true;
        return transcript;
    }
    const auto audio = m.encode(samples, context, request.giveUp);
    if (!audio.defined()) {
        transcript.givenUp = true;
        return transcript;
    }

    if (!request.language.empty() && g.multilingual && !g.languageToId.contains(request.language))
        throw WhisperError("the model does not know the language \"" + request.language + "\"");
    if (request.languages || (g.multilingual && request.language.empty())) transcript.languages = m.languagesOf(audio);
    if (!g.multilingual)
        transcript.language = "en";
    else if (!request.language.empty())
        transcript.language = request.language;
    else
        transcript.language = transcript.languages.front().first;
    if (!request.languages) transcript.languages.clear();

    WhisperDecoderOptions decoding;
    decoding.language = transcript.language;
    decoding.timestamps = request.timestamps;
    decoding.vocabulary = request.vocabulary;
    decoding.draft = request.draft;
    decoding.duration = duration;
    decoding.audioContext = context;
    WhisperDecoder decoder(m.config, g, m.tokenizer, std::move(decoding));

    auto cache = m.startCache(audio);
    auto states = m.decode(decoder.prompt(), cache);
    {
        const auto atStart = at::softmax(m.logits(states[static_cast<int64_t>(decoder.startOfTranscript())]), 0);
        transcript.noSpeechProbability = atStart[g.noSpeechTokenId()].item<float>();
    }

    // The draft goes through the decoder at once; the logits of all its positions come from one
    // product with the token embedding, which a step reads whole for a single position.
    const auto& draft = decoder.draft();
    const int64_t promptLength = cache.length;
    at::Tensor draftStates, draftLogits;
    if (!draft.empty()) {
        draftStates = m.decode(draft, cache);
        const auto rows = at::cat({states.narrow(0, states.size(0) - 1, 1),
                                   draftStates.narrow(0, 0, static_cast<int64_t>(draft.size()) - 1)});
        draftLogits = at::mm(rows, m.tokenEmbedding.t()).contiguous();
    }
    const auto vocab = static_cast<std::size_t>(m.config.vocabSize);
    while (!decoder.finished()) {
        if (givingUp()) {
            // The tokens so far, as a draft for a decode of this speech that is still wanted.
            transcript.tokens = decoder.tokens();
            transcript.draftTaken = decoder.draftTaken();
            transcript.givenUp = true;
            return transcript;
        }
        const auto last =
            decoder.drafting() ? draftLogits[decoder.steps()] : m.logits(states[states.size(0) - 1]).contiguous();
        const auto step = decoder.step({last.data_ptr<float>(), vocab});
        if (step.next == WhisperDecoder::Next::end) break;
        if (step.next == WhisperDecoder::Next::held) {
            // The cache holds this token already; after the draft's last, the state after it too.
            if (!decoder.drafting()) states = draftStates.narrow(0, static_cast<int64_t>(draft.size()) - 1, 1);
            continue;
        }
        // What the cache holds of the draft past the tokens taken is written over.
        if (step.draftLeft) cache.length = promptLength + decoder.draftTaken();
        states = m.decode({step.token}, cache);
    }
    transcript.tokens = decoder.tokens();
    transcript.draftTaken = decoder.draftTaken();
    for (const auto& segment : decoder.segments()) {
        TranscribedSegment heard{segment.start, segment.end, segment.text, {}};
        for (const auto& token : segment.tokens) heard.tokens.push_back({token.text, token.probability});
        transcript.segments.push_back(std::move(heard));
    }
    return transcript;
}

}  // namespace

Transcription WhisperModel::transcribe(std::span<const float> samples, const TranscriptionRequest& request) const {
    const int threads = threadsFor(request.threads);
    if (threads > 1) return impl_->lane(threads).call([&] { return transcribeWith(*impl_, samples, request); });
    useThreads(1);
    return transcribeWith(*impl_, samples, request);
}

}  // namespace corvane
