/*
 * Builds the Clipboard settings page and keeps it in step with the clipboard model. Control runs
 * in a loop: a row's signal calls a setter on the model, the model reports a change, and sync
 * reads the model back into the rows, so the widgets hold no settings of their own. The
 * constructor creates the rows first, then the extra options, and only then runs sync, which
 * expects those widgets to exist. While the page is shown it also holds the permission watch,
 * whose readings decide whether the automatic paste warning appears. Clearing everything and
 * adding an application go through dialogs before the model is touched.
 */
#include "CorvaneApp/Settings/Pages/Clipboard/ClipboardPage.hpp"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "Clipboard/AppDisplayName.hpp"
#include "CorvaneApp/Settings/AppName.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ChipFlow.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Never the raw id: without the list of installed applications, the well-known name or one made
// from the id ("org.gnome.seahorse.Application" is read out as "Passwords and Keys").
std::string appName(const std::string& id, const InstalledApplications* applications) {
    // The chips and the last skipped copy both take their names from here, so one id reads the
    // same in both places. rebuildChips also compares these names to fold duplicates, so a change
    // in naming can change how many chips appear.
    if (applications) return AppName::of(id, *applications);
    const auto& known = AppDisplayName::known();
    if (auto found = known.find(id); found != known.end()) return found->second;
    return AppDisplayName::readable(id);
}

// The count goes in twice, once to choose the singular or plural form and once as the number
// printed, so 1 gives "1 item" and 50 gives "50 items". sync finds the checked menu entry by
// comparing these texts, so the menu labels must come from this function too.
QString itemsText(int count) {
    const auto n = static_cast<long long>(count);
    return qs(l10n::trPlural("%lld item", "%lld items", n, {n}));
}

// One application chip: its name, and for a chip the person added, a button that removes it.
class IgnoredAppChip final : public QWidget {
public:
    // The callback is wired up only for a removable chip; a built-in one gets no button and its
    // callback is never called. The raw id stays reachable as the tooltip.
    IgnoredAppChip(const std::string& id, const std::string& name, bool removable, std::function<void()> onRemove,
                   QWidget* parent)
        : QWidget(parent) {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 3, 8, 3);
        line->setSpacing(4);
        auto* label = new LookText(qs(name), 11.5, QFont::Normal, Theme::textPrimary(), this);
        label->setWordWrap(false);
        line->addWidget(label, 0, Qt::AlignVCenter);
        if (removable) {
            auto* remove = new RemoveButton(this);
            remove->setAccessibleName(qs(l10n::tr("Stop ignoring %@", {name})));
            connect(remove, &QAbstractButton::clicked, this, [onRemove] {
                // Calling an empty std::function throws, so a chip made without a callback ignores
                // the click.
                if (onRemove) onRemove();
            });
            Clickable::attach(remove);
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        setToolTip(qs(id));
        setAccessibleName(qs(removable ? l10n::tr("%@, added by you", {name}) : l10n::tr("%@, built in", {name})));
        // A fixed policy keeps the chip at its size hint, so its width follows the name instead of
        // stretching.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::chipFill());
        // A corner radius of half the height makes the ends full semicircles: a chip 24 pixels
        // high gets a radius of 12.
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    // QAbstractButton supplies the click handling but leaves painting to its subclass, so this
    // class draws the cross itself.
    class RemoveButton final : public QAbstractButton {
    public:
        explicit RemoveButton(QWidget* parent) : QAbstractButton(parent) { setFixedSize(10, 10); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            drawSymbol(painter, "xmark", QRectF(rect()), Theme::textSecondary());
        }
    };
};

}  // namespace

