/*
 * Builds a fixed-layout prompt with one text field, whose two buttons only end the dialog with a
 * result code, leaving the caller to read the field.
 */
#include "areas/dDescription.h"
#include "foundation/WindowRoutines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgDescription::TdlgDescription(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgDescription"));
    setWindowTitle(QStringLiteral("Description Dialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    FixSizeScaled(this, 300, 110);
    lblDescription = new QLabel(QStringLiteral("Enter description:"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    PlaceScaled(lblDescription, 12, 10, 276, 18);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    // The limit also cuts longer text set from code, so a prefilled value keeps just its first 30
    // characters.
    edtDescription->setMaxLength(30);
    PlaceScaled(edtDescription, 12, 32, 276, 22);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    PlaceScaled(btnOK, 66, 70, 75, 26);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The button row is centred in the 300 width: 66 + 75 + 18 + 75 + 66.
    PlaceScaled(btnCancel, 159, 70, 75, 26);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Rejecting leaves the typed text in the edit, so callers must check the result before using
    // it.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
