// The print manager's print group templates: named print lists with every item's options,
// kept in the data root (PGT.db, and PGTI.db in print order) and recalled on any claim.

#include "printing/GPrint.h"

#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kMsgId = 999;
const QString kCRLF = QStringLiteral("\r\n");

// Ties the wait message to a scope: the destructor ends it on a normal return and when a table
// operation throws. It cannot be copied, since a second destructor would end the wait twice.
class WaitWindow {
public:
    explicit WaitWindow(const QString &text) { orv::Messages().beginWait(text); }
    ~WaitWindow() { orv::Messages().endWait(); }
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;
};

QString dataRoot()
{
    return QLatin1String(kDataRootAlias);
}

// The template tables ship with the data root; one that is missing all the same is made
// empty from its layout, so that the first template can be stored.
void ensureTemplateTable(const char *name)
{
    if (orv::db::tableExists(dataRoot(), QLatin1String(name)))
        return;
    // A name without a known layout is left alone, and the open that follows in the caller then
    // has to deal with the missing table.
    const TemplateTable *table = findTemplateTable(TemplatePlace::Root, QLatin1String(name));
    if (!table)
        return;
    orv::db::Table t(dataRoot(), QLatin1String(name));
    t.createTable(templateLayout(*table));
}

// Covers the three states in which there is no template to work on: the table was not opened, it
// is closed, or it is empty.
bool pgtHasRows(orv::db::Table *table)
{
    return table && table->active() && !table->isEmpty();
}

} // namespace

// Opens the template list and fills the grid. With SingleArea set, with no PGT.db or after a
// failed open, PGTTable stays null, and the other methods test for that before they use it.
void TForm_GPrint::openTemplates()
{
    if (SingleArea || !orv::db::tableExists(dataRoot(), QStringLiteral("PGT.db")))
        return;
    PGTTable = std::make_unique<orv::db::Table>(dataRoot(), QStringLiteral("PGT.db"));
    // Both calls return true on failure. The index is set just when the open succeeded, because ||
    // stops at the first failure.
    if (SafeOpen(PGTTable.get(), kMsgId) || SafeSetIndex(PGTTable.get(), QStringLiteral("DescrIndex"), kMsgId)) {
        PGTTable.reset();
        return;
    }
    fillTemplateGrid(-1);
}

// Rebuilds the grid from the table and selects the row of currentId. An ID that is not found, such
// as -1, selects the first row.
void TForm_GPrint::fillTemplateGrid(qint32 currentId)
{
    DBGrid_Templates->setRowCount(0);
    if (!PGTTable || !PGTTable->active())
        return;
    PGTTable->refresh();
    int currentRow = 0;
    for (PGTTable->first(); !PGTTable->eof(); PGTTable->next()) {
        const int row = DBGrid_Templates->rowCount();
        DBGrid_Templates->insertRow(row);
        auto *cell = new QTableWidgetItem(PGTTable->fieldByName(QStringLiteral("Description"))->asString());
        const qint32 id = PGTTable->fieldByName(QStringLiteral("PGTID"))->asInteger();
        // The ID travels with the cell, hidden from the user, and CurrentTemplateID reads it back
        // from there. That way the grid does not depend on the table's cursor. The grid owns the
        // cell once setItem has taken it.
        cell->setData(Qt::UserRole, id);
        DBGrid_Templates->setItem(row, 0, cell);
        if (id == currentId)
            currentRow = row;
    }
    if (DBGrid_Templates->rowCount() > 0)
        DBGrid_Templates->setCurrentCell(currentRow, 0);
}

// Falls back to the first row when no cell is current. The result is -1 for an empty grid, which
// StorePrintList and RecallTemplate refuse.
qint32 TForm_GPrint::CurrentTemplateID() const
{
    const QTableWidgetItem *cell = DBGrid_Templates->currentItem();
    if (!cell && DBGrid_Templates->rowCount() > 0)
        cell = DBGrid_Templates->item(0, 0);
    return cell ? cell->data(Qt::UserRole).toInt() : -1;
}

