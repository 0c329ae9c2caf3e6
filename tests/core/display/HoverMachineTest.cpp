// The hover machine's observations and decisions (dwell, grace, hot key, clicks) and the hover freeze.
#include "core/display/HoverFreeze.h"
#include "core/display/HoverMachine.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

using Phase = HoverMachine::Phase;
using Action = HoverMachine::Action;
using Reason = HoverMachine::Reason;
using Hot = std::optional<std::uint32_t>;

constexpr double grace = 0.2;

Phase closed()
{
    return Phase{};
}
Phase dwelling(std::uint32_t target, double since, double dwell)
{
    return Phase{Phase::Dwelling{target, since, dwell}};
}
Phase open(std::uint32_t target, Reason reason, bool entered, std::optional<double> outsideSince = {})
{
    return Phase{Phase::Open{target, reason, entered, outsideSince}};
}
Phase closing(std::uint32_t target, double until)
{
    return Phase{Phase::Closing{target, until}};
}

QString describe(const Phase& p)
{
    if (const auto* d = p.dwelling())
        return QStringLiteral("dwelling(%1, %2, %3)").arg(d->target).arg(d->since).arg(d->dwell);
    if (const auto* o = p.open()) {
        return QStringLiteral("open(%1, reason %2, entered %3, outside %4)")
            .arg(o->target)
            .arg(static_cast<int>(o->reason))
            .arg(o->entered)
            .arg(o->outsideSince ? QString::number(*o->outsideSince, 'g', 17) : QStringLiteral("-"));
    }
    if (const auto* c = p.closing())
        return QStringLiteral("closing(%1, %2)").arg(c->target).arg(c->until, 0, 'g', 17);
    return QStringLiteral("closed");
}

// One call on the machine and what it must answer and leave behind.
struct Step {
    enum class Op { pointer, hotkey, click, clickOutside, reset };
    Op op = Op::pointer;
    double now = 0;
    Hot hot;
    double dwell = 0;
    bool inside = false;
    double closeDuration = 0;
    Action action;
    Phase after;
    std::optional<double> deadline;
};

Step pointer(double now, Hot hot, double dwell, bool inside, double closeDuration, Action action, Phase after,
             std::optional<double> deadline = {})
{
    return Step{Step::Op::pointer, now, hot, dwell, inside, closeDuration, action, after, deadline};
}
Step call(Step::Op op, std::uint32_t target, Action action, Phase after, std::optional<double> deadline = {})
{
    return Step{op, 0, target, 0, false, 0, action, after, deadline};
}

