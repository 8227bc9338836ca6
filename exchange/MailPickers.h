#pragma once
// The two pickers of the e-mail composer: claims of any drawer for the message's claim
// archive ("Attach Claim"), and addresses from the address book ("Email Addresses").

#include "appcore/MailFormLink.h"

#include <QDialog>
#include <QList>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::db {
class Table;
}

// A claim picked for e-mail.
using TClaimData = TMailClaimEntry;

// The claim picker.
class TForm_MTClmLst : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTClmLst(QWidget *owner = nullptr);
    ~TForm_MTClmLst() override;

    QComboBox *DBLupC_Drawer;
    orv::dataui::DataGrid *ClaimGrid;
    QListWidget *LB_Claim;
    QLabel *Label_Available, *Label_Selected, *Label_Claims, *Label_Legend;
    QToolButton *SB_AAPost, *DelClaim, *SB_Help;
    QPushButton *CancelBtn, *BitBtn3;

    // The entries of LB_Claim, row for row.
    const QList<TClaimData> &Claims() const { return m_claims; }
    orv::db::Table *ClaimsTable() const { return m_claimsTable.get(); }

public slots:
    void DBLupC_DrawerChange();
    void SB_AAPostClick();
    void DelClaimClick();
    void CancelBtnClick();
    void SB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCurrentRow(bool marked);
    std::unique_ptr<orv::db::Table> m_drawers;
    std::unique_ptr<orv::db::Table> m_claimsTable;
    orv::dataui::DataSource *m_source;
    QList<TClaimData> m_claims;
    QList<int> m_drawerIds;
    int m_helpContext = 0;
};

// The address picker.
class TForm_MTEmaila : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTEmaila(QWidget *owner = nullptr);
    ~TForm_MTEmaila() override;

    orv::dataui::DataGrid *AddrGrid;
    QListWidget *LB_To, *LB_CC;
    QToolButton *SB_To, *SB_CC, *SB_Done, *SB_Help;

    orv::db::Table *Addresses() const { return m_table.get(); }

public slots:
    void SB_ToClick();
    void SB_CCClick();
    void SB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addTo(QListWidget *list);
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    int m_helpContext = 0;
};
