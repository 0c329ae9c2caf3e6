// Tells the user what went wrong outside any window of ours (settings reset, a file nothing could open): as a
// desktop notification, or in a small notice window of our own when the desktop has no notification service.
#pragma once

#include <QDBusConnection>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vireko {

class DesktopNotices : public QObject {
    Q_OBJECT
public:
    // Notifications go over `bus`, the session bus unless a test gives another.
    explicit DesktopNotices(std::optional<QDBusConnection> bus = std::nullopt, QObject* parent = nullptr);
    ~DesktopNotices() override;

    // The process's notices, on the session bus; made on first use on the GUI thread.
    static DesktopNotices& standard();

    // Shows the notice; from any thread (it is shown on the GUI thread). The same text while its notice is
    // still up is not shown twice.
    void tell(const QString& text);

    // The notice for settings that could not be read and were started afresh.
    static QString settingsResetText(const QString& backup, const QString& home = QDir::homePath());

    // Every text told so far, in order, and the texts now shown in our own window (tests).
    const QStringList& told() const { return told_; }
    QStringList windowTexts() const { return windowTexts_; }

private:
    void show(const QString& text);
    void showWindow(const QString& text);

    std::optional<QDBusConnection> bus_;
    QStringList told_;
    QStringList windowTexts_;
    // Texts whose desktop notification has not been answered yet.
    QStringList asking_;
    QPointer<QWidget> window_;
};

}  // namespace vireko
