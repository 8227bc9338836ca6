#pragma once
// The warehouse's date list of shared practice files ("AUXFILES.DAT"): one 29-byte record
// per kind the server holds, with the day its archive was last stored.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct TAuxFileDate {
    QString code; // "PHB", ... trimmed and upper-cased
    QDate date;
};

inline constexpr int kAuxFileRecordSize = 29;

// The records of a date list; nullopt with `error` set when the list is damaged (a size
// that is not a whole number of records, a date that is no day).
std::optional<QList<TAuxFileDate>> ParseAuxFileList(const QByteArray &bytes, QString *error);
// One record as the server writes it (the test warehouse and the benchmarks build lists).
QByteArray AuxFileRecordBytes(const QString &code, double dayNumber);
// The list's entry for `code`; null when the code is not listed.
const TAuxFileDate *FindAuxFileDate(const QList<TAuxFileDate> &list, const QString &code);
