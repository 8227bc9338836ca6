#pragma once
// "Paste Override": for a pasted or macro line item, the source area's values (raw
// quantity, unit, percent affected, area height, item height) above those proposed for
// the current area. The proposal follows the percent and height at once; the user may type
// another raw quantity, accept or skip the item, or answer once for the rest of the run
// (the accept-all defaults, or the source area's own percent and height).

#include "areas/FormDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBRepair;
struct TPasteOverrideAnswer;
struct TPasteOverrideRequest;

class TEGPstOvrDlg : public TFormDialog {
    Q_OBJECT
public:
    static TEGPstOvrDlg *CreateForItem(QWidget *owner, int scope, TDBRepair *item);

    QLabel *Label7;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QComboBox *ComboBox1, *ComboBox2, *CB_UOM, *ComboBox3;
    QCheckBox *GlobalImportCB, *GlobalAccept, *DefUOMAffected, *RoomHeight;
    QPushButton *OkBtn, *BitBtn1, *BtnHelp;

    // Fills the controls for `request` (the caller's part before showing).
    void SetUp(const TPasteOverrideRequest &request);
    // Reads what the user chose after the dialog closed.
    void ReadAnswer(TPasteOverrideAnswer &answer) const;

    void FormShow() override;
    void DataChange();
    void ComboBox1DropDown(QComboBox *box);
    void DefUOMAffectedClick();
    void RoomHeightClick();
    void GlobalAcceptClick();
    void GlobalImportCBClick();
    void BtnHelpClick();

    // The dialog's answer for the sheet's registration: shows it modally and reads it.
    static void Run(QWidget *owner, const TPasteOverrideRequest &request, TPasteOverrideAnswer &answer);

private:
    TEGPstOvrDlg(QWidget *owner, int scope, TDBRepair *item);
    double targetAreaHeight() const;
    int m_scope;
    TDBRepair *m_item;
};
