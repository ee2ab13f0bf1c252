#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane {

// The one place where a file-system error becomes a sentence a person reads: never a code, never
// the system's own wording. Each sentence ends with its own full stop, so callers may put it after
// a clause of their own.
struct PlainProblem {
    PlainProblem() = delete;

    // Error domains: the C library's errno values, and the file operations of our own layers
    // (AtomicFile and friends) that report a code of the table below.
    static constexpr std::string_view posixDomain = "posix";
    static constexpr std::string_view fileDomain = "files";

    // Codes of `fileDomain`.
    static constexpr int fileNoSuchFile = 4;
    static constexpr int fileReadNoPermission = 257;
    static constexpr int fileReadNoSuchFile = 260;
    static constexpr int fileWriteNoPermission = 513;
    static constexpr int fileWriteOutOfSpace = 640;
    static constexpr int fileWriteVolumeReadOnly = 642;

    static std::string fallback();
    static std::string notAllowed();

    static std::string file(std::string_view domain, int code);
    static bool isPermission(std::string_view domain, int code);

    // An error code of the generic or system category counts as `posixDomain`; any other as a
    // domain of its own.
    static std::string file(const std::error_code& error);
    static bool isPermission(const std::error_code& error);
    // A caught exception: a std::system_error (std::filesystem::filesystem_error included) by its
    // code; anything else is of no known domain.
    static std::string file(const std::exception& error);
    static bool isPermission(const std::exception& error);
};

}  // namespace corvane
