#pragma once
// The program's string table: message texts by number. The safe dataset operations,
// dialogs and reports show these texts by id; an id without an entry gives empty text.

#include <QString>

// The text of message `id`; empty when the table has no such entry.
QString LoadStr(int id);

// True when the table has an entry for `id`.
bool HasStr(int id);

// Well-known ids.
enum StrId : int {
    SAliasName = 901,            // the data root's alias name
    SGeneralDatabaseException = 999,
    SOpenTableName = 4042,
    SEditTableName = 4050,
    SAppendTableName = 4051,
    SInsertTableName = 4052,
    SPostTableName = 4053,
    SCloseTableName = 4054,
    SCancelMark = 15029,
};
