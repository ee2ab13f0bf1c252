#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CorvaneDiarizer/DiarizerConfig.hpp"
#include "CorvaneDiarizer/StreamingFrontend.hpp"

namespace corvane {

// Cuts the feature windows of a whole recording's mel frames, chunk core after chunk core, in the
// stream's window form.
class DiarizerFeatureLoader {
public:
    DiarizerFeatureLoader(const DiarizerConfig& config, std::vector<float> featSeq, int64_t featLength,
                          int64_t featSeqLength);

    std::optional<StreamingFrontend::FeatureWindow> next();

private:
    int64_t lcMel_;
    int64_t rcMel_;
    int64_t coreMel_;
    int64_t melFeatures_;
    int64_t capacityMel_;
    std::vector<float> featSeq_;
    int64_t featLength_;
    int64_t featSeqLength_;
    int64_t startFeat_ = 0;
};

}  // namespace corvane
