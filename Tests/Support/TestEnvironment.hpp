#pragma once

#include "Foundation/Log.hpp"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A fresh temporary folder as HOME, with the XDG folders inside it and every CORVANE_* location
// variable unset, restored when the object goes away. Nothing of a developer's desktop leaks in.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Sets (or with nullopt unsets) a variable for the life of this object.
    void setEnv(const std::string& name, const std::optional<std::string>& value);

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// A test fixture with its own temporary home.
class IsolatedTest : public ::testing::Test {
protected:
    TemporaryHome home;
};

// Collects the lines written through Log while it lives.
class LogCapture {
public:
    struct Line {
        std::string category;
        LogLevel level;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    std::vector<Line> lines() const;
    bool contains(std::string_view category, std::string_view fragment) const;

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view contents);
mode_t modeOf(const std::filesystem::path& path);  // permission bits only
// The folder of the built programs (corvane-hook, corvane-setup, Corvane).
std::filesystem::path buildBin();

}  // namespace corvane::test
