// Dates turned into calendar times, including the out-of-range values a damaged record can hold.
#include "core/model/Date.h"
#include "core/model/Session.h"
#include "tests/support/TestRegistry.h"

#include <QTimeZone>
#include <QtTest>
#include <limits>

using namespace vireko;
using namespace Qt::StringLiterals;

// Checks that seconds counted from the start of 2001 become UTC times in milliseconds since 1970,
// and that extreme values are clamped instead of overflowing. A table drives the conversion, and a
// separate test passes such a value on to a session's text.
class DateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toDateTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("msSinceEpoch");
        constexpr double inf = std::numeric_limits<double>::infinity();
        const auto limit = static_cast<qint64>(Date::dateTimeLimitMs);
        QTest::newRow("reference date") << 0.0 << true << qint64(978307200000);
        // 1.2345 s is 1234.5 ms, and the half is dropped.
        QTest::newRow("milliseconds floored") << 1.2345 << true << qint64(978307201234);
        // 978307200 - 978307201.5 = -1.5 s, so times before 1970 come out negative.
        QTest::newRow("before 1970") << -978307201.5 << true << qint64(-1500);
        QTest::newRow("far future") << 1e300 << true << limit;
        QTest::newRow("far past") << -1e300 << true << -limit;
        QTest::newRow("infinity") << inf << true << limit;
        QTest::newRow("minus infinity") << -inf << true << -limit;
        // Infinity has a direction and can be clamped, but NaN has none, so it gives an invalid
        // time.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
    }

    void toDateTime()
    {
        QFETCH(double, seconds);
        QFETCH(bool, valid);
        QFETCH(qint64, msSinceEpoch);
        const QDateTime at = Date(seconds).toDateTime();
        QCOMPARE(at.isValid(), valid);
        // An invalid time has no milliseconds worth comparing.
        if (!valid) return;
        QCOMPARE(at.toMSecsSinceEpoch(), msSinceEpoch);
        QCOMPARE(at.timeSpec(), Qt::UTC);
    }

    // A session read from a damaged index still gives its texts.
    void sessionStartedAtTheFarEnd()
    {
        // The start lies far past the limit, yet the text must not be empty.
        Session session(u"s"_s, u"-p"_s, {}, {}, Date(1e300), Date(0));
        const QString text = session.startText(Date(0), QTimeZone::utc());
        QVERIFY(!text.isEmpty());
    }
};

VIREKO_TEST(DateTest)
#include "DateTest.moc"
