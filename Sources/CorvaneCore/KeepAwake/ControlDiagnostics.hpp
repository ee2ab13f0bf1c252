#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The words of the system controls' log: one line per press and per system answer, and the
// short phrases that turn system results into text. The file itself is the app's.
namespace ControlDiagnostics {

inline constexpr uint64_t sizeLimit = 65536;

// "<time of day>  <control>  <message>\n", the time in the locale's medium form.
std::string line(std::string_view control, std::string_view message, std::time_t at);
// "held" for 0, "no logind", "refused", "no answer in 1 s" for the codes of the power holds, and
// "failed, 0x…" (the 32-bit pattern) for any other value.
std::string describe(int32_t holdResult);
std::string describeExit(int32_t status, bool wasSignalled);
// Where a file went without its name: "~/Pictures/*.png", "?" for a missing extension.
std::string destination(std::string_view path);

}  // namespace ControlDiagnostics
}  // namespace corvane
