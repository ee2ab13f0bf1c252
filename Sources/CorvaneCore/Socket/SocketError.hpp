#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace corvane {

// A failure of the bridge socket at either end. It carries the failing step and the errno right
// after the failing call, and no sentence for the person: callers log it and carry on.
class SocketError final : public std::runtime_error {
public:
    struct Create {
        int32_t errorNumber = 0;
        bool operator==(const Create&) const = default;
    };
    struct Bind {
        int32_t errorNumber = 0;
        bool operator==(const Bind&) const = default;
    };
    struct Listen {
        int32_t errorNumber = 0;
        bool operator==(const Listen&) const = default;
    };
    struct Connect {
        int32_t errorNumber = 0;
        bool operator==(const Connect&) const = default;
    };
    // The path's UTF-8 bytes do not fit the socket address; `capacity` is always 104.
    struct PathTooLong {
        size_t length = 0;
        size_t capacity = 0;
        bool operator==(const PathTooLong&) const = default;
    };
    using Case = std::variant<Create, Bind, Listen, Connect, PathTooLong>;

    explicit SocketError(Case value);

    static SocketError create(int32_t errorNumber) { return SocketError(Create{errorNumber}); }
    static SocketError bind(int32_t errorNumber) { return SocketError(Bind{errorNumber}); }
    static SocketError listen(int32_t errorNumber) { return SocketError(Listen{errorNumber}); }
    static SocketError connect(int32_t errorNumber) { return SocketError(Connect{errorNumber}); }
    static SocketError pathTooLong(size_t length, size_t capacity) {
        return SocketError(PathTooLong{length, capacity});
    }

    const Case& value() const { return value_; }
    // The system error number of the four system-call cases; 0 for pathTooLong.
    int32_t errorNumber() const;

    bool operator==(const SocketError& other) const { return value_ == other.value_; }

private:
    Case value_;
};

// The case's short fixed name for the log: "create", "bind", "listen", "connect", "pathTooLong".
std::string_view toString(const SocketError::Case& value);

}  // namespace corvane
