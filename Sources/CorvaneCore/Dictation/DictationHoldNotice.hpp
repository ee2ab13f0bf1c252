#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Dictation/DictationReadiness.hpp"

namespace corvane {

// The short notices a hold can leave in the island, with what the island needs to show one.
struct DictationHoldNotice {
    struct NoSpeechModel {
        std::string locale;
        bool operator==(const NoSpeechModel&) const = default;
    };
    struct MicrophoneAllowed {
        std::string key;
        bool operator==(const MicrophoneAllowed&) const = default;
    };
    struct NothingCaught {
        std::string key;
        bool operator==(const NothingCaught&) const = default;
    };
    struct SecureInput {
        std::optional<std::string> holder;
        bool operator==(const SecureInput&) const = default;
    };
    enum class Plain {
        microphoneDenied,
        notBundled,
        microphoneFailedToStart,
        noMicrophone,
        copiedNowhereToType,
        copiedCantTypeYet,
        copiedAfterKeyOrClick,
        copiedPasswordField,
        reachedLimit,
        tidyingFailed,
    };

    enum class Tone { problem, note };
    enum class Fix { openMicrophoneSettings, chooseInput, chooseLanguage, letCorvaneType };

    std::variant<NoSpeechModel, MicrophoneAllowed, NothingCaught, SecureInput, Plain> value;

    std::string sentence() const;
    // A symbol name of the symbol table.
    std::string_view icon() const;
    Tone tone() const;
    std::optional<Fix> fix() const;
    // Seconds; none for a notice that stays until something else clears it.
    std::optional<double> closesAfter() const;

    // The fix's button title; none where the desktop has no settings page to open.
    static std::optional<std::string> button(Fix fix);

    // The notice of a blocker; none for a switched-off dictation and an undetermined microphone.
    static std::optional<DictationHoldNotice> from(const DictationReadiness::Blocker& blocker);
    // The first that applies: copied after a key or click, copied, the limit, a failed tidy-up.
    static std::optional<DictationHoldNotice> afterDelivery(bool copied, bool afterKeyOrClick, bool reachedLimit,
                                                            bool tidyingFailed);

    // The identifier's language named in `displayLocale`, or "your language".
    static std::string languageName(std::string_view identifier, std::string_view displayLocale);
    static std::string noSpeechModelSentence(std::string_view locale, std::string_view displayLocale);
    static std::string notBundledSentence();
    static std::string tidyingFailedSentence();

    bool operator==(const DictationHoldNotice&) const = default;
};

// Why a hold heard nothing: the key came up before the microphone delivered sound, or the
// microphone ran long enough and stayed silent.
enum class SilentCapture { tooShort, inputProducedNothing };

namespace silentCapture {

inline constexpr float silenceFloor = 0.001f;
inline constexpr double inputSettle = 1.0;

// None once the peak reached the floor (or is not a number).
std::optional<SilentCapture> diagnose(float peak, double listenedFor);

}  // namespace silentCapture

}  // namespace corvane
