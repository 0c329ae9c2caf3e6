// The preview window's choice of renderer, and the bounded reads of text files.
#include "core/preview/PreviewKind.h"
#include "core/preview/TextChunk.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

Q_DECLARE_METATYPE(vireko::PreviewKind)

class PreviewKindTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PreviewKind>("expected");
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        QTest::newRow("png") << "a.png" << png << PreviewKind::image;
        QTest::newRow("png without a suffix") << "picture" << png << PreviewKind::image;
        QTest::newRow("gif") << "a.gif" << QByteArray("GIF89a") << PreviewKind::image;
        QTest::newRow("svg") << "a.svg" << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>")
                             << PreviewKind::svg;
        QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF-1.4\n") << PreviewKind::pdf;
        QTest::newRow("markdown") << "README.md" << QByteArray("# Hi\n") << PreviewKind::markdown;
        QTest::newRow("plain text") << "notes.txt" << QByteArray("hello\n") << PreviewKind::text;
        QTest::newRow("json") << "data.json" << QByteArray("{}") << PreviewKind::code;
        QTest::newRow("csv") << "table.csv" << QByteArray("a,b\n1,2\n") << PreviewKind::code;
        QTest::newRow("source") << "main.cpp" << QByteArray("int main() {}\n") << PreviewKind::code;
        QTest::newRow("makefile") << "Makefile" << QByteArray("all:\n") << PreviewKind::code;
        QTest::newRow("html") << "page.html" << QByteArray("<html></html>") << PreviewKind::html;
        QTest::newRow("mp4") << "clip.mp4" << QByteArray(16, '\0') << PreviewKind::video;
        QTest::newRow("wav") << "beep.wav" << QByteArray("RIFF\0\0\0\0WAVE", 12) << PreviewKind::audio;
        QTest::newRow("binary") << "blob.bin"
                                << QByteArray(
                                       "\x7f"
                                       "ELF\x02\x01\x01\0\0\0",
                                       10)
                                << PreviewKind::other;
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(PreviewKind, expected);
        QCOMPARE(previewKind(QUrl::fromLocalFile(write(name, bytes))), expected);
    }

    void remoteAddresses()
    {
        QCOMPARE(previewKind(QUrl("https://example.com/a.png")), PreviewKind::remote);
        QVERIFY(opensInBrowser(QUrl("https://example.com/artifact")));
        QVERIFY(!opensInBrowser(QUrl("http://example.com/artifact")));
        QVERIFY(!opensInBrowser(QUrl("file:///etc/passwd")));
        QVERIFY(!opensInBrowser(QUrl("javascript:alert(1)")));
        QVERIFY(!opensInBrowser(QUrl("https:///nohost")));
    }

    void chunks()
    {
        // "é" is two bytes: a piece of 5 bytes would split the third one.
        const QString path = write("log.txt", QStringLiteral("abéé\nz").toUtf8());
        const TextChunk first = readTextChunk(path, 0, 5);
        QCOMPARE(first.text, QStringLiteral("abé"));
        QCOMPARE(first.next, 4);
        QVERIFY(!first.atEnd);
        const TextChunk second = readTextChunk(path, first.next, 5);
        QCOMPARE(second.text, QStringLiteral("é\nz"));
        QVERIFY(second.atEnd);
        QCOMPARE(second.next, 8);
        QVERIFY(readTextChunk(dir_.filePath("missing"), 0, 10).failed);
    }

    void largeFileReadInPieces()
    {
        const QByteArray line = "0123456789abcdef\n";
        QByteArray big;
        for (int i = 0; i < 20000; ++i)
            big += line;
        const QString path = write("big.log", big);
        const TextChunk chunk = readTextChunk(path, 0, 64 * 1024);
        QCOMPARE(chunk.text.size(), 64 * 1024);
        QVERIFY(!chunk.atEnd);
        std::int64_t offset = 0;
        int pieces = 0;
        QString all;
        TextChunk c;
        do {
            c = readTextChunk(path, offset, 64 * 1024);
            QVERIFY(!c.failed);
            all += c.text;
            offset = c.next;
            ++pieces;
        } while (!c.atEnd);
        QCOMPARE(all.toUtf8(), big);
        // 340000 bytes in pieces of 65536.
        QCOMPARE(pieces, 6);
    }
};

VIREKO_TEST(PreviewKindTest)
#include "PreviewKindTest.moc"
