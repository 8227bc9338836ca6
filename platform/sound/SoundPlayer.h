#pragma once
// Plays a WAVE file (uncompressed PCM, 8 or 16 bits) on the default sound device in the
// background, the way the login plays its greeting. A file that cannot be read or a
// machine without a sound device is reported, never waited for.
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace orv {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer(); // stops the sound
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Starts playing `file`; false with `error` set when the file is no playable WAVE
    // file or the sound device cannot be opened.
    bool play(const QString &file, QString &error);
    // Stops the sound at once (nothing when none plays).
    void stop();

    // The audio of a WAVE file.
    struct Wave {
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
        QByteArray samples;
    };
    // Reads a WAVE file; false with `error` set when it is not one this player can play.
    static bool readWave(const QString &file, Wave &wave, QString &error);

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace orv
