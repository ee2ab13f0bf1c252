/*
 * Builds the exception's text and error number from the variant that holds the failure.
 */
#include "Socket/SocketError.hpp"

#include <string>

namespace corvane {

namespace {
int32_t errorNumberOf(const SocketError::Case& value) {
    return std::visit(
        [](const auto& c) -> int32_t {
            // Chosen at compile time for each alternative: one without an errorNumber field, such
            // as PathTooLong, gives 0.
            if constexpr (requires { c.errorNumber; })
                return c.errorNumber;
            else
                return 0;
        },
        value);
}

// A technical line for logs and test failures; the person never sees it.
std::string describe(const SocketError::Case& value) {
    // Gives lines such as "bind (errno 98)" or "pathTooLong (120 of 104)".
    std::string text(toString(value));
    if (const auto* tooLong = std::get_if<SocketError::PathTooLong>(&value))
        return text + " (" + std::to_string(tooLong->length) + " of " + std::to_string(tooLong->capacity) + ")";
    return text + " (errno " + std::to_string(errorNumberOf(value)) + ")";
}
}  // namespace

SocketError::SocketError(Case value) : std::runtime_error(describe(value)), value_(value) {}

int32_t SocketError::errorNumber() const { return errorNumberOf(value_); }

std::string_view toString(const SocketError::Case& value) {
    // The numbers follow the order of the alternatives in Case, so reordering them there means
    // changing this switch too.
    switch (value.index()) {
        case 0:
            return "create";
        case 1:
            return "bind";
        case 2:
            return "listen";
        case 3:
            return "connect";
        default:
            return "pathTooLong";
    }
}

}  // namespace corvane
