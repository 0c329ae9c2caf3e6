// The preview window: frameless above the shelf's panels, with a title bar, a close button and a size grip
// around the renderer of the shown file; it takes the keyboard and offers each key to the shelf first, and
// zooms out of the item's thumbnail and back into it.
#pragma once

#include "app/preview/PreviewContent.h"
#include "core/display/ShelfKey.h"
#include "core/preview/PreviewWindow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QScreen;
class QSizeGrip;
class QVariantAnimation;

namespace vireko {

class NameLabel;

class PreviewPanel final : public QWidget, public PreviewWindow {
    Q_OBJECT
public:
    // The screen of a display number; nothing (or no function) means the primary screen.
    using ScreenFor = std::function<const QScreen*(std::optional<std::uint32_t> display)>;

    explicit PreviewPanel(ScreenFor screenFor = {}, PreviewContent::Opener opener = {});
    ~PreviewPanel() override;

    // To the controller.
    std::function<void()> onResized;
    std::function<void()> onWillClose;
    std::function<void()> onClosed;
    std::function<bool(const KeyDown&)> onKey;
    // Where the window zooms back to when the user closes it.
    std::function<std::optional<Rect>()> closeTarget;

    // Seconds a zoom takes; 0 shows and hides at once.
    void setZoomSeconds(double seconds) { zoomSeconds_ = seconds; }
    PreviewContent* content() const { return content_; }
    QString title() const;
    // The window's close button, as the user would press it.
    void userClose();
    // The windows that stay above the shelf's panels while they show: this one and its zoom picture.
    std::vector<const QWidget*> shelfCovers() const;
    // The picture zooming between the thumbnail and the window, while there is one.
    const QWidget* zoomPicture() const { return zoomer_; }

    // PreviewWindow
    bool isVisible() const override;
    bool inLiveResize() const override { return liveResize_; }
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    std::optional<Rect> visibleFrame(std::optional<std::uint32_t> display) const override;
    void load(const QUrl& file, const QString& title) override;
    void present(std::optional<Rect> from, const QString& picturePath) override;
    void raiseAboveShelf() override;
    void dismiss(std::optional<Rect> to) override;

    // Height of the title bar.
    static constexpr int barHeight = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // `blend`: how far the picture starts as the window's look; an opening ends as the look, a closing as
    // the thumbnail.
    void zoom(const QRectF& from, const QRectF& to, bool opening, double blend, std::function<void()> done);
    // The window as it shows, drawn while it may still be hidden.
    QImage look();
    void stopZoom();
    void setContent(PreviewContent* content);
    // The window takes the size its content asks for.
    void fitContent();
    void finishClose();

    ScreenFor screenFor_;
    PreviewContent::Opener opener_;
    NameLabel* title_;
    QString name_;
    QWidget* body_;
    PreviewContent* content_ = nullptr;
    QUrl file_;
    QSizeGrip* grip_;
    QWidget* zoomer_ = nullptr;
    QVariantAnimation* zoom_ = nullptr;
    QImage picture_;
    QImage look_;
    double zoomSeconds_;
    bool liveResize_ = false;
    bool closing_ = false;
    bool zoomingIn_ = false;
    bool handingOff_ = false;
    // The longest the zoom picture waits for the window's first frame.
    static constexpr int handOffLimitMs = 500;
};

}  // namespace vireko
