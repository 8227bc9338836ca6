#include "contents/ImportExcelItems.h"

#include "contents/ContentsLineItem.h"
#include "contents/ContentsWorkbook.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/Counters.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "scope/Fpvss.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using orv::dataui::makeColumn;

namespace {

constexpr int kMsgId = 999;

QString field(orv::db::DataSet *d, const char *name) { return d->fieldByName(QLatin1String(name))->asString(); }

QString money(double value)
{
    const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(value), 'f', 2);
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

} // namespace

TfrmImportExcelItems::TfrmImportExcelItems(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportExcelItems"));
    setWindowTitle(QStringLiteral("Import Excel File Items"));
    xqryImportExcel = new orv::db::Query(this);
    xqryImportExcel->setObjectName(QStringLiteral("xqryImportExcel"));
    xqryImportExcelLookup = new orv::db::Query(this);
    xqryImportExcelLookup->setObjectName(QStringLiteral("xqryImportExcelLookup"));
    dsImportExcel = new orv::dataui::DataSource(xqryImportExcel, this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto button = [&](QHBoxLayout *row, const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    btnDone = button(top, "btnDone", "Done");
    btnCustom = button(top, "btnCustom", "Custom");
    btnCustom->setToolTip(QStringLiteral("Add a Custom Item"));
    top->addStretch();
    layout->addLayout(top);
    auto *caption = new QLabel(QStringLiteral("SELECT ITEM FROM SPREADSHEET TO ADD"), this);
    caption->setObjectName(QStringLiteral("lblSpreadsheet"));
    layout->addWidget(caption);
    grdItems = new orv::dataui::DataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setReadOnly(true);
    grdItems->setRowSelect(true);
    grdItems->setTitleClickSorts(false);
    layout->addWidget(grdItems);
    auto *rowButtons = new QHBoxLayout;
    btnOverride = button(rowButtons, "btnOverride", "Override Imported Item");
    btnDelete = button(rowButtons, "btnDelete", "Delete Imported Item");
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCustom, &QPushButton::clicked, this, &TfrmImportExcelItems::btnCustomClick);
    connect(btnOverride, &QPushButton::clicked, this, &TfrmImportExcelItems::btnOverrideClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmImportExcelItems::btnDeleteClick);
    connect(xqryImportExcel, &orv::db::DataSet::dataSetScrolled, this, &TfrmImportExcelItems::UpdateButtons);
    resize(900, 420);

    xqryImportExcel->clearDataSets();
    xqryImportExcel->addDataSet(QStringLiteral("TempkbmRooms"), &hfContents->kbmRooms);
    xqryImportExcel->addDataSet(QStringLiteral("TempkbmItems"), &hfContents->kbmItems);
    xqryImportExcel->setSql(QStringLiteral(
        "SELECT (R.Description) AS RoomDesc, R.RoomId, I.*, Cast('F' as Boolean) as Imported, Cast(0 as Integer) as ImportedUnique, "
        "Cast(0 as Integer) as ImportedScope FROM TempkbmRooms R, TempkbmItems I  Where R.RoomId = I.RoomId Order By I.RoomId"));
    // The marks live only in the result while the dialog is open.
    xqryImportExcel->setCachedUpdates(true);
    xqryImportExcel->open();
    xqryImportExcelLookup->addDataSet(QStringLiteral("TempxqryImportExcel"), xqryImportExcel);
    xqryImportExcelLookup->setSql(QStringLiteral("SELECT I.* FROM TempxqryImportExcel I WHERE I.ImportedUnique=:ImportedUnique"));
    grdItems->setDataSource(dsImportExcel);
    auto imported = makeColumn(QStringLiteral("Imported"), QStringLiteral("Imported"), 8);
    imported.checkBox = true;
    grdItems->setColumns({imported, makeColumn(QStringLiteral("RoomDesc"), QStringLiteral("Room"), 16),
                          makeColumn(QStringLiteral("Quantity"), QStringLiteral("Quantity"), 8),
                          makeColumn(QStringLiteral("UOM"), QStringLiteral("Units"), 6),
                          makeColumn(QStringLiteral("ItemDescription"), QStringLiteral("Item Description"), 30),
                          makeColumn(QStringLiteral("EstimatedUnitCost"), QStringLiteral("Estimated Unit Cost"), 12),
                          makeColumn(QStringLiteral("Depreciation"), QStringLiteral("Depr %"), 6),
                          makeColumn(QStringLiteral("TotalReplacementCost"), QStringLiteral("Total Replacement Cost"), 12),
                          makeColumn(QStringLiteral("AgeYear"), QStringLiteral("Age"), 5),
                          makeColumn(QStringLiteral("Comments"), QStringLiteral("Comments"), 20),
                          makeColumn(QStringLiteral("Make"), QStringLiteral("Make"), 12),
                          makeColumn(QStringLiteral("Model"), QStringLiteral("Model"), 12),
                          makeColumn(QStringLiteral("PurchasedFrom"), QStringLiteral("Purchased From"), 16)});
    UpdateButtons();
}

TfrmImportExcelItems::~TfrmImportExcelItems()
{
    xqryImportExcelLookup->close();
    xqryImportExcel->close();
}

int TfrmImportExcelItems::currentArea() const { return RepairsTable ? RepairsTable->property("Tag").toInt() : 0; }

void TfrmImportExcelItems::UpdateButtons()
{
    const bool any = xqryImportExcel->active() && !xqryImportExcel->isEmpty();
    const bool imported = any && xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean();
    btnCustom->setEnabled(any && !imported);
    btnOverride->setEnabled(imported);
    btnDelete->setEnabled(imported);
}

QString TfrmImportExcelItems::ImportNote() const
{
    orv::db::DataSet *q = xqryImportExcel;
    const QString line(80, QLatin1Char('-'));
    auto number = [&](const char *name) { return QString::number(q->fieldByName(QLatin1String(name))->asInteger()); };
    const double depreciation = q->fieldByName(QStringLiteral("Depreciation"))->asString().toDouble();
    const QStringList lines = {
        QStringLiteral("Imported from SpreadSheet"),
        line,
        QStringLiteral("Room: ") + field(q, "RoomDesc"),
        QStringLiteral("Quantity: ") + number("Quantity"),
        QStringLiteral("Units: ") + field(q, "UOM"),
        QStringLiteral("Item Description: ") + field(q, "ItemDescription"),
        QStringLiteral("Age Years: ") + number("AgeYear"),
        QStringLiteral("Age Months: ") + number("AgeMonth"),
        QStringLiteral("Comments: ") + field(q, "Comments"),
        QStringLiteral("Make: ") + field(q, "Make"),
        QStringLiteral("Model: ") + field(q, "Model"),
        QStringLiteral("Serial: ") + field(q, "Serial"),
        QStringLiteral("Purchased From: ") + field(q, "PurchasedFrom"),
        QStringLiteral("Estimated Unit Cost: ") + money(q->fieldByName(QStringLiteral("EstimatedUnitCost"))->asFloat()),
        // "0%" of the percentage held as a number of percent.
        QStringLiteral("Depreciation: ") + QString::number(qRound(depreciation)) + QLatin1Char('%'),
        QStringLiteral("Total Replacement Cost: ") + money(q->fieldByName(QStringLiteral("TotalReplacementCost"))->asFloat()),
        line,
    };
    return lines.join(QStringLiteral("\r\n"));
}

void TfrmImportExcelItems::btnCustomClick()
{
    if (xqryImportExcel->isEmpty() || !RepairsTable)
        return;
    orv::db::Table *t = RepairsTable;
    orv::db::DataSet *q = xqryImportExcel;
    TContentsItem item;
    item.source = field(q, "PurchasedFrom");
    item.make = field(q, "Make");
    item.model = field(q, "Model");
    item.name = field(q, "ItemDescription");
    item.unitPrice = q->fieldByName(QStringLiteral("EstimatedUnitCost"))->asFloat();
    item.isDTI = false;
    item.printNotes = true;
    const int quantity = q->fieldByName(QStringLiteral("Quantity"))->asInteger();
    // A failed append or post cancels the row, so nothing half-made stays pending.
    AppendContentsRow(t);
    int unique = 0;
    try {
        unique = GetNextCustom();
        t->fieldByName(QStringLiteral("Unique"))->setValue(unique);
        FillContentsLineItem(t, item);
        auto set = [&](const char *name, const QVariant &value) { t->fieldByName(QLatin1String(name))->setValue(value); };
        set("Serial", field(q, "Serial"));
        set("Age", q->fieldByName(QStringLiteral("AgeYear"))->asInteger());
        set("Trade", 15);
        set("SubTrade", 15);
        set("DBUCMaterial", 0.0);
        set("DepreciationPercent", field(q, "Depreciation").toDouble());
        set("UOM", field(q, "UOM"));
        for (const char *units : {"RawUnits", "DBRawUnits", "Quantity", "MQuantity"})
            set(units, double(quantity));
        set("Notes", ImportNote());
        TotalLineItem(t, true);
    } catch (...) {
        CancelPendingRow(t);
        throw;
    }
    PostContentsRow(t);

    const auto &entry = ScopeSheetScreens().customItemEntry;
    const bool accepted = !entry || entry(this, QStringLiteral("Custom Item Entry"));
    if (accepted) {
        q->edit();
        q->fieldByName(QStringLiteral("Imported"))->setAsBoolean(true);
        q->fieldByName(QStringLiteral("ImportedUnique"))->setAsInteger(unique);
        q->post();
        UpdateButtons();
    } else if (t->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), 0})) {
        if (SafeDelete(t, kMsgId))
            orv::SilentAbort();
    }
}

