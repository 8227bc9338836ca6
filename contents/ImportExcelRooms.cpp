/*
 * Offers the workbook rooms whose description matches no area of the open estimate and appends the
 * marked ones as areas. One live query holds the estimate's areas; a second query joins the
 * workbook's rooms to it and adds an Imported mark to each row. The add and remove buttons flip
 * that mark on the current row, and nothing reaches the areas until Done walks the marked rows.
 * Registration gives the import a function that builds the dialog, passes over it when no room is
 * left to offer and reports a cancel.
 */
#include "contents/ImportExcelRooms.h"

#include "contents/ContentsWorkbook.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Counters.h"
#include "foundation/HigherServices.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/core/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using orv::dataui::makeColumn;

TfrmImportExcelRooms::TfrmImportExcelRooms(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportExcelRooms"));
    setWindowTitle(QStringLiteral("Import Excel File Rooms"));
    qryAreas = new orv::db::Query(this);
    qryAreas->setObjectName(QStringLiteral("qryAreas"));
    xqryImportExcel = new orv::db::Query(this);
    xqryImportExcel->setObjectName(QStringLiteral("xqryImportExcel"));
    dsImportExcel = new orv::dataui::DataSource(xqryImportExcel, this);

    auto *layout = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("SELECT ROOM FROM SPREADSHEET TO ADD"), this);
    band->setObjectName(QStringLiteral("lblBand"));
    layout->addWidget(band);
    grdRooms = new orv::dataui::DataGrid(this);
    grdRooms->setObjectName(QStringLiteral("grdRooms"));
    grdRooms->setReadOnly(true);
    grdRooms->setRowSelect(true);
    grdRooms->setTitleClickSorts(false);
    layout->addWidget(grdRooms);
    auto *buttons = new QHBoxLayout;
    // Each call appends to the button row, so the order of the calls, with the stretch between
    // them, is the order on screen.
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnAddRoom = button("btnAddRoom", "Add Room");
    btnRemoveRoom = button("btnRemoveRoom", "Remove Room");
    buttons->addStretch();
    btnDone = button("btnDone", "Done");
    btnCancel = button("btnCancel", "Cancel");
    layout->addLayout(buttons);
    btnRemoveRoom->setEnabled(false);
    connect(btnAddRoom, &QPushButton::clicked, this, &TfrmImportExcelRooms::btnAddRoomClick);
    connect(btnRemoveRoom, &QPushButton::clicked, this, &TfrmImportExcelRooms::btnRemoveRoomClick);
    connect(btnDone, &QPushButton::clicked, this, &TfrmImportExcelRooms::btnDoneClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The mark belongs to a row, so the buttons have to follow the cursor.
    connect(xqryImportExcel, &orv::db::DataSet::dataSetScrolled, this, &TfrmImportExcelRooms::UpdateButtons);
    resize(420, 360);
    // Comes last because it fills the grid and ends in UpdateButtons, which needs the buttons made
    // above.
    FormCreate();
}

TfrmImportExcelRooms::~TfrmImportExcelRooms()
{
    // The join reads from qryAreas, so it is closed before its source.
    xqryImportExcel->close();
    qryAreas->close();
}

