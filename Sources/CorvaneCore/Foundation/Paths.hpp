#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The last component of a path written as text (a working folder, a tool's file argument, a
// command's program): trailing "/" are ignored, "/" itself stays "/", and a text without "/" is
// its own last component. Nothing is looked up on disk.
std::string lastPathComponent(std::string_view path);

}  // namespace corvane
