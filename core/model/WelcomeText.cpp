// The welcome window's place text and its first-run check.
#include "core/model/WelcomeText.h"

namespace vireko {

QString WelcomeText::place(const DisplayStyleChoice& style, bool anyNotch)
{
    if (const auto side = style.pillSide()) {
        const QString word = *side == PillSide::left     ? QStringLiteral("left")
                             : *side == PillSide::bottom ? QStringLiteral("bottom")
                                                         : QStringLiteral("right");
        return QStringLiteral("the pill on the ") + word + QStringLiteral(" edge");
    }
    return anyNotch ? QStringLiteral("the notch") : QStringLiteral("the top of the screen");
}

QString WelcomeText::tryTitle(const DisplayStyleChoice& style, bool anyNotch)
{
    return QStringLiteral("Move your pointer to ") + place(style, anyNotch);
}

bool WelcomeText::isDue(const UserDefaults& defaults)
{
    const auto value = defaults.value(shownKey);
    return !(value && value->boolean().value_or(false));
}

}  // namespace vireko
