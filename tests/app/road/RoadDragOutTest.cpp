// Dragging a tile out of the open drawer onto a drop target of the test's own (a second program on the
// same X server): the target receives the item's stored file as its URI list (a link file in the store for
// an item that only has an address), and the shelf reports the drag-out while the drag runs and not after.
#include "core/model/UserDefaults.h"
#include "tests/app/road/RoadRig.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QUrl>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const QString dropTarget = QStringLiteral(VIREKO_BINARY_DIR "/vireko-drop-target");

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

// Reads the target's lines until one starts with `prefix` or `seconds` pass; every line read so far.
bool readUntil(QProcess& target, const QByteArray& prefix, QList<QByteArray>& lines, double seconds = 30)
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        while (target.canReadLine()) {
            const QByteArray line = target.readLine().trimmed();
            lines.append(line);
            if (line.startsWith(prefix)) return true;
        }
        if (target.state() == QProcess::NotRunning && !target.canReadLine()) return false;
        target.waitForReadyRead(100);
    }
    return false;
}

// A transcript line of the agent's that reports a published artifact at `url`.
QByteArray artifactLine(const QString& id, const QString& url, const QString& title)
{
    return uR"({"type":"user","sessionId":"session-2","cwd":"/work/app","timestamp":"2026-12-27T08:00:00Z",)"
           uR"("message":{"content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]},)"
           uR"("toolUseResult":{"artifact_id":"%1","url":"%2","title":"%3"}})"_s.arg(id, url, title)
               .toUtf8() +
           '\n';
}

}  // namespace

class RoadDragOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tileDropsItsFileOnAnotherProgram_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("steps");
        QTest::newRow("stored image") << false << u"rail"_s << 24;
        QTest::newRow("published artifact") << true << u"rail"_s << 24;
        // Out of the turn stacks' strip in one long jump: the pointer is over the other program before the
        // drag has begun.
        QTest::newRow("strip card, pulled out fast") << false << u"stacks"_s << 1;
    }

    void tileDropsItsFileOnAnotherProgram()
    {
        QFETCH(bool, remote);
        QFETCH(QString, layout);
        QFETCH(int, steps);
        test::RoadRig rig;
        QVERIFY(QDir().mkpath(QFileInfo(rig.home().defaultsPath()).path()));
        QVERIFY(UserDefaults(rig.home().defaultsPath()).set(u"layout"_s, DefaultsValue(layout)));
        VIREKO_ROAD_START(rig);
        const QByteArray png = test::makePng(64, 64, 11);
        const QString address = u"https://claude.ai/public/artifacts/a1"_s;
        QString id;
        if (remote) {
            const QString dir = rig.home().home() + u"/.claude/projects/-work-app"_s;
            QVERIFY(QDir().mkpath(dir));
            test::writeFile(dir + u"/session-2.jsonl"_s, artifactLine(u"a1"_s, address, u"Chart"_s));
            QVERIFY(rig.waitFor([&](const QJsonObject& s) {
                return s.value(u"items"_s).toVariant().toStringList().contains(u"Artifact:a1"_s);
            }));
            id = u"Artifact:a1"_s;
        } else {
            id = rig.addImage(u"dragged.png"_s, 64, 11);
        }
        QVERIFY(!id.isEmpty());
        QVERIFY(rig.openByHover());
        // The tile where it rests once the drawer has grown: the same frame twice in a row.
        QRect tile, last;
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            last = std::exchange(tile, rectOf(s.value(u"tileFrames"_s).toObject().value(id)));
            return !tile.isEmpty() && tile == last;
        }));

        // The target sits low on the screen, clear of the drawer.
        const QRect targetRect(80, 560, 320, 180);
        QProcess target;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, QString::fromUtf8(rig.server().display()));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        target.setProcessEnvironment(env);
        target.start(dropTarget, {QString::number(targetRect.x()), QString::number(targetRect.y()),
                                  QString::number(targetRect.width()), QString::number(targetRect.height())});
        QVERIFY2(target.waitForStarted(30000), qPrintable(target.errorString()));
        QList<QByteArray> lines;
        QVERIFY2(readUntil(target, "ready", lines), lines.join('\n').constData());

        // Press on the tile and pull it out in small steps, as a hand does.
        const QPoint from = tile.center();
        const QPoint to = targetRect.center();
        rig.press(from.x(), from.y());
        for (int i = 1; i <= steps; ++i) {
            rig.moveTo(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
            QTest::qWait(15);
        }
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return s.value(u"draggingOut"_s).toBool() && s.value(u"liftedID"_s).toString() == id;
        }));
        // The target takes the drop once it has seen the drag over it.
        QVERIFY2(readUntil(target, "entered", lines), lines.join('\n').constData());
        rig.moveTo(to.x() + 4, to.y() + 2);
        QTest::qWait(50);
        rig.moveTo(to.x() + 6, to.y() + 3);
        rig.release(to.x() + 6, to.y() + 3);
        QVERIFY2(readUntil(target, "dropped", lines), lines.join('\n').constData());

        QStringList uris;
        for (const QByteArray& line : lines)
            if (line.startsWith("uri ")) uris.append(QString::fromUtf8(line.mid(4)));
        QCOMPARE(uris.size(), 1);
        const QUrl url(uris.first());
        QVERIFY2(url.isLocalFile(), qPrintable(uris.first()));
        // A file of the store, not the agent's scratchpad file.
        const QString supportDir = rig.state().value(u"supportDir"_s).toString();
        QVERIFY2(url.toLocalFile().startsWith(supportDir + u'/'), qPrintable(url.toLocalFile()));
        QFile file(url.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (remote) {
            QVERIFY2(bytes.contains("Type=Link\n") && bytes.contains("URL=" + address.toUtf8() + '\n'),
                     bytes.constData());
        } else {
            QCOMPARE(bytes, png);
        }

        QVERIFY(rig.waitFor([](const QJsonObject& s) { return !s.value(u"draggingOut"_s).toBool(); }));
        target.waitForFinished(30000);
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(RoadDragOutTest)
#include "RoadDragOutTest.moc"
