#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <map>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

namespace corvane {

class CallTranscript;
class CallTranscriptName;

// The name buttons of a transcript's numbered voices. The rows are drawn, so a button is laid over
// the drawn place of the name only for the headed turns that show now: a long call makes as many
// as fit on the screen, and the one whose naming form is open stays until the form closes.
class CallTranscriptChips final : public QObject {
    Q_OBJECT
public:
    CallTranscriptChips(CallTranscript& view, CallNotesLibrary& library);

    // Makes, moves and lets go of buttons for the rows in view now.
    void place();
    // The button of a row's entry, when that row shows.
    CallTranscriptName* chip(size_t entry) const;
    size_t count() const { return chips_.size(); }

private:
    void reset();

    CallTranscript& view_;
    CallNotesLibrary& library_;
    std::map<size_t, QPointer<CallTranscriptName>> chips_;
    bool placing_ = false;
};

}  // namespace corvane
