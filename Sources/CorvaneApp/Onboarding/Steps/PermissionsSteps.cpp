/*
 * Shows the permissions setup as a column of cards and keeps it current while the page is visible.
 * Showing the page reads the dictation switches, takes a hold on the permission watch and, in the
 * panel, starts the model timer; hiding or destroying it undoes the hold and the timer. Signals
 * from the models and the watch lead to rebuild(), which replaces the whole column instead of
 * updating single cards. Each PermissionCard is therefore a fixed picture of the values it was
 * given, with a callback for its button. TitleWithTag handles the one piece of layout that changes
 * shape with the width.
 */
#include "CorvaneApp/Onboarding/Steps/PermissionsSteps.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingAgentText.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Multiplies the alpha the colour already has instead of replacing it: 0.5 faded by 0.32 becomes
// 0.16. The colour is taken by value, so the palette entry stays as it was.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

// A card's name with its tag: side by side on one line when both fit, else the tag under the
// name, wrapping as it needs.
class TitleWithTag final : public QWidget {
public:
    // Takes over both texts as its own children, since resizeEvent() places them by hand in this
    // widget's coordinates and no layout does it.
    TitleWithTag(StepText* title, StepText* tag, int stackGap, QWidget* parent)
        : QWidget(parent), title_(title), tag_(tag), stackGap_(stackGap) {
        title_->setParent(this);
        tag_->setParent(this);
        // Any spare height goes to the detail below, never between the name and its tag.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Both heightForWidth() and resizeEvent() decide by this test, so the height asked for matches
    // the placement used. With a title of 80 and a tag of 50 the pair needs 136: at 136 it stays
    // on one line, at 135 it stacks.
    bool fitsOnOneLine(int width) const { return title_->sizeHint().width() + 6 + tag_->sizeHint().width() <= width; }
    QSize sizeHint() const override {
        return {title_->sizeHint().width() + 6 + tag_->sizeHint().width(),
                std::max(title_->sizeHint().height(), tag_->sizeHint().height())};
    }
    // Kept narrower than the one-line width so that a layout can squeeze the widget far enough to
    // reach the stacked form.
    QSize minimumSizeHint() const override { return {40, title_->sizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    // Stacked, a title 16 high with a gap of 2 and a tag that wraps to 28 gives 46.
    int heightForWidth(int width) const override {
        if (fitsOnOneLine(width)) return sizeHint().height();
        return title_->sizeHint().height() + stackGap_ + tag_->heightForWidth(width);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int titleWidth = std::min(width(), title_->sizeHint().width());
        int titleHeight = title_->sizeHint().height();
        if (fitsOnOneLine(width())) {
            QFontMetricsF titleMetrics(title_->font()), tagMetrics(tag_->font());
            // Both on the first text baseline.
            int tagTop = static_cast<int>(std::lround(titleMetrics.ascent() - tagMetrics.ascent()));
            title_->setGeometry(0, 0, titleWidth, titleHeight);
            tag_->setGeometry(titleWidth + 6, tagTop, tag_->sizeHint().width(), tag_->sizeHint().height());
        } else {
            title_->setGeometry(0, 0, titleWidth, titleHeight);
            tag_->setGeometry(0, titleHeight + stackGap_, width(), tag_->heightForWidth(width()));
        }
    }

private:
    StepText* title_;
    StepText* tag_;
    int stackGap_;
};

}  // namespace

// Draws once from the values passed in and has no way to refresh itself; a changed permission is
// shown by making a new card.
PermissionCard::PermissionCard(SetupForm form, const SetupPermissionCard& card, std::function<void()> perform,
                               double textScale, bool flat, QWidget* parent)
    : QWidget(parent), card_(card) {
    setObjectName(q(card.title));
    bool panel = form == SetupForm::panel;
    StepPalette colours = panel ? StepPalette::panel() : StepPalette::window(this);
    // The window form ignores the text scale it is handed and draws at its fixed sizes.
    double scale = panel ? textScale : 1.0;
    std::optional<QColor> border;
    if (panel) {
        // Granted is tested first, so a granted card that still carries a tag gets the done
        // colour. The window form leaves the border unset.
        border = card.granted ? faded(colours.done, 0.32) : card.tag ? faded(colours.needs, 0.45) : colours.stroke;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* plate = new StepPlate(10, colours.plate, border, this);
    outer->addWidget(plate);
    auto* line = new QHBoxLayout(plate);
    line->setContentsMargins(panel ? QMargins(9, 7, 9, 7) : QMargins(13, 13, 13, 13));
    line->setSpacing(panel ? 9 : 13);
    if (panel) {
        line->addWidget(new StepSymbol(card.granted ? "checkmark.circle.fill" : card.symbol, 13,
                                       card.granted ? colours.done : colours.secondary, QSize(16, 16), plate),
                        0, Qt::AlignVCenter);
    } else {
        line->addWidget(
            new StepSymbol(card.symbol, 16, card.granted ? colours.done : colours.accent, QSize(24, 24), plate), 0,
            Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(panel ? 1 : 3);
    auto* name = new StepText(q(card.title), stepFont((panel ? 12 : 13) * scale, QFont::Medium), colours.primary,
                              StepText::Lines::one, plate);
    if (card.tag) {
        auto* tag =
            new StepText(q(*card.tag), stepFont((panel ? 10.5 : 11.5) * scale, panel ? QFont::DemiBold : QFont::Medium),
                         colours.needs, StepText::Lines::wrap, plate);
        tag->setObjectName(QStringLiteral("tag"));
        texts->addWidget(new TitleWithTag(name, tag, panel ? 1 : 2, plate));
    } else {
        texts->addWidget(name);
    }
    texts->addWidget(new StepText(q(card.detail), stepFont((panel ? 10 : 12) * scale),
                                  panel ? colours.tertiary : colours.secondary, StepText::Lines::wrap, plate));
    line->addLayout(texts, 1);
    line->addSpacing(panel ? 6 : 8);
    // A granted card gets no button, even if one is set. In the panel its check symbol is the sole
    // mark, so nothing is added here; a card that is neither granted nor given a button also ends
    // with its text.
    if (card.granted && !panel) {
        auto* granted = new QHBoxLayout;
        granted->setSpacing(3);
        granted->addWidget(new StepSymbol("checkmark", 12, colours.done, QSize(14, 14), plate));
        // The hold-to-talk card is recognised by its translated title, so this string has to stay
        // equal to the title that card is given, or the word falls back to the general one.
        auto* word = new StepText(q(card.title == l10n::tr("Hold to talk") ? l10n::tr("Ready") : l10n::tr("Granted")),
                                  stepFont(12), colours.done, StepText::Lines::one, plate);
        // Stops a tight row from squeezing the word below its full width; the wrapping detail
        // gives way instead.
        word->setMinimumWidth(word->sizeHint().width());
        granted->addWidget(word);
        line->addLayout(granted);
    } else if (!card.granted && card.button) {
        QAbstractButton* button = nullptr;
        if (panel) {
            button = new StepChip(q(*card.button), textScale, plate);
        } else {
            auto* glass = new OnboardingGlassButton(q(*card.button), flat, plate);
            glass->setAutoDefault(false);
            button = glass;
        }
        // Adds the card's title because several cards can carry the same button label, which alone
        // would not tell a screen reader user what it acts on.
        button->setAccessibleName(q(*card.button) + QStringLiteral(" \u2014 ") + q(card.title));
        connect(button, &QAbstractButton::clicked, this, [perform] {
            if (perform) perform();
        });
        line->addWidget(button, 0, panel ? Qt::AlignVCenter : Qt::AlignTop);
    }
}

// The timer is only configured here; showEvent() starts it. The model, calendar and dictation
// signals stay connected while the page is hidden, so it is redrawn then too. This first rebuild()
// runs before the dictation switches have been read.
PermissionsStep::PermissionsStep(SetupForm form, OnboardingModel& model, const SetupStepServices& services,
                                 double textScale, bool flat, QWidget* parent)
    : QWidget(parent), form_(form), model_(model), services_(services), textScale_(textScale), flat_(flat) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(form_ == SetupForm::panel ? 5 : 12);
    modelRecheck_.setInterval(kModelRecheckMs);
    connect(&modelRecheck_, &QTimer::timeout, this, [this] { model_.recheckLocalModel(); });
    connect(&model_, &OnboardingModel::previewSwitchesChanged, this, &PermissionsStep::rebuild);
    connect(&model_, &OnboardingModel::localModelChanged, this, &PermissionsStep::rebuild);
    if (services_.calendar) connect(services_.calendar, &SetupCalendar::changed, this, &PermissionsStep::rebuild);
    if (services_.dictation) connect(services_.dictation, &SetupDictation::changed, this, &PermissionsStep::rebuild);
    rebuild();
}

// Covers destruction while still shown. Once this destructor has finished, QWidget's own can no
// longer reach the hideEvent() override, so the hold has to be given back here.
PermissionsStep::~PermissionsStep() { stopWatching(); }

void PermissionsStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second show event with no hide between must not take another hold, because stopWatching()
    // releases just one.
    if (watching_) return;
    watching_ = true;
    switches_ = model_.readDictationSwitches();
    // The recheck runs at once as well as on the timer, so the model row need not wait out the
    // first 2000 ms.
    if (form_ == SetupForm::panel) {
        model_.recheckLocalModel();
        modelRecheck_.start();
    }
    if (services_.permissionWatch) {
        services_.permissionWatch->hold();
        watchConnection_ =
            connect(services_.permissionWatch, &PermissionWatch::changed, this, &PermissionsStep::permissionsChanged);
    }
    rebuild();
}

void PermissionsStep::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopWatching();
}

void PermissionsStep::stopWatching() {
    // Reached from both hideEvent() and the destructor; the flag makes the second call do nothing,
    // so release() is called once for each hold().
    if (!watching_) return;
    watching_ = false;
    modelRecheck_.stop();
    if (services_.permissionWatch) {
        // Without this, every hide and show would add one more connection, and a single change
        // would run permissionsChanged() several times.
        disconnect(watchConnection_);
        services_.permissionWatch->release();
    }
}

// The hotkey is applied before the switches are read, so the redraw works with values taken after
// that step. The calendar is rechecked in the panel form only.
void PermissionsStep::permissionsChanged() {
    if (form_ == SetupForm::panel && services_.calendar) services_.calendar->recheck();
    if (services_.dictation) services_.dictation->applyHotkey();
    switches_ = model_.readDictationSwitches();
    rebuild();
}

void PermissionsStep::rebuild() {
    clearLayout(column_);
    titles_.clear();
    bool panel = form_ == SetupForm::panel;
    StepPalette colours = panel ? StepPalette::panel() : StepPalette::window(this);
    // Draws a card and records its title together, which keeps titles_ in the order of the column.
    // Anything added to the column as a card without this helper has to push its title itself, as
    // the calendar problem does.
    auto add = [&](const SetupPermissionCard& card, std::function<void()> perform) {
        column_->addWidget(new PermissionCard(form_, card, std::move(perform), textScale_, flat_, this));
        titles_.push_back(card.title);
    };

    std::optional<DictationSwitches> shown = SetupPermissions::shown(model_.previewSwitches(), switches_);
    bool dictationOn = services_.dictation && services_.dictation->isEnabled();
    // The body dereferences shown, so showsHoldToTalk() must return true only when shown holds a
    // value.
    if (SetupPermissions::showsHoldToTalk(services_.dictation != nullptr, dictationOn, model_.previewSwitches(),
                                          shown)) {
        std::string key = services_.dictation ? services_.dictation->holdKeyName() : l10n::tr("Right Alt");
        DictationSwitches switches = *shown;
        // The switches are copied into the callback, so a press acts on what the card showed even
        // if switches_ has since changed. openedFor_ is updated first, so any redraw during
        // performDictationStep() already sees it.
        add(SetupPermissions::holdToTalk(switches, key, openedFor_), [this, switches] {
            openedFor_ = SetupPermissions::openedFor(switches, openedFor_);
            model_.performDictationStep(switches);
            rebuild();
        });
    }

    if (services_.calendar) {
        std::optional<SetupPermissions::CalendarProblem> problem =
            SetupPermissions::calendarProblem(services_.calendar->accessCard(), form_);
        if (problem) {
            ProblemCard::Fields fields;
            fields.icon = "calendar";
            fields.sentence = problem->sentence;
            fields.tone = ProblemCard::Tone::needs;
            fields.button = problem->button;
            // Without an action to offer, the field stays unset and the card only explains the
            // problem.
            if (problem->acts) fields.action = [this] { model_.performCalendarRemedy(); };
            // The note names the button that moves the setup on, which is worded differently in
            // the two forms.
            std::string later = OnboardingAgentText::calendarLater(panel ? l10n::tr("Next") : l10n::tr("Continue"));
            if (panel) {
                column_->addWidget(new ProblemCard(fields, this));
                column_->addWidget(
                    new StepText(q(later), stepFont(10 * textScale_), colours.tertiary, StepText::Lines::wrap, this));
            } else {
                auto* box = new StepPlate(10, colours.plate, std::nullopt, this);
                setProblemCardLook(box, ProblemCardLook::settings);
                auto* inner = new QVBoxLayout(box);
                inner->setContentsMargins(13, 13, 13, 13);
                inner->setSpacing(6);
                auto* heading = new QHBoxLayout;
                heading->setSpacing(6);
                heading->addWidget(new StepSymbol("calendar", 13, colours.primary, QSize(16, 16), box));
                heading->addWidget(new StepText(q(l10n::tr("Calendar")), stepFont(13, QFont::Medium), colours.primary,
                                                StepText::Lines::one, box),
                                   1);
                inner->addLayout(heading);
                inner->addWidget(new ProblemCard(fields, box));
                inner->addWidget(new StepText(q(later), stepFont(11.5), colours.secondary, StepText::Lines::wrap, box));
                column_->addWidget(box);
            }
            titles_.push_back(l10n::tr("Calendar"));
        } else {
            // With no problem to report, the calendar gets an ordinary card; its access note, if
            // there is one, is added below in the window form only.
            add(SetupPermissions::calendar(services_.calendar->isGranted(), form_),
                [this] { model_.performCalendarRemedy(); });
            std::optional<std::string> note = services_.calendar->accessNote();
            if (!panel && note) {
                auto* text = new StepText(q(*note), stepFont(11.5), colours.secondary, StepText::Lines::wrap, this);
                text->setContentsMargins(2, 0, 2, 0);
                column_->addWidget(text);
            }
        }
    }

    // The on-device model is listed in the panel only. Its row is translated into an ordinary
    // permission card, so isOn draws as granted and a row without a button gives a card without
    // one.
    if (panel) {
        const OnDeviceModelSetup& row = model_.localModelRow();
        SetupPermissionCard card;
        card.symbol = "apple.intelligence";
        card.title = l10n::tr("On-device model");
        card.tag = row.tag;
        card.detail = row.detail;
        card.granted = row.isOn;
        if (row.button) card.button = OnDeviceModelSetup::buttonTitle(*row.button);
        add(card, [this] { model_.performLocalModelButton(); });
    }
    showRebuilt(this);
}

}  // namespace corvane

#include "moc_PermissionsSteps.cpp"
