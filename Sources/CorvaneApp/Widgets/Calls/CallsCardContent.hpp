#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "Foundation/Date.hpp"
#include "Meetings/CallGlyph.hpp"
#include "Meetings/CallsCard.hpp"
#include "Meetings/MeetingNotesFlow.hpp"

namespace corvane {

class CallsReadingRow;

// Everything the Calls card draws, as plain values and actions, so the live section and the state
// gallery build it alike.
struct CallsCardInputs {
    std::vector<CallsCard::Row> rows;
    bool loaded = false;
    int64_t week = 0;
    bool takingNotes = false;
    std::optional<Date> now;  // none: the current time
    std::optional<MeetingNotesFlow::HandButton> hand;
    std::optional<RecordingReading> reading;
    std::function<void(const CallsCard::Row&)> onOpen;
    std::function<void()> onAllCalls;
    std::function<void()> onHand;
    std::function<void()> onAddRecording;  // none: no add-recording button
    std::function<void()> onStopReading;
};

// The card's rules, apart from its drawing.
namespace CallsCardRules {

enum class Body { dayList, firstCallLine, emptyState, nothing };

// The rows under the header: without the call whose folder the reading is writing.
std::vector<CallsCard::Row> listed(const CallsCardInputs& inputs);
Body body(const CallsCardInputs& inputs);
bool showsTakeNotes(const std::optional<MeetingNotesFlow::HandButton>& hand);
// The week line and the all-calls button count `rows`, not the listed ones.
std::optional<std::string> weekLine(const CallsCardInputs& inputs);
bool showsAllCalls(const CallsCardInputs& inputs);
// The empty state's text: with the room line while the take-notes button shows.
std::string emptyText(const std::optional<MeetingNotesFlow::HandButton>& hand);
const std::string& firstCallLine();
// The six tiles of the empty state, in order.
const std::vector<CallGlyph::Kind>& emptyTiles();

}  // namespace CallsCardRules

// The Calls card: the header with its buttons, the reading row while a recording is read, then
// the calls by day, the first-call line or the empty state.
class CallsCardContent final : public QWidget {
    Q_OBJECT
public:
    explicit CallsCardContent(CallsCardInputs inputs, std::function<bool()> reduceMotion = {},
                              QWidget* parent = nullptr);
    void setInputs(CallsCardInputs inputs);
    const CallsCardInputs& inputs() const { return inputs_; }
    CallsCardRules::Body body() const { return CallsCardRules::body(inputs_); }

private:
    void rebuild();

    CallsCardInputs inputs_;
    std::function<bool()> reduceMotion_;
    QWidget* content_ = nullptr;
};

}  // namespace corvane