// Rows are added from top to bottom in reading order, each taking its first value from the model.
// The slot for the refused shortcut's card and the permission card are placed here even though
// they may stay hidden.
ClipboardPage::ClipboardPage(Services services, QWidget* parent)
    : LookPage({qs(l10n::tr("Clipboard")),
                qs(l10n::tr("Everything you copy, kept on this computer.")),
                {FeaturePage::clipboardHistory}},
               true, false, {}, parent),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("ClipboardPage"));
    setProblemCardLook(this, ProblemCardLook::settings);
    // The model is dereferenced without a check, here and in the other methods, so the caller must
    // supply it and keep it alive as long as the page. The defaults store is used the same way.
    ClipboardWidgetModel& model = *services_.model;

    record_ = new LookToggleRow(qs(l10n::tr("Record clipboard history")), std::nullopt, model.isEnabled());
    record_->setAccessibleName(record_->title());
    connect(record_, &LookToggleRow::toggled, this, [this](bool on) { services_.model->setEnabled(on); });
    addRow(record_);
    registerAnchor(SettingsAnchor::clipboardHistory, record_);

    keepMenu_ = new LookMenu(itemsText(model.capacity()));
    keepMenu_->setAccessibleName(qs(l10n::tr("Keep")));
    // Each action captures its own count by value, so it picks the right capacity after the loop
    // has ended.
    for (int count : kCapacities) {
        QAction* choice = keepMenu_->addChoice(itemsText(count), count == model.capacity());
        connect(choice, &QAction::triggered, this, [this, count] { pick(count); });
    }
    keep_ = new LookRow(qs(l10n::tr("Keep")), std::nullopt, keepMenu_);
    keep_->setAccessibleName(keep_->title());
    addRow(keep_);

    auto* clearing = new QWidget;
    auto* clearLine = new QHBoxLayout(clearing);
    clearLine->setContentsMargins(0, 0, 0, 0);
    clearLine->setSpacing(6);
    clearUnpinned_ = new LookButton(qs(l10n::tr("Clear unpinned")), {}, clearing);
    clearAll_ = new LookButton(qs(l10n::tr("Clear all")), {}, clearing);
    clearUnpinned_->setAccessibleName(clearUnpinned_->text());
    clearAll_->setAccessibleName(clearAll_->text());
    clearLine->addWidget(clearUnpinned_, 0, Qt::AlignVCenter);
    clearLine->addWidget(clearAll_, 0, Qt::AlignVCenter);
    connect(clearUnpinned_, &QAbstractButton::clicked, this, [this] { services_.model->clearUnpinned(); });
    connect(clearAll_, &QAbstractButton::clicked, this, &ClipboardPage::askToClearAll);
    // The summary goes in as the row's subtitle, which sync rewrites when the model changes; the
    // two clear buttons sit in the same row as its value.
    stored_ = new LookRow(qs(l10n::tr("Stored now")), qs(storedSummary(model.history())), clearing);
    stored_->setAccessibleName(stored_->title());
    addRow(stored_);

    addRow(new LookGroupLabel(qs(l10n::tr("Never remembered"))));
    auto* chipsBox = new LookRowBox;
    auto* chipsColumn = new QVBoxLayout(chipsBox);
    chipsColumn->setContentsMargins(0, 0, 0, 0);
    chips_ = new QWidget(chipsBox);
    // The flow layout installs itself on the widget through its parent argument, and rebuildChips
    // reaches it later through chips_->layout().
    new ChipFlow(6, 6, chips_);
    chipsColumn->addWidget(chips_);
    addRow(chipsBox);

    auto* always = new LookRow(qs(l10n::tr("Always")), std::nullopt,
                               new LookValue(qs(l10n::tr("Anything an app marks private")), false));
    addRow(always);
    registerAnchor(SettingsAnchor::neverRecorded, always);

    skipVendors_ = new LookToggleRow(qs(l10n::tr("Also skip known password managers")),
                                     qs(l10n::tr("For the ones that don't mark copies private")),
                                     model.ignoresPasswordManagerTypes());
    skipVendors_->setAccessibleName(skipVendors_->title());
    connect(skipVendors_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.model->setIgnoresPasswordManagerTypes(on); });
    addRow(skipVendors_);

    // The value starts empty because there may be no skipped copy yet; sync fills it in and shows
    // the row only once the model has one.
    lastSkipValue_ = new LookValue(QString(), false);
    lastSkip_ = new LookRow(qs(l10n::tr("Last copy skipped")), std::nullopt, lastSkipValue_);
    lastSkip_->setAccessibleName(lastSkip_->title());
    addRow(lastSkip_);

    addRow(new LookGroupLabel(qs(l10n::tr("Opening it"))));
    shortcut_ = new LookToggleRow(qs(l10n::tr("Open with a shortcut")), std::nullopt, model.hotkeyEnabled());
    shortcut_->setAccessibleName(shortcut_->title());
    connect(shortcut_, &LookToggleRow::toggled, this, [this](bool on) { services_.model->setHotkeyEnabled(on); });
    addRow(shortcut_);
    registerAnchor(SettingsAnchor::clipboardShortcut, shortcut_);

    recorder_ = new HotkeyRecorder(qs(l10n::tr("Opens clipboard")), model.hotkey());
    recorder_->setAccessibleName(qs(l10n::tr("Opens clipboard")));
    recorder_->setHotkeyCenter(services_.hotkeys);
    connect(recorder_, &HotkeyRecorder::bindingChanged, this,
            [this](const GlobalHotkey::Binding& binding) { services_.model->setHotkey(binding); });
    addRow(recorder_);
    // An empty holder directly below the recorder, so that the card for a refused shortcut can
    // come and go in that place without rows being inserted into the page. sync hides it while it
    // has no card.
    hotkeySlot_ = new QWidget;
    auto* slotColumn = new QVBoxLayout(hotkeySlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    addRow(hotkeySlot_);

    autoPaste_ = new LookToggleRow(qs(l10n::tr("Paste automatically when I pick an item")),
                                   qs(l10n::tr("You paste it yourself")), model.pastesAutomatically());
    autoPaste_->setAccessibleName(autoPaste_->title());
    connect(autoPaste_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.model->setPastesAutomatically(on); });
    addRow(autoPaste_);
    registerAnchor(SettingsAnchor::autoPaste, autoPaste_);

    // This card's sentence never changes, so it is built once and sync only shows or hides it. The
    // shortcut's card carries the model's error text and is rebuilt when that text changes.
    ProblemCard::Fields card;
    card.icon = "exclamationmark.circle";
    card.sentence = l10n::tr("Nothing will paste until Corvane has the synthetic input permission (XTest).");
    card.tone = ProblemCard::Tone::needs;
    card.button = l10n::tr("Open Permissions");
    card.action = [this] {
        if (services_.openAccessibility) services_.openAccessibility();
    };
    accessibilityCard_ = new ProblemCard(std::move(card));
    addRow(accessibilityCard_);

    // This must come before sync, which writes to the notes and the path label created in there
    // without checking them for null.
    buildMoreOptions();

    connect(&model, &ClipboardWidgetModel::changed, this, &ClipboardPage::sync);
    // A permission can change outside the application without the model changing, so each check by
    // the watch also refreshes the page.
    if (services_.watch) connect(services_.watch, &PermissionWatch::checked, this, &ClipboardPage::sync);
    sync();
}

