/*
 * Asks for a line of text and, if allowed, an angle. EditTextAndAngle is the entry point: it fills
 * the dialog, runs it modally and copies the results out on OK. The text lives in the edit box and
 * the angle in m_angle, which changes during the dialog only through the nested rotate dialog.
 * Whenever the window is shown or becomes active, the focus goes to the edit box so that typing
 * can start at once.
 */
#include "sketch/screens/KRTextSpec.h"

#include "controls/ModalRunner.h"
#include "sketch/screens/KRRotate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_KRTextSpec::TForm_KRTextSpec(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_KRTextSpec"));
    setWindowTitle(QStringLiteral("Text Attributes"));
    Label1 = new QLabel(QStringLiteral("Enter Text:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BB_Rotate = new QPushButton(QStringLiteral("Rotate"), this);
    BB_Rotate->setObjectName(QStringLiteral("BB_Rotate"));
    // Push buttons in a dialog are auto-default, so with the focus on Rotate the Enter key would
    // open the angle dialog instead of pressing OK.
    BB_Rotate->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(BB_Rotate, &QPushButton::clicked, this, &TForm_KRTextSpec::BB_RotateClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BB_Rotate);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
}

QString TForm_KRTextSpec::Text() const { return Edit1->text(); }

void TForm_KRTextSpec::SetText(const QString &text) { Edit1->setText(text); }

// Hiding the button leaves m_angle alone, so the angle that was set comes back unchanged on OK.
void TForm_KRTextSpec::SetRotateVisible(bool visible)
{
    m_rotateVisible = visible;
    BB_Rotate->setVisible(visible);
}

void TForm_KRTextSpec::BB_RotateClick()
{
    TForm_KRRotate rotate(this);
    rotate.SetAngle(m_angle);
    // The angle is only kept in this dialog for now; cancelling the text dialog afterwards
    // discards it too.
    if (orv::controls::ShowModal(rotate) == QDialog::Accepted)
        m_angle = rotate.Angle();
}

void TForm_KRTextSpec::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
}

void TForm_KRTextSpec::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation, so the
    // test picks out the gain, such as the return from the rotate dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Edit1->setFocus();
}

bool EditTextAndAngle(QWidget *owner, QString &text, int &angle, bool rotateVisible, const QString &label)
{
    TForm_KRTextSpec dialog(owner);
    dialog.Label1->setText(label);
    dialog.SetText(text);
    dialog.SetAngle(angle);
    dialog.SetRotateVisible(rotateVisible);
    // Text and angle are written together or not at all: on cancel the caller's variables keep
    // their values.
    if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
        return false;
    text = dialog.Text();
    angle = dialog.Angle();
    return true;
}
