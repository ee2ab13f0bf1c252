/*
 * Lists the pictures of the shelf, the drop box and the drag hint, each as a GalleryState whose
 * closure builds the widget when it is drawn. A shelf closure keeps its canned setup by value and
 * makes a drop state, a preview model and a view anew on each draw, the view owning the other two.
 * A drop box closure shares one drop state, filled in while the list is made, and adds a clock
 * that moves only by hand. Errors start as plain codes that are put into words, so no file
 * operation has to fail.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryShelf.hpp"

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <system_error>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/DropBox/DropBoxView.hpp"
#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/Pointer/DragHintWindow.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfSectionView.hpp"
#include "Island/DropKinds.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Shelf/PictureCopies.hpp"
#include "Shelf/ShelfFiles.hpp"
#include "Shelf/ShelfIngest.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"

namespace corvane {

namespace {

constexpr const char* kArea = "Shelf";

// A clock that stands still: the drop box reads its fades and work off it, so a picture shows the
// same settled moment on every run.
class StillClock final : public Clock {
public:
    TimePoint now() const override { return at_; }
    Date date() const override { return GalleryShelfCanned::t0(); }
    std::cv_status waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                             TimePoint deadline) override {
        // A deadline at or before the standing time has passed already. A later one cannot be
        // reached by waiting, since only advance() moves the time, so the wait has no limit and
        // ends on a notify or a spurious wake; the caller must check its own condition again.
        if (deadline <= at_) return std::cv_status::timeout;
        condition.wait(lock);
        return std::cv_status::no_timeout;
    }
    void advance(double seconds) { at_ += Clock::duration(seconds); }

private:
    // Starts at the clock's zero. A box stands at 1.5 s once pocket() has drawn it and at 3.0 s
    // after its first show.
    TimePoint at_{};
};

// The box cut out of its view. The work of a landed drop starts only once the box is on screen;
// the clock then moves on a fixed step, so the picture shows the work under way.
class PocketCut final : public QWidget {
public:
    PocketCut(std::shared_ptr<StillClock> clock) : clock_(std::move(clock)) {}
    DropBoxView* view = nullptr;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Time moves first, as tick() works from what the clock then reads. Each show adds another
        // 1.5 s, so a box hidden and shown again stands at 4.5 s.
        clock_->advance(1.5);
        if (view) view->tick();
    }

private:
    std::shared_ptr<StillClock> clock_;
};

// The island's appearance for the drop box: a store in memory with nothing of the person's in it.
DefaultsStore& plainLook() {
    // The store is made once, for the first drop box drawn, and never destroyed, so the reference
    // stays good until the process ends.
    static DefaultsStore* store = DefaultsStore::inMemory().release();
    return *store;
}

IslandClock& shelfClock() {
    static std::unique_ptr<IslandClock> clock = IslandClock::eventLoop(nullptr);
    return *clock;
}

// The age is given in seconds before t0(): 60 gives a modified time of 1'789'999'940. When known
// is false the size is only a placeholder, so folder() can pass 0 without meaning empty.
ShelfItem item(const std::string& name, int64_t size, double before, bool directory = false, bool known = true) {
    ShelfItem made;
    made.path = GalleryShelfCanned::root() / "tray" / name;
    made.size = size;
    made.modified = Date{GalleryShelfCanned::t0().secondsSince1970 - before};
    made.isDirectory = directory;
    made.sizeIsKnown = known;
    return made;
}

std::error_code linuxError(int code) { return {code, std::generic_category()}; }

std::vector<ShelfItem> firstTwo() {
    const auto& files = GalleryShelfCanned::files();
    return {files[0], files[1]};
}

// The closure holds its own copy of setup, as it runs after states() has returned and may run more
// than once. Each run makes its own drop state, model and view.
GalleryState shelf(std::string id, std::string name, GalleryShelfSetup setup) {
    return GalleryState(std::move(id), kArea, std::move(name), GalleryState::Ground::panel, 640, [setup] {
        auto* drop = new IslandDropState;
        drop->setIsDropTargeted(setup.targeted);
        drop->setDropRejection(setup.rejection);
        drop->setPictureOffer(PictureOffer::make(setup.pictures, DropWorkModule::writablePictureTypes()));
        drop->setOverPictureTarget(setup.over);
        WorkspaceLayout layout;
        layout.root = GalleryShelfCanned::root();
        auto model = ShelfModel::previewing(layout, setup.items, setup.ingesting, setup.error, shelfClock());
        // Model and drop state are handed over by reference, so both must live as long as the
        // view. Making them its children below ensures that: Qt deletes children only after the
        // derived view's own destructor has run.
        auto* view = new ShelfSectionView(*model, *drop);
        // The section takes the open island's whole width, as it does there.
        view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
        // The view takes ownership first and the unique_ptr gives it up next. Without the
        // release() the model would be deleted when the closure returns, and the view would be
        // left with a dangling reference.
        model->setParent(view);
        model.release();
        drop->setParent(view);
        view->rebuild();
        return static_cast<QWidget*>(view);
    });
}

struct PocketSetup {
    DropBox::Phase phase = DropBox::Phase::open;
    std::vector<DropSource> sources;
    std::optional<DropBoxTarget> over;
    std::optional<DropBoxNote> note;
};

GalleryState pocket(std::string id, std::string name, PocketSetup setup) {
    // The drop box's state is made with the list and lives as long as the state does.
    DropAbilities abilities;
    abilities.writablePictures = DropWorkModule::writablePictureTypes();
    // WebP is added by hand, so it counts as writable here whether or not the module lists it. The
    // three switches below are set and not asked for, so they do not vary with the machine.
    abilities.writablePictures.insert(std::string(pictureTypeIdentifier(PictureFormat::webp)));
    abilities.cutsOut = true;
    abilities.writesOut = true;
    abilities.takesNotes = true;
    // Shared by every draw of this state, unlike in shelf(). The view gets a reference and not the
    // shared pointer, so the closure's copy is what keeps the drop state alive while a drawn box
    // is in use.
    auto state = std::make_shared<IslandDropState>();
    state->setDropBox(setup.phase);
    state->setPocketOffer(DropOffer::make(setup.sources, abilities));
    state->setOverPocketTarget(setup.over);
    state->setPocketNote(setup.note);
    const bool works = setup.note && setup.note->work != DropBoxNote::Work::none;
    GalleryState made(std::move(id), kArea, std::move(name), GalleryState::Ground::panel, 568, [state] {
        IslandAppearance appearance(plainLook());
        // The box alone, cut out of the view that reaches beyond it over the island's surface.
        auto clock = std::make_shared<StillClock>();
        auto* cut = new PocketCut(clock);
        auto* view = new DropBoxView(*state, cut);
        cut->view = view;
        view->setSurface(appearance.surface());
        // The order matters: the view gets the clock at its zero, the clock then moves 1.5 s, and
        // tick() brings the view up to that moment.
        view->setClock(clock);
        // Past every fade: the box as it stands once the pointer has rested.
        clock->advance(1.5);
        view->tick();
        // No layout sizes the view, so it takes its size hint before it is asked where the box
        // lies.
        view->resize(view->sizeHint());
        const QRectF box = view->boxRect();
        // Shifts the view so that the box's corner lands on the corner of the cut, which clips the
        // rest as a Qt parent does. A box of 300.4 by 90 at (20, 8) moves the view to (-20, -8)
        // and makes the cut 301 by 90.
        view->move(-int(box.x()), -int(box.y()));
        cut->setFixedSize(int(std::ceil(box.width())), int(std::ceil(box.height())));
        return static_cast<QWidget*>(cut);
    });
    // A box with work under way shows it only once on screen.
    made.settles = works;
    return made;
}

}  // namespace

namespace GalleryShelfCanned {

const std::filesystem::path& root() {
    static const std::filesystem::path path = "/home/you/Corvane";
    return path;
}

Date t0() { return Date{1'790'000'000}; }

const std::vector<ShelfItem>& files() {
    // Built once, so references to it stay valid. The ages are 1, 6, 30 and 95 minutes before
    // t0(), newest first, and firstTwo() relies on at least two entries.
    static const std::vector<ShelfItem> canned = {
        item("Invoice 0412.pdf", 184'000, 60),
        item("Moodboard.png", 2'400'000, 360),
        item("Notes from Tuesday.txt", 3'100, 1'800),
        item("Site export.zip", 48'200'000, 5'700),
    };
    return canned;
}

// Both folders have size 0, and the last argument tells what that means: false for a size not
// measured yet, true for a folder measured and found empty.
ShelfItem folder() { return item("Photos to sort", 0, 0, true, false); }
ShelfItem emptyFolder() { return item("New folder", 0, 180, true, true); }

}  // namespace GalleryShelfCanned

namespace {

// The empty shelf with what one state changes.
GalleryShelfSetup with(const std::function<void(GalleryShelfSetup&)>& change) {
    GalleryShelfSetup setup;
    change(setup);
    return setup;
}

GalleryShelfSetup holding(std::vector<ShelfItem> items, std::optional<std::string> error = std::nullopt) {
    GalleryShelfSetup setup;
    setup.items = std::move(items);
    setup.error = std::move(error);
    return setup;
}

PocketSetup box(DropBox::Phase phase, std::vector<DropSource> sources = {},
                std::optional<DropBoxTarget> over = std::nullopt, std::optional<DropBoxNote> note = std::nullopt) {
    return {phase, std::move(sources), std::move(over), std::move(note)};
}

}  // namespace

// Returns the states in the order they are pushed. The ids are labels and not positions: they have
// gaps, so S14 sits at index 12.
std::vector<GalleryState> GalleryShelf::states() {
    using namespace GalleryShelfCanned;
    using Setup = GalleryShelfSetup;
    using Phase = DropBox::Phase;
    const auto diskFull = linuxError(ENOSPC);
    const auto noPermission = linuxError(EACCES);
    const auto readOnly = linuxError(EROFS);

    std::vector<GalleryState> states;
    states.push_back(shelf("S1", "Empty", Setup()));
    states.push_back(shelf("S2", "Dragging over", with([](Setup& s) { s.targeted = true; })));
    states.push_back(shelf("S3", "Refused (link / text)", with([](Setup& s) {
                               s.targeted = true;
                               s.rejection = ShelfDropKind::webLink().explanation();
                           })));
    states.push_back(shelf("S4", "Refused (anything else) — said without its type identifier", with([](Setup& s) {
                               s.targeted = true;
                               s.rejection = ShelfDropKind::unknown("application/x-thunderbird-message").explanation();
                           })));
    states.push_back(shelf("S5", "Has files", holding(files())));
    std::vector<ShelfItem> folders = {folder(), emptyFolder()};
    for (const ShelfItem& file : firstTwo()) folders.push_back(file);
    states.push_back(
        shelf("S6", "Folders: being measured (\"Folder\"), and measured empty (\"Folder · Empty\")", holding(folders)));
    states.push_back(shelf("S7", "File arriving", with([](Setup& s) {
                               s.items = firstTwo();
                               s.ingesting = {"Holiday video.mp4"};
                           })));
    ShelfIngestResult full;
    full.failures.push_back({"Holiday video.mp4", PlainProblem::file(diskFull)});
    states.push_back(shelf("S8", "Couldn't add (disk full)", holding(files(), full.message())));
    // The shelf folder under the canned root could not be made: no permission.
    states.push_back(shelf(
        "S9", "Couldn't create the shelf folder",
        holding({}, ShelfModel::problemText(
                        l10n::tr("The Shelf's folder couldn't be made, so nothing can go on it yet."), noPermission))));
    // "tray/Dropped image.png" could not be written: the disk is full.
    states.push_back(
        shelf("S10", "Couldn't save an image",
              holding(files(), ShelfModel::problemText(l10n::tr("The picture couldn't go on the Shelf."), diskFull))));
    ShelfRelocationResult refused;
    refused.destination = "Downloads";
    refused.failures.push_back({"Invoice 0412.pdf", PlainProblem::file(noPermission)});
    states.push_back(shelf("S11", "No Downloads access (Open Settings)", holding(files(), refused.message())));
    // "/home/you/Downloads/Invoice 0412.pdf" sits on a read-only volume.
    ShelfRelocationResult readOnlyMove;
    // File and destination are the same as for S11. Only the code differs, EROFS in place of
    // EACCES, so a difference in the message comes from the error alone.
    readOnlyMove.destination = "Downloads";
    readOnlyMove.failures.push_back({"Invoice 0412.pdf", PlainProblem::file(readOnly)});
    states.push_back(shelf("S12", "Move to Downloads failed", holding(files(), readOnlyMove.message())));
    states.push_back(shelf("S14", "\"Add selection\" with nothing selected in the file manager",
                           holding({}, ShelfModel::nothingSelected())));
    // "tray/Invoice 0412.pdf" could not be moved: no permission.
    states.push_back(shelf(
        "S15", "Trash failed",
        holding(files(), ShelfModel::problemText(l10n::tr("That couldn't be moved to the Trash."), noPermission))));

    states.push_back(pocket("S16", "Drop box: a file near the top", box(Phase::open)));
    states.push_back(pocket("S17", "Drop box: the file on it", box(Phase::over)));
    // S16 to S18 run through the phases open, over and landed with no sources given. A landed box
    // names its target in the note and leaves over empty, as the drag has ended; S25 does the
    // same.
    states.push_back(pocket("S18", "Drop box: kept",
                            box(Phase::landed, {}, std::nullopt, DropBoxNote::done(DropBoxTarget::shelf(), 1))));

    states.push_back(shelf("S19", "A phone photo over the shelf: the format row", with([](Setup& s) {
                               s.items = files();
                               s.targeted = true;
                               s.pictures = {{true, PictureFormat::heic}};
                           })));
    states.push_back(
        shelf("S20", "Three pictures on the JPG chip (and One PDF at the end)", with([](Setup& s) {
                  s.items = files();
                  s.targeted = true;
                  s.pictures = {{true, PictureFormat::heic}, {true, PictureFormat::png}, {true, PictureFormat::webp}};
                  s.over = PictureTarget::format(PictureFormat::jpeg);
              })));
    // The result is put together by hand with one unreadable picture. IMG_0042.heic is not one of
    // files(), so the shelf holds the same items as in S5 and only the message is added.
    const PictureConversionResult conversion{
        PictureTarget::format(PictureFormat::png), 0, {{"IMG_0042.heic", PictureConversionResult::unreadable()}}};
    states.push_back(shelf("S21", "A picture copy that failed", holding(files(), conversion.message())));

    const DropSource heic = DropSource::pictureOf(PictureFormat::heic);
    const auto choice = [](DropChoice made) { return DropBoxTarget::choice(std::move(made)); };
    states.push_back(pocket("S22", "Drop box: a photo near the top, formats over actions", box(Phase::open, {heic})));
    states.push_back(pocket("S23", "Drop box: three pictures on the JPG chip",
                            box(Phase::over, {heic, heic, heic}, choice(DropChoice::picture(PictureFormat::jpeg)))));
    states.push_back(pocket("S25", "Drop box: a copy on its way",
                            box(Phase::landed, {heic}, std::nullopt,
                                DropBoxNote::done(choice(DropChoice::picture(PictureFormat::png)), 1))));
    states.push_back(pocket("S28", "Drop box: a PDF on Split pages",
                            box(Phase::over, {DropSource::pdf()}, choice(DropChoice{"splitPages"}))));
    states.push_back(pocket("S29", "Drop box: a film", box(Phase::open, {DropSource::video(false)})));
    states.push_back(pocket("S30", "Drop box: an MP3 on Write it out",
                            box(Phase::over, {DropSource::audioOf(std::nullopt)}, choice(DropChoice{"writeItOut"}))));
    states.push_back(
        pocket("S31", "Drop box: a Word file", box(Phase::open, {DropSource::documentOf(DocumentFormat::word)})));
    states.push_back(pocket("S32", "Drop box: a folder and two files",
                            box(Phase::open, {DropSource::folder(), DropSource::pdf(), DropSource::other()})));
    // Made without shelf() or pocket(), as the label needs neither a model nor a drop state.
    states.push_back(GalleryState("S35", kArea, "First three drags: the line under the island",
                                  GalleryState::Ground::panel, 640,
                                  [] { return static_cast<QWidget*>(new DragHintLabel); }));
    return states;
}

}  // namespace corvane
