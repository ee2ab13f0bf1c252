#include "StatusLine/StatusLineBridge.hpp"

#include <algorithm>
#include <chrono>

#include "Foundation/ChildProcess.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/JsonWriter.hpp"
#include "SessionNames/SessionNameCache.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Wire/Base64.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

namespace {

using Clock = process::ChildProcess::Clock;

// The agent's usage windows, for the application's usage line; a failed write is ignored, since
// the status line must keep working without the application's usage file.
void saveUsage(std::string_view input, Date now, const std::filesystem::path& cacheURL) {
    auto snapshot = UsageSnapshot::parse(input, now);
    if (!snapshot) return;
    try {
        snapshot->save(cacheURL);
    } catch (...) {
    }
}

// The session's name as the agent shows it, when the input carries both its id and a non-empty
// name as texts.
void recordSessionName(std::string_view input, Date now, const std::filesystem::path& namesURL) {
    auto root = parseJson(input);
    if (!root) return;
    auto id = json::lenientString(*root, "session_id");
    auto name = json::lenientString(*root, "session_name");
    if (id && name && !name->empty()) SessionNameCache::record(*id, *name, now, namesURL);
}

// The previous status-line command from its Base64 form, or nullopt for anything that is not a
// command we wrote: undecodable, not UTF-8, or holding a NUL, which would silently cut it short.
std::optional<std::string> chainedCommand(const std::optional<std::string>& chainCommandB64) {
    if (!chainCommandB64) return std::nullopt;
    auto command = Base64::decode(*chainCommandB64);
    if (!command || !isValidUTF8(*command) || command->find('\0') != std::string::npos) return std::nullopt;
    return command;
}

Clock::time_point deadlineAfter(double seconds) {
    if (!(seconds > 0)) return Clock::now();
    // A day is far beyond any status line and keeps the arithmetic clear of overflow.
    seconds = std::min(seconds, 86400.0);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string StatusLineBridge::process(std::string_view input, const std::filesystem::path& cacheURL,
                                      const std::filesystem::path& namesURL,
                                      const std::optional<std::string>& chainCommandB64, double timeout) noexcept {
    try {
        const Date now = Date::now();
        saveUsage(input, now, cacheURL);
        recordSessionName(input, now, namesURL);
        auto command = chainedCommand(chainCommandB64);
        if (!command) return {};
        return run(*command, input, timeout).value_or(std::string());
    } catch (...) {
        return {};
    }
}

std::optional<std::string> StatusLineBridge::run(const std::string& command, std::string_view input, double timeout) {
    process::SpawnOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    auto shell = process::ChildProcess::start({"/bin/sh", "-c", command}, options);
    if (!shell) return std::nullopt;
    auto result = shell->finish(input, deadlineAfter(timeout));
    if (result.readFailed) return std::string();
    return std::move(result.output);
}

}  // namespace corvane
