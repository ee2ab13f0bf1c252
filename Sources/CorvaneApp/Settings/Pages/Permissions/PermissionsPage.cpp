/*
 * Builds the settings page that lists what the desktop lets the app do and rebuilds its rows from
 * a snapshot of permission facts. The constructor, setInputs and setActions store their data and
 * then run build(), which discards the previous rows and makes new ones, so a row is never updated
 * in place. The helpers above the class turn one state into a status label, an optional Allow
 * button and a row. Clicks only run the callbacks held in the actions; a changed answer shows up
 * when new inputs are handed in.
 */
#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPage.hpp"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Text size of the status labels in the permission rows before the theme's text scale is applied;
// the lines of the screen row use 11 instead.
constexpr double kStatusSize = 11.5;

// Decides whether the calendar and microphone rows carry an Allow button. It is true for
// restricted as well, so build() has to branch off restricted before asking; otherwise a blocked
// permission would get a button. A state of notAllowed gives false because those rows show a card
// instead.
bool isRefusable(PermissionState state) {
    return state != PermissionState::allowed && state != PermissionState::notAllowed;
}

// The action is copied into the click handler, so the button keeps the callback it was built with.
// That is why setActions has to rebuild the rows. An empty callback makes the click do nothing,
// where calling an empty std::function would throw.
LookButton* allowButton(QWidget* parent, const std::function<void()>& action) {
    auto* button = new LookButton(qs(l10n::tr("Allow")), {true, false, false}, parent);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action) action();
    });
    return button;
}

// The trailing part of a status row: the status label, then the control 10 apart.
QWidget* statusTrailing(PermissionState state, bool canTellTurnedOff, QWidget* control) {
    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const auto status = PermissionStatus::of(state, canTellTurnedOff);
    line->addWidget(new PermissionStatusLabel(status.title, status.symbol, status.colour, kStatusSize, trailing), 0,
                    Qt::AlignVCenter);
    // A null control means the row has only its status. A control arrives without a parent, so it
    // is handed to the trailing widget here, which then deletes it along with the row.
    if (control) {
        control->setParent(trailing);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    return trailing;
}

// The accessible name is the permission's name alone; the state is announced by the status label,
// which sets its own title as accessible name.
LookRow* statusRow(const std::string& name, const std::string& purpose, PermissionState state, bool canTellTurnedOff,
                   QWidget* control) {
    auto* row = new LookRow(qs(name), qs(purpose), statusTrailing(state, canTellTurnedOff, control));
    row->setAccessibleName(qs(name));
    return row;
}

// The cost is a clause that continues the sentence, so it must start in lower case and carry no
// full stop. With "so your meetings don't show in the island" the card ends "in Settings, so your
// meetings don't show in the island."
ProblemCard* turnedOffCard(PermissionKind kind, const std::string& cost) {
    // The privacy list it would open does not exist on this desktop, so the card has no button.
    ProblemCard::Fields fields;
    fields.icon = "exclamationmark.circle";
    fields.sentence = l10n::tr("Corvane is switched off under %@ in Settings, %@.", {systemName(kind), cost});
    fields.tone = ProblemCard::Tone::needs;
    return new ProblemCard(std::move(fields));
}

// Row for a permission that a managed profile blocks. It has a status but no button, since
// pressing one could not change the answer.
LookRow* restrictedRow(const std::string& what, const std::string& cost) {
    // The name is a title in the row but stands mid-sentence in the subtitle, so "Calendar"
    // becomes "calendar" there. Lowering goes through QString because it handles letters outside
    // ASCII, which a byte-by-byte pass over UTF-8 would miss.
    const QString lower = qs(what).toLower();
    const std::string subtitle = l10n::tr(
        "A profile on this computer blocks %@ access, %@. Nothing here can change it — ask whoever manages the "
        "computer.",
        {toStd(lower), cost});
    auto* label = new PermissionStatusLabel(l10n::tr("Your organisation decides"), "building.2.fill",
                                            Theme::textSecondary(), kStatusSize);
    auto* row = new LookRow(qs(what), qs(subtitle), label);
    row->setAccessibleName(qs(what));
    return row;
}

// A line of the screen row: a symbol and a text at 11 × text scale.
QWidget* screenLine(const std::string& text, const std::string& symbol, const QColor& colour) {
    return new PermissionStatusLabel(text, symbol, colour, 11);
}

}  // namespace

