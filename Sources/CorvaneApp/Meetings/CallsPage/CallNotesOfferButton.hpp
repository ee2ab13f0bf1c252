#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// The plain capsule button of one offer or answer, in a quiet outline or a light tone. It keeps its
// natural size; hover changes its fill at once.
class CallNotesOfferButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Tone { outline, light };

    // `title` is shown as given: whoever makes the button has already put it in the person's
    // language (filled once where it holds a word).
    CallNotesOfferButton(std::string title, Tone tone, std::function<void()> action, QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    bool hovered() const { return hovered_; }
    static QColor ink(Tone tone);
    static QColor fill(Tone tone, bool hovered);
    static std::optional<QColor> border(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Tone tone_;
    bool hovered_ = false;
};

}  // namespace corvane
