#pragma once
// The form library of the data root: the groups (ZFORMGRP.DB), the forms (ZFORMS.DB) and
// their items (ZFORMITM.DB). A new data root gets the sample forms shipped with the
// program, kept in the table engine's text form; each sample is one page that says on
// it that it is a sample.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The three library tables, in the order they are filled.
QStringList FormLibraryTables();

// Writes the sample library into the data root's library tables when all three are empty
// (made from their built-in layouts when missing). Returns the number of forms written: 0
// when the library already held something, which is then left as it is.
int FillFormLibrary(const QString &dataRoot);

// The shipped text of a library table (one of FormLibraryTables()).
QByteArray SampleLibraryText(const QString &tableName);
// Appends the rows of a table's text form to the table `tableName` of `folder`.
void LoadLibraryTableText(const QString &folder, const QString &tableName, const QByteArray &text);
// The text form of the library table `tableName` of `folder`, its rows in key order.
QByteArray LibraryTableText(const QString &folder, const QString &tableName);

// Takes in the form library of another installation: the Paradox tables ZFORMGRP.DB,
// ZFORMS.DB and ZFORMITM.DB (with their companion files) of `folder`. The forms are added
// to the data root's library under new numbers, after its own, with the groups they name
// (a group of the same name is shared). All or nothing: a damaged or unreadable table
// raises its error and changes nothing, and so does a kill part-way once the next
// FinishFormLibraryImport has run. `folder` itself is not changed. Returns the number of
// forms added.
int ImportFormLibrary(const QString &folder, const QString &dataRoot);

// Completes (or drops) an import into the data root's library that a kill cut short;
// FillFormLibrary, ImportFormLibrary and the database check do it first.
void FinishFormLibraryImport(const QString &dataRoot);
