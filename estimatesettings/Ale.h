#pragma once
// The additional living expense worksheet: the document form of an A.L.E. estimate. It
// edits the estimate row in place (household facts, fair rental value, paid advances,
// whether a coverage of the claim applies), lists the living expense items of one
// category at a time with their normal and actual costs, keeps the estimate's totals
// over every category, and writes the claim amount of the A.L.E. estimate into the
// claim's catalogue row.

#include "foundation/OrvaneReportForm.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
class LookupComboLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// The claim figures of an A.L.E. estimate: what is deducted from the difference, the
// claim amount and what exceeds the coverage limit.
struct AleClaimFigures {
    double limit = 0;      // the limit used: 99999999.99 for none or a limit of 0
    double deductible = 0; // 0 without a coverage
    double deduction = 0;  // paid advances plus the deductible
    double overLimit = 0;
    double total = 0;      // the A.L.E. total written to the claim
    bool overLimitCaption = false;
};
// `applies`: a coverage applies, with `limit` and `deductible`; `difference` is the
// estimate's actual less normal costs and `payment` its paid advances. With a coverage
// the total is kept between 0 and the limit; without one it may be negative.
AleClaimFigures ComputeAleClaimFigures(bool applies, double limit, double deductible, double difference,
                                       double payment);

class TForm_ALE : public TOrvaneReportForm {
    Q_OBJECT
public:
    // Called with the estimate current in EstimateTable (the claim view makes it so).
    static TForm_ALE *CreateForEstimate(QWidget *owner, const QString &claimFolder, int estimateId,
                                        const QString &estimateTableName, QTreeWidget *claimTree);
    TForm_ALE(QWidget *owner, const QString &claimFolder, int estimateId, const QString &estimateTableName,
              QTreeWidget *claimTree);
    ~TForm_ALE() override;
    void PrintDocument() override {}
    bool CloseDocument() override;

    QLineEdit *DBEdit1;          // "Title:"
    QPlainTextEdit *DBMemo1;     // "Notes:"
    QCheckBox *DBCheckBox1;      // "Apply Coverage"
    QComboBox *wwCoverageLookup;
    QLineEdit *eresidents, *eincome, *erepairs, *etimetorepair, *emonthlyfrv, *epayment;
    QComboBox *cbtimeagreed, *cbfrvbasis, *cbfrvsource;
    orv::controls::TXXDateDBEdit *EDate;
    QComboBox *LUCats;
    orv::dataui::DataGrid *wwDBGrid1;
    QLabel *LActual, *LNormal, *LDifference, *LEstimate, *LDeduction, *LTotalCaption, *LTotal;
    QTimer *Timer1;

    orv::db::Table *TblAleItems() const { return m_items.get(); }
    orv::db::Table *TblAleCats() const { return m_cats.get(); }
    orv::db::Table *CoverageTable() const { return m_coverage.get(); }
    // False when the estimate row was not found: the worksheet is read-only and writes
    // nothing.
    bool EstimateFound() const { return m_found; }
    const AleClaimFigures &Figures() const { return m_figures; }

    void SumItems();
    void UpdateClaimFigures();

    void FormShow();
    void FormClose();
    void DBEdit1Change(const QString &text);
    void DBCheckBox1Click();
    void wwCoverageLookupChange();
    void epaymentExit();
    // The category chosen in the list (its row in ALECATS.DB order).
    void LUCatsChange(int index);
    // A typed category name: chooses it when it exists, else appends it.
    void LUCatsNotInList(const QString &name);
    void TblAleItemsNewRecord(orv::db::DataSet &items);
    void TblAleItemsAfterPost();
    void wwDBGrid1CellChanged();
    void wwDBGrid1FieldChanged();
    void wwDBGrid1Exit();
    void Timer1Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fillCategories();
    void filterItems();
    void postItem();
    void showTotals();
    int currentCategory() const;

    QString m_claimFolder;
    int m_estimateId;
    QTreeWidget *m_tree;
    QTreeWidgetItem *m_node = nullptr;
    orv::dataui::DataSource *m_estimateSource;
    orv::dataui::DataSource *m_itemsSource;
    orv::dataui::LookupComboLink *m_coverageLink = nullptr;
    std::unique_ptr<orv::db::Table> m_coverage, m_cats, m_items;
    AleClaimFigures m_figures;
    bool m_found = false;
    bool m_creating = true;
    bool m_shown = false;
    bool m_closed = false;
};

void RegisterAleWorksheet();
