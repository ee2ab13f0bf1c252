/*
 * Turns the language settings into the listeners and audio format a call starts with. One pair of
 * settings is chosen, its languages are resolved against the engine, and each resolved listener is
 * prepared before a common format is asked for. If two listeners get no format together, the first
 * is tried alone. An empty result means the call has nothing to transcribe with.
 */
#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"

#include <unicode/locid.h>

#include "CorvaneApp/Meetings/CallSpeech/SpeechSetupEvents.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// An absent setting reads as empty text, so unset and blank choices are treated alike below.
std::string text(const DefaultsStore& settings, std::string_view key) { return settings.string(key).value_or(""); }

std::string describe(const std::vector<CallLanguageFollow::Listener>& picked) {
    std::string line;
    for (const auto& listener : picked) {
        if (!line.empty()) line += " + ";
        line += listener.identifier + " (" + std::string(CallLanguageFollow::rawValue(listener.module)) + ")";
    }
    return line;
}

}  // namespace

std::string currentSpeechLocale() {
    const icu::Locale& locale = icu::Locale::getDefault();
    const std::string language = locale.getLanguage();
    const std::string name = locale.getBaseName();
    // The name is checked as well as the language, because en_US_POSIX has the ordinary language
    // "en".
    if (language.empty() || language == "c" || language == "posix" || name.find("POSIX") != std::string::npos)
        return "en_US";
    return name;
}

std::optional<CallSpeech> speechSetup(const DefaultsStore& settings, SpeechEngine& engine,
                                      const std::function<void(const std::string&)>& log) {
    const auto say = [&log](const std::string& line) {
        if (log) log(line);
    };
    const std::string callFirst = text(settings, "meetings.locale");
    const bool callLanguages = !callFirst.empty();
    // The call's pair or dictation's pair, never one of each.
    const std::string first = callLanguages ? callFirst : text(settings, "dictation.locale");
    // The second language follows the same choice as the first: with only a call language set,
    // dictation's second is ignored.
    const std::string second =
        callLanguages ? text(settings, "meetings.locale.secondary") : text(settings, "dictation.locale.secondary");

    auto listener = CallListening::resolved(engine, first.empty() ? currentSpeechLocale() : first);
    if (!listener) listener = CallListening::resolved(engine, "en_US");
    if (!listener) return std::nullopt;
    std::vector<CallLanguageFollow::Listener> picked{*listener};
    // Resolved identifiers are compared, not the settings, so two spellings that resolve to one
    // listener count once. A second language that does not resolve is left out without a log line.
    if (!second.empty())
        if (auto other = CallListening::resolved(engine, second); other && other->identifier != listener->identifier)
            picked.push_back(*other);

    // A missing model shows below as a missing format, never here.
    for (const auto& each : picked) CallListening::prepare(engine, each);
    const CallListeners listeners = CallListeners::current(engine);

    if (auto format = CallListening::format(engine, picked)) {
        say(eventLine(callLanguages ? SpeechSetupEvent::callLanguages : SpeechSetupEvent::dictationLanguages,
                      describe(picked)));
        return CallSpeech{picked, *format, listeners};
    }
    // With one listener the same request would only fail again, so just a pair gets another try.
    // The first language sits at the front, so removing the last keeps it.
    if (picked.size() == 2) {
        picked.pop_back();
        if (auto format = CallListening::format(engine, picked)) {
            say(eventLine(SpeechSetupEvent::secondDropped));
            return CallSpeech{picked, *format, listeners};
        }
    }
    say(eventLine(SpeechSetupEvent::noModel, picked.front().identifier));
    return std::nullopt;
}

}  // namespace corvane
