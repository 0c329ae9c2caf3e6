// The settings panes' live pictures of the shelf: a miniature of the display the settings window is on with
// the shelf drawn by the drawer's own painters, playing the layout, signal or style scene.
#pragma once

#include "app/settings/ScenePlayer.h"
#include "core/model/Preferences.h"
#include "core/settings/GlowLookMotion.h"
#include "core/settings/MiniArrangement.h"
#include "core/settings/MiniShelfFrame.h"
#include "core/settings/PreviewDisplay.h"
#include "core/settings/PreviewMorph.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace vireko {

class DesktopSettings;

class ShelfPreview : public QWidget {
    Q_OBJECT
public:
    enum class Scene { layout, signal, style };
    explicit ShelfPreview(Scene scene, ScenePlayer::Clock clock = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {160, 100}; }

    // The settings it shows; the display is described anew from the screen the window is on.
    void setPreferences(const Preferences& prefs);
    // A fixed display in place of the window's screen (pictures and tests).
    void setDisplay(const std::optional<PreviewDisplay>& display);
    // Whether the scene may move; otherwise it shows its still picture. Follows whether the preview and its
    // window are on screen (not hidden, not minimised).
    void setPlaying(bool playing);
    // In place of the desktop's setting.
    void setReduceMotion(bool reduce);
    // The desktop's settings to follow: a change of reduce motion stops or starts the scene at once. Inside
    // the settings window the preview takes the window's; without any it reads the motion tokens' setting at
    // each restart.
    void setDesktop(DesktopSettings* desktop);

    ScenePlayer& player() { return player_; }
    PlayKey key() const;
    PreviewDisplay display() const;
    // The viewport the scene is played in; a morph passes between two of them.
    MiniSpace space() const;
    // What is drawn now: the viewport in the middle of a morph, the glow's look as it swells.
    MiniSpace shownSpace() const;
    Motion::GlowLook shownLook() const { return look_.at(player_.now()); }
    const PreviewMorph& morph() const { return morph_; }
    // Paints the schematic drawer content in drawer points (the previews' own painter, for pictures).
    static void paintArrangement(QPainter& p, const MiniArrangement::Content& content, double opacity = 1);
    // A frame timer runs only while a morph or the glow's look moves.
    bool framesActive() const { return frames_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShelfLayoutKind kind() const;
    SceneScript script() const;
    Motion::Context context() const;
    void restart();
    bool reduced() const;
    void followWindow();
    void runFrames();
    void paintShelf(QPainter& p, const PreviewDisplay& d, const MiniSpace& sp, const MiniShelfFrame& f,
                    const MiniShelfInput& in) const;
    void paintContent(QPainter& p, const MiniShelfFrame& f, double scale, ShelfLayoutKind kind,
                      const Size& size, double opacity) const;

    Scene scene_;
    Preferences prefs_;
    bool hasPrefs_ = false;
    std::optional<PreviewDisplay> fixed_;
    bool playing_ = false;
    std::optional<bool> reduceMotion_;
    QPointer<DesktopSettings> desktop_;
    QObject* watched_ = nullptr;
    ScenePlayer player_;
    PreviewMorph morph_;
    GlowLookMotion look_;
    QTimer frames_;
};

}  // namespace vireko
