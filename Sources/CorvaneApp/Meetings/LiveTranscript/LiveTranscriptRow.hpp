#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingTimeline.hpp"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace corvane {

class CallPersonAvatar;

// A speaker name in a heading that may be named: a plain button that opens naming.
class LiveTranscriptName final : public QAbstractButton {
    Q_OBJECT

public:
    LiveTranscriptName(std::string name, CallPeople::Seat seat, std::function<void()> action,
                       QWidget* parent = nullptr);
    void setName(std::string name, CallPeople::Seat seat, std::function<void()> action);
    const std::string& name() const { return name_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string name_;
    CallPeople::Seat seat_ = CallPeople::Seat::unknown();
    std::function<void()> action_;
    bool hovered_ = false;
};

// A thin centred divider with a short caption: pauses, language switches, the end of the call.
class LiveTranscriptDivider final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptDivider(std::optional<std::string> symbol, std::string text, QWidget* parent = nullptr);
    void setDivider(std::optional<std::string> symbol, std::string text);
    const std::string& text() const { return text_; }
    const std::optional<std::string>& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> symbol_;
    std::string text_;
};

// One entry of the call's timeline: a spoken line with or without its speaker heading, a note the
// person typed, a pause or a language switch. Changed in place when the list is rebuilt; only a
// change of form (kind, heading, mark, name button) rebuilds its parts.
class LiveTranscriptRow final : public QWidget {
    Q_OBJECT

public:
    struct Input {
        MeetingTimeline::Entry entry{MeetingJot{}};
        // Shared by every row of one build: a long call's record is not copied per row.
        std::shared_ptr<const MeetingRecord> record;
        std::vector<CallPeople::Person> people;
        bool headed = true;
        std::optional<std::string> carryingOn;
        std::function<bool(int64_t)> canName;
        std::function<void(int64_t)> name;
    };

    explicit LiveTranscriptRow(QWidget* parent = nullptr);
    void setRow(Input input);
    const Input& input() const { return input_; }

    // What the row shows, for tests and accessibility.
    enum class Form { heading, continuation, note, pause, language };
    Form form() const { return form_; }
    // The shown speaker label (headings), the spoken text with carried-on words, the clock.
    QString labelText() const;
    QString spokenText() const;
    QString clockText() const;
    LiveTranscriptName* nameButton() const { return nameButton_; }
    CallPersonAvatar* avatar() const { return avatar_; }
    LiveTranscriptDivider* divider() const { return divider_; }
    bool showsMark() const { return markBadge_ != nullptr; }

    // Puts the 22-point avatar of `name` in `seat` at the front of `row`, in place of `avatar` when
    // that one shows someone else: an avatar draws one person for its whole life.
    static void showPerson(QBoxLayout* row, CallPersonAvatar*& avatar, const std::string& name,
                           const CallPeople::Seat& seat);
    static constexpr int avatarSize = 22;

private:
    struct Shape {
        Form form = Form::heading;
        bool marked = false;
        bool nameButton = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shapeOf(const Input& input) const;
    void build(const Shape& shape);
    void fill();

    Input input_;
    Form form_ = Form::heading;
    std::optional<Shape> shape_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    QHBoxLayout* headingRow_ = nullptr;
    CallPersonAvatar* avatar_ = nullptr;
    LiveTranscriptName* nameButton_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* clock_ = nullptr;
    QWidget* markBadge_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* noteTitle_ = nullptr;
    LiveTranscriptDivider* divider_ = nullptr;
};

}  // namespace corvane
