#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

class CrashReportScrubber;

// One crash or hang as the handler wrote it: what happened, where, and what ran. It never holds
// the environment, arguments, registers or memory.
struct CrashReport {
    enum class Kind { crash, hang };
    struct Frame {
        std::optional<std::size_t> module;  // index into modules; nullopt outside any known module
        std::uint64_t offset = 0;           // from the module's load address (the raw address without one)
        std::optional<std::string> function;
        // The interrupted instruction itself rather than a return address.
        bool exact = false;
        bool operator==(const Frame&) const = default;
    };
    struct Module {
        std::string path;
        std::string buildId;  // lower-case hex; empty when the module has none
        bool operator==(const Module&) const = default;
    };

    Kind kind = Kind::crash;
    int signal = 0;
    int code = 0;
    std::uint64_t faultAddress = 0;
    std::string thread;
    std::vector<Frame> frames;
    std::vector<Module> modules;
    std::string version;
    std::string osRelease;
    std::string architecture;
    Date time;

    bool operator==(const CrashReport&) const = default;
};

// The first line of every raw report.
inline constexpr std::string_view kRawCrashReportHeader = "corvane-crash-report 1";

// Reads the handler's line form. A report cut short (the process died while writing) keeps what
// was written; a text without the header is no report.
std::optional<CrashReport> parseRawCrashReport(std::string_view text);

// "SIGSEGV" for 11 and so on; "SIG<number>" for others.
std::string signalName(int signal);

// The object posted for a report, every text passed through the scrubber.
nlohmann::json crashReportBody(const CrashReport& report, const CrashReportScrubber& scrubber);

}  // namespace corvane
