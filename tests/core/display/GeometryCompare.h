// Readable failure messages and tolerant comparison for points, sizes and rectangles in the tests.
#pragma once

#include "core/display/Geometry.h"

#include <QMetaType>
#include <QString>
#include <QtTest>
#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(vireko::Point)
Q_DECLARE_METATYPE(vireko::Size)
Q_DECLARE_METATYPE(vireko::Rect)
Q_DECLARE_METATYPE(std::optional<vireko::Rect>)

namespace vireko {

inline char* toString(const Point& p)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12));
}

inline char* toString(const Size& s)
{
    return QTest::toString(QStringLiteral("%1 × %2").arg(s.width, 0, 'g', 12).arg(s.height, 0, 'g', 12));
}

inline char* toString(const Rect& r)
{
    if (r.isNull()) return QTest::toString(QStringLiteral("null"));
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)")
                               .arg(r.origin.x, 0, 'g', 12)
                               .arg(r.origin.y, 0, 'g', 12)
                               .arg(r.size.width, 0, 'g', 12)
                               .arg(r.size.height, 0, 'g', 12));
}

namespace test {

inline bool near(double a, double b, double tolerance = 1e-9)
{
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::abs(a - b) <= tolerance * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

inline bool near(const Point& a, const Point& b, double tolerance = 1e-9)
{
    return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance);
}

inline bool near(const Size& a, const Size& b, double tolerance = 1e-9)
{
    return near(a.width, b.width, tolerance) && near(a.height, b.height, tolerance);
}

inline bool near(const Rect& a, const Rect& b, double tolerance = 1e-9)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return near(a.origin, b.origin, tolerance) && near(a.size, b.size, tolerance);
}

}  // namespace test
}  // namespace vireko

// Compares two values with the tolerance of test::near and prints both on failure.
#define VIREKO_COMPARE_NEAR(actual, expected)                                                             \
    do {                                                                                                  \
        const auto viActual = (actual);                                                                   \
        const auto viExpected = (expected);                                                               \
        if (!::vireko::test::near(viActual, viExpected)) {                                                \
            using namespace ::vireko;                                                                     \
            using QTest::toString;                                                                        \
            char* viA = toString(viActual);                                                               \
            char* viE = toString(viExpected);                                                             \
            const QByteArray viMessage = QByteArray("Values differ\n   Actual   (" #actual "): ") + viA + \
                                         "\n   Expected (" #expected "): " + viE;                         \
            delete[] viA;                                                                                 \
            delete[] viE;                                                                                 \
            QFAIL(viMessage.constData());                                                                 \
        }                                                                                                 \
    } while (false)
