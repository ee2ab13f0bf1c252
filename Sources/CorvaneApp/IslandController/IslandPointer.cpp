#include "CorvaneApp/IslandController/IslandPointer.hpp"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "CorvaneApp/IslandController/PointerDragHint.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Pointer/DragHintWindow.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "Island/DropBoxLayout.hpp"
#include "Island/DropReader.hpp"
#include "IslandGeometry/TopEdgeReveal.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

const char* name(HoverArbiter::Source source) { return source == HoverArbiter::Source::panel ? "panel" : "catcher"; }

const char* name(HoverArbiter::Change change) {
    switch (change) {
        case HoverArbiter::Change::entered:
            return "entered";
        case HoverArbiter::Change::left:
            return "left";
        case HoverArbiter::Change::unchanged:
            return "unchanged";
    }
    return "unchanged";
}

QRect toQRect(const IslandRect& r) { return QRect(int(r.x), int(r.y), int(r.width), int(r.height)); }

IslandRect toIslandRect(const QRect& r) {
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

}  // namespace

IslandPointer::IslandPointer(IslandPointerHost& controller, DesktopPointer* desktop)
    : c_(controller),
      // On the desktop itself the controller watches it; tests hand in their own source or none.
      ownDesktop_(!desktop && QGuiApplication::platformName() == QLatin1String("xcb") ? DesktopPointer::x11()
                                                                                      : nullptr),
      desktop_(desktop ? desktop : ownDesktop_.get()),
      front_(desktop_) {
    QPointer<IslandPointer> self(this);
    c_.readFullScreenFrom([self] { return self && self->frontIsFullScreen_; });
    // The panel reports hover from its own window.
    if (c_.panel())
        connect(c_.panel(), &IslandPanel::isHoveringChanged, this,
                [this](bool hovering) { hoverChanged(HoverArbiter::Source::panel, hovering); });
    installCatcher();
    CompactPress::Host press;
    press.panel = [self] { return self ? self->c_.panel() : nullptr; };
    press.compact = [self] { return self && self->c_.applied() == IslandPresentation::compact; };
    press.tapped = [self] {
        if (self) self->c_.compactTapped();
    };
    compactPress_ = std::make_unique<CompactPress>(std::move(press));
    watchNeighbours();
    refreshFullScreen();
    watchMainThreadStalls();
}

// The drop catcher over the island's screen and the drag hint, only where a window system is.
void IslandPointer::installCatcher() {
    QPointer<IslandPointer> self(this);
    DropCatcherView::Callbacks callbacks;
    callbacks.onContent = [self](const QMimeData& data, bool entering) {
        if (self) self->dragContent(data, entering);
    };
    callbacks.onEnter = [self](const ShelfDropKind& kind) {
        if (self) self->dragArrived(kind);
    };
    callbacks.onDragMoved = [self](QPoint point) { return self ? self->dragMoved(point) : false; };
    callbacks.onSettle = [self] {
        if (self) self->dragSettled();
    };
    callbacks.onDrop = [self](const QMimeData& data, QPoint point, ShelfIngestGesture gesture) {
        return self ? self->dropped(data, point, gesture) : false;
    };
    callbacks.onHover = [self](bool hovering) {
        if (self) self->hoverChanged(HoverArbiter::Source::catcher, hovering);
    };
    // A click on the resting catcher is a click on the compact island under it.
    callbacks.onClick = [self] {
        if (self && self->c_.applied() == IslandPresentation::compact) self->c_.compactTapped();
    };
    DropCatcher::Screens screens;
    screens.catching = [self]() -> std::optional<ScreenFacts> {
        if (!self) return std::nullopt;
        const auto all = self->c_.screens();
        const auto index = IslandScreenChoice::catching(all, self->c_.displaySettings());
        if (!index) return std::nullopt;
        return all[*index];
    };
    screens.notched = [self]() -> std::optional<ScreenFacts> {
        if (!self) return std::nullopt;
        const auto all = self->c_.screens();
        const auto index = IslandScreenChoice::notched(all, self->c_.displaySettings(), ScreenFacts::mainIndex(all));
        if (!index) return std::nullopt;
        return all[*index];
    };
    // Windows only where a window system is.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || desktop_) {
        catcher_ = std::make_unique<DropCatcher>(std::move(screens), std::move(callbacks), c_.layer());
        catcher_->setDragHeld([self] { return self && self->desktop_ && self->desktop_->leftButtonDown(); });
        catcher_->islandShape = [self] {
            IslandPanel* panel = self ? self->c_.panel() : nullptr;
            if (!panel || !panel->window() || !panel->window()->isVisible()) return QRegion();
            return QRegion(panel->islandOutline().toFillPolygon().toPolygon())
                .translated(panel->window()->geometry().topLeft());
        };
        catcher_->install();
        if (!c_.hasDragHint()) {
            auto hint = std::make_unique<PointerDragHint>(c_.layer());
            hint_ = &hint->window();
            c_.setDragHint(std::move(hint));
        }
    }
}

