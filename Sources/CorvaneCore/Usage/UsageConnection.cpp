/*
 * Reads Claude Code's settings through the two installers and changes only the status line. Both
 * the state query and the sync ask about the hooks first, so without installed hooks the status
 * line is neither looked at nor touched.
 */
#include "Usage/UsageConnection.hpp"

namespace corvane {

UsageConnection::UsageConnection(const std::optional<std::filesystem::path>& settingsURL)
    : statusLine(settingsURL), hooks(settingsURL) {}

UsageConnection::State UsageConnection::state() const {
    if (!hooks.status().isInstalled()) return State::hooksMissing;
    return statusLine.isInstalled() ? State::connected : State::replaced;
}

UsageConnection::Change UsageConnection::sync(bool wantsUsage,
                                              const std::optional<std::string>& bridgeBinaryPath) const {
    try {
        if (!hooks.status().isInstalled()) return Change::none();
        bool bridgeInPlace = statusLine.isInstalled();
        if (wantsUsage) {
            // Checking first makes a repeated sync harmless, and a binary path is needed only when
            // there is something to install.
            if (bridgeInPlace) return Change::none();
            // Logged, never shown: the person sees the model's own sentence.
            if (!bridgeBinaryPath) return Change::failed("Corvane can't find its hook binary.");
            statusLine.install(*bridgeBinaryPath);
            return Change::connected();
        }
        // A status line that isn't the bridge belongs to something else and stays.
        if (!bridgeInPlace) return Change::none();
        statusLine.uninstall();
        return Change::disconnected();
    } catch (const std::exception& error) {
        return Change::failed(error.what());
    } catch (...) {
        return Change::failed("Unknown error");
    }
}

}  // namespace corvane
