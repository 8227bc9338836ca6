#pragma once
// A captioned, not data-aware date edit with a calendar button and a date Value. Typing
// does not change Value; forms read Text.

#include "controls/EditButton.h"
#include "controls/VZMGEdit.h"

#include <QDate>

namespace orv::controls {

class TMagicDateEdit : public TMagicCaptionedEdit, public CalendarButtonPart {
    Q_OBJECT
public:
    explicit TMagicDateEdit(QWidget *parent = nullptr);

    QDate Value() const { return m_value; }
    void SetValue(const QDate &value);

    void ArrangeControls() override;
    // Room for a whole date beside the calendar button.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void CalendarButtonClick();
    void EditBoxDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate m_value;
};

} // namespace orv::controls
