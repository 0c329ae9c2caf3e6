#include "core/motion/Motion.h"

#include "core/display/DrawerGrowth.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace vireko::Motion {

namespace {

std::atomic<const SystemSettings*> installedSettings{nullptr};

// The reduce-motion variant every token with one gives.
Animation reduced(const Context& c, const Animation& normal)
{
    return c.reduceMotion ? Animation::easeOut(0.2 * c.scale) : normal;
}

Animation spring(const Context& c, double response, double dampingFraction)
{
    return Animation::makeSpring(response * c.scale, dampingFraction);
}

bool growsOutOfLine(const std::optional<DisplayStyle>& style)
{
    return style && (style->isPill() || style->isHoverNotch());
}

}  // namespace

double scaleFrom(const Env::Environment& env)
{
    return Env::number(QStringLiteral("VIREKO_MOTION_SCALE"), 1.0, {0.05, 20.0}, env);
}

double scale()
{
    static const double value = scaleFrom(Env::process());
    return value;
}

void setSystemSettings(const SystemSettings* settings)
{
    installedSettings.store(settings);
}

bool reduceMotion()
{
    const SystemSettings* settings = installedSettings.load();
    return settings && settings->reduceMotion();
}

bool increaseContrast()
{
    const SystemSettings* settings = installedSettings.load();
    return settings && settings->increaseContrast();
}

Context Context::current()
{
    return {Motion::scale(), Motion::reduceMotion(), Motion::increaseContrast()};
}

Animation open(const std::optional<DisplayStyle>& style, const Context& c)
{
    return reduced(c, spring(c, growsOutOfLine(style) ? 0.42 : 0.45, 1.0));
}

Animation close(const std::optional<DisplayStyle>& style, const Context& c)
{
    return reduced(c, spring(c, growsOutOfLine(style) ? 0.45 : 0.32, 1.0));
}

double closeDuration(const std::optional<DisplayStyle>& style, const Context& c)
{
    if (c.reduceMotion) return 0.2 * c.scale;
    return (growsOutOfLine(style) ? 0.45 : 0.32) * c.scale;
}

Animation welcomeSpring(const Context& c)
{
    return reduced(c, spring(c, 0.3, 0.85));
}

Animation softSpring(const Context& c)
{
    return reduced(c, spring(c, 0.45, 0.8));
}

Animation springTap(const Context& c)
{
    return softSpring(c);
}

Animation fadeOut(const Context& c)
{
    return reduced(c, Animation::easeOut(0.3 * c.scale));
}

Animation press(bool pressed, const Context& c)
{
    return pressed ? Animation::easeOut(0.1 * c.scale) : spring(c, 0.25, 1.0);
}

Animation styleLeaveAnimation(const Context& c)
{
    return reduced(c, Animation::easeIn(styleLeave * c.scale));
}

Animation pulseRiseAnimation(const Context& c)
{
    return Animation::easeOut(pulseRise * c.scale);
}

Animation pulseFallAnimation(const Context& c)
{
    return Animation::easeInOut(pulseFall * c.scale);
}

Animation breathe(const Context& c)
{
    return Animation::easeInOut(0.72 * c.scale);
}

Animation flashOut(const Context& c)
{
    return Animation::easeOut(0.3 * c.scale);
}

Animation settle(const Context& c)
{
    return reduced(c, spring(c, 0.4, 0.8));
}

Animation previewMove(const Context& c)
{
    return Animation::easeInOut(0.5 * c.scale);
}

Animation reveal(const Context& c)
{
    return reduced(c, Animation::easeInOut(0.18 * c.scale));
}

Animation filter(const Context& c)
{
    return Animation::easeInOut(0.18 * c.scale);
}

Animation compareOpen(const Context& c)
{
    return reduced(c, Animation::timing(TimingCurve(0.165, 0.84, 0.44, 1.0), 0.25 * c.scale));
}

Animation compareClose(const Context& c)
{
    return reduced(c, Animation::timing(TimingCurve(0.215, 0.61, 0.355, 1.0), 0.17 * c.scale));
}

Animation compareMode(const Context& c)
{
    return reduced(c, Animation::easeOut(0.15 * c.scale));
}

Animation compareChromeIn(const Context& c)
{
    return reduced(c, Animation::easeOut(0.12 * c.scale).delayed(0.06 * c.scale));
}

