// The XDG autostart entry.
#include "app/platform/Autostart.h"

#include "core/model/AtomicFile.h"
#include "core/model/UserDefaults.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vireko {

// An empty program is resolved here, once; applicationFilePath() needs the QCoreApplication to
// exist by then.
Autostart::Autostart(QString entryPath, QString program)
    : entryPath_(std::move(entryPath)),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
}

QString Autostart::standardPath()
{
    // Beside our own folder in the same configuration home.
    const QString configHome = QFileInfo(QFileInfo(UserDefaults::standardPath()).absolutePath()).absolutePath();
    // The first absolutePath() drops the settings file's name, the second our own folder:
    // /c/ours/file gives /c, and so /c/autostart/vireko.desktop.
    return configHome + QStringLiteral("/autostart/vireko.desktop");
}

QString Autostart::quoteExec(const QString& program)
{
    // Two layers of escaping, in this order: the loop turns $ into \$, then the doubling below
    // makes it \\$. A backslash in the path ends up as four. Doubling first would leave the loop's
    // own backslashes single.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Inside a value of a desktop entry a backslash is itself escaped, and "%" starts a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray Autostart::entry(const QString& program)
{
    QString program1 = program;
    // A line break would end the key; no real program path holds one.
    program1.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Vireko\n"
                             "Comment=Keeps in view what your coding agent makes\n"
                             "Exec=%1\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n"
                             "X-KDE-autostart-after=panel\n")
                             .arg(quoteExec(program1));
    return text.toUtf8();
}

namespace {

// Key=value lines of the [Desktop Entry] group.
QString keyValue(const QByteArray& text, const QString& key)
{
    bool inGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first match wins. Cutting at the first = keeps later ones in the value, and > 0
        // passes over lines with no key.
        if (equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
    return {};
}

}  // namespace

bool Autostart::isEnabled() const
{
    QFile file(entryPath_);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Reads at most 64 KiB; a key further down counts as absent.
    const QByteArray text = file.read(65536);
    if (keyValue(text, QStringLiteral("Hidden")) == QLatin1String("true")) return false;
    // A missing key reads as an empty string, so an entry with neither key counts as enabled. Both
    // comparisons are case-sensitive.
    return keyValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

std::optional<QString> Autostart::setEnabled(bool enabled)
{
    if (enabled) {
        WriteError error;
        // Writes the whole entry afresh, so a Hidden=true or a switched-off GNOME key in the old
        // file is gone afterwards.
        if (writeAtomically(entryPath_, entry(program_), &error, 0644)) return std::nullopt;
        return QString::fromLocal8Bit(strerror(static_cast<int>(error.code)));
    }
    // exists() follows links and is false for a dangling one, hence the second test. With nothing
    // there, disabling has already succeeded.
    if (!QFileInfo(entryPath_).exists() && !QFileInfo(entryPath_).isSymLink()) return std::nullopt;
    if (::unlink(QFile::encodeName(entryPath_).constData()) == 0) return std::nullopt;
    return QString::fromLocal8Bit(strerror(errno));
}

}  // namespace vireko
