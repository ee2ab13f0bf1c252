#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesColumn.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingPage.hpp"

class QLabel;

namespace corvane {

// The head row of a card: the look's symbol, the heading in the person's language and the count on
// a faint plate. It reads as a heading; symbol and count are not read.
class CallNotesCardHead final : public QWidget {
    Q_OBJECT

public:
    CallNotesCardHead(std::string heading, size_t count, CallNotesCardLook look, QWidget* parent = nullptr);

    const QString& shownHeading() const { return shown_; }
    bool showsCount() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown_;
    size_t count_;
    CallNotesCardLook look_;
};

// The head of one person's group of to-dos: a mark (an avatar, the group symbol of everyone, or
// a question mark for the lines nobody owns), the name and the count. It reads as its label.
class CallNotesOwnerHead final : public QWidget {
    Q_OBJECT

public:
    CallNotesOwnerHead(std::optional<std::string> owner, size_t count, const std::vector<CallPeople::Person>& people,
                       QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    // The mark: the avatar's widget, or the symbol drawn.
    QWidget* mark() const { return mark_; }
    const std::string& markSymbol() const { return markSymbol_; }

private:
    QWidget* mark_;
    std::string markSymbol_;
    QLabel* label_;
};

// One section of a call's notes page as a card by its heading's kind: the head, then each line as
// its row (a sub-heading, a paragraph, a note item, a word to check, a stretch without notes), the
// to-dos grouped by person under owner heads. Items said at a known time jump to the transcript
// when the call is known.
class CallNotesCard final : public CallNotesColumn {
    Q_OBJECT

public:
    CallNotesCard(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call, MeetingPage::Section section,
                  std::vector<CallPeople::Person> people, QWidget* parent = nullptr);

    const CallNotesCardLook& look() const { return look_; }
    CallNotesCardHead* head() const { return head_; }
    const std::vector<CallNotesOwnerHead*>& ownerHeads() const { return ownerHeads_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void list(const std::vector<MeetingPage::Placed>& lines, bool grouped);
    CallNotesColumn::Row draw(const MeetingPage::Placed& line, bool shared);

    QPointer<CallNotesLibrary> library_;
    std::optional<CallNotesLibrary::Call> call_;
    MeetingPage::Section section_;
    std::vector<CallPeople::Person> people_;
    CallNotesCardLook look_;
    CallNotesCardHead* head_ = nullptr;
    std::vector<CallNotesOwnerHead*> ownerHeads_;
};

}  // namespace corvane
