#pragma once
// The users' passwords of the users table (CONTROL.DB). A password is never
// stored: its `Password` field holds a salted, slow hash of it (libsodium's Argon2id in
// its self-describing text form "$argon2id$v=19$m=...,t=...,p=...$salt$hash"), and the
// login checks a typed password against that text with VerifyUserPassword. Both the
// set-up program, which makes the first user, and the login use these routines.

#include <QString>

// The longest hash text that HashUserPassword makes; the `Password` field of CONTROL.DB
// is at least this wide.
int UserPasswordHashMaxLength();

// A new salted hash of `password` (its UTF-8 bytes), with a fresh random salt each time.
// Throws orv::Exception when the hash cannot be made (out of memory).
QString HashUserPassword(const QString &password);

// True when `password` is the one that `storedHash` was made from. A stored text that
// is not such a hash (empty, cut short, a clear-text password of an old table) never
// verifies.
bool VerifyUserPassword(const QString &storedHash, const QString &password);

// A new random password of `length` characters (at least 8) from letters and digits
// that cannot be mistaken for one another (no 0/O, 1/l/I), drawn from the system's
// cryptographic random source.
QString MakeRandomPassword(int length = 16);