// The desktop's pointer and windows, the shelf's drag-out, the screens, the focus and the stall timer.
void IslandPointer::watchNeighbours() {
    QPointer<IslandPointer> self(this);
    if (desktop_) {
        connect(desktop_, &DesktopPointer::leftPressed, this, [this] {
            const bool inside = QGuiApplication::topLevelAt(pointer()) != nullptr;
            if (catcher_) catcher_->setButtonHeld(true);
            fileGesture(true, false, inside);
        });
        connect(desktop_, &DesktopPointer::leftDragged, this, [this] { fileGesture(false, false, false); });
        connect(desktop_, &DesktopPointer::leftReleased, this, [this] {
            fileGesture(false, true, false);
            if (catcher_) catcher_->setButtonHeld(false);
        });
        connect(desktop_, &DesktopPointer::activeWindowChanged, this, [this] { refreshFullScreen(); });
        connect(desktop_, &DesktopPointer::desktopChanged, this, [this] { desktopSwitched(); });
    }
    if (c_.shelf())
        c_.shelf()->onDragOut = [self] {
            if (self) self->pinForDragOut();
        };
    if (c_.screenHub()) {
        connect(c_.screenHub(), &ScreenHub::screenParametersChanged, this, [this] { screensChanged(); });
        connect(c_.screenHub(), &ScreenHub::displayPolicyChanged, this, [this] { c_.apply(); });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { c_.syncKeyboardHeld(); });

    // The watch looks at every turn of the loop and ticks only after half the bound without one: a
    // gap between two looks is at least the stall within it, and an idle loop's tick is never
    // taken for one, while an island woken often anyway (a wave following the music) is not woken
    // for the watch as well.
    stallTimer_.setInterval(int(mainThreadBusyBound() / 2));
    connect(&stallTimer_, &QTimer::timeout, this, [this] { noteLoopTurn(); });
    if (auto* loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::awake, this, [this] {
            if (stallTimer_.isActive()) noteLoopTurn();
        });
}

IslandPointer::~IslandPointer() {
    if (c_.shelf()) c_.shelf()->onDragOut = nullptr;
}

std::vector<std::string> IslandPointer::dragIdentifiers() const {
    if (!desktop_) return {};
    const std::vector<std::string> mime = desktop_->dragTypes();
    std::optional<std::vector<std::string>> urls;
    if (std::find(mime.begin(), mime.end(), "text/uri-list") != mime.end()) {
        // Empty when the source answers only the drop's target: the URLs stay unknown then.
        std::istringstream list(desktop_->dragUriList());
        std::string line;
        while (std::getline(list, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            if (!urls) urls.emplace();
            urls->push_back(line);
        }
    }
    return dragTypeIdentifiers(mime, urls);
}

QPoint IslandPointer::pointer() const { return desktop_ ? desktop_->position() : QCursor::pos(); }

// Hover ------------------------------------------------------------------------------------------

void IslandPointer::hoverChanged(HoverArbiter::Source source, bool hovering) {
    const QPoint p = pointer();
    const auto change = hover_.update(source, hovering, IslandPoint{double(p.x()), double(p.y())});
    c_.noteHoverActed(hover_.isHovering());
    HoverTrace::note(c_.trace(), [&] {
        return std::string("hover ") + name(source) + " hovering=" + flag(hovering) + " → " + name(change);
    });
    if (change == HoverArbiter::Change::unchanged) {
        if (!hovering) judgeIgnoredLeave();
        return;
    }
    leaveCheck_.reset();
    hoverTask_.reset();
    if (change == HoverArbiter::Change::left) {
        hoverLeft();
        return;
    }
    if ((c_.applied() == IslandPresentation::compact || c_.applied() == IslandPresentation::expanded) && c_.moments())
        c_.moments()->announce(Moment::pointerArrived, std::nullopt, c_.clock().now());
    c_.noteHoveredDuringHotkey();
    if (c_.hoverSuppressed() || c_.applied() != IslandPresentation::compact) return;
    peek(0);
}

void IslandPointer::hoverLeft() {
    c_.liftHoverSuppression();
    QPointer<IslandPointer> self(this);
    hoverTask_ = c_.clock().after(hoverCloseDelay, [self] {
        if (self) self->c_.endHoverOpen();
    });
}

// A leave where the hover began reads as the window reshaping under a still pointer, and the
// arbiter keeps the hover; so does a leave while the other window still reports the pointer, and
// the catcher reports it whenever the pointer is inside its rectangle as it leaves, also when the
// island opened over it there. Both go wrong when the island went away from under the pointer, or
// a window was mapped under it (the live transcript opening where the person clicked): no further
// leave comes, and the island, still counted hovered and kept from reopening by its collapse,
// would not open on the next visit. So the pointer itself is asked, at once when another window
// has it, else once the island's outline has settled.
void IslandPointer::judgeIgnoredLeave() {
    if (!hover_.isHovering()) return;
    if (anotherWindowHasPointer()) {
        leaveMissed("another window has the pointer");
        return;
    }
    checkLeaveLater(0);
}

// A collapse can take longer than one wait on a busy machine: the pointer is asked a few times,
// and a pointer still on the island at the last look keeps the hover.
void IslandPointer::checkLeaveLater(int look) {
    QPointer<IslandPointer> self(this);
    leaveCheck_ = c_.clock().after(leaveSettle, [self, look] {
        if (!self || !self->hover_.isHovering()) return;
        if (!self->pointerOnIsland() || self->anotherWindowHasPointer()) {
            self->leaveMissed("the island is no longer under the pointer");
            return;
        }
        if (look + 1 < leaveLooks) self->checkLeaveLater(look + 1);
    });
}

// On the island's outline (with the few points of its hover region beyond it) or on the catcher.
bool IslandPointer::pointerOnIsland() const {
    const QPoint p = pointer();
    if (IslandPanel* panel = c_.panel(); panel && panel->window() && panel->window()->isVisible()) {
        const QRectF around = panel->islandOutline()
                                  .boundingRect()
                                  .translated(panel->window()->geometry().topLeft())
                                  .adjusted(-hoverMargin, 0, hoverMargin, hoverMargin);
        if (panel->islandContains(p) || around.contains(p)) return true;
    }
    const QWidget* catcher = catcher_ ? catcher_->window() : nullptr;
    return catcher && catcher->isVisible() && catcher->frameGeometry().contains(p);
}

bool IslandPointer::anotherWindowHasPointer() const {
    const QPoint p = pointer();
    IslandPanel* panel = c_.panel();
    const QWidget* own[] = {panel ? panel->window() : nullptr, catcher_ ? catcher_->window() : nullptr};
    const auto islands = [&own](const QWindow* window) {
        for (const QWidget* widget : own)
            if (widget && widget->windowHandle() == window) return true;
        return false;
    };
    // The window system says which window is under the pointer, stacking and input shapes
    // included; where it cannot tell, any other visible window of ours over the point counts.
    // A tooltip shown over the island under the pointer belongs to what the pointer rests on.
    if (QWindow* under = QGuiApplication::topLevelAt(p)) return !islands(under) && under->type() != Qt::ToolTip;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return window->isVisible() && !islands(window) && window->type() != Qt::ToolTip &&
               window->geometry().contains(p);
    });
}

