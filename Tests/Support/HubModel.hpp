#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A model's files from the Hugging Face hub, fetched once into "models/<owner>/<name>" of the
// build folder with the hub's own client and kept there between runs; each file is checked by its
// digest every time. A test that needs a model fails with `why` when it cannot be had: it never
// skips.
struct HubModel {
    std::filesystem::path folder;
    std::string why;  // empty when every file is there
    explicit operator bool() const { return why.empty(); }
    std::filesystem::path file(const std::string& name) const { return folder / name; }
};

HubModel fetchHubModel(const std::string& repository, const std::vector<std::string>& files);
// The same into `folder`, with the hub at `endpoint` when one is given (HF_ENDPOINT).
HubModel fetchHubModel(const std::string& repository, const std::vector<std::string>& files,
                       const std::filesystem::path& folder, const std::optional<std::string>& endpoint = {});

}  // namespace corvane::test
