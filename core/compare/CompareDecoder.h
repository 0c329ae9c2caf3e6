// Decoding of version files for the compare viewer, away from the GUI thread.
#pragma once

#include "core/compare/CompareImage.h"
#include "core/display/Geometry.h"

#include <QObject>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <optional>

namespace vireko {

struct CompareDecoded {
    std::optional<CompareImage> image;
    // The full image's size, upright; not the size of the decoded picture.
    std::optional<Size> pixels;
};

class CompareDecoder {
public:
    using Done = std::function<void(CompareDecoded)>;
    virtual ~CompareDecoder() = default;
    // Decodes the file at most maxPixel on its longer side; `done` runs later on the caller's thread.
    virtual void decode(const QUrl& file, double maxPixel, Done done) = 0;
};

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