// Maps a state to the words, symbol and colour of its label. There is no default case, so a state
// that is not listed falls through to the empty status at the end.
PermissionStatus PermissionStatus::of(PermissionState state, bool canTellTurnedOff) {
    switch (state) {
        case PermissionState::allowed:
            return {l10n::tr("Allowed"), "checkmark.circle.fill", Theme::done()};
        case PermissionState::notAllowed:
            // Only the calendar and microphone rows pass true here, and so can read "Turned off"
            // in the warning colour. The two input rows pass false, and the same state reads "Not
            // allowed" in the quiet colour.
            if (canTellTurnedOff) return {l10n::tr("Turned off"), "xmark.circle.fill", Theme::needs()};
            return {l10n::tr("Not allowed"), "circle.dashed", Theme::textSecondary()};
        case PermissionState::restricted:
            return {l10n::tr("Not allowed"), "circle.dashed", Theme::textSecondary()};
        case PermissionState::notAsked:
        case PermissionState::asksOnFirstUse:
            return {l10n::tr("Not allowed yet"), "circle.dashed", Theme::textSecondary()};
        case PermissionState::notWorking:
            return {l10n::tr("On, but not working"), "exclamationmark.triangle.fill", Theme::needs()};
    }
    return {};
}

PermissionStatusLabel::PermissionStatusLabel(std::string title, std::string symbol, QColor colour, double textSize,
                                             QWidget* parent)
    : QWidget(parent), title_(std::move(title)), symbol_(std::move(symbol)), colour_(colour), textSize_(textSize) {
    // With a fixed policy the layout gives the label exactly its sizeHint, so that width has to
    // hold the symbol, the gap and the whole title.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(qs(title_));
}

// Width is a symbol column as wide as the font is high, a gap of 4, the title and 1 spare pixel.
// For a font height of 15 and a title 50 wide that is 15 + 4 + 50 + 1 = 70, by 15 high. paintEvent
// uses the same font and the same offsets, so the two must change together.
QSize PermissionStatusLabel::sizeHint() const {
    const QFontMetrics metrics(Theme::scaledFont(textSize_));
    const int symbol = metrics.height();
    return {symbol + 4 + metrics.horizontalAdvance(qs(title_)) + 1, metrics.height()};
}

void PermissionStatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::scaledFont(textSize_);
    const QFontMetrics metrics(font);
    const int symbol = metrics.height();
    // Centres the symbol when the label is taller than its font. The symbol is drawn one pixel
    // smaller than its column and one pixel lower: at height 15 it fills 14 by 14 from y = 1.
    const double top = (height() - symbol) / 2.0;
    drawSymbol(painter, symbol_, QRectF(0, top + 1, symbol - 1, symbol - 1), colour_);
    painter.setFont(font);
    painter.setPen(colour_);
    painter.drawText(QRect(symbol + 4, 0, width() - symbol - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(title_));
}

PermissionsPage::PermissionsPage(Inputs inputs, PermissionActions actions, bool moreOptionsOpen, QWidget* parent)
    : LookPage({qs(l10n::tr("Permissions")),
                qs(l10n::tr("What the desktop lets Corvane do. Nothing here is required.")),
                {}},
               true, moreOptionsOpen, {}, parent),
      inputs_(std::move(inputs)),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("PermissionsPage"));
    setProblemCardLook(this, ProblemCardLook::settings);
    // The rows read inputs_ and actions_, so this has to come after both are initialised.
    build();

    // The notes under the more options do not depend on any state. They are added once here and
    // stay out of shownRows_, so a rebuild leaves them alone.
    addMore(new LookGroupLabel(qs(l10n::tr("About permissions"))));
    addMore(new LookNote(
        qs(l10n::tr("Corvane never asks for a permission on launch. Each one is asked for the first time the feature "
                    "that needs it is used, so saying no only ever costs you that one feature."))));
    addMore(new LookNote(
        qs(l10n::tr("The desktop gives these to an app, not to a person, so each one has to be allowed once. Every "
                    "feature that needs one simply stays off until you turn it on."))));
    addMore(new LookNote(
        qs(l10n::tr("Ask for everything asks for each in turn, one at a time. Synthetic input (XTest) and keyboard "
                    "events (XInput 2) come "
                    "with the desktop itself: Corvane looks for them again, and this page ticks them once they are "
                    "there."))));
    addMore(new LookGroupLabel(qs(l10n::tr("What each one is for"))));
    addMore(new LookNote(
        qs(l10n::tr("Calendar shows your next meetings in the island, with one-click join links. Read-only, and only "
                    "the calendars you pick."))));
    addMore(new LookNote(
        qs(l10n::tr("Microphone: hold your dictation key and speak. Audio is turned into text on this computer and "
                    "never leaves it."))));
    addMore(new LookNote(qs(l10n::tr(
        "Keyboard events (XInput 2) let Corvane notice the dictation key you hold. It reads that a key went down "
        "and nothing else — nothing you type."))));
    addMore(new LookNote(qs(l10n::tr(
        "Synthetic input (XTest) types your dictation into whatever app you are in, and reads where the cursor is "
        "so it knows there is somewhere to type. It also lets the island tell when an app is full screen, "
        "so it can step aside."))));
}