void IslandPointer::leaveMissed(const char* why) {
    leaveCheck_.reset();
    HoverTrace::note(c_.trace(), [why] { return std::string("hover: left, ") + why; });
    // What the windows still report is stale: with no report and no anchor, the arbiter takes the
    // leave as one.
    hover_.reporting.clear();
    hover_.forgetAnchor();
    const QPoint p = pointer();
    if (hover_.update(HoverArbiter::Source::panel, false, IslandPoint{double(p.x()), double(p.y())}) !=
        HoverArbiter::Change::left)
        return;
    c_.noteHoverActed(false);
    hoverTask_.reset();
    hoverLeft();
}

void IslandPointer::peek(int tick) {
    QPointer<IslandPointer> self(this);
    hoverTask_ = c_.clock().after(double(PeekDwell::tickNanoseconds) / 1e9, [self, tick] {
        if (!self) return;
        IslandPointerHost& c = self->c_;
        const QPoint p = self->pointer();
        const bool stopped = self->hover_.hasStopped(IslandPoint{double(p.x()), double(p.y())});
        switch (PeekDwell::step(tick, c.hoverSuppressed(), c.applied(), self->hover_.isReported(), stopped)) {
            case PeekDwell::Step::peek:
                c.peekOpen();
                return;
            case PeekDwell::Step::sample:
                if (tick + 1 < PeekDwell::maxTicks) self->peek(tick + 1);
                return;
            case PeekDwell::Step::abandon:
                return;
        }
    });
}

void IslandPointer::forgetHover() {
    hoverTask_.reset();
    leaveCheck_.reset();
    hover_.reset();
    c_.forgetHover();
}

// File in hand and the drop box -------------------------------------------------------------------

void IslandPointer::fileGesture(bool down, bool up, bool insideCorvane) {
    const Date now = c_.clock().now();
    if (down) {
        const bool was = fileInHand_.isHeld;
        fileInHand_.pressed(insideCorvane || !desktop_ ? std::nullopt
                                                       : std::optional<long long>(desktop_->dragChangeCount()));
        fileInHand_.lastLook.reset();
        fileInHand_.lastMove.reset();
        if (was) fileInHandChanged();
        return;
    }
    if (up) {
        if (fileInHand_.released()) {
            fileInHandChanged();
        } else if (catcher_ && catcher_->reaching) {
            // An unread drag that was no file gave the catcher the top of the screen.

            catcher_->reaching = false;
            catcher_->rest();
        }
        return;
    }
    if (!desktop_) return;
    const bool changed = fileInHand_.dragged(
        now, [this] { return desktop_->dragChangeCount(); },
        [this] {
            const auto types = dragIdentifiers();
            HoverTrace::note(c_.trace(), [&types] {
                std::string line = "drag types:";
                for (const auto& t : types) line += " " + t;
                return line;
            });
            return types;
        });
    if (changed) {
        if (fileInHand_.isHeld) learnWhatDropsOpen();
        fileInHandChanged();
    } else if (fileInHand_.isHeld) {
        followPointer();
    } else if (fileInHand_.unread && catcher_ && !catcher_->reaching) {
        // The catcher stands across the top so the drag, arriving there, shows what it holds.
        HoverTrace::note(c_.trace(), [] { return std::string("drag types unread: the catcher reads them"); });
        catcher_->reaching = true;
        catcher_->rest();
    }
}

