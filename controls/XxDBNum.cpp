#include "controls/XxDBNum.h"

#include "controls/Vzcalcul.h"
#include "foundation/Formatting.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"

#include <QLineEdit>
#include <QToolButton>

namespace orv::controls {

void PlaceEditButton(QWidget *editBox, QWidget *button, int width)
{
    const int side = editBox->height();
    button->setGeometry(width - side, editBox->y(), side, side);
    editBox->resize(width - side - 2, editBox->height());
}

QToolButton *MakeEditButton(QWidget *control, const QString &name, std::function<void()> click)
{
    auto *button = new QToolButton(control);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, control, [click = std::move(click)] {
        try {
            click();
        } catch (const Exception &e) {
            Messages().showException(e.message());
        }
    });
    return button;
}

TXXNumericDBEdit::TXXNumericDBEdit(QWidget *parent) : TXXAbstractControl(parent)
{
    m_calculatorButton = MakeEditButton(this, QStringLiteral("CalculatorButton"), [this] { CalculatorButtonClick(); });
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
