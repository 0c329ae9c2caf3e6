// Decoding of version files for the compare viewer with the core's image probe, on threads of its own.
#pragma once

#include "core/compare/CompareDecoder.h"

#include <QObject>
#include <QThreadPool>

namespace vireko {

// Decodes one file at once on the calling thread: nothing for a missing, unreadable or foreign file.
CompareDecoded decodeCompareImage(const QUrl& file, double maxPixel);

// Runs the decodes on a pool of its own and hands each result back on the thread that owns this object.
// Destroying it drops queued decodes and waits for the running one, whose result is then never delivered.
class ThreadDecoder final : public QObject, public CompareDecoder {
    Q_OBJECT
public:
    explicit ThreadDecoder(QObject* parent = nullptr);
    ~ThreadDecoder() override;
    void decode(const QUrl& file, double maxPixel, Done done) override;

private:
    QThreadPool pool_;
};

}  // namespace vireko
