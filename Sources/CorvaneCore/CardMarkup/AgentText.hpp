#pragma once

#include <string>
#include <string_view>

namespace corvane {

// An agent's text as the cards show it: unchanged, except that characters which would act on the
// display instead of showing (C0 and C1 controls other than tab and line feed, DEL, and the
// bidirectional embeddings, overrides and isolates) become visible escapes such as "⟨U+202E⟩", so
// that a command cannot look like another one. Bytes that are not UTF-8 show as U+FFFD. Checks
// such as the risk floor read the original text, never this.
std::string visibleAgentText(std::string_view text);

}  // namespace corvane
