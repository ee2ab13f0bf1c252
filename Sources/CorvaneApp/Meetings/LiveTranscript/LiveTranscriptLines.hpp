#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingTimeline.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class FollowsNewest;
class IslandClock;
class LiveTranscriptDivider;
class LiveTranscriptHearingRow;
class LiveTranscriptRow;

// The scrolling middle of the panel: what was said, in order, with speaker headings, the person's
// notes, pause and language dividers, the words still being heard on each side, and the closing
// divider once the call has ended. It keeps nothing of its own but its rows, which are kept by
// position and changed in place, so a new record does not rebuild hundreds of widgets. A limited
// list (the newest entries only) and the full list are two scroll areas, each with its own place.
class LiveTranscriptLines final : public QWidget {
    Q_OBJECT

public:
    struct Input {
        // The record drawn, shared with the live model and every row; none draws an empty call.
        std::shared_ptr<const MeetingRecord> record;
        CallLive::Stage stage{CallLive::Stage::Listening{}};
        QColor ground;
        std::vector<CallLive::Hearing> hearing;
        std::optional<int64_t> scrolledAwayFor;
        std::optional<int64_t> tail;
        bool notesStopped = false;  // by the person, while the call went on
        std::function<bool(int64_t)> canName;
        std::function<void(int64_t)> name;
    };

    // What one build lists, worked out from the input alone.
    struct Plan {
        std::vector<MeetingTimeline::Entry> entries;
        std::vector<CallPeople::Person> people;
        std::optional<CallLive::Hearing> carriedOn;
        std::vector<CallLive::Hearing> others;
        CallLive::Headings headings;
        std::optional<std::string> emptyText;
        std::optional<std::string> ended;
        int64_t said = 0;
    };
    static Plan plan(const Input& input);

    explicit LiveTranscriptLines(QWidget* parent = nullptr);
    ~LiveTranscriptLines() override;
    void setLines(Input input);
    // The clock and the reduce-motion question of the followers; before the first setLines.
    void setMotion(IslandClock* clock, std::function<bool()> reduceMotion);
    // The follower of the list shown now; none before its first fill.
    FollowsNewest* follower() const;

    const Plan& shown() const { return plan_; }
    bool isLimited() const { return limited_; }
    QScrollArea* scrollArea() const;
    std::vector<LiveTranscriptRow*> rows() const;
    std::vector<LiveTranscriptHearingRow*> hearingRows() const;
    QLabel* emptyLabel() const;
    LiveTranscriptDivider* endedDivider() const;

private:
    struct List;
    List& current() const;
    void fill(List& list);

    std::unique_ptr<List> full_;
    std::unique_ptr<List> limitedList_;
    bool limited_ = false;
    Input input_;
    Plan plan_;
    QColor ground_;
    IslandClock* clock_ = nullptr;
    std::function<bool()> reduceMotion_;
};

}  // namespace corvane
