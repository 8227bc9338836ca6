/*
 * Reads a whole WAVE file into memory, opens the default ALSA device and feeds it from a worker
 * thread. play() does the reading and opening itself, so failures there are returned to the
 * caller, and starts the thread once the device is ready. The thread then owns the samples and the
 * device handle and closes the handle when it ends. The caller and the thread share the atomic
 * stop flag, and stop() sets it and joins the thread before another sound starts or the player is
 * destroyed.
 */
#include "platform/sound/SoundPlayer.h"

#include <QFile>
#include <QtEndian>

#include <alsa/asoundlib.h>

namespace orv {

namespace {

// The sound library prints its own complaints (no card, no configuration); the caller
// reports the failure in its own words.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

} // namespace

SoundPlayer::SoundPlayer()
{
    // ALSA keeps one error handler for the whole process, so this silences its messages for other
    // users of the library too.
    snd_lib_error_set_handler(&quietAlsa);
}

SoundPlayer::~SoundPlayer()
{
    // The thread reads m_stop through `this`, and destroying a std::thread that is still joinable
    // ends the program.
    stop();
}

// Walks the chunks of the file until a data chunk follows a usable format. `wave` may be partly
// filled when the result is false.
bool SoundPlayer::readWave(const QString &file, Wave &wave, QString &error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open the sound file ") + file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString notPlayable = QStringLiteral("The sound file ") + file + QStringLiteral(" is not a playable WAVE file.");
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        error = notPlayable;
        return false;
    }
    bool haveFormat = false;
    // The first chunk header follows the 12 bytes of the RIFF header. Each has a 4-byte name and a
    // 4-byte size, and chunks of other kinds are stepped over.
    for (qsizetype pos = 12; pos + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(pos, 4);
        const qsizetype size = le32(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (size < 0 || body + size > bytes.size() + 1) // a last odd byte may be missing
            break;
        if (id == "fmt " && size >= 16) {
            const char *p = bytes.constData() + body;
            if (le16(p) != 1) // PCM only
                break;
            wave.channels = le16(p + 2);
            wave.sampleRate = int(le32(p + 4));
            // The bytes between the rate and the sample width hold values that follow from the
            // other fields, so they are not read.
            wave.bitsPerSample = le16(p + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            // Samples before any format cannot be interpreted, so such a data chunk is passed
            // over. mid() stops at the end of the file if the last byte is missing.
            wave.samples = bytes.mid(body, size);
            // These limits also keep the frame size in play() between 1 and 4 bytes, so its
            // division is never by zero.
            const bool supported = (wave.bitsPerSample == 8 || wave.bitsPerSample == 16) && wave.channels >= 1 &&
                                   wave.channels <= 2 && wave.sampleRate > 0;
            if (!supported)
                break;
            return true;
        }
        // Chunks start at even offsets: a body at 20 with size 5 is followed by one padding byte,
        // and the next chunk starts at 26.
        pos = body + size + (size & 1);
    }
    error = notPlayable;
    return false;
}

bool SoundPlayer::play(const QString &file, QString &error)
{
    // Comes first because assigning a new thread to m_thread while the old one is joinable would
    // end the program.
    stop();
    Wave wave;
    if (!readWave(file, wave, error))
        return false;
    snd_pcm_t *pcm = nullptr;
    int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (rc >= 0)
        rc = snd_pcm_set_params(pcm, wave.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                                SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(wave.channels), unsigned(wave.sampleRate), 1,
                                500000);
    if (rc < 0) {
        // The handle is set when opening worked and the parameters were refused; it must then be
        // closed here, as no thread will do it.
        if (pcm)
            snd_pcm_close(pcm);
        error = QStringLiteral("Cannot play the sound file ") + file + QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(rc));
        return false;
    }
    // Has to follow stop(), which leaves the flag set, and precede the thread, which would
    // otherwise end before its first write.
    m_stop = false;
    m_thread = std::thread([this, pcm, wave = std::move(wave)] {
        // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame. The division below drops an incomplete
        // frame at the end.
        const int frameBytes = wave.channels * wave.bitsPerSample / 8;
        const snd_pcm_uframes_t frames = snd_pcm_uframes_t(wave.samples.size() / frameBytes);
        const snd_pcm_uframes_t chunk = snd_pcm_uframes_t(wave.sampleRate / 20); // 50 ms, so stop is quick
        for (snd_pcm_uframes_t done = 0; done < frames && !m_stop;) {
            const snd_pcm_sframes_t n =
                snd_pcm_writei(pcm, wave.samples.constData() + done * frameBytes, std::min(chunk, frames - done));
            if (n < 0) {
                // Recovery handles an underrun or a suspended device. `done` has not moved, so the
                // same frames are written again.
                if (snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                continue;
            }
            // ALSA may take fewer frames than offered, so the position moves by what it took.
            done += snd_pcm_uframes_t(n);
        }
        // Dropping discards what is still queued, so a stopped sound ends quickly; draining lets
        // the queue play to its end.
        if (m_stop)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    });
    return true;
}

void SoundPlayer::stop()
{
    // The flag is set before the join, which would otherwise last for the rest of the sound. A
    // thread that has finished by itself still needs joining.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orv
