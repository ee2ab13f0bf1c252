#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"

namespace corvane {

class DefaultsStore;

// Connects the what's-new rules to a launch: the running version, the stored last seen version,
// the launch arguments "--whats-new-html", "--whats-new" and "--whats-new-sample".
namespace WhatsNewLaunch {

inline constexpr std::string_view lastSeenKey = "whatsNew.lastSeenVersion";

// The version of this build.
std::string runningVersion();

// The fixed sample card (two unlocalized notes folded into one card).
WhatsNew::Card sample();

// Handles "--whats-new-html [version] [--lang code]": prints that version's notes as HTML and
// answers true; false when the argument is absent. Needs no display and no Qt application, so the
// program's entry calls it before anything else and ends at once when it answers true.
// `arguments` are the command-line arguments without the program name.
bool printHTMLIfAsked(const std::vector<std::string>& arguments, std::ostream& out);

// The card a launch argument forces (never stored as seen), or none.
std::optional<WhatsNew::Card> forcedCard(const std::vector<std::string>& arguments);

// The card for this launch, or none; a version that needs no card is remembered at once.
std::optional<WhatsNew::Card> cardForLaunch(bool isFirstRun, DefaultsStore& store);
std::optional<WhatsNew::Card> cardForLaunch(bool isFirstRun, DefaultsStore& store, std::string_view running);

// Stores `version` as seen (nothing for an empty version).
void markSeen(std::string_view version, DefaultsStore& store);

}  // namespace WhatsNewLaunch

// The program's first call: true when "--whats-new-html" was handled and the process should end
// with status 0.
bool printWhatsNewHtmlIfAsked(int argc, char** argv);

}  // namespace corvane
