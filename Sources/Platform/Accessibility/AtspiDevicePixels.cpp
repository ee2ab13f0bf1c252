/*
 * Replaces the virtual object Qt's bridge registered on the "a11y" connection with one that wraps
 * it, and answers geometry calls in device pixels. `install` watches for accessibility becoming
 * active and queues `standInFront`, which swaps the registration. From then on each message under
 * the tree enters `handleMessage`: calls for extents, position, size or containment are computed
 * here, calls that look something up by point are rewritten and forwarded, and the rest goes to
 * the bridge as it came. `extents` and `askedPoint` are the two directions of the conversion and
 * have to agree on the base they measure from.
 */
#include "Platform/Accessibility/AtspiDevicePixels.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace corvane::AtspiDevicePixels {

namespace {

// Where Qt's bridge keeps its objects, on the connection it names "a11y": one subtree whose
// paths end in an object's QAccessible id.
const QString kBusName = QStringLiteral("a11y");
const QString kTree = QStringLiteral("/org/a11y/atspi/accessible");
// The trailing slash makes what follows the prefix the bare id; `kTree` itself does not match and
// stays with the bridge.
const QString kPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");

// AT-SPI's coordinate types.
constexpr uint kScreenCoordinates = 0;
constexpr uint kWindowCoordinates = 1;
constexpr uint kParentCoordinates = 2;

// Scales the distance from the screen's origin, not the place itself: with origin 1920 and ratio
// 1.5, place 2020 becomes 1920 + 150 = 2070.
int scaled(int place, int origin, double ratio) {
    return origin + static_cast<int>(std::lround((place - origin) * ratio));
}

// The centre decides for an object that spans two screens. A centre on no screen falls back to the
// primary one, so the result is null only when there is no screen at all.
QScreen* screenOfLogical(const QRect& rect) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// `screenAt` expects logical places, so each screen's rect is scaled first and the device point
// tested against that: a 1920 × 1080 screen at 0,0 with ratio 2 covers device x 0 to 3839.
QScreen* screenOfDevice(QPoint point) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        if (toDevice(logical, logical.topLeft(), screen->devicePixelRatio()).contains(point)) return screen;
    }
    return QGuiApplication::primaryScreen();
}

QRect deviceRect(const QRect& logical, QScreen* screen) {
    if (!screen) return logical;
    return toDevice(logical, screen->geometry().topLeft(), screen->devicePixelRatio());
}

QPoint logicalPoint(QPoint device) {
    QScreen* screen = screenOfDevice(device);
    if (!screen) return device;
    return toLogical(device, screen->geometry().topLeft(), screen->devicePixelRatio());
}

// Null for a path outside the tree, a tail that is not a number, or an id whose object is gone;
// `handleMessage` then leaves the message to the bridge.
QAccessibleInterface* interfaceAt(const QString& path) {
    if (!path.startsWith(kPrefix)) return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(kPrefix.size()).toUInt(&ok);
    if (!ok) return nullptr;
    QAccessibleInterface* interface = QAccessible::accessibleInterface(id);
    // An interface can outlive the object it describes, and its rect would then mean nothing.
    return interface && interface->isValid() ? interface : nullptr;
}

// The window an object's window coordinates start from, as Qt's bridge finds it.
QAccessibleInterface* windowOf(QAccessibleInterface* interface) {
    // Starts at the object itself, so a window is its own base. Null when no ancestor has the
    // window role.
    QAccessibleInterface* at = interface;
    while (at && at->role() != QAccessible::Window) at = at->parent();
    return at;
}

// A logical rect of `interface` (its own, or a character's) in the coordinates asked for.
QRect extents(QAccessibleInterface* interface, const QRect& logical, uint coordinates) {
    QScreen* screen = screenOfLogical(logical);
    const QRect device = deviceRect(logical, screen);
    if (coordinates == kScreenCoordinates) return device;
    // Without a base, for example an object with no parent, the answer stays in screen
    // coordinates; `askedPoint` treats that case the same way.
    QAccessibleInterface* base = coordinates == kParentCoordinates ? interface->parent() : windowOf(interface);
    if (!base) return device;
    // The base is scaled with the object's own screen, so both corners share one origin and ratio.
    // At ratio 2 and origin 0, an object at logical x 110 in a window at 100 gives 220 − 200 = 20.
    return device.translated(-deviceRect(base->rect(), screen).topLeft());
}

