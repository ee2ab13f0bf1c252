#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"
#include "Foundation/HookInstallStatus.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyRule.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Policy/RuleProvenance.hpp"
#include "Text/CalendarDays.hpp"

namespace corvane {

// The texts of the Agents page and its rules, localized, without Qt: what the views show is
// decided here, so that it can be checked without drawing.
namespace rulesTexts {

// The colour a line takes, by meaning; the views map it to the theme.
enum class Tone { done, danger, needs, secondary, tertiary };

// --- The add field.
// A blank draft is not invalid; anything else is when it does not parse as a rule.
bool draftIsInvalid(std::string_view draft);
// A draft that parses but holds what looks like a password, token or key: the rules file will
// not take it, so the field says why before anything is tried.
bool draftHoldsCredential(std::string_view draft);
std::string draftHelp(std::string_view draft);

// --- The lists.
std::string listTitle(PolicyRuleKind kind);
std::string kindLabel(PolicyRuleKind kind);
std::string emptyRulesCopy(PolicyRuleKind kind, bool project);
std::string missingRulesCopy(bool project);
std::string unreadableCard();
std::string matchLabel(const RuleProvenance& provenance);
// "from the template", or "you, " and the day the person's Always answer added it: today and
// yesterday in words, older days as the locale's medium date.
std::string authorLabel(const RuleProvenance& provenance, Date now = Date::now(), const DayCalendar& calendar = {});
// Where a listed rule came from: the person's Always answer ("you, " and its day), the starter
// file ("from the template"), or else the person's own hand ("added by you").
std::string originLabel(const RuleProvenance& provenance, bool inTemplate, Date now = Date::now(),
                        const DayCalendar& calendar = {});
// A rule that lets a whole tool through: no pattern, or a pattern of only "*".
bool isBroad(const PolicyRule& rule);

// --- The scope row.
std::string scopeSubtitle(bool anyCandidate, bool project);

// --- The tester.
std::string verdictSentence(const PolicyVerdict& verdict);
Tone verdictTone(const PolicyVerdict& verdict);
std::string verdictSymbol(const PolicyVerdict& verdict);
// The second line naming the file of the deciding rule.
std::string sourceLine(const std::string& path);

// --- The rules file.
std::string problemSentence(const std::string& problem, bool project);
std::string recentTitle(size_t count);

// --- Suggestions.
std::string suggestionHeadline(const PolicySuggestion& suggestion);
std::string sheetHeadline(const PolicySuggestion& suggestion);
std::string flaggedLine(const std::string& reason);
std::string acceptTitle(PolicyRuleKind kind);

// --- Recent requests.
std::string gateSubject(const GateRecord& gate);
std::string_view gateSymbol(GateOutcome outcome);
Tone gateTone(GateOutcome outcome);
// The second line: the outcome's label as written, the risk, the project's folder for a request
// settled by the rules in a project, and the date in the locale's abbreviated date and short time.
std::string gateDetail(const GateRecord& gate, const DayCalendar& calendar = {});
std::string gateDate(Date date, const DayCalendar& calendar = {});

// --- Connections and answering.
std::string statusWord(const HookInstallStatus& status);
Tone statusTone(const HookInstallStatus& status);
std::optional<std::string> agentSubtitle(std::string_view kind);
std::string warnLevelLabel(int64_t level);
std::string handBackLabel(double askTimeout);

}  // namespace rulesTexts
}  // namespace corvane
