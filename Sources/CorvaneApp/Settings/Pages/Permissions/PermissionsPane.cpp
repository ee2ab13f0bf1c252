/*
 * Joins the Permissions page to the live services. The watch's snapshots become facts, refresh()
 * puts them into state_ and hands that to the page, and the page's buttons come back here as the
 * actions given to it. state_ also carries the progress of the sweep and which permissions were
 * asked for, and these outlive each new reading. An action asks its service, waits for a fresh
 * snapshot through readAgain() and then draws again. The watch is held only while the page is on
 * screen.
 */
#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPane.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <memory>
#include <utility>

#include "CorvaneApp/Services/PermissionSweep.hpp"
#include "CorvaneApp/Settings/PermissionWatch/DictationPermissions.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"

namespace corvane {

PermissionsPage* PermissionsPane::make(Services services, QWidget* parent) {
    auto* page = new PermissionsPage({}, {}, false, parent);
    // The page is the host's QObject parent and deletes it, so the pointer need not be kept.
    new PermissionsPane(std::move(services), page);
    return page;
}

PermissionsPane::PermissionsPane(Services services, PermissionsPage* page)
    : QObject(page), services_(std::move(services)), page_(page) {
    // make() builds the page with empty actions, so its buttons do nothing until this call.
    page_->setActions(actions());
    page_->installEventFilter(this);
    // A change also re-applies what depends on permissions, in watchChanged(). A finished check
    // only redraws.
    connect(services_.watch, &PermissionWatch::changed, this, &PermissionsPane::watchChanged);
    connect(services_.watch, &PermissionWatch::checked, this, &PermissionsPane::refresh);
    if (services_.calendar) connect(services_.calendar, &CalendarWidgetModel::changed, this, &PermissionsPane::refresh);
    // Permissions can be changed in another program, so coming back to this one is a moment to
    // look again. The direct refresh() draws what is known now, and the checked signal draws again
    // once the new snapshot is in.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) return;
        if (services_.dictation) services_.dictation->applyHotkey();
        services_.watch->refresh();
        refresh();
    });
    refresh();
}

PermissionsPane::~PermissionsPane() {
    // A page destroyed while on screen may never send its Hide through the filter, so a hold still
    // taken is given back here.
    if (holding_ && services_.watch) services_.watch->release();
}

// Works from the watch's latest snapshot and takes no new one. Whoever needs fresh facts goes
// through readAgain() first.
PermissionFacts PermissionsPane::facts() const {
    return PermissionFacts::read(services_.watch->current(), services_.dictation,
                                 services_.calendar ? services_.calendar->accessNote() : std::nullopt,
                                 *services_.defaults);
}

// Replaces only the facts: the sweep state and the two asked flags stay as the actions left them.
void PermissionsPane::refresh() {
    state_.facts = facts();
    page_->setInputs(state_);
}

bool PermissionsPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_) {
        // holding_ pairs each hold with one release, so a second Show without a Hide between them
        // takes no second hold.
        if (event->type() == QEvent::Show && !holding_) {
            holding_ = true;
            services_.watch->hold();
        } else if (event->type() == QEvent::Hide && holding_) {
            holding_ = false;
            services_.watch->release();
        }
    }
    return QObject::eventFilter(watched, event);
}

void PermissionsPane::watchChanged() {
    if (services_.calendar) services_.calendar->recheckAuthorization();
    if (services_.dictation) services_.dictation->applyHotkey();
    refresh();
}

// Runs `then` once, on the first checked signal after this call. The handler has to disconnect
// itself, but its connection exists only after connect() returns, hence the shared pointer. The
// watch is the context, not the pane, so `then` still runs when the pane has gone and a waiting
// sweep step gets its answer.
void PermissionsPane::readAgain(std::function<void()> then) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(services_.watch, &PermissionWatch::checked, services_.watch, [connection, then] {
        QObject::disconnect(*connection);
        if (then) then();
    });
    // Comes after the connect, so a signal sent from within refresh() is caught too.
    services_.watch->refresh();
}

PermissionActions PermissionsPane::actions() {
    // The actions are stored in the page as plain functions. The guarded pointer turns them into
    // no-ops once the host is gone.
    QPointer<PermissionsPane> self(this);
    PermissionActions actions;
    actions.askForEverything = [self] {
        if (self) self->askForEverything();
    };
    actions.allowCalendar = [self] {
        if (self) self->allowCalendar();
    };
    actions.allowMicrophone = [self] {
        if (self) self->allowMicrophone();
    };
    actions.allowAccessibility = [self] {
        if (self) self->allowAccessibility();
    };
    actions.allowInputMonitoring = [self] {
        if (self) self->allowInputMonitoring();
    };
    actions.pickCalendars = services_.pickCalendars;
    return actions;
}