// By the time the base class is destroyed, this class's hideEvent can no longer run, so a page
// destroyed while shown gives back its hold here.
ClipboardPage::~ClipboardPage() {
    if (holding_ && services_.watch) services_.watch->release();
}

void ClipboardPage::showEvent(QShowEvent* event) {
    LookPage::showEvent(event);
    // The flag keeps hold and release in pairs: a second show event without a hide between them
    // takes no second hold, and a hide without a hold releases nothing.
    if (!holding_ && services_.watch) {
        holding_ = true;
        services_.watch->hold();
    }
}

void ClipboardPage::hideEvent(QHideEvent* event) {
    LookPage::hideEvent(event);
    if (holding_ && services_.watch) {
        holding_ = false;
        services_.watch->release();
    }
}

// The notes here are fixed text, except for the two under "Opening it", whose wording depends on
// the current settings.
void ClipboardPage::buildMoreOptions() {
    addMore(new LookGroupLabel(qs(l10n::tr("History"))));
    addMore(
        new LookNote(qs(l10n::tr("With history off, Corvane doesn't look at what you copy, and nothing new is "
                                 "kept. Items already saved stay until you clear them."))));
    addMore(new LookNote(qs(
        l10n::tr("Pinned items survive Clear unpinned. Clear all deletes the saved images too, not just the rows."))));

    keptAtValue_ = new QWidget;
    auto* keptLine = new QHBoxLayout(keptAtValue_);
    keptLine->setContentsMargins(0, 0, 0, 0);
    keptLine->setSpacing(8);
    // The path is read from the store once, when the page is built; sync later changes only
    // whether it is visible.
    keptAtPath_ = new LookText(qs(services_.model->store().displayDirectory()), 11.5, QFont::Normal,
                               Theme::textSecondary(), keptAtValue_);
    keptAtPath_->setMonospaced(true);
    keptAtPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keptLine->addWidget(keptAtPath_, 0, Qt::AlignVCenter);
    auto* reveal = new LookButton(qs(l10n::tr("Show in the file manager")), {}, keptAtValue_);
    reveal->setAccessibleName(reveal->text());
    connect(reveal, &QAbstractButton::clicked, this, &ClipboardPage::revealStorage);
    keptLine->addWidget(reveal, 0, Qt::AlignVCenter);
    keptAt_ = new LookRow(qs(l10n::tr("Kept at")), qs(l10n::tr("A folder on this computer")), keptAtValue_);
    addMore(keptAt_);
    addMore(
        new LookNote(qs(l10n::tr("Only your account on this computer can read it, and it's never synced anywhere."))));

    addMore(new LookGroupLabel(qs(l10n::tr("Never remembered"))));
    addMore(new LookNote(qs(l10n::tr(
        "Password managers and two-factor apps mark what they copy as private. Corvane always respects that, and "
        "there is no setting to turn it off — you can't agree on behalf of the app that marked it."))));
    addMore(new LookNote(qs(l10n::tr(
        "Also skip known password managers covers the ones that don't mark their copies as private — KeePassXC, "
        "Bitwarden, 1Password, Passwords and Keys and KWalletManager."))));

    addMore(new LookGroupLabel(qs(l10n::tr("Opening it"))));
    // Both notes start empty and get their text from the sync call at the end of the constructor.
    offNote_ = new LookNote(QString());
    addMore(offNote_);
    pasteNote_ = new LookNote(QString());
    addMore(pasteNote_);

    auto* advanced = new AdvancedSwitch(*services_.defaults);
    // The advanced switch is kept in the defaults and not in the clipboard model, so its toggle
    // needs its own connection to sync.
    connect(advanced->row(), &LookToggleRow::toggled, this, [this](bool) { sync(); });
    addMore(advanced);
}

