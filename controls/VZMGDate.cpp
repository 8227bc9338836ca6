/*
 * Adds a calendar button and a stored date to the captioned edit. SetValue and an accepted
 * calendar set both the stored date and the text, while typing and a double click change the text
 * alone. The layout runs in two steps: the base class gives the edit box the whole width, then the
 * button takes its square from the right end.
 */
#include "controls/VZMGDate.h"

#include "controls/DateText.h"
#include "controls/VZCalend.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace orv::controls {

TMagicDateEdit::TMagicDateEdit(QWidget *parent) : TMagicCaptionedEdit(parent)
{
    m_calendarButton = MakeEditButton(this, QStringLiteral("CalendarButton"), EditButtonPicture::Calendar,
                                      [this] { CalendarButtonClick(); });
    m_editBox->installEventFilter(this);
    // The base constructor has already run its own layout, but without the button, so the layout
    // is repeated here.
    ArrangeControls();
}

void TMagicDateEdit::SetValue(const QDate &value)
{
    m_value = value;
    // An invalid date gives an empty text, so it clears the edit.
    m_editBox->setText(DateToText(value));
    ArrangeControls();
    update();
}

void TMagicDateEdit::ArrangeControls()
{
    TMagicCaptionedEdit::ArrangeControls();
    if (!m_calendarButton)
        return;
    // Keeps the edit box at least as wide as the button: at height 21 the least width is 44, which
    // is 21 for each and 2 for the gap.
    ensureMinimumWidth(m_editBox->height() * 2 + 2);
    PlaceEditButton(m_editBox, m_calendarButton, storedWidth());
}

QSize TMagicDateEdit::minimumSizeHint() const
{
    QSize hint = TMagicCaptionedEdit::minimumSizeHint();
    hint.setWidth(WholeDateWidth(m_editBox, m_editBox->sizeHint().height(), hint.width()));
    return hint;
}

QSize TMagicDateEdit::sizeHint() const
{
    return TMagicCaptionedEdit::sizeHint().expandedTo(minimumSizeHint());
}

void TMagicDateEdit::CalendarButtonClick()
{
    TMagicCalendar calendar(this);
    calendar.HelpContext = HelpContext();
    // The dialog starts from the stored date, not from what has been typed.
    calendar.Date = m_value;
    calendar.Caption = m_calendarCaption;
    if (!calendar.Execute())
        return;
    m_editBox->setFocus();
    m_editBox->setText(DateToText(calendar.Date));
    m_value = calendar.Date;
    // Comes after setText, which drops any selection, so that typing replaces the whole date.
    m_editBox->selectAll();
}

void TMagicDateEdit::EditBoxDblClick()
{
    m_editBox->setText(DateToText(QDate::currentDate()));
    m_editBox->selectAll();
}

bool TMagicDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editBox && event->type() == QEvent::MouseButtonDblClick) {
        EditBoxDblClick();
        // Stops the event here; otherwise the line edit would go on to select the word under the
        // mouse.
        return true;
    }
    return TMagicCaptionedEdit::eventFilter(watched, event);
}

} // namespace orv::controls
