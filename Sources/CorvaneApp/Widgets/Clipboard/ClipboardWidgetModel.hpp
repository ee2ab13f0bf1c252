#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Clipboard/ClipboardClassifier.hpp"
#include "Clipboard/ClipboardFilter.hpp"
#include "Clipboard/ClipboardHistory.hpp"
#include "Clipboard/ClipboardHistoryWriter.hpp"
#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Widgets/Clipboard/OwnCopyKeeper.hpp"
#include "Platform/Windows/FrontApplication.hpp"

namespace corvane {

class ClipboardKeyRouter;
class DefaultsStore;
class DesktopClipboard;
struct ClipboardCopy;
class FirstStepsModel;
class HotkeyCenter;
class Moments;
class PasteService;
class UsageCounts;

// The clipboard history as the running program keeps it: it looks at the desktop clipboard every
// half second, records what the rules accept with the application in front as the source, keeps
// the picture folder in its budget and saves a second after the last change; choosing an item puts
// it back, closes the island and, when asked, pastes it into the application in front. The
// Clipboard tab, the settings and the program's own copies all work on the one model the shell
// makes. Every wait runs on the clock it is given. Main thread only.
class ClipboardWidgetModel final : public QObject, public IslandClipboard, public OwnCopyKeeper {
    Q_OBJECT
public:
    static constexpr std::string_view enabledKey = "widget.clipboard.enabled";
    static constexpr std::string_view capacityKey = "clipboard.capacity";
    static constexpr std::string_view ignoreVendorTypesKey = "clipboard.ignoreVendorTypes";
    static constexpr std::string_view ignoredAppsKey = "clipboard.ignoredApps";
    static constexpr std::string_view autoPasteKey = "clipboard.autoPaste";
    static constexpr std::string_view hotkeyKey = "clipboard.hotkey";
    static constexpr std::string_view hotkeyEnabledKey = "clipboard.hotkeyEnabled";
    // Shift+Super+C: key code 8 (C) with Command and Shift.
    static constexpr GlobalHotkey::Binding defaultHotkey{
        8, GlobalHotkey::Binding::kCommand | GlobalHotkey::Binding::kShift};

    static constexpr double pollSeconds = 0.5;
    static constexpr double saveDelaySeconds = 1.0;
    static constexpr double flashSeconds = 0.17;
    static constexpr double pasteDelaySeconds = 0.08;
    static constexpr double promoteDelaySeconds = 0.45;
    // The paste waits for a window of another program to be in front: looked at this often, for
    // at most this long.
    static constexpr double frontCheckSeconds = 0.02;
    static constexpr double frontWaitSeconds = 0.5;
    static constexpr std::size_t maximumFiles = 10;

    // What the model works with besides the settings. The clipboard and the clock are required;
    // the rest may be missing (then that part does nothing).
    struct Services {
        DesktopClipboard* clipboard = nullptr;
        IslandClock* clock = nullptr;
        // The application in front when a change is noticed.
        std::function<std::optional<FrontApplication>()> frontApplication;
        PasteService* paste = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        Moments* moments = nullptr;
        UsageCounts* usage = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        // Whether a text field of the call-notes banner has the keyboard; false when missing.
        std::function<bool()> callNotesTyping;
        // clipboard.json; empty: the store's default place.
        std::filesystem::path storeFile;
    };

    // A canned state for the gallery and the pictures: never started, never reads or writes the
    // store, never polls and starts no keyboard session.
    struct Preview {
        ClipboardHistory history;
        ClipboardFilter filter = ClipboardFilter::all;
        std::string query;
        bool isEnabled = true;
        bool pastesAutomatically = false;
        bool pasteTrusted = true;
        std::optional<ClipboardSkipReason> lastSkip;
        std::optional<std::string> hotkeyError;
        std::set<std::string> missingPictures;
        bool pictureGoneNotice = false;
    };

    // The notice of a chosen picture whose file is gone, its button, and such a picture's row.
    static std::string pictureGoneSentence();
    static std::string pictureGoneButton();
    static std::string missingPictureRowText();

