/*
 * Moves datasets between browse and edit mode for the forms, copies fields by name from one record
 * to another, and stores masked texts such as phone numbers with a fallback. A true result of
 * SafePost or SafeEdit means failure here and becomes the silent abort, so the code after a post
 * runs only when the post succeeded. SetMaskedFieldText builds on this: it posts, asks
 * EditMaskAccepts whether the text fits, stores the text or the empty mask, and posts again.
 */
#include "foundation/DataSetRoutines.h"

#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

using orv::db::DataSet;
using orv::db::DataSetState;
using orv::db::Field;

namespace {
constexpr int kMsgId = 999;
}

bool IsInEditMode(const DataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

void PostAndEdit(DataSet *ds)
{
    // The short circuit matters: after a failed post no edit is tried on the dataset.
    if (SafePost(ds, kMsgId) || SafeEdit(ds, kMsgId))
        orv::SilentAbort();
}

void PostKeepEditing(DataSet *ds)
{
    // The mode has to be read before the post, because a successful post ends edit or insert mode.
    const bool wasEditing = IsInEditMode(ds);
    if (SafePost(ds, kMsgId))
        orv::SilentAbort();
    if (wasEditing && SafeEdit(ds, kMsgId))
        orv::SilentAbort();
}

void FlushAndRefresh(DataSet *ds)
{
    if (ds->active() && ds->state() == DataSetState::Browse)
        ds->refresh();
}

void CopyRecordFieldRange(DataSet *source, DataSet *target, int first, int last)
{
    // Cutting both ends keeps the indexes valid; a source without fields gives a last index of -1
    // and copies nothing.
    last = qMin(last, source->fieldCount() - 1);
    for (int i = qMax(first, 0); i <= last; ++i) {
        const Field *from = source->field(i);
        Field *to = target->findField(from->fieldName());
        if (!to || to->readOnly() || to->isCalculated() || to->dataType() == orv::db::FieldType::Autoinc
            || !target->canModify())
            continue;
        to->setValue(from->value());
    }
}

void CopyRecordFields(DataSet *source, DataSet *target)
{
    CopyRecordFieldRange(source, target, 0, source->fieldCount() - 1);
}

void SetFieldString(Field *field, const QString &text)
{
    field->setAsString(text);
}

void SetPhoneFieldText(DataSet *table, const QString &fieldName, const QString &text)
{
    SetMaskedFieldText(table, fieldName, text, QLatin1String(kEmptyPhoneMask));
}

void SetMaskedFieldText(DataSet *table, const QString &fieldName, const QString &text, const QString &emptyMask)
{
    PostAndEdit(table);
    Field *f = table->fieldByName(fieldName);
    bool stored = false;
    if (f->editMask().isEmpty() || EditMaskAccepts(f->editMask(), text)) {
        try {
            f->setAsString(text);
            stored = true;
        } catch (const orv::Exception &) {
        }
    }
    // The empty mask goes in without a check by EditMaskAccepts, which would refuse it wherever
    // the field's mask has required positions such as 0.
    if (!stored)
        f->setAsString(emptyMask);
    PostAndEdit(table);
}

// Walks mask and text side by side. With "!\(999\)000-0000;1;_" the text "(555)010-2000" fits,
// while "(   )   -    " fails at the first 0, since a blank may stand for a 9 but not for a 0.
bool EditMaskAccepts(const QString &fullMask, const QString &text)
{
    // The optional trailing fields: ";<save literals>;<blank character>".
    QString mask = fullMask;
    QChar blank = QLatin1Char('_');
    bool literalsInText = true;
    const auto trailingField = [&mask](QChar &value) {
        const qsizetype n = mask.size();
        // A semicolon after a backslash is a literal of the pattern and starts no trailing field.
        if (n >= 2 && mask[n - 2] == QLatin1Char(';') && (n < 3 || mask[n - 3] != QLatin1Char('\\'))) {
            value = mask[n - 1];
            mask.chop(2);
            return true;
        }
        return false;
    };
    QChar last;
    if (trailingField(last)) {
        QChar save;
        if (trailingField(save)) {
            blank = last;
            literalsInText = save != QLatin1Char('0');
        } else {
            literalsInText = last != QLatin1Char('0');
        }
    }

    qsizetype pos = 0;
    const auto next = [&]() -> QChar {
        // A text that ends early reads as blanks, so it still fits when the remaining positions
        // are optional.
        return pos < text.size() ? text[pos++] : QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        if (m == QLatin1Char('!') || m == QLatin1Char('<') || m == QLatin1Char('>'))
            continue;
        bool literal = true;
        QChar expected = m;
        if (m == QLatin1Char('\\') && i + 1 < mask.size())
            expected = mask[++i];
        else if (m == QLatin1Char('_'))
            expected = QLatin1Char(' ');
        else if (QStringLiteral("09#LlAaCc").contains(m))
            literal = false;
        if (literal) {
            if (literalsInText && next() != expected)
                return false;
            continue;
        }
        const QChar c = next();
        const bool isBlank = c == QLatin1Char(' ') || c == blank;
        const bool required = m.isUpper() || m == QLatin1Char('0');
        if (isBlank) {
            if (required)
                return false;
            continue;
        }
        bool ok = false;
        switch (m.toLatin1()) {
        case '0': case '9': ok = c.isDigit(); break;
        case '#': ok = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-'); break;
        case 'L': case 'l': ok = c.isLetter(); break;
        case 'A': case 'a': ok = c.isLetterOrNumber(); break;
        default: ok = true; break;
        }
        if (!ok)
            return false;
    }
    // Characters left over after the last mask position make the text too long for the mask.
    return pos >= text.size();
}
