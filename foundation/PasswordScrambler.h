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

// The constants of this installation, kept in the workstation settings; made with random
// values on first use and kept for good (passwords scrambled with other values cannot be
// read back).
ScramblerConstants GetScramblerConstants();

// The password's UTF-8 bytes scrambled, written as "n;" per byte; empty for an empty
// password. Any length is handled.
QString ScramblePassword(const QString &password);
// Reads the "n;" list back (a number is taken modulo 256; characters after the last ";"
// are ignored) and unscrambles it. Throws orv::EConvertError when a number is not a
// decimal integer.
QString UnscramblePassword(const QString &scrambled);
