// Motion tokens: the motion scale from the environment, scaled animations, the reduce-motion variants asked
// for at every build, durations, the glow look, the pulse schedule and the small helpers.
#include "core/motion/Motion.h"
#include "core/motion/PulseSchedule.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <functional>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

struct Token {
    const char* name;
    std::function<Animation(const Motion::Context&)> build;
    // At scale 2 with reduce motion off.
    Animation normal;
    bool hasReducedVariant;
};

const std::vector<Token>& tokens()
{
    using namespace Motion;
    static const std::vector<Token> all = {
        {"open notch", [](const Context& c) { return open(DisplayStyle::notch(), c); },
         Animation::makeSpring(0.9, 1.0), true},
        {"open no style", [](const Context& c) { return open(std::nullopt, c); },
         Animation::makeSpring(0.9, 1.0), true},
        {"open pill", [](const Context& c) { return open(DisplayStyle::pill(PillSide::left), c); },
         Animation::makeSpring(0.84, 1.0), true},
        {"open hover notch", [](const Context& c) { return open(DisplayStyle::hoverNotch(), c); },
         Animation::makeSpring(0.84, 1.0), true},
        {"close notch", [](const Context& c) { return close(DisplayStyle::notch(), c); },
         Animation::makeSpring(0.64, 1.0), true},
        {"close pill", [](const Context& c) { return close(DisplayStyle::pill(PillSide::bottom), c); },
         Animation::makeSpring(0.9, 1.0), true},
        {"welcomeSpring", welcomeSpring, Animation::makeSpring(0.6, 0.85), true},
        {"softSpring", softSpring, Animation::makeSpring(0.9, 0.8), true},
        {"springTap", springTap, Animation::makeSpring(0.9, 0.8), true},
        {"fadeOut", fadeOut, Animation::easeOut(0.6), true},
        {"press down", [](const Context& c) { return press(true, c); }, Animation::easeOut(0.2), false},
        {"press up", [](const Context& c) { return press(false, c); }, Animation::makeSpring(0.5, 1.0),
         false},
        {"styleLeaveAnimation", styleLeaveAnimation, Animation::easeIn(0.56), true},
        {"pulseRiseAnimation", pulseRiseAnimation, Animation::easeOut(0.72), false},
        {"pulseFallAnimation", pulseFallAnimation, Animation::easeInOut(0.96), false},
        {"breathe", breathe, Animation::easeInOut(1.44), false},
        {"flashOut", flashOut, Animation::easeOut(0.6), false},
        {"settle", settle, Animation::makeSpring(0.8, 0.8), true},
        {"previewMove", previewMove, Animation::easeInOut(1.0), false},
        {"reveal", reveal, Animation::easeInOut(0.36), true},
        {"filter", filter, Animation::easeInOut(0.36), false},
        {"compareOpen", compareOpen, Animation::timing(TimingCurve(0.165, 0.84, 0.44, 1.0), 0.5), true},
        {"compareClose", compareClose, Animation::timing(TimingCurve(0.215, 0.61, 0.355, 1.0), 0.34), true},
        {"compareMode", compareMode, Animation::easeOut(0.3), true},
        {"compareChromeIn", compareChromeIn, Animation::easeOut(0.24).delayed(0.12), true},
        {"compareChromeFast", compareChromeFast, Animation::easeOut(0.12), true},
        {"foldSpring", foldSpring, Animation::makeSpring(0.7, 0.85), true},
        {"foldSpring2", foldSpring2, Animation::makeSpring(0.7, 0.85), true},
        {"fold animated", [](const Context& c) { return fold(true, c); }, Animation::makeSpring(0.7, 0.85),
         true},
        {"quick", [](const Context& c) { return quick(TimingCurve::easeInOut(), c); },
         Animation::easeInOut(0.24), false},
        {"tipFade", tipFade, Animation::easeOut(0.24), false},
        {"deal", deal, Animation::makeSpring(0.5, 1.0), true},
        {"itemChange", itemChange, Animation::makeSpring(0.56, 1.0), true},
    };
    return all;
}

