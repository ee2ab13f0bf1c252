#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <vector>

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"
#include "Island/IslandNeighbours.hpp"

class QVBoxLayout;

namespace corvane {

class CardText;
class IslandKeyboardState;
class OnboardingModel;
class PillButton;

// Setup inside the island's open panel: a header with the step counter and the skip link, a
// scrolling area with the step's heading and body, on the welcome step the usage-counts row, and a
// footer with the next step's teaser, Back and the primary button. It keeps no state of its own:
// every change of the model redraws it. A leaving copy (the run that just ended, fading out) is
// drawn the same way by the host, which stops its clicks.
class PanelOnboardingView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // The step bodies; an empty builder leaves only the heading.
        OnboardingStepFactory steps;
        // Whether Return reaches the panel; none: never.
        IslandKeyboardState* keyboard = nullptr;
        // Upper bound of the scrolling area's height; never below 120.
        double maxContentHeight = 120;
        std::vector<IslandTab> tabs;
        bool reduceMotion = false;
        // The welcome step's usage-counts switch row; none: no row.
        std::function<QWidget*(QWidget* parent)> usageRow;
        // Tells the host the view took a new height (a step change redraws it).
        std::function<void()> refit;
    };

    static constexpr double minimumContentHeight = 120;

    PanelOnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent = nullptr);

    OnboardingModel& model() const { return model_; }
    // What is on screen now, for tests and the gallery.
    QString counterText() const;
    QString titleText() const;
    QString teaserText() const;
    bool showsResumeLine() const;
    bool showsBack() const;
    bool showsUsageRow() const { return usageRow_ != nullptr; }
    QString primaryText() const;
    QAbstractButton* skipButton() const;
    QAbstractButton* backButton() const;
    QAbstractButton* primaryButton() const;
    QWidget* body() const { return body_; }
    QScrollArea* scrollArea() const { return scroll_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void fitScroll();
    void primaryPressed();

    OnboardingModel& model_;
    Inputs inputs_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* usageRow_ = nullptr;
    CardText* counter_ = nullptr;
    CardText* title_ = nullptr;
    CardText* teaser_ = nullptr;
    QWidget* resume_ = nullptr;
    PillButton* skip_ = nullptr;
    PillButton* back_ = nullptr;
    PillButton* primary_ = nullptr;
};

}  // namespace corvane
