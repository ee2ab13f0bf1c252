#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/CalendarAccess.hpp"
#include "Setup/SetupStepRules.hpp"

namespace corvane {

class SpeechModelChoices;

class AgentsWidgetModel;
class CrashReporter;
class DefaultsStore;
class PermissionWatch;
class ReduceMotion;
class SettingsModel;
class UsageCounts;

// Dictation as the features and permissions steps use it. The program has no dictation yet, so
// the shell passes none and those rows and cards stay away; the pictures and tests use a fake.
class SetupDictation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    // The hold key's sign and name.
    virtual std::string holdKeyName() const = 0;
    // The second language's identifier; empty for none.
    virtual std::string secondLanguage() const = 0;
    virtual void setSecondLanguage(const std::string& id) = 0;
    virtual SetupLanguages languages() const = 0;
    // Watches the hold key afresh, so that a permission given since takes effect at once.
    virtual void applyHotkey() = 0;

signals:
    void changed();
};

// The calendar's access as the permissions step shows it.
class SetupCalendar : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isGranted() const = 0;
    virtual std::optional<CalendarAccessCard> accessCard() const = 0;
    virtual std::optional<std::string> accessNote() const = 0;
    virtual void recheck() = 0;

signals:
    void changed();
};

// The clipboard history's shortcut: its display name while it is on, none while it is off.
class SetupClipboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<std::string> shortcut() const = 0;

signals:
    void changed();
};

// What the step bodies need beyond the setup model. Absent members leave their rows out.
struct SetupStepServices {
    SettingsModel* settings = nullptr;
    AgentsWidgetModel* agentsWidget = nullptr;
    DefaultsStore* defaults = nullptr;
    UsageCounts* usage = nullptr;
    CrashReporter* crashReporter = nullptr;
    SetupDictation* dictation = nullptr;
    SetupCalendar* calendar = nullptr;
    SetupClipboard* clipboard = nullptr;
    PermissionWatch* permissionWatch = nullptr;
    // The desktop's wish for less motion, followed while a drawing breathes.
    ReduceMotion* reduceMotion = nullptr;
    // Whether this copy runs installed, so that it can open at login.
    std::function<bool()> isPackaged;
    // Shows a file selected in the file manager.
    std::function<void(const std::filesystem::path&)> reveal;
    // The interface's language ("es", "en"), for the welcome rows' name column.
    std::function<std::string()> language;
    // The Whisper models, whose default one the features step offers to download.
    SpeechModelChoices* speechModels = nullptr;
};

}  // namespace corvane
