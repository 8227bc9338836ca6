/*
 * Checks that the two whistles are written to the GRAPHICS folder of a root as short 16-bit mono
 * waves, and that files already there stay unless replacing is asked for. A failed write must name
 * its file. The direction of the pitch is found by counting sign changes of the samples in the two
 * halves of a sound: a higher pitch crosses zero more often.
 */
#include "foundation/QuerySounds.h"

#include "platform/core/Errors.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Zero crossings of 16-bit mono samples from `from` to `to` (fractions of the sound).
int crossings(const QByteArray &samples, double from, double to)
{
    const int count = int(samples.size() / 2);
    // The low byte comes first, and the cast to qint16 restores the sign: the bytes FF FF give -1.
    const auto sample = [&](int i) { return qint16(quint8(samples[2 * i]) | (quint8(samples[2 * i + 1]) << 8)); };
    int n = 0;
    // Starts one sample late because each step looks back at the one before.
    for (int i = int(count * from) + 1; i < int(count * to); ++i)
        if ((sample(i - 1) < 0) != (sample(i) < 0))
            ++n;
    return n;
}

TEST(QuerySoundsTest, TwoPlayableWhistlesOneRisingAndOneFalling)
{
    orv::test::TempDir root;
    EXPECT_TRUE(WriteQuerySounds(root.path(), false));
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up);
        orv::SoundPlayer::Wave wave;
        QString error;
        ASSERT_TRUE(orv::SoundPlayer::readWave(root.file(up ? "GRAPHICS/Whistlup.wav" : "GRAPHICS/Whistldn.wav"), wave, error))
            << error.toStdString();
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // One channel with two bytes a sample, so half the byte count is the number of samples.
        const double seconds = double(wave.samples.size()) / 2 / wave.sampleRate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
        // The pitch: more crossings in the higher half.
        const int first = crossings(wave.samples, 0.1, 0.5), last = crossings(wave.samples, 0.5, 0.9);
        EXPECT_EQ(last > first, up) << first << " " << last;
    }
}

TEST(QuerySoundsTest, AnExistingSoundIsKeptUnlessReplacedAndAFailureNamesTheFile)
{
    orv::test::TempDir root;
    orv::test::writeFile(root.file("GRAPHICS/Whistlup.wav"), "own");
    orv::test::writeFile(root.file("GRAPHICS/Whistldn.wav"), "own");
    // With both files present nothing is written, and the result is false.
    EXPECT_FALSE(WriteQuerySounds(root.path(), false));
    EXPECT_EQ(orv::test::readFile(root.file("GRAPHICS/Whistlup.wav")), "own");
    EXPECT_TRUE(WriteQuerySounds(root.path(), true));
    EXPECT_EQ(orv::test::readFile(root.file("GRAPHICS/Whistlup.wav")), WhistleWave(true));

    // A folder where the file should be.
    orv::test::TempDir other;
    QDir().mkpath(other.file("GRAPHICS/Whistlup.wav"));
    try {
        WriteQuerySounds(other.path(), true);
        ADD_FAILURE() << "no error";
    } catch (const orv::EFileError &e) {
        EXPECT_TRUE(e.message().contains("Whistlup.wav")) << e.message().toStdString();
    }
}

} // namespace