bool same(const Animation& a, const Animation& b)
{
    auto near = [](double x, double y) { return std::abs(x - y) < 1e-12; };
    return a.kind == b.kind && a.curve == b.curve && near(a.duration, b.duration) && near(a.delay, b.delay) &&
           near(a.spring.response, b.spring.response) && a.spring.dampingFraction == b.spring.dampingFraction;
}

// Installs fixed settings for the life of a test.
struct InstalledSettings {
    FixedSystemSettings settings;
    InstalledSettings() { Motion::setSystemSettings(&settings); }
    ~InstalledSettings() { Motion::setSystemSettings(nullptr); }
};

}  // namespace

class MotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scale_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        QTest::newRow("unset") << QString() << false << 1.0;
        QTest::newRow("empty") << QString() << true << 1.0;
        QTest::newRow("blanks") << u"   "_s << true << 1.0;
        QTest::newRow("0.5") << u"0.5"_s << true << 0.5;
        QTest::newRow("20") << u"20"_s << true << 20.0;
        QTest::newRow("0.05") << u"0.05"_s << true << 0.05;
        QTest::newRow("2 with spaces") << u" 2 "_s << true << 2.0;
        QTest::newRow("inf") << u"inf"_s << true << 1.0;
        QTest::newRow("-inf") << u"-inf"_s << true << 1.0;
        QTest::newRow("nan") << u"nan"_s << true << 1.0;
        QTest::newRow("21 not clamped") << u"21"_s << true << 1.0;
        QTest::newRow("25") << u"25"_s << true << 1.0;
        QTest::newRow("0.01 not clamped") << u"0.01"_s << true << 1.0;
        QTest::newRow("0") << u"0"_s << true << 1.0;
        QTest::newRow("word") << u"slow"_s << true << 1.0;
    }
    void scale()
    {
        QFETCH(QString, value);
        QFETCH(bool, present);
        QFETCH(double, expected);
        Env::Environment env;
        if (present) env.insert(u"VIREKO_MOTION_SCALE"_s, value);
        QCOMPARE(Motion::scaleFrom(env), expected);
    }

    void scaleOfThisProcess()
    {
        QCOMPARE(Motion::scale(), Motion::scaleFrom(Env::process()));
        QCOMPARE(Motion::Context::current().scale, Motion::scale());
    }

    void tokensScaled_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < tokens().size(); ++i)
            QTest::newRow(tokens()[i].name) << int(i);
    }
    void tokensScaled()
    {
        QFETCH(int, index);
        const Token& token = tokens()[size_t(index)];
        const Animation normal = token.build({2.0, false, false});
        QVERIFY(same(normal, token.normal));
        const Animation reduced = token.build({2.0, true, false});
        // Every token with a variant turns into the same short ease-out; the others stay as they are.
        QVERIFY(same(reduced, token.hasReducedVariant ? Animation::easeOut(0.4) : token.normal));
    }

    void noAnimationStaysNone()
    {
        QCOMPARE(Motion::fold(false, {1.0, false, false}), Animation::none());
        QCOMPARE(Motion::fold(false, {1.0, true, false}), Animation::none());
    }

    void reduceMotionAskedAtEveryBuild()
    {
        InstalledSettings installed;
        const Animation before = Motion::close(DisplayStyle::notch());
        QCOMPARE(before.kind, Animation::Kind::spring);
        installed.settings.setReduceMotion(true);
        QVERIFY(Motion::reduceMotion());
        const Animation after = Motion::close(DisplayStyle::notch());
        QVERIFY(same(after, Animation::easeOut(0.2 * Motion::scale())));
        QCOMPARE(Motion::closeDuration(DisplayStyle::pill(PillSide::left)), 0.2 * Motion::scale());
        QVERIFY(same(Motion::breathe(), Animation::easeInOut(0.72 * Motion::scale())));
        installed.settings.setReduceMotion(false);
        QCOMPARE(Motion::close(DisplayStyle::notch()), before);

        installed.settings.setIncreaseContrast(true);
        QCOMPARE(Motion::glowOpacity(GlowStrength::subtle), 1.0);
        installed.settings.setIncreaseContrast(false);
        QCOMPARE(Motion::glowOpacity(GlowStrength::subtle), 0.6);
    }

    void withoutSettingsEverythingIsOff()
    {
        Motion::setSystemSettings(nullptr);
        QVERIFY(!Motion::reduceMotion());
        QVERIFY(!Motion::increaseContrast());
    }

    void durations()
    {
        const Motion::Context two{2.0, false, false};
        const Motion::Context reduced{2.0, true, false};
        QCOMPARE(Motion::closeDuration(DisplayStyle::notch(), two), 0.64);
        QCOMPARE(Motion::closeDuration(std::nullopt, two), 0.64);
        QCOMPARE(Motion::closeDuration(DisplayStyle::hoverNotch(), two), 0.9);
        QCOMPARE(Motion::closeDuration(DisplayStyle::notch(), reduced), 0.4);
        QCOMPARE(Motion::panelOut(two), 0.4);
        QCOMPARE(Motion::panelIn(two), 0.6);
        QCOMPARE(Motion::compareSettle(two), 0.5);
        QCOMPARE(Motion::compareSettle(reduced), 0.4);
        QCOMPARE(Motion::compareCloseDuration(two), 0.34);
        QCOMPARE(Motion::compareCloseDuration(reduced), 0.4);
        QCOMPARE(Motion::compareOpenDelay(reduced), 0.1);
        QCOMPARE(Motion::compareSettleDelay(two), 0.2);
        QCOMPARE(Motion::deckSpread(two), 0.7);
        QCOMPARE(Motion::deckSpread(reduced), 0.4);
        QCOMPARE(Motion::tipDelay(two), 1.0);
        QCOMPARE(Motion::dragTipDelay(two), 1.0);
        QCOMPARE(Motion::tipQuickDelay(two), 0.48);
        QCOMPARE(Motion::tipWarm(two), 1.52);
        // The style change waits (0.28 + 0.06) × scale before the new style applies.
        QCOMPARE(Motion::styleLeave + Motion::styleGap, 0.34);
        QCOMPARE(Motion::frame, 1.0 / 60);
    }

    void pauses()
    {
        QCOMPARE(Motion::pauseNanoseconds(0.5, {2.0, false, false}), quint64(1000000000));
        QCOMPARE(Motion::pauseNanoseconds(0.5, {1.0, true, false}),
                 quint64(500000000));  // reduce motion: same
        QCOMPARE(Motion::pauseNanoseconds(0, {1.0, false, false}), quint64(0));
        QCOMPARE(Motion::pauseNanoseconds(-1, {1.0, false, false}), quint64(0));
        QCOMPARE(Motion::pauseNanoseconds(std::nan(""), {1.0, false, false}), quint64(0));
        QCOMPARE(Motion::pauseNanoseconds(1e300, {1.0, false, false}), UINT64_MAX);
    }

    void transitions()
    {
        QCOMPARE(Motion::slideIn({1.0, false, false}), (Transition{true, -12}));
        QCOMPARE(Motion::slideIn({1.0, true, false}), (Transition{true, 0}));
        QCOMPARE(Motion::slide(true, {1.0, false, false}), (Transition{true, -8}));
        QCOMPARE(Motion::slide(false, {1.0, false, false}), (Transition{true, 8}));
        QCOMPARE(Motion::slide(false, {1.0, true, false}), (Transition{true, 0}));
    }

    void hoverDwell()
    {
        QCOMPARE(Motion::hoverDwell(DisplayStyle::notch(), 120), 0.12);
        QCOMPARE(Motion::hoverDwell(DisplayStyle::hoverNotch(), 120), 0.2);
        QCOMPARE(Motion::hoverDwell(DisplayStyle::pill(PillSide::bottom), 120), 0.35);
        QCOMPARE(Motion::hoverDwell(DisplayStyle::notch(), 600), 0.6);
        QVERIFY(std::abs(Motion::hoverDwell(DisplayStyle::hoverNotch(), 600) - 0.68) < 1e-12);
        QCOMPARE(Motion::hoverDwell(DisplayStyle::pill(PillSide::left), 600), 0.75);
    }

    void badgesAndGlow()
    {
        QCOMPARE(Motion::countBadgeWidth(0), 24.0);
        QCOMPARE(Motion::countBadgeWidth(9), 24.0);
        QCOMPARE(Motion::countBadgeWidth(10), 30.0);
        QCOMPARE(Motion::countBadgeWidth(99), 30.0);
        QCOMPARE(Motion::countBadgeWidth(100), 38.0);

        const Motion::Context plain{1.0, false, false};
        QCOMPARE(Motion::glowOpacity(GlowStrength::subtle, plain), 0.6);
        QCOMPARE(Motion::glowOpacity(GlowStrength::balanced, plain), 0.75);
        QCOMPARE(Motion::glowOpacity(GlowStrength::strong, plain), 0.85);
        for (GlowStrength s : allGlowStrengths)
            QCOMPARE(Motion::glowOpacity(s, {1.0, false, true}), 1.0);
        QCOMPARE(Motion::glowLook(GlowStrength::subtle), (Motion::GlowLook{12, 28}));
        QCOMPARE(Motion::glowLook(GlowStrength::balanced), (Motion::GlowLook{16, 28}));
        QCOMPARE(Motion::glowLook(GlowStrength::strong), (Motion::GlowLook{22, 40}));

        QCOMPARE(Motion::swell(0.5, 1.0), 1.0);
        QCOMPARE(Motion::swell(1.0, 0.999), 1.0);
        QCOMPARE(Motion::swell(1.0, 0.5), 1.35);
        QCOMPARE(Motion::swell(0.75, 0.5), 1.175);
        QCOMPARE(Motion::swell(0.5, 0.5), 1.0);
        QCOMPARE(Motion::swell(0.2, 0.5), 1.0);
    }

    void pulseSchedule()
    {
        using PulseSchedule::Step;
        QCOMPARE(PulseSchedule::steps(0), (std::vector<Step>{Step::up, Step::down}));
        QCOMPARE(PulseSchedule::steps(-3), (std::vector<Step>{Step::up, Step::down}));
        QCOMPARE(PulseSchedule::steps(1), (std::vector<Step>{Step::up, Step::down}));
        QCOMPARE(PulseSchedule::steps(3),
                 (std::vector<Step>{Step::up, Step::down, Step::up, Step::down, Step::up, Step::down}));
        QCOMPARE(PulseSchedule::level(Step::up, 0.75), 1.0);
        QCOMPARE(PulseSchedule::level(Step::down, 0.75), 0.75);

        // The animations scale; the seconds to wait are unscaled because the pause scales them.
        const auto up = Motion::pulseStep(Step::up, {2.0, false, false});
        QVERIFY(same(up.first, Animation::easeOut(0.72)));
        QCOMPARE(up.second, 0.36);
        const auto down = Motion::pulseStep(Step::down, {2.0, true, false});
        QVERIFY(same(down.first, Animation::easeInOut(0.96)));  // no reduce-motion variant
        QCOMPARE(down.second, 0.48);
    }

    void topBand()
    {
        const Rect screen(0, 0, 1512, 982);
        QCOMPARE(Motion::topBand(
                     DisplayLayout(DisplayStyle::notch(), screen, std::nullopt, Rect(660, 950, 192, 38))),
                 38.0);
        QCOMPARE(Motion::topBand(DisplayLayout(DisplayStyle::hoverNotch(), screen)), 32.0);
        QCOMPARE(Motion::topBand(DisplayLayout(DisplayStyle::pill(PillSide::bottom), screen)), 32.0);
        QCOMPARE(Motion::topBand(DisplayLayout(DisplayStyle::pill(PillSide::left), screen)), 0.0);
        QCOMPARE(Motion::topBand(DisplayLayout(DisplayStyle::pill(PillSide::right), screen)), 0.0);
        QCOMPARE(Motion::pillLine, (Size{48, 4}));
        QCOMPARE(Motion::fadeWindow.upper, 0.1);
    }
};

VIREKO_TEST(MotionTest)
#include "MotionTest.moc"
