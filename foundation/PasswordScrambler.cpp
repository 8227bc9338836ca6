/*
 * Turns a password into a list of scrambled byte values and back, and looks after the three cipher
 * constants that both directions must share. For input that is not empty, each password call
 * fetches the constants from the data root's file, and the first call on a root without usable
 * ones stores a set there. When the file is missing, it is put in place in one step, so that
 * workstations starting together end up with the same set.
 */
#include "foundation/PasswordScrambler.h"

#include "foundation/DataRoot.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Scrambler");
const QString kKey = QStringLiteral("Key");
const QString kMultiplier = QStringLiteral("Multiplier");
const QString kAddend = QStringLiteral("Addend");

// Both directions advance the key with the scrambled byte, which makes them inverse.
QByteArray run(const QByteArray &text, std::uint16_t key, std::uint16_t multiplier, std::uint16_t addend,
               bool scramble)
{
    QByteArray out(text.size(), '\0');
    std::uint32_t k = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto in = static_cast<std::uint8_t>(text[i]);
        // With key 0x1234, multiplier 3 and addend 5, the byte 0x41 XOR 0x12 gives 0x53, and the
        // key becomes (0x1234 + 0x53) * 3 + 5 = 0x379A. Unscrambling 0x53 gives 0x41 again and
        // advances the key with the same 0x53.
        const auto o = static_cast<std::uint8_t>(in ^ ((k >> 8) & 0xFF));
        out[i] = static_cast<char>(o);
        const std::uint32_t scrambled = scramble ? o : in;
        // The largest values can wrap past 32 bits; unsigned wrapping leaves the low 16 bits,
        // which are all that is kept, unchanged.
        k = ((k + scrambled) * multiplier + addend) & 0xFFFF;
    }
    return out;
}

} // namespace

QByteArray ScrambleString(const QByteArray &text, std::uint16_t key, std::uint16_t multiplier,
                          std::uint16_t addend)
{
    return run(text, key, multiplier, addend, true);
}

QByteArray UnscrambleString(const QByteArray &text, std::uint16_t key, std::uint16_t multiplier,
                            std::uint16_t addend)
{
    return run(text, key, multiplier, addend, false);
}

namespace {

constexpr QFile::Permissions kInstallationUsers = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;

bool validConstant(int v)
{
    return v >= 0 && v <= 0xFFFF;
}

bool readConstants(const orv::IniFile &ini, ScramblerConstants &constants)
{
    // The default -1 lies outside the valid range, so a missing entry is refused just like a value
    // that is too large. The caller's constants are assigned only when all three pass.
    const int key = ini.readInteger(kSection, kKey, -1);
    const int multiplier = ini.readInteger(kSection, kMultiplier, -1);
    const int addend = ini.readInteger(kSection, kAddend, -1);
    if (!validConstant(key) || !validConstant(multiplier) || !validConstant(addend))
        return false;
    constants = {std::uint16_t(key), std::uint16_t(multiplier), std::uint16_t(addend)};
    return true;
}

void writeConstants(const QString &file, const ScramblerConstants &constants)
{
    orv::IniFile ini(file);
    ini.writeInteger(kSection, kKey, constants.key);
    ini.writeInteger(kSection, kMultiplier, constants.multiplier);
    ini.writeInteger(kSection, kAddend, constants.addend);
    if (!QFile::setPermissions(file, kInstallationUsers))
        throw orv::EFileError(QStringLiteral("Cannot set the permissions of %1").arg(file));
}

} // namespace

QString ScramblerConstantsFile(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("Scrambler.ini"));
}

ScramblerConstants RandomScramblerConstants()
{
    QRandomGenerator *rng = QRandomGenerator::system();
    // The upper bound is exclusive, so values run from 0 to 65535. Setting the lowest bit makes an
    // even multiplier odd: 0x1234 becomes 0x1235.
    return {std::uint16_t(rng->bounded(0x10000)), std::uint16_t(rng->bounded(0x10000) | 1),
            std::uint16_t(rng->bounded(0x10000))};
}

bool ParseScramblerConstants(const QString &text, ScramblerConstants &constants)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Base 0 follows the C prefixes: "0x10" is 16, and a leading zero means octal, so "010" is
        // 8.
        values[i] = parts[i].trimmed().toInt(&ok, 0);
        if (!ok || !validConstant(values[i]))
            return false;
    }
    constants = {std::uint16_t(values[0]), std::uint16_t(values[1]), std::uint16_t(values[2])};
    return true;
}

