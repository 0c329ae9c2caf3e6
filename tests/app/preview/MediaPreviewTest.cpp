// Sound and video in the preview: a short WAV written here plays with the sound off until asked for, pauses
// and resumes; a file the player cannot read turns into the fallback.
#include "app/preview/MediaPreview.h"
#include "app/preview/NameLabel.h"
#include "app/preview/PreviewHost.h"
#include "app/preview/PreviewPanel.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace vireko;

namespace {

// `seconds` of a quiet 440 Hz tone, 8 kHz mono 16-bit PCM.
QByteArray wav(double seconds)
{
    // One second gives 8,000 samples of two bytes, 16,000 bytes of sound after the header. The
    // peak of 2,000 is far below the 32,767 a 16-bit sample can hold.
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(2000 * std::sin(2 * M_PI * 440 * i / rate));
        // Low byte first, as WAV stores its samples, whatever the byte order of the machine.
        data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    const auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, hence 36 plus
    // the sound, 16,036 for one second. The byte rate is two bytes per sample of the single
    // channel.
    QByteArray out = "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
                     u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size());
    return out + data;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// One RIFF chunk: id, length, body and a zero byte if the body is odd. The length does not count
// that padding: a 3-byte body is recorded as 3 and takes 8 + 3 + 1 = 12 bytes.
QByteArray chunk(const QByteArray& id, const QByteArray& body)
{
    return id + le32(quint32(body.size())) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// An uncompressed AVI of `frames` solid green frames, 32×24 at 10 frames a second.
QByteArray avi(int frames)
{
    const int w = 32, h = 24, fps = 10;
    // Rows of an uncompressed bitmap are padded to 4 bytes. Here a row is 32 × 3 = 96 bytes, which
    // needs none; a width that is not a multiple of 4 would need padding in the pixels below.
    const int frameBytes = w * h * 3;
    // The first field is the time per frame in microseconds, 100,000 at 10 frames a second.
    QByteArray avih = le32(1000000 / fps) + le32(frameBytes * fps) + le32(0) + le32(0x10) + le32(frames) +
                      le32(0) + le32(1) + le32(frameBytes) + le32(w) + le32(h) + QByteArray(16, '\0');
    // The rate is a fraction, fps over the scale of 1 written just before it.
    QByteArray strh = "vids" + QByteArray("DIB ") + le32(0) + le16(0) + le16(0) + le32(0) + le32(1) +
                      le32(fps) + le32(0) + le32(frames) + le32(frameBytes) + le32(0xffffffff) + le32(0) +
                      le16(0) + le16(0) + le16(w) + le16(h);
    QByteArray strf =
        le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0) + le32(frameBytes) + QByteArray(16, '\0');
    QByteArray pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.append(char(0)).append(char(200)).append(char(0));  // BGR
    // The list's type name is part of its body, so the first frame starts at offset 4.
    QByteArray movi = "movi";
    QByteArray index;
    for (int f = 0; f < frames; ++f) {
        // The entry is made before the frame is appended, because movi's size at this moment is
        // the frame's offset. The first is 4, the second 4 + 8 + 2,304 = 2,316.
        index += "00db" + le32(0x10) + le32(quint32(movi.size())) + le32(quint32(frameBytes));
        movi += chunk("00db", pixels);
    }
    const QByteArray hdrl =
        "hdrl" + chunk("avih", avih) + chunk("LIST", "strl" + chunk("strh", strh) + chunk("strf", strf));
    // Chunks nest from the inside out, since each length can be written only when the body is
    // complete.
    return chunk("RIFF", "AVI " + chunk("LIST", hdrl) + chunk("LIST", movi) + chunk("idx1", index));
}

}  // namespace

// Plays real files through the multimedia backend, so nearly every result arrives later and is
// waited for with a timeout. Some tests hold a MediaPreview directly; others go through
// PreviewPanel or PreviewHost, where a failed preview is replaced by the fallback and old pointers
// to it must not be used. The sound and AVI files are made by the functions above, the WebM clip
// comes from the fixtures.
class MediaPreviewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

    // Gives the full path, or an empty string if the file cannot be opened. The file is closed on
    // return, so its bytes are written out before a player opens it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return file.fileName();
    }

