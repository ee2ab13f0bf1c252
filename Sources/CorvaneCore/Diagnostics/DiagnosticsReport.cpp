/*
 * Turns a report value into the plain-text support report. text() gathers label and value pairs,
 * using machineLine(), widgetLine() and the label functions for the values, adds secureInputRow()
 * last, and then pads the labels to one width. Values pass through oneLine() as they are written
 * out, so each row takes exactly one line. The wording is fixed English and does not go through
 * translation.
 */
#include "Diagnostics/DiagnosticsReport.hpp"

#include <algorithm>

namespace corvane {

std::string DiagnosticsReport::UpdaterState::label() const {
    if (const auto* configured = std::get_if<Configured>(&value))
        return std::string("configured, automatic checks ") + (configured->automaticChecks ? "on" : "off");
    if (std::holds_alternative<NotBundled>(value)) return "not applicable (running from source)";
    return "not configured in this build";
}

std::string DiagnosticsReport::SecureInputState::label() const {
    const auto* on = std::get_if<On>(&value);
    if (!on) return "off";
    return "ON, held by " + on->holder.value_or("an app that could not be identified") +
           " — key chords are invisible to the hold monitor";
}

// Installed is tested first, so a status that answers yes to both questions counts as installed.
DiagnosticsReport::HookState DiagnosticsReport::hookState(const HookInstallStatus& status) {
    if (status.isInstalled()) return HookState::installed;
    if (status.isConflict()) return HookState::conflict;
    return HookState::notInstalled;
}

std::string_view label(DiagnosticsReport::HookState state) {
    switch (state) {
        case DiagnosticsReport::HookState::installed:
            return "installed";
        case DiagnosticsReport::HookState::notInstalled:
            return "not installed";
        case DiagnosticsReport::HookState::conflict:
            return "conflict";
    }
    return "not installed";
}

namespace DiagnosticsFormatter {

namespace {

constexpr std::string_view kJoin = " · ";

// The test looks at the output so far, not at the position: {"", "a"} gives "a" with no separator
// in front, while an empty part later on still gets its separator.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// Characters, not bytes: labels are ASCII, but count code points all the same.
size_t characters(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts code points:
    // "é" is two bytes but one character.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A value read from the system (a computer name, an OS string) stays on its row: a line feed or
// any other control character in it becomes a space, so it cannot start a line of its own. So do
// the C1 controls (NEL among them) and the Unicode line and paragraph separators, which mail
// programs and editors also break lines at.
std::string oneLine(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // Reads as 0 past the end, so a sequence cut off at the end of the text matches neither
        // pattern below and is copied as it is.
        const auto next = [&](size_t at) { return at < value.size() ? static_cast<unsigned char>(value[at]) : 0; };
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && next(i + 1) >= 0x80 && next(i + 1) <= 0x9F) {
            // U+0080 to U+009F are encoded as C2 80 to C2 9F. The upper bound matters: the middle
            // dot in kJoin is C2 B7 and must survive. The extra step skips the second byte.
            out += ' ';
            i += 1;
        } else if (c == 0xE2 && next(i + 1) == 0x80 && (next(i + 2) == 0xA8 || next(i + 2) == 0xA9)) {
            // U+2028 and U+2029 are E2 80 A8 and E2 80 A9; three bytes become one space. Dashes
            // share the first two bytes and are kept.
            out += ' ';
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string machineLine(const DiagnosticsReport& report) {
    const std::string displays =
        report.displayCount == 1 ? std::string("1 display") : std::to_string(report.displayCount) + " displays";
    return joined({report.computer, report.hasNotch ? "notch yes" : "notch no", displays}, kJoin);
}

std::string widgetLine(const std::vector<DiagnosticsReport::WidgetState>& widgets) {
    std::vector<std::string> on, off;
    for (const auto& widget : widgets) (widget.isEnabled ? on : off).push_back(widget.name);
    if (off.empty()) return on.empty() ? "none" : joined(on, ", ");
    // With every widget off this gives "none on · off: Agents, Media"; names keep the order of the
    // report within each group.
    return (on.empty() ? std::string("none on") : joined(on, ", ")) + std::string(kJoin) + "off: " + joined(off, ", ");
}

std::vector<std::pair<std::string, std::string>> secureInputRow(const DiagnosticsReport& report) {
    if (!report.secureInput.isOn()) return {};
    return {{"Secure input", report.secureInput.label()}};
}

std::string text(const DiagnosticsReport& report) {
    std::vector<std::string> permissions, hooks;
    for (const auto& permission : report.permissions)
        permissions.push_back(permission.name + " " + std::string(label(permission.state)));
    for (const auto& hook : report.hooks) hooks.push_back(hook.agent + " " + std::string(label(hook.state)));
    std::vector<std::pair<std::string, std::string>> rows{
        {"Version", report.version},
        {"System", report.system},
        {"Computer", machineLine(report)},
        {"Permissions", permissions.empty() ? "none" : joined(permissions, kJoin)},
        {"Hooks", hooks.empty() ? "none" : joined(hooks, kJoin)},
        {"Updater", report.updater.label()},
        {"Widgets", widgetLine(report.widgets)},
    };
    // Must come before the width is measured: "Secure input" has 12 characters against 11 for
    // "Permissions", so it widens the label column when present.
    for (auto& row : secureInputRow(report)) rows.push_back(std::move(row));
    size_t width = 0;
    for (const auto& row : rows) width = std::max(width, characters(row.first));
    std::string out(header);
    // No name is longer than width, so the unsigned subtraction cannot wrap. At width 11, "Hooks"
    // gets 6 spaces of padding plus the 2 between columns. Each row begins with its line feed, so
    // the text ends without one.
    for (const auto& [name, value] : rows)
        out += "\n  " + name + std::string(width - characters(name), ' ') + "  " + oneLine(value);
    return out;
}

}  // namespace DiagnosticsFormatter

}  // namespace corvane
