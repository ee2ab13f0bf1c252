#pragma once

#include <QWidget>
#include <string>

namespace corvane {

// The small violet capsule that shows when something was said: a quote symbol and the time, with
// digits of equal width. It keeps its own size; a screen reader hears "Said at …".
class CallNotesTimeChip final : public QWidget {
    Q_OBJECT

public:
    explicit CallNotesTimeChip(std::string time, QWidget* parent = nullptr);

    const std::string& time() const { return time_; }
    // From the top of the chip to its text's baseline.
    double baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont timeFont() const;

    std::string time_;
};

}  // namespace corvane
