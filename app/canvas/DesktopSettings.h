// The desktop's reduce-motion and contrast settings, read from the settings portal on the session bus
// (org.freedesktop.portal.Settings: GNOME's enable-animations and high-contrast) and kept up to date from
// its change signal. Until the portal answers, and without a session bus or portal, both are off.
#pragma once

#include "core/motion/SystemSettings.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <optional>

class QDBusVariant;

namespace vireko {

class DesktopSettings final : public QObject, public SystemSettings {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";
    static constexpr const char* interfaceNamespace = "org.gnome.desktop.interface";
    static constexpr const char* a11yNamespace = "org.gnome.desktop.a11y.interface";

    explicit DesktopSettings(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool reduceMotion() const override { return reduceMotion_.load(); }
    bool increaseContrast() const override { return increaseContrast_.load(); }

    // Asks the portal for both settings (without waiting) and listens for changes.
    void start();
    // Takes one setting as the portal reports it; other settings are ignored. Answers whether it was one of
    // ours with a usable value.
    bool apply(const QString& group, const QString& key, const QVariant& value);
    // A boolean out of the portal's reply: variants inside variants are unwrapped; anything else is none.
    static std::optional<bool> boolean(const QVariant& value);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);

    QDBusConnection bus_;
    std::atomic<bool> reduceMotion_{false};
    std::atomic<bool> increaseContrast_{false};
};

}  // namespace vireko
