// Labels that tell apart watched folders of the same name by the last components of their paths.
#pragma once

#include "core/model/Session.h"

#include <QHash>
#include <QList>
#include <QString>

namespace vireko {

struct FolderLabels {
    // A space, U+203A and a space.
    static const QString separator;

    // The sessions in the same order, watched folders sharing a name relabelled through `agentName`.
    static QList<Session> applied(const QList<Session>& sessions);

    // The labelled sessions by id; the first of two with one id wins.
    static QHash<QString, Session> indexed(const QList<Session>& sessions);
};

}  // namespace vireko
