// Finding the agent's scratchpad folders below the scratch root: <root>/<slug>/<session>/scratchpad.
#pragma once

#include "core/model/Date.h"
#include "core/model/Env.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vireko {

struct ScratchFile {
    QString path;  // as the listing of its scratchpad folder gives it (not canonical)
    QString slug;
    QString sessionID;
    qint64 size = 0;
    Date created;   // the birth time, or the modification time where there is none
    Date modified;  // the distant past where there is none

    bool operator==(const ScratchFile&) const = default;
};

class ScratchpadScanner {
public:
    ScratchpadScanner(QString root, QSet<QString> extraExtensions)
        : root_(std::move(root)), extraExtensions_(std::move(extraExtensions))
    {
    }

    const QString& root() const { return root_; }

    // A directory owned by this user that neither group nor others may write; only such a root is read.
    bool rootIsTrusted() const;
    // Every scratchpad file below a trusted root, newest first (a stable sort by creation date).
    QList<ScratchFile> files() const;
    // The files of one scratchpad folder of a known kind, in listing order; sub-folders are not entered.
    QList<ScratchFile> files(const QString& scratchpad) const;
    // The scratchpad folder a path lies in (or is), built on the canonical root; nothing outside one.
    std::optional<QString> scratchpad(const QString& containing) const;

private:
    QString root_;
    QSet<QString> extraExtensions_;
};

}  // namespace vireko
