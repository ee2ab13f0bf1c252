#pragma once

#include <QMessageBox>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Clipboard/ClipboardClassifier.hpp"
#include "Clipboard/ClipboardHistory.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"

class QLabel;
class QVBoxLayout;

namespace corvane {

class ClipboardWidgetModel;
class DefaultsStore;
class HotkeyCenter;
class HotkeyRecorder;
class InstalledApplications;
class LookButton;
class LookMenu;
class LookRow;
class LookText;
class LookToggleRow;
class LookValue;
class PermissionWatch;
class ProblemCard;

// The Clipboard page of the settings: recording, how many items are kept, what is never recorded,
// the shortcut, automatic paste, where the history is stored and clearing it. Every value is the
// clipboard model's; the page reads and sets them and follows the model's changes. Main thread.
class ClipboardPage final : public LookPage {
    Q_OBJECT
public:
    struct Services {
        ClipboardWidgetModel* model = nullptr;  // required
        DefaultsStore* defaults = nullptr;      // required
        const InstalledApplications* applications = nullptr;
        // Whether synthetic keys reach other applications: the latest reading; the page holds it
        // while shown. Missing: taken as trusted.
        PermissionWatch* watch = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        // "Open Permissions": the Permissions page's synthetic input row.
        std::function<void()> openAccessibility;
        // Shows a folder in the file manager.
        std::function<void(const std::filesystem::path&)> revealFolder;
        // Picks a desktop entry; the picked file or none. The desktop's file dialog when missing.
        std::function<std::optional<std::filesystem::path>(QWidget* parent)> pickApplication;
    };

    static constexpr int kCapacities[] = {50, 100, 200, 500, 1000};

    ClipboardPage(Services services, QWidget* parent = nullptr);
    ~ClipboardPage() override;

    // "nothing yet", "1 item", "12 items · 3 pinned".
    static std::string storedSummary(const ClipboardHistory& history);
    // The sentence of a skipped copy, an application named as the desktop names it.
    static std::string describe(const ClipboardSkipReason& reason, const InstalledApplications* applications);
    // The desktop-entry id of an entry file: the installed entry read from that file, else its path
    // below an "applications" folder with "/" as "-" and without ".desktop"; none for other files.
    static std::optional<std::string> appId(const std::filesystem::path& entry,
                                            const InstalledApplications* applications);

    void pick(int count);
    void revealStorage();
    // "Add an app…": picks an entry and ignores its application.
    void addApplication();
    // "Clear all": asks first; the question is shown until answered.
    void askToClearAll();
    QMessageBox* clearAllQuestion() const { return question_; }
    bool pasteTrusted() const;

    LookToggleRow* recordRow() const { return record_; }
    LookRow* keepRow() const { return keep_; }
    LookRow* storedRow() const { return stored_; }
    LookRow* lastSkipRow() const { return lastSkip_; }
    LookToggleRow* shortcutRow() const { return shortcut_; }
    HotkeyRecorder* recorder() const { return recorder_; }
    LookToggleRow* autoPasteRow() const { return autoPaste_; }
    ProblemCard* hotkeyCard() const { return hotkeyCard_; }
    ProblemCard* accessibilityCard() const { return accessibilityCard_; }
    // The chips shown now: their application ids, built-in ones first.
    std::vector<std::string> chipIds() const;

private:
    void sync();
    void rebuildChips();
    void buildMoreOptions();

    Services services_;
    LookToggleRow* record_;
    LookRow* keep_;
    LookMenu* keepMenu_;
    LookRow* stored_;
    LookButton* clearUnpinned_;
    LookButton* clearAll_;
    QWidget* chips_;
    std::vector<std::string> chipIds_;
    LookToggleRow* skipVendors_;
    LookRow* lastSkip_;
    LookValue* lastSkipValue_;
    LookToggleRow* shortcut_;
    HotkeyRecorder* recorder_;
    QWidget* hotkeySlot_;
    ProblemCard* hotkeyCard_ = nullptr;
    std::optional<std::string> shownHotkeyError_;
    LookToggleRow* autoPaste_;
    ProblemCard* accessibilityCard_;
    LookText* offNote_ = nullptr;
    LookText* pasteNote_ = nullptr;
    QWidget* keptAtValue_ = nullptr;
    LookText* keptAtPath_ = nullptr;
    LookRow* keptAt_ = nullptr;
    QPointer<QMessageBox> question_;
    bool holding_ = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

}  // namespace corvane
