#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Log.hpp"

namespace corvane::test {

// A fresh private folder (0700), removed with everything in it when the object goes away, read-only
// folders a test left included. Its path is short, so that sockets below it fit in sun_path.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh temporary folder as HOME, with the XDG folders inside it and every CORVANE_* location
// variable unset, restored when the object goes away. Nothing of a developer's desktop leaks in.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& root() const { return folder_.path(); }
    // Sets (or with nullopt unsets) a variable for the life of this object.
    void setEnv(const std::string& name, const std::optional<std::string>& value);

private:
    TemporaryFolder folder_;
    TemporaryFolder runtime_;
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
// Marks first-run setup done in `home`'s stored settings, keeping what is stored there: a program
// started over that home is a returning person's, so setup does not open over the island.
void finishSetup(const std::filesystem::path& home);
// The private runtime folder (XDG_RUNTIME_DIR, 0700) of a program run over `home`: its sockets and
// locks, and those of the desktop's libraries, shared with no other test. Made when missing.
std::filesystem::path runtimeFolder(const std::filesystem::path& home);
// The folder of the built programs (corvane-hook, corvane-setup, Corvane).
std::filesystem::path buildBin();
// Where tests leave their screenshots: "screens" in the build folder, made when missing.
std::filesystem::path screensFolder();

}  // namespace corvane::test
