#pragma once

#include <QWidget>

#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"

class QHBoxLayout;

namespace corvane {

// The setup window's offer of the default speech model: its name, download size and what it
// is good for, Download (the size shown before anything is fetched), the progress with Cancel, why
// it failed with Try Again, and once on disk that it is installed. Follows the choices by itself.
class SpeechModelSetupRow final : public QWidget {
    Q_OBJECT
public:
    SpeechModelSetupRow(SpeechModelChoices& choices, StepPalette colours, double textScale, QWidget* parent = nullptr);

    // The line as drawn now and the row's one button, if any.
    QString line() const;
    QAbstractButton* button() const { return button_; }

private:
    void sync();

    SpeechModelChoices& choices_;
    StepPalette colours_;
    double textScale_;
    QHBoxLayout* row_;
    StepText* text_ = nullptr;
    QAbstractButton* button_ = nullptr;
    std::optional<SpeechModelChoices::View> shown_;
};

}  // namespace corvane
