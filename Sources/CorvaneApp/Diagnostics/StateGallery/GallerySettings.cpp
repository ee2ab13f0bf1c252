/*
 * Builds the Settings part of the state gallery: a list of entries, each with an id, a name and
 * either a function that makes the widget to picture or a sentence saying why it cannot be drawn.
 * GallerySettings::states calls a small builder for each kind of page, and the builders mostly go
 * through page() or later(). The widgets are the app's own pages, fed with canned models and
 * in-memory stores. A draw function can run after its builder has returned, so it captures values,
 * and the models it makes have to be owned by the returned widget or deleted along with it. The
 * stores in GallerySettingsCanned are shared between pictures, while voice() makes one for each
 * drawing.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GallerySettings.hpp"

#include <QHBoxLayout>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "Calendar/CalendarAccess.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryClipboard.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetings.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/LookSidebar.hpp"
#include "CorvaneApp/Settings/Pages/Agents/AgentsPage.hpp"
#include "CorvaneApp/Settings/Pages/Clipboard/ClipboardPage.hpp"
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"
#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"
#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPage.hpp"
#include "CorvaneApp/Settings/Pages/Voice/CleanupInstructionsSheet.hpp"
#include "CorvaneApp/Settings/Pages/Voice/DictationPane.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageModels.hpp"
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "CorvaneApp/Updates/UpdatesSection.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "Diagnostics/DiagnosticsHealth.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr const char* kArea = "Settings";
// The width of the states made by page(). The two whole-window states do not use it: they pass
// 940, the width of windowFrame.
constexpr int kPageWidth = 576;

// The reasons of the states no canned data can draw.
constexpr const char* kNotchModels = "The page needs a dozen widget models whose switches read the real preferences.";
// Shared by the entries that cannot be drawn for this reason, X14 and X19.
constexpr const char* kHoldKeyTap =
    "The Voice page re-checks the hold key's event tap on appear, which can raise the keyboard events prompt.";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The store is released from its smart pointer and given no other owner, so the reference stays
// valid for the rest of the run and a page may keep a plain pointer to it. The values go in as
// registered defaults, not as choices the user has made.
DefaultsStore& memoryStore(const nlohmann::json& registered) {
    auto* store = DefaultsStore::inMemory().release();
    store->registerDefaults(registered);
    return *store;
}

// `draw` is only handed on here. It has to return a new widget on each call and must not refer to
// locals of the builder that wrote it.
GalleryState page(std::string id, std::string name, std::function<QWidget*()> draw) {
    return GalleryState(std::move(id), kArea, std::move(name), GalleryState::Ground::window, kPageWidth,
                        std::move(draw));
}

// Keeps the state's id and name in the list although there is nothing to draw; `why` is the reason
// given in place of the picture.
GalleryState later(std::string id, std::string name, const char* why) {
    return GalleryState::notYet(std::move(id), kArea, std::move(name), why);
}

// Rows of the settings look on its ground, as the General and notch pages stand them.
QWidget* column(std::initializer_list<QWidget*> rows) {
    auto* look = new LookColumn;
    // The rows take the page's whole width, as on the page.
    look->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The rows stand from top to bottom in the order given. The problem card look is not set here,
    // so a state that puts a ProblemCard straight into a column has to set it itself, as
    // launchAtLoginFailed does.
    for (QWidget* row : rows) look->addRow(row);
    return look;
}

// A page as tall as the state says, so the picture shows what would otherwise scroll.
QWidget* framed(LookPage* shown, int height) {
    // The height is not worked out from the content: each caller passes a number that suits its
    // state, for example 1900 for the clipboard page with more options open and 1100 with them
    // closed. A page that gains rows may need a larger number.
    shown->setFixedHeight(height);
    setProblemCardLook(shown, ProblemCardLook::settings);
    return shown;
}

// A settings model that shows what it is given and writes nothing.
SettingsModel* previewSettings(std::vector<SettingsModel::AgentRow> rows,
                               std::optional<SettingsModel::PolicyInfo> policy, QObject* owner) {
    // `owner` may be null. The caller then has to tie the model to something itself: language()
    // gives it to its row once that exists, and settingsWindow() deletes it when the Voice page
    // goes.
    auto* model = new SettingsModel({}, owner);
    model->setPreview(std::move(rows), std::move(policy));
    return model;
}

// General page --------------------------------------------------------------------------------

GalleryState updates() {
    return page("X4", "General: Updates", [] {
        // The getter answers true and the setter drops what it is given, so the switch reads as on
        // and flipping it stores nothing.
        UpdatesSection::Binding fixedOn{[] { return true; }, [](bool) {}};
        // The date is a fixed value, not the clock's, so the picture does not change from one run
        // to the next.
        auto* section = new UpdatesSection(fixedOn, Date{1'790'000'000}, true, std::nullopt, [] {});
        // The rows' plain controls take their text colour from the palette: the dark page's.
        QPalette palette = section->palette();
        palette.setColor(QPalette::WindowText, Theme::textPrimary());
        palette.setColor(QPalette::Text, Theme::textPrimary());
        section->setPalette(palette);
        return column({section});
    });
}

// A switch row that shows `on` and goes back to it when flipped: the state writes nothing.
LookToggleRow* fixedSwitch(const std::string& title, std::optional<std::string> subtitle, bool on) {
    auto* row = new LookToggleRow(qs(title), subtitle ? std::optional<QString>(qs(*subtitle)) : std::nullopt, on);
    // `row` is also the connection's context, so the connection ends with the row and the captured
    // pointer is never used after it. The lambda puts back the `on` it was made with, whatever the
    // new position is.
    QObject::connect(row, &LookToggleRow::toggled, row, [row, on] { row->setOn(on); });
    return row;
}

// A switch fixed off, its group label and its notes, each note as written.
QWidget* consentSection(LookToggleRow* row, const std::string& label, const std::vector<std::string>& notes) {
    // The cast holds because column() creates a LookColumn and only returns it as a QWidget. If
    // column() ever wraps its rows in something else, this line has to change with it.
    auto* look = static_cast<LookColumn*>(column({row, new LookGroupLabel(qs(label))}));
    for (const std::string& note : notes) look->addRow(new LookNote(qs(note)));
    return look;
}

GalleryState crashReports() {
    return page("X4a", "General: Send crash reports, and what a report is", [] {
        // The switch is drawn off in this state and in the usage counts one, so both show the page
        // as it stands before any consent has been given.
        return consentSection(fixedSwitch(l10n::tr("Send crash reports"),
                                          l10n::tr("Only when Corvane crashes. Nothing personal is included."), false),
                              l10n::tr("Crash reports"), GeneralTexts::crashReportNotes());
    });
}

GalleryState usageCounts() {
    return page("X4b", "General: Share usage counts, and what a count is", [] {
        return consentSection(fixedSwitch(l10n::tr("Share usage counts"), GeneralTexts::usageCountsSubtitle(), false),
                              l10n::tr("Usage counts"), GeneralTexts::usageCountsNotes());
    });
}

GalleryState launchAtLoginFailed() {
    return page("X6", "General: launch at login failed", [] {
        ProblemCard::Fields fields;
        fields.icon = "exclamationmark.circle";
        fields.sentence = LaunchAtLogin::problemNote();
        fields.tone = ProblemCard::Tone::needs;
        // The switch is drawn off above the card, so the picture shows a launch setting that did
        // not take together with the note about it.
        auto* shown = column({fixedSwitch(l10n::tr("Launch at login"), std::nullopt, false), new ProblemCard(fields)});
        setProblemCardLook(shown, ProblemCardLook::settings);
        return shown;
    });
}

GalleryState language() {
    return page("X6a", "General: language", [] {
        // The row needs the model when it is built, so the model is made first with no owner and
        // handed to the row afterwards. Without that later setParent nothing would delete it.
        auto* model = previewSettings({}, std::nullopt, nullptr);
        // The stored choice of an untouched store, in a program running in English; a restart
        // asked from here does nothing.
        auto* row = new LanguageRow(
            GallerySettingsCanned::plainStore(), model, [] { return std::string("en"); },
            [] { return std::vector<std::string>{"en"}; }, [] {});
        model->setParent(row);
        auto* shown = column({row});
        setProblemCardLook(shown, ProblemCardLook::settings);
        return shown;
    });
}

// Notch page ----------------------------------------------------------------------------------

GalleryState notchTitle() {
    return page("X13a", "The island: title line, Learn more offers five pages", [] {
        // The state's name says that five pages are offered, so the name has to follow when this
        // list grows or shrinks.
        auto* header = new LookPageHeader(qs(l10n::tr("The island")), qs(l10n::tr("What it shows, and how it looks.")),
                                          {FeaturePage::mediaAndSound, FeaturePage::today, FeaturePage::thisComputer,
                                           FeaturePage::dropShelf, FeaturePage::keepAwake});
        auto* inset = new QWidget;
        auto* layout = new QVBoxLayout(inset);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(header);
        return column({inset});
    });
}

// Clipboard page ------------------------------------------------------------------------------

GalleryState clipboard(std::string id, std::string name, std::optional<ClipboardSkipReason> lastSkip,
                       bool moreOptions) {
    return page(std::move(id), std::move(name), [lastSkip, moreOptions] {
        GalleryClipboardSetup setup;
        setup.history = ClipboardHistory(GallerySettingsCanned::clipboardItems());
        setup.lastSkip = lastSkip;
        auto model = setup.model();
        ClipboardPage::Services services;
        // The page gets a plain pointer while the unique_ptr still owns the model. Once the page
        // exists it becomes the model's parent, and only then is the unique_ptr released, so there
        // is always one owner and never two.
        services.model = model.get();
        // No suite: the page's own switches read the empty store that stands for the standard one.
        services.defaults = &GalleryIsland::cannedDefaults();
        auto* shown = new ClipboardPage(std::move(services));
        model->setParent(shown);
        model.release();
        previewSettings({}, std::nullopt, shown);
        shown->setMoreOptionsOpen(moreOptions);
        return framed(shown, moreOptions ? 1900 : 1100);
    });
}

// Agents page ---------------------------------------------------------------------------------

GalleryState agents(std::string id, std::string name, std::vector<SettingsModel::AgentRow> rows,
                    SettingsModel::PolicyInfo policy, bool advanced) {
    return page(std::move(id), std::move(name), [rows, policy, advanced] {
        // The choice of advanced sections reaches the page in two ways, through the stored switch
        // and through the constructor argument below. Both come from `advanced`, so they cannot
        // disagree.
        DefaultsStore& store = advanced ? GallerySettingsCanned::advancedStore() : GallerySettingsCanned::plainStore();
        // Holds the models until there is a page to own them. AgentsPage needs them in its
        // constructor, so they cannot be its children from the start; giving `owner` to the page
        // afterwards makes them go when the page does.
        auto* owner = new QObject;
        SettingsModel* settings = previewSettings(rows, policy, owner);
        AgentsPageModels models;
        models.defaults = &store;
        auto widget =
            AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, store);
        // The parent is set before the unique_ptr lets go, so the model has an owner at each
        // point. The release on the next line keeps it from being deleted twice.
        widget->setParent(owner);
        models.agents = widget.release();
        models.usageAlerts = new UsageAlertModel(store, owner);
        auto* shown = new AgentsPage(*settings, models, advanced);
        owner->setParent(shown);
        return framed(shown, advanced ? 2920 : 1760);
    });
}

// Permissions page ----------------------------------------------------------------------------

PermissionFacts allAllowed() {
    // The starting point of the permission states: each one changes only the facts it is about and
    // leaves the rest allowed. A fact added to PermissionFacts should be given its allowed value
    // here, or it will show its default in these pictures.
    PermissionFacts facts;
    facts.calendar = PermissionState::allowed;
    facts.microphone = PermissionState::allowed;
    facts.inputMonitoring = PermissionState::allowed;
    facts.accessibility = PermissionState::allowed;
    // A plain yes or no, unlike the four facts above, so the states that need it refused set
    // false.
    facts.screenRecording = true;
    // An optional record of how capturing the other side went, not a permission. X29c resets it to
    // show the page before there has been a call.
    facts.otherSide = OtherSideHistory::worked;
    return facts;
}

// This overload takes the finished inputs and has the switch before the height; the one below
// takes an edit and has the height before the switch. An int and a bool convert to each other
// without an error, so check the order when adding a call.
GalleryState permissions(std::string id, std::string name, PermissionsPage::Inputs inputs, bool moreOptions,
                         int height) {
    return page(std::move(id), std::move(name), [inputs, moreOptions, height] {
        // Every button does nothing: a picture asks the desktop for nothing.
        auto* shown = new PermissionsPage(inputs, PermissionActions{}, moreOptions);
        previewSettings({}, std::nullopt, shown);
        return framed(shown, height);
    });
}

GalleryState permissions(std::string id, std::string name, const std::function<void(PermissionsPage::Inputs&)>& edit,
                         int height, bool moreOptions = false) {
    PermissionsPage::Inputs inputs;
    inputs.facts = allAllowed();
    // The edit runs now, while the list of states is being built, and the draw function captures
    // the edited copy. The edit itself is not kept.
    edit(inputs);
    return permissions(std::move(id), std::move(name), inputs, moreOptions, height);
}

// Voice page ----------------------------------------------------------------------------------

// Dictation on with Ctrl, everything allowed, the local model answering at its address.
VoicePageState voiceState() {
    // Returned by value, so a change made for one state does not reach another. The settings
    // window, the instructions sheet and the voice states start from this.
    VoicePageState state;
    state.isEnabled = true;
    state.holdKey = HoldKey::control;
    state.systemLocale = "en_US";
    state.cleanupInstructions = std::string(TranscriptCleanup::defaultInstructions());
    state.availableInputs = {{"alsa_input.usb-headset", "USB headset", 1},
                             {"alsa_input.pci-analog", "Built-in microphone", 2}};
    state.availableLocales = {"en_US"};
    // Separate from modelAvailability further down. A state in which the local model is missing
    // has to change both, as X15b, X15c and X17 do; changing one would draw a page whose parts
    // disagree.
    state.cleanupAvailability = ModelAvailability::ready();
    state.readiness.canType = true;
    state.readiness.canWatchHoldKey = true;
    state.modelAddress = "http://127.0.0.1:8080";
    state.modelAvailability = ModelAvailability::ready();
    return state;
}

// The page over a fixed state and fixed listeners: it asks the desktop for nothing and starts
// nothing. `stored` are the page's own settings (call notes, call languages, voices).
GalleryState voice(std::string id, std::string name, const std::function<void(VoicePageState&)>& edit,
                   nlohmann::json stored, bool moreOptions, int height,
                   CallListeners listeners = CallListeners({"en_US"}, {"en_US"}, {"en_US"}),
                   std::vector<std::string> knownWords = {}) {
    // The edit is applied once, when the entry is made. Each drawing then gives its models a copy
    // of the result, so drawing the state again starts from the same values.
    VoicePageState state = voiceState();
    edit(state);
    return page(std::move(id), std::move(name), [state, stored, moreOptions, height, listeners, knownWords] {
        // A new store for each drawing, so anything the page writes to its settings does not show
        // in another picture, as it would with the shared stores.
        DefaultsStore& store = memoryStore(stored);
        auto* models = new CannedVoicePageModels(state);
        DictationPane::Services services;
        services.dictation = models;
        services.defaults = &store;
        services.displayLocale = "en";
        auto* shown = new DictationPane(services, moreOptions, listeners, knownWords);
        // The canned models live as long as the page.
        QObject::connect(shown, &QObject::destroyed, [models] { delete models; });
        return framed(shown, height);
    });
}

// The main window's frame: 940 by 620 points, 28 of them the title bar's room at the top.
QWidget* windowFrame(QWidget* content, bool ground) {
    auto* frame = new QWidget;
    // The width matches the 940 given to the two window states. A change here has to be made there
    // too.
    frame->setFixedSize(940, 620);
    // A plain child widget does not paint its palette's window colour by itself, so the colour
    // takes effect only together with setAutoFillBackground.
    if (ground) {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, Theme::ground());
        frame->setPalette(palette);
        frame->setAutoFillBackground(true);
    }
    auto* column = new QVBoxLayout(frame);
    // The top margin takes 28 of the 620, which leaves 592 for the content.
    column->setContentsMargins(0, 28, 0, 0);
    column->setSpacing(0);
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

// The settings sidebar fixed on the Voice page, with the Calls tab there but not chosen, beside the
// Voice page over the canned dictation model. What the sidebar reports goes nowhere.
GalleryState settingsWindow() {
    return GalleryState(
        "X1", kArea, "Window: Calls, then the pages down the side, Voice open", GalleryState::Ground::window, 940, [] {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(0);
            auto* sidebar = new LookSidebar(
                std::vector<SettingsPane>(kSidebarSettingsPanes.begin(), kSidebarSettingsPanes.end()), row);
            sidebar->setSelection(SettingsPane::voice);
            sidebar->setCalls(false);
            line->addWidget(sidebar);
            auto* models = new CannedVoicePageModels(voiceState());
            // Made with no owner because the pane that uses it does not exist yet. The handler on
            // the pane's destroyed signal deletes it.
            auto* settings = previewSettings({}, std::nullopt, nullptr);
            DictationPane::Services services;
            services.dictation = models;
            services.defaults = &GallerySettingsCanned::plainStore();
            services.settings = settings;
            services.displayLocale = "en";
            auto* voice = new DictationPane(services, false, std::nullopt, std::vector<std::string>{}, row);
            // Together with the 2 above it from the layout below, this fills the 592 that
            // windowFrame leaves under the title bar's room: 590 + 2 = 620 - 28. Change these
            // numbers together.
            voice->setFixedHeight(590);
            setProblemCardLook(voice, ProblemCardLook::settings);
            auto* inset = new QVBoxLayout;
            inset->setContentsMargins(0, 2, 0, 0);
            inset->addWidget(voice);
            // The pane is the only part of the line with a stretch factor, so it takes the width
            // the sidebar leaves.
            line->addLayout(inset, 1);
            // The canned models live as long as the page.
            QObject::connect(voice, &QObject::destroyed, [models, settings] {
                // destroyed is sent from QObject's own destructor, when the pane's members and
                // child widgets are already gone, so nothing in the pane can still be using the
                // two models deleted here.
                delete models;
                delete settings;
            });
            return windowFrame(row, true);
        });
}

// Holds the call library the window's Calls page reads, and drops the page before it.
class CallsWindowHolder final : public QWidget {
public:
    CallsWindowHolder() : library_(GalleryMeetings::sampleLibrary()) {}
    ~CallsWindowHolder() override {
        for (QObject* child : children())
            if (child->isWidgetType()) delete child;
    }
    // Gives out a reference and keeps ownership, so it is valid only while the holder lives.
    CallNotesLibrary& library() { return *library_; }

private:
    // C++ destroys this member after the destructor's body but before the QWidget base, so it is
    // already gone by the time the base deletes the children that are left.
    std::unique_ptr<CallNotesLibrary> library_;
};

// The main window itself with the Calls page chosen, over the gallery's sample calls.
GalleryState callsWindow() {
    return GalleryState("X1a", kArea, "Window: Calls chosen, a call's notes beside the list",
                        GalleryState::Ground::window, 940, [] {
                            auto* holder = new CallsWindowHolder;
                            auto* settings = previewSettings({}, std::nullopt, holder);
                            // Set before the window is built, so the model already says Calls when
                            // the window receives it.
                            settings->setShowsCalls(true);
                            CallNotesLibrary* library = &holder->library();
                            CallsPageHooks calls;
                            // Captures the library's address, which the view goes on using. The
                            // holder is both the owner of the library and the widget that contains
                            // the window, so the two belong to one object.
                            calls.makeView = [library](QWidget* parent) -> QWidget* {
                                return new CallNotesView(
                                    *library, [] { return true; }, recordingLength, parent);
                            };
                            // The sample calls are fixed, so there is nothing to load again, and a
                            // picture has no search to focus. Both hooks are still set, so calling
                            // them is harmless: an empty std::function would throw.
                            calls.reload = [] {};
                            calls.focusSearch = [] {};
                            auto* window = new CorvaneWindowView(*settings, calls, GallerySettingsCanned::plainStore());
                            auto* column = new QVBoxLayout(holder);
                            column->setContentsMargins(0, 0, 0, 0);
                            // Unlike settingsWindow, this leaves the frame's ground unpainted, so
                            // what shows in the top 28 comes from whatever lies behind it.
                            column->addWidget(windowFrame(window, false));
                            return holder;
                        });
}

GalleryState instructionsSheet() {
    return page("X15e", "Voice: the tidy-up instructions, changed by you", [] {
        VoicePageState state = voiceState();
        // The default text with one more paragraph, so the instructions differ from the default
        // even if the default is reworded.
        state.cleanupInstructions = std::string(TranscriptCleanup::defaultInstructions()) + "\n\nKeep my swear words.";
        auto* models = new CannedVoicePageModels(state);
        auto* sheet = new CleanupInstructionsSheet(*models, {});
        // The sheet holds a reference to the models, so they have to outlive it. destroyed comes
        // after the sheet's own destructor has run, which makes it late enough to delete them.
        QObject::connect(sheet, &QObject::destroyed, [models] { delete models; });
        return sheet;
    });
}

}  // namespace

namespace GallerySettingsCanned {

// Created on the first call and the same store ever after. The language, agents and window states
// share it, so a value written through one of them would be seen by the others.
DefaultsStore& plainStore() {
    static DefaultsStore& store = memoryStore(nlohmann::json::object());
    return store;
}

DefaultsStore& advancedStore() {
    // Differs from plainStore only in this one key. The agents states with advanced sections use
    // it.
    static DefaultsStore& store = memoryStore({{"settings.showAdvanced", true}});
    return store;
}

const SettingsModel::PolicyInfo& noPolicy() {
    static const SettingsModel::PolicyInfo info = [] {
        SettingsModel::PolicyInfo made;
        made.path = "~/.corvane/policy.yaml";
        made.exists = false;
        made.askTimeout = 300;
        return made;
    }();
    return info;
}

const SettingsModel::PolicyInfo& brokenPolicy() {
    static const SettingsModel::PolicyInfo info = [] {
        // Starts from noPolicy, so the path and the timeout stay the same in both and only the
        // existence and the problem list differ. The problem's sentence spells the path out again,
        // so a new path has to be changed there as well.
        SettingsModel::PolicyInfo made = noPolicy();
        made.exists = true;
        made.problems = {"~/.corvane/policy.yaml, line 4: “Bash(git push” is missing a closing bracket."};
        return made;
    }();
    return info;
}

// One agent connected and one not, so a single picture shows both kinds of row.
std::vector<SettingsModel::AgentRow> agentRows() {
    return {
        {AgentKind::claudeCode, "Claude Code", "~/.claude/settings.json", HookInstallStatus::installed(), std::nullopt},
        {AgentKind::codex, "Codex", "~/.codex/config.toml", HookInstallStatus::notInstalled(), std::nullopt},
    };
}

std::vector<SettingsModel::AgentRow> conflictRows() {
    // Only the first agent is in conflict. The second keeps the status it has in agentRows, so the
    // two pictures can be compared row by row.
    return {
        {AgentKind::claudeCode, "Claude Code", "~/.claude/settings.json",
         HookInstallStatus::conflict("another tool's Notification hook is already there"), std::nullopt},
        {AgentKind::codex, "Codex", "~/.codex/config.toml", HookInstallStatus::notInstalled(), std::nullopt},
    };
}

std::vector<ClipboardItem> clipboardItems() {
    auto item = [](ClipboardItem::Payload payload, std::string fingerprint, bool pinned) {
        ClipboardItem made;
        // A new id on each call, in upper case and without braces, while the fingerprints stay the
        // same. Code that has to match an item between two calls can go by the fingerprint but not
        // by the id.
        made.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        made.payload = std::move(payload);
        made.fingerprint = std::move(fingerprint);
        // The three items share one moment, so sorting them by time cannot tell them apart; their
        // order is that of the list below.
        made.copiedAt = Date{1'791'000'000};
        made.pinned = pinned;
        return made;
    };
    return {
        item(ClipboardItem::Text{"git push origin main"}, "g1", true),
        item(ClipboardItem::Text{"https://www.debian.org/releases/bookworm/"}, "g2", false),
        item(ClipboardItem::Image{"gallery.png", 1280, 800}, "g3", false),
    };
}

// The keyboard events row is the only part that depends on the argument, so two pictures made from
// this report differ in nothing else.
DiagnosticsReport report(PermissionState inputMonitoring) {
    DiagnosticsReport made;
    made.version = "1.4.0 (642)";
    made.system = "Debian GNU/Linux 12.9 (6.1.0-28-amd64)";
    made.computer = "ThinkPad X1 Carbon Gen 11";
    made.hasNotch = true;
    made.displayCount = 1;
    // Even when keyboard events are allowed, not each row is: the calendar has not been asked for
    // and audio capture asks on first use. The ordinary picture therefore shows more than one kind
    // of status.
    made.permissions = {{"Calendar", PermissionState::notAsked},
                        {"Microphone", PermissionState::allowed},
                        {"Synthetic input (XTest)", PermissionState::allowed},
                        {"Keyboard events (XInput 2)", inputMonitoring},
                        {"Audio capture", PermissionState::asksOnFirstUse}};
    made.hooks = {{"Claude Code", DiagnosticsReport::HookState::installed},
                  {"Codex", DiagnosticsReport::HookState::notInstalled}};
    made.updater = DiagnosticsReport::UpdaterState::configured(true);
    made.widgets = {{"Agents", true}, {"Calendar", true}};
    made.secureInput = DiagnosticsReport::SecureInputState::off();
    return made;
}

QWidget* health(PermissionState inputMonitoring) {
    auto* box = new LookRowBox;
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(0, 0, 0, 0);
    // The view is given a summary worked out from the report by DiagnosticsHealth::from, not lines
    // written by hand, so the picture follows the app's own rules. Both callbacks are empty, so
    // pressing a remedy does nothing.
    inside->addWidget(new DiagnosticsHealthView(
        DiagnosticsHealth::from(report(inputMonitoring)), std::nullopt, [] {}, [](DiagnosticsHealth::Remedy) {}));
    return column({new LookGroupLabel(qs(l10n::tr("Health"))), box});
}

}  // namespace GallerySettingsCanned

std::vector<GalleryState> GallerySettings::states() {
    using namespace GallerySettingsCanned;
    using Inputs = PermissionsPage::Inputs;
    // The entries keep the order in which they are added. The edits passed to voice() and
    // permissions() run during this call, while the drawing code is only stored with its entry.
    std::vector<GalleryState> states;
    states.push_back(settingsWindow());
    states.push_back(callsWindow());
    states.push_back(
        later("X2", "Search: nothing found / results",
              "What is typed in the search box is the window's private state; there is no way to set it."));
    states.push_back(later("X3", "General: About",
                           "The General page builds a live health report and needs the updater model of the "
                           "software-update framework."));
    states.push_back(updates());
    states.push_back(crashReports());
    states.push_back(usageCounts());
    // The same section is drawn twice with one fact changed: working keyboard events here, and in
    // the next entry events that are switched on but do not arrive.
    states.push_back(page("X5", "General: Health", [] { return health(PermissionState::allowed); }));
    states.push_back(page("X5a", "General: Health, keyboard events on but not working",
                          [] { return health(PermissionState::notWorking); }));
    states.push_back(launchAtLoginFailed());
    states.push_back(language());
    states.push_back(later("X8", "The island: island picture",
                           "The page needs a dozen widget models whose switches read the real preferences, and the "
                           "island picture is wired by the app."));
    states.push_back(later("X9", "The island: width", kNotchModels));
    states.push_back(later("X10", "The island: usage figures connected / replaced / not set up",
                           "The page reads Claude's settings file on appear; no preview seam yet."));
    states.push_back(
        later("X11", "The island: a widget turned off", "Turning a widget off means writing a real preference."));
    states.push_back(later("X12", "The island: media wave problem / usage failure", kNotchModels));
    states.push_back(later("X13", "The island: calendars", kNotchModels));
    states.push_back(notchTitle());
    states.push_back(later("X14", "Voice: keys clash / microphone missing", kHoldKeyTap));
    // The edit and the stored settings are both empty, so this is voiceState as it stands, the
    // plain page the other voice states depart from.
    states.push_back(voice(
        "X15", "Voice: the six rows", [](VoicePageState&) {}, nlohmann::json::object(), false, 900));
    // The call language comes from the page's stored settings, not from the dictation state.
    // Catalan is in the second of the three listener lists and missing from the other two, and
    // that difference is what the state shows.
    states.push_back(voice(
        "X15a", "Voice: Catalan on calls, a language only dictation knows", [](VoicePageState&) {},
        {{"meetings.locale", "ca_ES"}}, true, 1500, CallListeners({"en_US"}, {"ca_ES", "en_US"}, {"en_US"})));
    states.push_back(voice(
        "X15b", "Voice: no local model address, call notes and the tidy-up say so",
        [](VoicePageState& state) {
            state.cleanupAvailability = ModelAvailability::needsOnDeviceModel();
            state.modelAvailability = ModelAvailability::needsOnDeviceModel();
            // voiceState fills in an address, so it has to be cleared too. Changing only the two
            // availabilities would draw a missing model beside an address that looks set up.
            state.modelAddress.clear();
        },
        nlohmann::json::object(), false, 900));
    states.push_back(voice(
        "X15c", "Voice: a computer that can't run the local model",
        [](VoicePageState& state) {
            // Here the address from voiceState stays, because the computer is what rules the model
            // out, not a missing address.
            state.cleanupAvailability = ModelAvailability::deviceNotEligible();
            state.modelAvailability = ModelAvailability::deviceNotEligible();
        },
        nlohmann::json::object(), false, 900));
    states.push_back(voice(
        "X15d", "Voice: dictation on, the microphone and synthetic input still missing",
        [](VoicePageState& state) {
            state.readiness.blocker = DictationReadiness::Blocker{DictationReadiness::MicrophoneUndetermined{}};
            state.readiness.canType = false;
            // canWatchHoldKey is still true from voiceState, so the state has the keyboard grant
            // in place and a fault that says it does not work. This is a different case from a
            // grant that was never given.
            state.holdKeyFault = HoldKeyFault::grantIsNotWorking;
        },
        nlohmann::json::object(), false, 1120));
    states.push_back(instructionsSheet());
    states.push_back(later("X16", "Voice: keyboard events stale",
                           "The hold key's fault is private to the dictation model; the row is the same Fix as X34, "
                           "drawn there."));
    states.push_back(voice(
        "X17", "Voice: more options open, an address not on this computer, a microphone unplugged",
        [](VoicePageState& state) {
            // This id is not among voiceState's two inputs, which is what makes it the unplugged
            // one. The resolution below is canned and not looked up, so it has to name the same
            // device.
            state.inputDeviceUID = "alsa_input.usb-dock";
            state.inputResolution =
                AudioInputSelection::Resolution{AudioInputSelection::Unavailable{"alsa_input.usb-dock"}};
            // An address from the range reserved for documentation, so it belongs to no real
            // computer. The flag on the next line is set by hand: editing the address does not
            // update it.
            state.modelAddress = "http://192.0.2.1:8080";
            state.modelAddressIsLocal = false;
            state.modelAvailability = ModelAvailability::unknown("not here");
            state.cleanupAvailability = ModelAvailability::unknown("not here");
            state.lastTranscript = "Meet me at the station at nine.";
        },
        {{"settings.showAdvanced", true}}, true, 1480));
    states.push_back(later("X18", "Voice: typed-bar section",
                           "The sentence shows only with the typed bar switched on, and switching it on writes a real "
                           "preference."));
    states.push_back(later("X19", "Voice: microphone row", kHoldKeyTap));
    // X20 and X21 pass the same arguments, so they draw the same page under two names. A change to
    // one of these calls makes the pictures differ.
    states.push_back(clipboard("X20", "Clipboard: off / hotkey / auto-paste", std::nullopt, false));
    states.push_back(clipboard("X21", "Clipboard: Clear all", std::nullopt, false));
    states.push_back(clipboard("X22", "Clipboard: where it's kept", std::nullopt, true));
    // The skip reason names an app by its id. It is the only difference from X20: the same three
    // items are in the history.
    states.push_back(clipboard("X23", "Clipboard: last copy skipped",
                               ClipboardSkipReason{ClipboardSkipReason::IgnoredApp{"com.bitwarden.desktop"}}, false));
    // X26 further down has the same rows and policy and draws the same page; only the id and the
    // name differ.
    states.push_back(agents("X24", "Agents: connected / not", agentRows(), noPolicy(), false));
    states.push_back(agents("X25", "Agents: conflict", conflictRows(), noPolicy(), false));
    states.push_back(agents("X26", "Agents: jargon", agentRows(), noPolicy(), false));
    states.push_back(
        agents("X27", "Agents: advanced sections (match counts, which rule wins)", agentRows(), noPolicy(), true));
    // The advanced flag is on because this state is about the rules. With it off, the policy's
    // problem would be drawn on the shorter page, which X24 to X26 use.
    states.push_back(agents("X28", "Agents: rules empty / unreadable / invalid", agentRows(), brokenPolicy(), true));
    states.push_back(permissions(
        "X29a", "Permissions: \"Ask for everything\", all allowed",
        [](Inputs& in) { in.sweep = PermissionSweepState::ran; }, 1240));
    states.push_back(permissions(
        "X29b", "Permissions: other side of calls refused, Screenshot not allowed",
        [](Inputs& in) {
            in.facts.screenRecording = false;
            in.facts.otherSide = OtherSideHistory::refused;
        },
        1240));
    // reset() empties the optional, so there is no history at all. That is different from X29b,
    // where there is a history and it says refused.
    states.push_back(permissions(
        "X29c", "Permissions: before the first call", [](Inputs& in) { in.facts.otherSide.reset(); }, 1240));
    states.push_back(permissions(
        "X30", "Permissions: restricted by your organisation",
        [](Inputs& in) {
            in.facts.calendar = PermissionState::restricted;
            in.facts.microphone = PermissionState::restricted;
        },
        1240));
    states.push_back(permissions(
        "X31", "Permissions: Calendar turned off after it was allowed",
        [](Inputs& in) { in.facts.calendar = PermissionState::notAllowed; }, 1360));
    states.push_back(permissions(
        "X31a", "Permissions: Calendar not asked yet, the desktop kept quiet",
        [](Inputs& in) {
            // The state and the note are separate facts: the state says the question is still
            // open, and the note carries the words for a desktop that did not show it.
            in.facts.calendar = PermissionState::notAsked;
            in.facts.calendarNote = CalendarAccessCard::suppressed();
        },
        1280));
    states.push_back(permissions(
        "X32", "Permissions: Microphone turned off, synthetic input not allowed",
        [](Inputs& in) {
            in.facts.microphone = PermissionState::notAllowed;
            in.facts.accessibility = PermissionState::notAllowed;
        },
        1720));
    states.push_back(permissions(
        "X33", "Permissions: keyboard events not allowed",
        [](Inputs& in) {
            in.facts.inputMonitoring = PermissionState::notAllowed;
            // The fact and the flag are set apart: the fact says that access is refused now, the
            // flag that the user has already been asked from this page. X32 has a refusal without
            // such a flag.
            in.askedForInputMonitoring = true;
        },
        1520));
    states.push_back(permissions(
        "X33a", "Permissions: synthetic input not allowed, after Allow opened its list",
        [](Inputs& in) {
            in.facts.accessibility = PermissionState::notAllowed;
            in.askedForAccessibility = true;
        },
        1520));
    states.push_back(permissions(
        "X34", "Permissions: keyboard events on, but an old approval refuses it",
        [](Inputs& in) { in.facts.inputMonitoring = PermissionState::notWorking; }, 1340));
    states.push_back(permissions(
        "X35", "Permissions: the screen and the speakers' sound", [](Inputs&) {}, 1240));
    // The same refusal as X33a but without askedForAccessibility, so the two entries show the row
    // before and after Allow has been pressed.
    states.push_back(permissions(
        "X36", "Permissions: Fix", [](Inputs& in) { in.facts.accessibility = PermissionState::notAllowed; }, 1520));
    // The last argument opens more options. This is the only permissions state that does so, and
    // it has the largest height, 2020.
    states.push_back(permissions(
        "X37", "Permissions: footer", [](Inputs&) {}, 2020, true));
    // Call notes on, as the stored settings have it.
    const nlohmann::json callNotesStore = {{"meetings.enabled", true}};
    // Call notes are on because of the stored setting, not the edit, which is empty: they are
    // among the page's own settings and not part of the dictation state.
    states.push_back(voice(
        "X41", "Voice: call notes on, with Open past calls", [](VoicePageState&) {}, callNotesStore, false, 720));
    // The listeners are the same as voice()'s default. They are written out only because the list
    // of words comes after them in the parameters.
    states.push_back(voice("X41a", "Voice: call notes on, words to know listed", [](VoicePageState&) {}, callNotesStore,
                           false, 740, CallListeners({"en_US"}, {"en_US"}, {"en_US"}),
                           {"Brightwell", "Velaroja", "Quintela", "Mariana Costa-Reis", "Zentrix CRM"}));
    return states;
}

QWidget* GallerySettingsCanned::screenSection(bool followsMainDisplay, bool canSeeFullScreen) {
    auto* shown = new QWidget;
    // The plain widget around the section gives the model an owner before the section exists, so
    // both go when the caller deletes the returned widget.
    auto* model = previewSettings({}, std::nullopt, shown);
    // Set before the section is built from the model. Only the choice to follow the main display
    // varies with the caller; the other switches are fixed.
    model->setPreviewSwitches(false, std::nullopt, followsMainDisplay, false);
    // The idle choice applies to a screen without a camera housing, which every Linux screen is.
    auto* section = new IslandScreenSection(
        *model, canSeeFullScreen, [] { return true; }, [] {}, shown);
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column({section}));
    setProblemCardLook(shown, ProblemCardLook::settings);
    return shown;
}

}  // namespace corvane
