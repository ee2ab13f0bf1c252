/*
 * Steps through the mel frames one chunk core at a time, adding whatever context exists on either
 * side and padding each window with zeros to a fixed size.
 */
#include "CorvaneDiarizer/DiarizerFeatureLoader.hpp"

#include <algorithm>

namespace corvane {

DiarizerFeatureLoader::DiarizerFeatureLoader(const DiarizerConfig& config, std::vector<float> featSeq,
                                             int64_t featLength, int64_t featSeqLength)
    : lcMel_(config.chunkLeftContext * DiarizerConfig::subsamplingFactor),
      rcMel_(config.chunkRightContext * DiarizerConfig::subsamplingFactor),
      coreMel_(config.chunkLen * DiarizerConfig::subsamplingFactor),
      melFeatures_(DiarizerConfig::melFeatures),
      capacityMel_(config.chunkMelFrames()),
      featSeq_(std::move(featSeq)),
      featLength_(featLength),
      featSeqLength_(featSeqLength) {}

std::optional<StreamingFrontend::FeatureWindow> DiarizerFeatureLoader::next() {
    // With a core of 72, a right context of 32 and 100 frames, the first window covers 0 to 100
    // (right offset 28), the second 72 to 100, and the third call returns none.
    if (startFeat_ >= featLength_) return std::nullopt;
    const int64_t coreEnd = std::min(featLength_, startFeat_ + coreMel_);
    const int64_t left = std::min(startFeat_, lcMel_);
    const int64_t right = std::min(featLength_ - coreEnd, rcMel_);
    StreamingFrontend::FeatureWindow window;
    window.features.assign(static_cast<size_t>(capacityMel_ * melFeatures_), 0.0f);
    const int64_t from = (startFeat_ - left) * melFeatures_;
    // Limited by the values really stored, in case there are fewer than the frame count implies.
    const int64_t count =
        std::min((coreEnd + right - (startFeat_ - left)) * melFeatures_, static_cast<int64_t>(featSeq_.size()) - from);
    std::copy_n(featSeq_.begin() + static_cast<std::ptrdiff_t>(from), std::max<int64_t>(count, 0),
                window.features.begin());
    // Frames from featSeqLength_ on do not count as real, though they may be copied.
    window.length =
        std::max<int64_t>(0, std::min(coreEnd + right - (startFeat_ - left), featSeqLength_ - startFeat_ + left));
    window.leftOffset = left;
    window.rightOffset = right;
    // Advances by the core alone, so the context frames are seen again by neighbouring windows.
    startFeat_ = coreEnd;
    return window;
}

}  // namespace corvane
