#pragma once
// "Select Appraisal Worksheet for Printing": the choice of the blank appraisal worksheets to
// print from a cost-data folder: the set of one structure type, the sets of every type of
// one category, or the sets of every category and type. Each choice runs one report
// through the report system, in which the worksheet printer draws every set.

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class TDBReportSystem;
namespace orv::controls {
class TMagicDBTabSet;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
}

class TTickSheetSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTickSheetSelectDlg(QWidget *owner = nullptr);
    ~TTickSheetSelectDlg() override;

    // Opens the category and type tables of `folder`, builds the category tabs and shows
    // the dialog modally; its result.
    int Execute(const QString &folder);

    // The categories ("Order") with their types ("CatOrder", kept to the category by a
    // range), shown by the tabs and the list; the second pair is walked when everything is
    // printed.
    std::unique_ptr<orv::db::Table> CategoryTable, TypeTable, CategoryTable1, TypeTable1;

    QPushButton *DoneBtn;                     // "Done"
    QPushButton *HelpBtn;                     // "Help"
    QListWidget *TypeList;                    // the types of the current category
    orv::controls::TMagicDBTabSet *CategoryTabs;
    QPushButton *PrintTypeBtn;                // "Print " + the selected type
    QPushButton *PrintCategoryBtn;            // "Print All " + the category + " Models"
    QPushButton *PrintAllBtn;                 // "Print All Building Types and Models"
    TDBReportSystem *ReportSystem1;

    // The print mode: 0 the chosen type, 1 every type of the category, 2 everything.
    int PrintMode() const { return m_mode; }

    void CategoryChanged();
    void TypeSelectionChanged();
    void PrintTypeClick();
    void PrintCategoryClick();
    void PrintAllClick();

private:
    void run(int mode);
    void printReport(orv::report::ReportCanvas &report);
    // The (category, type) pairs of the run, in print order.
    std::vector<std::pair<int, int>> setsToPrint();

    QString m_folder;
    orv::dataui::DataSource *m_categorySource;
    int m_mode = 0;
    int m_typeIndex = 0;
    int m_shownCategory = -1; // the category whose types the list shows
};

// Makes the claim commands' appraisal worksheet print this dialog.
void RegisterAppraisalWorksheets();