void PermissionsPage::setInputs(const Inputs& inputs) {
    // Equal inputs return early, which keeps the existing widgets. Without this, repeated updates
    // with the same facts would replace the rows, and a button could vanish between press and
    // release.
    if (inputs == inputs_) return;
    inputs_ = inputs;
    build();
}

void PermissionsPage::setActions(PermissionActions actions) {
    actions_ = std::move(actions);
    // Rebuilds without a comparison, because std::function objects cannot be compared with each
    // other. The Allow buttons hold copies of the old callbacks and need replacing.
    build();
}

// Joins names the way the current language writes a list: in English, "Calendar" and "Microphone"
// become "Calendar and Microphone".
std::string PermissionsPage::joinedList(const std::vector<std::string>& names) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(l10n::currentLanguage().c_str());
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(locale, status));
    // If ICU cannot supply a formatter for the locale, the names are joined with plain commas, so
    // the sentence around them still reads: "Calendar, Microphone".
    if (U_FAILURE(status) || !formatter) {
        std::string joined;
        for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + name;
        return joined;
    }
    // ICU works on UTF-16 strings, so the UTF-8 names are converted on the way in and the result
    // is converted back.
    std::vector<icu::UnicodeString> items;
    for (const auto& name : names) items.push_back(icu::UnicodeString::fromUTF8(name));
    icu::UnicodeString out;
    formatter->format(items.data(), static_cast<int32_t>(items.size()), out, status);
    std::string joined;
    out.toUTF8String(joined);
    return joined;
}

// The order of the tests matters. While the sweep is asking, its text stays even if nothing is
// missing any more. After it ran, the leftover names are listed only if there are some: with
// "Microphone" missing, the text is "Still to allow by hand: Microphone."
std::string PermissionsPage::sweepSubtitle(const Inputs& inputs) {
    const auto missing = inputs.facts.missing();
    if (inputs.sweep == PermissionSweepState::asking) return l10n::tr("One at a time, each in turn");
    if (missing.empty()) return l10n::tr("Nothing left to ask for");
    if (inputs.sweep == PermissionSweepState::ran)
        return l10n::tr("Still to allow by hand: %@.", {joinedList(missing)});
    return l10n::tr("One at a time, each in turn");
}

