// The version facts, the links and the feedback mail, as exact text.
#include "core/model/Feedback.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

InfoDictionary info(QJsonObject values)
{
    return InfoDictionary(std::move(values));
}

}  // namespace

class FeedbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linksAreHttpsOnly_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << QJsonValue(u"https://vireko.app/news"_s) << u"https://vireko.app/news"_s;
        QTest::newRow("http") << QJsonValue(u"http://vireko.app"_s) << QString();
        QTest::newRow("capital scheme") << QJsonValue(u"HTTPS://vireko.app"_s) << QString();
        QTest::newRow("javascript") << QJsonValue(u"javascript:alert(1)"_s) << QString();
        QTest::newRow("no scheme") << QJsonValue(u"vireko.app"_s) << QString();
        QTest::newRow("empty") << QJsonValue(u""_s) << QString();
        QTest::newRow("not a string") << QJsonValue(3) << QString();
        QTest::newRow("unparsable") << QJsonValue(u"https://exa mple.org/"_s) << QString();
    }
    void linksAreHttpsOnly()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        const InfoDictionary dictionary = info({{u"VirekoChangelogURL"_s, value}});
        const std::optional<QUrl> url = linkURL(InfoLink::changelog, dictionary);
        QCOMPARE(url ? url->toString() : QString(), expected);
        QVERIFY(!linkURL(InfoLink::website, dictionary).has_value());
    }

    void versionAndBuild_data()
    {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<QString>("versionWithBuild");
        QTest::addColumn<qint64>("build");
        const auto with = [](QJsonValue build) {
            return QJsonObject{{u"CFBundleShortVersionString"_s, u"1.4"_s}, {u"CFBundleVersion"_s, build}};
        };
        QTest::newRow("27") << with(u"27"_s) << u"1.4 (27)"_s << qint64(27);
        QTest::newRow("+27") << with(u"+27"_s) << u"1.4 (+27)"_s << qint64(27);
        QTest::newRow("27a") << with(u"27a"_s) << u"1.4 (27a)"_s << qint64(0);
        QTest::newRow("empty") << with(u""_s) << u"1.4 ()"_s << qint64(0);
        QTest::newRow("a number") << with(27) << u"1.4 (?)"_s << qint64(0);
        QTest::newRow("neither key") << QJsonObject() << u"? (?)"_s << qint64(0);
    }
    void versionAndBuild()
    {
        QFETCH(QJsonObject, values);
        QFETCH(QString, versionWithBuild);
        QFETCH(qint64, build);
        QCOMPARE(Feedback::versionWithBuild(info(values)), versionWithBuild);
        QCOMPARE(Feedback::build(info(values)), build);
    }

    void addressMustBeANonEmptyString()
    {
        QVERIFY(!Feedback::address(info({{u"VirekoFeedbackEmail"_s, u""_s}})).has_value());
        QVERIFY(!Feedback::address(info({{u"VirekoFeedbackEmail"_s, 1}})).has_value());
        QCOMPARE(Feedback::address(info({{u"VirekoFeedbackEmail"_s, u"team@vireko.app"_s}})),
                 u"team@vireko.app"_s);
    }

    void systemNameFromOsRelease_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("expected");
        QTest::newRow("double quotes with escapes")
            << QByteArray("NAME=\"Debian\"\nPRETTY_NAME=\"Debian \\\"GNU\\\"/Linux 12 (bookworm)\"\n")
            << QByteArray() << u"Debian \"GNU\"/Linux 12 (bookworm)"_s;
        QTest::newRow("single quotes")
            << QByteArray("PRETTY_NAME='Arch Linux'\n") << QByteArray() << u"Arch Linux"_s;
        QTest::newRow("unquoted") << QByteArray("PRETTY_NAME=Gentoo\n") << QByteArray() << u"Gentoo"_s;
        QTest::newRow("no pretty name")
            << QByteArray("NAME=Foo\n") << QByteArray("PRETTY_NAME=Other\n") << u"Linux"_s;
        QTest::newRow("first missing")
            << QByteArray() << QByteArray("PRETTY_NAME=\"Fedora Linux 40\"\n") << u"Fedora Linux 40"_s;
    }
    void systemNameFromOsRelease()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        Feedback::SystemFiles files;
        files.osRelease = {dir.filePath(u"etc-os-release"_s), dir.filePath(u"lib-os-release"_s)};
        if (!first.isEmpty()) test::writeFile(files.osRelease[0], first);
        if (!second.isEmpty()) test::writeFile(files.osRelease[1], second);
        QCOMPARE(Feedback::systemName(files), expected);
    }

    void hardwareNamesTheRealArchitecture()
    {
        QProcess uname;
        uname.start(u"uname"_s, {u"-m"_s});
        QVERIFY(uname.waitForFinished());
        const QString machine = QString::fromUtf8(uname.readAllStandardOutput()).trimmed();
        QVERIFY(!machine.isEmpty());

        QTemporaryDir dir;
        Feedback::SystemFiles files;
        files.productName = dir.filePath(u"product_name"_s);
        test::writeFile(files.productName, "Standard PC (Q35 + ICH9, 2009)\n");
        QCOMPARE(Feedback::hardware(files), u"Standard PC (Q35 + ICH9, 2009), "_s + machine);
        files.productName = dir.filePath(u"missing"_s);
        QCOMPARE(Feedback::hardware(files), u", "_s + machine);
    }

    void displaySummary()
    {
        QCOMPARE(Feedback::displaySummary(1, 0), u"1 display, 0 with a notch"_s);
        QCOMPARE(Feedback::displaySummary(3, 2), u"3 displays, 2 with a notch"_s);
        QCOMPARE(Feedback::displaySummary(0, 0), u"0 displays, 0 with a notch"_s);
    }

    void mailAsExactText()
    {
        const QString body = Feedback::body({u"Crashed on start"_s}, u"1.4 (27)"_s, u"Debian GNU/Linux 12"_s,
                                            u"Standard PC, x86_64"_s, u"1 display, 0 with a notch"_s);
        QCOMPARE(body,
                 u"\n\n\u2014\nCrashed on start\nVireko 1.4 (27)\nDebian GNU/Linux 12\nStandard PC, "
                 u"x86_64\n1 display, 0 with a notch"_s);
        const std::optional<QUrl> url =
            Feedback::mailURL(u"team@vireko.app"_s, Feedback::defaultSubject, body);
        QVERIFY(url.has_value());
        QCOMPARE(
            url->toString(QUrl::FullyEncoded),
            u"mailto:team@vireko.app?subject=Vireko%20feedback&body=%0A%0A%E2%80%94%0ACrashed%20on%20start"
            u"%0AVireko%201.4%20%2827%29%0ADebian%20GNU%2FLinux%2012%0AStandard%20PC%2C%20x86_64%0A1%20"
            u"display%2C%200%20with%20a%20notch"_s);
        // The query's own delimiters inside a text stay part of it.
        const std::optional<QUrl> tricky = Feedback::mailURL(u"team@vireko.app"_s, u"a&b=c+d#e"_s, u"x"_s);
        QVERIFY(tricky.has_value());
        QCOMPARE(tricky->toString(QUrl::FullyEncoded),
                 u"mailto:team@vireko.app?subject=a%26b%3Dc%2Bd%23e&body=x"_s);
        QVERIFY(!Feedback::mailURL(QString(), Feedback::defaultSubject, body).has_value());
    }
};

VIREKO_TEST(FeedbackTest)
#include "FeedbackTest.moc"