// Removes the PGTI rows alone; the template's own row in PGT is left to the caller. Both callers
// delete the items first, so a failure between the two steps leaves a template without items and
// not items without a template.
void TForm_GPrint::deleteTemplateItems(qint32 pgtId)
{
    orv::db::Query q(dataRoot(), QStringLiteral("DELETE FROM PGTI\n  WHERE PGTID = :PGTID"));
    q.setParam(QStringLiteral("PGTID"), pgtId);
    q.execSql();
}

// Asks for a name, makes the template's row and stores the current print list under it.
// Overwriting a template of the same name deletes the old one, so the template comes back with a
// new ID.
void TForm_GPrint::BitBtn_NewClick()
{
    QString name;
    // An empty name asks again; cancelling leaves without any change.
    for (;;) {
        name.clear();
        if (!orv::Messages().inputQuery(QStringLiteral("Print Template"), QStringLiteral("Enter Template Name"), name))
            return;
        if (!name.isEmpty())
            break;
    }
    ensureTemplateTable("PGT.db");
    ensureTemplateTable("PGTI.db");
    // The table may not have existed when templates were first opened, so the open is tried again
    // now that it has been created. If PGTTable is still null, nothing can be stored.
    if (!PGTTable)
        openTemplates();
    if (!PGTTable)
        return;

    qint32 replaceId = -1;
    const QString upper = name.toUpper();
    for (PGTTable->first(); !PGTTable->eof(); PGTTable->next()) {
        // Names are compared without regard to case, so "Flood" asks to overwrite "FLOOD".
        // Declining the question ends the method before anything is deleted.
        if (PGTTable->fieldByName(QStringLiteral("Description"))->asString().toUpper() != upper)
            continue;
        if (orv::Messages().messageDlg(QStringLiteral("Template: ") + name + QStringLiteral(" already exists.") + kCRLF +
                                           QStringLiteral("Do you want to overwrite it?"),
                                       orv::MsgDlgType::Warning, orv::mbOK | orv::mbCancel) != orv::mrOk)
            return;
        replaceId = PGTTable->fieldByName(QStringLiteral("PGTID"))->asInteger();
        break;
    }

    // A record still being edited is saved first, as the steps below move the cursor and append a
    // new record.
    if (PGTTable->state() == orv::db::DataSetState::Edit || PGTTable->state() == orv::db::DataSetState::Insert)
        SafePostOrAbort(PGTTable.get(), kMsgId);
    if (replaceId != -1) {
        // The replaced template's items go with it.
        deleteTemplateItems(replaceId);
        if (PGTTable->locate(QStringLiteral("PGTID"), {replaceId}))
            AbortIfFailed(SafeDelete(PGTTable.get(), kMsgId));
    }
    AbortIfFailed(SafeAppend(PGTTable.get(), kMsgId));
    PGTTable->fieldByName(QStringLiteral("Description"))->setAsString(name);
    SafePostOrAbort(PGTTable.get(), kMsgId);
    // The ID is known just after the post, since the table assigns it. The items need it, so
    // StorePrintList comes last, and by then PGT has a row, which its first check demands.
    const qint32 newId = qint32(PGTTable->lastAutoinc());
    fillTemplateGrid(newId);
    StorePrintList(newId);
}

