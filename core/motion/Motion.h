// The design tokens of motion: every animation, duration, pause and motion length by name, scaled by the
// motion scale and following the desktop's reduce-motion setting, and the look of the arrival glow.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/DisplayStyle.h"
#include "core/display/Geometry.h"
#include "core/model/ClosedRange.h"
#include "core/model/Env.h"
#include "core/model/PreferenceChoices.h"
#include "core/motion/Animation.h"
#include "core/motion/PulseSchedule.h"
#include "core/motion/SystemSettings.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace vireko {

// A view's way in and out: a fade, moved vertically by offsetY points while it fades.
struct Transition {
    bool fade = true;
    double offsetY = 0;
    bool operator==(const Transition&) const = default;
};

namespace Motion {

struct GlowLook {
    // Blur radius of the glow, points.
    double radius = 0;
    // Thickness of its bright core band, points.
    double core = 0;
    bool operator==(const GlowLook&) const = default;
};

// VIREKO_MOTION_SCALE, read once per process: 0.05 … 20; anything else, infinite or unreadable gives 1.
double scale();
double scaleFrom(const Env::Environment& env);

// The application installs the desktop's settings; without any, both settings are off. The object must
// outlive every later read (or be replaced first).
void setSystemSettings(const SystemSettings* settings);
bool reduceMotion();
bool increaseContrast();

// What a token is built from. Tokens take the current one by default, which asks the settings anew.
struct Context {
    double scale = 1;
    bool reduceMotion = false;
    bool increaseContrast = false;
    static Context current();
};

// Opening and closing the drawer; no style counts as the notch.
Animation open(const std::optional<DisplayStyle>& style, const Context& c = Context::current());
Animation close(const std::optional<DisplayStyle>& style, const Context& c = Context::current());
// Seconds the close takes, matching the close animation.
double closeDuration(const std::optional<DisplayStyle>& style, const Context& c = Context::current());

// Animation tokens. Those with a reduce-motion variant give an ease-out of 0.2 s × scale while it is on.
Animation welcomeSpring(const Context& c = Context::current());
Animation softSpring(const Context& c = Context::current());
Animation springTap(const Context& c = Context::current());
Animation fadeOut(const Context& c = Context::current());
// Pressed: a short ease-out; released: a critically damped spring. The caller handles reduce motion.
Animation press(bool pressed, const Context& c = Context::current());
Animation styleLeaveAnimation(const Context& c = Context::current());
Animation pulseRiseAnimation(const Context& c = Context::current());
Animation pulseFallAnimation(const Context& c = Context::current());
Animation breathe(const Context& c = Context::current());
Animation flashOut(const Context& c = Context::current());
Animation settle(const Context& c = Context::current());
Animation previewMove(const Context& c = Context::current());
Animation reveal(const Context& c = Context::current());
Animation filter(const Context& c = Context::current());
Animation compareOpen(const Context& c = Context::current());
Animation compareClose(const Context& c = Context::current());
Animation compareMode(const Context& c = Context::current());
Animation compareChromeIn(const Context& c = Context::current());
Animation compareChromeFast(const Context& c = Context::current());
Animation foldSpring(const Context& c = Context::current());
Animation foldSpring2(const Context& c = Context::current());
Animation fold(bool animated, const Context& c = Context::current());
// The given curve over 0.12 s × scale.
Animation quick(const TimingCurve& curve, const Context& c = Context::current());
Animation tipFade(const Context& c = Context::current());
Animation deal(const Context& c = Context::current());
Animation itemChange(const Context& c = Context::current());

// Transitions keep only their fade under reduce motion.
Transition slideIn(const Context& c = Context::current());
// Enters from 8 points above when the band sits at the top, from below otherwise.
Transition slide(bool top, const Context& c = Context::current());

// Durations in seconds that the reading controller multiplies by the scale itself (or waits out through a
// pause, which scales), and those used unscaled (frame, hover grace, burst timings).
inline constexpr double tidyDelay = 0.1;
inline constexpr double previewDelay = 0.7;
inline constexpr double drawerKeep = 30;
inline constexpr double frame = 1.0 / 60;
inline constexpr double hoverGrace = 0.2;
inline constexpr double burstPoll = 0.1;
inline constexpr double burstLength = 0.6;
inline constexpr double panelFade = 0.35;
inline constexpr double styleLeave = 0.28;
inline constexpr double styleGap = 0.06;
inline constexpr double peekSpacing = 4.0;
inline constexpr double peekLinger = 1.5;
inline constexpr double pulseLead = 0.22;
inline constexpr double pulseRise = 0.36;
inline constexpr double pulseFall = 0.48;
inline constexpr double peekStep = 0.22;
inline constexpr double previewBeat = 1.0;
inline constexpr double previewRest = 1.8;
inline constexpr double previewHalf = 0.5;
inline constexpr double previewShort = 0.3;
inline constexpr double previewTick = 0.12;
inline constexpr double undoWindow = 4.0;
inline constexpr double seenDelay = 0.5;

// Durations the token scales itself (and shortens to 0.2 s under reduce motion where it has a variant).
double panelOut(const Context& c = Context::current());
double panelIn(const Context& c = Context::current());
double compareSettle(const Context& c = Context::current());
double compareCloseDuration(const Context& c = Context::current());
double compareOpenDelay(const Context& c = Context::current());
double compareSettleDelay(const Context& c = Context::current());
double deckSpread(const Context& c = Context::current());
double tipDelay(const Context& c = Context::current());
double dragTipDelay(const Context& c = Context::current());
double tipQuickDelay(const Context& c = Context::current());
double tipWarm(const Context& c = Context::current());

// Lengths (points), angles (degrees) and factors.
inline constexpr double bottomRadiusRest = 14;
inline constexpr double bottomRadiusOpen = 24;
inline constexpr double flareRest = 7;
inline constexpr double flareOpen = 12;
inline constexpr double pillCornerRest = 10;
inline constexpr double morphStart = 0.6;
inline constexpr double morphEnd = 0.95;
// The progress over which a drawer growing out of a line fades in; its upper end is the growth's line hold.
inline constexpr ClosedRange<double> fadeWindow{0.02, 0.1};
inline constexpr Size restLine{160, 3};
inline constexpr Size pillLine = DisplayLayout::pillLineSize;
inline constexpr double pressScale = 0.97;
inline constexpr double peekTuckLimit = 0.8;
inline constexpr int peekBehind = 1;
inline constexpr double fanTilt = 6;
inline constexpr double stackOffset = 8;
inline constexpr double cardPull = 24;
inline constexpr double sinkDepth = 10;
inline constexpr double peekHold = 6;
inline constexpr double deckOffset = 3;
inline constexpr double deckTilt = 1.5;
inline constexpr double deckDim = 0.06;
inline constexpr double dragThreshold = 3;
inline constexpr double dragEdge = 8;
inline constexpr double lineScroll = 24;
inline constexpr double rubberBand = 0.55;
inline constexpr double overscroll = 18;

// How long the pointer must rest on the hot zone before the shelf opens; never scaled.
double hoverDwell(const DisplayStyle& style, int milliseconds);
// Width of the unread-count badge: 24, 30 from 10 and 38 from 100.
double countBadgeWidth(int count);
double glowOpacity(GlowStrength strength, const Context& c = Context::current());
GlowLook glowLook(GlowStrength strength);
// The animation of a pulse step and the unscaled seconds to wait it out through a pause.
std::pair<Animation, double> pulseStep(PulseSchedule::Step step, const Context& c = Context::current());
// How much the drawn glow swells for a level above its rest level.
double swell(double level, double rest);
// Height of the band at the top the shelf view keeps clear: the notch's height, nothing for side pills.
double topBand(const DisplayLayout& layout);
// The sleep of a pause of `seconds`: seconds × scale in whole nanoseconds; negative or unreadable gives 0.
std::uint64_t pauseNanoseconds(double seconds, const Context& c = Context::current());

}  // namespace Motion

}  // namespace vireko
