// Registration of Qt Test classes so that one executable per test folder runs all of them.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace vireko::test {

struct RegisteredTest {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<RegisteredTest>& registry();
int registerTest(const char* name, std::function<std::unique_ptr<QObject>()> make);

}  // namespace vireko::test

// Put after the class definition in its .cpp file.
#define VIREKO_TEST(Class)                                      \
    [[maybe_unused]] static const int viRekoRegistered##Class = \
        ::vireko::test::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); });
