// A private home for running the real program from a test or a benchmark.
#include "tests/support/ProgramHome.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

namespace vireko::test {

using namespace Qt::StringLiterals;

// Lays out four folders under `root` and builds the environment that leads the program to them.
// The constructor records in `ready_` whether the folders were made; `environment` only uses their
// paths and does not check it, so callers ask `ready` first.
ProgramHome::ProgramHome(const QString& root)
    : home_(root + u"/home"_s),
      scratch_(root + u"/scratch"_s),
      runtime_(root + u"/run"_s),
      temporary_(root + u"/tmp"_s)
{
    // `ready_` stands last so that every folder is tried even after a failure, and one failure
    // still sticks.
    for (const QString& folder : {home_, scratch_, runtime_, temporary_})
        ready_ = QDir().mkpath(folder) && chmod(QFile::encodeName(folder).constData(), 0700) == 0 && ready_;
}

QProcessEnvironment ProgramHome::environment(const QByteArray& display, const QString& platform,
                                             bool queries) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Clearing comes before the inserts, because the scratch root set below carries the same
    // prefix and would be removed too.
    for (const QString& name : env.keys())
        if (name.startsWith(u"VIREKO_"_s) || name == u"DISPLAY"_s || name == u"WAYLAND_DISPLAY"_s)
            env.remove(name);
    env.insert(u"HOME"_s, home_);
    env.insert(u"XDG_CONFIG_HOME"_s, home_ + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home_ + u"/.local/share"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_);
    env.insert(u"TMPDIR"_s, temporary_);
    env.insert(u"VIREKO_SCRATCH_ROOT"_s, scratch_);
    if (queries) env.insert(u"VIREKO_TEST_QUERIES"_s, u"1"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, platform);
    if (!display.isEmpty()) env.insert(u"DISPLAY"_s, QString::fromLatin1(display));
    return env;
}

}  // namespace vireko::test
