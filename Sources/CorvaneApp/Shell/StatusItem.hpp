#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "CorvaneApp/Shell/TrayMark.hpp"

namespace corvane {

// The application's standing way in: its mark in the panel's tray with the status menu. The menu
// is brought up to date each time before it opens. The mark's tone follows the desktop's scheme.
class StatusItem final : public QObject {
public:
    // Takes over `menu`; `state` is asked before every opening of the menu.
    StatusItem(QMenu* menu, std::function<StatusMenuState()> state, QObject* parent = nullptr);
    ~StatusItem() override;

    QSystemTrayIcon& icon() { return icon_; }
    QMenu* menu() const { return menu_.get(); }
    TrayMark::Tone tone() const { return tone_; }
    // Brings the menu up to date (what happens before each opening).
    void menuNeedsUpdate();
    // Opens the menu at a point of the screen, as a click on the mark does.
    void popUp(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTone();

    std::unique_ptr<QMenu> menu_;
    std::function<StatusMenuState()> state_;
    QSystemTrayIcon icon_;
    TrayMark::Tone tone_ = TrayMark::Tone::light;
};

}  // namespace corvane
