/*
 * Computes a short sine sweep as 16-bit samples, puts a WAVE header before it and saves one file
 * for each direction. The samples depend only on the direction, so a file written again has the
 * same content.
 */
#include "foundation/QuerySounds.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QSaveFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 22050;
constexpr double kSeconds = 0.3;
constexpr double kLowHz = 900, kHighHz = 2200;

void appendLE(QByteArray &out, quint32 value, int bytes)
{
    // Lowest byte first, as WAVE files need: 22050 (0x5622) in four bytes becomes 22 56 00 00.
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray WhistleWave(bool up)
{
    const int count = int(kSampleRate * kSeconds);
    QByteArray samples;
    samples.reserve(count * 2);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        const double hz = up ? kLowHz + (kHighHz - kLowHz) * t : kHighHz - (kHighHz - kLowHz) * t;
        // Adding up the phase keeps the pitch equal to hz at each sample; taking the sine of hz
        // times the elapsed time would sweep twice as far.
        phase += 2 * std::numbers::pi * hz / kSampleRate;
        // Soft start and end, so that the sound neither clicks on nor off.
        const double envelope = std::min({1.0, t / 0.1, (1 - t) / 0.2});
        const auto value = qint16(std::lround(std::sin(phase) * envelope * 12000));
        appendLE(samples, quint16(value), 2);
    }
    QByteArray wave("RIFF");
    // The size counts what follows this field: 36 bytes of header and the samples, here 6615 * 2 =
    // 13230, together 13266.
    appendLE(wave, quint32(36 + samples.size()), 4);
    wave += "WAVEfmt ";
    appendLE(wave, 16, 4);             // format chunk size
    appendLE(wave, 1, 2);              // PCM
    appendLE(wave, 1, 2);              // mono
    appendLE(wave, kSampleRate, 4);
    appendLE(wave, kSampleRate * 2, 4); // bytes a second
    appendLE(wave, 2, 2);              // bytes a sample
    appendLE(wave, 16, 2);             // bits a sample
    wave += "data";
    appendLE(wave, quint32(samples.size()), 4);
    wave += samples;
    return wave;
}

bool WriteQuerySounds(const QString &dataRoot, bool replace)
{
    const QDir root(dataRoot);
    // mkpath also succeeds when the folder is already there.
    if (!root.mkpath(QStringLiteral("GRAPHICS")))
        throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.")
                                  .arg(QDir::toNativeSeparators(root.filePath(QStringLiteral("GRAPHICS")))));
    bool written = false;
    for (const bool up : {true, false}) {
        const QString path = root.filePath(up ? QStringLiteral("GRAPHICS/Whistlup.wav") : QStringLiteral("GRAPHICS/Whistldn.wav"));
        if (!replace && QFileInfo::exists(path))
            continue;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing sound as it was.
        QSaveFile file(path);
        const QByteArray bytes = WhistleWave(up);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.commit())
            throw orv::EFileError(QStringLiteral("The file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(path)));
        written = true;
    }
    return written;
}
