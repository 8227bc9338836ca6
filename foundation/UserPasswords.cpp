/*
 * Turns passwords into salted libsodium hash text, checks them against such text, and draws random
 * ones. These three routines each start libsodium first through one shared helper. Nothing else is
 * kept between calls, so their order is free.
 */
#include "foundation/UserPasswords.h"

#include "platform/core/Errors.h"

#include <sodium.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

void initSodium()
{
    // Runs once; a negative result is kept, so every later call throws too.
    static const int result = sodium_init();
    if (result < 0)
        throw orv::Exception(QStringLiteral("The password library could not be started."));
}

} // namespace

int UserPasswordHashMaxLength()
{
    return int(crypto_pwhash_STRBYTES) - 1; // the text without its closing zero
}

QString HashUserPassword(const QString &password)
{
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The salt and both limits are written into the text, so changing the limits leaves older
    // hashes verifiable.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw orv::Exception(QStringLiteral("Not enough memory to make the password's hash."));
    return QString::fromLatin1(out);
}

bool VerifyUserPassword(const QString &storedHash, const QString &password)
{
    initSodium();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    // STRBYTES counts the closing zero, so a text of that length is already too long.
    if (hash.isEmpty() || hash.size() >= int(crypto_pwhash_STRBYTES)
        || !hash.startsWith(crypto_pwhash_STRPREFIX))
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
           == 0;
}

QString MakeRandomPassword(int length)
{
    initSodium();
    static const char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    const auto alphabetSize = static_cast<std::uint32_t>(sizeof(kAlphabet) - 1);
    QString out;
    // A length of 3 still gives 8 characters; randombytes_uniform avoids the bias of a plain
    // remainder by 57.
    for (int i = 0; i < std::max(length, 8); ++i)
        out += QLatin1Char(kAlphabet[randombytes_uniform(alphabetSize)]);
    return out;
}
