#pragma once

namespace corvane::l10n {

// The English text itself, unchanged: marks a text that is kept in English where it is stored (a
// table, the support report) and passed through tr() where a person reads it, so that the
// catalogue check finds it and asks for its Spanish entry.
constexpr const char* marked(const char* english) { return english; }

}  // namespace corvane::l10n
