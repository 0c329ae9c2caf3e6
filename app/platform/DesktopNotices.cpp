// Desktop notifications (org.freedesktop.Notifications), with a notice window of our own as the fallback.
#include "app/platform/DesktopNotices.h"

#include "core/model/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace vireko {

DesktopNotices::DesktopNotices(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    // The window goes while the application can still take a widget down.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { delete window_.data(); });
}

DesktopNotices::~DesktopNotices()
{
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) delete window_.data();
}

DesktopNotices& DesktopNotices::standard()
{
    // Lives as long as the process: notices may come from any thread until the very end.
    static DesktopNotices* notices = [] {
        auto* made = new DesktopNotices();
        if (auto* app = QCoreApplication::instance()) made->moveToThread(app->thread());
        return made;
    }();
    return *notices;
}

QString DesktopNotices::settingsResetText(const QString& backup, const QString& home)
{
    // Shown as the user would type it: under ~ when it is in the home folder.
    QString shown = backup;
    if (home.size() > 1 && shown.startsWith(home + u'/')) shown = u'~' + shown.mid(home.size());
    return u"Vireko couldn't read its settings, so it started with the defaults. The damaged file was kept as "
           u"\u201c%1\u201d."_s.arg(shown);
}

void DesktopNotices::tell(const QString& text)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, text] { show(text); }, Qt::QueuedConnection);
        return;
    }
    show(text);
}

void DesktopNotices::show(const QString& text)
{
    // The same notice twice in a row (a double click on a file nothing opens) is shown once.
    if (text.isEmpty() || windowTexts_.contains(text) || asking_.contains(text)) return;
    told_.append(text);
    Log::write(Log::Category::app, Log::Level::info, u"notice: %1"_s, {Log::priv(text)});
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                       u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    call << u"Vireko"_s << 0u << u"vireko"_s << u"Vireko"_s << text << QStringList() << QVariantMap() << -1;
    const QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        showWindow(text);
        return;
    }
    asking_.append(text);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, text](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        asking_.removeOne(text);
        // No notification service on this desktop: the notice still reaches the user.
        if (w->isError()) showWindow(text);
    });
}

void DesktopNotices::showWindow(const QString& text)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    windowTexts_.append(text);
    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(u"Vireko"_s);
        auto* layout = new QVBoxLayout(window);
        auto* label = new QLabel(window);
        label->setObjectName(u"noticeText"_s);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(320);
        layout->addWidget(label);
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* ok = new QPushButton(u"OK"_s, window);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, window, &QWidget::close);
        row->addWidget(ok);
        layout->addLayout(row);
        connect(window, &QObject::destroyed, this, [this] { windowTexts_.clear(); });
        window_ = window;
    }
    window_->findChild<QLabel*>(u"noticeText"_s)->setText(windowTexts_.join(u"\n\n"_s));
    window_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center().x() - window_->width() / 2, area.top() + area.height() / 5);
    }
    window_->show();
    window_->raise();
}

}  // namespace vireko