void SetScramblerConstants(const QString &dataRoot, const ScramblerConstants &constants)
{
    const QString file = ScramblerConstantsFile(dataRoot);
    // Made with the installation's permissions from the start; the INI writer keeps them.
    QFile made(file);
    // NewOnly refuses an existing file. The second exists() accepts the case where another process
    // made the file between the first check and the open.
    if (!made.exists() && !made.open(QIODevice::WriteOnly | QIODevice::NewOnly, kInstallationUsers) && !made.exists())
        throw orv::EFileError(QStringLiteral("Cannot create %1: %2").arg(file, made.errorString()));
    made.close();
    writeConstants(file, constants);
}

ScramblerConstants GetScramblerConstants()
{
    const QString root = DataRoot();
    if (root.isEmpty())
        throw orv::EFileError(QStringLiteral("No data root is set: stored passwords cannot be read or written."));
    const QString file = ScramblerConstantsFile(root);
    ScramblerConstants constants;
    if (QFileInfo::exists(file) && readConstants(orv::IniFile(file), constants)) {
        // Takes access away from everyone outside owner and group if the file was opened up. A
        // failure is ignored, as the constants have been read already.
        if (QFile::permissions(file) & (QFile::ReadOther | QFile::WriteOther))
            QFile::setPermissions(file, kInstallationUsers);
        return constants;
    }

    // First use on this data root. The file is written whole beside its place and then
    // linked in, which fails when another workstation was first: its values are taken.
    if (!readConstants(WorkstationSettings(), constants))
        constants = RandomScramblerConstants();
    if (QFileInfo::exists(file)) { // there, but without three values: replaced
        SetScramblerConstants(root, constants);
        return constants;
    }
    const QString draft = file + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    // A draft left behind by an earlier process with the same number would make the NewOnly open
    // below fail.
    QFile::remove(draft);
    QFile made(draft);
    if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, kInstallationUsers))
        throw orv::EFileError(QStringLiteral("Cannot create %1: %2").arg(draft, made.errorString()));
    made.close();
    try {
        writeConstants(draft, constants);
    } catch (...) {
        QFile::remove(draft);
        throw;
    }
    // link makes the final name in one step and fails if it exists, whereas a rename would
    // overwrite the constants another workstation has just stored. After a success the draft is
    // only a second name for the same file, so removing it loses nothing.
    const bool first = ::link(QFile::encodeName(draft).constData(), QFile::encodeName(file).constData()) == 0;
    QFile::remove(draft);
    // When the link failed, the stored values replace the ones chosen here; returning our own
    // would scramble passwords that nobody else could read. A link that failed for another reason
    // leaves no readable file and ends in the error.
    if (!first && !readConstants(orv::IniFile(file), constants))
        throw orv::EFileError(QStringLiteral("Cannot read the stored-password settings %1").arg(file));
    return constants;
}

QString ScramblePassword(const QString &password)
{
    // Leaves before the constants are fetched, so an empty password works even without a data
    // root.
    if (password.isEmpty())
        return QString();
    const ScramblerConstants c = GetScramblerConstants();
    const QByteArray bytes = ScrambleString(password.toUtf8(), c.key, c.multiplier, c.addend);
    QString out;
    // A byte takes at most four characters: three digits and the semicolon.
    out.reserve(bytes.size() * 4);
    for (const char b : bytes) {
        out += QString::number(static_cast<std::uint8_t>(b));
        out += QLatin1Char(';');
    }
    return out;
}

QString UnscramblePassword(const QString &scrambled)
{
    QByteArray bytes;
    QString number;
    for (const QChar ch : scrambled) {
        if (ch != QLatin1Char(';')) {
            number += ch;
            continue;
        }
        // An entry counts only once its semicolon is reached; an empty one, as in "12;;", is not a
        // number and throws.
        bool ok = false;
        const int v = number.toInt(&ok);
        if (!ok)
            throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
        bytes += static_cast<char>(static_cast<std::uint8_t>(v & 0xFF));
        number.clear();
    }
    if (bytes.isEmpty())
        return QString();
    // Must be the constants used for scrambling; other values give wrong bytes, not an error.
    const ScramblerConstants c = GetScramblerConstants();
    return QString::fromUtf8(UnscrambleString(bytes, c.key, c.multiplier, c.addend));
}