// A point asked about, in the screen's logical pixels.
QPoint askedPoint(QAccessibleInterface* interface, QPoint point, uint coordinates) {
    if (coordinates == kWindowCoordinates || coordinates == kParentCoordinates) {
        QAccessibleInterface* base = coordinates == kParentCoordinates ? interface->parent() : windowOf(interface);
        if (base) {
            const QRect rect = base->rect();
            // The base's corner is added while everything is still in device pixels, and only the
            // sum is scaled back. Undoing the example in `extents`: 20 + 200 = 220, which becomes
            // logical 110.
            point += deviceRect(rect, screenOfLogical(rect)).topLeft();
        }
    }
    return logicalPoint(point);
}

// Joins the characters' rects in logical pixels, so that the caller converts once. An end of -1
// stands for the end of the text; an empty or reversed range gives a null rect.
QRect rangeRect(QAccessibleTextInterface* text, int start, int end) {
    if (end == -1) end = text->characterCount();
    if (end <= start) return {};
    QRect rect = text->characterRect(start);
    for (int i = start + 1; i <= end; ++i) rect |= text->characterRect(i);
    return rect;
}

class DevicePixelsObject final : public QDBusVirtualObject {
public:
    explicit DevicePixelsObject(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells QtDBus that nobody handled the message.
        if (!bridge_) return false;
        if (message.type() == QDBusMessage::MethodCallMessage) {
            if (QAccessibleInterface* interface = interfaceAt(message.path())) {
                // Both helpers return true only when a reply went out or the bridge took the
                // rewritten call; false lets the message fall through to the bridge below.
                if (message.interface() == kComponent && component(interface, message, connection)) return true;
                if (message.interface() == kText && text(interface, message, connection)) return true;
            }
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    // Qt's bridge reads the point in the screen's logical pixels; the rest of its answer stands.
    bool forwardWithPoint(QAccessibleInterface* interface, const QDBusMessage& message,
                          const QDBusConnection& connection) {
        QList<QVariant> arguments = message.arguments();
        const QPoint point = askedPoint(interface, {arguments[0].toInt(), arguments[1].toInt()}, arguments[2].toUInt());
        arguments[0] = point.x();
        arguments[1] = point.y();
        // The point is now a screen point, so the type must say so too; with the old type the
        // bridge would take the window's or parent's origin into account a second time. Callers
        // have checked that there are three arguments, x, y and type, in that order.
        arguments[2] = kScreenCoordinates;
        QDBusMessage asked = message;
        asked.setArguments(arguments);
        return bridge_->handleMessage(asked, connection);
    }

    bool component(QAccessibleInterface* interface, const QDBusMessage& message, const QDBusConnection& connection) {
        const QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        if (member == QLatin1String("GetExtents") && arguments.size() == 1) {
            // `interface->rect()` is logical and relative to the screen, which is what `extents`
            // expects.
            const QRect rect = extents(interface, interface->rect(), arguments[0].toUInt());
            return connection.send(message.createReply(QVariant::fromValue(rect)));
        }
        if (member == QLatin1String("GetPosition") && arguments.size() == 1) {
            const QRect rect = extents(interface, interface->rect(), arguments[0].toUInt());
            return connection.send(message.createReply(QList<QVariant>{rect.x(), rect.y()}));
        }
        if (member == QLatin1String("GetSize") && arguments.isEmpty()) {
            // A size is the same in every coordinate type, so the one that needs no base is used.
            const QRect rect = extents(interface, interface->rect(), kScreenCoordinates);
            return connection.send(message.createReply(QList<QVariant>{rect.width(), rect.height()}));
        }
        if (member == QLatin1String("Contains") && arguments.size() == 3) {
            const QRect rect = extents(interface, interface->rect(), arguments[2].toUInt());
            // The asked point is already in device pixels of the same coordinate type as the rect,
            // so neither needs converting.
            return connection.send(message.createReply(rect.contains(arguments[0].toInt(), arguments[1].toInt())));
        }
        if (member == QLatin1String("GetAccessibleAtPoint") && arguments.size() == 3)
            return forwardWithPoint(interface, message, connection);
        return false;
    }

    bool text(QAccessibleInterface* interface, const QDBusMessage& message, const QDBusConnection& connection) {
        QAccessibleTextInterface* text = interface->textInterface();
        // An object without text is left to the bridge, which gives its own answer.
        if (!text) return false;
        const QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        if (member == QLatin1String("GetCharacterExtents") && arguments.size() == 2) {
            const QRect rect = extents(interface, text->characterRect(arguments[0].toInt()), arguments[1].toUInt());
            return connection.send(
                message.createReply(QList<QVariant>{rect.x(), rect.y(), rect.width(), rect.height()}));
        }
        if (member == QLatin1String("GetRangeExtents") && arguments.size() == 3) {
            const QRect range = rangeRect(text, arguments[0].toInt(), arguments[1].toInt());
            // A null range skips the conversion and is answered with four zeros; `extents` would
            // shift it by the window's corner and report a place that belongs to nothing.
            const QRect rect = range.isNull() ? QRect() : extents(interface, range, arguments[2].toUInt());
            return connection.send(
                message.createReply(QList<QVariant>{rect.x(), rect.y(), rect.width(), rect.height()}));
        }
        if (member == QLatin1String("GetOffsetAtPoint") && arguments.size() == 3)
            return forwardWithPoint(interface, message, connection);
        return false;
    }

    // Becomes null when the bridge is destroyed, which can happen before this child is deleted;
    // hence the checks before its use.
    QPointer<QDBusVirtualObject> bridge_;
};

// Qt's bridge registers its object while it switches accessibility on; the stand-in takes the
// place once that is done.
void standInFront() {
    QDBusConnection bus(kBusName);
    if (!bus.isConnected()) return;
    QObject* registered = bus.objectRegisteredAt(kTree);
    if (!registered || dynamic_cast<DevicePixelsObject*>(registered)) return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
    if (!bridge) return;
    auto* standIn = new DevicePixelsObject(bridge);
    bus.unregisterObject(kTree, QDBusConnection::UnregisterTree);
    // `SubPath` is needed because the objects' ids are paths below `kTree`.
    if (bus.registerVirtualObject(kTree, standIn, QDBusConnection::SubPath)) return;
    // Nothing may stand where Qt's object was: it goes back.
    delete standIn;
    bus.registerVirtualObject(kTree, bridge, QDBusConnection::SubPath);
}

class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        // A zero timer runs only after control returns to the event loop, not in the middle of the
        // activation that is calling the observers.
        if (active && qApp) QTimer::singleShot(0, qApp, &standInFront);
    }
};

}  // namespace

