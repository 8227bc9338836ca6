#pragma once
// Per-user preferences and the small per-claim and per-database INI files.
//
// Each user's preferences are one section of UserP.ini in the data root, named after the
// current user (CurrentUser.h): "FIXCLAIMS" until the login, then the user's name. So they
// follow the user from workstation to workstation. Values are text: Booleans "TRUE" and
// "FALSE", numbers with "." as decimal separator whatever the locale. Several programs
// write the file at once; every write re-reads the file under a lock and changes one
// value, so writes to different sections (or keys) are never lost.
//
// The user's secrets and the commands that the program starts (IsUserSecretKey) are not
// kept in the shared file, where any user of the installation could read or change them,
// but in a file of the user's own (UserSecretsFileName), a section per user and data root;
// the ones in the shared file are moved over (and removed from it) on the user's first
// start, and never again.
//
// The preference routines never raise: readers give their default on any failure, writers
// ignore failures.

#include <QByteArray>
#include <QString>

// The preferences file; empty when there is no data root.
QString UserPrefsFileName();

// The keys kept in the user's own file: the warehouse and mail passwords ("WPassWord",
// "PassWord<n>") and the Tools menu's command lines ("ToolM<n>Edit"), in any case.
bool IsUserSecretKey(const QString &key);
// "UserSecrets.ini" in the user's configuration folder (open to the user alone); throws
// orv::EFileError when that folder cannot be made.
QString UserSecretsFileName();
// The section of the current user's secrets in that file: the user's name and the data
// root's path ("ADJ|/srv/orvane/data"), since every data root scrambles them its own way.
QString UserSecretsSection();
// Moves the current user's secrets from the shared file into the user's own (a value
// already there is kept) and removes them from the shared file, once per user and data
// root; later calls do nothing.
void MoveUserSecrets();

// ---- preferences of the current user ----

// The stored text; `def` when the key is missing or the file cannot be read.
QString ReadUserPrefString(const QString &key, const QString &def);
// "TRUE" and "FALSE" in any case; `def` for any other text, a missing key or a failure.
bool ReadUserPrefBool(const QString &key, bool def);
// A whole decimal number; `def` otherwise.
int ReadUserPrefInt(const QString &key, int def);
// A decimal number; `def` otherwise. A missing key gives `def` rounded to two decimals,
// the form in which a missing value has always been read.
double ReadUserPrefFloat(const QString &key, double def);

void WriteUserPrefString(const QString &key, const QString &value);
void WriteUserPrefBool(const QString &key, bool value);
void DeleteUserPref(const QString &key);

// Run once after each successful login: writes the default of every preference the user
// does not have yet, puts the recently used claims back into the recent-claims list and
// hands the "Video" preference to the estimating environment.
void SeedUserPrefs();

// The current user's invoice note: the "R-Memo" preference, or else the data root's
// UserInvoiceNP_<user id>.dat (the note's newer home; the old preference is then
// removed). `stream` receives the note in place of what it held; empty when there is none.
void LoadUserInvoiceNote(QByteArray &stream);

// ---- per-claim and per-database files ----

// [ClaimData] `key` of the current claim's ClaimData.ini, stored as "1"/"0"; true when
// the key is missing. ReadClaimDataFlag reads true without an open claim; the writer
// raises orv::EFileError when there is no open claim or the file cannot be written.
bool ReadClaimDataFlag(const QString &key);
void WriteClaimDataFlag(const QString &key, bool flag);

// [section] `key` of the current claim's ExtraClm.db (an INI file despite its name),
// "TRUE"/"FALSE". The reader gives `def` for other text, a missing key or any failure;
// the writer ignores failures.
bool ReadExtraClaimFlag(const QString &section, const QString &key, bool def);
void WriteExtraClaimFlag(const QString &section, const QString &key, bool flag);

// The default GMT of a cost database: [database name] "GMT" of the data root's
// GMTNames.ini; empty when missing or on failure.
QString GetDefaultGMTName(const QString &databaseName);
