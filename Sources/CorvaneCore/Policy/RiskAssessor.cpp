#include "Policy/RiskAssessor.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

#include "Policy/PolicyStore.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Text/Localization.hpp"
#include "Text/Regex.hpp"

namespace corvane {

namespace {

struct Row {
    Regex pattern;
    std::string reason;
};

struct Table {
    std::vector<Row> rows;
    std::string tooLongToCheck;
    std::string changesApprovalRules;
};

const Table& table() {
    // Built once, on first use; a function-local static is safe against concurrent first use.
    static const Table built = [] {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kRows{{
            {R"(\brm\s+-[a-z]*r)", "recursive delete"},
            {R"(\bsudo\b)", "elevated privileges"},
            {R"(git\s+push\s+[^|;&]*--force(?!-with-lease))", "force push"},
            {R"(git\s+push\s+(\S+\s+)*-f\b)", "force push"},
            {R"(git\s+reset\s+--hard)", "hard reset"},
            {R"(git\s+clean\s+-\w*f)", "deletes untracked files"},
            {R"(\bdd\s+if=)", "raw disk write"},
            {R"(\bmkfs)", "filesystem format"},
            {R"((curl|wget)[^|;]*\|\s*(sudo\s+)?\w*sh\b)", "pipes web content to a shell"},
            {R"(chmod\s+(-\w+\s+)*777)", "world-writable permissions"},
            {R"(drop\s+(table|database))", "destructive SQL"},
            {R"((deploy[^;|&]*prod|prod[^;|&]*deploy))", "production deploy"},
        }};
        Table t;
        for (const auto& [pattern, reason] : kRows) {
            auto regex = Regex::make(pattern, RegexOptions{.caseInsensitive = true});
            // The patterns are fixed; one that does not compile is a programming error.
            if (!regex) std::abort();
            t.rows.push_back(Row{std::move(*regex), l10n::tr(reason)});
        }
        t.tooLongToCheck = l10n::tr("too long to check");
        t.changesApprovalRules = l10n::tr("changes Corvane's approval rules");
        return t;
    }();
    return built;
}

// This thread's matchers for the table's rows, built on its first check: a fresh ICU matcher per
// row and call cost more than the searches themselves.
std::vector<Regex::Searcher>& searchers(const Table& t) {
    thread_local std::vector<Regex::Searcher> built = [&t] {
        std::vector<Regex::Searcher> made;
        made.reserve(t.rows.size());
        for (const Row& row : t.rows) made.emplace_back(row.pattern);
        return made;
    }();
    return built;
}

bool isWriteCapable(std::string_view tool) {
    return tool == "Bash" || tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit";
}

bool namesPolicyFile(const std::optional<std::string>& text, const std::string& personalFile) {
    if (!text) return false;
    if (text->find(".corvane/policy.yaml") != std::string::npos) return true;
    return !personalFile.empty() && text->find(personalFile) != std::string::npos;
}

}  // namespace

std::string RiskAssessor::Risk::cardLine() const {
    return l10n::tr("Risky: %@. Corvane asks about this every time.", {reason});
}

std::optional<RiskAssessor::Risk> RiskAssessor::assess(const PermissionRequest& request) {
    return assess(request, PolicyStore::defaultGlobalFilePath());
}

std::optional<RiskAssessor::Risk> RiskAssessor::assess(const PermissionRequest& request,
                                                       const std::filesystem::path& personalPolicyFile) {
    const Table& t = table();
    if (isWriteCapable(request.toolName)) {
        const std::string personal = personalPolicyFile.string();
        if (namesPolicyFile(request.command, personal) || namesPolicyFile(request.target, personal))
            return Risk{t.changesApprovalRules};
    }
    const std::optional<std::string>& examined = request.target ? request.target : request.command;
    if (!examined) return std::nullopt;
    auto& rowSearchers = searchers(t);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        switch (rowSearchers[i].search(*examined)) {
            case Regex::Outcome::matched:
                return Risk{t.rows[i].reason};
            // Whether this row would have matched is unknown, and so is the first match: the
            // request goes to the person rather than stalling the caller or slipping through.
            case Regex::Outcome::gaveUp:
                return Risk{t.tooLongToCheck};
            case Regex::Outcome::noMatch:
                break;
        }
    }
    return std::nullopt;
}

bool offersAlways(const PermissionRequest& request) {
    if (request.question) return false;
    if (RiskAssessor::assess(request)) return false;
    return RuleGeneralizer::recommended(request).has_value();
}

}  // namespace corvane