// Width and height come from the scaled edges. At ratio 1.5, neighbours at x 0 and x 1, each 1
// wide, become 0 to 2 and 2 to 3: they still meet, though one is 2 wide and the other 1. The far
// edge is x + width, since `QRect::right()` is one less.
QRect toDevice(const QRect& logical, QPoint origin, double ratio) {
    const int left = scaled(logical.x(), origin.x(), ratio);
    const int top = scaled(logical.y(), origin.y(), ratio);
    const int right = scaled(logical.x() + logical.width(), origin.x(), ratio);
    const int bottom = scaled(logical.y() + logical.height(), origin.y(), ratio);
    return {left, top, right - left, bottom - top};
}

// Rounds down so that each device pixel maps to the logical pixel that covers it: at ratio 2,
// device 2 and 3 both give 1. `floor` also holds left of the origin, where -1 gives -1 and a plain
// cast would give 0.
QPoint toLogical(QPoint device, QPoint origin, double ratio) {
    if (ratio <= 0) return device;
    return {origin.x() + static_cast<int>(std::floor((device.x() - origin.x()) / ratio)),
            origin.y() + static_cast<int>(std::floor((device.y() - origin.y()) / ratio))};
}

void install() {
    // Made once, so repeated calls add no second observer, and never freed, because QAccessible
    // keeps the pointer.
    static BridgeWatch* watch = [] {
        auto* made = new BridgeWatch;
        QAccessible::installActivationObserver(made);
        return made;
    }();
    // An observer hears only of later changes; if accessibility is already on, the swap has to be
    // started by hand.
    if (QAccessible::isActive()) watch->accessibilityActiveChanged(true);
}

}  // namespace corvane::AtspiDevicePixels
