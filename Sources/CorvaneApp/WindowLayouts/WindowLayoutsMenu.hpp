#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "WindowLayouts/WindowLayoutAction.hpp"

class QMenu;
class QAction;

namespace corvane {

class WindowLayoutModel;

// The tray menu's "Window Layouts" submenu: one item per action with its miniature and its
// shortcut, then the way to the window-layout settings. Rebuilt each time it is about to open, so
// it always shows the current shortcuts. The shortcuts are only shown (text after a tab), never
// set as the items' own shortcuts: those would take the keys inside Corvane's windows.
class WindowLayoutsMenu final : public QObject {
    Q_OBJECT
public:
    // The key name under which an action item keeps its action.
    static constexpr const char* kActionProperty = "windowLayoutAction";

    WindowLayoutsMenu(WindowLayoutModel& model, std::function<void()> openSettings, QObject* parent = nullptr);
    ~WindowLayoutsMenu() override;

    // A new menu titled "Window Layouts", owned by this object; its items come when it opens.
    QMenu* makeMenu();
    void rebuild(QMenu* menu);
    void choose(const QAction* item);

    // An 18 × 12 icon drawn in `colour` at the device pixel ratio; put-it-back shows a symbol.
    static QIcon icon(const WindowLayoutAction& action, const QColor& colour, double devicePixelRatio);
    // What the item shows after the tab: the shortcut, when its key is one a menu can show.
    static std::optional<std::string> shortcutText(const GlobalHotkey::Binding& binding);

private:
    WindowLayoutModel& model_;
    std::function<void()> openSettings_;
    QPointer<QMenu> menu_;
};

}  // namespace corvane
