/*
 * Decides at launch which what's-new card to hand to the caller, and answers the argument that
 * prints notes as HTML. cardForLaunch() reads the last seen version from the store, lets
 * WhatsNew::decide() judge it, and stores the running version itself when no card is due. A card
 * that is returned is not yet stored as seen: markSeen() has to be called for it, or the next
 * launch decides the same again.
 */
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/Version.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane::WhatsNewLaunch {

namespace {

const Logger& log() { return Log::category("whatsnew"); }

// Matches whole arguments, so "--whats-new" is not found in "--whats-new-sample".
bool contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

}  // namespace

std::string runningVersion() { return std::string(kVersion); }

WhatsNew::Card sample() {
    // Fixed texts on purpose: the sample shows the card's shape, not real news.
    std::vector<WhatsNew::Notes> unseen{
        {"1.0.20",
         "Sample",
         {{"calendar", "Your next meeting shows in the island an hour before it starts."},
          {"doc.on.clipboard", "Copied passwords leave the clipboard history after a minute."},
          {"speaker.wave.2", "Each app's volume is remembered when you plug in headphones."}}},
        {"1.0.19",
         "Sample",
         {{"mic", "Dictation starts faster after the computer wakes up."},
          {"battery.75percent", "The battery level shows while charging."},
          {"moon", "The island stays dark while Do Not Disturb is on."}}},
    };
    // The two notes hold six lines, so the card shows four and counts two more. The result can be
    // dereferenced because the notes above have items.
    return *WhatsNew::card("1.0.20", std::string("1.0.18"), unseen);
}

bool printHTMLIfAsked(const std::vector<std::string>& arguments, std::ostream& out) {
    auto flag = std::find(arguments.begin(), arguments.end(), "--whats-new-html");
    if (flag == arguments.end()) return false;

    // English stands when "--lang" is absent or is the last argument with no code after it.
    std::string language = "en";
    auto lang = std::find(arguments.begin(), arguments.end(), "--lang");
    if (lang != arguments.end() && std::next(lang) != arguments.end()) language = *std::next(lang);
    // The language has to be set before catalog() runs below, because the texts are translated
    // while the list is built.
    AppLanguages::setArgumentLanguages({language});
    l10n::setUp(language);

    std::string version = runningVersion();
    // A following argument that starts with "--" is another option, not a version, so
    // "--whats-new-html --lang es" prints the running version's notes in Spanish.
    if (auto next = std::next(flag); next != arguments.end() && !next->starts_with("--")) version = *next;

    // A version without notes prints nothing, yet the argument still counts as handled.
    if (auto found = WhatsNew::notes(version, WhatsNew::catalog())) {
        out << WhatsNew::html(*found);
        out.flush();
    }
    return true;
}

std::optional<WhatsNew::Card> forcedCard(const std::vector<std::string>& arguments) {
    // The sample wins when both arguments are given.
    if (contains(arguments, "--whats-new-sample")) return sample();
    if (contains(arguments, "--whats-new")) {
        auto all = WhatsNew::catalog();
        // A running version without notes falls back to the first catalogue entry, so the argument
        // still brings up a card.
        if (auto own = WhatsNew::notes(runningVersion(), all)) return WhatsNew::card(*own);
        if (!all.empty()) return WhatsNew::card(all.front());
    }
    return std::nullopt;
}

std::optional<WhatsNew::Card> cardForLaunch(bool isFirstRun, DefaultsStore& store) {
    return cardForLaunch(isFirstRun, store, runningVersion());
}

std::optional<WhatsNew::Card> cardForLaunch(bool isFirstRun, DefaultsStore& store, std::string_view running) {
    auto lastSeen = store.string(lastSeenKey);
    auto decision = WhatsNew::decide(running, lastSeen, isFirstRun, WhatsNew::catalog());
    if (decision.isRemember()) {
        markSeen(running, store);
        return std::nullopt;
    }
    const auto* shown = decision.shownCard();
    if (!shown) return std::nullopt;
    // The line count adds the items left off the card to those on it.
    log().notice(fmt::format("showing {} (last seen {}, {} lines)", running, lastSeen.value_or("none"),
                             static_cast<long long>(shown->items.size()) + shown->moreCount));
    return *shown;
}

void markSeen(std::string_view version, DefaultsStore& store) {
    // An empty stored version would rank below all catalogue entries and make them look unseen.
    if (version.empty()) return;
    store.set(lastSeenKey, std::string(version));
    log().notice(fmt::format("seen {}", version));
}

}  // namespace corvane::WhatsNewLaunch

namespace corvane {

bool printWhatsNewHtmlIfAsked(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program name, which printHTMLIfAsked() does not expect.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return WhatsNewLaunch::printHTMLIfAsked(arguments, std::cout);
}

}  // namespace corvane
