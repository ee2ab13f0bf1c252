/*
 * Builds a call record and a set of scripted model answers from the lines, then plays those
 * answers through a MeetingLedger to get the finished page. The ledger is the shared state: parts
 * add facts to it, each round of checks is drawn from what it holds by then, and the replies are
 * settled back into it. Coverage runs beside it and notes the stretches whose part gave nothing
 * usable. The page comes last, from the settled facts and the wrap-up answer, and is either saved
 * or printed.
 */
#include <filesystem>
#include <ostream>

#include "CallNotes/CallNotesChecks.hpp"
#include "CallNotes/CallNotesLadder.hpp"
#include "CallNotes/CallNotesPlainText.hpp"
#include "CallNotes/MeetingLedger.hpp"
#include "CallRulesCommand.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "NotesScript.hpp"
#include "RecordScript.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::ledgerscript {
namespace {

using Answer = CallNotesChecks::Answer;
using watch::BadLine;

// The page as written: the voices keep the labels the transcript gave them.
class PageAsWritten : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

// Finds the scripted reply to one check by its kind and index. The first match wins when a script
// gives two. Null means the script has no reply, and callers then leave that index out of their
// answers instead of making one up.
const notes::CheckReply* replyFor(const notes::NotesScript& script, const std::string& kind, int64_t index) {
    for (const auto& check : script.checks)
        if (check.kind == kind && check.index == index) return &check;
    return nullptr;
}

void print(std::ostream& out, const char* what, const MeetingLedger::Settled& settled) {
    out << "settled " << what << ": yes " << settled.yes << " no " << settled.no << " unasked " << settled.unasked
        << "\n";
}

// The call's notes from the parts' answers, in the order the on-device writer keeps: every part
// merged (a plain-text part only when it cites a turn it showed), the to-do checks settled, then
// the owner and decision checks, the question checks, the owners and questions settled, the fact
// list and the finished page. --folder=DIR reads the call and, with --save, stores Notes.md there.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    notes::NotesScript notesScript;
    for (const auto& text : script.lines) try {
            // Notes lines are tried first and record lines second; a line neither reader takes is
            // thrown as unknown, so it ends in the same handler as a malformed one.
            if (notes::apply(text, notesScript, *record)) continue;
            if (record::apply(text, *record)) continue;
            throw BadLine{"unknown line"};
        } catch (const BadLine& bad) {
            err << "ledger: " << bad.message << ": " << text << "\n";
            return 2;
        }

    // Made only after all lines are applied, because jot, mark and record lines still change the
    // record up to that point.
    MeetingLedger ledger(*record);
    CallNotesCoverage coverage;
    MeetingLedger::Tally total;
    for (size_t i = 0; i < notesScript.parts.size(); ++i) {
        const auto& part = notesScript.parts[i];
        // A copy, since a plain part replaces it with the draft read from its reply lines while
        // the script itself stays unchanged.
        auto draft = part.draft;
        out << "part " << i + 1 << (part.plain ? " plain" : "");
        if (part.plain) {
            std::string reply;
            // Gives each line back its line break, so the reader gets the reply as one text.
            for (const auto& line : part.reply) reply += line + "\n";
            draft = CallNotesPlainText::read(reply);
            if (!CallNotesPlainText::answers(draft, part.shown)) {
                out << ": cites no turn it showed\n";
                double from = 0;
                double to = 0;
                // The set is sorted, so its first and last members are the lowest and highest
                // turns shown. The failed stretch runs from the start of the one to the end of the
                // other: turns 3 to 5 give the start of turn 3 and the end of turn 5. A turn the
                // transcript does not have leaves its side at zero.
                if (auto first = ledger.transcript().turn(*part.shown.begin())) from = first->start;
                if (auto last = ledger.transcript().turn(*part.shown.rbegin())) to = last->end;
                coverage.failed(from, to);
                // Skips the ledger and the tally, so a failed part adds neither kept nor dropped
                // facts to the totals.
                continue;
            }
        }
        const auto tally = ledger.add(draft, part.shown);
        coverage.written();
        total.kept += tally.kept;
        total.dropped += tally.dropped;
        out << ": kept " << tally.kept << " dropped " << tally.dropped << "\n";
    }
    out << "parts: kept " << total.kept << " dropped " << total.dropped << "\n";

