#pragma once

#include <QWidget>
#include <functional>
#include <set>
#include <vector>

#include "FirstSteps/FirstSteps.hpp"

namespace corvane {

class PlainButton;

// The "Try these" checklist of the home tab: a header with a Hide button, then one row per step,
// ticked and struck through when done, on the island's rounded card.
class FirstStepsCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowMinimumHeight = 28;
    static constexpr int kHorizontalPadding = 10;

    FirstStepsCard(std::vector<FirstStep> steps, std::set<FirstStep> done, QString holdKey,
                   std::function<void()> onHide, QWidget* parent = nullptr);

    // Shows other steps or other ticks, as the progress moves on while the card stays on screen.
    void setSteps(const std::vector<FirstStep>& steps, const std::set<FirstStep>& done, const QString& holdKey);

    // The step's line, localized; the dictation line names the hold key.
    static QString title(FirstStep step, const QString& holdKey);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

    PlainButton* hideButton() const { return hide_; }
    // The row widgets, in order (one accessible element each).
    QList<QWidget*> rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int headerHeight() const;
    void placeChildren();

    PlainButton* hide_ = nullptr;
    QList<QWidget*> rows_;
};

}  // namespace corvane
