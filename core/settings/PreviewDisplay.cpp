// Describing a display for the settings previews from its frames, notch and Dock side.
#include "core/settings/PreviewDisplay.h"

namespace vireko {

Rect MiniSpace::map(const Rect& r) const
{
    // The vertical axis flips here: the viewport's top edge becomes 0 and distances are measured
    // down from it. With the viewport's top at 982 and scale 0.5, a rectangle from 950 to 982
    // lands at y 0 with a height of 16.
    return Rect((r.minX() - viewport.minX()) * scale, (viewport.maxY() - r.maxY()) * scale, r.width() * scale,
                r.height() * scale);
}

DockSide PreviewDisplay::dockSide(const std::optional<QString>& orientation)
{
    // An absent setting compares unequal to both texts and so falls through to the bottom.
    if (orientation == QStringLiteral("left")) return DockSide::left;
    if (orientation == QStringLiteral("right")) return DockSide::right;
    return DockSide::bottom;
}

DockSide PreviewDisplay::dockSide(const Rect& frame, const Rect& visibleFrame)
{
    const double bottom = visibleFrame.minY() - frame.minY();
    const double left = visibleFrame.minX() - frame.minX();
    const double right = frame.maxX() - visibleFrame.maxX();
    // Equal insets favour the bottom, so a visible frame that fills the whole display also gives
    // the bottom. Left wins over right in the same way.
    if (bottom >= left && bottom >= right) return DockSide::bottom;
    return left >= right ? DockSide::left : DockSide::right;
}

DockSide PreviewDisplay::dockSide(const Rect& frame, const Rect& visibleFrame,
                                  const std::optional<DockSide>& setting)
{
    return setting ? *setting : dockSide(frame, visibleFrame);
}

std::optional<DockSide> PreviewDisplay::gnomeDockSide(const QString& printed)
{
    // The wrapping is peeled from the outside in, so the order counts: "@s 'LEFT'" loses its type,
    // then its quotes, and leaves LEFT. The comparison after that is case-sensitive.
    QString value = printed.trimmed();
    // An enumeration prints as a quoted string; a typed value may carry its type in front.
    if (value.startsWith(QLatin1String("@s "))) value = value.mid(3).trimmed();
    // The length check stops a single quote mark from being taken as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value == QLatin1String("LEFT")) return DockSide::left;
    if (value == QLatin1String("RIGHT")) return DockSide::right;
    if (value == QLatin1String("BOTTOM")) return DockSide::bottom;
    return std::nullopt;
}

PreviewDisplay PreviewDisplay::describe(const Rect& frame, const Rect& visibleFrame,
                                        const NotchGeometry& geometry, const DisplayStyleChoice& choice,
                                        DockSide side)
{
    const Rect& f = frame;
    const Rect& v = visibleFrame;
    PreviewDisplay d{DisplayLayout::make(choice, geometry, v), geometry.notchRect, std::nullopt,
                     std::nullopt};
    // The strip is drawn only when the visible frame leaves room on the given side, so a Dock that
    // reserves none yields no rectangle. On a 1512 wide display a bottom Dock starts at 302.4 and
    // is 907.2 wide.
    switch (side) {
        case DockSide::bottom:
            if (v.minY() > f.minY())
                d.dock = Rect(f.midX() - 0.3 * f.width(), f.minY(), 0.6 * f.width(), v.minY() - f.minY());
            break;
        case DockSide::left:
            if (v.minX() > f.minX())
                d.dock = Rect(f.minX(), f.midY() - 0.3 * f.height(), v.minX() - f.minX(), 0.6 * f.height());
            break;
        case DockSide::right:
            if (f.maxX() > v.maxX())
                d.dock = Rect(v.maxX(), f.midY() - 0.3 * f.height(), f.maxX() - v.maxX(), 0.6 * f.height());
            break;
    }
    // Whatever the desktop keeps free above the visible frame is taken as the menu bar.
    if (f.maxY() > v.maxY()) d.menuBar = Rect(f.minX(), v.maxY(), f.width(), f.maxY() - v.maxY());
    return d;
}

PreviewDisplay PreviewDisplay::standard()
{
    const Rect screen(0, 0, 1512, 982);
    // The notch is centred, 663 + 93 = 756 being half of 1512, and touches the top, as 950 + 32 =
    // 982. The menu bar has the same height.
    const Rect notch(663, 950, 186, 32);
    return {DisplayLayout(DisplayStyle::notch(), screen, std::nullopt, notch), notch, Rect(0, 950, 1512, 32),
            std::nullopt};
}

QString styleText(const DisplayStyle& style)
{
    switch (style.kind()) {
        case DisplayStyle::Kind::notch:
            return QStringLiteral("notch");
        case DisplayStyle::Kind::hoverNotch:
            return QStringLiteral("hoverNotch");
        case DisplayStyle::Kind::pill:
            break;
    }
    // The side is read without a check, so a pill style must have one.
    return QStringLiteral("pill-") + rawValue(*style.pillSide());
}

}  // namespace vireko