void IslandPointer::fileInHandChanged() {
    const bool held = fileInHand_.isHeld;
    HoverTrace::note(c_.trace(), [held] { return std::string("file in hand: ") + flag(held); });
    if (c_.uiState().drop().fileInHand() != held) c_.uiState().drop().setFileInHand(held);
    if (catcher_) {
        catcher_->reaching = held;
        catcher_->rest();
    }
    fileInHandWatch_.reset();
    if (held) {
        followPointer();
        fileTickLater();
    } else {
        pocket_.shelfHasIt = false;
        if (pocket_.phase == DropBox::Phase::over) {
            HoverTrace::note(c_.trace(), [] { return std::string("drop box: waiting for the drop"); });
            QPointer<IslandPointer> self(this);
            noDropGrace_ = c_.clock().after(DropBox::dropWait, [self] {
                if (!self || !self->pocket_.dropMissed()) return;
                self->notePocket(" (no drop came)");
                self->pocketChanged();
            });
        } else if (pocket_.phase == DropBox::Phase::open) {
            pocket_.released();
            notePocket(" (let go)");
            if (catcher_) {
                catcher_->pocketing = false;
                const IslandSize size = DropBoxLayout(c_.uiState().drop().pocketOffer()).size();
                catcher_->pocketContent = QSize(int(size.width), int(size.height));
                catcher_->rest();
            }
            c_.setDropBox(pocket_.phase);
        }
    }
    c_.apply();
}

void IslandPointer::fileTickLater() {
    QPointer<IslandPointer> self(this);
    fileInHandWatch_ = c_.clock().after(fileTick, [self] {
        if (!self) return;
        const bool down = self->desktop_ && self->desktop_->leftButtonDown();
        if (self->fileInHand_.tick(self->c_.clock().now(), down)) {
            self->fileInHandChanged();
            return;
        }
        // A held file resting longer than the silence that lets an abandoned one go is kept: the
        // trace says so once per rest.
        const auto& moved = self->fileInHand_.lastMove;
        if (self->fileInHand_.isHeld && moved && self->stillnessNoted_ != moved &&
            self->c_.clock().now().secondsSince(*moved) >= FileInHand::silence) {
            self->stillnessNoted_ = moved;
            HoverTrace::note(self->c_.trace(), [] { return std::string("file in hand: kept through its stillness"); });
        }
        self->followPointer();
        self->fileTickLater();
    });
}

void IslandPointer::notePocket(const char* suffix) {
    const std::string line = std::string("drop box: ") +
                             (pocket_.phase ? std::string(toString(*pocket_.phase)) : "none") + (suffix ? suffix : "");
    HoverTrace::note(c_.trace(), [&line] { return line; });
}

void IslandPointer::followPointer() {
    const auto screens = c_.screens();
    const auto catching = IslandScreenChoice::catching(screens, c_.displaySettings());
    if (!catching) return;
    const auto host = c_.targetScreen();
    const bool topPanelShows = host && host->frame.y < host->visibleFrame.y;
    const bool mayOpen = topPanelShows && !frontIsFullScreen_ && c_.applied() != IslandPresentation::expanded;
    const QPoint p = pointer();
    const bool wasClosed = !pocket_.phase;
    const IslandRect screen = screens[*catching].frame;
    const IslandRect column = toIslandRect(PanelOverlay::windowFrame(toQRect(screen)));
    if (!pocket_.follow(IslandPoint{double(p.x()), double(p.y())}, screen, column, mayOpen)) return;
    if (wasClosed && pocket_.phase == DropBox::Phase::open) {
        std::vector<DropSource> sources;
        if (desktop_) {
            const auto types = dragIdentifiers();
            sources =
                DropReader::sources(types, DropReader::filePaths(desktop_->dragUriList()), DropWorkModule::readable());
        }
        offer(DropOffer::make(sources, pocketAbilities()));
    }
    pocketChanged();
}

// What this machine can make: the picture converter's writable formats; nothing that needs
// transcription, a subject model or the recordings importer, none of which exist here.
DropAbilities IslandPointer::pocketAbilities() {
    DropAbilities abilities;
    abilities.writablePictures = DropWorkModule::writablePictureTypes();
    return abilities;
}

// The drop box's codecs load with the first file a person holds anywhere on the desktop, on the
// pool, so that the drag meets an island that already knows what it can make of the file; start-up
// never loads them.
void IslandPointer::learnWhatDropsOpen() {
    static std::once_flag once;
    std::call_once(once, [] {
        QThreadPool::globalInstance()->start([] {
            DropWorkModule::writablePictureTypes();
            DropWorkModule::readable();
        });
    });
}

