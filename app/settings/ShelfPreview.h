// The settings panes' live pictures of the shelf: a miniature of the display the settings window is on with
// the shelf drawn by the drawer's own painters, playing the layout, signal or style scene.
#pragma once

#include "app/settings/ScenePlayer.h"
#include "core/model/Preferences.h"
#include "core/settings/MiniShelfFrame.h"
#include "core/settings/PreviewDisplay.h"

#include <QWidget>
#include <optional>

namespace vireko {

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
    // In place of the desktop's setting, which is otherwise read at every restart.
    void setReduceMotion(bool reduce);

    ScenePlayer& player() { return player_; }
    PlayKey key() const;
    PreviewDisplay display() const;
    MiniSpace space() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShelfLayoutKind kind() const;
    SceneScript script() const;
    void restart();
    bool reduced() const;
    void followWindow();
    void paintShelf(QPainter& p, const MiniShelfFrame& f, const MiniShelfInput& in) const;
    void paintContent(QPainter& p, const MiniShelfFrame& f, const MiniShelfInput& in) const;

    Scene scene_;
    Preferences prefs_;
    std::optional<PreviewDisplay> fixed_;
    bool playing_ = false;
    std::optional<bool> reduceMotion_;
    QObject* watched_ = nullptr;
    ScenePlayer player_;
};

}  // namespace vireko
