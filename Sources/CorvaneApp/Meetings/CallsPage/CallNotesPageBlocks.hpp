#pragma once

#include <QWidget>
#include <functional>

#include "CallNotes/CallNotesOffers.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesColumn.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"

namespace corvane {

class CallNotesClosingView;
class CallNotesRedoButton;

// The closing block: who wrote the notes behind its symbol, and under it at the trailing edge the
// redo button when the call offers notes written again online.
class CallNotesClosingBlock final : public CallNotesColumn {
    Q_OBJECT

public:
    CallNotesClosingBlock(CallNotesLibrary* library, const CallNotesLibrary::Call& call,
                          const std::vector<MeetingPage::Placed>& lines, const CallNotesOffers& offers,
                          QWidget* parent = nullptr);

    CallNotesClosingView* closing() const { return closing_; }
    CallNotesRedoButton* redo() const { return redo_; }

private:
    CallNotesClosingView* closing_;
    CallNotesRedoButton* redo_ = nullptr;
};

namespace CallNotesPageBlocks {

// Opens Corvane's settings at the local model's address; the shell sets it, previews leave it.
std::function<void()>& openLocalModelSettings();

// The view of one piece of a call's Notes tab: a notice banner, the no-model page (with the
// online redo under its buttons when offered), a card, the topics block (its open topics kept for
// the call while it is shown) or the closing block. None for the waiting message.
QWidget* make(CallNotesLibrary& library, const CallNotesLibrary::Call& call, const CallNotesPageRules::Piece& piece,
              const CallNotesOffers& offers, QWidget* parent);

}  // namespace CallNotesPageBlocks

}  // namespace corvane
