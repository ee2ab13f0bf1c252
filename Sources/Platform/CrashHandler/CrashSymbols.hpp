#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane {

struct CrashReport;

// The build id of an ELF file on disk, lower-case hex; empty when it has none or cannot be read.
std::string elfBuildId(const std::filesystem::path& file);
// The (demangled) name of the function at `offset` in an ELF file, from its symbol tables.
std::optional<std::string> elfFunctionAt(const std::filesystem::path& file, std::uint64_t offset);

// Names the frames of a report whose module on disk still has the build id the crash saw.
void nameFrames(CrashReport& report);

}  // namespace corvane
