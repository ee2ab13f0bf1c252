/*
 * Move and resize events of the watched window restart a single-shot timer, and its timeout writes
 * the window's geometry to the store under the given name. Hiding the window writes a waiting
 * frame at once. Restoring takes the opposite path: the stored JSON is checked, enlarged to the
 * window's minimum size, tested against the screens and only then applied. The store is held by
 * reference and must outlive this object, while the window may go first, as a QPointer watches it.
 */
#include "CorvaneApp/MainWindow/WindowFrameAutosave.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

WindowFrameAutosave::WindowFrameAutosave(QWidget* window, DefaultsStore& store, std::string name, QObject* parent)
    : QObject(parent), window_(window), store_(store), name_(std::move(name)) {
    saveTimer_.setSingleShot(true);
    // Each event restarts these 250 ms, so a long drag ends in one write rather than one per step.
    saveTimer_.setInterval(250);
    connect(&saveTimer_, &QTimer::timeout, this, &WindowFrameAutosave::saveNow);
    if (window_) window_->installEventFilter(this);
}

std::optional<QRect> WindowFrameAutosave::savedFrame(const DefaultsStore& store, const std::string& name) {
    auto value = store.value(name);
    if (!value || !value->is_object()) return std::nullopt;
    int numbers[4];
    const char* keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        auto it = value->find(keys[i]);
        if (it == value->end() || !it->is_number_integer()) return std::nullopt;
        long long number = it->get<long long>();
        // Checked before the narrowing to int, and tight enough that x + width stays far from
        // overflow (at most 200000).
        if (number < -100000 || number > 100000) return std::nullopt;
        numbers[i] = int(number);
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::optional<QRect> WindowFrameAutosave::usableFrame(const QRect& saved, const QSize& minimum,
                                                      const std::vector<QRect>& screens) {
    // Only the size grows and the top left corner stays: 300x200 with a minimum of 816x520 becomes
    // 816x520 at the same place.
    QRect frame(saved.topLeft(), saved.size().expandedTo(minimum));
    for (const QRect& screen : screens) {
        QRect shared = frame.intersected(screen);
        // The shared part must reach 40 pixels on one single screen: a frame starting at x = 1900
        // on a screen 1920 wide shares 20 columns there and does not count.
        if (shared.width() >= 40 && shared.height() >= 40) return frame;
    }
    return std::nullopt;
}

bool WindowFrameAutosave::restore() {
    if (!window_) return false;
    auto saved = savedFrame(store_, name_);
    if (!saved) return false;
    std::vector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    // The minimum is read from the window now, so it must be set before restore() is called.
    auto frame = usableFrame(*saved, window_->minimumSize(), screens);
    if (!frame) return false;
    window_->setGeometry(*frame);
    return true;
}

void WindowFrameAutosave::saveNow() {
    saveTimer_.stop();
    if (!window_) return;
    QRect frame = window_->geometry();
    store_.set(name_, nlohmann::json{
                          {"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}});
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Only the frames the person sees; building and placing a hidden window is not a move.
                if (window_->isVisible()) saveTimer_.start();
                break;
            case QEvent::Hide:
                // An active timer means a change not yet written; waiting for it could lose the
                // last move when the application quits after hiding the window.
                if (saveTimer_.isActive()) saveNow();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_WindowFrameAutosave.cpp"
