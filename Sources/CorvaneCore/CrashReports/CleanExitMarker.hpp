#pragma once

#include <filesystem>

namespace corvane {

// A file that exists while the application runs, so that the next launch can tell a run that did
// not end through the clean quit.
class CleanExitMarker {
public:
    static constexpr const char* fileName = "running";

    explicit CleanExitMarker(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    // Writes this process's id and answers whether the marker was already there (the last run
    // ended without endRun). Never fails: a marker that cannot be written is simply missing.
    bool beginRun() const;
    // Removes the marker; a missing file is fine.
    void endRun() const;

private:
    std::filesystem::path path_;
};

}  // namespace corvane
