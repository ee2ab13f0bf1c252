#include "IslandKit/Views/WindowFit.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace corvane {

QRect WindowFit::inside(const QRect& frame, const QRect& available) {
    if (available.isEmpty()) return frame;
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

namespace {

QMargins decorationsOf(const QWidget* window, QMargins guessed) {
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    if (!window->isVisible() || frame == content) return guessed;
    return {content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
            frame.bottom() - content.bottom()};
}

// Refits after each show, on the first move or resize that comes with the window manager's
// decorations (before those are known the frame is the bare window).
class Keeper final : public QObject {
public:
    Keeper(QWidget* window, QMargins guessed) : QObject(window), guessed_(guessed) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Show:
                waiting_ = true;
                WindowFit::fit(window, guessed_);
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (waiting_ && window->frameGeometry() != window->geometry()) {
                    waiting_ = false;
                    WindowFit::fit(window, guessed_);
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMargins guessed_;
    bool waiting_ = false;
};

}  // namespace

void WindowFit::fit(QWidget* window, QMargins guessedDecorations) {
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins decorations = decorationsOf(window, guessedDecorations);
    const QRect frame = window->geometry().marginsAdded(decorations);
    const QRect fitted = inside(frame, available);
    if (fitted == frame) return;
    const QRect content = fitted.marginsRemoved(decorations);
    // A minimum larger than the area gives way: the pages scroll inside.
    const QSize least = window->minimumSize();
    if (least.width() > content.width() || least.height() > content.height())
        window->setMinimumSize(least.boundedTo(content.size()));
    window->setGeometry(content);
}

void WindowFit::keepOnScreen(QWidget* window, QMargins guessedDecorations) {
    // The offscreen platform has no desktop: its one screen is a stand-in, and a window drawn there
    // is a picture of the window at its own size.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    // One keeper per window, however often it is asked for.
    static const QString keeperName = QStringLiteral("WindowFitKeeper");
    if (!window->findChild<QObject*>(keeperName, Qt::FindDirectChildrenOnly))
        (new Keeper(window, guessedDecorations))->setObjectName(keeperName);
    fit(window, guessedDecorations);
}

}  // namespace corvane
