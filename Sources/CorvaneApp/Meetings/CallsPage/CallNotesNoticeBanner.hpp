#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "CallNotes/CallNotesOffers.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesBannerRules.hpp"

namespace corvane {

class CallNotesOfferButton;
class CallNotesSpinner;
class CallNotesText;

// A notice about a call's notes as a faint strip at the top of the Notes tab: its symbol, the line
// in the person's language and, while the online service did not answer, "Try again" (a spinner
// while this call is written again, with Stop beside it while this computer's model writes them).
// It is read as one element, its text with the button's title.
class CallNotesNoticeBanner final : public QWidget {
    Q_OBJECT

public:
    CallNotesNoticeBanner(CallNotesLibrary* library, CallNotesLibrary::Call call, CallNotesNotice notice,
                          QWidget* parent = nullptr);

    const std::optional<CallNotesBannerRules::Look>& look() const { return look_; }
    CallNotesBannerRules::Action action() const;
    CallNotesText* text() const { return text_; }
    CallNotesOfferButton* tryAgain() const { return tryAgain_; }
    CallNotesSpinner* spinner() const { return spinner_; }
    CallNotesOfferButton* stop() const { return stop_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void pressed();
    QSize actionSize() const;

    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    std::optional<CallNotesBannerRules::Look> look_;
    CallNotesText* text_ = nullptr;
    CallNotesOfferButton* tryAgain_ = nullptr;
    CallNotesSpinner* spinner_ = nullptr;
    CallNotesOfferButton* stop_ = nullptr;
};

}  // namespace corvane
