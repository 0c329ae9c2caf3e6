// What the shelf's views know about the card being lifted out of the shelf: where the pointer holds it, how
// far it moved and how to draw its picture; and which item's drag runs, so its tiles dim while it is away.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace vireko {

class DragLift : public QObject {
    Q_OBJECT
public:
    static constexpr double margin = 16;
    static constexpr double dimmedOpacity = 0.4;

    using Render = std::function<QImage()>;
    struct Pending {
        QString itemID;
        QPointF grab;     // in the card, y down
        QSizeF relative;  // how far the pointer moved from the grab point
        Render render;    // the card with `margin` around it
        QPointer<QWidget> source = {};  // the window the card is in, which starts the drag
    };
    struct Hover {
        QString itemID;
        QPointF point;  // in the card, y down: where it was last pressed, else where the pointer came in
        Render render;
        const void* owner = nullptr;  // the card that draws it
        QPointer<QWidget> source = {};  // the window the card is in
    };

    static DragLift& shared();

    const std::optional<QString>& liftedID() const { return liftedID_; }
    void setLiftedID(std::optional<QString> id);

    std::optional<Pending> pending;
    // The card the pointer last moved over; it stays after the pointer leaves.
    std::optional<Hover> hover;

    // Prepares the pending lift from the hover record when it is for `id`; otherwise clears it.
    void lift(const QString& id, QSizeF relative);
    std::optional<Pending> takePending();

Q_SIGNALS:
    void liftedChanged();

private:
    std::optional<QString> liftedID_;
};

}  // namespace vireko
