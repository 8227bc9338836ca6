#pragma once
// The check before a claim goes to the warehouse: fourteen fields of the claim must be
// filled in. The window shows the claim's row read-only but for the missing fields, whose
// labels turn dark red and whose controls become editable; the user fills them in (OK),
// skips the claim (Cancel) or, where the warehouse allows it, uploads anyway (Ignore) or
// stops checking the rest of the upload (Ignore All).

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

// Copies the claim `claimId`'s row of the data root's claims list into the claim folder's
// own Claims.db (its first row, or a new one), when the folder has that table and the row
// a ClaimSubDir. Each step through the safe operations; a failure ends the copy after the
// operation's message.
void CopyCatalogueRowToClaimFolder(int claimId);

class TFormClaimVerify : public QDialog {
    Q_OBJECT
public:
    TFormClaimVerify(QWidget *owner, bool allowIgnore);
    ~TFormClaimVerify() override;

    // False when the tables did not open (the safe operation said why).
    bool created() const { return m_created; }
    // Moves to the claim's row; false when the claims table has none.
    bool FindClaim(int claimId);
    // Marks the missing fields; FocusCode() then tells the first (0: none missing).
    void CheckRequiredFields();
    int FocusCode() const { return m_focusCode; }
    // The control that the focus code selects; null for 0.
    QWidget *FocusControl() const;
    bool GetIgnoreAll() const { return m_ignoreAll; }
    bool Cancelled = false;

    // The fourteen fields' controls and labels, in the order of checking.
    static constexpr int kRequired = 14;
    QWidget *Controls[kRequired] = {};
    QLabel *Labels[kRequired] = {};
    QLineEdit *DBEFirstName;
    QLineEdit *DBEInitial;
    QLabel *LblLastName;
    QComboBox *DBCBClaimType;
    QComboBox *DBCBLossType;
    QComboBox *DBCBState;
    QDateEdit *DBDLoss;
    QLineEdit *DBEZip;
    QLabel *LblInstructions;
    QPushButton *OKBtn, *CancelBtn, *IgnoreBtn, *IgnoreAllBtn;
    std::unique_ptr<orv::db::Table> ClaimsTable;
    std::unique_ptr<orv::db::Table> PoliciesTable;

    // The colour of a missing field's label.
    static QColor MissingColour();

    void OKBtnClick();
    void CancelBtnClick();
    void IgnoreBtnClick();
    void IgnoreAllBtnClick();
    void LossDateExit();
    void ZipExit();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void makeAllReadOnly();
    void setEditable(int index, bool editable);
    void fillClaimTypes();
    void fillLossTypes();
    void closeWindow();

    orv::dataui::DataSource *m_source = nullptr;
    orv::dataui::FieldLink *m_links[kRequired] = {};
    orv::dataui::FieldLink *m_firstNameLink = nullptr;
    orv::dataui::FieldLink *m_initialLink = nullptr;
    bool m_allowIgnore = false;
    bool m_created = false;
    bool m_closed = false;
    bool m_ignoreAll = false;
    int m_focusCode = 0;
};
