/*
 * Shows one table of templates in a grid and hands back the UID of its current row. FormShow opens
 * the table; the buttons only end the dialog and leave the table open, because the caller reads
 * SelectedUID after the modal run. The table is closed when the dialog is destroyed.
 */
#include "dialogs/Form_Template_Select.h"

#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using krt::Txt;

TFrm_Tmpl_Select::TFrm_Tmpl_Select(int userId, int accessLevel)
    : QDialog(nullptr), m_userId(userId), m_accessLevel(accessLevel)
{
    setObjectName(Txt("Frm_Tmpl_Select"));
    setWindowTitle(Txt("Select Desired Form Template"));
    ResizeScaled(this, 360, 380);

    Tbl_FrmGrp = new orv::db::Table(this);
    Tbl_FrmGrp->setObjectName(Txt("Tbl_FrmGrp"));
    DataSource1 = new orv::dataui::DataSource(Tbl_FrmGrp, this);

    Label1 = krt::MakeBoldLabel(Txt("Label1"), Txt("Template Names :"), this);
    DBGrid1 = krt::MakeTemplateGrid(DataSource1, this);

    Label2 = krt::MakeBoldLabel(
        Txt("Label2"), Txt("It is the adjuster's responsibility to check and verify all loss calculations on all "
                           "system-generated forms."),
        this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    // The palette is copied, changed and set back, so the label's other colours stay as they were.
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Txt("Cancel"), this);
    BitBtn1->setObjectName(Txt("BitBtn1"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), Txt("OK"), this);
    BitBtn2->setObjectName(Txt("BitBtn2"));
    // Enter presses OK, which takes the grid's current row.
    BitBtn2->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
}

// Closes the table while it still exists; as a child of the dialog it is deleted only after this
// body has run.
TFrm_Tmpl_Select::~TFrm_Tmpl_Select()
{
    FormDestroy();
}

void TFrm_Tmpl_Select::FormShow()
{
    krt::Guarded([&] {
        krt::OpenTemplates(*Tbl_FrmGrp, m_alias.GetAliasPath(krt::DataRootAlias()), m_userId, m_accessLevel);
    });
}

// Failures are swallowed because this runs from the destructor.
void TFrm_Tmpl_Select::FormDestroy()
{
    orv::IgnoringFailures([&] { Tbl_FrmGrp->close(); });
}

// Ask before the dialog is destroyed. It does not know how the dialog ended, so the caller must
// test for acceptance first. A closed table, as after a failed FormShow, also gives 0.
int TFrm_Tmpl_Select::SelectedUID() const
{
    if (!Tbl_FrmGrp->active() || Tbl_FrmGrp->isEmpty())
        return 0;
    return Tbl_FrmGrp->fieldByName(Txt("UID"))->asInteger();
}
