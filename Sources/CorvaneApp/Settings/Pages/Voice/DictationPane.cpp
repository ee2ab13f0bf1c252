/*
 * Draws the Voice page from the dictation model's state and the stored defaults, and writes the
 * person's choices back to them. A change ends in scheduleSync(), and sync() then throws the rows
 * away and builds them again through buildMain() and buildMore(). Only the known-words row and the
 * address row are kept from one rebuild to the next. sync() carries the keyboard focus and the
 * scroll position across, so the person does not notice the change of widgets. Rows are chosen by
 * VoicePageRules, and handlers read the model afresh when they run.
 */
#include "CorvaneApp/Settings/Pages/Voice/DictationPane.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Voice/CleanupInstructionsSheet.hpp"
#include "CorvaneApp/Settings/Pages/Voice/KnownWordsRow.hpp"
#include "CorvaneApp/Settings/Pages/Voice/VoicePageModels.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"
#include "OnDeviceModel/LocalModelAddress.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Both settings count as on until something is stored: each place that reads them passes true as
// the fallback.
constexpr std::string_view kCallNotesKey = "meetings.enabled";
constexpr std::string_view kVoicesKey = "meetings.voices.enabled";

// A stored value of another type counts as missing. With a fallback of true, the text "false"
// under the key gives true.
bool storedBool(const DefaultsStore& defaults, std::string_view key, bool fallback) {
    const auto value = defaults.value(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// Keeps "never chosen" apart from "switched off", which the rule for online notes is told about
// separately.
std::optional<bool> storedOptionalBool(const DefaultsStore& defaults, std::string_view key) {
    const auto value = defaults.value(key);
    if (value && value->is_boolean()) return value->get<bool>();
    return std::nullopt;
}

// A missing text and an empty one read the same. For the first call language both mean "Same as
// dictation".
std::string storedText(const DefaultsStore& defaults, std::string_view key) {
    return defaults.string(key).value_or(std::string());
}

// A menu whose chip shows `value`, announced by the row's name.
LookMenu* choiceMenu(const std::string& value, const std::string& name) {
    auto* menu = new LookMenu(qs(value));
    menu->setAccessibleName(qs(name));
    return menu;
}

// No subtitle and an empty one are passed on as different things. The address row gives an empty
// one, as its second line is filled in later.
LookRow* titledRow(const std::string& title, std::optional<std::string> subtitle, QWidget* trailing) {
    std::optional<QString> shown;
    if (subtitle) shown = qs(*subtitle);
    auto* row = new LookRow(qs(title), shown, trailing);
    row->setAccessibleName(qs(title));
    return row;
}

ProblemCard* needsCard(const std::string& sentence) {
    ProblemCard::Fields fields;
    fields.icon = "exclamationmark.circle";
    fields.sentence = sentence;
    fields.tone = ProblemCard::Tone::needs;
    return new ProblemCard(std::move(fields));
}

// The connection ends with `context`, so the action is not called after the page it refers to has
// gone. An empty action leaves a button that does nothing.
LookButton* actionButton(const std::string& title, bool prominent, QObject* context, std::function<void()> action) {
    auto* button = new LookButton(qs(title), {prominent, false, false});
    button->setAccessibleName(qs(title));
    QObject::connect(button, &QAbstractButton::clicked, context, [action] {
        if (action) action();
    });
    return button;
}

// Empties a box made by rowsBox(), whose layout is known to be a QVBoxLayout. Widgets in `keep`
// come out hidden and without a parent, so from then on they belong to the caller until they are
// added again. The others are hidden at once and deleted when the event loop gets to it.
void clearRows(QWidget* box, const std::vector<QWidget*>& keep) {
    auto* rows = static_cast<QVBoxLayout*>(box->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            if (std::find(keep.begin(), keep.end(), widget) != keep.end()) {
                widget->hide();
                widget->setParent(nullptr);
            } else {
                // Later: a menu of one of these rows may be closing right now.
                widget->hide();
                widget->deleteLater();
            }
        }
        // takeAt() hands over the layout item; deleting it does not touch the widget it held.
        delete item;
    }
}

QWidget* rowsBox() {
    auto* box = new QWidget;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    return box;
}

}  // namespace

