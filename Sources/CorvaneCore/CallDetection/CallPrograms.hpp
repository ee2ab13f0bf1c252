#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// The call programs of this desktop known by their own id alone: the program's file name (a
// tarball's or a package's binary), its Flatpak app id, or its desktop-entry id. A process of one
// of them is an application the person works with even when it shows no window (a helper that
// holds the microphone, a program started without its desktop entry), so that a call it holds is
// noticed and named as the person knows it.
struct CallPrograms {
    // The program's name as the person knows it ("Slack" for "slack" and "com.slack.Slack"), for
    // an id of a known call program (exact, case-sensitive: binaries differ in case, as "Discord");
    // none for any other id.
    static std::optional<std::string_view> shownName(std::string_view programId);
    static bool isKnown(std::string_view programId) { return shownName(programId).has_value(); }
};

}  // namespace corvane
