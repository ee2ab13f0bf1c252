#pragma once

#include <sys/types.h>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The desktop around the island as one source of events: the pointer anywhere on screen, the drag
// under way (the XDND selection), the front window and the current desktop. On X11 it listens on a
// connection of its own: XInput2 raw motion and button events on the root window, XFixes owner
// changes of XdndSelection and property changes on the root. Main thread only.
class DesktopPointer : public QObject {
    Q_OBJECT
public:
    struct Window {
        unsigned long id = 0;
        std::optional<pid_t> pid;
        QRect frame;  // including the window manager's frame
        bool fullScreen = false;
        std::string appId;  // _GTK_APPLICATION_ID, when the window names one
    };

    using QObject::QObject;

    // The pointer in desktop coordinates.
    virtual QPoint position() const = 0;
    virtual bool leftButtonDown() const = 0;
    // Rises by one whenever the drag selection changes hands: a new drag has put its data there.
    virtual long long dragChangeCount() const = 0;
    // The drag's types: the owner's XdndTypeList, else what a TARGETS request answers.
    virtual std::vector<std::string> dragTypes() = 0;
    // The drag's text/uri-list, empty when it offers none.
    virtual std::string dragUriList() = 0;
    virtual std::optional<Window> frontWindow() = 0;
    // The managed windows, bottom to top.
    virtual std::vector<Window> windowList() = 0;
    // Whether moved() is wanted while no button is down (the top-edge watch).
    virtual void setWantsMotion(bool) {}
    // Whether the pointer is read on a quick clock now, for moves or a release the server does not
    // tell.
    virtual bool readsPointer() const { return false; }

    // The X11 source for $DISPLAY, or none without a display or without XInput2.
    static std::unique_ptr<DesktopPointer> x11(QObject* parent = nullptr);

signals:
    // At most once per batch of events.
    void moved();
    void leftPressed();
    void leftReleased();
    // The pointer moved while the left button was down.
    void leftDragged();
    void dragSelectionChanged();
    void activeWindowChanged();
    void desktopChanged();
};

}  // namespace corvane
