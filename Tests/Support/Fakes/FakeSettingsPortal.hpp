#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace corvane::test {

// The desktop portal's settings interface on a private bus (org.freedesktop.portal.Desktop,
// org.freedesktop.portal.Settings), holding only the appearance's colour scheme.
class FakeSettingsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // `scheme` none: the portal has no appearance settings and answers Read with NotFound, as a
    // portal whose desktop does not offer them does. `nested` wraps the value twice, as older
    // portals do.
    FakeSettingsPortal(const QString& address, std::optional<std::uint32_t> scheme, bool nested = false);
    ~FakeSettingsPortal() override;
    bool isRegistered() const { return registered_; }
    int reads() const { return reads_; }
    // The portal's own connection, which answers and sends its signals.
    const QDBusConnection& connection() const { return connection_; }

    // Stores the new value and says so with SettingChanged.
    void change(std::uint32_t scheme);
    // Sends SettingChanged of another key, which no reader of the scheme may take for it.
    void changeOther(const QString& group, const QString& key, std::uint32_t value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusVariant wrapped(std::uint32_t value) const;

    QDBusConnection connection_;
    QString name_;
    std::optional<std::uint32_t> scheme_;
    bool nested_ = false;
    bool registered_ = false;
    int reads_ = 0;
};

}  // namespace corvane::test
