/*
 * Decides from two environment variables, read through a callback, whether to keep the toolkit's
 * platform, ask for X11 or refuse to start.
 */
#include "CorvaneApp/Services/LaunchRules/DisplaySession.hpp"

#include <cstdlib>

#include "Text/Localization.hpp"

namespace corvane {

DisplaySession::Action DisplaySession::decide(
    const std::function<std::optional<std::string>(const std::string&)>& variable) {
    const auto isSet = [&variable](const std::string& name) {
        const std::optional<std::string> value = variable(name);
        return value && !value->empty();
    };
    // Tested first, so an explicit platform wins even without a display: QT_QPA_PLATFORM=offscreen
    // with DISPLAY unset gives keep, not refuse.
    if (isSet("QT_QPA_PLATFORM")) return Action::keep;
    if (isSet("DISPLAY")) return Action::useX11;
    return Action::refuse;
}

DisplaySession::Action DisplaySession::decideFromEnvironment() {
    return decide([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

std::string DisplaySession::refusalLine() {
    return l10n::tr("Corvane needs an X11 session (Xorg or XWayland): no X display is set (DISPLAY is empty).") + "\n";
}

}  // namespace corvane
