#pragma once
// Steps on datasets that forms all over the program share. Every dataset operation goes
// through the safe operations with message id 999; when one fails, its message has been
// shown and the routine raises the silent abort, which ends the caller's command.

#include <QString>

namespace orv::db {
class DataSet;
class Field;
} // namespace orv::db

// True in edit or insert mode.
bool IsInEditMode(const orv::db::DataSet *dataSet);
// Posts, then puts the dataset back into edit mode.
void PostAndEdit(orv::db::DataSet *dataSet);
// Posts; when the dataset was in edit or insert mode, puts it into edit mode again (a
// dataset in browse mode posts nothing and stays in browse mode).
void PostKeepEditing(orv::db::DataSet *dataSet);
// When the dataset is open in browse mode, re-reads it (posts are on disk already).
void FlushAndRefresh(orv::db::DataSet *dataSet);

// For each field of the source with an index in [first, last] (last cut to the source's
// last field), assigns its value, a blank one included, to the target's field of the same
// name when the target has one that can be changed.
void CopyRecordFieldRange(orv::db::DataSet *source, orv::db::DataSet *target, int first, int last);
void CopyRecordFields(orv::db::DataSet *source, orv::db::DataSet *target);

void SetFieldString(orv::db::Field *field, const QString &text);
// The empty phone mask, stored when a phone field rejects a text.
inline constexpr const char *kEmptyPhoneMask = "(   )   -    ";
// PostAndEdit; stores the text in the field, or the empty phone mask when the field
// rejects it (its edit mask does not accept the text, or storing fails); PostAndEdit.
void SetPhoneFieldText(orv::db::DataSet *table, const QString &fieldName, const QString &text);
// The same with another empty mask (the social-security number's "   -  -    ").
void SetMaskedFieldText(orv::db::DataSet *table, const QString &fieldName, const QString &text,
                        const QString &emptyMask);

// True when `text` fits the edit mask `mask` ("!\(999\)000-0000;1;_": the pattern, then
// optionally whether literals are part of the text, then the blank character).
bool EditMaskAccepts(const QString &mask, const QString &text);
