#pragma once
// Passwords that the program hands on to outside servers are stored scrambled: a small
// byte-wise stream cipher with a running 16-bit key turns the password's bytes into a
// list of decimal byte values, each followed by ";". It keeps a password from being read
// at a glance; it is no protection against a determined reader.

#include <QByteArray>
#include <QString>

#include <cstdint>

// The three constants of the running key; an installation setting, the same for
// scrambling and unscrambling.
struct ScramblerConstants {
    std::uint16_t key = 0;
    std::uint16_t multiplier = 0;
    std::uint16_t addend = 0;
};

// Each output byte is the input byte XOR the key's high byte; the key then advances
// with the scrambled byte: key := (key + scrambled) * multiplier + addend (mod 65536).
QByteArray ScrambleString(const QByteArray &text, std::uint16_t key, std::uint16_t multiplier,
                          std::uint16_t addend);
// The inverse of ScrambleString for the same three values.
QByteArray UnscrambleString(const QByteArray &text, std::uint16_t key, std::uint16_t multiplier,
                            std::uint16_t addend);

// The constants of this installation. Scrambled passwords live in the shared preferences,
// so the constants live in the data root ("Scrambler.ini"): a password scrambled on one
// workstation reads on every other, and the company's data warehouse is given the same
// values. The file is readable by the installation's users (owner and group), never by
// everyone. A data root without them gets them on first use, for good (passwords
// scrambled with other values cannot be read back): the values this workstation used
// before they moved to the data root, when it has them, else random ones.
// Throws orv::EFileError when there is no data root or the file cannot be made.
ScramblerConstants GetScramblerConstants();
// The constants file of `dataRoot`.
QString ScramblerConstantsFile(const QString &dataRoot);
// Stores the constants of `dataRoot` (the set-up program, an administrator), replacing
// what is there. Throws orv::EFileError when the file cannot be written.
void SetScramblerConstants(const QString &dataRoot, const ScramblerConstants &constants);
// Three random values, the multiplier odd so that the running key keeps changing.
ScramblerConstants RandomScramblerConstants();
// Reads "key,multiplier,addend" (each decimal or 0x hexadecimal, 0 to 65535); false when
// the text is not three such values.
bool ParseScramblerConstants(const QString &text, ScramblerConstants &constants);

// The password's UTF-8 bytes scrambled, written as "n;" per byte; empty for an empty
// password. Any length is handled.
QString ScramblePassword(const QString &password);
// Reads the "n;" list back (a number is taken modulo 256; characters after the last ";"
// are ignored) and unscrambles it. Throws orv::EConvertError when a number is not a
// decimal integer.
QString UnscramblePassword(const QString &scrambled);
