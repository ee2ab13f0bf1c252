#pragma once

#include <QObject>
#include <optional>
#include <string_view>

#include "FirstSteps/FirstSteps.hpp"

namespace corvane {

class DefaultsStore;

// The one first-steps progress of the application, kept in the settings as JSON data under
// "firstSteps". Features note the steps the person did; the checklist reads it. A model made with
// a preview value never writes (the state gallery's canned lists). Main thread only.
class FirstStepsModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kKey = "firstSteps";

    // Reads the stored progress; a missing or unreadable value gives a list that never started.
    explicit FirstStepsModel(DefaultsStore& defaults, std::optional<FirstSteps> preview = std::nullopt,
                             QObject* parent = nullptr);

    const FirstSteps& progress() const { return progress_; }
    // Replaces the whole value; the writer calls save() after it.
    void setProgress(const FirstSteps& progress);
    bool saves() const { return saves_; }

    // Records one occurrence of a step and saves when it changed anything.
    void note(FirstStep step);
    void save();
    // A fresh list started now, saved: what first-run setup and "--try-these" do.
    void restart(Date now);

signals:
    void changed();

private:
    DefaultsStore& defaults_;
    FirstSteps progress_;
    bool saves_;
};

}  // namespace corvane
