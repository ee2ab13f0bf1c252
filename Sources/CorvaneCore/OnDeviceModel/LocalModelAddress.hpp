#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The address of the model server the person runs on this computer, as typed: only a loopback
// http(s)://host:port (localhost, 127.0.0.0/8 or [::1]) with at most a short path is taken, so
// nothing said is ever sent off this computer and no stray text becomes a request.
struct LocalModelAddress {
    // What a typed address comes to: stored (none: the address is removed), or refused with the
    // one line that says why.
    struct Verdict {
        bool accepted = false;
        std::optional<std::string> stored;
        std::optional<std::string> refusal;
        bool operator==(const Verdict&) const = default;
    };

    static constexpr std::size_t longest = 200;

    // Spaces around the text are dropped; an empty text removes the address.
    static Verdict check(std::string_view typed);
    // Whether a stored address may be used as it is.
    static bool usable(std::string_view address) { return check(address).stored.has_value(); }
};

}  // namespace corvane
