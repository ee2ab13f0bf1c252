#pragma once

#include <QWidget>

#include "CorvaneApp/Meetings/NotesBannerRules/StartCheckLook.hpp"

class QLabel;

namespace corvane {

// The strip under the notes card's header that says whether each side of the call is heard yet:
// "Writing down:", each side with its mark, the attention fill when one is refused, and the advice
// under it. One element for a screen reader. It offers no settings button: no page of Corvane's
// own settings grants what the desktop refuses.
class StartCheckStrip final : public QWidget {
    Q_OBJECT
public:
    StartCheckStrip(const CallStartCheck& check, bool inPerson, QWidget* parent = nullptr);
    const StartCheckLook& look() const { return look_; }
    QRect stripRect() const;
    QLabel* advice() const { return advice_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int stripHeight() const;
    StartCheckLook look_;
    QLabel* advice_ = nullptr;
};

}  // namespace corvane
