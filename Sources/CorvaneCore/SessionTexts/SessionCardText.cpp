/*
 * Chooses the texts of a session card from the raw session: title, pill status, activity line and
 * the card for a question asked in the terminal. Summaries are compared in their raw form and
 * translated only on the way out, in shown, so the matching does not depend on the language.
 * activity runs last in that chain: it drops a summary that the pill, the receipt card or the
 * terminal-ask card already conveys.
 */
#include "SessionTexts/SessionCardText.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Phrases/WorkingLine.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

constexpr std::string_view kWorking = kWorkingLine;
// Compared with the start of incoming summaries and not displayed from here, so translating it
// would break the match.
constexpr std::string_view kNeedsPermission = "Claude needs your permission";
constexpr std::string_view kApproveInTerminal = "Approve in terminal \u00B7 ";

// These words are both the translation keys used by word and the English forms that restatesState
// compares with, so a change here affects both.
const char* englishWord(SessionStatus status) {
    switch (status) {
        case SessionStatus::starting:
            return "Starting";
        case SessionStatus::running:
            return "Working";
        case SessionStatus::needsAttention:
        case SessionStatus::waitingQuestion:
            return "Needs you";
        case SessionStatus::idle:
            return "Your turn";
        case SessionStatus::done:
            return "Finished";
        case SessionStatus::error:
            return "Error";
    }
    return "Error";
}

// Trailing slashes are ignored, so "/work/app/" gives "app"; the root alone stays "/".
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Characters trimmed before comparing a summary with a status: blanks (not line breaks) and the
// punctuation a status line may carry.
bool isTrimmedForState(char32_t c) {
    if (c == U'\t' || c == U'\u2026' || c == U'.' || c == U'!' || c == U'\u00B7') return true;
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// One forward pass notes where the first kept character starts and where the last one ends, so
// blanks and dots between them survive: "… Working. " gives "Working".
std::string trimmedForState(std::string_view text) {
    auto decodeAt = [&](size_t& at) {
        UChar32 c = 0;
        int32_t i = static_cast<int32_t>(at);
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
        at = static_cast<size_t>(i);
        // Malformed UTF-8 decodes to a negative value; the replacement character stands in for it
        // and is not trimmed.
        return c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c);
    };
    // A begin equal to the size means that no kept character was found yet; if that holds to the
    // end, the result is empty.
    size_t begin = text.size();
    size_t end = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        if (!isTrimmedForState(decodeAt(at))) {
            if (begin == text.size()) begin = start;
            end = at;
        }
    }
    if (begin >= end) return {};
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string word(SessionStatus status) { return l10n::tr(englishWord(status)); }

std::optional<std::string> TerminalName::pretty(const std::optional<std::string>& program) {
    if (!program || program->empty()) return std::nullopt;
    const std::string& name = *program;
    if (name == "iTerm.app") return "iTerm";
    if (name == "Apple_Terminal") return "Terminal";
    if (name == "tmux") return "tmux";
    if (name == "vscode") return "VS Code";
    if (name == "ghostty") return "Ghostty";
    if (name == "WezTerm") return "WezTerm";
    // A generic word says no more than having no name, so callers fall back to their wording
    // without one.
    if (name == "terminal") return std::nullopt;
    std::string readable = name;
    // The search resumes where the text was removed, since the rest has moved up to that position.
    for (auto found = readable.find(".app"); found != std::string::npos; found = readable.find(".app", found))
        readable.erase(found, 4);
    return readable;
}

// Translated on the first call and kept in a static, so the returned reference stays valid.
const std::string& SessionCardText::answerThere() {
    static const std::string text = l10n::tr("Corvane can't answer this one for it. Answer it in the terminal.");
    return text;
}

// A title that is not explicit gives way to the place while there is a prompt but no reply and no
// finished turn.
std::string SessionCardText::title(const AgentSession& session) {
    if (session.title && !session.title->empty()) {
        // A title taken from the first prompt only reads better than the place once the session
        // has moved on.
        bool settled =
            session.titleExplicit.value_or(false) || !session.lastPrompt || session.lastResponse || session.turns != 0;
        if (settled) return *session.title;
    }
    return place(session);
}

