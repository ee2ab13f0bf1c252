/*
 * Hands a window's palette on to the windows opened from it, and sets the palette of the whole
 * application. A dynamic property marks a window as a lender; one event filter on the application
 * finds windows whose parent sits in a marked one, copies the palette and marks them too, so the
 * look travels down any depth of menus. followDesktop works apart from this, through the
 * application's palette.
 */
#include "IslandKit/Theme/WindowLook.hpp"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace corvane::WindowLook {

namespace {

constexpr const char* lends = "corvaneLendsItsLook";
constexpr const char* followsDark = "corvaneFollowsDarkDesktop";

// Sees each widget once, as it is polished before it first shows; every other event passes at once.
class PopupLook final : public QObject {
public:
    // Returns false on every path: the filter only adds to the polish, and the widget must still
    // receive it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
        auto* popup = static_cast<QWidget*>(watched);
        // A plain child already inherits its parent's palette; a window doesn't by default.
        if (!popup->isWindow()) return false;
        QWidget* parent = popup->parentWidget();
        if (!parent) return false;
        // The parent may be a button deep inside, while the mark sits on its top-level window.
        QWidget* lender = parent->window();
        if (!lender->property(lends).toBool()) return false;
        // Its own pop-ups in turn lend the look on: a sub-menu of a menu of the window.
        popup->setProperty(lends, true);
        popup->setAttribute(Qt::WA_WindowPropagation);
        popup->setPalette(lender->palette());
        return false;
    }
};

}  // namespace

// The filter is installed once, at the first call, so the application object must exist by then;
// later calls only set the mark. A pop-up polished before its window was marked keeps the palette
// it had.
void lendToPopups(QWidget* window) {
    static PopupLook* const filter = [] {
        auto* made = new PopupLook;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)filter;
    window->setProperty(lends, true);
}

// Sub-menus pick the look up through the filter, which only lendToPopups installs, so that must
// have been called for some window.
void lend(QWidget* window, QWidget* popup) {
    popup->setProperty(lends, true);
    popup->setAttribute(Qt::WA_WindowPropagation);
    popup->setPalette(window->palette());
}

QPalette desktopPalette(bool prefersDark, const QPalette& standard) {
    if (!prefersDark) return standard;
    // Starting from a copy keeps the style's own value for roles not set below, such as Highlight.
    QPalette dark = standard;
    const QColor ground(0x2b, 0x2b, 0x2e), raised(0x36, 0x36, 0x3a), field(0x1e, 0x1e, 0x21);
    const QColor ink(0xee, 0xee, 0xf0), faint(0x80, 0x80, 0x86), link(0x6c, 0xb4, 0xff);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, ground);
        dark.setColor(group, QPalette::Base, field);
        dark.setColor(group, QPalette::AlternateBase, raised);
        dark.setColor(group, QPalette::Button, raised);
        dark.setColor(group, QPalette::Light, raised.lighter(130));
        dark.setColor(group, QPalette::Midlight, raised.lighter(115));
        dark.setColor(group, QPalette::Mid, raised);
        dark.setColor(group, QPalette::Dark, ground.darker(130));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::ToolTipBase, raised);
        dark.setColor(group, QPalette::Link, link);
        dark.setColor(group, QPalette::LinkVisited, link.darker(120));
        dark.setColor(group, QPalette::BrightText, Qt::white);
        // Only these three text roles dim when disabled; tooltip text keeps its full strength.
        const QColor text = group == QPalette::Disabled ? faint : ink;
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::ToolTipText, ink);
        dark.setColor(group, QPalette::PlaceholderText, faint);
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return dark;
}

void followDesktop(bool prefersDark) {
    if (!qApp) return;
    QStyle* style = QApplication::style();
    // Taken from the style, not from the application's current palette, so going back to light
    // leaves no dark colours behind.
    const QPalette standard = style ? style->standardPalette() : QPalette();
    // Set before the palette, so a handler that the palette change triggers already reads the new
    // answer.
    qApp->setProperty(followsDark, prefersDark);
    QApplication::setPalette(desktopPalette(prefersDark, standard));
}

bool followsDarkDesktop() { return qApp && qApp->property(followsDark).toBool(); }

}  // namespace corvane::WindowLook