void TfrmImportExcelRooms::FormCreate()
{
    qryAreas->setDatabaseName(AreaTable ? AreaTable->databaseName() : QString());
    qryAreas->setSql(QStringLiteral("SELECT A.* FROM Areas A WHERE A.EstimateID = :EstimateID"));
    // Without an active estimate the parameter is 0, and the query asks for the areas of estimate
    // 0.
    qryAreas->setParam(QStringLiteral("EstimateID"),
                       EstimateTable && EstimateTable->active() ? EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0);
    // The result is live because btnDoneClick appends the new areas through this query.
    qryAreas->setRequestLive(true);
    qryAreas->open();
    xqryImportExcel->clearDataSets();
    // The names given here are the table names the SQL below uses; change both together.
    xqryImportExcel->addDataSet(QStringLiteral("TempqryAreas"), qryAreas);
    xqryImportExcel->addDataSet(QStringLiteral("TempkbmRooms"), &hfContents->kbmRooms);
    // The outer join keeps each room, with null area columns where no description matches, and the
    // WHERE keeps just those. With rooms Kitchen and Den and an area Kitchen, the result is Den
    // alone. Imported starts as false in each row.
    xqryImportExcel->setSql(QStringLiteral("SELECT (R.Description) AS RoomDesc, A.*, Cast('F' as Boolean) as Imported "
                                           "FROM TempkbmRooms R LEFT OUTER JOIN TempqryAreas A on (R.Description = A.Description) "
                                           "WHERE A.Description is null"));
    // The Imported marks live only in the result.
    xqryImportExcel->setCachedUpdates(true);
    xqryImportExcel->open();
    grdRooms->setDataSource(dsImportExcel);
    auto imported = makeColumn(QStringLiteral("Imported"), QStringLiteral("Imported"), 8);
    imported.checkBox = true;
    grdRooms->setColumns({imported, makeColumn(QStringLiteral("RoomDesc"), QStringLiteral("Room"), 40)});
    UpdateButtons();
}

void TfrmImportExcelRooms::UpdateButtons()
{
    // The mark is read only when there is a current row; with an empty result both buttons are
    // off.
    const bool any = xqryImportExcel->active() && !xqryImportExcel->isEmpty();
    const bool marked = any && xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean();
    btnAddRoom->setEnabled(any && !marked);
    btnRemoveRoom->setEnabled(any && marked);
}

void TfrmImportExcelRooms::markCurrent(bool imported)
{
    if (xqryImportExcel->isEmpty())
        return;
    xqryImportExcel->disableControls();
    xqryImportExcel->edit();
    xqryImportExcel->fieldByName(QStringLiteral("Imported"))->setAsBoolean(imported);
    xqryImportExcel->post();
    xqryImportExcel->enableControls();
    // Posting the mark does not move the cursor, so the buttons are switched here and not left to
    // the scroll signal.
    UpdateButtons();
}

void TfrmImportExcelRooms::btnAddRoomClick() { markCurrent(true); }
void TfrmImportExcelRooms::btnRemoveRoomClick() { markCurrent(false); }

void TfrmImportExcelRooms::btnDoneClick()
{
    // The id comes from the current area row when there is one, otherwise from the parameter
    // FormCreate set.
    const int estimateId = AreaTable && AreaTable->active() && !AreaTable->isEmpty()
                               ? AreaTable->fieldByName(QStringLiteral("EstimateID"))->asInteger()
                               : qryAreas->param(QStringLiteral("EstimateID")).toInt();
    for (xqryImportExcel->first(); !xqryImportExcel->eof(); xqryImportExcel->next()) {
        if (!xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean())
            continue;
        qryAreas->append();
        auto set = [&](const char *field, const QVariant &value) { qryAreas->fieldByName(QLatin1String(field))->setValue(value); };
        set("UniqueTransaction", GetClaimAutoInc(2));
        // A new room starts as a plain area, with none of these flags set.
        for (const char *flag : {"IsGroup", "IsRoof", "IsElevation", "IsBasement", "IsElevated"})
            set(flag, false);
        set("EstimateID", estimateId);
        set("HighestPicked", 0);
        set("HighestCustom", 100000);
        set("HighestSplit", 200000);
        set("Description", xqryImportExcel->fieldByName(QStringLiteral("RoomDesc"))->asString());
        qryAreas->post();
    }
    accept();
}

void RegisterImportExcelRooms()
{
    ContentsImportDialogs().rooms = [](QWidget *owner, bool &cancelled) {
        TfrmImportExcelRooms dialog(owner);
        cancelled = false;
        // False with cancelled false means there was nothing to ask; true means the dialog was
        // shown, and cancelled then tells how it ended.
        if (dialog.xqryImportExcel->isEmpty())
            return false;
        cancelled = orv::controls::ShowModal(dialog) != orv::mrOk;
        return true;
    };
}