// Tries the project name, then the last folder of the working directory, then the agent's name, so
// a card has a label even when the session starts in "/".
std::string SessionCardText::place(const AgentSession& session) {
    if (!session.projectName.empty() && session.projectName != "session") return session.projectName;
    if (session.cwd && !session.cwd->empty()) {
        std::string component = lastPathComponent(*session.cwd);
        if (!component.empty() && component != "/") return component;
    }
    return std::string(displayName(session.agent));
}

bool SessionCardText::asksInItsTerminal(const AgentSession& session) {
    std::string summary = text::trimmed(session.lastSummary);
    return summary == handedBack || summary.starts_with(kNeedsPermission);
}

// Only a running session is raised; in any other status an old summary with the same words leaves
// the pill alone.
SessionStatus SessionCardText::pillStatus(const AgentSession& session) {
    if (session.status == SessionStatus::running && asksInItsTerminal(session)) return SessionStatus::needsAttention;
    return session.status;
}

// Case and surrounding punctuation do not count, so "Error." restates the error status. The
// agent's text may be English or localized, hence both forms for statuses other than running.
bool SessionCardText::restatesState(std::string_view summary, SessionStatus status) {
    std::string bare = text::lowercased(trimmedForState(summary));
    if (status == SessionStatus::running) return bare == "working" || bare == "running";
    return bare == text::lowercased(englishWord(status)) || bare == text::lowercased(word(status));
}

// Only an exact match is translated; text from the agent passes through unchanged.
std::string SessionCardText::shown(std::string_view summary) {
    if (summary == handedBack) return l10n::tr(handedBack);
    if (summary == kWorking) return l10n::tr(kWorking);
    return std::string(summary);
}

std::optional<std::string> SessionCardText::activity(const AgentSession& session) {
    if (session.status == SessionStatus::idle || session.status == SessionStatus::done) return std::nullopt;
    std::string summary = text::trimmed(session.lastSummary);
    // Uses the session's own status, not pillStatus, so a permission summary on a running session
    // is still shown.
    if (summary.empty() || restatesState(summary, session.status)) return std::nullopt;
    // The receipt card already says that the question went back to the terminal.
    if (summary == handedBack && session.questionReceipt &&
        session.questionReceipt->reason == QuestionReceipt::Reason::ignored)
        return std::nullopt;
    // The terminal-ask card already shows the question.
    if (terminalAsk(session) && session.pendingQuestion && *session.pendingQuestion == summary) return std::nullopt;
    return shown(summary);
}

std::optional<SessionCardText::TerminalAsk> SessionCardText::terminalAsk(const AgentSession& session) {
    // A pending permission takes precedence, so the same request is not presented as a terminal
    // question too.
    if (session.pendingPermission) return std::nullopt;
    if (!session.pendingQuestion || session.pendingQuestion->empty()) return std::nullopt;
    std::string subject = *session.pendingQuestion;
    // The heading already names the terminal, so "Approve in terminal · make test" is reduced to
    // "make test".
    if (subject.starts_with(kApproveInTerminal)) subject.erase(0, kApproveInTerminal.size());
    std::optional<std::string> program;
    // The jump target is consulted only when the session has no terminal record; a terminal
    // without a usable name leads to the general heading.
    if (session.terminal)
        program = session.terminal->app;
    else if (session.jumpTarget)
        program = session.jumpTarget->terminalApp;
    auto terminalName = TerminalName::pretty(program);
    std::string agent(displayName(session.agent));
    std::string heading = terminalName ? l10n::tr("%@ is asking in %@", {agent, *terminalName})
                                       : l10n::tr("%@ is asking in its terminal", {agent});
    return TerminalAsk{std::move(heading), std::move(subject)};
}

}  // namespace corvane
