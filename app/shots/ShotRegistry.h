// Named pictures of the main views for docs/shots: each view registers a function that renders it offscreen.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace vireko::shots {

// What every picture is drawn against, so the same tree renders the same pixels on every machine.
struct ShotContext {
    // Seconds since 2001-01-01 UTC: the fixed "now" of every picture (2026-06-01 12:00 UTC).
    double now = 802008000.0;
    // Scratch folder for fixture stores and files; removed after the run.
    QString scratch;
};

struct Shot {
    QString name;  // file name without ".png", e.g. "drawer-open-notch"
    std::function<QImage(const ShotContext&)> render;
};

std::vector<Shot>& shotRegistry();
int registerShot(const char* name, std::function<QImage(const ShotContext&)> render);

// A drawer canvas's picture over the desktop's colour, kept at the picture's own pixel ratio so the
// panel fills it as on screen; the result has ratio 1, as the files are written.
QImage onDesktop(const QImage& drawn);

}  // namespace vireko::shots

#define VIREKO_SHOT_CAT2(a, b) a##b
#define VIREKO_SHOT_CAT(a, b) VIREKO_SHOT_CAT2(a, b)
// Registers a picture: VIREKO_SHOT("welcome", [](const ShotContext& c) { … return image; });
#define VIREKO_SHOT(name, ...) \
    static const int VIREKO_SHOT_CAT(virekoShot_, __LINE__) = ::vireko::shots::registerShot(name, __VA_ARGS__)
