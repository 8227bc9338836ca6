#pragma once
// A data-aware date edit with a calendar button; a double-click enters today, Enter and
// Tab check the typed date.

#include "controls/EditButton.h"
#include "controls/XXAbsCtl.h"

namespace orv::controls {

class TXXDateDBEdit : public TXXAbstractControl {
    Q_OBJECT
public:
    explicit TXXDateDBEdit(QWidget *parent = nullptr);

    QToolButton *CalendarButton() const { return m_calendarButton; }
    QPixmap Glyph() const { return m_calendarButton->Glyph(); }
    void SetGlyph(const QPixmap &glyph) { m_calendarButton->SetGlyph(glyph); }
    QString CalendarCaption() const { return m_calendarCaption; }
    void SetCalendarCaption(const QString &caption) { m_calendarCaption = caption; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    void ArrangeControls() override;
    void CalendarButtonClick();
    void EditBoxDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts a date into the edit box as the user's typing.
    void enterDate(const QDate &date);

    TEditSpeedButton *m_calendarButton = nullptr;
    QString m_calendarCaption;
    int m_helpContext = 0;
};

} // namespace orv::controls