// Most drag sources give their URI list only to the window that holds the drag, so the offer made
// from the desktop's reading is made again from the drag's own data once the catcher holds it.
void IslandPointer::dragContent(const QMimeData& data, bool entering) {
    if (entering) {
        offeredFromDrag_ = false;
        if (fileInHand_.unread && fileInHand_.read(DropCatcherView::kindOf(data).isSupported())) {
            HoverTrace::note(c_.trace(), [] { return std::string("drag read at the island: files"); });
            fileInHandChanged();
        }
        // A drag can reach the catcher between two of the pointer's ticks (a quick hand, a busy
        // machine): the drop box catches up with the pointer before the drag is placed, or the
        // shelf would take a drag that came for the box and keep it from opening until it ends.
        if (fileInHand_.isHeld && !pocket_.phase) followPointer();
    } else if (offeredFromDrag_) {
        return;
    }
    // Over as well as open: on a quick hand the box can go from open to over before the drag's
    // data reaches the catcher, and it would then offer the last drag's choices for this one. On a
    // busy machine the data can come first, before the box opens: the first move inside an open
    // box then makes the offer.
    if (!pocket_.isCatching()) return;
    offeredFromDrag_ = true;
    offer(DropOffer::make(DropFileTypes::sources(data), pocketAbilities()));
}

// The box's choices for the drag in hand, noted in the trace whenever they change, whether they
// came from the desktop's reading as the box opened or from the drag's own data.
void IslandPointer::offer(const DropOffer& offer) {
    if (offer == c_.uiState().drop().pocketOffer()) return;
    c_.uiState().drop().setPocketOffer(offer);
    HoverTrace::note(c_.trace(), [&offer] {
        std::string line = "drop box offer:";
        for (const DropChoice& choice : offer.formats) line += " " + choice.name;
        line += " |";
        for (const DropChoice& choice : offer.actions) line += " " + choice.name;
        return line;
    });
}

void IslandPointer::pocketChanged() {
    notePocket();
    // A box that opens again makes its offer from the desktop's reading: the drag's data follows.
    if (!pocket_.isCatching()) offeredFromDrag_ = false;
    if (!pocket_.phase && dropWorkRunning_ > 0 && c_.uiState().drop().dropWork() != DropWorkGlance::working) {
        dropWorkDoneTask_.reset();
        c_.uiState().drop().setDropWork(DropWorkGlance::working);
    }
    if (pocket_.phase != DropBox::Phase::over) c_.uiState().drop().setOverPocketTarget(std::nullopt);
    if (catcher_) {
        const IslandSize size = DropBoxLayout(c_.uiState().drop().pocketOffer()).size();
        catcher_->pocketing = pocket_.isCatching();
        catcher_->pocketContent = QSize(int(size.width), int(size.height));
        if (catcher_->pocketing && c_.panel() && c_.panel()->window()) catcher_->island = c_.panel()->window();
        catcher_->rest();
    }
    c_.setDropBox(pocket_.phase);
    c_.apply();
}

void IslandPointer::dragArrived(const ShelfDropKind& kind) {
    if (kind.isSupported() && pocket_.phase == DropBox::Phase::open) {
        pocket_.entered();
        if (c_.moments()) c_.moments()->announce(Moment::fileOver, std::string("over the drop box"), c_.clock().now());
        pocketChanged();
        return;
    }
    if (catcher_) catcher_->cover();
    // The shelf takes the drag: its tab, its verdict on the kind, its picture chips.
    IslandUiState& ui = c_.uiState();
    ui.tab().setSelectedTab(IslandTab::shelf);
    ui.drop().setIsDropTargeted(!ui.drop().isDraggingOut());
    if (kind.isSupported()) {
        ui.drop().setDropRejection(std::nullopt);
    } else {
        ui.drop().setDropRejection(kind.explanation());
    }
    PictureOffer offer = PictureOffer::none();
    if (kind.isSupported() && !ui.drop().isDraggingOut() && desktop_) {
        std::vector<PictureSource> pictures;
        const auto types = dragIdentifiers();
        for (const DropSource& s :
             DropReader::sources(types, DropReader::filePaths(desktop_->dragUriList()), DropWorkModule::readable()))
            pictures.push_back(s.kind == DropSource::Kind::picture ? PictureSource{true, s.picture} : PictureSource{});
        offer = PictureOffer::make(pictures, DropWorkModule::writablePictureTypes());
    }
    ui.drop().setPictureOffer(offer);
    if (!ui.drop().isDraggingOut() && c_.moments())
        c_.moments()->announce(kind.isSupported() ? Moment::fileOver : Moment::dropRefused,
                               std::string("over the island"), c_.clock().now());
    c_.liftHoverSuppression();
    pinForDrag();
    const bool wasClosed = !pocket_.phase;
    if (pocket_.phase == DropBox::Phase::landed) {
        pocket_.phase.reset();
    } else {
        pocket_.handToShelf();
    }
    if (wasClosed) return;
    pocketChanged();
}

