#pragma once
// "Contact Information": one contact row on three pages (Business, Personal, Other), docked
// one at a time. The row is a contact of the contact manager (MTADDS.DB) or a party of a
// claim (a row of the claim's LocalPB.db); in the claim's case the party's category is its
// slot's and the "Contacts" button copies the party into the contact manager.
//
// The row stays in edit state the whole time: every step posts it and puts it back into
// edit, so what was typed is on disk after each page change and each phone or number exit.

#include <QDialog>
#include <QWidget>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::controls {
class TdsEdit;
class TXXDateDBEdit;
} // namespace orv::controls

// The character stored in an empty name column of a contact (`Last Name`, `First Name`,
// `Company`, `Branch`), which shows as blank.
inline constexpr char16_t kNamePlaceholder = 0xA0;
QString NamePlaceholder();
// The placeholder into each of these columns of the current row (in edit) that is empty.
void FillEmptyNames(orv::db::DataSet *contact, std::initializer_list<const char *> names);
// The empty texts of the phone and social-security edits.
inline constexpr const char *kEmptySsnMask = "   -  -    ";

// The base of the three pages: the contact's source and the page's help topic.
class TForm_MTAddrPage : public QWidget {
    Q_OBJECT
public:
    TForm_MTAddrPage(QWidget *owner, orv::db::DataSet *contact);
    int HelpTopic() const { return m_helpTopic; }
    orv::db::DataSet *Contact() const { return m_contact; }
    // The page's close handler: runs once before the page is freed.
    virtual void FormClose() {}

protected:
    // A line edit bound to `field`, with its caption, at the next row of `grid` columns.
    QLineEdit *addEdit(class QGridLayout *grid, int row, int column, const QString &caption, const char *name,
                       const QString &field, int maxLength = 0);
    QPlainTextEdit *addMemo(const char *name, const QString &field);
    // The name placeholder on a name edit: entering a placeholder shows an empty box,
    // leaving an empty one stores the placeholder.
    void usePlaceholder(QLineEdit *edit);
    // A two-letter upper-case state edit.
    void makeStateEdit(QLineEdit *edit);
    // The "Contact Info" group of the Business and Personal pages (names, salutation,
    // designations) at the top of `grid`; its own grid for further edits.
    class QGridLayout *addContactInfo(class QGridLayout *grid);
    // The phone selector, number and extension shared by the Business and Personal pages.
    void addPhones(class QGridLayout *grid, int row, int firstItem);
    void PhoneTypeChange();
    void PhoneExit();

    orv::db::DataSet *m_contact;
    orv::dataui::DataSource *m_source;
    int m_helpTopic = 0;
    QString m_phoneField;

public:
    QLineEdit *ELastName = nullptr, *EFirstName = nullptr, *EMI = nullptr, *EDesignations = nullptr;
    QComboBox *CBSalute = nullptr;
    QComboBox *CBPhone = nullptr;
    orv::controls::TdsEdit *EPhone = nullptr;
    QLineEdit *EExt = nullptr;
};

class TForm_MTAddrDB : public TForm_MTAddrPage {
    Q_OBJECT
public:
    TForm_MTAddrDB(QWidget *owner, bool fromClaim, orv::db::DataSet *contact);
    void FormShow();
    void FormClose() override;
    void AddressTypeChange();
    // The Mailing copy-down after leaving the memo (-1) or the city, state, zip (0 to 2).
    void AddressExit(int part);

    QLineEdit *ECompany, *EBranch, *EDepartment, *ETitle, *EAssistant, *EManager, *EEmail, *EWebSite;
    QCheckBox *CBCarrier, *CBAdjCompany, *CBAdjuster, *CBAgent, *CBContractor, *CBOther, *CBEstimator,
        *CBMortgagee;
    QComboBox *CBAddress;
    QPlainTextEdit *MAddress;
    QLineEdit *ECity, *EState, *EZip;
    QPlainTextEdit *MNotesB;

private:
    orv::dataui::FieldLink *m_addressLinks[4];
};

class TForm_MTAddrDP : public TForm_MTAddrPage {
    Q_OBJECT
public:
    TForm_MTAddrDP(QWidget *owner, orv::db::DataSet *contact);
    void FormShow();
    void FormClose() override;

    QLineEdit *ENickName;
    orv::controls::TXXDateDBEdit *DBirthdate, *DAnniversary;
    QPlainTextEdit *MHomeAddress, *MChildren, *MNotesP;
    QLineEdit *ECity4, *EState4, *EZip4, *ESpouse;
};

class TForm_MTAddrDO : public TForm_MTAddrPage {
    Q_OBJECT
public:
    TForm_MTAddrDO(QWidget *owner, bool fromClaim, orv::db::Table *userTable, orv::db::DataSet *contact);
    ~TForm_MTAddrDO() override;
    void FormShow();
    void SSNExit();

    QLineEdit *ECommision, *ERetainage, *EExpense, *EHourly, *EPhoto, *EMileage;
    QLineEdit *EFTID, *ELicense, *EStateLicensed, *ENFIP;
    orv::controls::TdsEdit *ESSN;
    QLineEdit *EUser[5];
    QLineEdit *EUserCaption[5];

private:
    bool m_fromClaim;
    orv::dataui::DataSource *m_userSource;
};

class TForm_AddrDetail : public QDialog {
    Q_OBJECT
public:
    // The form over the contact row (positioned, in any state) with the user's CONTROL.DB
    // row for the captions of the user fields. The caller shows it modally: afterwards the
    // row is posted and in edit state again. OK after Done, Cancel after Cancel.
    static TForm_AddrDetail *CreateForContact(QWidget *owner, bool fromClaim, orv::db::Table *userTable,
                                              orv::db::DataSet *contact);
    ~TForm_AddrDetail() override;

    TForm_MTAddrPage *Page() const { return m_page; }
    bool FromClaim() const { return m_fromClaim; }

    void TabSet1Click(int tab);
    void SB_DoneClick();
    void SB_CancelClick();
    void SpeedButton1Click(); // "Clear"
    void SBPhoneBookClick();  // "Contacts"

    QTabBar *TabSet1;
    QWidget *PagePanel;
    QPushButton *SB_Done, *SB_Help, *SBPhoneBook, *SpeedButton1, *SB_Cancel;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape closes only through the buttons

private:
    TForm_AddrDetail(QWidget *owner, bool fromClaim, orv::db::Table *userTable, orv::db::DataSet *contact);
    void dockPage(int tab);
    void freePage();

    bool m_fromClaim;
    orv::db::Table *m_userTable;
    orv::db::DataSet *m_contact;
    TForm_MTAddrPage *m_page = nullptr;
    QVBoxLayout *m_pageLayout;
};
