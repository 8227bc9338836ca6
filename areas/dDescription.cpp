#include "areas/dDescription.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgDescription::TdlgDescription(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgDescription"));
    setWindowTitle(QStringLiteral("Description Dialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setFixedSize(300, 110);
    lblDescription = new QLabel(QStringLiteral("Enter description:"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(12, 10, 276, 18);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(30);
    edtDescription->setGeometry(12, 32, 276, 22);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(66, 70, 75, 26);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(159, 70, 75, 26);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
