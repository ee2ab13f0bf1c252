#pragma once

#include <string>
#include <string_view>

namespace corvane::text {

// A size in bytes as people read it in file listings: decimal units (a kilobyte is 1000 bytes),
// under 1000 the counted "%lld bytes" (zero as a digit), kilobytes without decimals, megabytes with
// at most one, gigabytes and above with at most two, trailing zeros dropped; the decimal separator
// is the locale's. `locale` is an ICU locale name ("de_DE"); empty means the process's default.
std::string byteCount(long long bytes, std::string_view locale = {});

}  // namespace corvane::text
