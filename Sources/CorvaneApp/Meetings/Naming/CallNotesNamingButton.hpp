#pragma once

#include <QAbstractButton>
#include <functional>
#include <string>

namespace corvane {

// The pill-shaped text button of the naming views: filled accent when primary, quietly tinted
// otherwise, in a normal and a small size. It keeps its natural size and never truncates.
class CallNotesNamingButton final : public QAbstractButton {
    Q_OBJECT

public:
    CallNotesNamingButton(std::string title, bool primary, bool small, std::function<void()> action,
                          QWidget* parent = nullptr);

    bool primary() const { return primary_; }
    bool small() const { return small_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    bool primary_;
    bool small_;
    bool hovered_ = false;
};

}  // namespace corvane
