/*
 * Shows two numeric edits bound to the current row of EstimateTable and writes their text into
 * that row when OK is clicked. The constructor connects a data source to the table and both edits
 * to the source, and the click handler flushes the edits before it closes the dialog. Nothing here
 * posts the row, so the caller must leave the pending edit to whoever does.
 */
#include "contents/ContInventory.h"

#include "controls/ModalRunner.h"
#include "controls/XxDBNum.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrm_ContInventory::TFrm_ContInventory(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_ContInventory"));
    setWindowTitle(QStringLiteral("Contents Inventory "));
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("DataSource1"));
    m_source->setDataSet(EstimateTable);

    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("You must enter values for the Contents Inventory \r\nestimated RCV and ACV.  These "
                                       "values are used in \r\nvarious National Flood Insurance Program \r\nFORMS and "
                                       "REPORTS.\r\n\r\nPlease enter the RCV and ACV values."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    grid->addWidget(Label1, 0, 0, 1, 2);
    // Builds one caption and edit pair in a grid row. The caption also names the edit's
    // calculator, and the label's buddy is the inner edit box, since that is what takes the
    // typing.
    auto edit = [&](const char *name, const char *caption, const char *field, int row) {
        auto *label = new QLabel(QLatin1String(caption), this);
        auto *e = new orv::controls::TXXNumericDBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->SetCalculatorCaption(QLatin1String(caption));
        e->SetDataField(QLatin1String(field));
        e->SetDataSource(m_source);
        label->setBuddy(e->GetEditBox());
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    EditRCV = edit("EditRCV", "Estimated RCV", "EstUppRCV", 1);
    EditACV = edit("EditACV", "Estimated ACV", "EstUppACV", 2);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    grid->addWidget(BitBtn1, 3, 0, 1, 2, Qt::AlignCenter);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_ContInventory::BitBtn1Click);
    DisableSystemClose(this);
}

// Only a link marked as modified is flushed, so an untouched value does not change the row. An
// edit without a link is passed over.
void TFrm_ContInventory::BitBtn1Click()
{
    // What was typed into the box that has the focus reaches the row; the row itself stays
    // in its pending edit for the estimate screen.
    for (auto *e : {EditRCV, EditACV})
        if (e->fieldLink() && e->fieldLink()->modified())
            e->fieldLink()->updateRecord();
    accept();
}

void ShowContentsInventory()
{
    // The dialog lives only for this call, and its modal result is not looked at: the values are
    // already in the row.
    TFrm_ContInventory dialog(QApplication::activeWindow());
    orv::controls::ShowModal(dialog);
}
