#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "Foundation/Date.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

class QVBoxLayout;

namespace corvane {

class CallsDayBox;
class CallsReadingRow;
class MotionAnimation;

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

// The three values whose change animates the card: the rows' identities in order, whether notes
// are being taken, and whether a recording is being read.
struct Animated {
    std::vector<std::string> folders;
    bool takingNotes = false;
    bool reading = false;
    bool operator==(const Animated&) const = default;
};
Animated animated(const CallsCardInputs& inputs);
// Ease-in-out over 0.2 s with less motion, else a spring of response 0.3 s settling without a bounce.
MotionCurve motion(bool reduceMotion);
// Whether `next` draws as `shown` does but for the reading's progress or its stopping, which the
// reading row shows in place (its bar gliding, its stop button keeping the keyboard).
bool onlyReadingMoved(const CallsCardInputs& shown, const CallsCardInputs& next);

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
    // The reading row while a recording is read; none otherwise.
    CallsReadingRow* readingRow() const { return readingRow_; }
    std::vector<CallsDayBox*> dayBoxes() const { return dayBoxes_; }
    // The pieces fading in after the last change (new rows, a reading row that came, a new body),
    // and the curve they fade along; empty when nothing is fading.
    std::vector<QWidget*> arriving() const;
    const std::optional<MotionCurve>& arrivalCurve() const { return arrivalCurve_; }
    // The picture of a reading row that has just gone, fading out where the row stood over what
    // took its place, and the curve it fades along; none once it has faded or nothing left.
    QWidget* leaving() const { return leaving_; }
    double leavingOpacity() const;
    const std::optional<MotionCurve>& departureCurve() const { return departureCurve_; }

private:
    void rebuild(const std::optional<CallsCardInputs>& before);
    // The steps of a rebuild that make the card's pieces.
    QVBoxLayout* freshContent();
    void addBody(QVBoxLayout* column);
    void addDayList(QVBoxLayout* bodyColumn);
    void fadeIn(const std::vector<QWidget*>& pieces);
    void fadeOut(const QPixmap& picture, const QRect& place);
    void dropLeaving();
    void hoverUnderPointer();

    CallsCardInputs inputs_;
    std::function<bool()> reduceMotion_;
    QWidget* content_ = nullptr;
    QWidget* body_ = nullptr;
    CallsReadingRow* readingRow_ = nullptr;
    std::vector<CallsDayBox*> dayBoxes_;
    MotionAnimation* arrival_ = nullptr;
    std::optional<MotionCurve> arrivalCurve_;
    QWidget* leaving_ = nullptr;
    MotionAnimation* departure_ = nullptr;
    std::optional<MotionCurve> departureCurve_;
};

}  // namespace corvane
