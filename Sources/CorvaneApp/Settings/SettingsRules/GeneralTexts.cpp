/*
 * Supplies the wording of the general settings page and the small language decisions behind it,
 * without Qt. Most functions turn a setting's value into a translated sentence. For a language
 * change, storedLanguage gives the value to save, needsRestart tells whether the running process
 * already uses the resulting language, and relaunchArguments wraps relaunchScript into a shell
 * call that waits for the old process before starting the program again.
 */
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"

#include "Text/Localization.hpp"

namespace corvane::GeneralTexts {

std::string soundsName(SoundLevel level) {
    switch (level) {
        case SoundLevel::off:
            return l10n::tr("Off");
        case SoundLevel::important:
            return l10n::tr("Only important");
        case SoundLevel::all:
            return l10n::tr("All");
    }
    // A value outside the three levels reads as the middle one.
    return l10n::tr("Only important");
}

// The two texts differ only in where the island goes. Each is translated as one whole paragraph,
// so a change to the shared sentences has to be made in both.
std::string screenExplanation(bool followsMainDisplay) {
    if (followsMainDisplay)
        return l10n::tr(
            "The island goes wherever your main display is (the one set as primary in the display settings). On a "
            "monitor it sits in the middle of the top panel and works the same. In full screen it hides with the top "
            "panel and comes back when you move the pointer to the top. It still appears on its own when an agent "
            "needs you.");
    return l10n::tr(
        "The island goes to a screen other than your main display when there is one; with a single screen it stays "
        "on it. It sits in the middle of the top panel and works the same. In full screen it hides with the top "
        "panel and comes back when you move the pointer to the top. It still appears on its own when an agent needs "
        "you.");
}

std::string followsMainDisplaySubtitle(bool on) {
    return on ? l10n::tr("Follows the display set as main") : l10n::tr("Goes to another screen when there is one");
}

std::string hidesWhenIdleSubtitle(bool on) {
    return on ? l10n::tr(
                    "Hidden until you dictate, a call starts, an agent needs you or you move the pointer to the top")
              : l10n::tr("Always in the middle of the top panel");
}

std::string fullScreenNeedsAccessibility() {
    return l10n::tr(
        "Without the synthetic input permission (XTest) the island can't tell when an app is full screen, so it stays "
        "on top "
        "of it.");
}

std::string languageMenuName(AppLanguage language) {
    switch (language) {
        case AppLanguage::automatic:
            return l10n::tr("Automatic");
        case AppLanguage::english:
            // Language names bypass translation, so people can find their own language even when
            // the interface is in one they can't read.
            return "English";
        case AppLanguage::spanish:
            return "Español";
    }
    return l10n::tr("Automatic");
}

// An empty optional means "follow the desktop", which keeps automatic distinct from explicitly
// choosing the language the desktop happens to use.
std::optional<std::string> storedLanguage(AppLanguage language) {
    if (language == AppLanguage::automatic) return std::nullopt;
    return std::string(toString(language));
}

// Compares resolved languages, not menu choices: moving from automatic to a fixed language needs
// no restart when both resolve to the same one.
bool needsRestart(std::string_view running, AppLanguage choice, const std::vector<std::string>& desktopLanguages) {
    // An empty running language counts as English, so with "" running, a choice that resolves to
    // "en" gives false and one that resolves to "es" gives true.
    const std::string_view current = running.empty() ? std::string_view("en") : running;
    return AppLanguages::resolved(choice, desktopLanguages) != current;
}

// Each round reads the stat line of process $1. A failed read means the process is gone, and exec
// replaces the shell with the program. Otherwise "${line##*) }" cuts everything up to the last ")
// ": "42 (my app) S 1" becomes "S 1", which matches neither Z nor X, so the loop sleeps and counts
// on. With the default 150 checks the wait is about 30 seconds, after which the script ends
// without starting anything.
std::string relaunchScript(int checks) {
    // The third field of /proc/<pid>/stat is the state; the name before it is in brackets and may
    // hold spaces, so the state is read after the last ") ". kill -0 would not do: it succeeds on
    // a zombie, which a parent that has not reaped its child leaves behind.
    return "i=0; while [ \"$i\" -lt " + std::to_string(checks) +
           " ]; do "
           "line=$(/bin/cat \"/proc/$1/stat\" 2>/dev/null) || exec \"$0\"; "
           "case \"${line##*) }\" in Z*|X*) exec \"$0\";; esac; "
           "/bin/sleep 0.2; i=$((i + 1)); "
           "done";
}

// The order matters: after "-c" and the script, the shell assigns the next argument to $0 and the
// one after it to $1, the names the script uses. Passing the program as its own argument, not
// pasting it into the script, means a path with spaces needs no extra quoting.
std::vector<std::string> relaunchArguments(std::string_view program, long long pid) {
    return {"-c", relaunchScript(), std::string(program), std::to_string(pid)};
}

// Built and translated afresh on each call. The order is what a report holds, what it leaves out,
// then what the switch does.
std::vector<std::string> crashReportNotes() {
    return {
        l10n::tr("A crash report is what a fix needs: the Corvane version, the system version, the computer model, "
                 "and where in Corvane's code it stopped. A report is also sent when Corvane stops answering for "
                 "five seconds or more."),
        l10n::tr("Never in a report: your name, your computer's name, your files, what's on your screen, what you "
                 "copied or said, or what your agents were doing. Reports go to Corvane's own crash-report server, "
                 "the service that collects them for us."),
        l10n::tr("Off until you turn it on. Turning it off stops it at once and deletes any report not sent yet."),
    };
}

std::string usageCountsSubtitle() {
    // Translated on the first call and kept for the life of the process; later calls return copies
    // of that same text.
    static const std::string subtitle = l10n::tr(
        "Which features get used and where setup stops, so we know what to fix. Never what you type, say, copy or "
        "see.");
    return subtitle;
}

std::vector<std::string> usageCountsNotes() {
    // Initialized once, like the subtitle, so the notes keep the language in force at the first
    // call. The caller gets its own copy of the list.
    static const std::vector<std::string> notes = {
        l10n::tr("A count says that something happened, never what it held: setup finished or skipped and at which "
                 "step, a request approved or denied, the clipboard or the shelf used, a call's length and where its "
                 "notes were written, and which widgets are on. Each batch also carries the Corvane version, the "
                 "system version, the computer model and its language."),
        l10n::tr("Never counted: your name and e-mail address, your computer's name, what you type, say or copy, "
                 "what's on your screen, your files or projects, and what your agents were doing. The counts go to "
                 "our own server, which notes the country they came from, drops the computer's address and passes "
                 "them on to an outside analytics service that adds them up."),
        l10n::tr("A random number made when you say yes tells one computer's counts from another's. Off until you "
                 "turn it on. Turning it off deletes the counts not sent yet and that number, and nothing more is "
                 "counted."),
    };
    return notes;
}

// The returned reference stays valid after the call because the list is static, and its views
// point at string literals, which last as long as the program. Names added here must be literals
// or equally long-lived text.
const std::vector<std::string_view>& reportedWidgetNames() {
    static const std::vector<std::string_view> names = {"Agents",  "Media",  "Sound",      "Per-app volume", "Calendar",
                                                        "Battery", "System", "Repository", "Clipboard"};
    return names;
}

}  // namespace corvane::GeneralTexts
