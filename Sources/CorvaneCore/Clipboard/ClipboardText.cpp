/*
 * Hashes bytes with SHA-256 and composes UTF-8 text to NFC through ICU, converting to ICU's string
 * form and back around the normalizer.
 */
#include "Clipboard/ClipboardText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

#include "Foundation/Sha256.hpp"

namespace corvane::clipboard {

std::string sha256Hex(std::string_view bytes) { return Sha256::hex(bytes); }

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // Both ICU calls report failure through status, and either failure returns the input bytes
    // untouched rather than an empty or half-built string.
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString out = normalizer->normalize(unicode(text), status);
    if (U_FAILURE(status)) return std::string(text);
    return utf8(out);
}

}  // namespace corvane::clipboard