// The pinned part is left out when nothing is pinned. With one item that is pinned the result is
// "1 item · 1 pinned": the count is put into words first and then inserted into the longer text.
std::string ClipboardPage::storedSummary(const ClipboardHistory& history) {
    const auto& items = history.items;
    if (items.empty()) return l10n::tr("nothing yet");
    const auto count = static_cast<long long>(items.size());
    const std::string counted = l10n::trPlural("%lld item", "%lld items", count, {count});
    const auto pinned =
        std::count_if(items.begin(), items.end(), [](const ClipboardItem& item) { return item.pinned; });
    if (pinned == 0) return counted;
    return l10n::tr("%@ · %lld pinned", {counted, static_cast<long long>(pinned)});
}

// The reason words its own sentence and calls back for an application's name, which lets this page
// supply the installed applications list.
std::string ClipboardPage::describe(const ClipboardSkipReason& reason, const InstalledApplications* applications) {
    return reason.words([applications](const std::string& id) { return appName(id, applications); });
}

std::optional<std::string> ClipboardPage::appId(const std::filesystem::path& entry,
                                                const InstalledApplications* applications) {
    if (entry.extension() != ".desktop") return std::nullopt;
    // The overloads taking an error code report a path that can't be resolved without throwing.
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(entry, error);
    if (applications) {
        for (const auto& application : applications->all()) {
            std::error_code other;
            // The plain comparison comes first and saves resolving the path when it matches. The
            // second one resolves symbolic links, so an entry picked through a link still finds
            // the application it leads to.
            if (application.desktopFile == entry ||
                std::filesystem::weakly_canonical(application.desktopFile, other) == canonical)
                return application.id;
        }
    }
    // The id the desktop gives an entry: its path below the nearest "applications" folder.
    std::vector<std::string> parts;
    // The walk goes upwards from the file, so the innermost "applications" folder wins. The parent
    // of the root is the root itself, and the comparison with the parent ends the loop there.
    for (auto folder = entry; folder.has_parent_path() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (folder.parent_path().filename() == "applications") {
            std::string id;
            // For /usr/share/applications/kde/foo.desktop the relative parts are "kde" and
            // "foo.desktop", joined as "kde-foo.desktop" and returned as "kde-foo".
            for (const auto& part : entry.lexically_relative(folder.parent_path())) {
                if (!id.empty()) id += '-';
                id += part.string();
            }
            // The extension was checked at the top, so the id is sure to end in the eight
            // characters removed here.
            return id.substr(0, id.size() - std::string(".desktop").size());
        }
    }
    return std::nullopt;
}

