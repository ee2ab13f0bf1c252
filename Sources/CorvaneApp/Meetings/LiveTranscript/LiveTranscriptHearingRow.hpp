#pragma once

#include <QWidget>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingRecord.hpp"

class QHBoxLayout;
class QLabel;

namespace corvane {

class CallPersonAvatar;
class NotesBreathingDot;

// The words one side is saying now, not yet a final line: with the side's heading, or as the
// continuation of the entry above. The words are never cut and never selectable.
class LiveTranscriptHearingRow final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptHearingRow(CallLive::Hearing hearing, const MeetingRecord& record,
                             std::vector<CallPeople::Person> people, bool headed, QWidget* parent = nullptr);
    void setRow(CallLive::Hearing hearing, const MeetingRecord& record, const std::vector<CallPeople::Person>& people,
                bool headed);

    const CallLive::Hearing& hearing() const { return hearing_; }
    bool headed() const { return headed_; }
    QString labelText() const;
    QString wordsText() const;
    CallPersonAvatar* avatar() const { return avatar_; }

private:
    void build(bool headed);

    CallLive::Hearing hearing_;
    bool headed_ = true;
    bool built_ = false;
    QWidget* body_ = nullptr;
    QHBoxLayout* headingRow_ = nullptr;
    CallPersonAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* words_ = nullptr;
};

// The listening sign at the left of the panel's foot: three still bars and "Listening…", or a
// pause glyph and "Paused".
class CallLiveListening final : public QWidget {
    Q_OBJECT

public:
    CallLiveListening(bool paused, double size, QWidget* parent = nullptr);
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    QString stateText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool paused_;
    double size_;
};

// The "Live" badge with a breathing dot, bare or in a tinted capsule.
class CallLiveChip final : public QWidget {
    Q_OBJECT

public:
    explicit CallLiveChip(bool capsule, QWidget* parent = nullptr);
    void setReduceMotion(bool reduceMotion);
    bool capsule() const { return capsule_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool capsule_;
    NotesBreathingDot* dot_;
};

}  // namespace corvane
