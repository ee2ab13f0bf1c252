#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Values in a command or a rule that look like credentials: the value of an assignment or of a
// `--flag value` whose name holds TOKEN, SECRET, PASSWORD, PASSWD, KEY, AUTH or CREDENTIAL (in any
// case), the value of an `Authorization:` header (or any header so named), and the password of a
// URL's `user:password@`. Such a value is shown masked and never written into a rule file, which
// may sit in a repository that is shared.
namespace Credentials {

// Where one such value sits: byte offsets, the quotes around a quoted value left out.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const Span&) const = default;
};

// The values in order; empty when the text holds none.
std::vector<Span> find(std::string_view text);

bool present(std::string_view text);

// The text with every such value replaced by "•••" ("TOKEN=•••").
std::string masked(std::string_view text);

inline constexpr std::string_view kMask = "\u2022\u2022\u2022";

}  // namespace Credentials

}  // namespace corvane
