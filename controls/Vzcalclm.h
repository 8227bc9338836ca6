#pragma once
// The linear-measure calculator: the number calculator's engine over feet and inches
// (5'6.00") or metres (1.5m), with feet and inch keys and a switch between the two.

#include "controls/Vzcalcul.h"

namespace orv::controls {

class CalcLMEngine : public CalculatorEngine {
public:
    QString formatValue(double value) const override;
    // A plain number, feet and inches, inches, or metres; throws EConvertError or
    // Exception("Invalid Linear Measure Value").
    double parseValue(const QString &text) const override;

    bool english() const { return m_english; }
    bool feetKeyEnabled() const { return m_feetKey; }
    bool inchKeyEnabled() const { return m_inchKey; }

    // Keeps the display when the text cannot be read.
    void setDisplay(const QString &text) override;
    void memoryRecall() override;
    // The Units menu: converts display and memory; the unit already chosen changes nothing.
    void setEnglish(bool english);

protected:
    void refresh() override;
    void errorShown() override;
    void resultShown() override { m_cursorOffset = 1; }
    bool keepsLeadingZeroBefore(QChar c) const override;

private:
    bool m_english = true;
    bool m_feetKey = true;
    bool m_inchKey = true;
};

} // namespace orv::controls

namespace orv::controls {

// The linear-measure calculator's dialog; Execute hands back the result in feet and
// inches (5'6.00") whichever units the user chose.
class TMagicCalcLM : public TMagicCalculatorBase {
    Q_OBJECT
public:
    explicit TMagicCalcLM(QWidget *parent = nullptr);

    CalcLMEngine &lmEngine() { return static_cast<CalcLMEngine &>(*m_engine); }
    void UnitsEnglish();
    void UnitsMetric();

protected:
    TMagicCalculatorBase *createForm() const override;
    void takeResult(TMagicCalculatorBase &form) override;
    void updateKeys() override;

private:
    void setUnits(bool english);

    QAction *m_english = nullptr;
    QAction *m_metric = nullptr;
};

} // namespace orv::controls