namespace {

std::string targetName(const DropBoxTarget& target) {
    if (const DropChoice* choice = target.asChoice()) return choice->name;
    return "shelf";
}

}  // namespace

DropBoxTarget IslandPointer::pocketTarget(QPoint point) const {
    const auto frame = c_.uiState().drop().pocketFrame();
    const auto screens = c_.screens();
    const auto catching = IslandScreenChoice::catching(screens, c_.displaySettings());
    if (!frame || !catcher_ || !catcher_->window() || !catching) return DropBoxTarget::shelf();
    const QRect panel = PanelOverlay::windowFrame(toQRect(screens[*catching].frame));
    const QRect window = catcher_->window()->geometry();
    const double x = point.x() + window.x() - panel.x() - frame->x();
    const double y = point.y() + window.y() - panel.y() - frame->y();
    const DropOffer& offer = c_.uiState().drop().pocketOffer();
    return DropBoxLayout(offer).target(x, y, offer);
}

bool IslandPointer::dragMoved(QPoint point) {
    if (pocket_.isCatching()) {
        const DropBoxTarget target = pocketTarget(point);
        if (c_.uiState().drop().overPocketTarget() != target) {
            c_.uiState().drop().setOverPocketTarget(target);
            HoverTrace::note(c_.trace(), [&target] { return "drop box target: " + targetName(target); });
        }
        return target.asChoice() != nullptr;
    }
    const auto rail = railDestination(point);
    if (c_.uiState().drop().overRailDestination() != rail) c_.uiState().drop().setOverRailDestination(rail);
    if (c_.uiState().drop().isDraggingOut()) return false;
    const auto target = pictureTargetAt(point);
    if (c_.uiState().drop().overPictureTarget() != target) c_.uiState().drop().setOverPictureTarget(target);
    return target.has_value();
}

std::optional<QPointF> IslandPointer::panelPoint(QPoint point) const {
    const auto screens = c_.screens();
    const auto catching = IslandScreenChoice::catching(screens, c_.displaySettings());
    if (!catching || !catcher_ || !catcher_->window()) return std::nullopt;
    const QRect panel = PanelOverlay::windowFrame(toQRect(screens[*catching].frame));
    return QPointF(catcher_->window()->geometry().topLeft() + point - panel.topLeft());
}

std::optional<PictureTarget> IslandPointer::pictureTargetAt(QPoint point) const {
    const auto inPanel = panelPoint(point);
    if (!inPanel) return std::nullopt;
    return c_.uiState().drop().pictureTarget(*inPanel);
}

void IslandPointer::dragSettled() {
    if (pocket_.phase == DropBox::Phase::over) {
        pocket_.exited();
        pocketChanged();
    } else if (!pocket_.phase) {
        pocket_.shelfLetGo();
        settleAfterDrag();
    }
}

void IslandPointer::endFileInHand() {
    const bool was = fileInHand_.isHeld;
    fileInHand_.isHeld = false;
    fileInHand_.baseline.reset();
    fileInHand_.carrying.reset();
    if (was) fileInHandChanged();
}

bool IslandPointer::dropped(const QMimeData& data, QPoint point, ShelfIngestGesture gesture) {
    if (pocket_.isCatching()) return droppedOnPocket(data, point, gesture);
    const bool taken = routeDrop(data, point, gesture);
    c_.uiState().tab().setSelectedTab(IslandTab::shelf);
    settleAfterDrag();
    endFileInHand();
    return taken;
}

// The drop box hands the items to the shelf by the tile under the drop. A job's end finds its drop
// by number, so a later drop never receives an earlier job's result.
bool IslandPointer::droppedOnPocket(const QMimeData& data, QPoint point, ShelfIngestGesture gesture) {
    const DropBoxTarget target = pocketTarget(point);
    const long long drop = ++pocketDrops_;
    IslandShelf* shelf = c_.shelf();
    bool taken = false;
    if (const DropChoice* choice = target.asChoice()) {
        // Notes from a recording need the recordings importer, which this machine does not have.
        if (shelf && choice->name != "notesFromIt") {
            // Counted before it starts: a job may end before `perform` returns.
            ++dropWorkRunning_;
            QPointer<IslandPointer> self(this);
            taken = shelf->perform(data, *choice, [self, drop](const DropWorkResult& result) {
                if (self) self->dropWorkEnded(result, drop);
            });
            if (!taken) --dropWorkRunning_;
        }
    } else {
        taken = shelf && shelf->accept(data, gesture);
    }
    if (c_.moments())
        c_.moments()->announce(taken ? Moment::fileDropped : Moment::dropRefused,
                               "on the drop box, " + target.describe(), c_.clock().now());
    const DropBoxNote note = taken ? DropBoxNote::done(target, c_.uiState().drop().pocketOffer().count)
                                   : DropBoxNote::refused(shelf ? shelf->lastError() : std::nullopt);
    if (taken) {
        if (c_.firstSteps()) c_.firstSteps()->note(FirstStep::dropFile);
        c_.uiState().tab().setSelectedTab(IslandTab::shelf);
    }
    c_.uiState().drop().setPocketNote(note);
    if (pocket_.landed()) {
        const double hold = !taken                                  ? DropBox::refusedFor
                            : note.work == DropBoxNote::Work::going ? DropBox::workingFor
                                                                    : DropBox::landedFor;
        holdPocketNote(hold);
    }
    noDropGrace_.reset();
    endFileInHand();
    pocketChanged();
    return taken;
}

