// Pictures of the kind a coding agent makes, drawn here for the fixture shelf of docs/shots: charts,
// screenshots of made-up programs, a terminal, a diagram and photographs, so the tiles show thumbnails as a
// user sees them.
#pragma once

#include "core/shelf/ShelfGroups.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace vireko::shots {

// The kinds in the order they take turns.
enum class FixturePicture { barChart, lineChart, appScreen, terminal, photo, diagram, darkScreen, scatter };
inline constexpr int fixturePictureKinds = 8;

// One picture of `kind`; `seed` varies its colours and figures. The same arguments draw the same pixels.
QImage fixturePicture(FixturePicture kind, int seed, QSize size = QSize(800, 600));
// Writes a picture for each id as "<id>.png" into `folder`, the kinds taking turns; answers the path of an
// id's picture (empty for an id that was not written).
std::function<QString(const QString&)> writeFixturePictures(const QString& folder, const QStringList& ids);
// The file name that suits the picture written for the index-th id ("latency-by-size.png").
QString fixturePictureName(int index);
// Gives every item of the groups, in their order, the name of the picture written for it.
void nameAfterPictures(QList<SessionGroup>& groups);
// Lets the thumbnails the tiles asked the process's loader for arrive, then runs `tick` (a second of frames)
// so they have faded in.
void letThumbnailsArrive(const std::function<void()>& tick);

}  // namespace vireko::shots
