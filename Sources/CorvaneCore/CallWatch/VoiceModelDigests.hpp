#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The digests of the voice model's six files as the installed information names them.
struct VoiceModelDigests {
    VoiceModelDigests() = delete;

    // Six digests of 64 hexadecimal digits separated by commas, semicolons or white space, in table
    // order; nothing for any other text. Upper-case digits are taken as lower case.
    static std::optional<std::array<std::string, 6>> parse(std::string_view text);
};

}  // namespace corvane
