/*
 * Two static helpers for hook paths: one quotes for a shell, the other throws on invalid UTF-8.
 */
#include "Integrations/HookInstaller.hpp"

#include "Text/Localization.hpp"
#include "Wire/UTF8.hpp"

namespace corvane {

std::string HookInstaller::shellQuoted(std::string_view path) {
    std::string quoted = "'";
    for (char c : path) {
        // No escape works inside single quotes, so the quoting closes, adds \' and reopens: it's
        // becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(c);
    }
    quoted.push_back('\'');
    return quoted;
}

void HookInstaller::requireTextPath(std::string_view hookBinaryPath) {
    if (!isValidUTF8(hookBinaryPath))
        throw HookInstallError(
            l10n::tr("The hook tool's path is not valid UTF-8 text, so Corvane cannot write it into "
                     "the agent's settings."));
}

}  // namespace corvane
