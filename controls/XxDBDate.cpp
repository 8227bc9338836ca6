/*
 * Joins a line edit to a dataset's date field: the field link shows the field as text and writes
 * the text back, while the calendar and the double-click put a date in through enterDate as though
 * it had been typed. The field itself changes when the link calls write, not when the text does.
 * The event filter checks the text on Enter and Tab, but it reports a bad date without stopping
 * the key.
 */
#include "controls/XxDBDate.h"

#include "controls/DateText.h"
#include "controls/VZCalend.h"
#include "foundation/Formatting.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace orv::controls {

TXXDateDBEdit::TXXDateDBEdit(QWidget *parent) : TXXAbstractControl(false, parent)
{
    dataui::FieldLink::Control ops;
    ops.show = [this](dataui::FieldLink &, db::Field *field) {
        const QString text = field ? DateToText(field->asDate()) : QString();
        // Setting an equal text again would still move the cursor and drop the undo history.
        if (m_editBox->text() != text)
            m_editBox->setText(text);
    };
    ops.write = [this](dataui::FieldLink &, db::Field *field) {
        const QString text = m_editBox->text();
        // A blank text empties the field. A text that TextToDate rejects throws before the
        // assignment, so the field keeps its date.
        if (IsBlank(text))
            field->clear();
        else
            field->setAsDate(TextToDate(text));
    };
    ops.setReadOnly = [this](dataui::FieldLink &, bool readOnly) { m_editBox->setReadOnly(readOnly); };
    auto *link = new dataui::FieldLink(m_editBox, nullptr, QString(), std::move(ops));
    // textEdited comes from typing and not from setText, so showing a record does not mark it as
    // changed.
    connect(m_editBox, &QLineEdit::textEdited, link, &dataui::FieldLink::userChanged);
    setFieldLink(link);
    m_editBox->installEventFilter(this);

    m_calendarButton = MakeEditButton(this, QStringLiteral("CalendarButton"), EditButtonPicture::Calendar,
                                      [this] { CalendarButtonClick(); });
    ArrangeControls();
}

void TXXDateDBEdit::ArrangeControls()
{
    TXXAbstractControl::ArrangeControls();
    // Without the button there is nothing more to place, which is why the constructor makes it
    // before calling this.
    if (!m_calendarButton)
        return;
    ensureMinimumWidth(m_editBox->height() * 2 + 2);
    PlaceEditButton(m_editBox, m_calendarButton, storedWidth());
}

QSize TXXDateDBEdit::minimumSizeHint() const
{
    QSize hint = TXXAbstractControl::minimumSizeHint();
    hint.setWidth(WholeDateWidth(m_editBox, hint.height(), hint.width()));
    return hint;
}

void TXXDateDBEdit::enterDate(const QDate &date)
{
    if (m_link->field() == nullptr)
        return;
    m_editBox->setFocus();
    // The setText below raises no textEdited, so the change is announced by hand. It comes before
    // the new text so that a refusal leaves the old text standing.
    m_link->userChanged();
    if (!m_link->modified())
        return; // the dataset may not be changed
    m_editBox->setText(DateToText(date));
    m_editBox->selectAll();
}

void TXXDateDBEdit::CalendarButtonClick()
{
    db::Field *field = m_link->field();
    if (!field)
        return;
    TMagicCalendar calendar(this);
    calendar.HelpContext = m_helpContext;
    calendar.Date = field->asDate();
    calendar.Caption = IsBlank(m_calendarCaption) ? windowTitle() : m_calendarCaption;
    if (calendar.Execute())
        enterDate(calendar.Date);
}

void TXXDateDBEdit::EditBoxDblClick()
{
    enterDate(QDate::currentDate());
}

bool TXXDateDBEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editBox) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            EditBoxDblClick();
            // The double-click ends here; otherwise the line edit would go on to select a word.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
                try {
                    TextToDate(m_editBox->text());
                } catch (const EConvertError &) {
                    Messages().messageDlg(QStringLiteral("Invalid Date format: \"") + m_editBox->text()
                                              + QStringLiteral("\"\r\n\r\nPlease format the date as: mm/dd/yyyy"),
                                          MsgDlgType::Error, mbOK, 0);
                }
            }
        }
    }
    return TXXAbstractControl::eventFilter(watched, event);
}

} // namespace orv::controls
