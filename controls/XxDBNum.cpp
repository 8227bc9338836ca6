#include "controls/XxDBNum.h"

#include "controls/Vzcalcul.h"
#include "foundation/Formatting.h"
#include "platform/dataui/FieldLink.h"

#include <QLineEdit>
#include <QToolButton>

namespace orv::controls {

TXXNumericDBEdit::TXXNumericDBEdit(QWidget *parent) : TXXAbstractControl(parent)
{
    m_calculatorButton = MakeEditButton(this, QStringLiteral("CalculatorButton"), EditButtonPicture::Calculator,
                                        [this] { CalculatorButtonClick(); });
    ArrangeControls();
}

void TXXNumericDBEdit::ArrangeControls()
{
    TXXAbstractControl::ArrangeControls();
    if (!m_calculatorButton)
        return;
    ensureMinimumWidth(m_editBox->height() * 2 + 2);
    PlaceEditButton(m_editBox, m_calculatorButton, storedWidth());
}

void TXXNumericDBEdit::CalculatorButtonClick()
{
    if (!m_link->field())
        return;
    TMagicCalculatorBase holder(this);
    holder.SetHelpContext(m_helpContext);
    holder.SetDisplay(m_editBox->text());
    holder.setWindowTitle(IsBlank(m_calculatorCaption) ? windowTitle() : m_calculatorCaption);
    if (!holder.Execute())
        return;
    m_editBox->setFocus();
    m_editBox->setText(holder.GetDisplay());
    m_editBox->selectAll();
    // The edit counts as changed: the dataset goes into edit when it may, and the field
    // receives the text when the focus leaves the edit or the record is posted.
    m_link->userChanged();
}

} // namespace orv::controls
