// A private home for running the real program from a test or a benchmark: owner-only folders for the home,
// the scratchpads, the runtime and temporary files, and an environment that points every place the program
// reads at them (and drops any VIREKO_ setting of the caller's).
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace vireko::test {

class ProgramHome {
public:
    // Makes the folders under `root` (an existing temporary folder).
    explicit ProgramHome(const QString& root);

    // Whether every folder could be made owner-only.
    bool ready() const { return ready_; }
    const QString& home() const { return home_; }
    const QString& scratch() const { return scratch_; }
    const QString& runtime() const { return runtime_; }
    // The program's store.
    QString supportDir() const { return home_ + QStringLiteral("/.local/share/Vireko"); }
    QString defaultsPath() const { return home_ + QStringLiteral("/.config/vireko/defaults.json"); }

    // `display` empty: no DISPLAY at all. `queries`: the program answers the "state" query on its instance
    // socket.
    QProcessEnvironment environment(const QByteArray& display,
                                    const QString& platform = QStringLiteral("xcb"),
                                    bool queries = true) const;

private:
    QString home_;
    QString scratch_;
    QString runtime_;
    QString temporary_;
    bool ready_ = true;
};

}  // namespace vireko::test
