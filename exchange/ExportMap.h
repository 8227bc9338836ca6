#pragma once
// "Mapping Export": the user's claims of one drawer or of all drawers as a tree, each
// claim with its addresses (loss address, insured's home, secondary and tertiary insured,
// claimant); the ticked addresses are written one line each to a text file that desktop
// mapping programs read as a list of locations.

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::db {
class DataSet;
class Table;
}

class TForm_ExportMap : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ExportMap(QWidget *owner);
    ~TForm_ExportMap() override;

    QPushButton *BB_Done;
    QPushButton *HelpBtn;
    QLabel *Label1;
    QComboBox *ComboBox1;
    QRadioButton *RBAllDrawers;
    QRadioButton *RBSelectDrawer;
    QComboBox *CBDrawerNames;
    QTreeWidget *Tree;
    QLineEdit *FE_ExportFileEdit;
    QPushButton *Button1;

    void FormShow();
    void FormClose();
    void BBDoneClick();
    void Button1Click();
    void RBAllDrawersClick();
    void RBSelectDrawerClick();
    void CBDrawerNamesChange(int index);
    void HelpBtnClick();
    void BrowseExportFile();

    // Filters `table` to the current user's claims or drawers (unless the access level is
    // 10) and, unless `drawerId` is -500, to that drawer.
    static void SetUserDrawerFilter(orv::db::DataSet *table, int drawerId);
    void FillTree();
    void AddDrawerClaims(int drawerId);
    void ClearTree();
    // A memo field's text on one line: line feeds become ", ", carriage returns go.
    static QString MemoFieldAsLine(orv::db::DataSet *table, const QString &field);
    void WriteAddressFile();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool confirmDiscard(const QString &text);
    void refill();

    std::unique_ptr<orv::db::Table> DrawerTable;
    std::unique_ptr<orv::db::Table> ClaimTable;
    int m_drawerIndex = -1;
    bool m_closed = false;
};

void RegisterMappingExport();
