// Runs every registered test class of this executable; VIREKO_TEST_ONLY=Name runs one class.
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#ifdef VIREKO_TEST_GUI
#include <QApplication>
#endif
#include <QtTest>
#include <cstdio>

namespace vireko::test {

std::vector<RegisteredTest>& registry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

int registerTest(const char* name, std::function<std::unique_ptr<QObject>()> make)
{
    registry().push_back({name, std::move(make)});
    return static_cast<int>(registry().size());
}

}  // namespace vireko::test

int main(int argc, char** argv)
{
#ifdef VIREKO_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    const QByteArray only = qgetenv("VIREKO_TEST_ONLY");
    int failed = 0;
    int ran = 0;
    for (const auto& test : vireko::test::registry()) {
        if (!only.isEmpty() && only != test.name) continue;
        auto object = test.make();
        failed += QTest::qExec(object.get(), argc, argv) != 0 ? 1 : 0;
        ++ran;
    }
    std::printf("%d test classes, %d failed\n", ran, failed);
    return failed == 0 && ran > 0 ? 0 : 1;
}