// Shows the sweep as asking before the first step starts, then lets PermissionSweep drive the
// steps and marks it as ran at the end.
void PermissionsPane::askForEverything() {
    state_.sweep = PermissionSweepState::asking;
    refresh();
    QPointer<PermissionsPane> self(this);
    // Makes a test for one field of the facts, read anew at each call. Restricted counts as
    // satisfied along with allowed; for example, a restricted microphone gives true, while a state
    // other than these two gives false. A pane that has gone also gives true.
    auto satisfied = [self](PermissionState PermissionFacts::*field) {
        return [self, field] {
            if (!self) return true;
            const PermissionState state = self->facts().*field;
            return state == PermissionState::allowed || state == PermissionState::restricted;
        };
    };
    auto makeSteps = [self, satisfied] {
        std::vector<PermissionSweep::Step> steps;
        steps.push_back({PermissionSweep::stepName(PermissionKind::microphone), satisfied(&PermissionFacts::microphone),
                         [self](std::function<void()> done) {
                             // `done` has to be called on every path, so a pane that has gone
                             // answers at once.
                             if (!self) return done();
                             // `done` travels through readAgain(), so it runs only after a
                             // snapshot taken since the request.
                             auto readAgain = [self, done] {
                                 if (self)
                                     self->readAgain(done);
                                 else
                                     done();
                             };
                             if (self->services_.dictation)
                                 self->services_.dictation->requestMicrophoneAccess(readAgain);
                             else
                                 readAgain();
                         }});
        steps.push_back({PermissionSweep::stepName(PermissionKind::calendar), satisfied(&PermissionFacts::calendar),
                         [self](std::function<void()> done) {
                             if (!self) return done();
                             auto readAgain = [self, done] {
                                 if (self)
                                     self->readAgain(done);
                                 else
                                     done();
                             };
                             if (self->services_.calendar)
                                 self->services_.calendar->requestAccess(readAgain);
                             else
                                 readAgain();
                         }});
        steps.push_back({PermissionSweep::stepName(PermissionKind::inputMonitoring),
                         satisfied(&PermissionFacts::inputMonitoring), [self](std::function<void()> done) {
                             if (!self) return done();
                             // This starts a readAgain() of its own that redraws the page. It is
                             // connected before the one below, so the page shows the new facts
                             // before `done` runs.
                             self->allowInputMonitoring();
                             self->readAgain(done);
                         }});
        steps.push_back({PermissionSweep::stepName(PermissionKind::accessibility),
                         satisfied(&PermissionFacts::accessibility), [self](std::function<void()> done) {
                             if (!self) return done();
                             self->allowAccessibility();
                             self->readAgain(done);
                         }});
        return steps;
    };
    PermissionSweep::run(makeSteps, [self](std::vector<std::string>) {
        if (!self) return;
        self->state_.sweep = PermissionSweepState::ran;
        self->refresh();
    });
}

void PermissionsPane::allowCalendar() {
    QPointer<PermissionsPane> self(this);
    // The pane can go during the request or during the snapshot after it, so it is checked at both
    // points.
    auto after = [self] {
        if (self)
            self->readAgain([self] {
                if (self) self->refresh();
            });
    };
    if (services_.calendar)
        services_.calendar->requestAccess(after);
    else
        after();
}

void PermissionsPane::allowMicrophone() {
    // Nothing on this desktop asks for the microphone: a capture source is there or not, so Allow
    // looks again (and lets dictation ask, once it exists).
    QPointer<PermissionsPane> self(this);
    auto after = [self] {
        if (self)
            self->readAgain([self] {
                if (self) self->refresh();
            });
    };
    if (services_.dictation)
        services_.dictation->requestMicrophoneAccess(after);
    else
        after();
}

// The flag is set first, so the refresh() at the end shows at once that Allow was pressed. The one
// inside readAgain() then shows what the desktop answered.
void PermissionsPane::allowAccessibility() {
    state_.askedForAccessibility = true;
    QPointer<PermissionsPane> self(this);
    PermissionSwitch::allowAccessibility(
        [self] { return self && self->facts().accessibility == PermissionState::allowed; });
    readAgain([self] {
        if (self) self->refresh();
    });
    refresh();
}

void PermissionsPane::allowInputMonitoring() {
    state_.askedForInputMonitoring = true;
    QPointer<PermissionsPane> self(this);
    DictationPermissions* dictation = services_.dictation;
    // Without a dictation service the first function does nothing and the second answers false.
    PermissionSwitch::allowInputMonitoring(
        [dictation] {
            if (dictation) dictation->applyHotkey();
        },
        [dictation] { return dictation && dictation->isEnabled() && dictation->canWatchHoldKey(); },
        [self] { return self && self->facts().inputMonitoring == PermissionState::allowed; });
    readAgain([self] {
        if (self) self->refresh();
    });
    refresh();
}

}  // namespace corvane

#include "moc_PermissionsPane.cpp"
