#include "CorvaneApp/Shell/StatusItem.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"

// GLib names a struct field "signals", which Qt's keyword macro would rewrite.
#undef signals
#include <gio/gio.h>

namespace corvane {

namespace {

// Whether the desktop asks applications for dark colours (GNOME's color-scheme, which other
// desktops' settings daemons set too); false where the setting does not exist.
bool desktopPrefersDark() {
    static GSettings* settings = []() -> GSettings* {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source) return nullptr;
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
        if (!schema) return nullptr;
        const bool has = g_settings_schema_has_key(schema, "color-scheme");
        g_settings_schema_unref(schema);
        return has ? g_settings_new("org.gnome.desktop.interface") : nullptr;
    }();
    if (!settings) return false;
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    const bool dark = scheme && QByteArray(scheme) == "prefer-dark";
    g_free(scheme);
    return dark;
}

}  // namespace

StatusItem::StatusItem(QMenu* menu, std::function<StatusMenuState()> state, const HoverTrace* trace, QObject* parent)
    : QObject(parent), trace_(trace), menu_(menu), state_(std::move(state)) {
    icon_.setToolTip(QStringLiteral("Corvane"));
    icon_.setContextMenu(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusItem::menuNeedsUpdate);
    connect(menu_.get(), &QMenu::aboutToHide, this,
            [this] { HoverTrace::note(trace_, [] { return "status menu hidden"; }); });
    // A plain click opens the same menu as the context click, as the panel's other items do.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        HoverTrace::note(trace_, [reason] { return "status item activated  reason=" + std::to_string(int(reason)); });
        if (reason == QSystemTrayIcon::Trigger) popUp(QCursor::pos());
    });
    applyTone();
    if (auto* application = QGuiApplication::instance()) application->installEventFilter(this);
    icon_.show();
    // The tone is read when the tray shows, moves or redraws the mark, not on a clock: an idle
    // desktop wakes nothing here. The menus take the desktop's scheme each time they open.
    groundWatch_.setSingleShot(true);
    groundWatch_.setInterval(100);
    connect(&groundWatch_, &QTimer::timeout, this, [this] { applyTone(); });
    applyMenuScheme();
}

StatusItem::~StatusItem() {
    if (auto* application = QGuiApplication::instance()) application->removeEventFilter(this);
    icon_.hide();
    icon_.setContextMenu(nullptr);
}

void StatusItem::menuNeedsUpdate() {
    HoverTrace::note(trace_, [] { return "status menu shown"; });
    if (state_) StatusMenus::update(*menu_, state_());
    // A submenu made since takes the scheme's colours as well.
    menuDark_.reset();
    applyMenuScheme();
}

void StatusItem::popUp(const QPoint& at) { menu_->popup(at); }

void StatusItem::applyTone() {
    TrayMark::Tone tone = TrayMark::toneForWindowColour(QGuiApplication::palette().color(QPalette::Window));
    bool fromGround = false;
    if (const auto ground = trayGround()) {
        if (const auto seen = TrayMark::toneForGround(*ground)) {
            tone = *seen;
            fromGround = true;
        }
    }
    if (toneSet_ && tone == tone_) return;
    tone_ = tone;
    toneSet_ = true;
    HoverTrace::note(trace_, [tone, fromGround] {
        return std::string("status item tone ") + (tone == TrayMark::Tone::light ? "light" : "dark") +
               (fromGround ? " from the tray's ground" : " from the desktop's scheme");
    });
    icon_.setIcon(TrayMark::icon(tone_));
}

QPalette StatusItem::menuPalette(bool prefersDark, const QPalette& desktop) {
    if (!prefersDark) return desktop;
    QPalette dark = desktop;
    const QColor ground(0x2b, 0x2b, 0x2e), raised(0x36, 0x36, 0x3a), ink(0xee, 0xee, 0xf0), faint(0x80, 0x80, 0x86);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, ground);
        dark.setColor(group, QPalette::Base, ground);
        dark.setColor(group, QPalette::AlternateBase, raised);
        dark.setColor(group, QPalette::Button, raised);
        dark.setColor(group, QPalette::WindowText, ink);
        dark.setColor(group, QPalette::Text, ink);
        dark.setColor(group, QPalette::ButtonText, ink);
        dark.setColor(group, QPalette::Light, raised.lighter(130));
        dark.setColor(group, QPalette::Midlight, raised.lighter(115));
        dark.setColor(group, QPalette::Mid, raised);
        dark.setColor(group, QPalette::Dark, ground.darker(130));
        dark.setColor(group, QPalette::Shadow, Qt::black);
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, faint);
    dark.setColor(QPalette::Disabled, QPalette::Window, ground);
    dark.setColor(QPalette::Disabled, QPalette::Base, ground);
    dark.setColor(QPalette::Disabled, QPalette::Button, raised);
    return dark;
}

void StatusItem::applyMenuScheme() {
    const bool dark = desktopPrefersDark();
    if (menuDark_ == dark) return;
    menuDark_ = dark;
    // The submenus are windows of their own: each takes the palette too.
    const QPalette palette = menuPalette(dark, QGuiApplication::palette());
    menu_->setPalette(palette);
    for (QMenu* submenu : menu_->findChildren<QMenu*>()) submenu->setPalette(palette);
}

std::optional<QImage> StatusItem::trayGround() const {
    const QRect mark = icon_.geometry();
    if (!mark.isValid() || mark.isEmpty()) return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(mark.center());
    if (!screen) return std::nullopt;
    // A ring two pixels wide around the mark: the tray's padding, never the mark itself.
    const QRect frame = screen->geometry();
    const QRect ring = mark.adjusted(-2, -2, 2, 2).intersected(frame);
    const QImage picture =
        screen->grabWindow(0, ring.x() - frame.x(), ring.y() - frame.y(), ring.width(), ring.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    std::vector<QRgb> around;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!mark.contains(ring.topLeft() + QPoint(x, y))) around.push_back(picture.pixel(x, y));
    if (around.empty()) return std::nullopt;
    QImage ground(int(around.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < ground.width(); ++x) ground.setPixel(x, 0, around[std::size_t(x)]);
    return ground;
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
            if (watched == QGuiApplication::instance()) applyTone();
            break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
            // The tray's own window for the mark (XEmbed): what the tray does with it says when the
            // ground around it may have changed.
            if (!markWindow_ && watched->isWidgetType() &&
                qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0)
                markWindow_ = watched;
            if (watched == markWindow_ && !groundWatch_.isActive()) groundWatch_.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
