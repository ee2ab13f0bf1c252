#pragma once

#include <QWidget>

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class OnboardingModel;
class StepDots;

// The setup window's content: the page (a hero per step, its title and subtitle, then the step's
// body) in a scrolling area, a divider, and the controls bar with the step dots, Back, Skip setup
// and the primary button. It keeps no state of its own; every change of the model redraws it.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 640;
    static constexpr int windowHeight = 560;

    struct Inputs {
        OnboardingStepFactory steps;
        // The pictures' and the gallery's form: flat glass, no scrolling, natural height.
        bool flat = false;
        bool reduceMotion = false;
    };

    OnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent = nullptr);

    // Draws the current step again (the agents' state may have changed under the finish step).
    void render();

    QString titleText() const;
    QString subtitleText() const;
    QString symbolName() const { return symbol_; }
    StepDots* dots() const { return dots_; }
    QAbstractButton* backButton() const { return back_; }
    QAbstractButton* skipButton() const { return skip_; }
    QAbstractButton* primaryButton() const { return primary_; }
    QWidget* body() const { return body_; }
    bool scrolls() const { return scroll_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& model_;
    Inputs inputs_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QString symbol_;
    QWidget* body_ = nullptr;
    StepDots* dots_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QAbstractButton* skip_ = nullptr;
    QAbstractButton* primary_ = nullptr;
};

}  // namespace corvane
