#pragma once

#include <QWidget>

#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"

class QHBoxLayout;

namespace corvane {

// Setup's offer of the default speech model: its name, download size and what it
// is good for, Download (the size shown before anything is fetched), the progress with Cancel, why
// it failed with Try Again, and once on disk that it is installed. Follows the choices by itself.
class SpeechModelSetupRow final : public QWidget {
    Q_OBJECT
public:
    // `panel`: the island's form, with the panel's small button; else the setup window's.
    SpeechModelSetupRow(SpeechModelChoices& choices, StepPalette colours, double textScale, bool panel,
                        QWidget* parent = nullptr);

    // The line as drawn now and the row's one button, if any.
    QString line() const;
    QAbstractButton* button() const { return button_; }

private:
    void sync();

    SpeechModelChoices& choices_;
    StepPalette colours_;
    double textScale_;
    bool panel_;
    QHBoxLayout* row_;
    StepText* text_ = nullptr;
    QAbstractButton* button_ = nullptr;
    std::optional<SpeechModelChoices::View> shown_;
};

}  // namespace corvane