Animation compareChromeFast(const Context& c)
{
    return reduced(c, Animation::easeOut(0.06 * c.scale));
}

Animation foldSpring(const Context& c)
{
    return reduced(c, spring(c, 0.35, 0.85));
}

Animation foldSpring2(const Context& c)
{
    return foldSpring(c);
}

Animation fold(bool animated, const Context& c)
{
    return animated ? foldSpring(c) : Animation::none();
}

Animation quick(const TimingCurve& curve, const Context& c)
{
    return Animation::timing(curve, 0.12 * c.scale);
}

Animation tipFade(const Context& c)
{
    return Animation::easeOut(0.12 * c.scale);
}

Animation deal(const Context& c)
{
    return reduced(c, spring(c, 0.25, 1.0));
}

Animation itemChange(const Context& c)
{
    return reduced(c, spring(c, 0.28, 1.0));
}

Transition slideIn(const Context& c)
{
    return {true, c.reduceMotion ? 0.0 : -12.0};
}

Transition slide(bool top, const Context& c)
{
    if (c.reduceMotion) return {true, 0};
    return {true, top ? -8.0 : 8.0};
}

double panelOut(const Context& c)
{
    return 0.2 * c.scale;
}

double panelIn(const Context& c)
{
    return 0.3 * c.scale;
}

double compareSettle(const Context& c)
{
    return (c.reduceMotion ? 0.2 : 0.25) * c.scale;
}

double compareCloseDuration(const Context& c)
{
    return (c.reduceMotion ? 0.2 : 0.17) * c.scale;
}

double compareOpenDelay(const Context& c)
{
    return 0.05 * c.scale;
}

double compareSettleDelay(const Context& c)
{
    return 0.1 * c.scale;
}

double deckSpread(const Context& c)
{
    return (c.reduceMotion ? 0.2 : 0.35) * c.scale;
}

double tipDelay(const Context& c)
{
    return 0.5 * c.scale;
}

double dragTipDelay(const Context& c)
{
    return tipDelay(c);
}

double tipQuickDelay(const Context& c)
{
    return 0.24 * c.scale;
}

double tipWarm(const Context& c)
{
    return 0.76 * c.scale;
}

double hoverDwell(const DisplayStyle& style, int milliseconds)
{
    const double s = milliseconds / 1000.0;
    if (style.isPill()) return std::max(0.35, s + 0.15);
    if (style.isHoverNotch()) return std::max(0.2, s + 0.08);
    return s;
}

double countBadgeWidth(int count)
{
    if (count < 10) return 24;
    if (count < 100) return 30;
    return 38;
}

double glowOpacity(GlowStrength strength, const Context& c)
{
    if (c.increaseContrast) return 1.0;
    switch (strength) {
        case GlowStrength::subtle:
            return 0.6;
        case GlowStrength::balanced:
            return 0.75;
        case GlowStrength::strong:
            return 0.85;
    }
    return 0.75;
}

GlowLook glowLook(GlowStrength strength)
{
    switch (strength) {
        case GlowStrength::subtle:
            return {12, 28};
        case GlowStrength::balanced:
            return {16, 28};
        case GlowStrength::strong:
            return {22, 40};
    }
    return {16, 28};
}

std::pair<Animation, double> pulseStep(PulseSchedule::Step step, const Context& c)
{
    if (step == PulseSchedule::Step::up) return {pulseRiseAnimation(c), pulseRise};
    return {pulseFallAnimation(c), pulseFall};
}

double swell(double level, double rest)
{
    if (rest >= 0.999) return 1;
    return 1 + 0.35 * unit((level - rest) / (1 - rest));
}

double topBand(const DisplayLayout& layout)
{
    const DisplayStyle& style = layout.style();
    if (style.isNotch()) return layout.collapsedRect().height();
    if (isSide(style.position())) return 0;
    return DisplayLayout::topBand;
}

std::uint64_t pauseNanoseconds(double seconds, const Context& c)
{
    const double nanoseconds = seconds * c.scale * 1e9;
    // Converting a negative or unreadable number to an unsigned one is undefined; such a pause does not wait.
    if (!(nanoseconds > 0)) return 0;
    if (nanoseconds >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(nanoseconds);
}

}  // namespace vireko::Motion