void TfrmImportExcelItems::btnOverrideClick()
{
    if (!RepairsTable || xqryImportExcel->isEmpty())
        return;
    RepairsTable->refresh();
    const int unique = xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
    const int scope = xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger();
    if (!RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), scope}))
        return;
    if (const auto &screen = ScopeSheetScreens().overrideForm)
        screen(this, 0, QString());
}

void TfrmImportExcelItems::btnDeleteClick()
{
    if (xqryImportExcel->isEmpty())
        return;
    DeleteImportedItem(xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger(),
                       xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger());
}

bool TfrmImportExcelItems::anyRowImportedAs(int unique)
{
    xqryImportExcelLookup->close();
    xqryImportExcelLookup->setParam(QStringLiteral("ImportedUnique"), unique);
    xqryImportExcelLookup->open();
    return !xqryImportExcelLookup->isEmpty();
}

void TfrmImportExcelItems::DeleteImportedItem(int unique, int scope)
{
    if (!RepairsTable || !RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), {unique, currentArea(), scope}))
        return;
    const bool fromWorkbook = anyRowImportedAs(unique);
    const QString question = (fromWorkbook ? QStringLiteral("Delete Excel Imported") : QStringLiteral("Delete")) +
                             QStringLiteral(" [") + RepairsTable->fieldByName(QStringLiteral("Name"))->asString().left(128) +
                             QStringLiteral("]");
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    if (SafeDelete(RepairsTable, kMsgId))
        orv::SilentAbort();
    int treeIndex = 0;
    if (TDBRepair *node = scope != 0 ? FindDBRepair(unique, 0, treeIndex) : nullptr)
        UnmarkDbItemScope(node, scope);
    if (CurrentEstimate) {
        CurrentEstimate->Retotal();
        RetotalEstimate();
    }
    if (fromWorkbook && xqryImportExcel->locate(QStringLiteral("ImportedUnique"), {unique})) {
        xqryImportExcel->edit();
        xqryImportExcel->fieldByName(QStringLiteral("Imported"))->setAsBoolean(false);
        xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->setAsInteger(0);
        xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->setAsInteger(0);
        xqryImportExcel->post();
        UpdateButtons();
    }
}

void RegisterImportExcelItems()
{
    ContentsImportDialogs().items = [](QWidget *owner) {
        TfrmImportExcelItems dialog(owner);
        orv::controls::ShowModal(dialog);
    };
}
