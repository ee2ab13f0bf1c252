#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusMessage;

namespace corvane {

// Follows the desktop's colour scheme while the program runs: the settings portal's
// org.freedesktop.appearance color-scheme where a portal answers (every desktop that has one), else
// GSettings' org.gnome.desktop.interface color-scheme. Main thread; GSettings' change signal
// arrives through the GLib main loop that Qt's event loop runs.
class DesktopSchemeWatch final : public QObject {
    Q_OBJECT
public:
    enum class Source { none, gsettings, portal };

    // `busAddress` empty: the session bus. The GSettings reading is there at once; the portal's
    // answer comes later and, once it came, the portal alone is followed.
    explicit DesktopSchemeWatch(const QString& busAddress = {}, QObject* parent = nullptr);
    ~DesktopSchemeWatch() override;

    // Whether the desktop prefers dark; false when nothing says so.
    bool prefersDark() const { return dark_; }
    // Where the scheme is read from now.
    Source source() const { return source_; }

    // The portal's value: 1 prefers dark, 0 (no preference) and 2 (prefers light) do not; any
    // other value says nothing. Pure.
    static std::optional<bool> fromPortal(std::uint32_t value);

signals:
    // The scheme changed; fires only when it really did.
    void changed(bool prefersDark);

private slots:
    // SettingChanged(group, key, value) of the portal's settings.
    void portalSettingChanged(const QDBusMessage& message);

private:
    void askPortal();
    void portalAnswered(QDBusPendingCallWatcher* call);
    void readSettings();
    void set(bool dark);
    static void settingsChanged(void* settings, const char* key, void* self);

    QDBusConnection connection_;
    QString ownConnection_;
    void* settings_ = nullptr;  // the GSettings object, when the schema has the key
    unsigned long settingsHandler_ = 0;
    Source source_ = Source::none;
    bool dark_ = false;
};

}  // namespace corvane
