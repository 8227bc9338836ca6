/*
 * Builds small WAVE files in memory, writes them to a temporary folder and gives them to
 * SoundPlayer. The first test covers the reader alone and needs no sound device. The second goes
 * through play() and accepts either outcome for a good file, so it also passes on a machine
 * without sound.
 */
#include "platform/sound/SoundPlayer.h"
#include "platform/testsupport/TestSupport.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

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

// A WAVE file of `frames` silent frames; `format` 1 is PCM.
QByteArray wave(quint16 format, quint16 channels, quint32 rate, quint16 bits, int frames)
{
    // Silence is the middle value: 0x80 for 8-bit samples, which are unsigned, and 0 for 16-bit
    // samples, which are signed.
    const QByteArray data(frames * channels * bits / 8, bits == 8 ? char(0x80) : '\0');
    // These fields make 16 bytes, the least the reader accepts. For 16-bit stereo at 22050 the
    // byte rate is 22050 * 2 * 16 / 8 = 88200.
    QByteArray fmt = le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                     le16(quint16(channels * bits / 8)) + le16(bits);
    // The LIST chunk stands before the format so that the reader has to step over a chunk it does
    // not use.
    QByteArray body = "WAVE" + QByteArray("LIST") + le32(4) + "INFO" + "fmt " + le32(quint32(fmt.size())) + fmt +
                      "data" + le32(quint32(data.size())) + data;
    return "RIFF" + le32(quint32(body.size())) + body;
}

TEST(SoundPlayer, ReadsPcmWaveFilesAndRefusesOthers)
{
    orv::test::TempDir dir;
    // The AVI case gives its length of 16 because the text holds zero bytes, at the first of which
    // a plain string would end. The 24-bit case is PCM and is refused for its sample width alone.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool playable;
    } cases[] = {
        {"16-bit stereo", wave(1, 2, 22050, 16, 100), true},
        {"8-bit mono", wave(1, 1, 8000, 8, 100), true},
        {"compressed", wave(2, 1, 8000, 16, 100), false},
        {"24-bit", wave(1, 1, 8000, 24, 100), false},
        {"not a wave file", QByteArray("RIFF\0\0\0\0AVI LIST", 16), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        const QString file = dir.file(QStringLiteral("s.wav"));
        orv::test::writeFile(file, c.bytes);
        // Both are new in each round, since readWave() does not clear an old message when it
        // succeeds.
        orv::SoundPlayer::Wave w;
        QString error;
        EXPECT_EQ(orv::SoundPlayer::readWave(file, w, error), c.playable) << c.what;
        EXPECT_EQ(error.isEmpty(), c.playable) << c.what;
        if (c.playable) {
            // 100 frames are 400 bytes in 16-bit stereo and 100 bytes in 8-bit mono.
            EXPECT_EQ(w.samples.size(), 100 * w.channels * w.bitsPerSample / 8) << c.what;
        }
    }
}

TEST(SoundPlayer, AFileThatCannotBePlayedIsReportedAndNothingWaits)
{
    orv::test::TempDir dir;
    orv::SoundPlayer player;
    QString error;
    // Reading fails before the device is opened, so the message names the file with or without a
    // sound card.
    EXPECT_FALSE(player.play(dir.file(QStringLiteral("missing.wav")), error));
    EXPECT_TRUE(error.contains("missing.wav"));
    // A playable file either plays (a machine with sound) or reports the device; both end.
    const QString file = dir.file(QStringLiteral("ok.wav"));
    // 8000 frames at 8000 a second are one second of silence.
    orv::test::writeFile(file, wave(1, 1, 8000, 8, 8000));
    error.clear();
    if (!player.play(file, error)) {
        EXPECT_FALSE(error.isEmpty());
    }
    // Cuts the sound short if it is playing. After a failed play() there is no thread and this
    // returns at once.
    player.stop();
}

} // namespace