// Call listeners passed in are used as they are and never asked for. With nullopt the page starts
// from none and reads them itself through readCallListeners().
DictationPane::DictationPane(Services services, bool moreOptions, std::optional<CallListeners> callListeners,
                             std::optional<std::vector<std::string>> knownWords, QWidget* parent)
    : LookPage({qs(l10n::tr("Voice")),
                qs(l10n::tr("Hold a key, talk, and your words are typed.")),
                {FeaturePage::dictation, FeaturePage::callNotes}},
               true, moreOptions, VoicePageRules::anchorsInMoreOptions(), parent),
      services_(std::move(services)),
      asksCallListeners_(!callListeners.has_value()),
      callListeners_(callListeners.value_or(CallListeners::none())) {
    setObjectName(QStringLiteral("DictationPane"));
    setProblemCardLook(this, ProblemCardLook::settings);
    // These two boxes stay for the life of the page; only what is in them is replaced.
    main_ = rowsBox();
    more_ = rowsBox();
    addRow(main_);
    if (services_.speechModels) {
        speechModels_ = new SpeechModelRows(*services_.speechModels, services_.pickModelFolder);
        addRow(speechModels_);
        // The dictation and call-notes rows name the model that hears them: redrawn when it changes,
        // not on every step of a download.
        services_.speechModels->follow(this, [this] {
            if (heardBy() != shownHeardBy_) scheduleSync();
        });
    }
    addMore(more_);
    // Both kept rows have to exist before the first sync(), which uses them without checking.
    knownWords_ = new KnownWordsRow(services_.defaults, std::move(knownWords));
    buildAddressRow();
    if (services_.dictation) {
        services_.dictation->follow(this, [this] { scheduleSync(); });
        // The microphones as the sound server has them now: read at launch, the list can predate
        // the server's first answer.
        services_.dictation->lookForInputs();
    }
    if (services_.watch)
        connect(services_.watch, &PermissionWatch::changed, this, [this] {
            // The hold key follows a permission that changed while the page is open.
            if (services_.dictation) services_.dictation->applyHotkey();
            scheduleSync();
        });
    // Sent to the local model's address (from setup, the calls page or a search), the person lands
    // in the field itself, not on the row: the address is what they came to type.
    if (services_.settings)
        connect(services_.settings, &SettingsModel::revealRequestChanged, this, [this] {
            const auto& request = services_.settings->revealRequest();
            // Put off to the next turn of the event loop, so it comes after what the reveal itself
            // does in this one.
            if (request && request->anchor == SettingsAnchor::localModel)
                QTimer::singleShot(0, this, [this] { showAddress(); });
        });
    // keepScroll_ is set only for a moment after a rebuild. While the rows are still growing the
    // maximum can be too small for the kept place: with 900 kept and a maximum of 400 the page
    // goes to 400, and once the maximum reaches 1200 it goes to 900. The kept value itself is not
    // lowered, or the last step would be lost. A scroll in progress is left alone.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (keepScroll_ && !isScrolling()) verticalScrollBar()->setValue(std::min(*keepScroll_, maximum));
    });
    // Remembered by name, since the widget itself is gone after the next rebuild. sync() falls
    // back on it when a menu has the keyboard.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now) && !now->accessibleName().isEmpty()) lastFocused_ = now->accessibleName();
    });
    // A permission may have been given while another program was in front, so the hold key is
    // tried again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && services_.dictation) services_.dictation->applyHotkey();
    });
    sync();
    // Only the rows for calls use the listeners, so with call notes off nothing is read until they
    // are switched on.
    if (asksCallListeners_ && services_.defaults && storedBool(*services_.defaults, kCallNotesKey, true))
        readCallListeners();
}

// With call notes off, buildCallRows() returns before it adds knownWords_. That row then has no
// parent and nothing else would delete it.
DictationPane::~DictationPane() {
    // The kept rows are parented to the page only while shown in it.
    if (knownWords_ && !knownWords_->parent()) delete knownWords_;
    if (address_ && !address_->parent()) delete address_;
    // Gives back a hold that no hide event has released.
    if (holding_ && services_.watch) services_.watch->release();
}

std::string DictationPane::displayLocale() const {
    return services_.displayLocale.empty() ? l10n::currentLanguage() : services_.displayLocale;
}

// Gives nothing when there are no speech models, and the hold-key row then has no subtitle.
std::optional<std::string> DictationPane::heardBy() const {
    if (!services_.speechModels) return std::nullopt;
    return SpeechModelCatalog::heardBy(services_.speechModels->view().inUse);
}

// Gathers several changes into one rebuild. Picking a hold key can change the key and the switch
// and then call this as well, yet the rows are made once. The delay also lets a menu or toggle
// finish its signal before its row is removed. A direct sync() clears the flag, and the queued
// call then finds nothing to do.
void DictationPane::scheduleSync() {
    if (syncPending_) return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (syncPending_) sync();
    });
}