std::vector<std::string> ClipboardPage::chipIds() const { return chipIds_; }

// The wanted ids are gathered first, built-in ones before the person's own, and the chips are
// replaced only if that list differs from the one shown.
void ClipboardPage::rebuildChips() {
    ClipboardWidgetModel& model = *services_.model;
    std::vector<std::string> ids;
    if (model.ignoresPasswordManagerTypes()) {
        // The built-in list names some applications by several ids (their package on each
        // system); each shows once, under its first id.
        std::set<std::string> names;
        for (const auto& id : ClipboardClassifier::defaultIgnoredApps())
            if (names.insert(appName(id, services_.applications)).second) ids.push_back(id);
    }
    // Position alone tells the two kinds apart from here on. With 3 built-in ids and 2 added ones,
    // indexes 3 and 4 get a remove button; with the password manager option off this is 0 and
    // every chip can be removed.
    const size_t builtIn = ids.size();
    for (const auto& id : model.extraIgnoredApps()) ids.push_back(id);
    // sync runs on changes that have nothing to do with the chips, and this keeps it from
    // recreating them each time. The layout check matters on the first call: an empty list equals
    // the initial chipIds_, yet the "Add an app…" button still has to be made.
    if (ids == chipIds_ && chips_->layout()->count() > 0) return;
    chipIds_ = ids;
    QLayout* flow = chips_->layout();
    // takeAt hands over the layout item but not the widget in it, so the two are disposed of
    // separately.
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // The rebuild can be started by a click inside one of these chips, so deletion waits
            // for the event loop instead of destroying a button that is still sending its signal.
            // Until then the chip is hidden so it doesn't show beside its replacement.
            widget->deleteLater();
        }
        delete item;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string id = ids[i];
        const bool removable = i >= builtIn;
        QPointer<ClipboardPage> self(this);
        auto* chip = new IgnoredAppChip(
            id, appName(id, services_.applications), removable,
            [self, id] {
                if (self) self->services_.model->stopIgnoringApp(id);
            },
            chips_);
        flow->addWidget(chip);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
    }
    auto* add = new LookButton(qs(l10n::tr("Add an app…")), {}, chips_);
    add->setAccessibleName(add->text());
    connect(add, &QAbstractButton::clicked, this, &ClipboardPage::addApplication);
    flow->addWidget(add);
    add->show();
    // The number of chips may have changed, so the surrounding layout is told to ask for the size
    // again.
    chips_->updateGeometry();
}

