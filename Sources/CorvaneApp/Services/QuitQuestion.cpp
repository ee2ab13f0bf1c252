/*
 * Decides whether a quit goes ahead while notes are being taken. Two process-wide flags record
 * that the application quits on purpose or that the session is ending. `reply` turns them into a
 * reason and puts the question only when notes are in progress and `QuitCheck` says that reason
 * calls for it. The question goes to a replaceable asker or, without one, to a modal message box.
 */
#include "CorvaneApp/Services/QuitQuestion.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <atomic>

#include "Foundation/Log.hpp"
#include "Platform/SessionEnd/SessionEndWatch.hpp"

namespace corvane::QuitQuestion {

namespace {

// Relaxed order is enough for both flags, as no other data is published through them. Once set
// they stay set until `resetForTesting`.
std::atomic<bool> onPurposeFlag{false};
std::atomic<bool> endingFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Returns a reference to the one stored asker, so that `setAsker` and `resetForTesting` can assign
// through it.
std::function<bool(const QuitCheck::Question&)>& asker() {
    static std::function<bool(const QuitCheck::Question&)> current;
    return current;
}

}  // namespace

void setOnPurpose() { onPurposeFlag.store(true, std::memory_order_relaxed); }
bool onPurpose() { return onPurposeFlag.load(std::memory_order_relaxed); }

void noteSystemEnding() noexcept { endingFlag.store(true, std::memory_order_relaxed); }
bool systemIsEnding() { return endingFlag.load(std::memory_order_relaxed); }

std::optional<uint32_t> quitReasonCode() {
    if (systemIsEnding()) return QuitCheck::fourCharCode("shut");
    return std::nullopt;
}

bool ask(const QuitCheck::Question& question) {
    // A replacement is used before any widget is created, so it needs no message box or display.
    if (asker()) return asker()(question);
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(question.title));
    box.setInformativeText(QString::fromStdString(question.message));
    auto* keep = box.addButton(QString::fromStdString(question.keep), QMessageBox::AcceptRole);
    auto* quit = box.addButton(QString::fromStdString(question.quit), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);  // Return keeps the notes going
    box.setEscapeButton(keep);   // and so does Escape
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // Only a click on the quit button counts as consent; every other way out of the box keeps the
    // notes going.
    return box.clickedButton() == quit;
}

void setAsker(std::function<bool(const QuitCheck::Question&)> replacement) { asker() = std::move(replacement); }

Reply reply(const std::optional<NotesInProgress>& takingNotes) {
    auto reason = QuitCheck::reason(quitReasonCode(), onPurpose());
    // Nothing to lose without notes, so the quit goes ahead whatever the reason.
    if (!takingNotes) return Reply::terminateNow;
    if (!QuitCheck::asks(true, reason)) return Reply::terminateNow;
    // Blocks until answered; the message box runs its own event loop meanwhile, so other events
    // are still handled.
    bool quits = ask(QuitCheck::question(takingNotes->inPerson));
    Log::app().info(std::string("quit during notes: ") + (quits ? "quit anyway" : "kept taking notes"));
    return quits ? Reply::terminateNow : Reply::cancel;
}

std::unique_ptr<SessionEndWatch> watchSessionEnd() {
    // Sets the same flag a signal handler would, so a later `reply` sees the shutdown whichever
    // way it was noticed.
    return SessionEndWatch::make([] { noteSystemEnding(); });
}

void resetForTesting() {
    onPurposeFlag.store(false);
    endingFlag.store(false);
    // An empty asker brings the message box back for the next question.
    asker() = nullptr;
}

}  // namespace corvane::QuitQuestion
