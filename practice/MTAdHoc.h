#pragma once
// "Management Report Generator": ad-hoc reports over the claim list. The user picks
// columns from the report-field catalogue (RPTFIELD.DB by its groups in RFGROUPS.DB), sets
// each column's title, width, alignment, shading and running total or average, chooses the
// claims (all, the inbox, the trash or one drawer), two sort keys and a filter, and prints
// the report in page-wide bands with a summary of totals and averages. Definitions are
// stored, recalled and deleted by name: headers in MTADHOCS.DB (groups 2 to 999999),
// columns in MTADHOCD.DB and filter conditions in MTADHOCF.DB.
//
// The definition being edited belongs to this form alone: its columns sit in MTADHOCD.DB
// under a group number of its own above the stored range (unique between workstations,
// made when the form opens and removed when it closes); its name, sort and filter live in
// the form. So two users at work at once never touch each other's columns.

#include "platform/core/FileLock.h"
#include "platform/dataui/FilterDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBReportSystem;
namespace orv::db {
class DataSet;
class MemTable;
class Query;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The sort choices of the first list (the second list has an empty entry first).
const QStringList &AdHocSortCaptions();
// The claim fields of the first choice and, when the second (a position in the second
// list) is not empty, ";" and its fields.
QString AdHocSortFields(int first, int second);
inline int AdHocSortCode(int first, int second) { return 256 * second + first; }

// The selection choices (`BoxType`).
enum AdHocSelection { asAll = 0, asInbox = 1, asTrash = 2, asDrawer = 3 };

// The stored reports' group numbers; a form's own working group lies above them.
inline constexpr int kFirstStoredGroup = 2;
inline constexpr int kLastStoredGroup = 999999;

// A column's width from its title: the title's width in inches + 0.15, rounded to 2
// places, at least 1.18 for "CURRENCY" and 0.72 for "DATE" (in any case).
double AdHocColumnWidth(double titleInches, const QString &fieldType);
// The recommended minimum: the same with the title measured in Arial 10 bold.
double AdHocMinimumWidth(const QString &title, const QString &fieldType);

// One printed column's entry in the summary of totals and averages.
struct TADHocIndexItem {
    QString title;
    bool hasTotal = false;
    QString total;
    bool hasAverage = false;
    QString average;
};

// The installation's organisation name and the maker's name line ([Installation]
// "OrganisationName" and "MakerNameLine" of the workstation settings; the maker's line
// falls back to the product's company name).
QString AdHocOrganisationName();
QString AdHocMakerNameLine();

class TForm_MTAdHoc : public QDialog {
    Q_OBJECT
public:
    // Opens the catalogue, the drawers and the column table and makes the form's working
    // group; a failure has shown its message and raises the silent abort.
    explicit TForm_MTAdHoc(QWidget *owner);
    ~TForm_MTAdHoc() override;

    int WorkingGroup() const { return m_group; }
    bool Modified() const { return m_modified; }
    int ColumnCount() const { return m_columnCount; }
    int SortCode() const;
    int Selection() const { return m_selection; }
    // The drawer name, "All Drawers", "Inbox Files" or "Trash Files".
    QString SelectionText() const;
    orv::db::Table *Columns() const { return m_columns.get(); }
    orv::db::DataSet *Fields() const;
    orv::db::Table *Groups() const { return m_groups.get(); }
    orv::db::Query *ClaimQuery() const { return m_claimQuery.get(); }
    orv::db::MemTable *ClaimList() const { return m_claimList.get(); }
    const orv::dataui::RecordFilter &Filter() const { return m_filter; }

    // Commands.
    void AddFieldsClick();
    void RemoveFieldsClick();
    void MoveUpClick();
    void MoveDownClick();
    void ClearListClick();
    void StoreClick();
    void RecallClick();
    void DeleteClick();
    void SetFilterClick();
    void ClearFilterClick();
    void PrintClick();
    void GroupChange();
    void SelectionChange(int selection);
    void BuildClaimList();
    void ReportSystem1Print(orv::report::ReportCanvas &r);
    // Recomputes the width hint of the current column; with `leaving`, a width below the
    // minimum is also reported.
    void UpdateWidthHint(bool leaving);

    orv::dataui::DataGrid *GroupGrid, *FieldGrid, *ColumnGrid;
    QPushButton *SB_Done, *SB_Clear, *SB_Store, *SB_Print, *SB_SetFilter, *SB_ClearFilter, *SB_Recall, *SB_Delete,
        *SB_Help;
    QPushButton *SB_Add, *SB_Remove, *SB_Up, *SB_Down;
    QLineEdit *EReportName;
    QComboBox *CBSort1, *CBSort2, *LUDrawer;
    QRadioButton *RBAll, *RBInbox, *RBDrawer, *RBTrash;
    QLabel *LStatus;
    QGroupBox *GBProperties;
    QLineEdit *EFieldName, *EColTitle, *EShade, *EWidth;
    QLabel *LWidth, *LInfo;
    QComboBox *CBJustify;
    QCheckBox *CBRunTotal, *CBRunAvg;
    TDBReportSystem *ReportSystem1;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

public:
    void done(int result) override;

private:
    void loadDrawers();
    void showColumn();
    void setColumnValue(const char *field, const QVariant &value);
    void columnsChanged();
    void commitEdits();
    void setStatus();
    void moveColumn(bool down);
    // Appends the columns of `fromGroup` to `target` under `toGroup`.
    void copyColumns(int fromGroup, orv::db::Table &target, int toGroup);
    void saveGroup(int group);
    void loadGroup(int group);
    void deleteGroupRows(const QString &table, int group);
    // Takes away the working groups that no open form holds, on this workstation or
    // another (forms that ended without closing left them).
    void sweepWorkingGroups();
    // The stored headers in the name dialog's list; false when none.
    struct Stored {
        QString name;
        int group;
    };
    std::vector<Stored> storedReports();
    // The name dialog over the stored reports; the chosen entry's group, or 0.
    int pickStored(const QString &caption, const QString &message);
    std::vector<orv::dataui::FilterFieldDescription> filterFields();
    void printPageHeader(orv::report::ReportCanvas &r, bool continued, int claimCount);

    std::unique_ptr<orv::db::Table> m_groups, m_columns, m_drawers;
    std::unique_ptr<orv::db::Query> m_fields, m_claimQuery;
    std::unique_ptr<orv::db::MemTable> m_claimList;
    orv::dataui::DataSource *m_groupSource, *m_fieldSource, *m_columnSource;
    orv::dataui::RecordFilter m_filter;
    std::vector<TADHocIndexItem> m_totals;
    QButtonGroup *m_selectionButtons;
    int m_group = 0;
    // Held while the form is open; the system drops it when the program ends, however.
    orv::FileLock m_groupLock;
    int m_selection = asDrawer;
    int m_columnCount = 0;
    int m_page = 0;
    bool m_modified = false;
    bool m_shown = false;
    bool m_loading = false;
    int m_helpTopic = 0;
};
