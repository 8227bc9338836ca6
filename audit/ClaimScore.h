#pragma once
// The "Estimate Evaluation" window: the findings of a claim's score file (Audit.asr in the
// claim folder) as a tree, one branch per estimate type, group nodes per finding and detail
// nodes per line item or area; and the printed "CLAIM SCORING REPORT". The window reads
// nothing but that file. Scores are neither shown nor printed.

#include <QDialog>
#include <QVariant>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDBReportSystem;
namespace orv::db {
class MemTable;
}
namespace orv::report {
class ReportCanvas;
}

// What a tree node shows; one per node.
struct TTreeInfo {
    QTreeWidgetItem *node = nullptr;
    QString category, description, parameter, score;
    int level = 0; // 0 estimate type, 1 group, 2 detail
};

// One row of the score file as the window reads it.
struct TScoreRow {
    int estType = 0;
    int categoryId = 0;
    int subCatId = 0;
    bool detailedItem = false;
    QString category, item, location, name, detail, scoreParam;
    QVariant value; // null when blank
    int score = 0;
};

// The detail line of a row in the tree, and on paper.
QString ScoreTreeLine(const TScoreRow &row);
QString ScoreReportLine(const TScoreRow &row);

class TForm_ClaimScore : public QDialog {
    Q_OBJECT
public:
    // The window for the claim; the caller shows it modally and frees it.
    static std::unique_ptr<TForm_ClaimScore> CreateForClaim(QWidget *owner, const QString &insuredName,
                                                            const QString &policyNumber, const QString &claimNumber,
                                                            const QString &claimDir);
    ~TForm_ClaimScore() override;

    QWidget *Panel_Top;
    QPushButton *bbtnPrint;
    QPushButton *BB_Help;
    QPushButton *ExitBtn;
    QLabel *lblClaimNumber;
    QLabel *lblInsuredName;
    QLabel *lblPolicyNumber;
    QLabel *lblVersion;
    QTreeWidget *Tree;
    orv::db::MemTable *kbm_ScoreTable;
    TDBReportSystem *ReportSystem1;

    // Loads the score file and fills the tree; false when the window closes at once.
    bool FormShow();
    void FormClose();
    void ExitBtnClick();
    void BB_HelpClick();
    void bbtnPrintClick();
    void FillScoreTree();
    void FillScoreTreeForType(const QString &title, const std::vector<TScoreRow> &rows);
    void ClearScoreTree();
    const TTreeInfo *TreeInfo(QTreeWidgetItem *node) const;

    void ReportSystem1NewPage(orv::report::ReportCanvas &report);
    void ReportSystem1PrintHeader(orv::report::ReportCanvas &report);
    void ReportSystem1PrintFooter(orv::report::ReportCanvas &report);
    void ReportSystem1Print(orv::report::ReportCanvas &report);

    // The rows of one estimate type ordered by category and sub-category (rows of one
    // group keep their file order).
    std::vector<TScoreRow> RowsOfType(int estType) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TForm_ClaimScore(QWidget *owner, const QString &insuredName, const QString &policyNumber,
                     const QString &claimNumber, const QString &claimDir);
    QTreeWidgetItem *AttachTreeInfo(QTreeWidgetItem *node, int level, const QString &score, const QString &parameter,
                                    const QString &description, const QString &category);
    void PrintContinued(orv::report::ReportCanvas &report);
    void LineCheck(orv::report::ReportCanvas &report);
    void PrintDetail(orv::report::ReportCanvas &report, const TScoreRow &row, const QString &line, int lines);
    int ReportLineCount(orv::report::ReportCanvas &report, const QString &line) const;

    QString m_claimNumber, m_policyNumber, m_claimDir, m_scoreFile, m_insuredName;
    int m_pageNumber = 1;
    double m_usableWidth = 0;
    bool m_pageBegan = false;
    bool m_shown = false;
    std::vector<TScoreRow> m_rows;
    std::vector<std::unique_ptr<TTreeInfo>> m_infos;
    // The group whose heading a page break repeats.
    QString m_groupCategory, m_groupItem, m_groupParam;
};

// Registers the evaluation (engine and window) as the main window's "Estimate Evaluation".
void RegisterEstimateEvaluation();
