#include "foundation/PasswordScrambler.h"

#include "foundation/WorkstationSettings.h"
#include "platform/core/Errors.h"

#include <QRandomGenerator>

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
        const auto o = static_cast<std::uint8_t>(in ^ ((k >> 8) & 0xFF));
        out[i] = static_cast<char>(o);
        const std::uint32_t scrambled = scramble ? o : in;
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

ScramblerConstants GetScramblerConstants()
{
    orv::IniFile ini = WorkstationSettings();
    const int key = ini.readInteger(kSection, kKey, -1);
    const int multiplier = ini.readInteger(kSection, kMultiplier, -1);
    const int addend = ini.readInteger(kSection, kAddend, -1);
    const auto valid = [](int v) { return v >= 0 && v <= 0xFFFF; };
    if (valid(key) && valid(multiplier) && valid(addend))
        return {std::uint16_t(key), std::uint16_t(multiplier), std::uint16_t(addend)};

    // First use on this workstation: new values, kept from now on. An odd multiplier
    // keeps the running key from collapsing to the addend.
    QRandomGenerator *rng = QRandomGenerator::system();
    const ScramblerConstants made{std::uint16_t(rng->bounded(0x10000)),
                                  std::uint16_t(rng->bounded(0x10000) | 1),
                                  std::uint16_t(rng->bounded(0x10000))};
    ini.writeInteger(kSection, kKey, made.key);
    ini.writeInteger(kSection, kMultiplier, made.multiplier);
    ini.writeInteger(kSection, kAddend, made.addend);
    return made;
}

QString ScramblePassword(const QString &password)
{
    if (password.isEmpty())
        return QString();
    const ScramblerConstants c = GetScramblerConstants();
    const QByteArray bytes = ScrambleString(password.toUtf8(), c.key, c.multiplier, c.addend);
    QString out;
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
        bool ok = false;
        const int v = number.toInt(&ok);
        if (!ok)
            throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        bytes += static_cast<char>(static_cast<std::uint8_t>(v & 0xFF));
        number.clear();
    }
    if (bytes.isEmpty())
        return QString();
    const ScramblerConstants c = GetScramblerConstants();
    return QString::fromUtf8(UnscrambleString(bytes, c.key, c.multiplier, c.addend));
}
