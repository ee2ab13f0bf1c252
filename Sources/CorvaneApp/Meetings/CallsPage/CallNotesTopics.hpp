#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesColumn.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesTopicRules.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "MeetingStore/MeetingPage.hpp"

namespace corvane {

class CallNotesCardHead;
class CallNotesText;
class CallNotesTimeChip;

// The open topics of the call shown last, by its folder name: the same call keeps them across
// reloads of its page, another call starts with every topic closed.
class CallNotesTopicsOpen final : public QObject {
    Q_OBJECT

public:
    // The one kept beside the library.
    static CallNotesTopicsOpen& of(QObject* library);
    std::set<size_t> open(const std::string& call);
    void set(const std::string& call, std::set<size_t> open);

private:
    using QObject::QObject;
    std::string call_;
    std::set<size_t> open_;
};

// One topic: its number on a round badge, the title, how many decisions it holds and a chevron,
// the time it began (a chip that jumps to the transcript with the call known), its paragraphs and,
// while open, its points.
class CallNotesTopicRow final : public CallNotesColumn {
    Q_OBJECT

public:
    CallNotesTopicRow(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call,
                      MeetingPage::Section section, long long place, bool open, QWidget* parent = nullptr);

    const CallNotesTopicRules::Row& shown() const { return row_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    void toggle();
    QAbstractButton* toggleButton() const { return toggle_; }
    CallNotesTimeChip* chip() const { return chip_; }
    // The chevron's turn now, in degrees.
    double chevronTurn() const { return turn_.value(); }
    const std::vector<QWidget*>& points() const { return points_; }

signals:
    void toggled(bool open);

private:
    QWidget* point(const MeetingPage::Block::Item& item);

    QPointer<CallNotesLibrary> library_;
    std::optional<CallNotesLibrary::Call> call_;
    CallNotesTopicRules::Row row_;
    bool open_;
    QAbstractButton* toggle_;
    CallNotesTimeChip* chip_ = nullptr;
    std::vector<QWidget*> points_;
    QWidget* pointsBox_ = nullptr;
    MotionAnimation turn_{0};
};

// The topics of a call as one rounded block: the head with the count and "Open all" or "Fold
// all", the paragraphs under the heading, then one row per topic, every topic closed at first.
class CallNotesTopics final : public CallNotesColumn {
    Q_OBJECT

public:
    CallNotesTopics(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call, MeetingPage::Section head,
                    std::vector<MeetingPage::Section> topics, std::set<size_t> open = {}, QWidget* parent = nullptr);

    const std::set<size_t>& open() const { return open_; }
    void setOpen(std::set<size_t> open);
    QAbstractButton* openAll() const { return openAll_; }
    const std::vector<CallNotesTopicRow*>& rows() const { return rows_; }
    CallNotesCardHead* head() const { return head_; }

signals:
    void openChanged(const std::set<size_t>& open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::set<size_t> open_;
    size_t count_;
    CallNotesCardHead* head_;
    QAbstractButton* openAll_ = nullptr;
    std::vector<CallNotesTopicRow*> rows_;
};

}  // namespace corvane
