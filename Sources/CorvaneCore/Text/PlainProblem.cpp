/*
 * Turns file errors into localized sentences. The overloads for error codes and exceptions reduce
 * their input to a domain and a number, then meet in the two functions that take that pair. What
 * those do not recognise ends in the general advice to try again.
 */
#include "Text/PlainProblem.hpp"

#include <cerrno>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// On POSIX systems the system category carries errno values just as the generic one does, so one
// set of codes serves both.
std::string_view domainOf(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return PlainProblem::posixDomain;
    return error.category().name();
}

// Null for any other kind of exception; the pointer is borrowed from the caller's exception.
const std::system_error* systemError(const std::exception& error) {
    return dynamic_cast<const std::system_error*>(&error);
}

}  // namespace

std::string PlainProblem::fallback() {
    static const std::string text = l10n::tr("Try again in a moment.");
    return text;
}

std::string PlainProblem::notAllowed() {
    static const std::string text =
        l10n::tr("The system isn't letting Corvane use it. Check that Corvane may read and change it, then try again.");
    return text;
}

// A number has meaning only within its domain: 257 is a refused read in fileDomain but matches
// nothing in posixDomain.
bool PlainProblem::isPermission(std::string_view domain, int code) {
    if (domain == fileDomain) return code == fileWriteNoPermission || code == fileReadNoPermission;
    if (domain == posixDomain) return code == EACCES || code == EPERM;
    return false;
}

std::string PlainProblem::file(std::string_view domain, int code) {
    const bool files = domain == fileDomain;
    const bool posix = domain == posixDomain;
    if ((files && code == fileWriteOutOfSpace) || (posix && code == ENOSPC))
        return l10n::tr("Your computer is out of space.");
    // Uses the same test that callers can make, so the sentence and isPermission() agree.
    if (isPermission(domain, code)) return notAllowed();
    if ((files && (code == fileNoSuchFile || code == fileReadNoSuchFile)) || (posix && code == ENOENT))
        return l10n::tr("It's no longer where it was.");
    if ((files && code == fileWriteVolumeReadOnly) || (posix && code == EROFS))
        return l10n::tr("That disk can't be changed.");
    // Trying again would fail the same way: say what is wrong.
    if (posix && code == ENAMETOOLONG) return l10n::tr("The name is too long.");
    return fallback();
}

std::string PlainProblem::file(const std::error_code& error) { return file(domainOf(error), error.value()); }

bool PlainProblem::isPermission(const std::error_code& error) { return isPermission(domainOf(error), error.value()); }

std::string PlainProblem::file(const std::exception& error) {
    // A filesystem_error holding ENOENT passes through its code to posixDomain and reads as "It's
    // no longer where it was."
    if (auto* system = systemError(error)) return file(system->code());
    return fallback();
}

bool PlainProblem::isPermission(const std::exception& error) {
    auto* system = systemError(error);
    return system && isPermission(system->code());
}

}  // namespace corvane
