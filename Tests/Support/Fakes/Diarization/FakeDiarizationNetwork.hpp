#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneDiarizer/DiarizationNetwork.hpp"

namespace corvane::test {

// A scripted diarization network: it keeps copies of the inputs of every run, declares the output
// types it is told, and answers each packed row i and speaker k with mask(i) × (0.125 k + i / 1024),
// every 10 ms row of a packed row alike. It can fail while backings are bound, hand its outputs
// back instead of writing the backings, pad their rows, use another element type, or give one
// packed row too few.
class FakeDiarizationNetwork final : public DiarizationNetwork {
public:
    std::map<std::string, NetworkArray::Type> declared;
    int failuresWithBackings = 0;
    bool writeBackings = true;
    NetworkArray::Type returnedType = NetworkArray::Type::float32;
    int64_t rowPadding = 0;
    bool rowShort = false;

    struct Run {
        std::map<std::string, NetworkArray> inputs;
        bool withBackings = false;
    };
    std::vector<Run> runs;

    static float answer(int64_t row, int64_t speaker) {
        return 0.125f * static_cast<float>(speaker) + static_cast<float>(row) / 1024.0f;
    }

    std::optional<NetworkArray::Type> outputType(const std::string& name) const override {
        const auto found = declared.find(name);
        if (found == declared.end()) return std::nullopt;
        return found->second;
    }

    std::map<std::string, NetworkArray> predict(const std::map<std::string, const NetworkArray*>& inputs,
                                                const std::map<std::string, NetworkArray*>& backings) override;

private:
    static void fill(NetworkArray& array, const NetworkArray& mask, int64_t up, int64_t padding);
    static void put(NetworkArray& array, size_t at, float value);
};

}  // namespace corvane::test
