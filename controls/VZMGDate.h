#pragma once
// A captioned, not data-aware date edit with a calendar button and a date Value. Typing
// does not change Value; forms read Text.

#include "controls/EditButton.h"
#include "controls/VZMGEdit.h"

#include <QDate>

namespace orv::controls {

class TMagicDateEdit : public TMagicCaptionedEdit {
    Q_OBJECT
public:
    explicit TMagicDateEdit(QWidget *parent = nullptr);

    QToolButton *CalendarButton() const { return m_calendarButton; }
    QPixmap Glyph() const { return m_calendarButton->Glyph(); }
    void SetGlyph(const QPixmap &glyph) { m_calendarButton->SetGlyph(glyph); }
    QString CalendarCaption() const { return m_calendarCaption; }
    void SetCalendarCaption(const QString &caption) { m_calendarCaption = caption; }
    QDate Value() const { return m_value; }
    void SetValue(const QDate &value);

    void ArrangeControls() override;
    void CalendarButtonClick();
    void EditBoxDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEditSpeedButton *m_calendarButton = nullptr;
    QString m_calendarCaption;
    QDate m_value;
};

} // namespace orv::controls
