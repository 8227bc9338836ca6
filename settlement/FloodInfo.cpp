/*
 * Builds and runs a modal advisory that makes the user keep or delete a line item which flood
 * cover may not pay for. The constructor lays out the fixed texts and the two buttons, and the
 * caller then sets FloodCode and shows the dialog. The show event turns that code into the
 * coverage line, and the button pressed ends the dialog with a yes or no result for the caller to
 * act on.
 */
#include "settlement/FloodInfo.h"

#include "settlement/AuditMsg_Form.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

TForm_FloodInfo::TForm_FloodInfo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_FloodInfo"));
    setWindowTitle(QStringLiteral("Flood Advisory"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    FixSizeScaled(this, 502, 301);
    // One of the two buttons must answer.
    DisableSystemClose(this);

    auto *header = new QLabel(QStringLiteral("  ORVANE Flood Claim Advisory"), this);
    header->setObjectName(QStringLiteral("Panel1"));
    // Shared by the header and by Label2, so that the coverage line stands out between the two
    // plain paragraphs.
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    header->setFont(bold);
    header->setAutoFillBackground(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(AdvisoryPicture());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *warning = new QLabel(QStringLiteral("At the time of this ORVANE version release, the National Flood Insurance Program "
                                              "considers the selected line item MAY NOT BE COVERED under the Standard Flood "
                                              "Insurance Policy.  "),
                               this);
    warning->setObjectName(QStringLiteral("Label1"));
    warning->setWordWrap(true);
    // Holds the general wording for now, because FloodCode is still 0 while the constructor runs.
    // showEvent puts in the real line.
    Label2 = new QLabel(CoverageLine(0), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setFont(bold);
    auto *duty = new QLabel(QStringLiteral("It is the adjuster's ultimate responsibility to check with their supervisor or "
                                           "insurance carrier to verify, deny or confirm all current NFIP adjusting guidelines.  "
                                           "This advisory is provided as a courtesy for warning purposes only."),
                            this);
    duty->setObjectName(QStringLiteral("Label3"));
    duty->setWordWrap(true);

    Btn_Yes = new QPushButton(QStringLiteral("Ignore Advisory"), this);
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_No = new QPushButton(QStringLiteral("Delete Item"), this);
    Btn_No->setObjectName(QStringLiteral("Btn_No"));
    // The dialog deletes nothing itself. It hands back mrYes to keep the item or mrNo to drop it,
    // and the caller must do the rest.
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { done(orv::mrYes); });
    connect(Btn_No, &QPushButton::clicked, this, [this] { done(orv::mrNo); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    auto *middle = new QHBoxLayout;
    middle->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->addWidget(warning);
    texts->addWidget(Label2);
    texts->addWidget(duty);
    middle->addLayout(texts, 1);
    layout->addLayout(middle, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Yes);
    buttons->addWidget(Btn_No);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Code 4 joins the wordings of 2 and 3. Codes outside 1 to 4, including the initial 0, get the
// general basement or elevated structure sentence, so the label is never blank.
QString TForm_FloodInfo::CoverageLine(int floodCode)
{
    switch (floodCode) {
    case 1: return QStringLiteral("Repair Item May Not Be Covered for Flood");
    case 2: return QStringLiteral("Repair Item May Not Be Covered In Basements for Flood");
    case 3: return QStringLiteral("Repair Item May Not Be Covered In Elevated Structures for Flood");
    case 4: return QStringLiteral("Repair Item May Not Be Covered In Basements / Elevated Structures for Flood");
    default: return QStringLiteral("Repair line item may not be covered in Basement or Elevated Structure for Flood.");
    }
}

// The text is set before the base class handles the event, and again at a later show, so a changed
// FloodCode takes effect without building a new dialog.
void TForm_FloodInfo::showEvent(QShowEvent *event)
{
    Label2->setText(CoverageLine(FloodCode));
    QDialog::showEvent(event);
}
