#pragma once

#include <QObject>
#include <functional>
#include <string_view>

class QWidget;

namespace corvane {

// Shows the pointing hand while the pointer is over a clickable widget. The hand goes onto Qt's
// override-cursor stack on entry and comes off on exit, when the widget hides or when it goes
// away: each push is matched by exactly one pop, so a hand pushed by another widget stays.
class Clickable final : public QObject {
    Q_OBJECT

public:
    // Where each push is noted; the app hands in its hover trace. The kit knows nothing of it.
    using Trace = std::function<void(std::string_view line)>;

    // Makes `widget` clickable; the object lives as the widget's child.
    static Clickable* attach(QWidget* widget, Trace trace = {});
    ~Clickable() override;

    bool pushed() const { return pushed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Clickable(QWidget* widget, Trace trace);
    void push();
    void pop();

    Trace trace_;
    bool pushed_ = false;
};

}  // namespace corvane
