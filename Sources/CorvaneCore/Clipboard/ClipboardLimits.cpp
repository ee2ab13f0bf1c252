/*
 * Puts byte counts into words through the shared text formatter.
 */
#include "Clipboard/ClipboardLimits.hpp"

#include "Text/ByteFormat.hpp"

namespace corvane {

std::string ClipboardLimits::describe(long long bytes) { return text::byteCount(bytes); }

}  // namespace corvane