// Open by hover on 7 at 9.0, out from 9.5, closing from 10.0 until 10.5.
QList<Step> closingUntil105()
{
    return {
        pointer(9.0, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
        pointer(9.5, {}, 0, false, 0.5, Action::none(), open(7, Reason::hover, true, 9.5), 9.5 + grace),
        pointer(10.0, {}, 0, false, 0.5, Action::close(), closing(7, 10.5)),
    };
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class HoverMachineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void observations_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        using Op = Step::Op;

        QTest::newRow("no dwell opens at once") << QList<Step>{
            pointer(1, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
        };
        QTest::newRow("nothing hot stays closed") << QList<Step>{
            pointer(1, {}, 0.12, true, 0.3, Action::none(), closed()),
        };
        QTest::newRow("dwell reached within the tolerance") << QList<Step>{
            pointer(100.0, 7, 0.12, false, 0, Action::none(), dwelling(7, 100.0, 0.12), 100.0 + 0.12),
            pointer(100.1199, 7, 0.12, false, 0, Action::none(), dwelling(7, 100.0, 0.12), 100.0 + 0.12),
            pointer(100.1199995, 7, 0.12, false, 0, Action::open(7), open(7, Reason::hover, true)),
        };
        QTest::newRow("dwell restarts on another display") << QList<Step>{
            pointer(100.0, 7, 0.12, false, 0, Action::none(), dwelling(7, 100.0, 0.12), 100.0 + 0.12),
            pointer(100.05, 9, 0.3, false, 0, Action::none(), dwelling(9, 100.05, 0.3), 100.05 + 0.3),
            // A later dwell on the same display does not count.
            pointer(100.1, 9, 0.01, false, 0, Action::none(), dwelling(9, 100.05, 0.3), 100.05 + 0.3),
            pointer(100.35, 9, 0.01, false, 0, Action::open(9), open(9, Reason::hover, true)),
        };
        QTest::newRow("dwelling then leaving") << QList<Step>{
            pointer(100.0, 7, 0.12, false, 0, Action::none(), dwelling(7, 100.0, 0.12), 100.0 + 0.12),
            pointer(100.05, {}, 0.12, false, 0, Action::none(), closed()),
        };
        QTest::newRow("grace runs out into closing") << QList<Step>{
            pointer(49.0, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            pointer(50.0, {}, 0, false, 0.32, Action::none(), open(7, Reason::hover, true, 50.0), 50.2),
            pointer(50.1, {}, 0, false, 0.32, Action::none(), open(7, Reason::hover, true, 50.0), 50.2),
            pointer(50.2, {}, 0, false, 0.32, Action::close(), closing(7, 50.2 + 0.32)),
        };
        QTest::newRow("grace without a close animation") << QList<Step>{
            pointer(49.0, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            pointer(50.0, {}, 0, false, 0, Action::none(), open(7, Reason::hover, true, 50.0), 50.2),
            pointer(50.2, {}, 0, false, 0, Action::close(), closed()),
        };
        QTest::newRow("coming back restarts the grace") << QList<Step>{
            pointer(49.0, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            pointer(50.0, {}, 0, false, 0.32, Action::none(), open(7, Reason::hover, true, 50.0), 50.2),
            pointer(50.1, {}, 0, true, 0.32, Action::none(), open(7, Reason::hover, true)),
            pointer(50.15, {}, 0, false, 0.32, Action::none(), open(7, Reason::hover, true, 50.15),
                    50.15 + grace),
            pointer(50.25, {}, 0, false, 0.32, Action::none(), open(7, Reason::hover, true, 50.15),
                    50.15 + grace),
            // The hot zone of the open display counts as inside.
            pointer(50.3, 7, 0.12, false, 0.32, Action::none(), open(7, Reason::hover, true)),
        };
        QTest::newRow("another display's hot zone counts as outside") << QList<Step>{
            pointer(9.0, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            pointer(10.0, 9, 0.12, false, 0.5, Action::none(), open(7, Reason::hover, true, 10.0),
                    10.0 + grace),
            pointer(10.2, 9, 0.12, false, 0.5, Action::close(), closing(7, 10.2 + 0.5)),
            // From the closing phase that hot zone starts a dwell on the other display.
            pointer(10.3, 9, 0.12, false, 0.5, Action::none(), dwelling(9, 10.3, 0.12), 10.3 + 0.12),
        };
        QTest::newRow("hot key shelf waits for the pointer") << QList<Step>{
            call(Op::hotkey, 7, Action::open(7), open(7, Reason::hotkey, false)),
            pointer(1, {}, 0, false, 0.3, Action::none(), open(7, Reason::hotkey, false)),
            pointer(5, 9, 0, false, 0.3, Action::none(), open(7, Reason::hotkey, false)),
            pointer(6, {}, 0, true, 0.3, Action::none(), open(7, Reason::hotkey, true)),
            pointer(7, {}, 0, false, 0.3, Action::none(), open(7, Reason::hotkey, true, 7.0), 7.0 + grace),
            pointer(7.2, {}, 0, false, 0.3, Action::close(), closing(7, 7.2 + 0.3)),
        };
        QTest::newRow("click shelf waits for the pointer") << QList<Step>{
            call(Op::click, 4, Action::open(4), open(4, Reason::click, false)),
            pointer(1, {}, 0, false, 0.3, Action::none(), open(4, Reason::click, false)),
            pointer(2, 4, 0.12, false, 0.3, Action::none(), open(4, Reason::click, true)),
            pointer(3, {}, 0, false, 0.3, Action::none(), open(4, Reason::click, true, 3.0), 3.0 + grace),
        };

        QList<Step> caught = closingUntil105();
        caught << pointer(10.4, {}, 0, true, 0.5, Action::open(7), open(7, Reason::hover, true));
        QTest::newRow("closing caught from inside") << caught;

        QList<Step> caughtOnZone = closingUntil105();
        caughtOnZone << pointer(10.4, 7, 0.12, false, 0.5, Action::open(7), open(7, Reason::hover, true));
        QTest::newRow("closing caught on the hot zone") << caughtOnZone;

        QList<Step> other = closingUntil105();
        other << pointer(10.4, 9, 0.12, false, 0.5, Action::none(), dwelling(9, 10.4, 0.12), 10.4 + 0.12);
        QTest::newRow("closing, another display dwells") << other;

        QList<Step> otherAtOnce = closingUntil105();
        otherAtOnce << pointer(10.4, 9, 0, false, 0.5, Action::open(9), open(9, Reason::hover, true));
        QTest::newRow("closing, another display opens at once") << otherAtOnce;

        QList<Step> runsOut = closingUntil105();
        runsOut << pointer(10.4, {}, 0, false, 0.5, Action::none(), closing(7, 10.5))
                << pointer(10.6, {}, 0, false, 0.5, Action::none(), closed());
        QTest::newRow("closing runs out") << runsOut;

        // At exactly its end time the animation is over: nothing catches it and nothing keeps it.
        QList<Step> atEnd = closingUntil105();
        atEnd << pointer(10.5, {}, 0, true, 0.5, Action::none(), closed());
        QTest::newRow("closing at exactly its end, pointer inside") << atEnd;
        QList<Step> atEndIdle = closingUntil105();
        atEndIdle << pointer(10.5, {}, 0, false, 0.5, Action::none(), closed());
        QTest::newRow("closing at exactly its end, pointer away") << atEndIdle;

        // After the animation the drawer cannot be caught: inside counts for nothing, the hot zone dwells.
        QList<Step> late = closingUntil105();
        late << pointer(10.6, 7, 0.12, true, 0.5, Action::none(), dwelling(7, 10.6, 0.12), 10.6 + 0.12);
        QTest::newRow("closing over, back on the hot zone") << late;

        QList<Step> hotkeys = closingUntil105();
        hotkeys << call(Op::hotkey, 9, Action::open(9), open(9, Reason::hotkey, false))
                << call(Op::hotkey, 9, Action::close(), closed());
        QTest::newRow("hot key from closing, then again") << hotkeys;

        QTest::newRow("hot key while open elsewhere closes") << QList<Step>{
            pointer(1, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            call(Op::hotkey, 9, Action::close(), closed()),
        };
        QTest::newRow("hot key while dwelling") << QList<Step>{
            pointer(1, 7, 0.5, false, 0, Action::none(), dwelling(7, 1, 0.5), 1.5),
            call(Op::hotkey, 3, Action::open(3), open(3, Reason::hotkey, false)),
        };
        QTest::newRow("clicks on the peek cards") << QList<Step>{
            pointer(1, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            call(Op::click, 7, Action::none(), open(7, Reason::hover, true)),
            call(Op::click, 9, Action::open(9), open(9, Reason::click, false)),
        };
        QList<Step> outside = closingUntil105();
        outside << call(Op::clickOutside, 0, Action::none(), closing(7, 10.5))
                << pointer(10.6, 7, 0.12, false, 0, Action::none(), dwelling(7, 10.6, 0.12), 10.6 + 0.12)
                << call(Op::clickOutside, 0, Action::none(), dwelling(7, 10.6, 0.12), 10.6 + 0.12)
                << call(Op::hotkey, 7, Action::open(7), open(7, Reason::hotkey, false))
                << call(Op::clickOutside, 0, Action::close(), closed());
        QTest::newRow("clicks outside") << outside;

        QTest::newRow("reset") << QList<Step>{
            pointer(1, 7, 0, false, 0, Action::open(7), open(7, Reason::hover, true)),
            pointer(2, {}, 0, false, 0, Action::none(), open(7, Reason::hover, true, 2.0), 2.0 + grace),
            call(Op::reset, 0, Action::none(), closed()),
        };
    }
    void observations()
    {
        QFETCH(QList<Step>, steps);
        HoverMachine m(grace);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            Action action;
            switch (s.op) {
                case Step::Op::pointer:
                    action = m.pointer(s.now, s.hot, s.dwell, s.inside, s.closeDuration);
                    break;
                case Step::Op::hotkey:
                    action = m.hotkey(*s.hot);
                    break;
                case Step::Op::click:
                    action = m.click(*s.hot);
                    break;
                case Step::Op::clickOutside:
                    action = m.clickOutside();
                    break;
                case Step::Op::reset:
                    m.reset();
                    break;
            }
            const QByteArray where = QStringLiteral("step %1: got %2, expected %3")
                                         .arg(i)
                                         .arg(describe(m.phase()), describe(s.after))
                                         .toUtf8();
            QVERIFY2(action == s.action, where.constData());
            QVERIFY2(m.phase() == s.after, where.constData());
            QVERIFY2(m.deadline() == s.deadline, where.constData());
            const auto* o = s.after.open();
            QCOMPARE(m.openTarget(), o ? std::optional(o->target) : std::nullopt);
        }
    }

    void closingRemaining()
    {
        HoverMachine m(grace);
        for (const Step& s : closingUntil105())
            m.pointer(s.now, s.hot, s.dwell, s.inside, s.closeDuration);
        QCOMPARE(m.closing(10.25), std::optional(HoverMachine::Closing{7, 0.25}));
        QVERIFY(!m.closing(10.5));
        QVERIFY(!m.closing(11));
        QVERIFY(!m.openTarget());
        QVERIFY(!HoverMachine(grace).closing(0));
    }

    void freeze()
    {
        HoverFreeze f;
        QVERIFY(!f.isFrozen());
        f.moved(Point{1, 1});
        QVERIFY(!f.isFrozen());
        f.scrolled(Point{10, 10});
        f.scrolled(Point{20, 20});
        QVERIFY(f.isFrozen());
        // The first point is kept: (20, 20) is a move away from it.
        f.moved(Point{10, 10});
        QVERIFY(f.isFrozen());
        f.moved(Point{10, 10.5});
        QVERIFY(!f.isFrozen());

        f.scrolled(Point{20, 20});
        f.moved(Point{20.5, 20});
        QVERIFY(!f.isFrozen());
        f.scrolled(Point{3, 4});
        f.reset();
        QVERIFY(!f.isFrozen());
        QVERIFY(f == HoverFreeze());
    }
};

VIREKO_TEST(HoverMachineTest)
#include "HoverMachineTest.moc"
