#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// An agent's text as the cards show it: unchanged, except that characters which would act on the
// display instead of showing (C0 and C1 controls other than tab and line feed, DEL, and the
// bidirectional embeddings, overrides and isolates) become visible escapes such as "⟨U+202E⟩", so
// that a command cannot look like another one. Bytes that are not UTF-8 show as U+FFFD. Checks
// such as the risk floor read the original text, never this.
std::string visibleAgentText(std::string_view text);

// The most user-perceived characters of one agent text that any view measures or draws. Longer
// texts are cut here before a label lays them out, which would otherwise hold the main thread for
// seconds; the full text stays in the session record and in the files.
inline constexpr size_t kShownAgentTextLimit = 3000;

// An agent's text as any view shows it: with its invisible controls made visible, then cut to
// `limit` user-perceived characters, the last of them "…" when it was longer. Applying it twice
// gives the same text.
std::string shownAgentText(std::string_view text, size_t limit = kShownAgentTextLimit);

}  // namespace corvane