    // Reads the settings; touches no file. The clipboard's content at this moment is never
    // recorded.
    ClipboardWidgetModel(DefaultsStore& defaults, ClipboardHistory history, Services services,
                         QObject* parent = nullptr);
    static std::unique_ptr<ClipboardWidgetModel> previewing(const Preview& preview, DefaultsStore& defaults,
                                                            DesktopClipboard& clipboard, IslandClock& clock);
    ~ClipboardWidgetModel() override;

    // Loads the stored history, folds repeated texts, trims, prunes pictures, applies the hot key and
    // starts looking at the clipboard while the widget is on. Once, right after construction.
    void start();
    // Saves at once and returns once the file holds the history (the quit path).
    void persistNow();
    // How many times clipboard.json was written since the model was made.
    int savedCount() const { return writer_ ? writer_->writes() : 0; }

    // --- What the views read.
    const ClipboardHistory& history() const { return *history_; }
    // The shown list: the items matching the search text and the filter, in history order.
    const std::vector<ClipboardItem>& items() const;
    bool isSearching() const;
    std::optional<ClipboardItem> selected() const;
    const std::string& query() const { return query_; }
    void setQuery(const std::string& query);
    ClipboardFilter filter() const { return filter_; }
    void setFilter(ClipboardFilter filter);
    const std::optional<std::string>& selection() const { return selection_; }
    void setSelection(const std::optional<std::string>& id);
    const std::optional<std::string>& scrollTarget() const { return scrollTarget_; }
    const std::optional<std::string>& flashing() const { return flashing_; }
    const std::optional<ClipboardSkipReason>& lastSkip() const { return lastSkip_; }
    bool skipNoticeDismissed() const { return skipNoticeDismissed_; }
    void setSkipNoticeDismissed(bool dismissed);
    const std::optional<std::string>& pictureGone() const { return pictureGone_; }
    const std::optional<std::string>& hotkeyError() const { return hotkeyError_; }
    bool isPreview() const { return preview_; }
    const std::optional<std::set<std::string>>& previewMissingPictures() const { return previewMissing_; }
    // Whether synthetic keys reach other applications (a preview's canned answer).
    bool pasteTrusted() const;
    // The picture file of a picture item; none for other items and in a preview.
    std::optional<std::filesystem::path> imagePath(const ClipboardItem& item) const;
    const ClipboardStore& store() const { return store_; }
    // The hot key's name while the history and its hot key are on.
    std::optional<std::string> hotkeyName() const;

    // --- Settings.
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);
    int capacity() const { return capacity_; }
    void setCapacity(int capacity);
    bool pastesAutomatically() const { return pastesAutomatically_; }
    void setPastesAutomatically(bool on);
    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    void setHotkeyEnabled(bool on);
    const GlobalHotkey::Binding& hotkey() const { return hotkey_; }
    void setHotkey(const GlobalHotkey::Binding& binding);
    bool ignoresPasswordManagerTypes() const { return ignoresVendorTypes_; }
    void setIgnoresPasswordManagerTypes(bool on);
    const std::vector<std::string>& extraIgnoredApps() const { return extraIgnoredApps_; }
    void ignoreApp(const std::string& appId);
    void stopIgnoringApp(const std::string& appId);
    const ClipboardClassifier& classifier() const { return classifier_; }

    // --- Actions.
    // Chooses an item: puts it back, flashes it, closes the island, pastes when asked and moves it to
    // the front of its group.
    void activate(const ClipboardItem& item);
    // Puts an item on the clipboard; false when a picture's file cannot be read.
    bool copy(const ClipboardItem& item);
    void togglePin(const ClipboardItem& item);
    void deleteItem(const ClipboardItem& item);
    void clearUnpinned();
    void clearAll();
    void removeGonePicture();
    void moveSelection(int step);
    void openAccessibilitySettings() const;