private Q_SLOTS:
    void soundPlaysMutedAndPauses()
    {
        const QString path = write("tone.wav", wav(1.0));
        MediaPreview preview(QUrl::fromLocalFile(path), QStringLiteral("tone.wav"), PreviewKind::audio);
        QVERIFY(preview.isMuted());
        // The length is known only once the player has read the file; 900 leaves room for rounding
        // of the 1,000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(preview.player()->duration() > 900, 5000);
        QCOMPARE(preview.findChild<QSlider*>("position")->maximum(), int(preview.player()->duration()));
        // Playback starts without being asked. Toggling before this state is reached could start
        // the sound instead of pausing it.
        QTRY_COMPARE_WITH_TIMEOUT(preview.player()->playbackState(), QMediaPlayer::PlayingState, 5000);
        preview.togglePlaying();
        QTRY_COMPARE_WITH_TIMEOUT(preview.player()->playbackState(), QMediaPlayer::PausedState, 5000);
        preview.toggleSound();
        QVERIFY(!preview.isMuted());
    }

    void soundShowsItsSymbolNameAndTime()
    {
        const QString path = write("3ab04c9e.wav", wav(2.0));
        // A name longer than any screen is wide: cut, and the window still fits.
        const QString name =
            QStringLiteral("voice note ") + QString(230, QLatin1Char('v')) + QStringLiteral(".wav");
        // Hands out ids and runs nothing. It is declared before the host, which uses it, and so
        // outlives it.
        struct : Scheduler {
            Id after(double, std::function<void()>) override { return ++last; }
            void cancel(Id) override {}
            void post(std::function<void()>) override {}
            Id last = 0;
        } scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        // Without a zoom the window is shown directly, and the exposure waited for below is that
        // of the window itself.
        host.panel().setZoomSeconds(0);
        host.controller().show(QUrl::fromLocalFile(path), name, std::nullopt, {}, {});
        QVERIFY(QTest::qWaitForWindowExposed(&host.panel()));
        auto* preview = qobject_cast<MediaPreview*>(host.panel().content());
        QVERIFY(preview);
        QTRY_VERIFY_WITH_TIMEOUT(preview->player()->duration() > 1900, 30000);
        auto* time = preview->findChild<QLabel*>("time");
        // The label reads position / length; the part after the separator is the length.
        QTRY_COMPARE_WITH_TIMEOUT(time->text().section(" / ", 1), QStringLiteral("0:02"), 30000);
        // The position counts on while it plays.
        QTRY_VERIFY_WITH_TIMEOUT(preview->player()->position() >= 1000, 30000);
        // Two seconds are accepted as well, since playback goes on between two looks at the label.
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith("0:01") || time->text().startsWith("0:02"), 30000);
        const auto* title = preview->findChild<NameLabel*>("name");
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->name(), name);
        // The ellipsis shows that the text was cut, while name() still gives the full name.
        QVERIFY(title->text().contains(QChar(0x2026)));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.contains(host.panel().geometry()));
        // The symbol is drawn, not an empty grey area.
        const auto* symbol = preview->findChild<QLabel*>("symbol");
        QVERIFY(symbol && symbol->isVisible());
        const QImage glyph = symbol->pixmap().toImage();
        QVERIFY(!glyph.isNull());
        int inked = 0;
        // Counts the pixels that are more than half opaque. They must fill over a twentieth of the
        // picture, 500 in one of 100×100.
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                inked += qAlpha(glyph.pixel(x, y)) > 128;
        QVERIFY2(inked > glyph.width() * glyph.height() / 20, qPrintable(QString::number(inked)));
        const QImage shot = host.panel().grab().toImage();
        const QRect where(symbol->mapTo(&host.panel(), QPoint(0, 0)), symbol->size());
        // The corner of the symbol's area stands for the background; the pixels that differ from
        // it show that the symbol reached the window and not just the label's pixmap.
        const QRgb ground = shot.pixel(where.topLeft());
        int differs = 0;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                differs += shot.pixel(x, y) != ground;
        QVERIFY2(differs > where.width() * where.height() / 40, qPrintable(QString::number(differs)));
    }

    void videoFramesArePainted()
    {
        const QString path = write("clip.avi", avi(10));
        MediaPreview preview(QUrl::fromLocalFile(path), QStringLiteral("clip.avi"), PreviewKind::video);
        // Connected before the event loop first runs, so the early size change is counted too.
        QSignalSpy sized(&preview, &PreviewContent::preferredSizeChanged);
        preview.resize(320, 240);
        QTRY_VERIFY_WITH_TIMEOUT(!preview.frame().isNull(), 5000);
        QCOMPARE(preview.frame().size(), QSize(32, 24));
        QVERIFY(sized.count() >= 1);
        const QImage shot = preview.grab().toImage();
        const QColor middle = shot.pixelColor(160, 100);
        // The source has green 200 and no red; the limits leave room for colour conversion and
        // scaling on the way to the screen.
        QVERIFY2(middle.green() > 150 && middle.red() < 60, qPrintable(middle.name()));
    }

    void windowRecentresWhenTheVideoKnowsItsSize()
    {
        struct : Scheduler {
            Id after(double, std::function<void()>) override { return ++last; }
            void cancel(Id) override {}
            void post(std::function<void()>) override {}
            Id last = 0;
        } scheduler;
        PreviewHost host(scheduler, 1, {}, {});
        host.panel().setZoomSeconds(0);
        const QString path = write("sized.avi", avi(10));
        host.controller().show(QUrl::fromLocalFile(path), "sized.avi", std::nullopt, {}, {});
        // The size before the first frame is known; the wait below ends when the video's own size
        // replaces it.
        const QSize before = host.panel().size();
        QTRY_VERIFY_WITH_TIMEOUT(host.panel().size() != before, 5000);
        // The small video asks for its least size; the window moves so its middle stays the screen's.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of slack, because the centre of a rectangle with an even side falls between
        // two pixels.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(host.panel().geometry().center().x() - available.center().x()) <= 1,
                                 5000);
        QVERIFY(qAbs(host.panel().geometry().center().y() - available.center().y()) <= 1);
        QVERIFY(host.panel().width() < before.width());
    }

    void webmClipPlaysEveryTime()
    {
        // A two-second VP8 clip in WebM, 64×36. Each opening is a new pipeline; none may end in the fallback.
        for (int run = 0; run < 8; ++run) {
            PreviewPanel panel;
            panel.load(QUrl::fromLocalFile(test::fixture(QStringLiteral("clip.webm"))),
                       QStringLiteral("clip.webm"));
            auto* preview = qobject_cast<MediaPreview*>(panel.content());
            QVERIFY(preview);
            // Either outcome ends the wait, so a fallback is reported at once and not after 30
            // seconds. The name is tested first: when the fallback has taken over, the preview may
            // be gone and is not looked at.
            QTRY_VERIFY2_WITH_TIMEOUT(
                panel.content()->objectName() == QStringLiteral("fallback") || !preview->frame().isNull(),
                qPrintable(QStringLiteral("run %1").arg(run)), 30000);
            QCOMPARE(panel.content()->objectName(), QStringLiteral("media"));
            QCOMPARE(preview->frame().size(), QSize(64, 36));
        }
    }

    void failuresAreTriedAgainBeforeTheFallback_data()
    {
        QTest::addColumn<bool>("played");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("next");
        QTest::newRow("first attempt, nothing shown") << false << 1 << int(MediaPreview::Next::retry);
        QTest::newRow("second attempt, nothing shown") << false << 2 << int(MediaPreview::Next::retry);
        // With the rows above, this one needs maxAttempts to be greater than 2.
        QTest::newRow("every attempt failed")
            << false << MediaPreview::maxAttempts << int(MediaPreview::Next::fallBack);
        // Once something was shown the number of attempts no longer counts: the preview stays on
        // its first as on its last.
        QTest::newRow("failed after a frame showed") << true << 1 << int(MediaPreview::Next::keep);
        QTest::newRow("failed late on the last attempt")
            << true << MediaPreview::maxAttempts << int(MediaPreview::Next::keep);
    }
    void failuresAreTriedAgainBeforeTheFallback()
    {
        QFETCH(bool, played);
        QFETCH(int, attempts);
        QFETCH(int, next);
        QCOMPARE(int(MediaPreview::afterFailure(played, attempts)), next);
    }

    void unreadableMediaFallsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("video") << "broken.mp4";
        QTest::newRow("sound") << "broken.wav";
    }
    void unreadableMediaFallsBack()
    {
        QFETCH(QString, name);
        // The length is given because the header holds zero bytes, at which a plain string would
        // end. Both rows write the same bytes, so what differs is the name.
        const QString path =
            write(name, QByteArray("RIFF\0\0\0\0WAVEjunkjunkjunk", 24) + QByteArray(512, '\x5a'));
        PreviewPanel panel;
        panel.load(QUrl::fromLocalFile(path), name);
        // Loading does not fail on the spot; the media preview stands first and the failure
        // arrives through the event loop.
        QCOMPARE(panel.content()->objectName(), QStringLiteral("media"));
        auto* media = qobject_cast<MediaPreview*>(panel.content());
        QVERIFY(media);
        int attempts = 0;
        // The count is copied while the signal is being sent, because the media preview may be
        // gone once the fallback stands in its place.
        connect(media, &PreviewContent::failed, this, [&attempts, media] { attempts = media->attempts(); });
        QTRY_COMPARE_WITH_TIMEOUT(panel.content()->objectName(), QStringLiteral("fallback"), 30000);
        // Tried on a new pipeline each time before giving up.
        QCOMPARE(attempts, MediaPreview::maxAttempts);
        QCOMPARE(panel.title(), name);
    }
};

VIREKO_TEST(MediaPreviewTest)
#include "MediaPreviewTest.moc"