// A preview, or a page without a watch, relies on the model's own answer; otherwise the latest
// reading of the watch decides.
bool ClipboardPage::pasteTrusted() const {
    if (services_.model->isPreview() || !services_.watch) return services_.model->pasteTrusted();
    return services_.watch->current().synthesizeInput;
}

// Copies the model's state into the widgets and can be called at any time after construction. It
// runs for model changes, permission checks and the advanced switch.
void ClipboardPage::sync() {
    ClipboardWidgetModel& model = *services_.model;
    const bool on = model.isEnabled();
    record_->setOn(on);
    keepMenu_->setValue(itemsText(model.capacity()));
    // At most one entry matches the current capacity. If the model holds a value outside the
    // choices, such as 300, the menu still displays "300 items" but no entry is checked.
    for (QAction* action : keepMenu_->menu()->actions())
        action->setChecked(action->text() == itemsText(model.capacity()));
    keep_->setEnabled(on);
    const bool nothing = model.history().items.empty();
    if (stored_->subtitleLabel()) stored_->subtitleLabel()->setText(qs(storedSummary(model.history())));
    // The clear buttons depend on there being items and not on recording being on, so saved items
    // can still be cleared after history is switched off.
    clearUnpinned_->setEnabled(!nothing);
    clearAll_->setEnabled(!nothing);
    rebuildChips();
    skipVendors_->setOn(model.ignoresPasswordManagerTypes());
    if (model.lastSkip()) lastSkipValue_->setText(qs(describe(*model.lastSkip(), services_.applications)));
    lastSkip_->setVisible(model.lastSkip().has_value());
    shortcut_->setOn(model.hotkeyEnabled());
    shortcut_->setEnabled(on);
    // A refresh that arrives while the person is pressing a new shortcut must not overwrite the
    // recorder with the old one.
    if (!recorder_->isRecording()) recorder_->setBinding(model.hotkey());
    // The recorder needs both switches: with the shortcut on but history off it is disabled,
    // though it still displays the stored key.
    recorder_->setEnabled(on && model.hotkeyEnabled());

    // The refused shortcut's card, only while history is on.
    const std::optional<std::string> error = on ? model.hotkeyError() : std::nullopt;
    // The card is left alone while the same error persists. Turning history off makes the error
    // empty, which differs from the one shown, so the card goes; turning it back on with the error
    // still present builds a new one.
    if (error != shownHotkeyError_ || (error && !hotkeyCard_)) {
        shownHotkeyError_ = error;
        if (hotkeyCard_) {
            hotkeyCard_->hide();
            hotkeyCard_->deleteLater();
            // This is a plain pointer that deleteLater doesn't reset, and both the slot's
            // visibility below and the next refresh test it.
            hotkeyCard_ = nullptr;
        }
        if (error) {
            ProblemCard::Fields fields;
            fields.icon = "exclamationmark.circle";
            fields.sentence = *error;
            fields.tone = ProblemCard::Tone::needs;
            hotkeyCard_ = new ProblemCard(std::move(fields), hotkeySlot_);
            hotkeySlot_->layout()->addWidget(hotkeyCard_);
            hotkeyCard_->show();
        }
    }
    hotkeySlot_->setVisible(hotkeyCard_ != nullptr);

    autoPaste_->setOn(model.pastesAutomatically());
    if (autoPaste_->subtitleLabel())
        autoPaste_->subtitleLabel()->setText(qs(model.pastesAutomatically()
                                                    ? l10n::tr("Types Ctrl+V into the app in front")
                                                    : l10n::tr("You paste it yourself")));
    // The missing permission matters only when the page is set to paste by itself, so the card
    // stays hidden while the person pastes by hand.
    accessibilityCard_->setVisible(model.pastesAutomatically() && !pasteTrusted());

    offNote_->setText(
        qs(on ? l10n::tr("Press it again while the clipboard is open to close it.")
              : l10n::tr("History is off, so the key isn't registered — there would be no clipboard tab for it to "
                         "open. Your choice of key is kept and comes back with it.")));
    pasteNote_->setText(qs(model.pastesAutomatically()
                               ? l10n::tr("Picking an item types Ctrl+V into whatever app is in front, or a "
                                          "terminal's own paste keys (Ctrl+Shift+V, Shift+Insert in xterm). This is "
                                          "the only part of the clipboard that needs a permission.")
                               : l10n::tr("Picking an item puts it on the clipboard and you paste it yourself. No "
                                          "permission needed.")));
    // The folder's path and the plain subtitle take turns: advanced settings show the path,
    // otherwise the subtitle stands in for it.
    const bool advanced = AdvancedSwitch::isOn(*services_.defaults);
    keptAtPath_->setVisible(advanced);
    if (keptAt_->subtitleLabel()) keptAt_->subtitleLabel()->setVisible(!advanced);
}

