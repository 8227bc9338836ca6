/*
 * Edits canvas settings that are held in inches but shown as feet and inches. The caller fills the
 * public fields before showing the dialog; showEvent copies them into the controls, and OKBtnClick
 * copies the controls back. Both OK and Cancel end in done(), since QDialog::reject() calls it
 * too, and that override decides whether the dialog may close.
 */
#include "sketch/screens/KRCanvasOptions.h"

#include "platform/core/MessageService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The range is enforced by the spin box itself, while limits that are narrower or span two boxes
// are left to done(). The parent owns the returned control.
QSpinBox *spinEdit(QWidget *parent, const char *name, int low, int high, int step)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    spin->setSingleStep(step);
    return spin;
}

} // namespace

TForm_KRCanvasOptions::TForm_KRCanvasOptions(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_KRCanvasOptions"));
    setWindowTitle(QStringLiteral("Canvas Options"));
    SE_CanvasFeet = spinEdit(this, "SE_CanvasFeet", 10, 500, 10);
    SE_DotFeet = spinEdit(this, "SE_DotFeet", 0, 1200, 1);
    SE_DotInches = spinEdit(this, "SE_DotInches", 0, 11, 1);
    SE_Zoom = spinEdit(this, "SE_Zoom", 10, 500, 10);
    CB_ShowGrid = new QCheckBox(QStringLiteral("Show Grid"), this);
    CB_ShowGrid->setObjectName(QStringLiteral("CB_ShowGrid"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK has its own slot because the values must be copied before closing; Cancel goes straight
    // to reject(), which leaves the held fields alone.
    connect(OKBtn, &QPushButton::clicked, this, &TForm_KRCanvasOptions::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Canvas Size in Feet"), this), 0, 0);
    grid->addWidget(SE_CanvasFeet, 0, 1);
    // The caption's "&&" is one ampersand on screen.
    grid->addWidget(new QLabel(QStringLiteral("Feet && Inches per Dot"), this), 1, 0);
    auto *spacing = new QHBoxLayout;
    spacing->addWidget(SE_DotFeet);
    spacing->addWidget(SE_DotInches);
    grid->addLayout(spacing, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zoom"), this), 2, 0);
    grid->addWidget(SE_Zoom, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(CB_ShowGrid);
    auto *note = new QLabel(QStringLiteral("Grid spacings under 6 inches display a 6 inch grid."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
}

void TForm_KRCanvasOptions::showEvent(QShowEvent *event)
{
    // The controls are filled before the base class handles the event, and again at each later
    // show, so field values set between two showings are picked up.
    FormShow();
    QDialog::showEvent(event);
}

void TForm_KRCanvasOptions::FormShow()
{
    SE_CanvasFeet->setValue(CanvasSize / 12);
    SE_Zoom->setValue(Zoom);
    // Whole feet and the remaining inches come from one number: a Spacing of 30 shows as 2 feet
    // and 6 inches, and OKBtnClick joins them again as 2 * 12 + 6.
    SE_DotFeet->setValue(Spacing / 12);
    SE_DotInches->setValue(Spacing % 12);
    CB_ShowGrid->setChecked(ShowGrid);
}

void TForm_KRCanvasOptions::OKBtnClick()
{
    // The spin edits keep their ranges when they lose the focus; take a typed value now.
    for (QSpinBox *spin : {SE_CanvasFeet, SE_DotFeet, SE_DotInches, SE_Zoom})
        spin->interpretText();
    CanvasSize = SE_CanvasFeet->value() * 12;
    Zoom = SE_Zoom->value();
    Spacing = SE_DotFeet->value() * 12 + SE_DotInches->value();
    ShowGrid = CB_ShowGrid->isChecked();
    // Closing through done() rather than accept() makes no difference to the checks; both would
    // pass through the override below.
    done(QDialog::Accepted);
}

void TForm_KRCanvasOptions::done(int result)
{
    // Cancel and Escape arrive here without OKBtnClick, so typed text has to be taken over again
    // before the checks. Zoom is left out because nothing below tests it.
    for (QSpinBox *spin : {SE_CanvasFeet, SE_DotFeet, SE_DotInches})
        spin->interpretText();
    if (SE_CanvasFeet->value() > 500) {
        SE_CanvasFeet->setValue(500);
        orv::Messages().showMessage(QStringLiteral("Canvas Size must be less than or equal to 500 Feet."));
        return;
    }
    // The spin box accepts values from 10, so 10 to 29 feet are caught here. An entry of 20
    // becomes 30, and the return skips QDialog::done, which keeps the dialog open.
    if (SE_CanvasFeet->value() < 30) {
        SE_CanvasFeet->setValue(30);
        orv::Messages().showMessage(QStringLiteral("Canvas Size must be greater than or equal to 30 Feet."));
        return;
    }
    // Each box may be zero on its own, as in 0 feet 6 inches or 2 feet 0 inches; only the sum
    // shows that the spacing is empty. It is then set to 1 inch.
    if (SE_DotFeet->value() * 12 + SE_DotInches->value() <= 0) {
        orv::Messages().showMessage(QStringLiteral("Feet and Inches per Dot must be at least 1\"."));
        SE_DotInches->setValue(1);
        return;
    }
    // The base call is what hides the dialog and sets its result, so it is reached only once the
    // checks have passed.
    QDialog::done(result);
}
