// A window that starts a drag as soon as it is pressed, for the island's drag tests:
//   drag-source file <path> [<path> …] | plain-file <path> … | text | png
// "plain-file" is an ordinary toolkit URL drag: its few types travel in the enter message alone.
// It stands at (1500, 700), 200 × 200, and prints, one a line, what a test waits on: "ready" once
// shown, "in" when the pointer first comes over it, "pressed" and "dragging" (its drag loop runs),
// "at <x> <y>" for each pointer position the drag loop is given, "status accept" / "status refuse"
// for each answer of the window under the drag, and the drag's result ("move", "copy", "none").
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The pointer positions and the target's answers, as the X server hands them to this program.
class DragWatch final : public QAbstractNativeEventFilter {
public:
    explicit DragWatch(xcb_connection_t* connection) {
        const char name[] = "XdndStatus";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (reply) status_ = reply->atom;
        std::free(reply);
        // Qt takes the pointer through XInput 2, whose motion comes as a generic event.
        const char input[] = "XInputExtension";
        xcb_query_extension_reply_t* extension =
            xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof input - 1, input), nullptr);
        if (extension && extension->present) input_ = extension->major_opcode;
        std::free(extension);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_MOTION_NOTIFY) {
            const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
            position(motion->root_x, motion->root_y);
        } else if (kind == XCB_GE_GENERIC && input_ >= 0) {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            // XI_Motion: the root position in 16.16 fixed point after the event's windows and the
            // full sequence number xcb puts at byte 32.
            if (generic->extension == input_ && generic->event_type == 6) {
                const auto* bytes = static_cast<const unsigned char*>(message);
                std::int32_t x = 0, y = 0;
                std::memcpy(&x, bytes + 36, 4);
                std::memcpy(&y, bytes + 40, 4);
                position(x >> 16, y >> 16);
            }
        } else if (kind == XCB_CLIENT_MESSAGE && status_ != XCB_ATOM_NONE) {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (client->type == status_) say(client->data.data32[1] & 1 ? "status accept" : "status refuse");
        }
        return false;
    }

private:
    static void position(int x, int y) {
        std::printf("at %d %d\n", x, y);
        std::fflush(stdout);
    }
    xcb_atom_t status_ = XCB_ATOM_NONE;
    int input_ = -1;
};

class Source final : public QWidget {
public:
    Source(QString kind, QStringList paths)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
          kind_(std::move(kind)),
          paths_(std::move(paths)) {
        setWindowTitle(QStringLiteral("drag source"));
        setStyleSheet(QStringLiteral("background: #ffaa00"));
        setGeometry(1500, 700, 200, 200);
        setMouseTracking(true);
    }

protected:
    void enterEvent(QEnterEvent*) override {
        if (!entered_) say("in");
        entered_ = true;
    }
    void mousePressEvent(QMouseEvent*) override {
        say("pressed");
        auto* data = new QMimeData;
        const bool plain = kind_ == QLatin1String("plain-file");
        if (kind_ == QLatin1String("file") || plain) {
            QList<QUrl> urls;
            for (const QString& path : paths_) urls.append(QUrl::fromLocalFile(path));
            data->setUrls(urls);
        } else if (kind_ == QLatin1String("png")) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::red);
            data->setImageData(image);
        } else {
            data->setText(QStringLiteral("some words"));
        }
        // A private type beside the content, so the drag names its types in XdndTypeList as
        // richer sources do (Qt lists them there only beyond three).
        if (!plain) {
            data->setData(QStringLiteral("application/x-corvane-drag-test"), "1");
            data->setData(QStringLiteral("application/x-corvane-drag-test-2"), "2");
            data->setData(QStringLiteral("application/x-corvane-drag-test-3"), "3");
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Runs inside the drag's own loop, so the pointer is the drag's from here on.
        QTimer::singleShot(0, this, [] { say("dragging"); });
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        say(result == Qt::MoveAction ? "move" : result == Qt::CopyAction ? "copy" : "none");
    }

private:
    bool entered_ = false;
    QString kind_;
    QStringList paths_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    std::optional<DragWatch> watch;
    if (x11) {
        watch.emplace(x11->connection());
        app.installNativeEventFilter(&*watch);
    }
    const QStringList args = app.arguments();
    Source source(args.value(1, QStringLiteral("text")), args.mid(2));
    source.show();
    say("ready");
    return app.exec();
}