    // The keyboard while the Clipboard tab shows: keys go to handleKey() first.
    void beginKeyboardSession();
    void endKeyboardSession();
    bool hasKeyboardSession() const { return router_ != nullptr; }
    // One key press (Qt key and modifiers); true when it was used and goes no further.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // A text of the program's own: written to the clipboard and recorded at once as Corvane's.
    void keepOwnCopy(const std::string& text, const std::optional<FormattedCopy>& formatted) override;

    // One look at the clipboard, as the poll makes it.
    void poll();

signals:
    // Any value the views read changed.
    void changed();

private:
    struct ShownCache {
        ClipboardHistory history;
        std::string query;
        ClipboardFilter filter;
        std::vector<ClipboardItem> items;
    };

    ClipboardWidgetModel(DefaultsStore& defaults, ClipboardHistory history, Services services, bool preview,
                         QObject* parent);

    void capture();
    void keepCopy(ClipboardCopy copy, const std::optional<FrontApplication>& source);
    void keepText(const std::string& text, const std::optional<FrontApplication>& source);
    void captureImage(const std::optional<std::string>& data, const std::optional<FrontApplication>& source);
    void captureFiles(std::vector<std::filesystem::path> files, const std::optional<FrontApplication>& source);
    void insert(ClipboardItem item);
    void prune();
    void save();
    // The history to change, copied first while the writer still holds it.
    ClipboardHistory& editHistory();
    void rebuildClassifier();
    void applyHotkey();
    void startPolling();
    void stopPolling();
    void schedulePoll();
    void pasteIfEnabled();
    void pasteWhenOthersInFront(double waited);
    void setLastSkip(std::optional<ClipboardSkipReason> reason);
    void setFlashing(std::optional<std::string> id);
    ClipboardItem newItem(ClipboardItem::Payload payload, std::string fingerprint,
                          const std::optional<FrontApplication>& source) const;
    // Runs `step` after `seconds` on the model's clock while the model lives; any number may wait.
    void later(double seconds, std::function<void()> step);
    template <typename T>
    void store(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        emit changed();
    }

    DefaultsStore& defaults_;
    Services services_;
    bool preview_ = false;
    ClipboardStore store_;
    // Writes clipboard.json off the main thread; none in a preview.
    std::unique_ptr<ClipboardHistoryWriter> writer_;
    // Shared with the writer while it saves, so that a save hands it over without copying it.
    std::shared_ptr<ClipboardHistory> history_;
    ClipboardClassifier classifier_;
    GlobalHotkey hotkeyRegistration_;
    std::string query_;
    ClipboardFilter filter_ = ClipboardFilter::all;
    std::optional<std::string> selection_;
    std::optional<std::string> scrollTarget_;
    std::optional<std::string> flashing_;
    std::optional<ClipboardSkipReason> lastSkip_;
    bool skipNoticeDismissed_ = false;
    std::optional<std::string> pictureGone_;
    std::optional<std::string> hotkeyError_;
    bool isEnabled_ = true;
    // A read of the clipboard is under way: the poll waits for its answer.
    bool reading_ = false;
    // Whether the clipboard tells its changes, so that nothing polls it.
    bool changesTold_ = false;
    int capacity_ = ClipboardHistory::defaultCapacity;
    bool pastesAutomatically_ = false;
    bool hotkeyEnabled_ = true;
    GlobalHotkey::Binding hotkey_ = defaultHotkey;
    bool ignoresVendorTypes_ = true;
    std::vector<std::string> extraIgnoredApps_;
    long long lastChangeCount_ = 0;
    std::optional<bool> previewPasteTrusted_;
    std::optional<std::set<std::string>> previewMissing_;
    mutable std::optional<ShownCache> shownCache_;
    std::unique_ptr<IslandClock::Task> pollTask_;
    std::unique_ptr<IslandClock::Task> saveTask_;
    std::map<int, std::unique_ptr<IslandClock::Task>> tasks_;
    int nextTask_ = 0;
    std::unique_ptr<ClipboardKeyRouter> router_;
};

}  // namespace corvane
