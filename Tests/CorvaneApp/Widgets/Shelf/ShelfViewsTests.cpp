/*
 * Checks the shelf's views, drag-out layer, picture row and panel drop target by sending them Qt
 * events and reading back state, logged callbacks and rendered pixels. The drag-out tests swap the
 * blocking drag for a hook, so a drop can be answered, taken and finished step by step. The view
 * tests run a ShelfModel over files on disk with a recording trash, while the panel tests use a
 * fake shelf. Copies, removals and fades end later than the call that starts them, so tests wait
 * for the model or the motion to come to rest and call rebuild() before reading the view.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <fstream>
#include <functional>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Shelf/PictureFormatRow.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfDragOutLayer.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfPanelDropTarget.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfRailView.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfSectionView.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfThumbnails.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfTileDetails.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfTileView.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Shelf/PictureTargetTexts.hpp"
#include "Shelf/ShelfRailLayout.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The variable exists so that its initializer runs before main() and registers the environment
// ahead of any test. GoogleTest takes ownership of the pointer, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// Fills an item in memory without touching the disk, so the paths in the tables need not exist.
// The default stamp serves rows that do not care about the date; sizeIsKnown keeps the default
// ShelfItem gives it.
ShelfItem fileItem(std::string path, int64_t size, double modified = 1'800'000'000) {
    ShelfItem item;
    item.path = std::move(path);
    item.size = size;
    item.modified = Date{modified};
    return item;
}

// An unknown size is stored as 0 with sizeIsKnown off, which keeps it apart from a folder known to
// be empty. folderItem("/t/Photos", std::nullopt) and folderItem("/t/Empty", 0) both carry size 0
// and differ in the flag, yet one reads "Folder" and the other "Folder · Empty".
ShelfItem folderItem(std::string path, std::optional<int64_t> size, double modified = 1'800'000'000) {
    ShelfItem item = fileItem(std::move(path), size.value_or(0), modified);
    item.isDirectory = true;
    item.sizeIsKnown = size.has_value();
    return item;
}

// --- Texts, guard and grid ----------------------------------------------------------------------

TEST(ShelfTileDetailsTest, PartsSubtitlesAndHelp) {
    // The expected strings are English, so the language is fixed before any text is asked for.
    l10n::setUp("en");
    // Rows with this stamp expect no date part. The PDF keeps its size as its one part, and the
    // folder that also has no known size is left with none, which is the case where the help text
    // stands alone.
    const double unreadable = -62135769600.0;
    struct Row {
        ShelfItem item;
        std::string subtitle;
        size_t parts;
        // Compared as a prefix, since the date that follows "modified " is not spelled out in the
        // table.
        std::string firstPart;
    };
    // Sizes round by unit: 1500 bytes read "2 KB" without a decimal, while 1'500'000 read "1.5
    // MB". The type comes from the last extension, so archive.tar.gz is "GZ", and README, having
    // none, shows its size alone.
    for (const Row& r : std::vector<Row>{
             {folderItem("/t/Photos", std::nullopt), "Folder", 1, "modified "},
             {folderItem("/t/Empty", 0), "Folder · Empty", 2, "empty"},
             {folderItem("/t/Full", 3'000'000), "Folder · 3 MB", 2, "3 MB"},
             {fileItem("/t/empty.txt", 0), "TXT · 0 bytes", 2, "0 bytes"},
             {fileItem("/t/README", 1500), "2 KB", 2, "2 KB"},
             {fileItem("/t/archive.tar.gz", 1'500'000), "GZ · 1.5 MB", 2, "1.5 MB"},
             {fileItem("/t/invoice.pdf", 1'200'000, unreadable), "PDF · 1.2 MB", 1, "1.2 MB"},
             {folderItem("/t/Lost", std::nullopt, unreadable), "Folder", 0, ""},
         }) {
        SCOPED_TRACE(r.item.path.string());
        EXPECT_EQ(ShelfTileDetails::subtitle(r.item), r.subtitle);
        const auto parts = ShelfTileDetails::parts(r.item);
        ASSERT_EQ(parts.size(), r.parts);
        if (!parts.empty()) {
            // rfind with position 0 can match at the start alone, which makes this a starts-with
            // test. The row with an empty firstPart has no parts and never gets here.
            EXPECT_EQ(parts.front().rfind(r.firstPart, 0), 0u) << parts.front();
        }
        const std::string help = ShelfTileDetails::help(r.item);
        // Rebuilds the help text from the parts, so the two cannot drift apart. With no parts
        // there is nothing to put before the dash, and the hint then begins with a capital letter.
        const std::string joined = parts.empty() ? "" : parts.front() + (parts.size() > 1 ? " · " + parts[1] : "");
        EXPECT_EQ(help, parts.empty() ? std::string("Double-click to open") : joined + " — double-click to open");
    }
    EXPECT_EQ(ShelfTileDetails::arrivingSubtitle(), "Adding…");
    EXPECT_EQ(ShelfTileDetails::bytes(0), "0 bytes");
    EXPECT_EQ(ShelfTileDetails::bytes(1'500'000), "1.5 MB");
}

// The guard lets a first press through and then refuses presses close to it in both place and
// time. This is what stops a quick series of clicks from removing the tiles that slide under a
// resting pointer.
TEST(ShelfRemoveGuardTest, ABurstOnOneSpotRemovesOnce) {
    const Date t{1000};
    struct Row {
        double dx, dy, after;
        bool allowed;
    };
    // Each row is a second press, offset from an allowed one at (100, 200). The axes are judged
    // separately: (4, 4) is still the same spot although it lies about 5.7 away, while 4.5 along
    // one axis is a new one. A gap of exactly 0.5 s is long enough, and a clock that went back by
    // 3 s still refuses.
    for (const Row& r : {Row{0, 0, 0.1, false}, Row{4, 4, 0.1, false}, Row{-4, 4, 0.49, false}, Row{4.5, 0, 0.1, true},
                         Row{0, 4.5, 0.1, true}, Row{0, 0, 0.5, true}, Row{0, 0, -3, false}}) {
        SCOPED_TRACE(std::to_string(r.dx) + ", " + std::to_string(r.dy) + " after " + std::to_string(r.after));
        ShelfRemoveGuard guard;
        ASSERT_TRUE(guard.allowsRemoval(100, 200, t, 0.5));
        EXPECT_EQ(guard.allowsRemoval(100 + r.dx, 200 + r.dy, t.addingSeconds(r.after), 0.5), r.allowed);
    }
    // A refused press is not remembered: the span runs from the last press let through.
    ShelfRemoveGuard guard;
    ASSERT_TRUE(guard.allowsRemoval(10, 10, t, 0.5));
    EXPECT_FALSE(guard.allowsRemoval(10, 10, t.addingSeconds(0.4), 0.5));
    // This press comes 0.1 s after the refused one but 0.5 s after the allowed one. Had the
    // refusal been remembered, it would be refused too, and steady clicking could block removal
    // for good.
    EXPECT_TRUE(guard.allowsRemoval(10, 10, t.addingSeconds(0.5), 0.5));
}

// Checks how many columns fit a width and how wide each becomes, at the widths where the count
// changes and on either side of them.
TEST(ShelfGridColumnsTest, AdaptiveColumnsOf76To96) {
    struct Row {
        double width;
        int count;
        double column;
    };
    // The numbers follow from columns 8 apart. 160 holds two of 76 because 76 + 8 + 76 = 160,
    // whereas 159 holds one, capped at 96. 372 holds four: (372 - 3 × 8) / 4 = 87. Below 76 a
    // single column shrinks to the width there is, as with 60.
    for (const Row& r : {Row{60, 1, 60}, Row{76, 1, 76}, Row{159, 1, 96}, Row{160, 2, 76}, Row{200, 2, 96},
                         Row{244, 3, 76}, Row{372, 4, 87}, Row{412, 5, 76}}) {
        SCOPED_TRACE(r.width);
        const auto columns = ShelfGridColumns::fitting(r.width);
        EXPECT_EQ(columns.count, r.count);
        EXPECT_DOUBLE_EQ(columns.width, r.column);
    }
}

// --- The drag-out layer ---------------------------------------------------------------------------

struct LayerLog {
    // Callback names in the order they came. Tests compare the whole list, so an extra or a
    // missing callback fails as surely as a wrong one.
    std::vector<std::string> events;
    // The files and operation of the latest end; a further drag's end overwrites them, so they are
    // read before the next one finishes.
    std::vector<fs::path> ended;
    ShelfDragOperation operation;
};

// Delivers one mouse event synchronously, so the caller can assert on its effect in the next
// statement. The global position is derived from the local one to keep the two in agreement.
void send(QWidget& tile, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Follows Qt's convention: buttons() is the state after the event, hence none on a release,
    // while button() is the one that caused it, hence none on a move. A move without the left
    // button in buttons() would not look like a drag.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, tile.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&tile, &event);
}

// Puts a drag-out layer on a bare tile and logs its callbacks. The mouse events go to the tile,
// and the runDrag hook returns at once with a chosen answer, so a test can look at the layer
// between the drop and the moment the receiver finishes.
class DragOutLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tile.resize(90, 100);
        layer = new ShelfDragOutLayer(&tile);
        layer->file = fs::path("/t/own.png");
        // The tile's own thumbnail is plain red and the icons for other files are plain blue, so
        // one sampled pixel of the drag picture tells which of them was drawn there.
        layer->image = QImage(200, 100, QImage::Format_ARGB32);
        layer->image.fill(Qt::red);
        // The callbacks below capture note and named by value. Both are locals of SetUp(), so a
        // reference to them would dangle by the time an event arrives.
        auto note = [this](std::string what) { log.events.push_back(std::move(what)); };
        auto named = [](ShelfDragOutLayer::Modifier m) {
            return m == ShelfDragOutLayer::Modifier::toggle   ? "toggle"
                   : m == ShelfDragOutLayer::Modifier::extend ? "extend"
                                                              : "none";
        };
        layer->onPress = [=](ShelfDragOutLayer::Modifier m) { note(std::string("press ") + named(m)); };
        layer->onRelease = [=](ShelfDragOutLayer::Modifier m) { note(std::string("release ") + named(m)); };
        layer->onOpen = [=] { note("open"); };
        layer->onBegin = [=] { note("begin"); };
        layer->onEnd = [this](const std::vector<fs::path>& files, ShelfDragOperation operation) {
            log.events.push_back("end");
            log.ended = files;
            log.operation = operation;
        };
        layer->iconFor = [](const fs::path&) {
            QImage icon(32, 32, QImage::Format_ARGB32);
            icon.fill(Qt::blue);
            return icon;
        };
        // Called by the layer in place of running the drag. What the tests compare later is copied
        // here, because the QDrag may be deleted before they look.
        layer->runDrag = [this](QDrag& drag) {
            started = &drag;
            offered = layer->offered();
            // A receiver that looks at the files while the pointer moves over it.
            if (peekDuringDrag) drag.mimeData()->data(QStringLiteral("text/uri-list"));
            pixmap = drag.pixmap();
            urls = drag.mimeData()->urls();
            // Read while the drag is under way, to show that the files are already marked as in
            // flight then and not just once it has returned.
            inFlightDuringDrag = layer->inFlight();
            return answer;
        };
    }

    QWidget tile;
    ShelfDragOutLayer* layer = nullptr;
    LayerLog log;
    // The action the hook reports as the drop's outcome. Anything but Qt::IgnoreAction leaves the
    // end pending until the receiver finishes or the layer's wait runs out.
    Qt::DropAction answer = Qt::MoveAction;
    // When set, the hook reads the file list before it returns, as a target does that inspects a
    // drag passing over it. Such a look must not count as taking the files.
    bool peekDuringDrag = false;
    // A QPointer, so it turns null when the drag is deleted, whether by finish() or by the layer
    // itself. Tests use that to see that the layer has let go.
    QPointer<QDrag> started;
    Qt::DropActions offered;
    QPixmap pixmap;
    QList<QUrl> urls;
    std::vector<fs::path> inFlightDuringDrag;

    // Presses, moves 10 to the right, which is well past the drag threshold, and releases. The
    // modifiers go on the move alone, since that is the event that starts the drag.
    void dragOut(Qt::KeyboardModifiers held = Qt::NoModifier) {
        send(tile, QEvent::MouseButtonPress, {30, 60});
        send(tile, QEvent::MouseMove, {40, 60}, held);
        send(tile, QEvent::MouseButtonRelease, {40, 60});
    }
    // What a file manager does after the drop: asks for the files, then reports the drop finished,
    // upon which the platform deletes the drag.
    QByteArray receive() {
        EXPECT_TRUE(started) << "the drag lives on after exec() for the receiver";
        // Without this return a drag that is already gone would be dereferenced. The empty list
        // makes the caller's comparison fail instead.
        if (!started) return {};
        // The list has to be asked for before finish(): the request made after the drop is what
        // marks the files as taken, and a drag deleted without one ends as declined.
        const QByteArray list = started->mimeData()->data(QStringLiteral("text/uri-list"));
        finish();
        return list;
    }
    // Deleting the drag is the signal that the receiver is done, and the layer answers it with
    // onEnd. Deleting a null pointer does nothing, so a second call is harmless.
    void finish() { delete started.data(); }
};

// Ctrl wins when it is held together with Shift, so the press reads "toggle". Ctrl is let go
// before the release, which therefore reads "extend": the layer looks at each event's own
// modifiers and does not carry the press's over.
TEST_F(DragOutLayerTest, AClickPressesThenReleasesWithEachEventsKeys) {
    send(tile, QEvent::MouseButtonPress, {30, 60}, Qt::ControlModifier | Qt::ShiftModifier);
    send(tile, QEvent::MouseButtonRelease, {30, 60}, Qt::ShiftModifier);
    EXPECT_EQ(log.events, (std::vector<std::string>{"press toggle", "release extend"}));
}

// Moving by 2 leaves the gesture a click, moving by 3 begins a drag. The two halves move along
// different axes, so the threshold is seen to apply to both.
TEST_F(DragOutLayerTest, TwoPointsIsStillAClickAndThreeStartTheDrag) {
    send(tile, QEvent::MouseButtonPress, {30, 60});
    send(tile, QEvent::MouseMove, {32, 60});
    send(tile, QEvent::MouseButtonRelease, {32, 60});
    EXPECT_EQ(log.events, (std::vector<std::string>{"press none", "release none"}));

    log.events.clear();
    send(tile, QEvent::MouseButtonPress, {30, 60});
    send(tile, QEvent::MouseMove, {30, 63});
    send(tile, QEvent::MouseButtonRelease, {30, 63});
    // There is no "release" after "begin". Once a drag has started, the button coming up must not
    // also count as a click, or dragging a tile out would change the selection.
    EXPECT_EQ(log.events, (std::vector<std::string>{"press none", "begin"}));
    EXPECT_EQ(layer->inFlight(), inFlightDuringDrag) << "in flight until the receiver has finished";
    receive();
    EXPECT_EQ(log.events, (std::vector<std::string>{"press none", "begin", "end"}));
    // Nothing selected: the tile's own file alone, as a file URL, with its thumbnail.
    EXPECT_EQ(log.ended, (std::vector<fs::path>{"/t/own.png"}));
    EXPECT_EQ(inFlightDuringDrag, log.ended);
    EXPECT_TRUE(layer->inFlight().empty());
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.front().toLocalFile(), QStringLiteral("/t/own.png"));
    EXPECT_EQ(log.operation, ShelfDragOperation{ShelfDragOperation::move});
    const QImage drawn = pixmap.toImage();
    // toImage() is in device pixels, so the point (32, 32) is scaled by the pixmap's ratio.
    // Without that the sample would land elsewhere on a high-density screen.
    EXPECT_EQ(drawn.pixelColor(int(32 * pixmap.devicePixelRatio()), int(32 * pixmap.devicePixelRatio())),
              QColor(Qt::red));
}

// Qt reports a double click as press, release, double click, release. The third event opens the
// file, and the release after it is swallowed, so the selection is acted on once.
TEST_F(DragOutLayerTest, ADoubleClickPressesOnceReleasesOnceAndOpens) {
    send(tile, QEvent::MouseButtonPress, {30, 60});
    send(tile, QEvent::MouseButtonRelease, {30, 60});
    send(tile, QEvent::MouseButtonDblClick, {30, 60});
    send(tile, QEvent::MouseButtonRelease, {30, 60});
    EXPECT_EQ(log.events, (std::vector<std::string>{"press none", "release none", "open"}));
}

// The tile is 90 wide and the corner spans the last 20 across and the first 20 down. (70, 19) is
// still in it, while (69, 5) and (85, 20) are just outside. A press in the corner logs nothing,
// which leaves it to the remove button.
TEST_F(DragOutLayerTest, TheRemoveCornerIsLeftToTheButton) {
    EXPECT_FALSE(layer->claims({85, 5}));
    EXPECT_FALSE(layer->claims({70, 19}));
    EXPECT_TRUE(layer->claims({69, 5}));
    EXPECT_TRUE(layer->claims({85, 20}));
    send(tile, QEvent::MouseButtonPress, {85, 5});
    send(tile, QEvent::MouseButtonRelease, {85, 5});
    EXPECT_TRUE(log.events.empty());
}

// Drags three files at once under each drop action and checks the reported operation, the order of
// the list handed over and the stacked drag picture.
TEST_F(DragOutLayerTest, SeveralFilesFanOutAndTheEndedActionMaps) {
    layer->dragged = [] { return std::vector<fs::path>{"/t/own.png", "/t/b.txt", "/t/c.txt"}; };
    struct Row {
        Qt::DropAction action;
        // These values are not Qt's own: Qt::MoveAction is 2 and Qt::LinkAction is 4, yet they
        // have to arrive as 16 and 2. Passing the Qt number straight through would turn a move
        // into a link.
        unsigned raw;
    };
    for (const Row& r :
         {Row{Qt::CopyAction, 1}, Row{Qt::LinkAction, 2}, Row{Qt::MoveAction, 16}, Row{Qt::IgnoreAction, 0}}) {
        answer = r.action;
        log = {};
        dragOut();
        // An ignored drop has no receiver to wait for, so its end is already logged when dragOut()
        // returns. The other actions stay open until receive().
        if (r.action != Qt::IgnoreAction) {
            // The emptiness test comes first because back() on an empty vector is undefined.
            EXPECT_TRUE(log.events.empty() || log.events.back() != "end")
                << "the end waits for the receiver to take the files and finish";
            // One URL per line, each closed by CRLF as text/uri-list asks, with the pressed file
            // first.
            EXPECT_EQ(receive(), "file:///t/own.png\r\nfile:///t/b.txt\r\nfile:///t/c.txt\r\n");
        }
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(log.events.back(), "end");
        EXPECT_EQ(log.operation.rawValue, r.raw);
        EXPECT_TRUE(layer->inFlight().empty());
    }
    EXPECT_EQ(log.ended, (std::vector<fs::path>{"/t/own.png", "/t/b.txt", "/t/c.txt"}));
    ASSERT_EQ(urls.size(), 3);
    // 64 pt and 4 pt more per further file; the pressed file's picture on top, the icons beneath.
    const double ratio = pixmap.devicePixelRatio();
    // Three files give 64 + 2 × 4 = 72. The tolerance of 1 absorbs rounding to whole device
    // pixels.
    EXPECT_NEAR(pixmap.width() / ratio, 72, 1);
    const QImage drawn = pixmap.toImage();
    EXPECT_EQ(drawn.pixelColor(int(32 * ratio), int(32 * ratio)), QColor(Qt::red));
    // (70, 70) lies beyond the 64 pt picture on top and beyond a second one that reaches 68, so
    // the blue there can come from the third file alone.
    EXPECT_EQ(drawn.pixelColor(int(70 * ratio), int(70 * ratio)), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(int(1 * ratio), int(1 * ratio)).alpha(), 0);
}

// Checks the set of actions the drag offers against the keys held on the move that starts it. Ctrl
// adds nothing to a plain drag; Shift is what adds the move.
TEST_F(DragOutLayerTest, MoveIsOfferedOnlyWithShiftHeldAsTheDragStarts) {
    // A file manager turns any offered move into a move between folders of one disk.
    struct Row {
        Qt::KeyboardModifiers held;
        Qt::DropActions offered;
    };
    for (const Row& r : {Row{Qt::NoModifier, Qt::CopyAction | Qt::LinkAction},
                         Row{Qt::ControlModifier, Qt::CopyAction | Qt::LinkAction},
                         Row{Qt::ShiftModifier, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction}}) {
        // An ignored answer ends each drag at once, so the rows need no receiver and no drag is
        // left pending from one row to the next.
        answer = Qt::IgnoreAction;
        dragOut(r.held);
        EXPECT_EQ(offered, r.offered) << int(r.held);
    }
}

// A target may answer "move" or "copy" and then never fetch the files. Reporting its answer would
// claim a transfer that did not happen, so the layer reports declined, still with the full list of
// files that were dragged.
TEST_F(DragOutLayerTest, AnAnsweredDropWhoseReceiverTookNothingIsDeclined) {
    layer->dragged = [] { return std::vector<fs::path>{"/t/own.png", "/t/b.txt"}; };
    struct Row {
        const char* what;
        Qt::DropAction answer;
        bool peek;
    };
    // The second and third rows read the list during the drag itself. That look comes before the
    // drop, and the outcome must be the same as in the first row, where nobody asked at all.
    for (const Row& r : {Row{"finished without asking", Qt::MoveAction, false},
                         Row{"only looked while dragging", Qt::MoveAction, true},
                         Row{"copy answered, nothing asked", Qt::CopyAction, true}}) {
        SCOPED_TRACE(r.what);
        answer = r.answer;
        peekDuringDrag = r.peek;
        log = {};
        dragOut();
        EXPECT_TRUE(log.events.empty() || log.events.back() != "end");
        finish();
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(log.events.back(), "end");
        EXPECT_EQ(log.operation.rawValue, ShelfDragOperation::declined);
        EXPECT_EQ(log.ended, (std::vector<fs::path>{"/t/own.png", "/t/b.txt"}));
    }
}

// Starts a second drag while the first still waits for its receiver. Each has to keep its own
// files, its own record of being taken and its own end.
TEST_F(DragOutLayerTest, ADragStillSettlingEndsWithItsOwnFiles) {
    layer->dragged = [] { return std::vector<fs::path>{"/t/own.png", "/t/b.txt"}; };
    dragOut();
    // The next dragOut() overwrites started, so the first drag needs a pointer of its own to be
    // finished later.
    QPointer<QDrag> first = started;
    // Asking through urls() counts as taking the files just as data() does. It belongs to the
    // first drag, whose end must then read as a move and not as declined.
    started->mimeData()->urls();
    // The selection changes between the drags. The first must still end with two files, which
    // shows that the list is fixed when a drag starts and not looked up again at its end.
    layer->dragged = [] { return std::vector<fs::path>{"/t/own.png"}; };
    dragOut();
    ASSERT_NE(first, started);
    delete first.data();
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), "end");
    EXPECT_EQ(log.ended, (std::vector<fs::path>{"/t/own.png", "/t/b.txt"}));
    EXPECT_EQ(log.operation.rawValue, 16u);
    EXPECT_EQ(layer->inFlight(), (std::vector<fs::path>{"/t/own.png"})) << "the second drag is still out";
    receive();
    EXPECT_EQ(log.ended, (std::vector<fs::path>{"/t/own.png"}));
    EXPECT_TRUE(layer->inFlight().empty());
}

// Some receivers never let the platform finish the drag. After finishWait the layer reports the
// end itself, as the answered action if the files were asked for and as declined if not. The wait
// is cut to 50 ms to keep the test quick.
TEST_F(DragOutLayerTest, AReceiverThatNeverFinishesIsJudgedByWhatItTookOnceTheWaitIsOver) {
    layer->finishWait = std::chrono::milliseconds(50);
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "took the files" : "took nothing");
        log = {};
        dragOut();
        if (takes) started->mimeData()->urls();
        ASSERT_TRUE(test::waitUntil([&] { return !log.events.empty() && log.events.back() == "end"; }));
        // The fixture's default answer is a move, which is reported as 16.
        EXPECT_EQ(log.operation.rawValue, takes ? 16u : unsigned(ShelfDragOperation::declined));
        // Waited for separately from the end, since the drag object may outlive the report by some
        // turns of the event loop. The next round must not find the old drag still there.
        ASSERT_TRUE(test::waitUntil([&] { return started.isNull(); })) << "the layer lets go of the drag";
    }
}

// --- Views over a real shelf ---------------------------------------------------------------------

// Waits for a motion to come to rest, so that a picture shows where it ends.
bool settled(const QAbstractAnimation& motion) {
    // Any state but Running counts as rest, so a motion that has not been started passes at once.
    // Whatever sets it going has to come before this call.
    return test::waitUntil([&] { return motion.state() != QAbstractAnimation::Running; });
}

// Runs a model over a workspace folder under the test's own home. Files put there with add() stay
// unseen until the model is started or reloaded, and a view follows the model when it is rebuilt.
// The clock is declared before the model, so it outlives the pointer the model was given.
class ShelfViewsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        l10n::setUp("en");
        layout = WorkspaceLayout{home.root() / "w"};
        ShelfModel::Services services;
        services.clock = &clock;
        // Stands in for the system trash: it notes the name and deletes the file. The name is
        // noted before the removal is tried, so trashed counts requests, not successes. The
        // overload with an error code reports failure as false and does not throw into the model.
        services.trash = [this](const fs::path& path) {
            trashed.push_back(path.filename().string());
            std::error_code ignored;
            return fs::remove(path, ignored);
        };
        // Asked when the button is pressed, so a test can fill copied after the model has been
        // built.
        services.copiedFiles = [this] { return copied; };
        model = std::make_unique<ShelfModel>(layout, std::move(services));
    }

    // Writes a file straight into the tray, behind the model's back. The age is in seconds, and
    // since tiles run from newest to oldest, a smaller age puts the file nearer the front.
    void add(const std::string& name, const std::string& bytes, double age) {
        fs::create_directories(layout.tray());
        // The stream is a temporary, closed at the end of this statement. That has to come before
        // the time is set, because a later flush would stamp the file with the present again.
        std::ofstream(layout.tray() / name) << bytes;
        const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(int(age));
        fs::last_write_time(layout.tray() / name, when);
    }

    // Follows start() with a reload, so files added beforehand are in the model by the time a view
    // is built on it.
    void start() {
        model->start();
        model->reload();
    }

    test::HandClock clock;
    WorkspaceLayout layout;
    std::unique_ptr<ShelfModel> model;
    IslandUiState ui;
    std::vector<std::string> trashed;
    std::vector<fs::path> copied;
};

// Covers the shelf's two buttons that act on everything: one copies in whatever files the
// clipboard service names, the other sends all items to the trash.
TEST_F(ShelfViewsTest, AddSelectionCopiesTheCopiedFilesAndClearEmptiesTheShelf) {
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    fs::create_directories(home.root() / "files");
    for (const char* name : {"a.txt", "b.txt"}) {
        std::ofstream(home.root() / "files" / name) << name;
        copied.push_back(home.root() / "files" / name);
    }
    view->addSelectionButton()->click();
    // Both conditions are needed: items can be listed while another copy is still under way, and
    // the summary would then be read too early.
    ASSERT_TRUE(test::waitUntil([&] { return model->items().size() == 2 && model->ingesting().empty(); }));
    view->rebuild();
    // Each file holds its own name as its content, so the two come to 5 + 5 = 10 bytes.
    EXPECT_EQ(view->summary(), QStringLiteral("2 items · 10 bytes"));
    // The sources must survive, since adding copied files is a copy and not a move.
    for (const auto& file : copied) EXPECT_TRUE(fs::exists(file)) << file;
    view->clearButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return model->items().empty() && model->departing().empty(); }));
    EXPECT_EQ(trashed.size(), 2u);
    view->rebuild();
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view));
}

// Moves a file onto the shelf and checks the offer to undo it: its text, its place, that it is
// drawn, how it is read aloud, and that pressing it puts the file back.
TEST_F(ShelfViewsTest, ADropThatMovedFilesOffersUndoAboveTheTiles) {
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    fs::create_directories(home.root() / "Documents");
    std::ofstream(home.root() / "Documents" / "report.txt") << "report";
    // The second flag sets this gesture apart from the copying {true, false} used elsewhere: with
    // it the file leaves its folder, and so there is something to undo.
    ASSERT_TRUE(model->acceptFiles({home.root() / "Documents" / "report.txt"}, ShelfIngestGesture{true, true}));
    // The view is rebuilt inside the wait, because the card and the tile appear only when it looks
    // at the model again after the move has landed.
    ASSERT_TRUE(test::waitUntil([&] {
        view->rebuild();
        return view->undoCard() != nullptr && !view->tiles().empty();
    }));
    ProblemCard* card = view->undoCard();
    EXPECT_EQ(card->fields().sentence, "Moved report.txt to the shelf.");
    EXPECT_EQ(card->fields().button, std::optional<std::string>("Undo"));
    EXPECT_TRUE(card->isVisibleTo(view));
    // The offer sits above the tiles, whole inside the section.
    EXPECT_LE(card->geometry().bottom(), view->tiles().begin()->second->mapTo(view, QPoint(0, 0)).y());
    // The picture once the card has faded in and the tile has come in.
    ASSERT_TRUE(test::waitUntil([&] { return card->graphicsEffect() == nullptr; }));
    ASSERT_TRUE(settled(view->tiles().begin()->second->presence()));
    // The card has taken up room above the tiles since the host first laid the view out, so the
    // view is laid out again before the picture.
    test::PictureHost::layOut(view, 520);
    const QImage shown = test::picture(view, "shelf-undo-offer");
    // A centre pixel close to black would mean that nothing but the background was painted there.
    EXPECT_FALSE(test::near(test::at(shown, card->geometry().center().x(), card->geometry().center().y()),
                            QColor(Qt::black), 20))
        << "the card is drawn";
    // The whole card is the button (the island's rings take every button into Tab), named by its
    // sentence with the action as its hint.
    auto* button = qobject_cast<QAbstractButton*>(card->surface());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Moved report.txt to the shelf."));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Undo"));
    button->click();
    // Undo runs through the model and finishes later. The wait covers the item leaving, its
    // departure being over and the card going away, after which the file's return can be checked.
    ASSERT_TRUE(test::waitUntil([&] {
        view->rebuild();
        return model->items().empty() && model->departing().empty() && view->undoCard() == nullptr;
    }));
    EXPECT_TRUE(fs::exists(home.root() / "Documents" / "report.txt"));
}

// Tab goes through the shelf as it reads: the tiles row by row, the footer's buttons, then the
// rail's Downloads and Trash; each tile shows the ring while the keyboard is on it.
TEST_F(ShelfViewsTest, TabReachesEveryTileTheFooterAndTheRailInReadingOrder) {
    // The ages make the expected order differ from the alphabetical one: c.txt is newest and comes
    // first.
    add("a.txt", "a", 30);
    add("b.txt", "bb", 20);
    add("c.txt", "ccc", 10);
    start();
    QWidget window;
    FocusRings::watch(&window);
    auto* view = new ShelfSectionView(*model, ui.drop(), &window);
    FocusRings::readsInOrder(view);
    view->resize(520, view->heightForWidth(520));
    window.resize(520, view->height());
    window.show();
    // Qt gives keyboard focus to widgets of the active window alone, so the test waits for
    // activation before it sends any Tab.
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        view->rebuild();
        return view->tiles().size() == 3u && view->rail()->key(ShelfRailDestination::trash)->isVisible();
    }));
    // A widget without an accessible interface yields an empty name, which fails the comparison
    // with a readable difference and not with a crash.
    const auto nameOf = [&](QWidget* stop) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
        return node ? node->text(QAccessible::Name).toStdString() : std::string();
    };
    std::vector<std::string> expected = {"c.txt, file", "b.txt, file", "a.txt, file", "Open folder",
                                         "Clear",       "Downloads",   "Trash"};
    std::vector<std::string> listed;
    // The reading order may list widgets that are hidden at the moment. Those are skipped here, as
    // Tab would skip them.
    for (QWidget* stop : FocusRings::readingOrder(view))
        if (stop->isVisibleTo(view)) listed.push_back(nameOf(stop));
    EXPECT_EQ(listed, expected);

    // The same order by the keys themselves, from the first tile on.
    ShelfTileView* first = nullptr;
    for (const auto& [path, tile] : view->tiles())
        if (tile->item().path.filename() == "c.txt") first = tile;
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    std::vector<std::string> reached = {nameOf(QApplication::focusWidget())};
    // Starts at 1 because the first stop was reached by setFocus(). Each name is read from the
    // widget that has focus now, so a wrong turn shows up in the list at the place where it
    // happened.
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(nameOf(QApplication::focusWidget()));
        // Tab brought the keyboard: the stop shows the ring.
        EXPECT_TRUE(FocusRing::shows(QApplication::focusWidget())) << reached.back();
    }
    EXPECT_EQ(reached, expected);
    // Back to a tile by keys: it draws the ring round its picture.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ShelfTileView* second = nullptr;
    for (const auto& [path, tile] : view->tiles())
        if (tile->item().path.filename() == "b.txt") second = tile;
    ASSERT_NE(second, nullptr);
    // Taken while the focus is still on the rail, as the picture to compare the ring with.
    const QImage unringed = test::picture(second, "shelf-tile-unfocused");
    // The loop above ended on Trash and one Backtab has led to Downloads. Four more pass Clear,
    // Open folder and a.txt and arrive at b.txt; the limit keeps a broken order from looping for
    // ever.
    for (int i = 0; i < 4 && QApplication::focusWidget() != second; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_TRUE(FocusRing::shows(second));
    const QImage ringed = test::picture(second, "shelf-tile-focused");
    EXPECT_NE(ringed, unringed);
}

// Sends keys straight to the tiles, so unlike the Tab test it does not depend on the window being
// active. Space toggles a tile's selection, and Delete sends the tile to the trash without its
// being selected first.
TEST_F(ShelfViewsTest, KeysChooseRemoveAndSendTheTiles) {
    add("a.txt", "a", 30);
    add("b.txt", "bb", 20);
    start();
    fs::create_directories(home.root() / "Downloads");
    QWidget window;
    FocusRings::watch(&window);
    auto* view = new ShelfSectionView(*model, ui.drop(), &window);
    view->resize(520, view->heightForWidth(520));
    window.resize(520, view->height());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] {
        view->rebuild();
        return view->tiles().size() == 2u;
    }));
    ShelfTileView* a = view->tiles().at((layout.tray() / "a.txt").string());
    ShelfTileView* b = view->tiles().at((layout.tray() / "b.txt").string());
    // The policy is a set of flags, so it is masked before comparing; a tile that also takes focus
    // by click still passes.
    EXPECT_EQ(a->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QTest::keyClick(a, Qt::Key_Space);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    QTest::keyClick(a, Qt::Key_Space);
    EXPECT_FALSE(a->isSelected()) << "Space chooses and lets go again";
    QTest::keyClick(b, Qt::Key_Delete);
    // departing() holds items on their way out. Waiting for it to empty as well keeps the next
    // step from acting on a file that is still being removed.
    ASSERT_TRUE(test::waitUntil([&] { return model->items().size() == 1u && model->departing().empty(); }));
    EXPECT_EQ(trashed, std::vector<std::string>{"b.txt"});
    // Trash's key with nothing chosen takes what is left.
    view->rail()->key(ShelfRailDestination::trash)->click();
    ASSERT_TRUE(test::waitUntil([&] { return model->items().empty() && model->departing().empty(); }));
    EXPECT_EQ(trashed, (std::vector<std::string>{"b.txt", "a.txt"}));
    // An empty shelf's rail has no rows, so its keys are out of the keyboard's way.
    for (ShelfRailDestination d : kAllShelfRailDestinations)
        EXPECT_FALSE(view->rail()->key(d)->isVisibleTo(view->rail())) << toString(d);
}

// Follows the box from empty to two items. The empty state and the footer are never shown
// together, and the dashed border belongs to the empty shelf.
TEST_F(ShelfViewsTest, TheEmptyShelfInvitesAndTheFooterCounts) {
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    EXPECT_TRUE(section.isEmptyShelf());
    EXPECT_TRUE(section.emptyState()->isVisibleTo(&section));
    EXPECT_FALSE(section.footer()->isVisibleTo(&section));
    EXPECT_TRUE(section.borderIsDashed());
    EXPECT_DOUBLE_EQ(section.borderWidth(), 1);
    EXPECT_GE(section.contentRect().height(), ShelfSectionView::minimumContentHeight());
    const QImage empty = test::picture(&section, "shelf-empty");
    // An empty shelf has nothing to send anywhere: the rail shows no rows.
    EXPECT_FALSE(section.rail()->rowRect(ShelfRailDestination::trash));
    EXPECT_FALSE(section.rail()->rowRect(ShelfRailDestination::downloads));

    add("one.txt", "hello", 10);
    // Two steps are needed after a file appears on disk: the model reads the folder, then the view
    // reads the model.
    model->reload();
    section.rebuild();
    // The count picks the singular for one item. The second file brings the total to 5 + 6 = 11
    // bytes.
    EXPECT_EQ(section.summary(), QStringLiteral("1 item · 5 bytes"));
    EXPECT_TRUE(section.footer()->isVisibleTo(&section));
    EXPECT_FALSE(section.emptyState()->isVisibleTo(&section));
    add("two.txt", "hello!", 5);
    model->reload();
    section.rebuild();
    EXPECT_EQ(section.summary(), QStringLiteral("2 items · 11 bytes"));
    EXPECT_EQ(section.tiles().size(), 2u);
    EXPECT_TRUE(section.rail()->rowRect(ShelfRailDestination::trash));
}

// Takes one section through a drag over it, a refusal and a drag that began on the shelf itself,
// checking which state wins where several are set at once.
TEST_F(ShelfViewsTest, DropLightsTheBoxAndARefusalReplacesTheContent) {
    add("a.txt", "a", 10);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    EXPECT_FALSE(section.isTargeted());
    EXPECT_FALSE(section.borderIsDashed());
    ui.drop().setIsDropTargeted(true);
    section.rebuild();
    EXPECT_EQ(section.borderColor(), Theme::running());
    EXPECT_DOUBLE_EQ(section.borderWidth(), 1.5);
    // borderColor() already names the goal when the state changes, whereas the painted colour
    // eases towards it. The pixel is therefore sampled after the motion has ended.
    ASSERT_TRUE(settled(section.lighting()));
    const QImage lit = test::picture(&section, "shelf-targeted");
    // The lit border is 1.5 wide, so 0.75 in from the right edge is the middle of its stroke.
    EXPECT_TRUE(test::near(test::at(lit, section.boxRect().right() - 0.75, section.boxRect().center().y()),
                           Theme::running(), 40));

    // The drop is still targeted here. The refusal takes precedence over it: the border changes
    // from the running colour to the danger colour, and the notice hides both footer and tiles.
    ui.drop().setDropRejection(ShelfDropKind::unknownExplanation());
    section.rebuild();
    ASSERT_NE(section.notice(), nullptr);
    EXPECT_TRUE(section.notice()->isVisibleTo(&section));
    EXPECT_FALSE(section.footer()->isVisibleTo(&section));
    for (const auto& [path, tile] : section.tiles()) EXPECT_FALSE(tile->isVisibleTo(&section)) << path;
    EXPECT_EQ(section.borderColor(), Theme::danger());
    // The notice fades in; the picture shows it at rest.
    ASSERT_TRUE(test::waitUntil([&] { return section.notice()->graphicsEffect() == nullptr; }));
    test::picture(&section, "shelf-refused");

    // A drag that began on the shelf never lights it.
    ui.drop().setDropRejection(std::nullopt);
    // isDropTargeted is still true from above, so it is this flag alone that keeps the box dark.
    ui.drop().setIsDraggingOut(true);
    section.rebuild();
    EXPECT_FALSE(section.isTargeted());
    for (const auto& [path, tile] : section.tiles()) {
        EXPECT_TRUE(tile->isVisibleTo(&section)) << path;
        // The tiles come back with the standard motion.
        EXPECT_EQ(tile->presence().state(), QAbstractAnimation::Running) << path;
        EXPECT_EQ(tile->presence().target(), 1) << path;
    }
}

// Looks at the time between accepting a file and its copy landing. The test must not turn the
// event loop until it has seen the placeholder, which is why it rebuilds and jumps the motion
// instead of waiting.
TEST_F(ShelfViewsTest, AnItemBeingAddedShowsItsPlaceholderAndCountsZero) {
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    fs::create_directories(home.root() / "in");
    std::ofstream(home.root() / "in" / "big.bin") << std::string(1 << 20, 'x');
    // The plan in flight: the name is reserved until the copy lands.
    ASSERT_TRUE(model->acceptFiles({home.root() / "in" / "big.bin"}, ShelfIngestGesture{true, false}));
    section.rebuild();
    // The copy's result comes back through the event loop, which has not turned yet.
    ASSERT_EQ(model->ingesting(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(section.ingestingTiles().size(), 1u);
    EXPECT_FALSE(section.isEmptyShelf());
    // A placeholder keeps the shelf from counting as empty, yet it adds neither to the number of
    // items nor to the bytes until the file is in.
    EXPECT_EQ(section.summary(), QStringLiteral("0 items · 0 bytes"));
    // The placeholder fades in; the picture shows it at rest without turning the event loop, which
    // would land the copy.
    ShelfIngestingTileView* arriving = section.ingestingTiles().begin()->second;
    EXPECT_EQ(arriving->presence().target(), 1);
    // Puts the fade at its end without a wait. Waiting would process events, and with them the
    // arrival of the copy that removes the placeholder.
    arriving->presence().jumpTo(1);
    EXPECT_EQ(arriving->opacity(), 1);
    // At rest its effect is off and whole, as the frame checks read it.
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(arriving->graphicsEffect());
    ASSERT_TRUE(fade);
    // A disabled effect leaves the widget to paint directly. Its opacity must be 1 as well, since
    // code that reads the value without asking whether the effect is enabled would otherwise take
    // the tile for faded.
    EXPECT_FALSE(fade->isEnabled());
    EXPECT_EQ(fade->opacity(), 1);
    test::picture(&section, "shelf-adding");
    ASSERT_TRUE(test::waitUntil([&] { return model->items().size() == 1; }));
    section.rebuild();
    EXPECT_TRUE(section.ingestingTiles().empty());
    EXPECT_EQ(section.tiles().size(), 1u);
}

// Drags a selection box across five tiles and checks what it touches, how it is clipped and what a
// click on empty space does afterwards.
TEST_F(ShelfViewsTest, ABoxDrawnOverEmptySpaceSelectsTheTilesItTouches) {
    for (int i = 0; i < 5; ++i) add("f" + std::to_string(i) + ".txt", "x", 50 - i);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    section.rebuild();
    const auto frames = section.tileFrames();
    ASSERT_EQ(frames.size(), 5u);
    // Tile frames are relative to the content area, while the mouse events go to the section, so
    // the origin is added to each point derived from a frame.
    const QPointF origin = section.contentRect().topLeft();
    // Four columns: the first row holds four tiles, the second one.
    double right = 0, bottom = 0, top = 1e9;
    for (const auto& [path, frame] : frames) {
        // Despite its name, right collects the largest left edge, that is, where the fourth column
        // begins.
        right = std::max(right, frame.left());
        bottom = std::max(bottom, frame.bottom());
        top = std::min(top, frame.top());
    }
    // From the empty space under the grid's right end, up and left over the first row's last two.
    const QPointF startAt = origin + QPointF(section.contentRect().width() - 2, bottom + 4);
    send(section, QEvent::MouseButtonPress, startAt);
    // One pixel each way is too little to start a box, so a slightly shaky click does not become a
    // selection.
    send(section, QEvent::MouseMove, startAt + QPointF(-1, -1));
    EXPECT_FALSE(section.selectionBox());
    // From the fourth column's left edge, 8 back crosses the gap and 10 more enters the third
    // column. The box thus touches the last two tiles of the first row; the lone tile of the
    // second row sits in the first column, out of reach, and the count is 2.
    const QPointF endAt = origin + QPointF(right - 8 - 10, top + 10);
    send(section, QEvent::MouseMove, endAt);
    ASSERT_TRUE(section.selectionBox());
    EXPECT_EQ(model->selection().selected.size(), 2u);
    const QImage boxing = test::picture(&section, "shelf-box-selection");
    (void)boxing;
    // Beyond the box the rectangle stops at its edge.
    send(section, QEvent::MouseMove, origin + QPointF(-50, -50));
    EXPECT_EQ(section.selectionBox()->topLeft(), QPointF(0, 0));
    EXPECT_EQ(model->selection().selected.size(), 5u);
    // Letting go removes the box but keeps what it chose.
    send(section, QEvent::MouseButtonRelease, origin + QPointF(-50, -50));
    EXPECT_FALSE(section.selectionBox());
    EXPECT_EQ(model->selection().selected.size(), 5u);
    const QImage selected = test::picture(&section, "shelf-selected");
    const QRectF first = frames.begin()->second.translated(origin);
    // Sampled 1 inside the tile's left edge, where the selection is drawn in the running colour;
    // the tolerance of 60 allows for blending.
    EXPECT_TRUE(test::near(test::at(selected, first.left() + 1, first.top() + 28), Theme::running(), 60));

    // A click on empty space clears; a Ctrl-click there changes nothing.
    send(section, QEvent::MouseButtonPress, startAt, Qt::ControlModifier);
    send(section, QEvent::MouseButtonRelease, startAt, Qt::ControlModifier);
    EXPECT_EQ(model->selection().selected.size(), 5u);
    // The same press and release as before without Ctrl. Here the selection goes, so the modifier
    // is what decides.
    send(section, QEvent::MouseButtonPress, startAt);
    send(section, QEvent::MouseButtonRelease, startAt);
    EXPECT_TRUE(model->selection().selected.empty());
}

// Many items: the section keeps within the island's room, the footer and the rail's targets stay
// inside it, and the wheel scrolls the tiles (and only the tiles) to the last line and back.
TEST_F(ShelfViewsTest, ManyItemsScrollInsideTheRoomTheIslandHas) {
    // n100 gets the greatest age and n159 the smallest, so n100.txt is the tile at the very end.
    for (int i = 0; i < 60; ++i) add("n" + std::to_string(100 + i) + ".txt", "x", 100 - i);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    const double room = 420;
    // Set before the host lays the view out, so that the height it asks for is limited from the
    // first layout on.
    IslandWidgetProps::setYieldingContentRoom(view, room);
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    section.rebuild();
    // The tiles arrive with the rebuild and change the height wanted, so the view is laid out once
    // more before anything is measured.
    test::PictureHost::layOut(view, 520);
    ASSERT_EQ(section.tiles().size(), 60u);
    EXPECT_LE(section.height(), room);
    EXPECT_GT(section.gridScrollRange(), 0);
    const QRect inside = section.rect();
    EXPECT_TRUE(section.footer()->isVisibleTo(&section));
    EXPECT_TRUE(inside.contains(section.footer()->geometry())) << section.footer()->geometry().y();
    for (const auto destination : {ShelfRailDestination::downloads, ShelfRailDestination::trash}) {
        const auto row = section.rail()->rowRect(destination);
        ASSERT_TRUE(row);
        // The rail's rows are in the rail's own coordinates. Both corners are mapped into the
        // section, so a row that starts inside but runs out at the bottom is caught.
        EXPECT_TRUE(inside.contains(section.rail()->mapTo(&section, row->toRect().topLeft())));
        EXPECT_TRUE(inside.contains(section.rail()->mapTo(&section, row->toRect().bottomRight())));
    }
    // The grid's band ends above the footer, so a scrolled tile never draws over it.
    EXPECT_LE(section.grid()->geometry().bottom(), section.footer()->geometry().top());

    const ShelfTileView* last = section.tiles().at((layout.tray() / "n100.txt").string());
    // The tiles are children of the grid, so their geometry can be compared with its rect
    // directly. A tile whose frame misses that rect is scrolled out of view.
    const auto shows = [&](const ShelfTileView* tile) { return section.grid()->rect().intersects(tile->geometry()); };
    EXPECT_FALSE(shows(last));
    const QPointF over = QPointF(section.grid()->geometry().center());
    const QPoint footerBefore = section.footer()->pos();
    int turns = 0;
    // The cap of 100 turns ends the loop if scrolling stalls short of the end; the comparison
    // after it then reports the difference.
    while (section.gridScroll() < section.gridScrollRange() && turns++ < 100) {
        QWheelEvent wheel(over, section.mapToGlobal(over), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&section, &wheel);
        // While the tiles can still move, the section must accept the wheel. Otherwise the event
        // would go on to its parent and both would scroll.
        ASSERT_TRUE(wheel.isAccepted());
    }
    EXPECT_DOUBLE_EQ(section.gridScroll(), section.gridScrollRange());
    EXPECT_TRUE(shows(last));
    // The footer has not moved, so the scrolling shifted the tiles and not the whole section.
    EXPECT_EQ(section.footer()->pos(), footerBefore);
    const QImage end = test::picture(&section, "shelf-many-scrolled");
    (void)end;
    // At the end the wheel is left to the island's own scroll view.
    QWheelEvent beyond(over, section.mapToGlobal(over), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(&section, &beyond);
    // An event left unaccepted is what lets Qt offer the wheel to the parent, so scrolling goes on
    // there once the shelf has reached its end.
    EXPECT_FALSE(beyond.isAccepted());
    section.setGridScroll(0);
    EXPECT_FALSE(shows(last));
}

// Presses the remove buttons of two different tiles at nearly the same spot. One guard serves the
// whole shelf, so the second press is refused; a guard per tile would let both files go.
TEST_F(ShelfViewsTest, TheRemoveButtonGoesThroughTheShelfsOneGuard) {
    add("a.txt", "a", 10);
    add("b.txt", "b", 5);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    ASSERT_EQ(section.tiles().size(), 2u);
    // A copy of the map, so the iterators stay valid even if the first removal changes the view's
    // own.
    auto tiles = section.tiles();
    tiles.begin()->second->pressRemove({400, 300});
    // Offsets of 1 and 2 from the first press are within the 4 that the guard treats as one spot.
    std::next(tiles.begin())->second->pressRemove({401, 302});
    ASSERT_TRUE(test::waitUntil([&] { return model->items().size() == 1 && model->departing().empty(); }));
    EXPECT_EQ(trashed.size(), 1u);
}

// With a screen reader on, a tile offers Remove, which goes to the Trash, and a name with a line
// feed is read as one line.
TEST_F(ShelfViewsTest, TilesOfferRemoveAndReadTheirNameOnOneLine) {
    add("two\nlines.txt", "a", 10);
    start();
    // This switch is global to the process, so it is turned off again at the end of the test.
    QAccessible::setActive(true);
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ASSERT_EQ(view->tiles().size(), 1u);
    QWidget* tile = view->tiles().begin()->second;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("two lines.txt, file"));
    // Drawn, the name is one line too: a line feed would clip both of its halves.
    EXPECT_EQ(shelfNameLines(tile->font(), QStringLiteral("two\nlines.txt"), 1000),
              QStringList{QStringLiteral("two lines.txt")});
    // Covers the other characters that can break or disturb a line, and a name made of nothing but
    // line feeds. The narrow width of 60 puts them through wrapping and shortening as well.
    for (const QString& name : {QStringLiteral("a\rb\u2028c\u2029d\te"), QString(200, QLatin1Char('\n'))})
        for (const QString& line : shelfNameLines(tile->font(), name, 60)) {
            SCOPED_TRACE(line.toStdString());
            // The separators are tested on their own below because Unicode does not class them as
            // control characters, so this check alone would let them through.
            for (const QChar c : line) EXPECT_NE(c.category(), QChar::Other_Control);
            EXPECT_FALSE(line.contains(QChar::LineSeparator) || line.contains(QChar::ParagraphSeparator));
        }
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QStringLiteral("Remove")));
    accessible->actionInterface()->doAction(QStringLiteral("Remove"));
    ASSERT_TRUE(test::waitUntil([&] { return model->items().empty() && model->departing().empty(); }));
    // Only the name that is shown and read is flattened. The file sent to the trash still has its
    // line feed, or it would not be found.
    EXPECT_EQ(trashed, std::vector<std::string>{"two\nlines.txt"});
    QAccessible::setActive(false);
}

// A PDF whose page tree holds itself gets no thumbnail, and the call returns (QtPdf never would);
// a sound one still gets its first page.
TEST_F(ShelfViewsTest, APageTreeThatHoldsItselfGetsNoThumbnail) {
    // Assembles a minimal PDF from object bodies, numbered from 1 in the order given. The trailer
    // names object 1 as the root, so the catalog has to come first.
    const auto pdfOf = [](const std::vector<std::string>& objects) {
        std::string pdf = "%PDF-1.4\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects.size(); ++i) {
            // The offset is taken before the object is appended, because the cross-reference table
            // needs the byte where "N 0 obj" begins.
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = pdf.size();
        // The table has one entry more than there are objects, for the free entry 0 that heads it.
        pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            char line[24];
            // An entry is exactly 20 bytes: ten digits, a space, five digits, a space, the letter
            // n, a space and the line feed. The buffer of 24 also holds the terminating null.
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            pdf += line;
        }
        return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
    };
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>";
    // Object 2 lists itself among its own kids, which is the loop. The sound file below differs in
    // that list and in the count, so a failure points at the loop and not at the way the files are
    // built.
    add("looping.pdf",
        pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page}), 10);
    add("sound.pdf", pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}),
        10);
    EXPECT_TRUE(ShelfThumbnails::thumbnail(layout.tray() / "looping.pdf").isNull());
    EXPECT_FALSE(ShelfThumbnails::thumbnail(layout.tray() / "sound.pdf").isNull());
}

// Puts a document, a long name, a picture and a folder side by side, then follows how hovering
// over a tile behaves around a drag.
TEST_F(ShelfViewsTest, TilesInTheirLooks) {
    // These bytes are no readable PDF, so this tile falls back to an icon in spite of its
    // extension.
    add("report.pdf", std::string(1'200'000, 'p'), 30);
    add("a very long name that takes more than two lines of the tile.txt", "x", 20);
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        fs::create_directories(layout.tray());
        picture.save(QString::fromStdString((layout.tray() / "meadow.png").string()));
    }
    fs::create_directories(layout.tray() / "Folder");
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    // Thumbnails arrive later than the tiles. The count is checked after the loop, since the loop
    // alone would pass on a map that is still empty.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& [path, tile] : section.tiles())
            if (tile->thumbnail().isNull()) return false;
        return section.tiles().size() == 4;
    }));
    for (const auto& [path, tile] : section.tiles()) {
        SCOPED_TRACE(path);
        const bool picture = path.find("meadow") != std::string::npos;
        EXPECT_EQ(tile->isIcon(), !picture);
        EXPECT_LE(tile->nameLines().size(), 2);
    }
    const auto& [path, tile] = *section.tiles().begin();
    (void)path;
    // Selects the first tile, so the saved picture shows a selected and hovered one among plain
    // ones.
    model->press(tile->item(), ShelfSelection::Modifier::none);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->isHovering());
    test::picture(&section, "shelf-tiles");
    // While a drag out runs the button keeps its state; when it ends, the button goes with a
    // pointer that is no longer over the tile, and stays for one that came back.
    for (const bool backOver : {true, false}) {
        SCOPED_TRACE(backOver ? "pointer back over the tile" : "pointer elsewhere");
        QApplication::sendEvent(tile, &enter);
        ui.drop().setIsDraggingOut(true);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        // The leave event during the drag is held back: the tile stays hovered although the
        // pointer has gone.
        EXPECT_TRUE(tile->isHovering());
        // The cursor is placed before the drag is marked as over, because the tile decides about
        // its hover state at that moment from where the pointer really is.
        QCursor::setPos(backOver ? tile->mapToGlobal(tile->rect().center())
                                 : tile->mapToGlobal(QPoint(tile->width() + 40, tile->height() + 40)));
        ui.drop().setIsDraggingOut(false);
        EXPECT_EQ(tile->isHovering(), backOver);
    }
}

// While a menu is open the tile may not hear that the pointer left. When the menu closes, the
// hover state has to match the pointer's place: kept if it is still over the tile, dropped if it
// is 40 beyond its corner.
TEST_F(ShelfViewsTest, TheRemoveButtonGoesWhenTheMenuClosesAwayFromTheTile) {
    add("a.txt", "a", 10);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ASSERT_EQ(view->tiles().size(), 1u);
    ShelfTileView* tile = view->tiles().begin()->second;
    struct Row {
        bool staysOver;
    };
    for (const Row r : {Row{true}, Row{false}}) {
        SCOPED_TRACE(r.staysOver ? "over the tile" : "away");
        const QPoint inside = tile->mapToGlobal(tile->rect().center());
        QCursor::setPos(inside);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(inside));
        QApplication::sendEvent(tile, &enter);
        ASSERT_TRUE(tile->isHovering());
        // The pointer moves while the menu is open; the menu then closes without a choice.
        bool closed = false;
        // A std::function and not a plain lambda, because the body passes itself on to the next
        // timer. It has to run during sendEvent() below, which does not return until the menu has
        // closed.
        std::function<void()> closeWhenOpen = [&] {
            if (auto* popup = QApplication::activePopupWidget()) {
                // The pointer is moved before the popup closes, so the new position is already in
                // place when the tile looks.
                if (!r.staysOver) QCursor::setPos(tile->mapToGlobal(QPoint(tile->width() + 40, tile->height() + 40)));
                popup->close();
                closed = true;
                return;
            }
            // The menu is not up yet, so it looks again in 10 ms.
            QTimer::singleShot(10, tile, closeWhenOpen);
        };
        QTimer::singleShot(0, tile, closeWhenOpen);
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10), inside);
        QApplication::sendEvent(tile, &open);
        // If this fails, sendEvent() came back without a menu having been opened and closed, and
        // the hover check would prove nothing.
        ASSERT_TRUE(closed);
        EXPECT_EQ(tile->isHovering(), r.staysOver);
    }
}

// Fills a menu from a tile and checks its entries, its palette and the pixels it really paints,
// since a style could ignore the palette.
TEST_F(ShelfViewsTest, TheTilesMenuShowsLightWordsOnADarkGround) {
    add("a.txt", "a", 10);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ASSERT_EQ(view->tiles().size(), 1u);
    QMenu menu(view->tiles().begin()->second);
    view->tiles().begin()->second->fillMenu(menu);
    std::vector<std::string> entries;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) entries.push_back(action->text().toStdString());
    // Nothing here sends to a nearby device, so the menu offers no such thing.
    EXPECT_EQ(entries, (std::vector<std::string>{"Open", "Reveal in the file manager", "Remove"}));
    menu.adjustSize();
    // Painted at twice the size with a matching device ratio. Code that samples the image
    // therefore doubles its coordinates.
    QImage image(menu.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    menu.render(&image);
    image.save(QString::fromStdString((test::screensFolder() / "shelf-tile-menu.png").string()));
    const QColor ground = menu.palette().color(QPalette::Window);
    const QColor words = menu.palette().color(QPalette::Active, QPalette::Text);
    EXPECT_LT(ground.lightnessF(), 0.3);
    EXPECT_GT(words.lightnessF(), 0.7);
    // Somewhere in the first entry's row the words are drawn light.
    const QRect first = menu.actionGeometry(menu.actions().front());
    // Scans the middle line of the first entry for its lightest pixel. Where the letters fall does
    // not matter, and a row painted dark on dark stays below the limit.
    double lightest = 0;
    for (int x = first.left(); x < first.right(); ++x)
        lightest = std::max(lightest, double(QColor(image.pixel(x * 2, first.center().y() * 2)).lightnessF()));
    EXPECT_GT(lightest, 0.6);
}

// --- The rail --------------------------------------------------------------------------------------

TEST_F(ShelfViewsTest, TheRailsDrawnRowsAreItsHitBands) {
    add("a.txt", "a", 10);
    start();
    auto* railView = new ShelfRailView(*model, ui.drop());
    test::PictureHost host(railView, 104);
    ShelfRailView& rail = *railView;
    rail.resize(104, 300);
    ASSERT_TRUE(rail.hasDestinations());
    // Asks the layout that decides drops for the same 104 × 300 rail. Comparing it with the view's
    // rows keeps what is drawn and what reacts from drifting apart.
    const auto hit = [&](QPointF p) { return ShelfRailLayout::destination(p.x(), p.y(), 104, 300, true); };
    for (ShelfRailDestination d : {ShelfRailDestination::downloads, ShelfRailDestination::trash}) {
        const auto row = rail.rowRect(d);
        ASSERT_TRUE(row);
        EXPECT_EQ(hit(row->topLeft()), d);
        EXPECT_EQ(hit(row->center()), d);
        // A row's bottom edge is exclusive: 0.01 above it still hits, while the edge itself,
        // checked below, hits nothing.
        EXPECT_EQ(hit(QPointF(row->left(), row->bottom() - 0.01)), d);
        EXPECT_NE(hit(QPointF(row->left(), row->top() - 0.01)), d);
    }
    // The two rows share the rail, the gap between them hits nothing.
    const QRectF downloads = *rail.rowRect(ShelfRailDestination::downloads);
    const QRectF trashRow = *rail.rowRect(ShelfRailDestination::trash);
    EXPECT_EQ(downloads.top(), 0);
    EXPECT_EQ(trashRow.bottom(), 300);
    EXPECT_EQ(downloads.height(), trashRow.height());
    EXPECT_EQ(hit(downloads.bottomLeft()), std::nullopt);
    EXPECT_EQ(hit(QPointF(0, (downloads.bottom() + trashRow.top()) / 2)), std::nullopt);

    const QImage unlit = test::picture(&rail, "shelf-rail");
    ui.drop().setOverRailDestination(ShelfRailDestination::trash);
    // The highlight eases in, so the picture waits for the row that is lighting up.
    ASSERT_TRUE(settled(rail.lighting(ShelfRailDestination::trash)));
    const QImage trash = test::picture(&rail, "shelf-rail-trash");
    const QRectF row = *rail.rowRect(ShelfRailDestination::trash);
    // Half a unit inside the left edge falls on the row's border. The unlit picture is tested at
    // the same point, so the colour is known to come from the highlight.
    EXPECT_TRUE(test::near(test::at(trash, row.left() + 0.5, row.center().y()), Theme::needs(), 60));
    EXPECT_FALSE(test::near(test::at(unlit, row.left() + 0.5, row.center().y()), Theme::needs(), 60));
    ui.drop().setOverRailDestination(ShelfRailDestination::downloads);
    ASSERT_TRUE(settled(rail.lighting(ShelfRailDestination::downloads)));
    const QImage lit = test::picture(&rail, "shelf-rail-downloads");
    EXPECT_TRUE(test::near(test::at(lit, downloads.left() + 0.5, downloads.center().y()), Theme::needs(), 60));
    EXPECT_FALSE(test::near(test::at(lit, row.left() + 0.5, row.center().y()), Theme::needs(), 60))
        << "Trash goes dark as Downloads lights";
    // The rail reports its frame in its window.
    ASSERT_TRUE(ui.drop().railFrame());
    EXPECT_EQ(ui.drop().railFrame()->size(), QSizeF(104, 300));
}

// A screen reader finds the rail's destinations by name, each with what a drop there does and
// where it is drawn, while the shelf holds anything; an empty shelf's rail has none.
TEST_F(ShelfViewsTest, TheRailsDestinationsAreReadByName) {
    start();
    QAccessible::setActive(true);
    auto* railView = new ShelfRailView(*model, ui.drop());
    test::PictureHost host(railView, 104);
    railView->resize(104, 300);
    QAccessibleInterface* rail = QAccessible::queryAccessibleInterface(railView);
    ASSERT_NE(rail, nullptr);
    // Collects the names and, on the way, checks that parent, index and child agree for each part.
    // A screen reader moves through the tree by these links and loses its place if they contradict
    // each other.
    const auto names = [&] {
        std::vector<std::string> found;
        for (int i = 0; i < rail->childCount(); ++i) {
            QAccessibleInterface* part = rail->child(i);
            EXPECT_EQ(part->parent(), rail);
            EXPECT_EQ(rail->indexOfChild(part), i);
            EXPECT_FALSE(part->text(QAccessible::Description).isEmpty());
            found.push_back(part->text(QAccessible::Name).toStdString());
        }
        return found;
    };
    // The shelf holds nothing yet, so the rail has no children to report.
    EXPECT_EQ(names(), std::vector<std::string>{});
    add("a.txt", "a", 10);
    model->reload();
    ASSERT_TRUE(test::waitUntil([&] { return railView->hasDestinations(); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"Downloads", "Trash"}));
    const QRect trash = rail->child(1)->rect();
    // Accessible rects are in screen coordinates, hence the mapping of the drawn row through
    // mapToGlobal().
    EXPECT_EQ(trash, QRect(railView->mapToGlobal(railView->rowRect(ShelfRailDestination::trash)->topLeft().toPoint()),
                           railView->rowRect(ShelfRailDestination::trash)->size().toSize()));
    // Looks the part up again by its centre, as a reader does that follows the pointer.
    EXPECT_EQ(rail->childAt(trash.center().x(), trash.center().y()), rail->child(1));
    const QRect downloads = rail->child(0)->rect();
    EXPECT_EQ(rail->childAt(downloads.center().x(), downloads.center().y()), rail->child(0));
    QAccessible::setActive(false);
}

// --- Motion ----------------------------------------------------------------------------------------

TEST(ShelfMotionTest, ATileFadesAndGrowsFromEightyFivePercentAndAnArrivingOneOnlyFades) {
    struct Case {
        double progress;
        bool fadesOnly;
        double opacity;
        double scale;
    };
    // The scale runs from 0.85 to 1 with progress: half way it is 0.85 + 0.5 × 0.15 = 0.925. With
    // fadesOnly it stays at 1 and the opacity alone follows the progress.
    const std::vector<Case> cases{
        {0, false, 0, 0.85}, {0.5, false, 0.5, 0.925}, {1, false, 1, 1},
        {0, true, 0, 1},     {0.5, true, 0.5, 1},      {1, true, 1, 1},
    };
    for (const Case& c : cases) {
        const ShelfTileLook look = shelfTileLook(c.progress, c.fadesOnly);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << c.progress << " " << c.fadesOnly;
        EXPECT_DOUBLE_EQ(look.scale, c.scale) << c.progress << " " << c.fadesOnly;
    }
    // A critically damped 0.3 s spring, or a 0.2 s ease-in-out with less motion.
    EXPECT_EQ(shelfMotion(false), MotionCurve(Spring{0.3, 1.0}));
    EXPECT_EQ(shelfMotion(true), MotionCurve(Timed{TimingCurve::easeInOut(), 0.2}));
    const MotionCurve eased = shelfMotion(true);
    EXPECT_DOUBLE_EQ(eased.progress(0), 0);
    // Ease-in-out is symmetric, so half of the 0.2 s gives exactly half of the way.
    EXPECT_DOUBLE_EQ(eased.progress(0.1), 0.5);
    EXPECT_DOUBLE_EQ(eased.progress(0.2), 1);
}

TEST_F(ShelfViewsTest, TilesComeInGoOutAndTheRestGlideToTheirNewCells) {
    add("a.txt", "a", 30);
    add("b.txt", "b", 20);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    bool reduce = false;
    // The view is given a question to ask, not a value, so changing reduce between the rounds
    // takes effect without building a new view.
    view->setReduceMotion([&] { return reduce; });
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    int round = 0;
    for (const bool less : {false, true}) {
        SCOPED_TRACE(less ? "less motion" : "full motion");
        reduce = less;
        // A fresh name for each round, so the second does not meet the file that the first
        // removed.
        const std::string name = "new" + std::to_string(round++) + ".txt";
        add(name, "new", 1);
        model->reload();
        section.rebuild();
        ShelfTileView* tile = nullptr;
        for (const auto& [path, each] : section.tiles())
            if (fs::path(path).filename() == name) tile = each;
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->presence().state(), QAbstractAnimation::Running);
        // Caught before the event loop has turned, so the tile has not arrived. Without this check
        // a tile that simply appeared would pass.
        EXPECT_LT(tile->presence().value(), 1);
        if (less)
            EXPECT_EQ(tile->presence().duration(), 200);
        else
            EXPECT_GT(tile->presence().duration(), 200);
        ASSERT_TRUE(settled(tile->presence()));
        EXPECT_NEAR(tile->presence().value(), 1, 0.01);

        // The first cell's tile leaves: it fades out where it stood, and the next glides into its cell.
        const auto frames = section.tileFrames();
        std::string first, second;
        for (const auto& [path, frame] : frames) {
            if (frame.topLeft() == QPointF(0, 0)) first = path;
            // Picks, from the top row, the tile nearest to the first cell, which is the one that
            // has to move up when the first goes.
            if (frame.left() > 0 && frame.top() == 0 && (second.empty() || frame.left() < frames.at(second).left()))
                second = path;
        }
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        // A QPointer, because the leaving widget is deleted when its fade is over, and that
        // deletion is what the last wait looks for.
        QPointer<ShelfTileView> leaving = section.tiles().at(first);
        ShelfTileView* staying = section.tiles().at(second);
        const QPoint firstCell = leaving->pos();
        fs::remove(first);
        model->reload();
        section.rebuild();
        // The tile drops out of the map at once although its widget is still fading. From here on
        // the section must not count it or hand it out.
        EXPECT_EQ(section.tiles().count(first), 0u);
        ASSERT_TRUE(leaving);
        // A fading tile lets the mouse through, so a click during the fade reaches what is beneath
        // it.
        EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(leaving->presence().target(), 0);
        // tileFrames() gives the place a tile is heading for, so it already names the first cell,
        // while the widget's own position is still short of it.
        EXPECT_EQ(section.tileFrames().at(second).topLeft(), QPointF(0, 0));
        EXPECT_NE(staying->pos(), firstCell);
        ASSERT_TRUE(test::waitUntil([&] { return leaving.isNull() && staying->pos() == firstCell; }));
    }
}

// Stops two motions half way and looks at the frame in between, which tests that wait for the end
// cannot see.
TEST_F(ShelfViewsTest, HalfWayPicturesOfATileComingInAndOfTheBoxLighting) {
    add("a.txt", "a", 30);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 520);
    ShelfSectionView& section = *view;
    add("b.txt", "bb", 1);
    model->reload();
    section.rebuild();
    ShelfTileView* tile = nullptr;
    for (const auto& [path, each] : section.tiles())
        if (fs::path(path).filename() == "b.txt") tile = each;
    ASSERT_TRUE(tile);
    // Once the older tile has glided over to make room, the new one is caught half way in.
    const QPointF origin = section.contentRect().topLeft();
    // Compares where each widget is with where its frame says it belongs, and so holds until the
    // last glide has ended.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& [path, frame] : section.tileFrames())
            if (section.tiles().at(path)->mapTo(&section, QPoint(0, 0)) != frame.translated(origin).topLeft().toPoint())
                return false;
        return true;
    }));
    tile->presence().jumpTo(0.5);
    const QImage half = test::picture(&section, "shelf-tile-coming-in-half-way");
    // The tile's box is drawn at 92.5 % about the tile's centre: its top left corner stays empty.
    const QPointF corner = QPointF(tile->pos()) + QPointF(1.5, 1.5);
    // A tile here is at least 76 wide, so at 92.5 % it draws back by 2.85 or more on each side,
    // and a point 1.5 inside its corner is bare. It must match a point 6 higher, outside the tile.
    EXPECT_TRUE(test::near(test::at(half, corner.x(), corner.y()), test::at(half, corner.x(), corner.y() - 6), 8));
    tile->presence().jumpTo(1);

    ui.drop().setIsDropTargeted(true);
    section.rebuild();
    // The pointer's quick ease, also with less motion.
    EXPECT_EQ(section.lighting().state(), QAbstractAnimation::Running);
    EXPECT_EQ(section.lighting().duration(), 150);
    section.lighting().jumpTo(0.5);
    // Half way between the resting width of 1 and the lit width of 1.5.
    EXPECT_DOUBLE_EQ(section.drawnBorderWidth(), 1.25);
    test::picture(&section, "shelf-lighting-half-way");
    section.lighting().jumpTo(1);
    EXPECT_EQ(section.drawnBorderColor(), Theme::running());
    EXPECT_EQ(section.drawnBoxFill(), withOpacity(Theme::running(), 0.14));
    ui.drop().setIsDropTargeted(false);
    section.rebuild();
    ASSERT_TRUE(settled(section.lighting()));
    // With the light out, the fill is the ordinary row fill again and not a fully transparent
    // remainder of the highlight.
    EXPECT_EQ(section.drawnBoxFill(), Theme::rowFill(&section));
}

// Moves the highlight from one rail row to the other and off the rail, checking that each row has
// a motion of its own, so that one can fade while the other lights.
TEST_F(ShelfViewsTest, TheRailsHighlightFollowsThePointerWithItsQuickEase) {
    add("a.txt", "a", 10);
    start();
    auto* railView = new ShelfRailView(*model, ui.drop());
    test::PictureHost host(railView, 104);
    railView->resize(104, 300);
    ui.drop().setOverRailDestination(ShelfRailDestination::downloads);
    // Held by reference, so the later checks read the same motion as it goes on.
    const MotionAnimation& downloads = railView->lighting(ShelfRailDestination::downloads);
    EXPECT_EQ(downloads.state(), QAbstractAnimation::Running);
    EXPECT_EQ(downloads.duration(), 150);
    ASSERT_TRUE(settled(downloads));
    EXPECT_NEAR(downloads.value(), 1, 1e-9);
    // Moving on: Downloads goes out as Trash comes in.
    ui.drop().setOverRailDestination(ShelfRailDestination::trash);
    EXPECT_EQ(downloads.target(), 0);
    railView->lighting(ShelfRailDestination::trash).jumpTo(0.5);
    railView->lighting(ShelfRailDestination::downloads).jumpTo(0.5);
    test::picture(railView, "shelf-rail-between-rows");
    ui.drop().setOverRailDestination(std::nullopt);
    ASSERT_TRUE(settled(railView->lighting(ShelfRailDestination::trash)));
    // Exactly 0, not merely close to it: a small remainder would leave a faint tint on a row that
    // nothing is over.
    for (ShelfRailDestination d : kAllShelfRailDestinations) EXPECT_EQ(railView->lighting(d).value(), 0);
}

// Follows the row of formats through a drag that comes and goes. The height is the point: it grows
// with the offer and must not shrink before the row has faded, or the content would jump under a
// row still in sight.
TEST_F(ShelfViewsTest, ThePictureRowFadesInAndOutKeepingItsRoomUntilItIsGone) {
    add("a.txt", "a", 10);
    start();
    auto* view = new ShelfSectionView(*model, ui.drop());
    test::PictureHost host(view, 620);
    ShelfSectionView& section = *view;
    // Measured before any offer, as the height the section has to come back to.
    const int boxOnly = section.heightForWidth(620);
    const std::set<std::string> writable{"public.jpeg", "public.png"};
    const PictureSource png{true, PictureFormat::png};
    ui.drop().setIsDropTargeted(true);
    ui.drop().setPictureOffer(PictureOffer::make({png, png}, writable));
    section.rebuild();
    ASSERT_TRUE(section.showsFormats());
    EXPECT_TRUE(section.formatRow()->isVisibleTo(&section));
    EXPECT_EQ(section.formatPresence().state(), QAbstractAnimation::Running);
    EXPECT_EQ(section.formatPresence().target(), 1);
    EXPECT_GT(section.heightForWidth(620), boxOnly);
    ASSERT_TRUE(settled(section.formatPresence()));
    EXPECT_EQ(section.formatPresence().value(), 1);
    // At rest the effect stays attached but switched off, with its opacity at 1.
    EXPECT_FALSE(section.formatRow()->graphicsEffect()->isEnabled());
    EXPECT_EQ(qobject_cast<const QGraphicsOpacityEffect*>(section.formatRow()->graphicsEffect())->opacity(), 1);

    // The drag leaves: the row fades out in its place, then the section gives its room back.
    ui.drop().setPictureOffer(PictureOffer::none());
    ui.drop().setIsDropTargeted(false);
    section.rebuild();
    EXPECT_TRUE(section.formatRow()->isVisibleTo(&section));
    EXPECT_EQ(section.formatPresence().target(), 0);
    // The offer is already gone, yet the room is still kept for the row that is fading out.
    EXPECT_GT(section.heightForWidth(620), boxOnly);
    ASSERT_TRUE(test::waitUntil([&] { return !section.formatRow()->isVisibleTo(&section); }));
    EXPECT_EQ(section.heightForWidth(620), boxOnly);

    // A refusal's notice fades in too.
    ui.drop().setIsDropTargeted(true);
    ui.drop().setDropRejection(ShelfDropKind::unknownExplanation());
    section.rebuild();
    ASSERT_TRUE(section.notice());
    ASSERT_TRUE(section.notice()->graphicsEffect());
    ASSERT_TRUE(test::waitUntil([&] { return section.notice()->graphicsEffect() == nullptr; }));
}

// --- The picture row -------------------------------------------------------------------------------

TEST(PictureTargetTextsTest, LabelsMadeAndActions) {
    l10n::setUp("en");
    const auto jpg = PictureTarget::format(PictureFormat::jpeg);
    const auto avif = PictureTarget::format(PictureFormat::avif);
    EXPECT_EQ(PictureTargetTexts::label(jpg), "JPG");
    EXPECT_EQ(PictureTargetTexts::label(PictureTarget::format(PictureFormat::webp)), "WEBP");
    EXPECT_EQ(PictureTargetTexts::label(PictureTarget::onePDF()), "One PDF");
    // The article follows the sound of the format's name, so AVIF takes "an" and JPG takes "a".
    // Counts other than one, zero included, use the number and the plural.
    EXPECT_EQ(PictureTargetTexts::made(avif, 1), "an AVIF copy");
    EXPECT_EQ(PictureTargetTexts::made(jpg, 1), "a JPG copy");
    EXPECT_EQ(PictureTargetTexts::made(jpg, 0), "0 JPG copies");
    EXPECT_EQ(PictureTargetTexts::action(jpg, 2), "Make 2 JPG copies");
    EXPECT_EQ(PictureTargetTexts::action(PictureTarget::onePDF(), 3), "Put all 3 in one PDF");
}

// Checks that each chip is drawn where the offer's hit test looks for it, so that a drop on a chip
// makes what the chip says.
TEST(PictureFormatRowTest, ChipsMatchTheOffersHitTest) {
    l10n::setUp("en");
    IslandUiState ui;
    const std::set<std::string> writable{"public.jpeg", "public.png",  "public.heic",        "org.webmproject.webp",
                                         "public.avif", "public.tiff", "com.compuserve.gif", "com.microsoft.bmp"};
    const PictureSource png{true, PictureFormat::png};
    ui.drop().setPictureOffer(PictureOffer::make({png, png}, writable));
    auto* rowView = new PictureFormatRow(ui.drop());
    test::PictureHost host(rowView, 620);
    PictureFormatRow& row = *rowView;
    row.resize(620, row.heightFor());
    // Publishes the row's place in its window, which the drop side measures against. It comes
    // after the resize so that the frame is the final one.
    row.publishFrame();
    // Eight formats can be written, but both sources are PNG already, so that one is left out; the
    // seven others and One PDF make eight.
    ASSERT_EQ(row.chips().size(), 8u);
    EXPECT_EQ(row.chips().front()->label(), "JPG");
    EXPECT_EQ(row.chips().back()->label(), "One PDF");
    for (const PictureChip* chip : row.chips()) EXPECT_NE(chip->label(), "PNG");
    EXPECT_EQ(row.caption(), QStringLiteral("Or drop on a format to get a copy in it"));
    ASSERT_TRUE(ui.drop().pictureRowFrame());
    const QRectF frame = *ui.drop().pictureRowFrame();
    EXPECT_DOUBLE_EQ(frame.height(), 30);
    const IslandRect area{frame.x(), frame.y(), frame.width(), frame.height()};
    for (size_t i = 0; i < row.chips().size(); ++i) {
        // Moves a chip from the row's coordinates into the published frame's: the chip area's
        // corner is taken off and the frame's corner added.
        const QRectF chip = QRectF(row.chips()[i]->geometry())
                                .translated(frame.topLeft() - QPointF(0, 0) - QPointF(row.chipArea().topLeft()));
        SCOPED_TRACE(row.chips()[i]->label());
        EXPECT_EQ(ui.drop().pictureOffer().target(chip.center().x(), chip.center().y(), area),
                  ui.drop().pictureOffer().targets[i]);
        // The left and top edges belong to the chip as well, so there is no dead line along its
        // border.
        EXPECT_EQ(ui.drop().pictureOffer().target(chip.left() + 0.5, chip.top(), area),
                  ui.drop().pictureOffer().targets[i]);
    }
    const QImage unlit = test::picture(&row, "picture-row");
    ui.drop().setOverPictureTarget(PictureTarget::format(PictureFormat::jpeg));
    // The caption changes from the general hint to the action under the pointer, with the count of
    // 2 taken from the two sources.
    EXPECT_EQ(row.caption(), QStringLiteral("Make 2 JPG copies"));
    EXPECT_TRUE(row.chips().front()->isOn());
    EXPECT_FALSE(row.chips().back()->isOn());
    const QImage lit = test::picture(&row, "picture-row-jpg");
    const QRectF first = row.chips().front()->geometry();
    EXPECT_TRUE(test::near(test::at(lit, first.left() + 0.6, first.center().y()), Theme::running(), 60));
    EXPECT_FALSE(test::near(test::at(unlit, first.left() + 0.6, first.center().y()), Theme::running(), 60));
    row.hide();
    // A hidden row takes its frame back. Otherwise a drop at that place would still be read as one
    // on a chip.
    EXPECT_FALSE(ui.drop().pictureRowFrame());
}

// --- The open panel's drops ------------------------------------------------------------------------

struct FakeShelf final : IslandShelf {
    // An IslandShelf without storage. It records what the drop target hands over, and the members
    // the panel tests do not need return empty or false.
    int64_t itemCount() const override { return 0; }
    // The gesture is recorded even when the answer is no, so a test can tell a refused drop from
    // one that was never passed on.
    bool accept(const QMimeData& data, ShelfIngestGesture gesture) override {
        accepted.push_back(gesture);
        acceptedURLs = data.urls().size();
        return takes;
    }
    bool convert(const QMimeData&, const PictureTarget& target) override {
        converted.push_back(target);
        return takes;
    }
    // Refuses and never calls the completion it is given, so no test may wait for that.
    bool perform(const QMimeData&, const DropChoice&, std::function<void(const DropWorkResult&)>) override {
        return false;
    }
    std::vector<std::string> shelfURLs(const QMimeData&) const override { return {}; }
    bool recycle(const std::vector<std::string>&) override { return false; }
    bool moveOut(const std::vector<std::string>&) override { return false; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
    void clearLastError() override {}

    // The answer for both accept() and convert().
    bool takes = true;
    std::vector<ShelfIngestGesture> accepted;
    int acceptedURLs = 0;
    std::vector<PictureTarget> converted;
};

// Drives the drop target directly with mime data and points, without a window. The target is
// declared last and so is destroyed first, while the shelf, the state and the members its
// callbacks write to still exist.
class PanelDropTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        l10n::setUp("en");
        ShelfPanelDropTarget::Services services;
        // Reads offer at the time of the call, so a test sets it before entered().
        services.pictureOffer = [this](const QMimeData&) { return offer; };
        services.announce = [this](Moment moment, const std::string& detail) { moments.push_back({moment, detail}); };
        services.onSettled = [this] { ++settled; };
        target = std::make_unique<ShelfPanelDropTarget>(shelf, ui, std::move(services));
    }

    // Builds URLs alone; no such files are created, and the fake shelf does no more than count
    // them.
    static std::unique_ptr<QMimeData> files(int count) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/p%1.png").arg(i)));
        data->setUrls(urls);
        return data;
    }

    FakeShelf shelf;
    IslandUiState ui;
    PictureOffer offer;
    std::vector<std::pair<Moment, std::string>> moments;
    // How often onSettled has run. Inside this fixture the name hides the free function settled()
    // that waits for a motion.
    int settled = 0;
    std::unique_ptr<ShelfPanelDropTarget> target;
};

// A refused drag still targets the panel, because the sentence that explains the refusal is shown
// there. The drop itself is turned down with Qt::IgnoreAction.
TEST_F(PanelDropTargetTest, ALinkIsRefusedWithItsSentence) {
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/page"))});
    target->entered(link);
    EXPECT_TRUE(ui.drop().isDropTargeted());
    ASSERT_TRUE(ui.drop().dropRejection());
    EXPECT_EQ(*ui.drop().dropRejection(),
              "That's a link with no image behind it. Drag the picture itself, or save it first.");
    EXPECT_TRUE(ui.drop().pictureOffer().isEmpty());
    EXPECT_EQ(target->updated(link, {10, 10}), Qt::IgnoreAction);
    // One moment, although the drag has both entered and moved: the refusal is announced once and
    // not again with each move.
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments.front(), std::make_pair(Moment::dropRefused, std::string("over the panel")));
}

// Drops two files twice, first accepted and then declined. Either way the Shelf tab comes up and
// the drop counts as settled, so the panel is not left waiting after a refusal.
TEST_F(PanelDropTargetTest, FilesAreCopiedNeverMovedAndTheShelfTabIsChosen) {
    const auto data = files(2);
    ui.tab().setSelectedTab(IslandTab::home);
    target->entered(*data);
    EXPECT_FALSE(ui.drop().dropRejection());
    EXPECT_EQ(target->updated(*data, {10, 10}), Qt::CopyAction);
    EXPECT_TRUE(target->performDrop(*data, {10, 10}));
    ASSERT_EQ(shelf.accepted.size(), 1u);
    // The second flag is off, so the files are copied and the originals stay where they are.
    EXPECT_EQ(shelf.accepted.front(), (ShelfIngestGesture{true, false}));
    EXPECT_EQ(shelf.acceptedURLs, 2);
    EXPECT_EQ(ui.tab().selectedTab(), IslandTab::shelf);
    EXPECT_EQ(settled, 1);
    // Looks at the last moment alone, since entering the panel may have announced something before
    // it.
    EXPECT_EQ(moments.back(), std::make_pair(Moment::fileDropped, std::string("on drop")));

    // Declined: still the Shelf tab, the refusal moment, settled once more.
    shelf.takes = false;
    ui.tab().setSelectedTab(IslandTab::home);
    EXPECT_FALSE(target->performDrop(*data, {10, 10}));
    EXPECT_EQ(ui.tab().selectedTab(), IslandTab::shelf);
    EXPECT_EQ(settled, 2);
    EXPECT_EQ(moments.back(), std::make_pair(Moment::dropRefused, std::string("on drop")));
}

TEST_F(PanelDropTargetTest, OverAChipThePicturesConvertAndLeavingClearsTheRow) {
    const std::set<std::string> writable{"public.jpeg", "public.png"};
    const PictureSource png{true, PictureFormat::png};
    // PNG sources with JPEG and PNG writable leave two targets: JPG, and everything in one PDF.
    offer = PictureOffer::make({png, png}, writable);
    const auto data = files(2);
    target->entered(*data);
    ASSERT_EQ(ui.drop().pictureOffer(), offer);
    // Set by hand in place of a row on screen. The width of 206 fits two chips of 100 with 6
    // between them: 100 to 200 and 206 to 306. So x = 150 is JPG, 203 is the gap and 250 is One
    // PDF.
    ui.drop().setPictureRowFrame(QRectF(100, 200, 206, 30));
    EXPECT_EQ(target->updated(*data, {150, 215}), Qt::CopyAction);
    EXPECT_EQ(ui.drop().overPictureTarget(), PictureTarget::format(PictureFormat::jpeg));
    EXPECT_EQ(target->updated(*data, {203, 215}), Qt::CopyAction);  // in the gap
    EXPECT_FALSE(ui.drop().overPictureTarget());
    // The last move was over the gap, yet this converts: the target is worked out from the point
    // of the drop and not from the last one hovered.
    EXPECT_TRUE(target->performDrop(*data, {250, 215}));
    EXPECT_EQ(shelf.converted, (std::vector<PictureTarget>{PictureTarget::onePDF()}));
    EXPECT_TRUE(shelf.accepted.empty());
    // Goes back over a chip first, so that exited() has a chosen target to clear.
    target->updated(*data, {150, 215});
    target->exited();
    EXPECT_FALSE(ui.drop().isDropTargeted());
    EXPECT_FALSE(ui.drop().overPictureTarget());
    EXPECT_TRUE(ui.drop().pictureOffer().isEmpty());
    EXPECT_FALSE(ui.drop().dropRejection());
}

// The offer is not empty on purpose. That the panel shows none is then due to the drag having
// begun on the shelf.
TEST_F(PanelDropTargetTest, ShelfItemsDraggedOutDoNotLightThePanel) {
    offer = PictureOffer::make({{true, PictureFormat::png}}, {"public.jpeg"});
    ui.drop().setIsDraggingOut(true);
    target->entered(*files(1));
    EXPECT_FALSE(ui.drop().isDropTargeted());
    EXPECT_TRUE(ui.drop().pictureOffer().isEmpty());
    EXPECT_TRUE(moments.empty());
}

// Data of a type the target does not watch has no kind, and so no reason to be refused. It gets no
// sentence, and the move is still answered with a copy.
TEST_F(PanelDropTargetTest, ADragOfNoWatchedTypeIsNotRefused) {
    QMimeData data;
    data.setData(QStringLiteral("application/x-private-thing"), "x");
    EXPECT_FALSE(ShelfPanelDropTarget::kind(data));
    target->entered(data);
    EXPECT_FALSE(ui.drop().dropRejection());
    EXPECT_EQ(target->updated(data, {1, 1}), Qt::CopyAction);
}

// The target watches the panel as an event filter, so the panel itself needs no drag handlers. One
// drop sent to the widget must reach the shelf once and settle once.
TEST_F(PanelDropTargetTest, ThePanelWindowsDragEventsReachIt) {
    QWidget panel;
    panel.resize(300, 200);
    panel.setAcceptDrops(true);
    panel.installEventFilter(target.get());
    const auto data = files(1);
    EXPECT_TRUE(test::dropOnto(&panel, *data));
    EXPECT_EQ(shelf.accepted.size(), 1u);
    EXPECT_EQ(settled, 1);
}

}  // namespace
}  // namespace corvane
