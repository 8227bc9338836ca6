#pragma once
// "Synchronize Options": which parts of a claim travel between the desktop and the
// handheld. The caller ticks and enables the boxes of the parts the claim holds, shows the
// dialog and reads the four results after OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TsyncDialog : public QDialog {
    Q_OBJECT
public:
    explicit TsyncDialog(QWidget *owner = nullptr);

    QLabel *Label1;
    QCheckBox *ckLossInfo, *ckBuildingEst, *ckAPSEst, *ckContentsEst;
    QPushButton *btnOK, *btnCancel;

    // Set by OK from the ticked boxes; all false otherwise.
    bool LossInformation = false;
    bool BuildingEstimate = false;
    bool APSEstimate = false;
    bool ContentsEstimate = false;

    // The box of an estimate kind (2, 8, 9); null for any other kind.
    QCheckBox *EstimateBox(int kind) const;
    // OK is offered exactly while a box is ticked.
    void UpdateOK();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};
