#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "CorvaneApp/Shell/TrayMark.hpp"

namespace corvane {

// The application's standing way in: its mark in the panel's tray with the status menu. The menu
// is brought up to date each time before it opens. The mark's tone follows the tray's own ground
// (the desktop's scheme until the tray has placed it); a left click opens the same menu as a right
// click; the menus follow the desktop's colour scheme.
class HoverTrace;

class StatusItem final : public QObject {
public:
    // Takes over `menu`; `state` is asked before every opening of the menu.
    // `trace` hears the menu open and close (none: nothing is traced) and outlives the item.
    StatusItem(QMenu* menu, std::function<StatusMenuState()> state, const HoverTrace* trace = nullptr,
               QObject* parent = nullptr);
    ~StatusItem() override;

    QSystemTrayIcon& icon() { return icon_; }
    QMenu* menu() const { return menu_.get(); }
    TrayMark::Tone tone() const { return tone_; }
    // Brings the menu up to date (what happens before each opening).
    void menuNeedsUpdate();
    // Opens the menu at a point of the screen, as a click on the mark does.
    void popUp(const QPoint& at);
    // The menus' colours for the desktop's scheme: dark ones when it prefers dark, else the
    // desktop's own palette.
    static QPalette menuPalette(bool prefersDark, const QPalette& desktop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const HoverTrace* trace_;
    void applyTone();
    void applyMenuScheme();
    // What the tray shows just around the mark, read from the screen; none while the tray has not
    // placed the mark yet.
    std::optional<QImage> trayGround() const;

    std::unique_ptr<QMenu> menu_;
    std::function<StatusMenuState()> state_;
    QSystemTrayIcon icon_;
    TrayMark::Tone tone_ = TrayMark::Tone::light;
    bool toneSet_ = false;
    std::optional<bool> menuDark_;
    // The tray's ground is read again shortly after the tray has placed, moved or redrawn the
    // mark (a panel that changes its colours redraws what it holds): one read for a burst.
    QTimer groundWatch_;
    // The window the tray holds the mark in, once it has shown (none where the tray draws the
    // mark itself, over D-Bus).
    QPointer<QObject> markWindow_;
};

}  // namespace corvane
