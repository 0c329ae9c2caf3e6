// GNOME's dash-to-dock position for the settings previews, read without a shell: gsettings, then dconf, each
// run from an argument list, in the background. Until a read gives a known side there is none, and the
// previews take the dock's side from the visible frame's largest inset.
#pragma once

#include "core/settings/PreviewDisplay.h"

#include <QObject>
#include <sys/types.h>
#include <QStringList>
#include <optional>
#include <vector>

namespace vireko {

class DockPositionReader : public QObject {
    Q_OBJECT
public:
    struct Command {
        QString program;
        QStringList arguments;
    };
    // The desktop's own readers of the setting, tried in turn.
    static std::vector<Command> desktopCommands();
    // One reader for the whole application, owned by it.
    static DockPositionReader& shared();

    explicit DockPositionReader(std::vector<Command> commands = desktopCommands(), QObject* parent = nullptr);

    std::optional<DockSide> side() const { return side_; }
    // Reads the setting again unless a read is under way; `changed` tells when the side it gives differs.
    void refresh();
    bool reading() const { return running_ > 0; }

    // A reader that prints nothing in this long is given up.
    static constexpr int timeoutMs = 2000;

Q_SIGNALS:
    void changed();
    // A read has ended, whatever it found.
    void finished();

private:
    void run(size_t index);
    void conclude(std::optional<DockSide> side);

    std::vector<Command> commands_;
    std::optional<DockSide> side_;
    // The reader running now.
    pid_t running_ = -1;
};

}  // namespace vireko
