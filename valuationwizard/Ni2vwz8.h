#pragma once
// The valuation wizard's last page "Valuation Summary": the valuation recalculated by the
// cost engine and shown as it stands: every component row with its cost, every
// construction addition and every built-in with its expanded description and cost, the
// three section totals, and below them the total structure valuation with its value per
// square foot, or on the second tab the insurance figures (replacement value, depreciation,
// actual cash value). "Print Valuation Report" prints the valuation from here.

#include "valuationwizard/I2vwizc.h"

#include <vector>

class QStackedWidget;
class QTabBar;

class TNI2VWizForm8 : public TValuationWizPage {
    Q_OBJECT
public:
    explicit TNI2VWizForm8(QWidget *owner);
    ~TNI2VWizForm8() override;

    QLabel *TitleBar;
    QScrollArea *ScrollBox1;
    QWidget *ScrollPanel;          // the scroll box's content
    QLabel *CompHeader;            // "Building Components"
    QLabel *AddHeader;             // "Building Additions"
    QLabel *BuiltinHeader;         // "Building Built-ins"
    QLabel *CompTotalCaption;      // "Total Components Value:"
    QLabel *CompTotalValue;
    QLabel *AddTotalCaption;       // "Total Additions Value:"
    QLabel *AddTotalValue;
    QLabel *BuiltinTotalCaption;   // "Total Built-ins Value:"
    QLabel *BuiltinTotalValue;
    QWidget *BottomPanel;
    QTabBar *TabSet1;              // "Total Valuation", "Insurance Values"
    QStackedWidget *Notebook1;     // pages "Total Valuation", "Depreciated Valuation"
    QWidget *TotalPage;
    QWidget *InsurancePage;
    QLabel *StructureCaption;      // "Total Structure Valuation:"
    QLabel *StructureValue;
    QLabel *PerSqFtCaption;        // set at run time
    QLabel *PerSqFtValue;
    QLabel *ReplacementCaption;    // "Replacement Value"
    QLabel *ReplacementValue;
    QLabel *ReplacementPerSqFt;
    QLabel *DepreciationCaption;   // "Depreciation"
    QLabel *DepreciationValue;
    QLabel *DepreciationPercent;
    QLabel *ACVCaption;            // "Actual Cash Value"
    QLabel *ACVValue;
    QLabel *ACVPerSqFt;
    QPushButton *PrintReportBtn;   // "Print Valuation Report"

    // The row labels (left: name or description, right: cost), made at each showing.
    struct RowLabels {
        std::vector<QLabel *> left, right;
    };
    RowLabels Components, Additions, Builtins;

    // Recalculates and shows the valuation afresh.
    void Rebuild();
    void Arrange();
    void TabSet1Change(int index);
    void PrintReportBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void freeRows();
    void makeRows(RowLabels &rows, int count, bool wrap);
    int arrangeSection(QLabel *header, QLabel *caption, QLabel *value, RowLabels &rows, int top, int width, int h);
};
