#pragma once
// A data-aware number edit with a button that opens the number calculator on its text
// and puts the result back into the edit.

#include "controls/EditButton.h"
#include "controls/XXAbsCtl.h"

namespace orv::controls {

class TXXNumericDBEdit : public TXXAbstractControl {
    Q_OBJECT
public:
    explicit TXXNumericDBEdit(QWidget *parent = nullptr);

    QToolButton *CalculatorButton() const { return m_calculatorButton; }
    QPixmap Glyph() const { return m_calculatorButton->Glyph(); }
    void SetGlyph(const QPixmap &glyph) { m_calculatorButton->SetGlyph(glyph); }
    QString CalculatorCaption() const { return m_calculatorCaption; }
    void SetCalculatorCaption(const QString &caption) { m_calculatorCaption = caption; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

    void ArrangeControls() override;
    void CalculatorButtonClick();

private:
    TEditSpeedButton *m_calculatorButton = nullptr;
    QString m_calculatorCaption;
    int m_helpContext = 0;
};

} // namespace orv::controls
