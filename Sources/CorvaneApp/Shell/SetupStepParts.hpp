#pragma once

#include <memory>

#include "CorvaneApp/Onboarding/OnboardingStepFactory.hpp"
#include "CorvaneApp/Onboarding/Steps/SetupStepServices.hpp"

namespace corvane {

class CalendarWidgetModel;
class ClipboardWidgetModel;
class DictationModel;

// The setup steps' bodies over the program's own models: the calendar's access and the clipboard's
// shortcut as the steps read them. The program has no dictation yet, so none is passed and its rows
// and cards stay away. Lives as long as the shell.
class SetupStepParts {
public:
    SetupStepParts(SetupStepServices services, CalendarWidgetModel* calendar, ClipboardWidgetModel* clipboard,
                   DictationModel* dictation = nullptr);
    ~SetupStepParts();

    // The five steps in both forms, plus the window's welcome drawing.
    OnboardingStepFactory factory() const;

private:
    std::unique_ptr<SetupCalendar> calendar_;
    std::unique_ptr<SetupClipboard> clipboard_;
    std::unique_ptr<SetupDictation> dictation_;
    SetupStepServices services_;
};

}  // namespace corvane