    MeetingLedger::Answers todoAnswers;
    // Asks the ledger which to-dos need checking, up to the limit. Replies for an index outside
    // that list are not looked at.
    for (const auto& check : ledger.todoChecks(CallNotesChecks::todoLimit))
        if (const auto* given = replyFor(notesScript, "todo", check.index))
            todoAnswers[check.index] = CallNotesChecks::choice(given->reply);
    print(out, "to-dos", ledger.settleTodos(todoAnswers));

    MeetingLedger::Answers ownerAnswers;
    for (const auto& check : ledger.ownerChecks(CallNotesChecks::ownerLimit)) {
        const auto* who = replyFor(notesScript, "owner", check.index);
        if (!who) continue;
        // Owners can take two questions. The first reply is read against the proposed owner and
        // the people of the call. Only a yes leads on to the "taken" reply, which then replaces
        // the answer; without a "taken" line the yes stands.
        auto answer = CallNotesChecks::reply(who->reply, check.owner, ledger.people());
        if (answer == Answer::yes)
            if (const auto* taken = replyFor(notesScript, "taken", check.index))
                answer = CallNotesChecks::choice(taken->reply);
        ownerAnswers[check.index] = answer;
    }
    MeetingLedger::Answers decisionAnswers;
    // Decisions are settled before the question checks are drawn, so those checks see the ledger
    // as the decisions left it.
    for (const auto& check : ledger.decisionChecks(CallNotesChecks::decisionLimit))
        if (const auto* given = replyFor(notesScript, "decision", check.index))
            decisionAnswers[check.index] = CallNotesChecks::firstOf(given->reply);
    print(out, "decisions", ledger.settleDecisions(decisionAnswers));
    MeetingLedger::Answers questionAnswers;
    for (const auto& check : ledger.questionChecks(CallNotesChecks::limit))
        if (const auto* given = replyFor(notesScript, "question", check.index))
            questionAnswers[check.index] = CallNotesChecks::reply(given->reply);
    // Owner answers were collected earlier but are applied here, after the decisions, so the
    // printed order of the settled lines differs from the order of asking.
    print(out, "owners", ledger.settleOwners(ownerAnswers));
    print(out, "questions", ledger.settleQuestions(questionAnswers));

    const auto facts = ledger.factList(5000);
    out << "facts:\n" << facts.text << (facts.text.empty() ? "" : "\n");
    // Left unset when the script has no wrap-up, which keeps "no answer" apart from an answer
    // without key points. The fact list is passed along because key points cite its labels, such
    // as F3.
    std::optional<std::vector<MeetingNotes::Item>> keyPoints;
    if (notesScript.wrapUp) keyPoints = ledger.keyPoints(notesScript.keyPoints, facts);
    auto notes = ledger.notes(notesScript.summary, keyPoints, {}, {});
    // Carries the failed parts' stretches into the notes.
    notes.unwritten = coverage.unwritten();
    notes.setTitle(notesScript.title);

    // A call without an end time is dated by its start.
    const auto writer = MeetingNotesWriter::thisComputer(record->endedAt.value_or(record->startedAt), false);
    // A language reader that offers no hypothesis for any text, so the page does not depend on a
    // real recogniser here.
    const TextLanguageReader undetermined = [](std::string_view, const std::vector<std::string>&) {
        return std::vector<std::pair<std::string, double>>{};
    };
    const auto page = MeetingFiles::notesPage(*record, notes, std::nullopt, std::nullopt, writer, std::nullopt,
                                              undetermined, argument(script, "time-zone", "UTC"));
    const auto folder = argument(script, "folder", "");
    // Saving needs both a folder and a save option other than "no"; a folder alone still prints
    // the page.
    if (!folder.empty() && argument(script, "save", "no") != "no") {
        const std::filesystem::path path(folder);
        // The store is opened on the parent directory, and the call's own folder is passed to it
        // separately.
        MeetingStore(path.parent_path()).saveNotes(page, path, PageAsWritten());
        out << "saved " << (path / MeetingStore::notesName).string() << "\n";
    } else {
        out << "page:\n" << page;
    }
    return 0;
}

const CallRulesCommand command{"ledger", "[--folder=DIR [--save=yes]] [--time-zone=UTC] (parts, answers, checks …)",
                               run};

}  // namespace
}  // namespace corvane::callrules::ledgerscript