void IslandPointer::holdPocketNote(double seconds) {
    QPointer<IslandPointer> self(this);
    pocketExpiry_ = c_.clock().after(seconds, [self] {
        if (!self || !self->pocket_.expire()) return;
        self->pocketChanged();
    });
}

void IslandPointer::dropWorkEnded(const DropWorkResult& result, long long drop) {
    dropWorkRunning_ = std::max(0, dropWorkRunning_ - 1);
    if (drop == pocketDrops_ && pocket_.phase == DropBox::Phase::landed) {
        if (!result.failures.empty()) {
            c_.uiState().drop().setPocketNote(DropBoxNote::failed(result.failures.front().reason));
            holdPocketNote(DropBox::refusedFor);
        } else {
            c_.uiState().drop().setPocketNote(DropBoxNote::finished(result));
            holdPocketNote(DropBox::landedFor);
        }
        pocketChanged();
        return;
    }
    if (!result.failures.empty()) {
        if (c_.moments())
            c_.moments()->announce(Moment::dropRefused, std::string("drop box work failed after the box closed"),
                                   c_.clock().now());
        lateDropWorkEnded(false);
    } else {
        lateDropWorkEnded(true);
    }
}

void IslandPointer::lateDropWorkEnded(bool succeeded) {
    if (c_.uiState().drop().dropWork() != DropWorkGlance::working || dropWorkRunning_ != 0) return;
    dropWorkDoneTask_.reset();
    if (!succeeded) {
        c_.uiState().drop().setDropWork(std::nullopt);
        c_.apply();
        return;
    }
    c_.uiState().drop().setDropWork(DropWorkGlance::done);
    c_.apply();
    QPointer<IslandPointer> self(this);
    dropWorkDoneTask_ = c_.clock().after(doneGlance, [self] {
        if (!self) return;
        self->c_.uiState().drop().setDropWork(std::nullopt);
        self->c_.apply();
    });
}

void IslandPointer::pinForDrag() {
    c_.setStickyExpand(true);
    c_.apply();
    QPointer<IslandPointer> self(this);
    dragPinTask_ = c_.clock().after(dragPin, [self] {
        if (!self) return;
        self->releaseDragPin();
        self->c_.apply();
    });
}

void IslandPointer::releaseDragPin() {
    dragPinTask_.reset();
    c_.setStickyExpand(false);
    c_.uiState().drop().setIsDropTargeted(false);
    c_.uiState().drop().setPictureOffer(PictureOffer::none());
    c_.uiState().drop().setOverPictureTarget(std::nullopt);
    endDragOut();
}

void IslandPointer::settleAfterDrag(bool afterDragOut) {
    QPointer<IslandPointer> self(this);
    settleTask_ = c_.clock().after(settleDelay, [self, afterDragOut] {
        if (!self) return;
        if (afterDragOut && self->hover_.isReported()) {
            IslandPanel* panel = self->c_.panel();
            if (panel && panel->islandContains(self->pointer())) {
                // Held open by the pointer from here on, as resting there would have opened it.
                self->c_.peekOpen();
                self->c_.setStickyExpand(false);
                self->c_.apply();
                return;
            }
            // The pointer left the island while the drag held it, and the window system tells no
            // window it was left then: the panel hears the leave it missed, so that the pointer's
            // next visit is a hover again, and whatever else still reports one is forgotten.
            HoverTrace::note(self->c_.trace(),
                             [] { return std::string("hover: the pointer left the island during the drag"); });
            if (panel) panel->updateHoverState(false);
            if (!self) return;
            if (self->hover_.isReported()) self->forgetHover();
        }
        self->c_.releaseAfterDrag();
    });
}

// Top edge ---------------------------------------------------------------------------------------

void IslandPointer::watchTopEdge(const std::optional<ScreenFacts>& screen) {
    if (screen) {
        if (watchingTopEdge_) return;
        watchingTopEdge_ = true;
        if (desktop_) {
            topEdgeConnection_ = connect(desktop_, &DesktopPointer::moved, this, [this] { pointerMoved(); });
            desktop_->setWantsMotion(true);
        }
        HoverTrace::note(c_.trace(), [] { return std::string("top edge: watching"); });
        return;
    }
    if (watchingTopEdge_) {
        disconnect(topEdgeConnection_);
        if (desktop_) desktop_->setWantsMotion(false);
        watchingTopEdge_ = false;
        HoverTrace::note(c_.trace(), [] { return std::string("top edge: not watching"); });
    }
    c_.setTopEdgeRevealed(false);
}

