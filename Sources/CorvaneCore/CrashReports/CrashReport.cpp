/*
 * Turns the handler's raw lines into a CrashReport, and a CrashReport into the JSON object that is
 * posted. Parsing is tolerant: once the header matches, unknown keys are skipped and a malformed
 * number becomes zero or absent instead of failing the report. Frames first carry the handler's
 * module index and are rewritten to list positions after the last line, because crashReportBody
 * indexes report.modules with them. Scrubbing happens while the body is built, so a parsed report
 * still holds its texts as they were written.
 */
#include "CrashReports/CrashReport.hpp"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CrashReports/CrashReportScrubber.hpp"

namespace corvane {

namespace {

// The whole text must be digits of the base, after an optional 0x in base 16; a sign, a space or
// an empty text gives nullopt.
std::optional<std::uint64_t> number(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // A forged report may carry any digits: too many is no number rather than a wrapped one.
        const auto b = static_cast<std::uint64_t>(base);
        // Tests whether value * b + digit still fits without computing it. In base 10,
        // 1844674407370955161 may take a further 5 but not a 6.
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / b) return std::nullopt;
        value = value * b + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// Cuts at the first space only, so a module path, the last part of its line, may itself contain
// spaces. Without a space the second part is empty.
std::pair<std::string_view, std::string_view> split(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

// The latest second the report's ISO 8601 form can write (9999-12-31T23:59:59Z); a report's time
// beyond it was never written by the handler.
constexpr std::uint64_t kLatestTime = 253402300799ULL;

// A build id is the hex digits of a note; anything else in its place is not sent on.
bool isHexBuildId(std::string_view text) {
    if (text.empty() || text.size() > 128) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Changing A to F is enough, since the caller has already checked the text with isHexBuildId.
std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string hex(std::uint64_t value) {
    // The longest result is 18 characters, "0x" and 16 digits, plus the terminating null.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::optional<CrashReport> parseRawCrashReport(std::string_view text) {
    // The header line stays in the text and passes through the loop below, where its first word
    // matches no key.
    if (!text.starts_with(kRawCrashReportHeader)) return std::nullopt;
    CrashReport report;
    std::vector<std::pair<std::size_t, CrashReport::Module>> modules;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        // A last line without a line feed, as a report cut short may have, is still parsed and
        // then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto [key, value] = split(line);
        if (key == "kind")
            report.kind = value == "hang" ? CrashReport::Kind::hang : CrashReport::Kind::crash;
        else if (key == "signal")
            report.signal = static_cast<int>(number(value, 10).value_or(0));
        else if (key == "code") {
            // number() refuses a sign, so it is taken off first and put back afterwards: "-6" is
            // read as 6 and stored as -6.
            const bool negative = value.starts_with('-');
            const auto n = static_cast<int>(number(negative ? value.substr(1) : value, 10).value_or(0));
            report.code = negative ? -n : n;
        } else if (key == "address")
            report.faultAddress = number(value, 16).value_or(0);
        else if (key == "thread")
            report.thread = std::string(value);
        else if (key == "time")
            report.time = Date{static_cast<double>(std::min(number(value, 10).value_or(0), kLatestTime))};
        else if (key == "version")
            report.version = std::string(value);
        else if (key == "os")
            report.osRelease = std::string(value);
        else if (key == "arch")
            report.architecture = std::string(value);
        else if (key == "module") {
            const auto [index, rest] = split(value);
            const auto [buildId, path] = split(rest);
            // An entry needs a readable index and a path to be kept; a build id that is not hex
            // only leaves that field empty.
            const auto n = number(index, 10);
            if (n && !path.empty())
                modules.push_back(
                    {*n, {std::string(path), isHexBuildId(buildId) ? lowercased(buildId) : std::string()}});
        } else if (key == "frame") {
            const auto [module, rest] = split(value);
            const auto [offset, mark] = split(rest);
            CrashReport::Frame frame;
            // A "-" or an unreadable index leaves the frame without a module, but the frame itself
            // is kept so that the stack stays complete.
            if (module != "-") frame.module = number(module, 10);
            frame.offset = number(offset, 16).value_or(0);
            frame.exact = mark == "exact";
            report.frames.push_back(frame);
        }
    }
    // Frames name modules by the handler's table index; the report keeps the modules in a list.
    for (auto& frame : report.frames) {
        if (!frame.module) continue;
        // With module lines for table indexes 0 and 3, a frame naming 3 gets position 1. An index
        // that no module line names becomes nullopt, and of two lines with the same index the
        // later one wins.
        std::optional<std::size_t> position;
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (modules[i].first == *frame.module) position = i;
        frame.module = position;
    }
    for (auto& [index, module] : modules) report.modules.push_back(std::move(module));
    return report;
}

// Matched by constant because numbers differ between platforms: SIGBUS is 7 on Linux x86 and 10 on
// macOS.
std::string signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        case SIGTRAP:
            return "SIGTRAP";
        default:
            return "SIG" + std::to_string(signal);
    }
}

nlohmann::json crashReportBody(const CrashReport& report, const CrashReportScrubber& scrubber) {
    nlohmann::json frames = nlohmann::json::array();
    for (const auto& frame : report.frames) {
        nlohmann::json item{{"offset", hex(frame.offset)}};
        // The fields of a report are public, so the position is checked here even though parsing
        // sets only valid ones.
        if (frame.module && *frame.module < report.modules.size())
            item["module"] = scrubber.scrub(report.modules[*frame.module].path);
        if (frame.function) item["function"] = scrubber.scrub(*frame.function);
        frames.push_back(std::move(item));
    }
    nlohmann::json modules = nlohmann::json::array();
    for (const auto& module : report.modules)
        modules.push_back({{"path", scrubber.scrub(module.path)}, {"build_id", module.buildId}});
    nlohmann::json body{{"kind", report.kind == CrashReport::Kind::hang ? "hang" : "crash"},
                        {"thread", scrubber.scrub(report.thread)},
                        {"frames", frames},
                        {"modules", modules},
                        {"version", scrubber.scrub(report.version)},
                        {"os", scrubber.scrub(report.osRelease)},
                        {"arch", scrubber.scrub(report.architecture)},
                        {"time", report.time.iso8601()}};
    // A hang's body leaves these four fields out altogether rather than sending their zero
    // defaults.
    if (report.kind == CrashReport::Kind::crash) {
        body["signal"] = signalName(report.signal);
        body["signal_number"] = report.signal;
        body["code"] = report.code;
        body["fault_address"] = hex(report.faultAddress);
    }
    return body;
}

}  // namespace corvane
