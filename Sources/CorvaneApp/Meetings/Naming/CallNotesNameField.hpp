#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QAbstractButton;

namespace corvane {

class NameDraftModel;
class NameFieldFocus;

// The one-line name box of a voice, bound to its draft and to the focus its holder shares among
// its fields. While the draft is the person's it shows a "You" button that brings the text box
// back; otherwise a plain text box with a drawn "Name" placeholder. The focus ring follows the
// shared focus value. Return is not handled here: it belongs to the holder.
class CallNotesNameField final : public QWidget {
    Q_OBJECT

public:
    // The focus glow reaches this far beyond the 30-point box on every side; the widget keeps that
    // margin around the box, so holders line the box up by it.
    static constexpr int reach = 3;

    CallNotesNameField(NameDraftModel* draft, NameFieldFocus* focus, int64_t voice, QWidget* parent = nullptr);
    ~CallNotesNameField() override;

    int64_t voice() const { return voice_; }
    bool isFocused() const;
    // The text box, or none while the "You" button shows.
    QLineEdit* textBox() const;
    QAbstractButton* youButton() const;
    bool placeholderShown() const;

    // The box inside the widget.
    QRectF box() const;

    QSize sizeHint() const override { return {190 + 2 * reach, 30 + 2 * reach}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void followFocus();

    NameDraftModel* draft_;
    NameFieldFocus* focus_;
    int64_t voice_;
    QLineEdit* box_;
    QAbstractButton* you_;
    QObject* focusReport_ = nullptr;
};

}  // namespace corvane
