/*
 * Merges two sources of the desktop's colour scheme into one flag and one change signal. The
 * constructor takes the GSettings value at once and then asks the portal without waiting. The
 * first usable portal value, from the reply or from a SettingChanged signal, switches source_ to
 * portal, and GSettings changes are ignored from then on. Both paths end in set().
 */
#include "Platform/Appearance/DesktopSchemeWatch.hpp"

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace corvane {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "color-scheme";
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kPortalKey = QStringLiteral("color-scheme");
// A portal that is installed but hangs must not keep the GSettings reading from being followed.
constexpr int kPortalTimeoutMs = 3000;

// Qt shares connections by name, so a repeated name would hand a second watch the first one's
// connection, which either destructor would then close.
QString ownConnectionName() {
    static int serial = 0;
    return QStringLiteral("corvane-desktop-scheme-%1").arg(++serial);
}

// Looked up before it is opened: opening a schema that is not installed aborts the program.
GSettings* openSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, kKey);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(kSchema) : nullptr;
}

// Older portals wrap the value in a second variant.
QVariant unwrap(QVariant value) {
    // A uint 1 wrapped twice takes two rounds to reach. After four rounds whatever is left is
    // returned as it is, and portalValue rejects it if it is still a variant.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> portalValue(const QVariant& wrapped) {
    const QVariant value = unwrap(wrapped);
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return DesktopSchemeWatch::fromPortal(value.toUInt());
}

}  // namespace

DesktopSchemeWatch::DesktopSchemeWatch(const QString& busAddress, QObject* parent)
    : QObject(parent),
      connection_(busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                       : QDBusConnection::connectToBus(busAddress, ownConnectionName())) {
    // The name is kept only for a connection opened here, so that the destructor closes that one
    // and leaves the shared session bus alone.
    if (!busAddress.isEmpty()) ownConnection_ = connection_.name();
    if (GSettings* settings = openSettings()) {
        settings_ = settings;
        settingsHandler_ = g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(settingsChanged), this);
        // The read below may already emit changed(), before a caller can have connected to it;
        // callers take the starting value from prefersDark().
        source_ = Source::gsettings;
        // Reading the key also subscribes to its changes in the dconf backend.
        readSettings();
    }
    askPortal();
}

DesktopSchemeWatch::~DesktopSchemeWatch() {
    if (settings_) {
        // The handler carries a raw pointer to this object, and others may still hold the settings
        // object after the unref, so it is disconnected first.
        g_signal_handler_disconnect(settings_, settingsHandler_);
        g_object_unref(settings_);
    }
    if (connection_.isConnected())
        connection_.disconnect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                               SLOT(portalSettingChanged(QDBusMessage)));
    if (!ownConnection_.isEmpty()) QDBusConnection::disconnectFromBus(ownConnection_);
}

std::optional<bool> DesktopSchemeWatch::fromPortal(std::uint32_t value) {
    switch (value) {
        case 0:
        case 2:
            return false;
        case 1:
            return true;
        default:
            return std::nullopt;
    }
}

void DesktopSchemeWatch::askPortal() {
    if (!connection_.isConnected()) return;
    // Subscribed before asking, so that a change between the answer and the subscription is not lost.
    connection_.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                        SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << kGroup << kPortalKey;
    // As a child of this object the watcher goes away with it, so a late answer cannot reach a
    // destroyed watch.
    auto* call = new QDBusPendingCallWatcher(connection_.asyncCall(read, kPortalTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &DesktopSchemeWatch::portalAnswered);
}

void DesktopSchemeWatch::portalAnswered(QDBusPendingCallWatcher* call) {
    // This runs inside the watcher's own finished signal, so deletion waits for the event loop and
    // the reply can still be read below.
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    // No portal, or one without the appearance settings: GSettings stays the source.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    const std::optional<bool> dark = portalValue(reply.arguments().front());
    if (!dark) return;
    // Switched before set(), so that a handler of changed() already sees the portal as the source.
    // When the portal agrees with GSettings, the source changes without a signal.
    source_ = Source::portal;
    set(*dark);
}

void DesktopSchemeWatch::portalSettingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The portal sends this signal for its other settings too; the size is tested first because
    // the indexing relies on three arguments.
    if (arguments.size() < 3 || arguments[0].toString() != kGroup || arguments[1].toString() != kPortalKey) return;
    const std::optional<bool> dark = portalValue(arguments[2]);
    if (!dark) return;
    source_ = Source::portal;
    set(*dark);
}

void DesktopSchemeWatch::readSettings() {
    if (!settings_ || source_ == Source::portal) return;
    gchar* value = g_settings_get_string(static_cast<GSettings*>(settings_), kKey);
    // Anything but prefer-dark counts as not dark, including default and prefer-light.
    const bool dark = value && std::string_view(value) == "prefer-dark";
    g_free(value);
    set(dark);
}

// GLib calls this as a plain function; self is the pointer given at g_signal_connect. The key's
// value is read anew rather than taken from the arguments.
void DesktopSchemeWatch::settingsChanged(void*, const char*, void* self) {
    static_cast<DesktopSchemeWatch*>(self)->readSettings();
}

void DesktopSchemeWatch::set(bool dark) {
    // dark_ starts as false, so a first reading of false stays silent and a first true emits. The
    // new value is stored before the signal, so handlers that call prefersDark() see it.
    if (dark == dark_) return;
    dark_ = dark;
    emit changed(dark_);
}

}  // namespace corvane

#include "moc_DesktopSchemeWatch.cpp"
