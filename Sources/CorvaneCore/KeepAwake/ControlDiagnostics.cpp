/*
 * Builds the text of the controls' log from plain values: line() assembles a whole entry, and the
 * other functions supply phrases that can serve as its message. Nothing here writes to a file.
 */
#include "KeepAwake/ControlDiagnostics.hpp"

#include <cstdio>
#include <filesystem>

namespace corvane::ControlDiagnostics {

std::string line(std::string_view control, std::string_view message, std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char clock[64];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so the
    // string is built from the returned length and not from a terminator.
    const size_t length = std::strftime(clock, sizeof clock, "%X", &local);
    std::string out(clock, length);
    out += "  ";
    out += control;
    out += "  ";
    out += message;
    out += '\n';
    return out;
}

std::string describe(int32_t holdResult) {
    switch (holdResult) {
        case 0:
            return "held";
        case 1:
            return "no logind";
        case 2:
            return "refused";
        case 3:
            return "no answer in 1 s";
        default:
            break;
    }
    char text[32];
    // The cast prints a negative code as its bit pattern: -1 becomes 0xffffffff.
    std::snprintf(text, sizeof text, "failed, 0x%08x", static_cast<uint32_t>(holdResult));
    return text;
}

std::string describeExit(int32_t status, bool wasSignalled) {
    return (wasSignalled ? "killed by signal " : "exited ") + std::to_string(status);
}

std::string destination(std::string_view path) {
    const std::filesystem::path file(path);
    // Only the last folder is kept, so neither the file's name nor the folders above it reach the
    // log.
    const std::string folder = file.parent_path().filename().string();
    const std::string extension = file.extension().string();
    // extension() includes its dot, so a name ending in a bare dot has size 1 and also gives "?".
    return "~/" + folder + "/*." + (extension.size() > 1 ? extension.substr(1) : std::string("?"));
}

}  // namespace corvane::ControlDiagnostics
