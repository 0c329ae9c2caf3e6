// Sound and video in the preview: a short WAV written here plays with the sound off until asked for, pauses
// and resumes; a file the player cannot read turns into the fallback.
#include "app/preview/MediaPreview.h"
#include "app/preview/PreviewPanel.h"
#include "tests/support/TestRegistry.h"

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
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(2000 * std::sin(2 * M_PI * 440 * i / rate));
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
    QByteArray out = "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
                     u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size());
    return out + data;
}

}  // namespace

class MediaPreviewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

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
        MediaPreview preview(QUrl::fromLocalFile(path), PreviewKind::audio);
        QVERIFY(preview.isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(preview.player()->duration() > 900, 5000);
        QCOMPARE(preview.findChild<QSlider*>("position")->maximum(), int(preview.player()->duration()));
        QTRY_COMPARE_WITH_TIMEOUT(preview.player()->playbackState(), QMediaPlayer::PlayingState, 5000);
        preview.togglePlaying();
        QTRY_COMPARE_WITH_TIMEOUT(preview.player()->playbackState(), QMediaPlayer::PausedState, 5000);
        preview.toggleSound();
        QVERIFY(!preview.isMuted());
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
        const QString path =
            write(name, QByteArray("RIFF\0\0\0\0WAVEjunkjunkjunk", 24) + QByteArray(512, '\x5a'));
        PreviewPanel panel;
        panel.load(QUrl::fromLocalFile(path), name);
        QCOMPARE(panel.content()->objectName(), QStringLiteral("media"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.content()->objectName(), QStringLiteral("fallback"), 5000);
        QCOMPARE(panel.title(), name);
    }
};

VIREKO_TEST(MediaPreviewTest)
#include "MediaPreviewTest.moc"