void IslandPointer::pointerMoved() {
    const auto host = c_.targetScreen();
    if (!host) return;
    const QPoint p = pointer();
    const bool revealed = TopEdgeReveal::isRevealed(c_.topEdgeRevealed(), p.x(), p.y(), host->frame);
    const bool hovering = hover_.isHovering() &&
                          (c_.applied() == IslandPresentation::compact || c_.applied() == IslandPresentation::expanded);
    const bool keeps = TopEdgeReveal::hoverKeeps(hovering, p.x(), p.y(), host->frame);
    if (revealed != c_.topEdgeRevealed()) {
        HoverTrace::note(c_.trace(),
                         [revealed] { return std::string("top edge: ") + (revealed ? "revealed" : "left"); });
        c_.setTopEdgeRevealed(revealed);
        c_.apply();
    } else if (keeps != c_.hoverKeepsTop()) {
        c_.apply();
    }
}

// Full screen ------------------------------------------------------------------------------------

void IslandPointer::refreshFullScreen() {
    if (front_.frontIsUs()) return;
    const auto host = c_.targetScreen();
    const bool full = host && front_.isFullScreen(toQRect(host->frame));
    watchVideo(full);
    const bool video = front_.playsVideo();
    const std::string reading = std::string("trusted=") + flag(front_.trusted()) + " full=" + flag(full) +
                                " video=" + flag(video) + " front=" + front_.frontName();
    if (reading != lastFullScreenReading_) {
        lastFullScreenReading_ = reading;
        HoverTrace::note(c_.trace(), [&reading] { return "full screen check: " + reading; });
    }
    const bool inFront = full && video;
    if (inFront == frontIsFullScreen_) return;
    frontIsFullScreen_ = inFront;
    HoverTrace::note(c_.trace(), [inFront] { return std::string("full-screen video in front: ") + flag(inFront); });
    c_.apply();
}

void IslandPointer::watchVideo(bool on) {
    if (!on) {
        videoWatch_.reset();
        return;
    }
    if (videoWatch_) return;
    QPointer<IslandPointer> self(this);
    videoWatch_ = c_.clock().after(videoRepeat, [self] {
        if (!self) return;
        self->videoWatch_.reset();
        self->refreshFullScreen();
    });
}

void IslandPointer::desktopSwitched() {
    refreshFullScreen();
    c_.apply();
    QPointer<IslandPointer> self(this);
    spaceSettleTask_ = c_.clock().after(spaceSettle, [self] {
        if (!self) return;
        self->refreshFullScreen();
        self->c_.apply();
    });
}

void IslandPointer::screensChanged() {
    forgetHover();
    if (catcher_) catcher_->install();
    c_.apply();
}

// Stalls, after apply ----------------------------------------------------------------------------

qint64 IslandPointer::mainThreadBusyBound() {
    // A gap between two of the watch's looks longer than this is noted; looking for shorter
    // stalls, CORVANE_BUSY_TRACE_MS lowers it (to no less than 100 ms, the tick then 50 ms).
    static const qint64 bound = [] {
        const char* text = std::getenv("CORVANE_BUSY_TRACE_MS");
        if (!text || !*text) return qint64(300);
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        if (*end != '\0' || value <= 100) return qint64(300);
        return qint64(std::min(value, 60'000LL));
    }();
    return bound;
}

void IslandPointer::noteLoopTurn() {
    const qint64 gap = lastStallTick_.restart();
    if (gap > mainThreadBusyBound())
        HoverTrace::note(c_.trace(), [gap] { return "main thread busy " + std::to_string(gap) + "ms"; });
    stallTimer_.start();
}

void IslandPointer::watchMainThreadStalls() {
    if (!HoverTrace::isEnabled(c_.trace()) || stallTimer_.isActive()) return;
    lastStallTick_.start();
    stallTimer_.start();
}

void IslandPointer::afterApply() {
    const bool visible = c_.applied() == IslandPresentation::compact || c_.applied() == IslandPresentation::expanded;
    if (catcher_) {
        const bool open = c_.applied() == IslandPresentation::expanded;
        if (open && !catcher_->pocketing && c_.panel() && c_.panel()->window()) catcher_->island = c_.panel()->window();
        catcher_->islandShown(visible, open);
    }
    // A stall of a hidden island shows nobody a late frame: the watch's tick rests with it.
    if (visible)
        watchMainThreadStalls();
    else
        stallTimer_.stop();
    const auto host = c_.targetScreen();
    bool keepsAway = false;
    if (host) {
        const bool topPanelHidden = !(host->frame.y < host->visibleFrame.y);
        const bool hidesIdle = c_.defaults() && IslandDisplayPolicy(*c_.defaults(), nullptr).hidesIdleStandIn();
        keepsAway = topPanelHidden || frontIsFullScreen_ || (hidesIdle && host->islandMetrics().isStandIn);
    }
    watchTopEdge(keepsAway ? host : std::nullopt);
}

void IslandPointer::panelRebuilt() {
    if (catcher_) catcher_->restack();
}

}  // namespace corvane

#include "moc_IslandPointer.cpp"
