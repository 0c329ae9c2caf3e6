#include "core/model/Log.h"

#include <syslog.h>
#include <unistd.h>
#include <cstdio>
#include <mutex>

namespace vireko::Log {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink& currentSink()
{
    static Sink sink;
    return sink;
}

int priorityOf(Level level)
{
    switch (level) {
        case Level::debug:
            return LOG_DEBUG;
        case Level::info:
            return LOG_INFO;
        case Level::error:
            return LOG_ERR;
    }
    return LOG_INFO;
}

}  // namespace

QString categoryName(Category category)
{
    switch (category) {
        case Category::ingest:
            return QStringLiteral("ingest");
        case Category::store:
            return QStringLiteral("store");
        case Category::app:
            return QStringLiteral("app");
        case Category::update:
            return QStringLiteral("update");
        case Category::telemetry:
            return QStringLiteral("telemetry");
    }
    return {};
}

void write(Category category, Level level, const QString& format, std::initializer_list<Arg> args)
{
    QString message = format;
    // Substitute in one pass so that an argument's own "%2" is never taken as a placeholder.
    QString out;
    out.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message[i] == u'%' && i + 1 < message.size() && message[i + 1].isDigit()) {
            const int index = message[i + 1].digitValue() - 1;
            if (index >= 0 && index < static_cast<int>(args.size())) {
                const Arg& arg = *(args.begin() + index);
                out += arg.isPrivate ? QStringLiteral("<private>") : arg.text;
                ++i;
                continue;
            }
        }
        out += message[i];
    }

    {
        std::lock_guard lock(sinkMutex());
        if (currentSink()) {
            currentSink()(category, level, out);
            return;
        }
    }
    const QByteArray line =
        (QStringLiteral("[app.vireko:") + categoryName(category) + QStringLiteral("] ") + out).toUtf8();
    // Connected once, at the first line, from whichever thread writes it; the C library's syslog
    // serialises the lines on that one connection. Without a log socket the C library would try to
    // connect again for every line: the lines go to standard error instead.
    static const bool toSyslog = [] {
        if (access("/dev/log", W_OK) != 0) return false;
        openlog("vireko", LOG_PID | LOG_NDELAY, LOG_USER);
        return true;
    }();
    if (toSyslog)
        syslog(priorityOf(level), "%s", line.constData());
    else
        std::fprintf(stderr, "vireko: %s\n", line.constData());
}

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

}  // namespace vireko::Log
