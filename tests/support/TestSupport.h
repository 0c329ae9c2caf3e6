// Small helpers shared by the tests: files in temporary folders, fixture paths.
#pragma once

#include <QByteArray>
#include <QString>

namespace vireko::test {

// Writes bytes to a file, making its folders; fails the process loudly when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
#ifdef VIREKO_TEST_DIR
// A file in the fixtures folder beside the calling test's sources.
inline QString fixture(const QString& name)
{
    return QStringLiteral(VIREKO_TEST_DIR "/fixtures/") + name;
}
#endif

}  // namespace vireko::test
