#pragma once
// A data-aware number edit with a button that opens the number calculator on its text
// and puts the result back into the edit.

#include "controls/XXAbsCtl.h"

#include <functional>

class QToolButton;

namespace orv::controls {

class TXXNumericDBEdit : public TXXAbstractControl {
    Q_OBJECT
public:
    explicit TXXNumericDBEdit(QWidget *parent = nullptr);

    QToolButton *CalculatorButton() const { return m_calculatorButton; }
    QString CalculatorCaption() const { return m_calculatorCaption; }
    void SetCalculatorCaption(const QString &caption) { m_calculatorCaption = caption; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    void ArrangeControls() override;
    void CalculatorButtonClick();

private:
    QToolButton *m_calculatorButton = nullptr;
    QString m_calculatorCaption;
    int m_helpContext = 0;
};

// The button beside an edit: not a tab stop; a click runs `click`, and what it throws is
// shown as the application shows exceptions.
QToolButton *MakeEditButton(QWidget *control, const QString &name, std::function<void()> click);

// Places a square button at the right of the edit box, keeping the control at least two
// buttons wide; shared by the edits with a button.
void PlaceEditButton(QWidget *editBox, QWidget *button, int width);

} // namespace orv::controls
