/*
 * Builds a fixed-size dialog of four tick boxes with OK and Cancel. The boxes start unticked and
 * disabled; the caller enables and ticks the ones that apply before showing the dialog, and can
 * find an estimate's box by its kind number. Whether OK is enabled is worked out again on show and
 * after each click on a box. OK copies the ticks into the public result members and accepts.
 */
#include "handheld/SyncDialog.h"

#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

QCheckBox *box(QWidget *parent, const char *name, const char *caption, int top)
{
    auto *b = new QCheckBox(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    // A part that the caller does not enable cannot be ticked by the user.
    b->setEnabled(false);
    PlaceScaled(b, 24, top, 200, 17);
    return b;
}

} // namespace

TsyncDialog::TsyncDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("syncDialog"));
    setWindowTitle(QStringLiteral("Synchronize Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("Upload/Download The Following Parts:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PlaceScaled(Label1, 12, 10, 240, 16);
    ckLossInfo = box(this, "ckLossInfo", "Loss Information", 34);
    ckBuildingEst = box(this, "ckBuildingEst", "Building Estimate", 56);
    ckAPSEst = box(this, "ckAPSEst", "A.P.S. Estimate", 78);
    ckContentsEst = box(this, "ckContentsEst", "Contents Estimate", 100);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    PlaceScaled(btnOK, 48, 130, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    PlaceScaled(btnCancel, 136, 130, 75, 25);
    FixSizeScaled(this, 262, 166);

    // QCheckBox::clicked comes from the user's clicks and not from setChecked(), so boxes ticked
    // in code reach OK only through UpdateOK() or showEvent().
    for (QCheckBox *b : {ckLossInfo, ckBuildingEst, ckAPSEst, ckContentsEst})
        connect(b, &QCheckBox::clicked, this, [this] { UpdateOK(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox *TsyncDialog::EstimateBox(int kind) const
{
    switch (kind) {
    case 2: return ckBuildingEst;
    case 8: return ckAPSEst;
    case 9: return ckContentsEst;
    default: return nullptr;
    }
}

void TsyncDialog::UpdateOK()
{
    btnOK->setEnabled(ckLossInfo->isChecked() || ckBuildingEst->isChecked() || ckAPSEst->isChecked() ||
                      ckContentsEst->isChecked());
}

void TsyncDialog::btnOKClick()
{
    // The results are stored before accept() ends the dialog, so they are ready when the caller
    // sees Accepted. Cancel goes straight to reject() and does not write them.
    LossInformation = ckLossInfo->isChecked();
    BuildingEstimate = ckBuildingEst->isChecked();
    APSEstimate = ckAPSEst->isChecked();
    ContentsEstimate = ckContentsEst->isChecked();
    accept();
}

void TsyncDialog::showEvent(QShowEvent *event)
{
    // Picks up the ticks the caller set in code since construction, which sent no clicked signal.
    UpdateOK();
    QDialog::showEvent(event);
}
