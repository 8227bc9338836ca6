#pragma once
// The valuation wizard's components page "Building Components": one row per component row
// of the cost engine (name, assembly description, estimated value, then the deduction rows
// that apply), the total component value and the value per square foot. With the year's
// cost data a click on a component row opens the component dialog, "Base Adjustment
// Factor" sets one percentage on every component and "Additional Component" adds a custom
// one. The rows are controls made afresh whenever the data may have changed; a rebuild
// after a click runs from a one-shot timer, once the clicked control's handler is done.

#include "valuationwizard/I2vwizc.h"

#include <vector>

class QGroupBox;
class QScrollArea;
class QTimer;

class TFI2VWizForm4 : public TValuationWizPage {
    Q_OBJECT
public:
    explicit TFI2VWizForm4(QWidget *owner);
    ~TFI2VWizForm4() override;

    QLabel *TitleBar;
    QGroupBox *GroupBox1;      // " 1. SELECT Closest Description for Each Building Component"
    QWidget *HeaderPanel;
    QLabel *ComponentHeader;   // "Component"
    QLabel *DescriptionHeader; // "Assembly Description"
    QLabel *ValueHeader;       // "Estimated Value"
    QScrollArea *ScrollBox1;
    QWidget *RowPanel;         // the scroll box's content: the rows
    QWidget *BottomPanel;
    QLabel *TotalCaption;      // "Total Component Value:"
    QLabel *TotalValue;
    QLabel *PerSqFtCaption;    // "Component Value per Sq. Ft.:"
    QLabel *PerSqFtValue;
    QPushButton *BaseAdjustmentBtn; // "Base Adjustment Factor"
    QGroupBox *GroupBox2;      // " 2. ADD Any Additional or Custom Building Components "
    QLabel *AdditionalText;
    QPushButton *AdditionalBtn; // "Additional Component"
    QTimer *Timer1;             // the one-shot rebuild, 5 ms

    // The row controls, index 0 for row 1; the last two are the hidden total rows.
    std::vector<QLabel *> NameLabels;
    std::vector<QLabel *> DescMemos; // read-only, borderless, word-wrapped
    std::vector<QLabel *> CostLabels;
    // The engine's rows shown (the total rows not counted).
    int RowCount() const { return m_rows; }

    void BuildRows();
    void LayoutRows();
    void FreeRows();
    // The component edit of a clicked row (row numbers from 1).
    void RowClick(int row);
    void BaseAdjustmentBtnClick();
    void AdditionalBtnClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void addRow(int row, const QString &name, const QString &text, const QString &cost, bool totalRow);
    int fontHeight() const;
    int memoLines(QLabel *memo, int width) const;

    int m_rows = 0;
    bool m_costData = false;
    bool m_inRowClick = false;
};

// Puts the components page and the totals page in the valuation wizard's sequence.
void RegisterValuationSummaryPages();