// Notes the focus and the scroll position, empties both boxes, fills them from one copy of the
// state and then puts focus and position back. Without dictation or defaults it leaves the page as
// it is. The pending flag is cleared first, so a change that arrives during the rebuild can ask
// for another one.
void DictationPane::sync() {
    syncPending_ = false;
    if (!services_.dictation || !services_.defaults) return;
    // The keyboard goes back to the control of the same name once the rows are made again.
    // A menu that just closed may still hold the keyboard: then the control it came from had it.
    QString focusedName;
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        focusedName = focused->accessibleName();
    else if (!focused || qobject_cast<QMenu*>(focused) || qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        focusedName = lastFocused_;
    // The rows are made anew under the reader's eyes: the page stays where it was scrolled to.
    // Until the new rows are laid out the boxes keep their height, so the scroll range never
    // shrinks under the place shown; once they are, the place is set again.
    const int scrolled = verticalScrollBar()->value();
    main_->setMinimumHeight(main_->height());
    // Closed options take no height, so there is nothing to hold open.
    more_->setMinimumHeight(more_->isVisible() ? more_->height() : 0);
    const VoicePageState state = services_.dictation->state();
    // The speech models' follower compares against this value and asks for a rebuild only when the
    // name differs.
    shownHeardBy_ = heardBy();
    // Hiding the focused control's row would hand the keyboard down the window's chain (to the
    // window's first control, far above): the page holds it while its rows are made anew.
    if (focused && isAncestorOf(focused) && !knownWords_->isAncestorOf(focused) && !address_->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
    // Each kept row is named for the box it sits in. Left out of that list, it would be deleted
    // with the rest while its pointer was still in use.
    clearRows(main_, {knownWords_});
    clearRows(more_, {address_});
    // These point into rows that are about to be deleted. Clearing them leaves null for a row that
    // is not built this time, such as the call language menu with call notes off.
    holdKeyMenu_ = languageMenu_ = microphoneMenu_ = secondaryMenu_ = callLanguageMenu_ = nullptr;
    howToTidy_ = needsModel_ = notesOnline_ = permissionsHeader_ = nullptr;
    buildMain(static_cast<QVBoxLayout*>(main_->layout()), state);
    buildMore(static_cast<QVBoxLayout*>(more_->layout()), state);
    // The new rows take their heights over a few passes (wrapped lines); each time the range
    // changes within that moment the place is set again.
    keepScroll_ = scrolled;
    // The number tells the rebuilds apart. With one at 0 ms and the next at 200 ms, the first
    // timer fires at 300 ms, sees a newer number and leaves the kept place alone; the second
    // clears it at 500 ms.
    ++keepSerial_;
    QTimer::singleShot(0, this, [this] {
        main_->setMinimumHeight(0);
        more_->setMinimumHeight(0);
    });
    QTimer::singleShot(300, this, [this, serial = keepSerial_] {
        if (serial == keepSerial_) keepScroll_.reset();
    });
    // An open instructions sheet shows the same model, so it is brought up to date along with the
    // rows.
    if (sheet_) sheet_->sync();
    // New rows show only once the event loop runs (a layout shows what it is given then): the
    // control that takes the keyboard back must show now.
    for (QWidget* box : {main_, more_}) {
        auto* rows = box->layout();
        // A widget that was shown or hidden on purpose is passed over, so this does not bring back
        // one that was meant to stay hidden.
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget* widget = rows->itemAt(i)->widget();
                widget && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
    }
    // The name alone is not enough. The "Language" row and the menu in it share a name, and the
    // focus policy picks the one the Tab key can reach. The old control may still be a child
    // waiting for deletion, but clearRows() hid its row, so the visibility test rules it out. The
    // first match takes the keyboard.
    if (!focusedName.isEmpty())
        for (QWidget* widget : findChildren<QWidget*>())
            if (widget->accessibleName() == focusedName && (widget->focusPolicy() & Qt::TabFocus) &&
                widget->isVisibleTo(this)) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
}

// Holds the watch only while the page is shown. holding_ keeps the count at one, however many show
// events come in a row.
void DictationPane::showEvent(QShowEvent* event) {
    if (!holding_ && services_.watch) {
        holding_ = true;
        services_.watch->hold();
    }
    LookPage::showEvent(event);
}

void DictationPane::hideEvent(QHideEvent* event) {
    if (holding_ && services_.watch) {
        holding_ = false;
        services_.watch->release();
    }
    LookPage::hideEvent(event);
}

// For toggles in the rows: the rebuild is only scheduled, because the toggle that calls this is
// replaced by it.
void DictationPane::setStoredBool(std::string_view key, bool on) {
    services_.defaults->set(key, on);
    scheduleSync();
}

// `state` is the copy this rebuild draws from. The handlers do not capture it: they ask the model
// again, as it may have moved on by the time they run.
void DictationPane::buildMain(QVBoxLayout* rows, const VoicePageState& state) {
    const std::string locale = displayLocale();

    // Hold to dictate: choosing a key also switches dictation on.
    holdKeyMenu_ =
        choiceMenu(VoicePageRules::holdKeyMenuValue(state.isEnabled, state.holdKey), l10n::tr("Hold to dictate"));
    const auto checked = VoicePageRules::checkedHoldKey(state.isEnabled, state.holdKey);
    // nullopt stands for "Off". The rules answer with up to two changes, and one they leave unset
    // is not written. The state is read at the click, so the decision does not rest on what was
    // true when the menu was built.
    auto pick = [this](std::optional<HoldKey> item) {
        const VoicePageState now = services_.dictation->state();
        const auto choice = VoicePageRules::choose(item, now.isEnabled, now.holdKey);
        if (choice.setKey) services_.dictation->setHoldKey(*choice.setKey);
        if (choice.setEnabled) services_.dictation->setEnabled(*choice.setEnabled);
        scheduleSync();
    };
    for (HoldKey key : VoicePageRules::holdKeysOffered()) {
        QAction* action = holdKeyMenu_->addChoice(qs(holdkey::displayName(key)), checked == key);
        connect(action, &QAction::triggered, this, [pick, key] { pick(key); });
    }
    holdKeyMenu_->menu()->addSeparator();
    // Ticked exactly when no key is.
    QAction* off = holdKeyMenu_->addChoice(qs(l10n::tr("Off")), !checked.has_value());
    connect(off, &QAction::triggered, this, [pick] { pick(std::nullopt); });
    auto* keyRow = titledRow(l10n::tr("Hold to dictate"), shownHeardBy_, holdKeyMenu_);
    rows->addWidget(keyRow);
    // Registered again on each rebuild, since the row known under this anchor before is being
    // deleted.
    registerAnchor(SettingsAnchor::holdToDictate, keyRow);

    // Language.
    const std::vector<std::string> ids = VoicePageRules::localeIDs(state.availableLocales);
    // An empty identifier means that dictation follows the system. The chip then shows the
    // system's own language, while the tick stands at "Follow the system": with nothing stored and
    // a system locale of de_DE, the chip has the label for de_DE.
    const std::string shownLocale = state.localeIdentifier.empty() ? state.systemLocale : state.localeIdentifier;
    languageMenu_ = choiceMenu(VoicePageRules::languageLabel(shownLocale, locale), l10n::tr("Language"));
    QAction* follow = languageMenu_->addChoice(qs(l10n::tr("Follow the system")), state.localeIdentifier.empty());
    connect(follow, &QAction::triggered, this, [this] {
        services_.dictation->setLocaleIdentifier({});
        scheduleSync();
    });
    // No line is drawn when no language would stand under it.
    if (!ids.empty()) languageMenu_->menu()->addSeparator();
    for (const std::string& id : ids) {
        QAction* action =
            languageMenu_->addChoice(qs(VoicePageRules::languageLabel(id, locale)), state.localeIdentifier == id);
        connect(action, &QAction::triggered, this, [this, id] {
            services_.dictation->setLocaleIdentifier(id);
            scheduleSync();
        });
    }
    auto* languageRow = titledRow(l10n::tr("Language"), std::nullopt, languageMenu_);
    // With dictation off the choice is still shown but cannot be changed.
    languageRow->setEnabled(state.isEnabled);
    rows->addWidget(languageRow);
    registerAnchor(SettingsAnchor::language, languageRow);

    // Call notes.
    buildCallRows(rows, state);

    // Tidying up.
    auto* tidy = new LookToggleRow(qs(l10n::tr("Tidy up what I said")),
                                   qs(l10n::tr("Removes “um”s and fixes punctuation, on this computer")),
                                   state.cleansTranscript);
    tidy->setAccessibleName(tidy->title());
    connect(tidy, &LookToggleRow::toggled, this, [this](bool on) {
        services_.dictation->setCleansTranscript(on);
        scheduleSync();
    });
    rows->addWidget(tidy);
    registerAnchor(SettingsAnchor::cleanup, tidy);
    // What follows the toggle is either a row, a card or nothing. The row gets a button only when
    // the rules say that an address has to be set; otherwise it stands without a control.
    const auto follows = VoicePageRules::tidyFollow(state.cleanupAvailability, state.cleansTranscript);
    if (follows.kind == VoicePageRules::TidyFollow::Kind::needsModelRow) {
        QWidget* trailing = nullptr;
        if (follows.opensSettings) {
            // Nothing here switches on: the person types an address, and the button takes them there.
            auto* set = actionButton(l10n::tr("Set the Address"), false, this, [this] { showAddress(); });
            // Replaces the name actionButton() took from the title, so the control tells which
            // address is meant when it is read out alone.
            set->setAccessibleName(qs(l10n::tr("Set the local model's address")));
            trailing = set;
        }
        needsModel_ = titledRow(l10n::tr("Needs the local model"), follows.text, trailing);
        rows->addWidget(needsModel_);
    } else if (follows.kind == VoicePageRules::TidyFollow::Kind::card) {
        rows->addWidget(needsCard(follows.text));
    }

    auto* music = new LookToggleRow(qs(l10n::tr("Pause music while I talk")), std::nullopt, state.pausesMusic);
    music->setAccessibleName(music->title());
    connect(music, &LookToggleRow::toggled, this, [this](bool on) {
        services_.dictation->setPausesMusic(on);
        scheduleSync();
    });
    rows->addWidget(music);
    registerAnchor(SettingsAnchor::pauseMusic, music);

    // The permissions are listed only while dictation is on.
    if (state.isEnabled) buildPermissions(rows, state);
}

// Adds the call-notes toggle and, when it is on, the rows that depend on it. The early return
// therefore also leaves knownWords_ out of the page, without a parent.
void DictationPane::buildCallRows(QVBoxLayout* rows, const VoicePageState& state) {
    DefaultsStore& defaults = *services_.defaults;
    const std::string locale = displayLocale();
    const bool callNotesOn = storedBool(defaults, kCallNotesKey, true);
    // The first switch counts as on when nothing is stored. The person's own choice is passed on
    // as an optional, so the rules can tell no choice from a refusal.
    const auto online = VoicePageRules::onlineRoute(storedBool(defaults, OnlineNotesSetting::hiddenSwitchKey, true),
                                                    services_.hasNotesService,
                                                    storedOptionalBool(defaults, OnlineNotesSetting::defaultsKey));
    const NotesPlace place = VoicePageRules::notesPlace(online, state.cleanupAvailability, state.modelAddressIsLocal);

    std::string callNotesLine = VoicePageRules::callNotesSubtitle(place);
    // The model's name joins the subtitle only when it is known.
    if (shownHeardBy_) callNotesLine += " · " + *shownHeardBy_;
    auto* callNotes = new LookToggleRow(qs(l10n::tr("Call notes")), qs(callNotesLine), callNotesOn);
    callNotes->setAccessibleName(callNotes->title());
    connect(callNotes, &LookToggleRow::toggled, this, [this](bool on) {
        setStoredBool(kCallNotesKey, on);
        // The constructor skips this reading when call notes are off, so switching them on has to
        // start it.
        if (on && asksCallListeners_) readCallListeners();
    });
    rows->addWidget(callNotes);
    registerAnchor(SettingsAnchor::callNotes, callNotes);
    if (!callNotesOn) return;

    // The language on calls.
    const std::string callLocale = storedText(defaults, CallLanguage::primaryKey);
    // Until the listeners have been read, callListeners_ is what the constructor started with. The
    // answer schedules a rebuild, and this list is then worked out again.
    const std::vector<std::string> callIDs = VoicePageRules::callLocaleIDs(
        VoicePageRules::localeIDs(state.availableLocales), callListeners_.speech, callListeners_.dictation);
    callLanguageMenu_ =
        choiceMenu(VoicePageRules::callLanguageMenuValue(callLocale, locale), l10n::tr("Language on calls"));
    QAction* same = callLanguageMenu_->addChoice(qs(l10n::tr("Same as dictation")), callLocale.empty());
    connect(same, &QAction::triggered, this, [this] {
        // Stores an empty text instead of removing the key; both read back as "Same as dictation".
        services_.defaults->set(CallLanguage::primaryKey, std::string());
        scheduleSync();
    });
    if (!callIDs.empty()) callLanguageMenu_->menu()->addSeparator();
    for (const std::string& id : callIDs) {
        QAction* action = callLanguageMenu_->addChoice(
            qs(VoicePageRules::callLanguageName(id, locale, callListeners_.speech, callListeners_.dictation,
                                                callListeners_.installedDictation)),
            callLocale == id);
        connect(action, &QAction::triggered, this, [this, id] {
            // Compared before the new value is stored, as afterwards the two would be equal.
            // Picking the ticked language again thus prepares nothing.
            const bool changed = storedText(*services_.defaults, CallLanguage::primaryKey) != id;
            services_.defaults->set(CallLanguage::primaryKey, id);
            if (changed) prepareCallModel(id);
            scheduleSync();
        });
    }
    auto* callLanguage =
        titledRow(l10n::tr("Language on calls"), l10n::tr("What call notes listen for"), callLanguageMenu_);
    rows->addWidget(callLanguage);
    registerAnchor(SettingsAnchor::callLanguages, callLanguage);

    auto* pastCalls = titledRow(l10n::tr("Past calls"), l10n::tr("Every call's notes and transcript, on this computer"),
                                actionButton(l10n::tr("Open past calls"), false, this, [this] { openPastCalls(); }));
    rows->addWidget(pastCalls);
    registerAnchor(SettingsAnchor::pastCalls, pastCalls);

    if (VoicePageRules::offersNotesOnline(online)) {
        auto* toggle = new LookToggleRow(
            qs(std::string(OnlineNotesSetting::title)),
            qs(l10n::tr("When a call ends, its transcript goes through the online notes service to the language "
                        "model it uses, to write better notes. Neither keeps it, and it is not used to train models. "
                        "Switched off, or without internet, notes are written on this computer.")),
            online.settingOn);
        toggle->setAccessibleName(qs(std::string(OnlineNotesSetting::title)));
        // From the first switch on a boolean is stored, and the rules get the person's choice in
        // place of nullopt.
        connect(toggle, &LookToggleRow::toggled, this,
                [this](bool on) { setStoredBool(OnlineNotesSetting::defaultsKey, on); });
        notesOnline_ = toggle;
        rows->addWidget(toggle);
        registerAnchor(SettingsAnchor::notesOnline, toggle);
    }

    rows->addWidget(knownWords_);
    // clearRows() hid this row on purpose, and the loop in sync() passes over widgets hidden that
    // way. Without this call the row would stay invisible after the first rebuild.
    knownWords_->show();
    registerAnchor(SettingsAnchor::knownWords, knownWords_);

    // Telling voices apart.
    const bool voicesOn = storedBool(defaults, kVoicesKey, true);
    const std::string title = l10n::tr("Tell voices apart");
    auto* voices = new LookToggleRow(qs(title), qs(VoicePageRules::callVoicesLine()), voicesOn);
    voices->setAccessibleName(qs(title));
    connect(voices, &LookToggleRow::toggled, this, [this](bool on) { setStoredBool(kVoicesKey, on); });
    rows->addWidget(voices);
    registerAnchor(SettingsAnchor::tellVoicesApart, voices);
    // With voices off there is no line about the feature, so this return has to stay ahead of the
    // last row.
    if (!voicesOn) return;
    rows->addWidget(titledRow(l10n::tr("Voice feature"), VoicePageRules::callVoicesFeatureLine(), nullptr));
}

// The plan says which rows are needed, and the header counts what is missing, with 0 showing as
// good. statusCard may be set only when there is a status message, because the card at the end
// reads it directly; the rules are told whether there is one.
void DictationPane::buildPermissions(QVBoxLayout* rows, const VoicePageState& state) {
    const auto plan =
        VoicePageRules::permissionRows(state.readiness, state.holdKeyFault, state.statusMessage.has_value());
    auto* status = new LookStatus(plan.missing == 0, qs(VoicePageRules::permissionsHeader(plan.missing)));
    permissionsHeader_ = titledRow(l10n::tr("Permissions"), std::nullopt, status);
    rows->addWidget(permissionsHeader_);
    // The Permissions page's sentence once Allow was pressed on a permission the desktop provides.
    const std::string lookedAgain =
        l10n::tr("Corvane looked again — this page ticks it within a second once the desktop offers it.");
    if (plan.microphoneRow) {
        rows->addWidget(titledRow(l10n::tr("Microphone"), l10n::tr("So it can hear you"),
                                  actionButton(l10n::tr("Allow"), true, this, [this] { requestMicrophone(); })));
        // Shown when Allow was pressed and the row is still here after the rebuild. Once the
        // permission is found the row goes, and the note goes with it.
        if (triedMicrophone_) rows->addWidget(new LookNote(qs(lookedAgain)));
    }
    if (plan.keyboardRow) {
        QWidget* trailing = nullptr;
        // A permission that is on but not working gets a status in place of the button. The note
        // below is then left out as well, even if Allow was pressed earlier.
        if (plan.keyboardNotWorking)
            trailing = new LookStatus(false, qs(l10n::tr("On, but not working")));
        else
            trailing = actionButton(l10n::tr("Allow"), true, this, [this] { requestInputMonitoring(); });
        rows->addWidget(titledRow(l10n::tr("Keyboard events (XInput 2)"),
                                  l10n::tr("So it notices the key. Without it, holding it does nothing"), trailing));
        if (triedRequesting_ && !plan.keyboardNotWorking) rows->addWidget(new LookNote(qs(lookedAgain)));
    }
    if (plan.accessibilityRow) {
        rows->addWidget(titledRow(l10n::tr("Synthetic input (XTest)"),
                                  l10n::tr("So it can type. Until then your words go to the clipboard"),
                                  actionButton(l10n::tr("Allow"), true, this, [this] { requestAccessibility(); })));
        if (triedAccessibility_) rows->addWidget(new LookNote(qs(lookedAgain)));
    }
    if (plan.statusCard) rows->addWidget(needsCard(*state.statusMessage));
}

// Fills the part under "More options" in the same way as buildMain(). The last rows differ: the
// address row is a kept one, so its contents are updated in place.
void DictationPane::buildMore(QVBoxLayout* rows, const VoicePageState& state) {
    DefaultsStore& defaults = *services_.defaults;
    const std::string locale = displayLocale();

    // Microphone.
    rows->addWidget(new LookGroupLabel(qs(l10n::tr("Microphone"))));
    microphoneMenu_ =
        choiceMenu(VoicePageRules::microphoneName(state.inputDeviceUID, state.availableInputs), l10n::tr("Microphone"));
    // An empty UID stands for the system's own choice of microphone.
    QAction* systemDefault = microphoneMenu_->addChoice(qs(l10n::tr("System default")), state.inputDeviceUID.empty());
    connect(systemDefault, &QAction::triggered, this, [this] {
        services_.dictation->setInputDeviceUID({});
        scheduleSync();
    });
    for (const AudioInputDevice& device : state.availableInputs) {
        QAction* action = microphoneMenu_->addChoice(qs(device.name), state.inputDeviceUID == device.uid);
        // Copied for the handler, which runs long after `device` and the state it belongs to are
        // gone.
        const std::string uid = device.uid;
        connect(action, &QAction::triggered, this, [this, uid] {
            services_.dictation->setInputDeviceUID(uid);
            scheduleSync();
        });
    }
    microphoneMenu_->menu()->addSeparator();
    // A command and not a choice, so it is added to the menu directly and never carries a tick.
    QAction* again = microphoneMenu_->menu()->addAction(qs(l10n::tr("Look for microphones again")));
    connect(again, &QAction::triggered, this, [this] {
        services_.dictation->lookForInputs();
        scheduleSync();
    });
    auto* microphone = titledRow(l10n::tr("Microphone"), std::nullopt, microphoneMenu_);
    microphone->setEnabled(state.isEnabled);
    rows->addWidget(microphone);
    registerAnchor(SettingsAnchor::microphoneInput, microphone);
    // The menu goes on showing the person's pick; the card tells that another microphone is in use
    // for now.
    if (VoicePageRules::showsUnplugged(state.inputResolution))
        rows->addWidget(needsCard(l10n::tr("The microphone you picked isn't connected — using the system default.")));
    rows->addWidget(
        new LookNote(qs(l10n::tr("Worth setting if you have more than one. This computer may pick one you "
                                 "didn't mean, like a Bluetooth headset in another room."))));

    // Language.
    rows->addWidget(new LookGroupLabel(qs(l10n::tr("Language"))));
    const std::vector<std::string> ids = VoicePageRules::localeIDs(state.availableLocales);
    secondaryMenu_ = choiceMenu(VoicePageRules::secondaryMenuValue(state.secondaryLocaleIdentifier, locale),
                                l10n::tr("Also listen for"));
    // Empty means that no second language is listened for.
    QAction* nothing = secondaryMenu_->addChoice(qs(l10n::tr("Nothing else")), state.secondaryLocaleIdentifier.empty());
    connect(nothing, &QAction::triggered, this, [this] {
        services_.dictation->setSecondaryLocaleIdentifier({});
        scheduleSync();
    });
    if (!ids.empty()) secondaryMenu_->menu()->addSeparator();
    for (const std::string& id : ids) {
        QAction* action = secondaryMenu_->addChoice(qs(VoicePageRules::languageLabel(id, locale)),
                                                    state.secondaryLocaleIdentifier == id);
        connect(action, &QAction::triggered, this, [this, id] {
            services_.dictation->setSecondaryLocaleIdentifier(id);
            scheduleSync();
        });
    }
    auto* secondary = titledRow(l10n::tr("Also listen for"), std::nullopt, secondaryMenu_);
    secondary->setEnabled(state.isEnabled);
    rows->addWidget(secondary);
    rows->addWidget(new LookNote(qs(VoicePageRules::localeNote(state.localeIdentifier, state.systemLocale, locale))));
    rows->addWidget(new LookNote(qs(l10n::tr(
        "For when you switch between two languages as you speak. Corvane listens for both and types whichever it "
        "understood better. Dictation takes a moment longer, and this computer downloads the language the first time "
        "you pick it."))));
    if (storedBool(defaults, kCallNotesKey, true)) {
        const std::string callLocale = storedText(defaults, CallLanguage::primaryKey);
        const std::string callSecondary = storedText(defaults, CallLanguage::secondaryKey);
        // A second call language is offered only when a first one has been chosen for calls. With
        // "Same as dictation" the menu is left out, while the note on call languages further down
        // still appears.
        if (!callLocale.empty()) {
            const std::vector<std::string> callIDs =
                VoicePageRules::callLocaleIDs(ids, callListeners_.speech, callListeners_.dictation);
            auto* menu = choiceMenu(VoicePageRules::callSecondaryMenuValue(callSecondary, locale),
                                    l10n::tr("Also listen for on calls"));
            QAction* none = menu->addChoice(qs(l10n::tr("Nothing else")), callSecondary.empty());
            connect(none, &QAction::triggered, this, [this] {
                services_.defaults->set(CallLanguage::secondaryKey, std::string());
                scheduleSync();
            });
            if (!callIDs.empty()) menu->menu()->addSeparator();
            for (const std::string& id : callIDs) {
                QAction* action = menu->addChoice(
                    qs(VoicePageRules::callLanguageName(id, locale, callListeners_.speech, callListeners_.dictation,
                                                        callListeners_.installedDictation)),
                    callSecondary == id);
                connect(action, &QAction::triggered, this, [this, id] {
                    // As with the first call language, the comparison has to come before the
                    // store.
                    const bool changed = storedText(*services_.defaults, CallLanguage::secondaryKey) != id;
                    services_.defaults->set(CallLanguage::secondaryKey, id);
                    if (changed) prepareCallModel(id);
                    scheduleSync();
                });
            }
            rows->addWidget(titledRow(l10n::tr("Also listen for on calls"), std::nullopt, menu));
        }
        // The local model is asked in the call's own language: unless told otherwise, it reads them all.
        const std::function<bool(const std::string&)> reads =
            services_.modelReads ? services_.modelReads : [](const std::string&) { return true; };
        rows->addWidget(new LookNote(qs(VoicePageRules::callLanguageNote(callLocale, callSecondary, locale,
                                                                         state.modelAvailability.isReady(), reads))));
    }

    // Tidying.
    rows->addWidget(new LookGroupLabel(qs(l10n::tr("Tidying"))));
    // When the row is left out, howToTidy_ keeps the null that sync() gave it.
    if (VoicePageRules::showsHowToTidy(state.cleansTranscript, state.cleanupAvailability)) {
        howToTidy_ = titledRow(l10n::tr("How to tidy"), VoicePageRules::howToTidySubtitle(state.cleanupInstructions),
                               actionButton(l10n::tr("Edit…"), false, this, [this] { editInstructions(); }));
        rows->addWidget(howToTidy_);
    }
    rows->addWidget(new LookNote(qs(l10n::tr(
        "Removes filler words, collapses self-corrections and fixes punctuation with the local model on this "
        "computer, so nothing is sent anywhere. It adds a beat before the text appears, and types what you said "
        "as-is whenever the model is unavailable or returns something it shouldn't."))));

    // The local model.
    rows->addWidget(new LookGroupLabel(qs(l10n::tr("Local model"))));
    // A refused address stays in the field to be mended; the stored one stays as it was.
    if (!addressField_->hasFocus() && !addressRefused_) addressField_->setText(qs(state.modelAddress));
    // The status sits inside the kept address row, which clearRows() does not take apart. It has
    // to be removed by hand, or each rebuild would add one more beside the field.
    if (addressStatus_) {
        addressStatus_->hide();
        addressStatus_->deleteLater();
        addressStatus_ = nullptr;
    }
    const auto status =
        VoicePageRules::modelStatus(state.modelAddress, state.modelAddressIsLocal, state.modelAvailability);
    if (status) {
        addressStatus_ = new LookStatus(status->ok, qs(status->text), addressTrailing_);
        // Position 0 puts the status to the left of the field.
        static_cast<QHBoxLayout*>(addressTrailing_->layout())->insertWidget(0, addressStatus_, 0, Qt::AlignVCenter);
    }
    // Once the server answers, the line under the address names the model it will use; a refusal
    // takes that line while it stands.
    const auto serverLine = VoicePageRules::serverModelLine(state.serverModel, state.modelAvailability);
    // The same line serves two purposes: the reason for a refusal, or the model the server uses.
    // While an address is refused, neither its text nor its visibility may be touched here.
    if (!addressRefused_) {
        address_->subtitleLabel()->setText(serverLine ? qs(*serverLine) : QString());
        address_->subtitleLabel()->setVisible(serverLine.has_value());
    }
    // The field is heard with what is said beside and under it.
    if (!addressRefused_) {
        QString said = status ? qs(status->text) : QString();
        // Joined as sentences: a status "A" and a server line "B" are read as "A. B", and with
        // only one of them no full stop is added.
        if (serverLine) said += (said.isEmpty() ? QString() : QStringLiteral(". ")) + qs(*serverLine);
        addressField_->setAccessibleDescription(said);
    }
    rows->addWidget(address_);
    // Needed for the same reason as with the known-words row: it was hidden on purpose when the
    // box was emptied.
    address_->show();
    registerAnchor(SettingsAnchor::localModel, address_);
    rows->addWidget(new LookNote(qs(
        l10n::tr("Tidying up and call notes use a model server you run on this computer, such as llama.cpp's server or "
                 "Ollama, at this address. Nothing is sent anywhere else."))));

    // Advanced.
    auto* advanced = new AdvancedSwitch(defaults);
    connect(advanced->row(), &LookToggleRow::toggled, this, [this] { scheduleSync(); });
    rows->addWidget(advanced);
    // The last transcript is shown only with the advanced switch on and once there is one.
    if (AdvancedSwitch::isOn(defaults) && state.lastTranscript) {
        auto* box = new LookRowBox;
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        lines->addWidget(new LookText(qs(l10n::tr("Last dictation")), 12, QFont::Normal, Theme::textPrimary(), box));
        auto* transcript = new LookText(qs(*state.lastTranscript), 11.5, QFont::Normal, Theme::textSecondary(), box);
        transcript->setWrapping();
        // Selectable by mouse and keyboard, so the text can be copied out of the page.
        transcript->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lines->addWidget(transcript);
        lines->addWidget(new LookText(qs(l10n::tr("Kept so a transcript is never lost to a permission problem.")), 11,
                                      QFont::Normal, Theme::textTertiary(), box));
        rows->addWidget(box);
    }
}

// Runs once, from the constructor. The row then lives as long as the page, so an address half
// typed survives the rebuilds. buildMore() puts the row in place and updates its status and second
// line.
void DictationPane::buildAddressRow() {
    addressTrailing_ = new QWidget;
    auto* line = new QHBoxLayout(addressTrailing_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    addressField_ = new QLineEdit(addressTrailing_);
    addressField_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8080"));
    addressField_->setAccessibleName(qs(l10n::tr("Local model address")));
    addressField_->setFixedWidth(200);
    addressField_->setFont(Theme::scaledFont(11.5));
    QPalette palette = addressField_->palette();
    palette.setColor(QPalette::Base, Theme::rowFill());
    palette.setColor(QPalette::Text, Theme::textPrimary());
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    addressField_->setPalette(palette);
    line->addWidget(addressField_, 0, Qt::AlignVCenter);
    // Qt sends this on Return and also when the field loses the keyboard, so it often comes with
    // nothing changed.
    connect(addressField_, &QLineEdit::editingFinished, this, [this] {
        if (!services_.dictation) return;
        const auto verdict = LocalModelAddress::check(addressField_->text().toStdString());
        if (!verdict.accepted) {
            // Refused at once and never stored: the requests would go wherever it points.
            showAddressRefusal(verdict.refusal.value_or(std::string()));
            return;
        }
        // Comes before the comparison below. If a refused address is changed back to the stored
        // one, nothing has to be stored, but the refusal must still go.
        showAddressRefusal(std::nullopt);
        // No address counts as an empty text here, so a check that gives none for a model that has
        // none stops at this line.
        if (verdict.stored.value_or(std::string()) == services_.dictation->state().modelAddress) return;
        services_.dictation->setModelAddress(verdict.stored);
        scheduleSync();
    });
    // The row's second line says why an address was refused, and is hidden otherwise.
    address_ = titledRow(l10n::tr("Address"), std::string(), addressTrailing_);
    address_->subtitleLabel()->hide();
}

// addressRefused_ is what protects the person's text: while it is set, buildMore() leaves the
// field, the second line and the spoken description as they are. Passing nullopt lifts the refusal
// and hides the line. The description is then filled in by the next rebuild.
void DictationPane::showAddressRefusal(std::optional<std::string> refusal) {
    addressRefused_ = refusal.has_value();
    LookText* line = address_->subtitleLabel();
    line->setText(refusal ? qs(*refusal) : QString());
    line->setVisible(addressRefused_);
    if (refusal) addressField_->setAccessibleDescription(qs(*refusal));
}

// The flag decides, not the text, because without a refusal the same label can hold the line about
// the server's model.
std::optional<QString> DictationPane::addressRefusal() const {
    if (!addressRefused_) return std::nullopt;
    return address_->subtitleLabel()->text();
}

// Lists the rows as they stand on the page, the main box before the one under "More options". The
// known-words row is given its title here. Other widgets that are not a LookRow are passed over,
// and the speech model rows lie outside both boxes.
std::vector<std::string> DictationPane::rowTitles() const {
    std::vector<std::string> titles;
    for (QWidget* box : {main_, more_}) {
        auto* rows = box->layout();
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* widget = rows->itemAt(i)->widget();
            if (auto* row = qobject_cast<LookRow*>(widget))
                titles.push_back(row->title().toStdString());
            else if (widget == knownWords_)
                titles.push_back(l10n::tr("Words to know"));
        }
    }
    return titles;
}

// One sheet at a time. open() returns at once, so the page goes on rebuilding behind the sheet and
// sync() keeps the two in step. The sheet stores its text itself, so no callback is passed, and it
// deletes itself when closed.
void DictationPane::editInstructions() {
    if (sheet_ || !services_.dictation) return;
    sheet_ = new CleanupInstructionsSheet(*services_.dictation, {}, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

void DictationPane::openPastCalls() {
    if (services_.settings && services_.settings->onOpenPastCalls) services_.settings->onOpenPastCalls();
}

void DictationPane::showAddress() {
    // The button stands on this page, so the field is opened and brought into view here: a reveal
    // through the settings would scroll before the opened part has its height, and land on its
    // "More options" far above the field.
    setMoreOptionsOpen(true);
    // Drops the place kept by the last rebuild, or the next change of the scroll range would pull
    // the page away from the field again. The new number makes that rebuild's timer do nothing.
    keepScroll_.reset();
    ++keepSerial_;
    addressField_->setFocus(Qt::OtherFocusReason);
    bringAddressIntoView();
    // The opened rows take their heights over a few passes (wrapped lines): once more after them.
    QTimer::singleShot(0, this, [this] { bringAddressIntoView(); });
}

void DictationPane::landedOn(SettingsAnchor anchor) {
    // The window cleared the keyboard as it opened; the landing comes after that.
    if (anchor == SettingsAnchor::localModel) showAddress();
}

// Forces the layouts to settle now, since the field has no reliable position before that and the
// page would scroll to the wrong place. The margins leave 16 pixels at the sides and 48 above and
// below.
void DictationPane::bringAddressIntoView() {
    widget()->adjustSize();
    if (widget()->layout()) widget()->layout()->activate();
    if (more_->layout()) more_->layout()->activate();
    ensureWidgetVisible(addressField_, 16, 48);
}

// The button exists only in rows that sync() built, and it builds none without dictation, so the
// pointer needs no check here. The flag brings up the note under the row if the permission is
// still missing at the next rebuild.
void DictationPane::requestInputMonitoring() {
    triedRequesting_ = true;
    if (services_.watch) services_.watch->refresh();
    services_.dictation->applyHotkey();
    scheduleSync();
}

// Takes the same steps as for keyboard events, with a flag of its own, so the note appears only
// under the row whose button was pressed.
void DictationPane::requestAccessibility() {
    triedAccessibility_ = true;
    if (services_.watch) services_.watch->refresh();
    services_.dictation->applyHotkey();
    scheduleSync();
}

void DictationPane::requestMicrophone() {
    triedMicrophone_ = true;
    // The answer may come after the page is gone. The rebuild below does not wait for it, so the
    // note shows at once.
    QPointer<DictationPane> self(this);
    services_.dictation->requestMicrophoneAccess([self] {
        if (self) self->scheduleSync();
    });
    scheduleSync();
}

// Does nothing when the listeners were given to the page, when there is no reader, or while an
// answer is still awaited. A call made during that wait is dropped, not queued. The answer
// replaces the listeners as a whole and rebuilds the menus made from them.
void DictationPane::readCallListeners() {
    if (!asksCallListeners_ || !services_.readCallListeners || readingListeners_) return;
    readingListeners_ = true;
    QPointer<DictationPane> self(this);
    services_.readCallListeners(this, [self](CallListeners listeners) {
        if (!self) return;
        self->readingListeners_ = false;
        self->callListeners_ = std::move(listeners);
        self->scheduleSync();
    });
}

// Asks for the language to be made ready for calls. When that succeeds the listeners are read
// again, since the names in the call menus depend on what is installed.
void DictationPane::prepareCallModel(const std::string& identifier) {
    if (identifier.empty() || !services_.prepareCallLanguage) return;
    // Not tied to the page: the language is prepared even when the page has gone.
    QPointer<DictationPane> self(this);
    services_.prepareCallLanguage(identifier, [self](bool found) {
        if (self && found) self->readCallListeners();
    });
}

// `services` is called each time the page is made, not once at registration. Without dictation or
// defaults no page is made and null is returned. The settings pointer is always the model passed
// in, whatever the services held.
void registerVoicePage(SettingsPageViews& pages, std::function<DictationPane::Services()> services) {
    pages.registerView(SettingsPageView::voice, [services](SettingsModel& model, QWidget* parent) -> LookPage* {
        DictationPane::Services made = services ? services() : DictationPane::Services{};
        if (!made.dictation || !made.defaults) return nullptr;
        made.settings = &model;
        // Starts with the further options closed; the two nullopts leave the page to read the call
        // listeners itself and pass no known words on.
        return new DictationPane(std::move(made), false, std::nullopt, std::nullopt, parent);
    });
}

}  // namespace corvane

#include "moc_DictationPane.cpp"
