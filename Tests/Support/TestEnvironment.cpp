/*
 * Gives tests a private home, captured log lines and small file helpers. TemporaryHome rests on
 * two TemporaryFolder objects and changes the environment of the whole process, remembering
 * earlier values so that its destructor can put them back. The path helpers locate the built
 * programs and prepare the folders and settings that a started program reads.
 */
#include "Support/TestEnvironment.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace corvane::test {

namespace {
// TemporaryHome saves and unsets each of these. CORVANE_BUILD_BIN is not among them, so buildBin
// still honours it inside a temporary home.
const char* kIsolated[] = {"HOME",
                           "XDG_DATA_HOME",
                           "XDG_CONFIG_HOME",
                           "XDG_CACHE_HOME",
                           "CORVANE_STATE_HOME",
                           "CORVANE_POLICY_HOME",
                           "CORVANE_WORKSPACE",
                           "CORVANE_DEMO",
                           "CORVANE_DEMO_GATE_SECONDS",
                           "CORVANE_OPEN_SETTINGS",
                           "CORVANE_ONBOARDING",
                           "XDG_RUNTIME_DIR"};
}

TemporaryFolder::TemporaryFolder() {
    // TMPDIR unless it is so long that a socket path below the folder could pass the 108 bytes.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // A base of 40 characters grows to 55 with "/corvane-XXXXXX", which leaves 52 for a socket's
    // path below it, the terminating zero counted.
    if (base.native().size() > 40) base = "/tmp";
    // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
    // path.
    std::string pattern = (base / "corvane-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Make read-only folders left by a test removable.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator yields a folder before it descends into it, so the mode is changed in time
        // to list it. Links are skipped because chmod follows them and would alter a folder
        // outside this one.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ignored);
}

TemporaryHome::TemporaryHome() {
    const auto& root = folder_.path();
    for (const char* name : kIsolated) {
        const char* value = std::getenv(name);
        // nullopt records that the variable was absent, which differs from being set to an empty
        // value: the destructor unsets the one and sets the other.
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        ::unsetenv(name);
    }
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
    // A runtime folder of its own (Qt would share one in /tmp with every other test running),
    // beside the home so that the home holds only what the test put there.
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
}

TemporaryHome::~TemporaryHome() {
    // Runs before the two folder members are destroyed, so the variables stop pointing at them
    // before they are removed.
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void TemporaryHome::setEnv(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change saves. If X is "a" outside and the test sets "b" and then "c", "a"
    // comes back at the end.
    if (!saved_.count(name)) {
        const char* current = std::getenv(name.c_str());
        saved_[name] = current ? std::optional<std::string>(current) : std::nullopt;
    }
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor must clear it before the object goes. The views are
    // copied into strings, since their text need not outlive the call, and the lock covers lines
    // logged from other threads.
    Log::setSink([this](std::string_view category, LogLevel level, std::string_view message) {
        std::lock_guard lock(mutex_);
        lines_.push_back(Line{std::string(category), level, std::string(message)});
    });
}

LogCapture::~LogCapture() { Log::clearSink(); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view category, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
        if (line.category == category && line.message.find(fragment) != std::string::npos) return true;
    return false;
}

std::string readFile(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    // lstat describes a link itself, not its target. A missing path answers 0, the same as a file
    // with no permission bits.
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::filesystem::path runtimeFolder(const std::filesystem::path& home) {
    const std::filesystem::path folder = home / "run";
    std::error_code ignored;
    // The mode is set afterwards because creation is subject to the umask, and because the folder
    // may already exist with a wider one.
    std::filesystem::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

std::filesystem::path buildBin() {
    if (const char* bin = std::getenv("CORVANE_BUILD_BIN")) return bin;
    char buffer[4096];
    // readlink writes no terminating zero, so one byte of the buffer is kept for it. A test
    // program at /build/tests/suite then leads to /build/bin.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    buffer[n > 0 ? n : 0] = 0;
    return std::filesystem::path(buffer).parent_path().parent_path() / "bin";
}

std::filesystem::path screensFolder() {
    std::filesystem::path folder = buildBin().parent_path() / "screens";
    std::filesystem::create_directories(folder);
    return folder;
}

void finishSetup(const std::filesystem::path& home) {
    const std::filesystem::path file = home / ".config/Corvane/defaults.json";
    nlohmann::json stored = nlohmann::json::object();
    if (std::filesystem::exists(file)) {
        // With exceptions off, broken JSON gives a discarded value, which is not an object, so it
        // is replaced by an empty one just as an array would be.
        stored = nlohmann::json::parse(readFile(file), nullptr, false);
        if (!stored.is_object()) stored = nlohmann::json::object();
    }
    // One flat key with a dot in its name, not an object nested in another.
    stored["onboarding.completed"] = true;
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, stored.dump());
}

}  // namespace corvane::test