// Replaces the items of the selected template with the current print list. Its row in PGT is not
// touched, so name and ID stay the same, unlike overwriting through BitBtn_NewClick.
void TForm_GPrint::BitBtn_StoreClick()
{
    const qint32 id = CurrentTemplateID();
    const QString description =
        DBGrid_Templates->currentItem() ? DBGrid_Templates->currentItem()->text() : QString();
    if (orv::Messages().messageDlg(QStringLiteral("This will overwrite the existing template: ") + description + kCRLF +
                                       QStringLiteral("Do you want to overwrite it?"),
                                   orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    StorePrintList(id);
}

void TForm_GPrint::StorePrintList(qint32 pgtId)
{
    if (!pgtHasRows(PGTTable.get()) || pgtId < 0)
        return;
    WaitWindow wait(QStringLiteral("Storing Global Print Template"));
    ensureTemplateTable("PGTI.db");
    orv::db::Table items(dataRoot(), QStringLiteral("PGTI.db"));
    AbortIfFailed(SafeOpen(&items, kMsgId));
    SafeCloseScope closeItems(&items);
    // The old items give way to the new ones in one transaction: a store that fails
    // part-way keeps the template as it was.
    items.beginBatch();
    try {
        // The filter has to be in force before the deletion below, or the loop would remove the
        // items of all templates.
        items.setFilterRecord([pgtId](orv::db::DataSet &row) {
            return row.fieldByName(QStringLiteral("PGTID"))->asInteger() == pgtId;
        });
        items.setFiltered(true);
        items.first();
        // There is no next() here: deleting a record brings the following one to the cursor, and
        // the loop ends when the filter finds no more.
        while (!items.eof())
            items.deleteRecord();
        // Rows are appended in the order of the tree, which is the print order. A node without a
        // print item is left out.
        for (int i = 0; i < TV_Dest->topLevelItemCount(); ++i) {
            QTreeWidgetItem *node = TV_Dest->topLevelItem(i);
            TForm_ORVPrint *item = ItemOf(node);
            if (!item)
                continue;
            items.append();
            items.fieldByName(QStringLiteral("PGTID"))->setAsInteger(pgtId);
            // The text of the node is stored and not a record ID, because a template is used on
            // other claims, where the IDs differ. resolveDocument later looks the document up by
            // this text.
            items.fieldByName(QStringLiteral("Description"))->setAsString(node->text(0));
            items.fieldByName(QStringLiteral("PrtType"))->setAsInteger(item->PrintType);
            item->SaveOptions(*items.fieldByName(QStringLiteral("StoredOptions")));
            items.post();
        }
        items.commitBatch();
    } catch (...) {
        // A record caught between append and post has to be cancelled before the batch is rolled
        // back. The exception then goes on to the caller.
        if (items.state() != orv::db::DataSetState::Browse && items.active())
            items.cancel();
        items.rollbackBatch();
        throw;
    }
    selectFirstDest();
}

// Finds the current claim's document for a template item and returns its record ID. The result is
// -1 when the type has no document table, when the claim has no documents of that type or when no
// description matches; RecallTemplate then leaves the item out.
qint32 TForm_GPrint::resolveDocument(int type, const QString &description) const
{
    const char *tableName = nullptr;
    bool present = false;
    switch (type) {
    case ptNoteBook: tableName = "Books.DB"; present = HasNoteBooks; break;
    case ptDiagram: tableName = "Diags.DB"; present = HasDiagrams; break;
    case ptForms: tableName = "Form.DB"; present = HasForms; break;
    case ptReport: tableName = "Report.DB"; present = HasReports; break;
    case ptValuation: tableName = "Value.DB"; present = HasValuations; break;
    default: return -1;
    }
    if (!present)
        return -1;
    orv::db::Table table(CurrentClaimPrintSource().ClaimFolder, QLatin1String(tableName));
    AbortIfFailed(SafeOpen(&table, kMsgId));
    SafeCloseScope close(&table);
    // Matched by the exact description (case counts); the first match wins.
    for (table.first(); !table.eof(); table.next()) {
        const qint32 id = table.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        if (id >= 0 && table.fieldByName(QStringLiteral("Description"))->asString() == description)
            return id;
    }
    return -1;
}

// Empties the tree and the print items behind it. undock comes first, while the items still exist,
// and SuppressChange keeps the selection changes caused by clearing the tree from being handled.
// The flag is false on return, even if the caller had raised it.
void TForm_GPrint::clearPrintList()
{
    undock();
    SuppressChange = true;
    TV_Dest->clear();
    m_items.clear();
    SuppressChange = false;
}

void TForm_GPrint::BitBtn_RecallClick()
{
    RecallTemplate(CurrentTemplateID());
}

// Replaces the print list with the items of a template, as far as the current claim has something
// to match them. Nothing is cleared when there is no valid template, so the user's list survives
// that case.
void TForm_GPrint::RecallTemplate(qint32 pgtId)
{
    if (!pgtHasRows(PGTTable.get()) || pgtId < 0)
        return;
    WaitWindow wait(QStringLiteral("Recalling Global Print Template"));
    clearPrintList();
    // Raised after clearPrintList and not before, since that method lowers the flag again.
    SuppressChange = true;
    try {
        orv::db::Query q(dataRoot(), QStringLiteral("SELECT * FROM PGTI\n  WHERE PGTID = :PGTID"));
        q.setParam(QStringLiteral("PGTID"), pgtId);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            TSourceIdent ident{q.fieldByName(QStringLiteral("PrtType"))->asInteger(), -1, SingleArea, AreaID};
            const QString description = q.fieldByName(QStringLiteral("Description"))->asString();
            bool used = false;
            // Three kinds of item are told apart: documents are looked up by description,
            // estimates take the ID the current claim has for that type, and the remaining known
            // types need no record and are used as they are. An estimate ID of -1 means the claim
            // has none. An unknown type stays unused and is skipped.
            switch (ident.Type) {
            case ptNoteBook: case ptDiagram: case ptForms: case ptReport: case ptValuation:
                ident.RecordID = resolveDocument(ident.Type, description);
                used = ident.RecordID != -1;
                break;
            case ptBuildingEstimate: ident.RecordID = BuildingEstimateID; used = ident.RecordID != -1; break;
            case ptContentsEstimate: ident.RecordID = ContentsEstimateID; used = ident.RecordID != -1; break;
            case ptAPSEstimate: ident.RecordID = APSEstimateID; used = ident.RecordID != -1; break;
            case ptALE: ident.RecordID = ALEEstimateID; used = ident.RecordID != -1; break;
            case ptLossControl: case ptPhotos: case ptActivityLog: case ptInvoice: case ptStatementOfLoss:
            case ptScanDoc: used = true; break;
            default: break;
            }
            if (!used)
                continue;
            QTreeWidgetItem *node = appendPrintItem(ident, description, nullptr);
            if (!node)
                continue;
            // The options go in after the node is made, because the print item that receives them
            // is found through it.
            ItemOf(node)->LoadOptions(*q.fieldByName(QStringLiteral("StoredOptions")));
            ExcludeBtn->setEnabled(true);
        }
        q.close();
    } catch (...) {
        // Lowered before the exception goes on, or the print manager would keep ignoring changes.
        // Items added up to then remain in the list.
        SuppressChange = false;
        throw;
    }
    SuppressChange = false;
    // Selected with the flag already lowered, so that this change is handled like a click by the
    // user.
    selectFirstDest();
}

void TForm_GPrint::BitBtn_DeleteClick()
{
    if (pgtHasRows(PGTTable.get())) {
        const qint32 id = CurrentTemplateID();
        const QString description =
            DBGrid_Templates->currentItem() ? DBGrid_Templates->currentItem()->text() : QString();
        if (orv::Messages().messageDlg(QStringLiteral("Deleting the existing template: ") + description + kCRLF +
                                           QStringLiteral("Are you sure?"),
                                       orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes) {
            // Items first, then the template's row. The grid is refilled afterwards with -1, so
            // the first remaining template becomes current.
            deleteTemplateItems(id);
            if (PGTTable->locate(QStringLiteral("PGTID"), {id}))
                AbortIfFailed(SafeDelete(PGTTable.get(), kMsgId));
            fillTemplateGrid(-1);
        }
    }
    selectFirstDest();
}
