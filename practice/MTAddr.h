#pragma once
// "Contacts": the contact manager's list of MTADDS.DB, by initial letter and category,
// sorted by company or by last name, with New, Edit, Delete and the printed address book.

#include <QDialog>
#include <QVariant>

#include <memory>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
class TDBReportSystem;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The category boxes: caption, kind flag and preference key, "Show All" first.
struct ContactCategory {
    const char *caption;
    const char *flag; // null for "Show All"
    const char *prefKey;
};
inline constexpr ContactCategory kContactCategories[9] = {
    {"Show All", nullptr, "Addr-ShowAll"},
    {"Carrier / Client", "Carrier", "Addr-ShowCarrier"},
    {"Adjusting Company", "AdjCompany", "Addr-ShowAdjCompnay"},
    {"Adjuster", "Adjuster", "Addr-ShowAdjuster"},
    {"Agent / Producer", "Agent", "Addr-ShowAgent"},
    {"Contractor", "Contractor", "Addr-ShowContractor"},
    {"Estimator", "MT Bool", "Addr-ShowEstimator"},
    {"Other (General)", "Other", "Addr-ShowOther"},
    {"Mortgagee", "Mortgagee", "Addr-ShowMortgagee"},
};

// The filter text of the list: the rows whose `sortField` begins with `letter` ("*" all
// rows; "Z" also names beginning below "A", between "Z" and "a" or at and above "z", by
// character code) and that carry one of the checked kinds (`checked[0]` is "Show All").
QString ContactListFilter(const QString &sortField, const QString &letter, const bool (&checked)[9]);

// "Print Address Book".
class TForm_MTAddrPT : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTAddrPT(QWidget *owner, bool byLastName);
    QCheckBox *CBBusiness, *CBPersonal, *CBOther, *CBPhones, *CBBreak;
    QRadioButton *RBLastName, *RBCompany;
    QPushButton *BB_Cancel, *BB_OK, *BB_Help;
};

struct AddressBookOptions {
    bool phones = false, business = false, personal = false, other = false, breakLetters = false;
    bool byLastName = true;
};

class TForm_mtaddr : public QDialog {
    Q_OBJECT
public:
    // Opens the tables; a failure has shown its message and raises the silent abort.
    explicit TForm_mtaddr(QWidget *owner);
    ~TForm_mtaddr() override;

    int SortPosition() const { return m_sort; }
    const QString &Letter() const { return m_letter; }
    int RowPercent() const { return m_rowPercent; }
    orv::db::Table *List() const { return AddrTable.get(); }

    void KeyComboChange();
    void TitleClick(const QString &fieldName);
    void TabSet1Change(int tab);
    void filters(const QString &letter);
    void CategoryClick();
    void BB_NewAddrClick();
    void BB_EditAddrClick();
    void BB_DeleteAddrClick();
    void BB_PrintClick();
    // The address book of the listed rows with these options (what Print's OK runs).
    void PrintAddressBook(const AddressBookOptions &options);
    void ReportSystem1Print(orv::report::ReportCanvas &report);

    std::unique_ptr<orv::db::Table> AddrTable, UserTable;
    orv::dataui::DataSource *DS_Addr;
    orv::dataui::DataGrid *wwDBGrid1;
    QComboBox *KeyCombo;
    QTabBar *TabSet1;
    QCheckBox *Categories[9];
    QPushButton *BB_NewAddr, *BB_EditAddr, *BB_DeleteAddr, *BB_Print, *BB_Done, *BB_Help;
    QMenu *PopupMenu1;
    TDBReportSystem *ReportSystem1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCategoryBoxes();
    // New (an empty key) or Edit of the contact with the key, on a table of its own.
    void editInOwnTable(const QVariantList &key);
    void applyColumns();
    // The address book's printing.
    struct PrintState;
    void MyNewPage(orv::report::ReportCanvas &report);
    void printContact(orv::report::ReportCanvas &report);
    // The next column, or a new page after the right-hand one.
    void nextColumn(orv::report::ReportCanvas &report);

    int m_sort = 0;
    QString m_letter = QStringLiteral("*");
    int m_rowPercent = 100;
    int m_helpTopic = 0;
    AddressBookOptions m_options;
    std::unique_ptr<PrintState> m_print;
};
