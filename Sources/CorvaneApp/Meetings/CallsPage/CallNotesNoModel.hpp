#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "CallNotes/CallNotesOffers.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

class QLabel;

namespace corvane {

class CallNotesOfferButton;

// The notes tab of a call this computer wrote no notes for: a tile, a title and a sentence that
// say why, "Set the Address" where the local model has no address yet (the host opens the settings
// with the keyboard in the local model's address field) and "Read the transcript".
class CallNotesNoModel final : public QWidget {
    Q_OBJECT

public:
    CallNotesNoModel(CallNotesLibrary* library, CallNotesLibrary::Call call, CallNotesOffers::Empty empty,
                     std::function<void()> openSettings, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }
    const std::vector<CallNotesOfferButton*>& offers() const { return offers_; }
    bool assistantTile() const { return assistantTile_; }
    // Puts the online redo centred 12 points under the offer buttons.
    void setRedo(QWidget* redo);
    QWidget* redo() const { return redo_; }

private:
    QPointer<CallNotesLibrary> library_;
    QLabel* title_;
    QLabel* detail_;
    std::vector<CallNotesOfferButton*> offers_;
    bool assistantTile_;
    QWidget* redo_ = nullptr;
};

}  // namespace corvane