void ClipboardPage::pick(int count) {
    // Choosing the current capacity again does nothing, so the model isn't asked to apply a value
    // it already has.
    if (services_.model->capacity() == count) return;
    services_.model->setCapacity(count);
}

void ClipboardPage::revealStorage() {
    // The store's real folder: its display text abbreviates the home folder, and the store may
    // live outside it.
    const auto folder = services_.model->store().filePath().parent_path();
    if (services_.revealFolder)
        services_.revealFolder(folder);
    else
        FileReveal::reveal(folder);
}

// Both ways of picking end in an optional path. A cancelled dialog leaves it empty and nothing
// happens; a file for which appId finds no id is dropped as well.
void ClipboardPage::addApplication() {
    std::optional<std::filesystem::path> picked;
    if (services_.pickApplication) {
        picked = services_.pickApplication(this);
    } else {
        // Qt lists the person's own writable folder first, so the last entry is the start folder
        // of lowest priority, normally a system-wide one. With no folders the dialog chooses where
        // to start.
        QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        const QString file = QFileDialog::getOpenFileName(
            this, qs(l10n::tr("Add an app…")), folders.isEmpty() ? QString() : folders.last(),
            qs(l10n::tr("Applications")) + QStringLiteral(" (*.desktop)"));
        if (!file.isEmpty()) picked = std::filesystem::path(toStd(file));
    }
    if (!picked) return;
    if (const auto id = appId(*picked, services_.applications)) services_.model->ignoreApp(*id);
}

void ClipboardPage::askToClearAll() {
    // The pointer clears itself when the box is deleted on closing, so a second request is ignored
    // while the question is open and works again afterwards.
    if (question_) return;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(qs(l10n::tr("Delete all clipboard history?")));
    box->setText(qs(l10n::tr("Delete all clipboard history?")));
    box->setInformativeText(
        qs(l10n::tr("Every item goes, pinned ones too, along with the images Corvane saved from "
                    "them. This can't be undone.")));
    QPushButton* remove = box->addButton(qs(l10n::tr("Delete all")), QMessageBox::DestructiveRole);
    remove->setAccessibleName(remove->text());
    QPushButton* cancel = box->addButton(qs(l10n::tr("Cancel")), QMessageBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    // Cancel is the default, so pressing Return straight away deletes nothing.
    box->setDefaultButton(cancel);
    QPointer<ClipboardPage> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, remove](QAbstractButton* button) {
        // Only the delete button leads to clearing; the other button just closes the box.
        if (self && button == remove) self->services_.model->clearAll();
    });
    question_ = box;
    // open shows the box modally to its window and returns at once, so the answer arrives later
    // through buttonClicked.
    box->open();
}

}  // namespace corvane

#include "moc_ClipboardPage.cpp"
