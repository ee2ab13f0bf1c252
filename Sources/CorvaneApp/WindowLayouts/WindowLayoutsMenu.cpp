/*
 * Fills a QMenu just before it opens and turns a click back into a window action. The menu's
 * aboutToShow signal runs rebuild, which reads the permission, the held shortcuts and the text
 * colour at that moment. A triggered item goes to choose, which reads the action's key from the
 * item's property and hands the action to the model. The model is held by reference and must
 * outlive this object.
 */
#include "CorvaneApp/WindowLayouts/WindowLayoutsMenu.hpp"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cctype>

#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "Text/Localization.hpp"
#include "WindowLayouts/LayoutMiniature.hpp"

namespace corvane {

namespace {

QString text(const char* english) { return QString::fromStdString(l10n::tr(english)); }

}  // namespace

WindowLayoutsMenu::WindowLayoutsMenu(WindowLayoutModel& model, std::function<void()> openSettings, QObject* parent)
    : QObject(parent), model_(model), openSettings_(std::move(openSettings)) {}

// A menu that was given a parent is deleted by that parent, so deleting it here too would free it
// twice. The QPointer reads as null once the menu is gone.
WindowLayoutsMenu::~WindowLayoutsMenu() {
    if (menu_ && !menu_->parent()) delete menu_.data();
}

QMenu* WindowLayoutsMenu::makeMenu() {
    auto* menu = new QMenu(text("Window Layouts"));
    menu->setObjectName(QStringLiteral("WindowLayoutsMenu"));
    // With `this` as context the connection ends with this object, so a menu that outlives it
    // never calls into freed memory.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { rebuild(menu); });
    menu_ = menu;
    return menu;
}

std::optional<std::string> WindowLayoutsMenu::shortcutText(const GlobalHotkey::Binding& binding) {
    // These codes pass whatever their name is; for the others the name decides.
    switch (binding.keyCode) {
        case 36:
        case 49:
        case 51:
        case 123:
        case 124:
        case 125:
        case 126:
            return binding.displayName();
        default:
            break;
    }
    const std::string key = GlobalHotkey::Binding::keyName(binding.keyCode);
    // One letter or digit passes, a longer name gives none. The cast is needed because isalnum is
    // undefined for negative char values.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return binding.displayName();
    return std::nullopt;
}

void WindowLayoutsMenu::rebuild(QMenu* menu) {
    // This deletes the actions the menu owns, so an item pointer kept from before a rebuild is no
    // longer valid.
    menu->clear();
    const bool trusted = model_.mover().isTrusted();
    const QColor ink = menu->palette().color(QPalette::Active, QPalette::Text);
    const double ratio = menu->devicePixelRatioF();
    std::optional<int> previous;
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        const int group = action.menuGroup();
        // `previous` is empty for the first action, so no separator stands at the top.
        if (previous && *previous != group) menu->addSeparator();
        previous = group;
        QString title = QString::fromStdString(action.name());
        // Only a combination the desktop let Corvane hold is shown: a refused one would not work.
        const GlobalHotkey* held = model_.registration(action);
        if (model_.shortcutsEnabled() && held && held->isRegistered()) {
            auto binding = model_.shortcuts().find(action);
            if (binding != model_.shortcuts().end())
                if (auto shown = shortcutText(binding->second))
                    title += QLatin1Char('\t') + QString::fromStdString(*shown);
        }
        QAction* item = menu->addAction(icon(action, ink, ratio), title);
        item->setProperty(kActionProperty, QString::fromStdString(action.defaultsKey()));
        item->setEnabled(trusted);
        connect(item, &QAction::triggered, this, [this, item] { choose(item); });
    }
    menu->addSeparator();
    QAction* settings = menu->addAction(text("Window Layout Settings…"));
    connect(settings, &QAction::triggered, this, [this] {
        if (openSettings_) openSettings_();
    });
}

void WindowLayoutsMenu::choose(const QAction* item) {
    if (!item) return;
    const QVariant key = item->property(kActionProperty);
    if (!key.isValid()) return;
    if (auto action = WindowLayoutAction::withDefaultsKey(key.toString().toStdString())) model_.perform(*action);
}

QIcon WindowLayoutsMenu::icon(const WindowLayoutAction& action, const QColor& colour, double ratio) {
    constexpr double width = 18, height = 12;
    // Rounded up so that a fractional ratio cuts nothing off: at 1.25 the pixmap is 23 × 15
    // pixels.
    QPixmap pixmap(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto drawing = LayoutMiniature::menuIcon(action, width, height);
    if (!drawing) {
        // The symbol takes a 12 × 12 square, centred with 3 units free on either side.
        drawSymbol(p, "arrow.uturn.backward", QRectF((width - height) / 2, 0, height, height), colour);
        p.end();
        return QIcon(pixmap);
    }
    // The drawing is measured with y upward; the painter's y runs downward.
    auto flip = [&](const LayoutRect& r) { return QRectF(r.x, height - r.y - r.height, r.width, r.height); };
    QPainterPath outline;
    // A part with y = 0 and height 6 starts at 12 − 0 − 6 = 6, the lower half of the icon.
    outline.addRoundedRect(flip(drawing->outline), 2.5, 2.5);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    QPainterPath part;
    part.addRoundedRect(flip(drawing->part), 1, 1);
    p.fillPath(part, colour);
    p.end();
    return QIcon(pixmap);
}

}  // namespace corvane

#include "moc_WindowLayoutsMenu.cpp"
