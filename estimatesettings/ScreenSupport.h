#pragma once
// Small helpers the estimate settings screens share.
#include <QColor>
#include <QPalette>
#include <QWidget>

// An entry box that can be typed in is white; one that cannot has the button-face colour.
inline void PaintEntryBox(QWidget *box, bool editable)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, editable ? QColor(Qt::white) : p.color(QPalette::Button));
    box->setPalette(p);
}

#include "foundation/SafeOps.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

// Holds (inUse) or releases the coverage `coverageId` of a claim's Coverage.db, whatever
// its filter; false when the coverage row is gone.
inline bool MarkCoverageInUse(orv::db::Table *coverage, int coverageId, bool inUse, int msgId)
{
    coverage->setFiltered(false);
    if (!coverage->findKey({coverageId}))
        return false;
    AbortIfFailed(SafeEdit(coverage, msgId));
    coverage->fieldByName(QStringLiteral("InUse"))->setAsBoolean(inUse);
    AbortIfFailed(SafePost(coverage, msgId));
    return true;
}
