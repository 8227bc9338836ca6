#pragma once
// "Statement of Loss Generator": the modal screen on which the adjuster settles the
// statement of loss of the current claim. One tab per coverage kind and a recap tab; on a
// coverage tab every figure of the kind's SOL.DB row stands beside the figure the claim's
// estimate offers, with a button that copies the offered figure in. Every change
// recomputes the row's derived figures and the recap. "Print SOL" prints the statement
// after warning about overridden figures.
//
// The screen takes over the shared estimate table: it points it at the claim folder's
// Estimate.db while it is open and closes it when it closes.

#include "printing/Mtprtq.h"

#include <QDialog>

#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class TSOLEstimates;
class TSOLPrintLayout;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

class TFSOL : public QDialog {
    Q_OBJECT
public:
    explicit TFSOL(QWidget *owner = nullptr);
    ~TFSOL() override;

    std::unique_ptr<orv::db::Table> CoverageTable;
    std::unique_ptr<orv::db::Table> SOLTbl;
    orv::dataui::DataSource *DS_SOL;
    TDBReportSystem *DBReportSystem1;

    QTabBar *TS1;
    QLabel *HeadingLabel;
    QPushButton *SpeedButton11; // "Coverage" notes
    QPushButton *SpeedButton14; // "Valuation" notes
    QPushButton *SpeedButton15; // "Estimate" / "Recap" notes
    QPushButton *SpeedButton16; // "Copy All"
    QPushButton *SpeedButton17; // "Print SOL"
    QPushButton *SpeedButton8;  // "Help"
    QPushButton *ExitBtn;       // "Done"

    // The kind of a tab: 2, 8, 9, 10, 100.
    static int TabKind(int tab);
    int CurrentKind() const;
    // The section heading and the header flag of the printed statement.
    TSOLPrintLayout &PrintLayout() const { return *m_layout; }

    void FormCreate();
    void FormClose();
    void TS1Change(int tab);
    void ExitBtnClick();
    void SpeedButton8Click();
    void SpeedButton11Click();
    void SpeedButton14Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton3Click();  // coverage amount
    void SpeedButton4Click();  // deductible
    void SpeedButton5Click();  // replacement text
    void SpeedButton6Click();  // property valuation
    void SpeedButton7Click();  // valuation depreciation
    void SpeedButton9Click();  // estimate RCV
    void SpeedButton10Click(); // depreciation split
    void SpeedButton12Click(); // salvage
    void SpeedButton1Click();  // non-deductible items
    void SpeedButton2Click();  // A.L.E. payments into the first advance
    void DBEdit4Exit();
    void DBReportSystem1PrintHeader(orv::report::ReportCanvas &report);
    void DBReportSystem1Print(orv::report::ReportCanvas &report);
    void DBReportSystem1PrintFooter(orv::report::ReportCanvas &report);

    void ShowCoverageLayout(bool ale);
    bool GetEstimateMoney(int kind, const QString &fieldName, double &value) const;
    bool GetEstimateInteger(int kind, const QString &fieldName, int &value) const;
    void RecalculateRow();
    void BuildRecap();
    bool RowHasFigures() const;
    bool CheckOverrides();

    const QString &ClaimDir() const { return m_claimDir; }
    bool NoEstimates() const { return m_noEstimates; }

protected:
    void done(int result) override;

private:
    struct Row;
    void buildScreen();
    QLabel *offered(const char *key) const;
    QWidget *control(const char *name) const;
    void setOffered(const char *key, double value);
    void setVisibleAll(std::initializer_list<const char *> names, bool visible);
    void editRow();
    void copyMoney(const char *offeredKey, const char *field);
    void notes(const QString &caption, const char *field);
    bool searchYes();

    QString m_claimDir;
    bool m_creating = false;
    bool m_noEstimates = false;
    bool m_closed = false;
    int m_helpTopic = 0;
    std::unique_ptr<orv::db::Table> m_ownEstimates; // when no shared estimate table exists
    std::unique_ptr<TSOLEstimates> m_estimates;
    std::unique_ptr<TSOLPrintLayout> m_layout;
    std::map<QString, QWidget *> m_controls;
    std::map<QString, QLabel *> m_offered;
};

// Shows the generator modally over `owner` for the current claim.
void ShowStatementOfLossGenerator(QWidget *owner);

// Makes the generator the loss information page's "SOL" and the statement-of-loss item
// the print manager's type 14.
void RegisterStatementOfLoss();