void PermissionsPage::build() {
    // A row may already have been destroyed, in which case its QPointer reads null and is skipped.
    // The others are hidden at once, so old and new rows are not on screen together.
    for (const QPointer<QWidget>& row : shownRows_) {
        if (!row) continue;
        row->hide();
        // Deletion waits for the event loop, because a rebuild can be started by a click on a
        // button inside one of these rows. Deleting it directly would destroy the button while its
        // signal is still being delivered.
        row->deleteLater();
    }
    shownRows_.clear();
    const PermissionFacts& facts = inputs_.facts;
    // Each row of the main list goes through here. A row added without being recorded in
    // shownRows_ would survive the next rebuild and appear twice. The row is returned so that the
    // call can be nested inside registerAnchor.
    auto add = [this](QWidget* row) {
        addRow(row);
        shownRows_.emplace_back(row);
        // Rows made after the page is on screen show at once, not a turn of the event loop later.
        row->show();
        return row;
    };

    // The sweep.
    QWidget* sweepControl = nullptr;
    // Tests the asking state before the missing list, as sweepSubtitle does, so the control and
    // the subtitle agree. The disabled button has no handler and keeps a second sweep from being
    // started here while one runs.
    if (inputs_.sweep == PermissionSweepState::asking) {
        auto* asking = new LookButton(qs(l10n::tr("Asking…")), {true, false, false});
        asking->setEnabled(false);
        sweepControl = asking;
    } else if (!facts.missing().empty()) {
        auto* ask = new LookButton(qs(l10n::tr("Ask")), {true, false, false});
        // Unlike the Allow buttons, this handler looks up the callback in actions_ at the moment
        // of the click.
        connect(ask, &QAbstractButton::clicked, this, [this] {
            if (actions_.askForEverything) actions_.askForEverything();
        });
        sweepControl = ask;
    } else {
        sweepControl = new LookStatus(true, qs(l10n::tr("All allowed")));
    }
    auto* sweep =
        new LookRow(qs(l10n::tr("Ask for everything Corvane uses")), qs(sweepSubtitle(inputs_)), sweepControl);
    sweep->setAccessibleName(qs(l10n::tr("Ask for everything Corvane uses")));
    add(sweep);

    // Calendar.
    if (facts.calendar == PermissionState::restricted) {
        // The anchor is registered again in each build, because the widget it pointed to before is
        // on its way to deletion. Both branches register it, so the calendar anchor has a row in
        // any state.
        registerAnchor(SettingsAnchor::permissionCalendar,
                       add(restrictedRow(l10n::tr("Calendar"), l10n::tr("so your meetings stay out of the island"))));
    } else {
        QWidget* allow = isRefusable(facts.calendar) ? allowButton(nullptr, actions_.allowCalendar) : nullptr;
        registerAnchor(SettingsAnchor::permissionCalendar,
                       add(statusRow(l10n::tr("Calendar"), l10n::tr("Your next meetings, with join links"),
                                     facts.calendar, true, allow)));
        // At most one extra row follows the calendar row: the card when it is turned off, the
        // calendar picker when it is allowed, and otherwise the note, if the inputs carry one.
        if (facts.calendar == PermissionState::notAllowed) {
            add(turnedOffCard(PermissionKind::calendar, l10n::tr("so your meetings don't show in the island")));
        } else if (facts.calendar == PermissionState::allowed) {
            auto* reference = new LookRowBox;
            auto* line = new QHBoxLayout(reference);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            auto* words = new LookText(qs(l10n::tr("Which calendars show is up to you")), 11.5, QFont::Normal,
                                       Theme::textSecondary(), reference);
            words->setWordWrap(true);
            line->addWidget(words, 1);
            auto* pick = new LookButton(qs(l10n::tr("Pick calendars")), {}, reference);
            connect(pick, &QAbstractButton::clicked, this, [this] {
                if (actions_.pickCalendars) actions_.pickCalendars();
            });
            line->addWidget(pick);
            add(reference);
        } else if (facts.calendarNote) {
            add(new LookNote(qs(*facts.calendarNote)));
        }
    }

    // Microphone.
    if (facts.microphone == PermissionState::restricted) {
        registerAnchor(SettingsAnchor::permissionMicrophone,
                       add(restrictedRow(l10n::tr("Microphone"),
                                         l10n::tr("so hold-to-talk is off and nothing here can turn it on"))));
    } else if (facts.microphone == PermissionState::notAsked) {
        // The sound server gives no capture source (monitors of the outputs do not count): the
        // microphone is allowed as soon as one is plugged in, and nothing here can bring one.
        auto* label = new PermissionStatusLabel(l10n::tr("No microphone connected"), "mic.slash",
                                                Theme::textSecondary(), kStatusSize);
        auto* row = new LookRow(qs(l10n::tr("Microphone")),
                                qs(l10n::tr("Connect one and this row reads Allowed by itself")), label);
        row->setAccessibleName(qs(l10n::tr("Microphone")));
        registerAnchor(SettingsAnchor::permissionMicrophone, add(row));
    } else {
        // With restricted and notAsked handled above, Allow is left for asksOnFirstUse and
        // notWorking.
        QWidget* allow = isRefusable(facts.microphone) ? allowButton(nullptr, actions_.allowMicrophone) : nullptr;
        registerAnchor(SettingsAnchor::permissionMicrophone,
                       add(statusRow(l10n::tr("Microphone"), l10n::tr("Your side of calls, and dictation"),
                                     facts.microphone, true, allow)));
        if (facts.microphone == PermissionState::notAllowed)
            add(turnedOffCard(PermissionKind::microphone, l10n::tr("so holding your dictation key records nothing")));
    }

    // The shared instruction once Allow was pressed on a permission the desktop itself provides.
    const std::string lookedAgain =
        l10n::tr("Corvane looked again — this page ticks it within a second once the desktop offers it.");

    // Input Monitoring.
    {
        const PermissionState state = facts.inputMonitoring;
        // Here notWorking gets no Allow button: the row reads "On, but not working" and no note
        // follows. The restricted state has no row of its own in this block, so it keeps the
        // button.
        const bool offersAllow = state != PermissionState::allowed && state != PermissionState::notWorking;
        QWidget* allow = offersAllow ? allowButton(nullptr, actions_.allowInputMonitoring) : nullptr;
        registerAnchor(
            SettingsAnchor::permissionInputMonitoring,
            add(statusRow(l10n::tr("Keyboard events (XInput 2)"),
                          l10n::tr("Notices the dictation key you hold, nothing you type"), state, false, allow)));
        // The note appears exactly when the button does. Before a request it tells what is lost
        // without the permission; once asked, it explains that the page is looking for the change.
        if (offersAllow)
            add(new LookNote(qs(inputs_.askedForInputMonitoring
                                    ? lookedAgain
                                    : l10n::tr("Until it is allowed, holding your dictation key does nothing at all "
                                               "— nothing records, and nothing tells you why."))));
    }

    // Accessibility.
    {
        const PermissionState state = facts.accessibility;
        // Differs from the keyboard events row: notWorking still offers Allow here, so only an
        // allowed state removes the button and its note.
        const bool offersAllow = state != PermissionState::allowed;
        QWidget* allow = offersAllow ? allowButton(nullptr, actions_.allowAccessibility) : nullptr;
        registerAnchor(
            SettingsAnchor::permissionAccessibility,
            add(statusRow(l10n::tr("Synthetic input (XTest)"),
                          l10n::tr("Types your dictation, and steps aside for full screen"), state, false, allow)));
        if (offersAllow)
            add(new LookNote(qs(inputs_.askedForAccessibility
                                    ? lookedAgain
                                    : l10n::tr("Without it, dictation still listens — it just puts your words on the "
                                               "clipboard instead of typing them. And the island stays on top of "
                                               "full-screen apps."))));
    }

    // Screen & System Audio Recording: two lines of history, no status and no Allow.
    {
        // This row is put together by hand because it carries a stack of lines under its texts in
        // place of a trailing control. Its accessible name repeats the title, which is a separate
        // child widget.
        auto* box = new LookRowBox;
        box->setAccessibleName(qs(l10n::tr("The screen and the speakers' sound (X11, PulseAudio)")));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new LookText(qs(l10n::tr("The screen and the speakers' sound (X11, PulseAudio)")), 12,
                                       QFont::Normal, Theme::textPrimary(), box));
        auto* subtitle =
            new LookText(qs(l10n::tr("Hears the other side of calls, and makes Screenshot and Record work")), 11,
                         QFont::Normal, Theme::textSecondary(), box);
        subtitle->setWordWrap(true);
        column->addWidget(subtitle);
        column->addSpacing(4);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        // The history is optional and has three outcomes: no value means no call has been tried,
        // worked gives the tick, and any other value reads as refused. The empty case must be
        // tested first, since the next branch dereferences it.
        if (!facts.otherSide)
            lines->addWidget(
                screenLine(l10n::tr("Other side of calls: not tried yet"), "circle.dashed", Theme::textSecondary()));
        else if (*facts.otherSide == OtherSideHistory::worked)
            lines->addWidget(
                screenLine(l10n::tr("Other side of calls: worked on your last call"), "checkmark", Theme::done()));
        else
            lines->addWidget(
                screenLine(l10n::tr("Other side of calls: refused on your last call"), "xmark", Theme::needs()));
        if (facts.screenRecording)
            lines->addWidget(screenLine(l10n::tr("Screenshot & Record: allowed"), "checkmark", Theme::done()));
        else
            lines->addWidget(
                screenLine(l10n::tr("Screenshot & Record: not allowed yet"), "circle.dashed", Theme::textSecondary()));
        column->addLayout(lines);
        registerAnchor(SettingsAnchor::permissionScreenAudio, add(box));
    }
    // No row for reaching players and terminals: players are reached over the bus and terminals
    // through tmux and the window manager, none of which asks, so such a row could only ever read
    // allowed.
}

}  // namespace corvane

#include "moc_PermissionsPage.cpp"
