#include "Policy/RiskAssessor.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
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
    // Words every match holds, in lower case: ASCII text with none of them cannot match, and skips
    // the pattern.
    std::vector<std::string_view> words;
};

struct Table {
    std::vector<Row> rows;
    std::string tooLongToCheck;
    std::string changesApprovalRules;
};

const Table& table() {
    // Built once, on first use; a function-local static is safe against concurrent first use.
    static const Table built = [] {
        struct Pattern {
            std::string_view pattern;
            std::string_view reason;
            std::array<std::string_view, 2> words;  // one of them is in every match; empty ones unused
        };
        static constexpr std::array<Pattern, 12> kRows{{
            {R"(\brm\s+-[a-z]*r)", "recursive delete", {"rm", ""}},
            {R"(\bsudo\b)", "elevated privileges", {"sudo", ""}},
            {R"(git\s+push\s+[^|;&]*--force(?!-with-lease))", "force push", {"push", ""}},
            {R"(git\s+push\s+(\S+\s+)*-f\b)", "force push", {"push", ""}},
            {R"(git\s+reset\s+--hard)", "hard reset", {"--hard", ""}},
            {R"(git\s+clean\s+-\w*f)", "deletes untracked files", {"clean", ""}},
            {R"(\bdd\s+if=)", "raw disk write", {"if=", ""}},
            {R"(\bmkfs)", "filesystem format", {"mkfs", ""}},
            {R"((curl|wget)[^|;]*\|\s*(sudo\s+)?\w*sh\b)", "pipes web content to a shell", {"curl", "wget"}},
            {R"(chmod\s+(-\w+\s+)*777)", "world-writable permissions", {"chmod", ""}},
            {R"(drop\s+(table|database))", "destructive SQL", {"drop", ""}},
            {R"((deploy[^;|&]*prod|prod[^;|&]*deploy))", "production deploy", {"prod", ""}},
        }};
        Table t;
        for (const auto& row : kRows) {
            auto regex = Regex::make(row.pattern, RegexOptions{.caseInsensitive = true});
            // The patterns are fixed; one that does not compile is a programming error.
            if (!regex) std::abort();
            std::vector<std::string_view> words;
            for (std::string_view word : row.words)
                if (!word.empty()) words.push_back(word);
            t.rows.push_back(Row{std::move(*regex), l10n::tr(row.reason), std::move(words)});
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

// The text in ASCII lower case, or nothing when it holds other characters: case-insensitive
// matching folds some of those onto ASCII letters (the long s onto "s"), so such text is left to the
// patterns alone.
std::optional<std::string> asciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return std::nullopt;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

bool holdsAny(const std::string& lowered, const std::vector<std::string_view>& words) {
    for (std::string_view word : words)
        if (lowered.find(word) != std::string::npos) return true;
    return false;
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
    const std::optional<std::string> lowered = asciiLowered(*examined);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        if (lowered && !holdsAny(*lowered, t.rows[i].words)) continue;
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
