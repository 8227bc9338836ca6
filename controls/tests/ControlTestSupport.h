#pragma once
// A one-record memory table with a number and a date field, bound through a data source,
// and a form to put the controls on.

#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QWidget>

namespace orv::controls::test {

struct BoundRecord {
    BoundRecord()
    {
        table.addField(QStringLiteral("Length"), db::FieldType::Number);
        table.addField(QStringLiteral("Taken"), db::FieldType::Date);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("Length"))->setAsFloat(12.5);
        table.post();
        source.setDataSet(&table);
    }
    double length() const { return table.fieldByName(QStringLiteral("Length"))->asFloat(); }

    db::MemTable table;
    dataui::DataSource source;
};

// The focus leaves `control` (a Tab away from it).
inline void leaveControl(QWidget *control)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

inline RecordingMessageService &recorder()
{
    return dynamic_cast<RecordingMessageService &>(Messages());
}

} // namespace orv::controls::test
