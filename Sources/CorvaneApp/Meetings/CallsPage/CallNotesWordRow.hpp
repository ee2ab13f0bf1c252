#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"

class QLineEdit;

namespace corvane {

class CallNotesJump;
class CallNotesOfferButton;
class CallNotesText;
class CallNotesTimeChip;

// The answers about one word to check: "Use “…”", "Type it" and "Leave it", or, while the person
// types a spelling, the field with "Use" and "Cancel". Every answer goes to the library's check.
class CallNotesWordButtons final : public QWidget {
    Q_OBJECT

public:
    CallNotesWordButtons(CallNotesLibrary* library, CallNotesLibrary::Call call, std::string best,
                         std::vector<std::string> heard, QWidget* parent = nullptr);

    const std::optional<std::string>& typing() const { return typing_; }
    // Opens or closes the field; opening puts the caret in it.
    void setTyping(std::optional<std::string> typing);
    // Return in the field, or its "Use": sends the typed spelling unless it is empty.
    void settle();

    QLineEdit* field() const { return field_; }
    const std::vector<CallNotesOfferButton*>& answers() const { return answers_; }
    CallNotesOfferButton* fieldUse() const { return fieldUse_; }
    CallNotesOfferButton* fieldCancel() const { return fieldCancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(const CallNotesLibrary::WordAnswer& answer);
    void refresh();

    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    std::string best_;
    std::vector<std::string> heard_;
    std::optional<std::string> typing_;
    QWidget* buttons_;
    QWidget* typingRow_;
    QLineEdit* field_;
    std::vector<CallNotesOfferButton*> answers_;
    CallNotesOfferButton* fieldUse_;
    CallNotesOfferButton* fieldCancel_;
};

// One word the transcript may have misheard: the spelling in semibold, "heard as" and the forms,
// the time chip, and the answers when the call is known.
class CallNotesWordRow final : public QWidget {
    Q_OBJECT

public:
    CallNotesWordRow(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call, std::string best,
                     std::vector<std::string> heard, std::optional<double> at, std::optional<std::string> said,
                     QWidget* parent = nullptr);

    CallNotesText* words() const { return words_; }
    CallNotesTimeChip* chip() const { return chip_; }
    CallNotesWordButtons* buttons() const { return buttons_; }
    // The jump around the chip, when the call and the time are known.
    CallNotesJump* jump() const { return jump_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CallNotesText* words_;
    CallNotesTimeChip* chip_ = nullptr;
    CallNotesJump* jump_ = nullptr;
    CallNotesWordButtons* buttons_ = nullptr;
};

}  // namespace corvane
