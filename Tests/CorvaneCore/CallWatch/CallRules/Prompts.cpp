/*
 * Gathers named texts in one ordered list and prints them at the end, either all of them or the
 * one chosen. The script's lines are applied first, because the ledger, the transcript chunks and
 * the prompts are made from the finished record. The script's parts then go into the ledger, and
 * only after that are the wrap-up and the check prompts taken from it.
 */
#include <ostream>
#include <utility>

#include "CallNotes/CallNotesChecks.hpp"
#include "CallNotes/CallNotesPlainText.hpp"
#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/MeetingLedger.hpp"
#include "CallRulesCommand.hpp"
#include "NotesScript.hpp"
#include "RecordScript.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::promptsscript {
namespace {

using watch::BadLine;

// Every instruction text and every prompt a call's notes would send, each after a "=== NAME" line:
// the instructions, the part prompts of the call's chunks, the wrap-up over the fact list of the
// script's parts, the online prompt and one prompt of each check. --only=NAME prints that text
// alone, as it is sent; --language=Spanish names the notes' language.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    notes::NotesScript notesScript;
    for (const auto& text : script.lines) try {
            // The notes reader has the first chance at a line; what it accepts never reaches the
            // record reader, and what both turn down is an error.
            if (notes::apply(text, notesScript, *record)) continue;
            if (record::apply(text, *record)) continue;
            throw BadLine{"unknown line"};
        } catch (const BadLine& bad) {
            err << "prompts: " << bad.message << ": " << text << "\n";
            return 2;
        }
    const auto languageName = argument(script, "language", "");
    // An absent or empty --language becomes no value, so the prompts receive "no language" and not
    // an empty name.
    const std::optional<std::string> language =
        languageName.empty() ? std::nullopt : std::optional<std::string>(languageName);

    std::vector<std::pair<std::string, std::string>> texts = {
        {"factsInstructions", CallNotesPrompts::factsInstructions()},
        {"wrapUpInstructions", CallNotesPrompts::wrapUpInstructions()},
        {"cloudTopicsInstructions", CallNotesPrompts::cloudTopicsInstructions()},
        {"plainTextInstructions", CallNotesPlainText::instructions()},
        {"whoInstructions", CallNotesChecks::whoInstructions()},
        {"takenOnInstructions", CallNotesChecks::takenOnInstructions()},
        {"todoInstructions", CallNotesChecks::todoInstructions()},
        {"decisionInstructions", CallNotesChecks::decisionInstructions()},
        {"questionInstructions", CallNotesChecks::questionInstructions()},
    };

    MeetingLedger ledger(*record);
    const auto chunks = ledger.transcript().chunks(NumberedTranscript::chunkBudget);
    // Entry i belongs to chunk i: the loop below reads jots[i] without a bounds check, so this
    // list must be at least as long as the chunks.
    const auto jots = CallNotesPrompts::jots(record->jots, chunks);
    // The index counts from 0 but the names and the prompt count from 1: three chunks give "facts
    // 1 of 3" to "facts 3 of 3". Without chunks no facts text is added.
    for (size_t i = 0; i < chunks.size(); ++i)
        texts.emplace_back(
            "facts " + std::to_string(i + 1) + " of " + std::to_string(chunks.size()),
            CallNotesPrompts::facts(chunks[i], static_cast<int64_t>(i) + 1, static_cast<int64_t>(chunks.size()),
                                    language, ledger.people(), jots[i]));
    // Must come before factList and the check calls below, which read what the ledger holds by
    // then.
    for (const auto& part : notesScript.parts) ledger.add(part.draft, part.shown);
    texts.emplace_back("wrapUp", CallNotesPrompts::wrapUp(ledger.factList(5000), language, ledger.people().inPerson(),
                                                          ledger.people().others()));
    texts.emplace_back("cloud", CallNotesPrompts::cloud(*record, language));
    const auto& people = ledger.people();
    // The list is tested before its first element is read. When the ledger has nothing to check,
    // the two texts are left out of the output altogether; the three checks below work the same
    // way.
    if (auto owners = ledger.ownerChecks(1); !owners.empty()) {
        texts.emplace_back("whoPrompt", CallNotesChecks::whoPrompt(owners[0], people));
        texts.emplace_back("takenOnPrompt", CallNotesChecks::takenOnPrompt(owners[0], people));
    }
    if (auto todos = ledger.todoChecks(1); !todos.empty())
        texts.emplace_back("todoPrompt", CallNotesChecks::todoPrompt(todos[0], people));
    if (auto decisions = ledger.decisionChecks(1); !decisions.empty())
        texts.emplace_back("decisionPrompt", CallNotesChecks::decisionPrompt(decisions[0], people));
    if (auto questions = ledger.questionChecks(1); !questions.empty())
        texts.emplace_back("questionPrompt", CallNotesChecks::prompt(questions[0]));

    const auto only = argument(script, "only", "");
    for (const auto& [name, text] : texts) {
        // The whole name has to match, so a part prompt is chosen by "facts 2 of 3" and not by
        // "facts". A name that matches nothing prints nothing, and the command still returns 0.
        if (!only.empty() && name != only) continue;
        if (only.empty()) out << "=== " << name << "\n";
        out << text << "\n";
    }
    return 0;
}

const CallRulesCommand command{"prompts",
                               "[--folder=DIR] [--language=Spanish] [--only=NAME] (record lines, jots, parts …)", run};

}  // namespace
}  // namespace corvane::callrules::promptsscript
