#pragma once
// A data-aware date edit with a calendar button; a double-click enters today, Enter and
// Tab check the typed date.

#include "controls/EditButton.h"
#include "controls/XXAbsCtl.h"

namespace orv::controls {

class TXXDateDBEdit : public TXXAbstractControl, public CalendarButtonPart {
    Q_OBJECT
public:
    explicit TXXDateDBEdit(QWidget *parent = nullptr);

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    void ArrangeControls() override;
    // Room for a whole date beside the calendar button.
    QSize minimumSizeHint() const override;
    void CalendarButtonClick();
    void EditBoxDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts a date into the edit box as the user's typing.
    void enterDate(const QDate &date);

    int m_helpContext = 0;
};

} // namespace orv::controls
