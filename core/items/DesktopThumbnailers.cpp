// Finding and running the desktop's thumbnail programs.
#include "core/items/DesktopThumbnailers.h"

#include "core/model/ChildProcess.h"

#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// A desktop-entry value with its escapes (\s \n \t \r \\) undone.
QString unescapeValue(const QString& raw)
{
    // One pass from left to right, so a doubled backslash is used up as a pair: `\\n` gives a
    // backslash and the letter n, not a newline.
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
            case 's':
                out += u' ';
                break;
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            default:
                // Covers `\\`, and for an unknown escape drops the backslash but keeps the
                // character after it.
                out += next;
                break;
        }
    }
    return out;
}

}  // namespace

// The order of `dataDirs` is the order of precedence, and within a folder the files go by name.
// entries_ keeps that order, and thumbnail() tries the programs in it.
DesktopThumbnailers::DesktopThumbnailers(const QStringList& dataDirs, int timeoutMs) : timeoutMs_(timeoutMs)
{
    QSet<QString> seen;
    for (const QString& dir : dataDirs) {
        const QDir folder(dir + u"/thumbnailers"_s);
        const QStringList names = folder.entryList({u"*.thumbnailer"_s}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (seen.contains(name)) continue;
            // Marked before the file is opened or parsed, so an unreadable or unusable entry still
            // hides those of the same name in later folders.
            seen.insert(name);
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) continue;
            // At most 64 KiB is read; the rest of a longer file is ignored.
            if (auto entry = parse(file.fileName(), file.read(64 * 1024))) entries_.append(*entry);
        }
    }
}

QStringList DesktopThumbnailers::standardDataDirs()
{
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs.append(home.isEmpty() ? QDir::homePath() + u"/.local/share"_s : home);
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty()) system = u"/usr/local/share:/usr/share"_s;
    // An empty part would turn into the folder "/thumbnailers" at the root once the constructor
    // adds its suffix.
    for (const QString& dir : system.split(u':', Qt::SkipEmptyParts))
        dirs.append(dir);
    return dirs;
}

std::optional<ThumbnailerEntry> DesktopThumbnailers::parse(const QString& file, const QByteArray& text)
{
    ThumbnailerEntry entry;
    entry.file = file;
    bool inGroup = false;
    QString exec;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            // Keys count only inside this group; the header of another group switches them off
            // again.
            inGroup = line == u"[Thumbnailer Entry]"_s;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips a line without "=" (-1) as well as one with nothing before it (0).
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // When a key is repeated, the last value wins.
        if (key == u"Exec"_s)
            exec = unescapeValue(value);
        else if (key == u"TryExec"_s)
            entry.tryExec = unescapeValue(value);
        else if (key == u"MimeType"_s)
            entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    }
    // Two layers of escapes, undone in this order: `"a\\$b"` in the file is `"a\$b"` after
    // unescapeValue(), and splitExec() makes the word `a$b` of it.
    const auto words = splitExec(exec);
    // splitExec() gives nothing for an open quote and an empty list for a blank Exec. thumbnail()
    // takes the first word without checking, so an entry must have at least one.
    if (!words || words->isEmpty() || entry.mimeTypes.isEmpty()) return std::nullopt;
    entry.exec = *words;
    return entry;
}

std::optional<QStringList> DesktopThumbnailers::splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    // Kept apart from whether `word` is empty, so that `a "" b` gives three words, the middle one
    // empty.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                // Within quotes a backslash escapes only a quote, backtick, dollar or backslash;
                // before anything else it is an ordinary character.
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            // Quotes may open and close in the middle of a word: `a"b c"d` is the single word `ab
            // cd`.
            quoted = true;
            inWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (inWord) words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    // The last word has no blank after it to end it.
    if (inWord) words.append(word);
    return words;
}

QStringList DesktopThumbnailers::substitute(const QStringList& words, const QString& input,
                                            const QString& output, qint64 size)
{
    // Percent-encoded, so a space in the path appears as %20 in the address.
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(input).toEncoded());
    QStringList out;
    for (const QString& word : words) {
        QString arg;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone "%" at the end of a word stands for itself.
            if (word[i] != u'%' || i + 1 == word.size()) {
                arg += word[i];
                continue;
            }
            // Only the entry's own word is scanned, not the text put in: an input named "%o.mp4"
            // keeps its name.
            switch (word[++i].unicode()) {
                case 'i':
                    arg += input;
                    break;
                case 'u':
                    arg += uri;
                    break;
                case 'o':
                    arg += output;
                    break;
                case 's':
                    arg += QString::number(size);
                    break;
                case '%':
                    arg += u'%';
                    break;
                default:
                    break;  // codes we do not fill in are dropped
            }
        }
        // Appended even when nothing is left of it, so there are as many arguments as words and
        // the program stays first.
        out.append(arg);
    }
    return out;
}

QList<ThumbnailerEntry> DesktopThumbnailers::entriesFor(const QString& path) const
{
    // Without entries the file's type need not be looked up.
    if (entries_.isEmpty()) return {};
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    QList<ThumbnailerEntry> found;
    for (const ThumbnailerEntry& entry : entries_) {
        for (const QString& name : entry.mimeTypes) {
            // True for the type itself and for its ancestors, so an entry for a general type also
            // takes the more specific ones.
            if (type.inherits(name)) {
                found.append(entry);
                // One match is enough; going on could list the same entry twice.
                break;
            }
        }
    }
    return found;
}

std::optional<ImageProbe::Image> DesktopThumbnailers::thumbnail(const QString& path, qint64 size) const
{
    // Made absolute so that the path does not depend on the program's working folder and %u gives
    // a full file address.
    const QString input = QFileInfo(path).absoluteFilePath();
    for (const ThumbnailerEntry& entry : entriesFor(input)) {
        // TryExec may be a bare name, searched for in PATH, or a path; the entry is passed over
        // when neither leads to an executable.
        if (!entry.tryExec.isEmpty() && QStandardPaths::findExecutable(entry.tryExec).isEmpty() &&
            !QFileInfo(entry.tryExec).isExecutable())
            continue;
        // New for each entry and removed with its contents at the end of the round, so a
        // half-written picture of a failed program is not taken for the next one's.
        const QTemporaryDir dir;
        // Ends the whole search, not just this entry, since the next one would need such a folder
        // too.
        if (!dir.isValid()) return std::nullopt;
        const QString output = dir.filePath(u"thumbnail.png"_s);
        QStringList args = substitute(entry.exec, input, output, size);
        QString program = args.takeFirst();
        // A name with a slash is used as it stands; a bare one is searched for in PATH, and the
        // entry is skipped when nothing is found.
        if (!program.contains(u'/')) program = QStandardPaths::findExecutable(program);
        if (program.isEmpty()) continue;

        // In a group of its own: a program that runs over its time is killed with whatever it started.
        ChildProcess::Options options;
        options.program = program;
        options.arguments = args;
        options.ownGroup = true;
        const std::optional<pid_t> pid = ChildProcess::start(options);
        if (!pid) continue;
        const std::optional<int> status = ChildProcess::wait(*pid, timeoutMs_);
        if (!status) {
            ChildProcess::kill(*pid, true);
            continue;
        }
        // Death by a signal and a non-zero exit both count as failure, and the next entry gets its
        // turn.
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) continue;
        // An exit code of 0 is not enough: without a readable picture at `output` the loop goes
        // on.
        if (auto image = ImageProbe::thumbnailAt(output, size, 0)) return image;
    }
    return std::nullopt;
}

}  // namespace vireko
