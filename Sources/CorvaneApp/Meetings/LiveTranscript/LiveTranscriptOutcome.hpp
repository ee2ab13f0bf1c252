#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"

class QLabel;
class QHBoxLayout;

namespace corvane {

class LiveCardButton;

// The card at the foot of the panel once the call is no longer live: what became of its notes,
// and the next step.
class LiveTranscriptOutcome final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptOutcome(CallLive::Stage stage, bool hasWords, LiveTranscriptActions actions,
                          QWidget* parent = nullptr);
    void setOutcome(CallLive::Stage stage, bool hasWords, LiveTranscriptActions actions);

    // The card's parts as plain values of the stage.
    enum class Icon { none, breathing, checkmark, clock, warning };
    struct Button {
        std::string title;
        bool prominent = false;
        enum class Does { openNotes, openTranscript, close, stopWriting } does = Does::close;
        bool operator==(const Button&) const = default;
    };
    struct Parts {
        Icon icon = Icon::none;
        std::string title;
        std::optional<std::string> detail;
        std::vector<Button> buttons;
        bool operator==(const Parts&) const = default;
    };
    static Parts parts(const CallLive::Stage& stage, bool hasWords);

    const Parts& shown() const { return parts_; }
    std::vector<LiveCardButton*> buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    CallLive::Stage stage_{CallLive::Stage::Writing{}};
    bool hasWords_ = false;
    LiveTranscriptActions actions_;
    Parts parts_;
    bool built_ = false;
    QWidget* icon_ = nullptr;
    QHBoxLayout* top_ = nullptr;
    QLabel* title_;
    QLabel* detail_;
    QWidget* buttonRow_ = nullptr;
};

}  // namespace corvane
