// Runs the page thumbnail helper (vireko-page-thumbnailer) for HTML pages, text, Markdown, source, data and
// video files: one process a file, in a process group of its own, under a time-out and a memory limit chosen
// by the file's kind, so that a hostile file costs a helper and never this process.
#pragma once

#include "core/engine/ImageProbe.h"
#include "core/preview/PreviewKind.h"

#include <QString>
#include <optional>

namespace vireko {

class PageThumbnailHelper {
public:
    static constexpr const char* helperName = "vireko-page-thumbnailer";

#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build's helper reserves terabytes of shadow memory at start, which a data limit refuses:
    // there the helper leaves its limit unset.
    static constexpr bool limitsMemory = false;
#else
    static constexpr bool limitsMemory = true;
#endif

    struct Limits {
        int timeoutMs = 0;
        // The helper's data segment (RLIMIT_DATA) in bytes: what it may write to, not what it reserves. The
        // helper takes it from its command line (--data-limit=) before it reads the file.
        qint64 memoryBytes = 0;
    };

    // An empty program finds the helper next to this executable or in the install folder's libexec.
    explicit PageThumbnailHelper(QString program = defaultProgram(), double timeScale = 1.0);

    static QString defaultProgram();
    // Nothing for the kinds the helper does not draw (images, PDF and audio among them).
    static std::optional<Limits> limitsFor(PreviewKind kind);

    bool available() const
    {
        return !program_.isEmpty();
    }
    // True when the file is of a kind the helper draws.
    static bool draws(const QString& path);
    // The helper's picture of the file, at most `side` pixels on its longer side; nothing when the file is of
    // another kind, or the helper failed, crashed, ran out of memory or out of time.
    std::optional<ImageProbe::Image> thumbnail(const QString& path, qint64 side) const;

private:
    QString program_;
    double timeScale_;
};

}  // namespace vireko
