/*
 * Moves a claim's rooms and items between an Excel workbook and two in-memory tables. ThfContents
 * finds its cells through names defined in the workbook: the control sheet holds the header, the
 * room lists, the item rows and the item column numbers. Export reads the empty template, fills
 * the header and rooms, and writes the result under the chosen name. Import reads the workbook
 * into the tables, checks that it belongs to this computer and claim, and passes on to the
 * registered dialogs. During either command the holder can be reached through hfContents.
 */
#include "contents/ContentsWorkbook.h"

#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

using orv::db::FieldType;

// Points to the holder of the running command and is null otherwise. It does not own the object;
// HolderScope does.
ThfContents *hfContents = nullptr;

namespace {

// The control sheet and the item sheet, counted from 0.
constexpr int kControlSheet = 3;
constexpr int kItemSheet = 2;

// Strict conversion: " 12 " gives 12, while empty text, "12.5" or "abc" throws. A blank number
// cell therefore stops the read instead of counting as 0.
int textToInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

// Defines and opens both tables. Items refer to their room by RoomId, which the room table numbers
// itself.
ThfContents::ThfContents()
{
    kbmRooms.addField(QStringLiteral("RoomId"), FieldType::Autoinc);
    kbmRooms.addField(QStringLiteral("Description"), FieldType::Alpha, 40);
    orv::db::IndexDef byDescription;
    byDescription.name = QStringLiteral("IndexDescription");
    byDescription.fields = {QStringLiteral("Description")};
    // ReadWorkbook looks rooms up by name through this index.
    kbmRooms.addIndex(byDescription);
    kbmRooms.open();

    const struct {
        const char *name;
        FieldType type;
        int size;
    } items[] = {{"ItemId", FieldType::Autoinc, 0},       {"RoomId", FieldType::Long, 0},
                 {"Quantity", FieldType::Long, 0},        {"UOM", FieldType::Alpha, 20},
                 {"ItemDescription", FieldType::Alpha, 255}, {"AgeYear", FieldType::Long, 0},
                 {"AgeMonth", FieldType::Long, 0},        {"Comments", FieldType::Alpha, 255},
                 {"Make", FieldType::Alpha, 30},          {"Model", FieldType::Alpha, 30},
                 {"Serial", FieldType::Alpha, 30},        {"PurchasedFrom", FieldType::Alpha, 50},
                 {"EstimatedUnitCost", FieldType::Money, 0}, {"Depreciation", FieldType::Alpha, 20},
                 {"TotalReplacementCost", FieldType::Money, 0}};
    for (const auto &f : items)
        kbmItems.addField(QLatin1String(f.name), f.type, f.size);
    kbmItems.open();
}

// Clears the global only if it still points here, so destroying another holder does not take it
// away from the one in use.
ThfContents::~ThfContents()
{
    if (hfContents == this)
        hfContents = nullptr;
}

void ThfContents::ClearHeader()
{
    ComputerId = 0;
    ClaimId = 0;
    DisplayName.clear();
    DisplayClaimNo.clear();
    DisplayDateOfLoss.clear();
}

void ThfContents::LocateName(const QString &name, int &col, int &row) const
{
    // A missing name would otherwise read or write whatever cell was located before.
    const QString ref = xlsContents.GetNameReference(name);
    if (ref.isEmpty() || !TKRTXLSReadWriteII::ParseCellRef(ref, col, row))
        throw orv::Exception(QStringLiteral("The workbook \"%1\" has no cell named \"%2\"; it is not a contents workbook.")
                                 .arg(QFileInfo(xlsContents.FileName).fileName(), name));
}

// The name supplies only column and row; the text is taken from the control sheet.
QString ThfContents::NamedText(const QString &name) const
{
    int col = 0, row = 0;
    LocateName(name, col, row);
    return xlsContents.cellText(kControlSheet, col, row);
}

int ThfContents::NamedInteger(const QString &name) const { return textToInteger(NamedText(name)); }

namespace {

// The list cell that a named cell's text points at; throws when it holds no reference.
void listCell(const ThfContents &hf, const QString &name, int &col, int &row)
{
    // Two steps: the name leads to a cell, and that cell's text is itself a reference. If the
    // named cell holds "B5", the result is the position of B5, not that of the named cell.
    const QString text = hf.NamedText(name);
    if (!TKRTXLSReadWriteII::ParseCellRef(text, col, row))
        throw orv::Exception(QStringLiteral("The workbook \"%1\": the cell named \"%2\" holds no cell reference (\"%3\").")
                                 .arg(QFileInfo(hf.xlsContents.FileName).fileName(), name, text));
}

void appendRoom(orv::db::MemTable &rooms, const QString &description)
{
    rooms.append();
    rooms.fieldByName(QStringLiteral("Description"))->setAsString(description);
    rooms.post();
}

} // namespace

// Returns true when the read ran to its end. False has two meanings: either the workbook has no
// computer or claim id, and ComputerId and ClaimId stay 0, or an item's room was not listed, and
// the ids and the items before it are kept. The import tells them apart by the ids. A malformed
// workbook throws.
bool ThfContents::ReadWorkbook()
{
    // No index while the rooms are loaded; the tables and header are emptied first, so a second
    // read does not add to the first.
    kbmRooms.setIndexName(QString());
    kbmRooms.emptyTable();
    kbmItems.emptyTable();
    ClearHeader();
    UnlistedRoomRow = 0;
    UnlistedRoom.clear();
    xlsContents.Read();

    const int computerId = NamedInteger(QStringLiteral("ComputerId"));
    const int claimId = NamedInteger(QStringLiteral("ClaimId"));
    // Tested on local copies, so the members are still 0 from ClearHeader when the read stops
    // here.
    if (computerId == 0 || claimId == 0)
        return false;
    ComputerId = computerId;
    ClaimId = claimId;
    DisplayName = NamedText(QStringLiteral("DisplayName"));
    DisplayClaimNo = NamedText(QStringLiteral("DisplayClaimNo"));
    DisplayDateOfLoss = NamedText(QStringLiteral("DisplayDateOfLoss"));
    // The item rows as the workbook names them, counted from 1: a sheet has at most
    // 65536 rows, and a value past them would run the item loop on and on.
    const auto itemRow = [this](const QString &name) {
        const int row = NamedInteger(name);
        if (row < 1 || row > orv::xls::kMaxRows)
            throw orv::Exception(QStringLiteral("The workbook \"%1\": the cell named \"%2\" holds %3, not a row "
                                                "from 1 to %4.")
                                     .arg(QFileInfo(xlsContents.FileName).fileName(), name)
                                     .arg(row)
                                     .arg(orv::xls::kMaxRows));
        // From the workbook's count from 1 to the count from 0 used for cells: "10" becomes 9.
        return row - 1;
    };
    const int firstItemRow = itemRow(QStringLiteral("FirstItemRow"));
    // Rows after the item sheet's last used one are empty, and skipped.
    const int lastItemRow = std::min(itemRow(QStringLiteral("LastItemRow")), xlsContents.lastRow(kItemSheet));

    // The column of each list comes from its begin reference. The column of the end reference goes
    // to ignored.
    int staticCol = 0, staticBegin = 0, staticEnd = 0, userCol = 0, userBegin = 0, userEnd = 0, ignored = 0;
    listCell(*this, QStringLiteral("RoomStaticListBegin"), staticCol, staticBegin);
    listCell(*this, QStringLiteral("RoomStaticListEnd"), ignored, staticEnd);
    listCell(*this, QStringLiteral("RoomUserListBegin"), userCol, userBegin);
    listCell(*this, QStringLiteral("RoomUserListEnd"), ignored, userEnd);
    // The cell to the right of a room works as a switch: a text of "0" leaves the room out, and
    // anything else, also an empty cell, takes it in. If the end lies above the beginning, nothing
    // is read.
    auto readList = [&](int col, int begin, int end) {
        for (int row = begin; row <= end; ++row) {
            const QString room = xlsContents.cellText(kControlSheet, col, row);
            if (!room.isEmpty() && xlsContents.cellText(kControlSheet, col + 1, row) != QLatin1String("0"))
                appendRoom(kbmRooms, room);
        }
    };
    readList(staticCol, staticBegin, staticEnd);
    readList(userCol, userBegin, userEnd);

    // Must be set before the item loop, since findKey searches the active index, here the
    // description.
    kbmRooms.setIndexName(QStringLiteral("IndexDescription"));
    // A NextUniqueId of 1 counts as no items, and the loop below does not run at all.
    const bool anyItem = NamedInteger(QStringLiteral("NextUniqueId")) != 1 && lastItemRow >= firstItemRow;
    bool allListed = true;
    // The item columns are named cells of the control sheet: each is read once, on first use.
    QHash<QString, int> columns;
    auto column = [&](const char *name) {
        const QString key = QLatin1String(name);
        auto it = columns.constFind(key);
        // The workbook numbers columns from 1 and the cell calls from 0, so a named cell holding
        // "3" gives 2.
        if (it == columns.constEnd())
            it = columns.insert(key, NamedInteger(key) - 1);
        return *it;
    };
    for (int row = firstItemRow; anyItem && row <= lastItemRow; ++row) {
        auto text = [&](const char *name) { return xlsContents.cellText(kItemSheet, column(name), row); };

        // The room: a formula pointing at a room cell of the control sheet (older
        // workbooks) or the room's name picked from the list.
        const orv::xls::Cell roomCell = xlsContents.cell(kItemSheet, column("RoomColumn"), row);
        QString room;
        // For a formula, the room's name is read from the control sheet cell it points at, not
        // from the formula's own result.
        if (roomCell.kind == orv::xls::Cell::Formula && !roomCell.formulaRef.isEmpty()) {
            int refCol = 0, refRow = 0;
            if (!TKRTXLSReadWriteII::ParseCellRef(roomCell.formulaRef, refCol, refRow))
                throw orv::Exception(QStringLiteral("Cell is missing/is of wrong type"));
            room = xlsContents.cellText(kControlSheet, refCol, refRow);
        } else if (roomCell.kind == orv::xls::Cell::Text) {
            room = roomCell.text;
        } else {
            // A row without a room is skipped only if the room cell and all the item columns are
            // empty. A number in the room cell, or a quantity without a room, is an error, because
            // the item could not be assigned.
            bool empty = roomCell.kind == orv::xls::Cell::Empty;
            for (const char *name : {"QtyColumn", "UnitOfMeasureColumn", "ItemDescColumn", "AgeYearColumn",
                                     "AgeMonthColumn", "CommentsColumn", "MakeColumn", "ModelColumn", "SerialColumn",
                                     "PurchasedFromColumn", "EstUnitCostColumn", "DepreciationColumn", "TotalRCColumn"})
                empty = empty && xlsContents.cell(kItemSheet, column(name), row).kind == orv::xls::Cell::Empty;
            if (empty)
                continue; // a row the insured left empty
            throw orv::Exception(QStringLiteral("Cell is missing/is of wrong type"));
        }
        // An unknown room ends the loop, but the items posted so far stay. The row is stored
        // counted from 1, as Excel shows it: index 11 is reported as row 12.
        if (!kbmRooms.findKey({room})) {
            allListed = false;
            UnlistedRoomRow = row + 1;
            UnlistedRoom = room;
            break;
        }
        // findKey has left the table on the room it found, so its RoomId can be read directly.
        const int roomId = kbmRooms.fieldByName(QStringLiteral("RoomId"))->asInteger();

        kbmItems.append();
        // Any conversion error cancels the half-filled item before it goes on, so no row is left
        // pending in the table.
        try {
            auto set = [&](const char *field, const QVariant &value) { kbmItems.fieldByName(QLatin1String(field))->setValue(value); };
            set("RoomId", roomId);
            set("Quantity", textToInteger(text("QtyColumn")));
            set("UOM", text("UnitOfMeasureColumn"));
            set("ItemDescription", text("ItemDescColumn"));
            set("AgeYear", textToInteger(text("AgeYearColumn")));
            // A month with a decimal point, such as "5.5", is stored as 0, and "7" as 7. Other
            // text, also an empty cell, leaves the field unset, unlike quantity and year, where it
            // throws.
            const QString month = text("AgeMonthColumn");
            if (month.contains(QLatin1Char('.'))) {
                set("AgeMonth", 0);
            } else {
                bool ok = false;
                const int m = month.trimmed().toInt(&ok);
                if (ok)
                    set("AgeMonth", m);
            }
            set("Comments", text("CommentsColumn"));
            set("Make", text("MakeColumn"));
            set("Model", text("ModelColumn"));
            set("Serial", text("SerialColumn"));
            set("PurchasedFrom", text("PurchasedFromColumn"));
            set("EstimatedUnitCost", TextToFloat(text("EstUnitCostColumn")));
            // The sheet holds a fraction and the table a percentage as text: 0.25 becomes "25".
            // Twelve digits hide the rounding error of the multiplication, so 0.07 gives "7". A
            // cell that is not numeric counts as 0.
            const orv::xls::Cell depreciation = xlsContents.cell(kItemSheet, column("DepreciationColumn"), row);
            const double fraction =
                (depreciation.numeric && (depreciation.kind == orv::xls::Cell::Number || depreciation.kind == orv::xls::Cell::Formula))
                    ? depreciation.number
                    : 0.0;
            set("Depreciation", QString::number(fraction * 100, 'g', 12));
            set("TotalReplacementCost", TextToFloat(text("TotalRCColumn")));
            kbmItems.post();
        } catch (...) {
            kbmItems.cancel();
            throw;
        }
    }
    // Back to the order of entry, with both tables on their first row for whoever reads them next.
    kbmRooms.setIndexName(QString());
    kbmRooms.first();
    kbmItems.first();
    return allListed;
}

// Needs the template already read and FileName set to the target. It returns true whenever it
// returns; a name that cannot be found leaves as an exception.
bool ThfContents::WriteWorkbook()
{
    // Every cell is located before the first is written, so a workbook without one of the
    // names is refused whole.
    const QStringList header = {QStringLiteral("ComputerId"), QStringLiteral("ClaimId"), QStringLiteral("DisplayName"),
                                QStringLiteral("DisplayClaimNo"), QStringLiteral("DisplayDateOfLoss")};
    // Must keep the order of the names in header, since the two lists are paired by index.
    const QStringList values = {QString::number(ComputerId), QString::number(ClaimId), DisplayName, DisplayClaimNo,
                                DisplayDateOfLoss};
    QList<std::pair<int, int>> cells;
    for (const QString &name : header) {
        int col = 0, row = 0;
        LocateName(name, col, row);
        cells.append({col, row});
    }
    int listCol = 0, beginRow = 0, endCol = 0, endRow = 0;
    // The begin cell is followed to where the list starts, but for the end only the named cell
    // itself is located, because its text is rewritten below.
    listCell(*this, QStringLiteral("RoomStaticListBegin"), listCol, beginRow);
    LocateName(QStringLiteral("RoomStaticListEnd"), endCol, endRow);

    for (int i = 0; i < header.size(); ++i)
        xlsContents.setText(kControlSheet, cells[i].first, cells[i].second, values[i]);
    int row = beginRow;
    int lastRow = beginRow;
    for (kbmRooms.first(); !kbmRooms.eof(); kbmRooms.next()) {
        const QString room = kbmRooms.fieldByName(QStringLiteral("Description"))->asString();
        // A blank description is skipped without using up a row, so the list has no gaps.
        if (room.trimmed().isEmpty())
            continue;
        xlsContents.setText(kControlSheet, listCol, row, room);
        // Remembers the row just written before moving on. With three rooms and a list starting at
        // B5, the rooms go to B5, B6 and B7, and the end cell is set to point at B7. Without rooms
        // it points at the first cell of the list.
        lastRow = row++;
    }
    xlsContents.setText(kControlSheet, endCol, endRow, TKRTXLSReadWriteII::MakeCellRef(listCol, lastRow, true));
    xlsContents.Write();
    return true;
}

// Returns this workstation's id from its settings and creates it on first use. The upper bound is
// exclusive, so a new id lies from 1 to 2147483646 and is never 0, which ReadWorkbook takes as no
// id. Once stored it stays the same, so a workbook exported here is recognised on import.
int WorkstationComputerId()
{
    orv::IniFile ini = WorkstationSettings();
    const QString section = QStringLiteral("Contents");
    const QString key = QStringLiteral("ComputerId");
    int id = ini.readInteger(section, key, 0);
    if (id <= 0) {
        id = int(QRandomGenerator::system()->bounded(1, 2147483647));
        ini.writeInteger(section, key, id);
    }
    return id;
}

// The one shared set of import dialogs. The import tests each entry before calling it, so an
// unregistered dialog is passed over.
TContentsImportDialogs &ContentsImportDialogs()
{
    static TContentsImportDialogs dialogs;
    return dialogs;
}

namespace {

// The holder of one command in the global, freed when the command ends whichever way.
class HolderScope {
public:
    HolderScope() : m_holder(std::make_unique<ThfContents>()) { hfContents = m_holder.get(); }
    // Runs before m_holder is destroyed, so the global is null by then. Only one scope may exist
    // at a time: an inner one would leave the global null for the outer one.
    ~HolderScope() { hfContents = nullptr; }
    ThfContents &operator*() const { return *m_holder; }
    ThfContents *operator->() const { return m_holder.get(); }

private:
    std::unique_ptr<ThfContents> m_holder;
};

// "Claim" and "Claim.txt" both become "Claim.XLS", while "Claim.xls" stays as typed. Whatever
// follows the last dot counts as the extension and is replaced.
QString withDefaultExtension(const QString &path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("XLS"), Qt::CaseInsensitive) == 0)
        return path;
    const QString base = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".XLS");
}

// Empty when no claim is open or the folder table lacks the field, so callers need no check of
// their own.
QString claimText(const char *field)
{
    if (!FolderTable || !FolderTable->active())
        return {};
    const orv::db::Field *f = FolderTable->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// 0 stands for no open claim, the same value ReadWorkbook treats as no id.
int currentClaimId()
{
    if (!FolderTable || !FolderTable->active())
        return 0;
    const orv::db::Field *f = FolderTable->findField(QStringLiteral("ClaimId"));
    return f ? f->asInteger() : 0;
}

} // namespace

// Asks for a target, loads the template, fills the holder from the open claim and writes.
// Cancelling the file dialog ends the command before anything is read or written.
void ExportContentsExcel(QWidget *owner)
{
    Q_UNUSED(owner);
    const QString templatePath = ResolvePath(DataRoot(), QStringLiteral("EMPTY/Contents.xls"));
    if (!QFileInfo::exists(templatePath)) {
        orv::Messages().showMessage(QStringLiteral("Could not locate the Blank Contents file."));
        return;
    }
    HolderScope hf;
    QString target = claimText("UsersClaimName");
    // Repeats until a new name is given or replacing is confirmed. After a No the dialog opens
    // again with the name just refused.
    for (;;) {
        target = orv::Messages().getSaveFileName(QLatin1String(kExcelExportTitle), target, QLatin1String(kExcelFilter));
        if (target.isEmpty())
            return;
        target = withDefaultExtension(target);
        // Checked after the extension is completed, so the question is about the file that will
        // really be written.
        if (!QFileInfo::exists(target))
            break;
        // The old file stays until the new one is saved completely beside it.
        if (orv::Messages().messageDlg(QStringLiteral("A file already exist with this name.\r\nWould you like to replace the file?"),
                                       orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes)
            break;
    }

    // The order matters: the template is read first, and only then is FileName switched, so that
    // Write goes to the target and the template stays unchanged.
    hf->xlsContents.FileName = templatePath;
    hf->xlsContents.Read();
    hf->xlsContents.FileName = target;
    hf->kbmRooms.emptyTable();
    hf->kbmItems.emptyTable();
    hf->ClearHeader();
    hf->ComputerId = WorkstationComputerId();
    hf->ClaimId = currentClaimId();
    if (FolderTable && FolderTable->active())
        hf->DisplayName = FormatPersonNameFields(FolderTable, QStringLiteral("ADJFirstName"), QStringLiteral("ADJInitial"), true,
                                                 QStringLiteral("ADJLastName"));
    hf->DisplayClaimNo = claimText("UsersClaimName");
    if (FolderTable && FolderTable->active()) {
        const QDate loss = FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->asDate();
        hf->DisplayDateOfLoss = loss.isValid() ? loss.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    }

    const QString claimDir = GetClaimDir();
    // The query is made only if the claim folder holds an estimate table; otherwise the workbook
    // is written without rooms from the claim.
    if (!claimDir.isEmpty() && QFileInfo::exists(ResolvePath(claimDir, QStringLiteral("Estimate.DB")))) {
        orv::db::Query estimates(claimDir, QStringLiteral("Select E.* FROM Estimate E WHERE E.EstimateType = :EstimateType AND UniqueTransaction >= 0"));
        estimates.setParam(QStringLiteral("EstimateType"), 9);
        estimates.open();
        // Areas are taken only when exactly one estimate matches. With none or several, the choice
        // is not clear and the room table stays empty.
        if (estimates.recordCount() == 1) {
            orv::db::Query areas(claimDir, QStringLiteral("Select A.* FROM Areas A WHERE A.EstimateID = :EstimateID"));
            areas.setParam(QStringLiteral("EstimateID"), estimates.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
            areas.open();
            QSet<QString> seen;
            for (areas.first(); !areas.eof(); areas.next()) {
                const QString room = areas.fieldByName(QStringLiteral("Description"))->asString();
                // Each description is listed once. The comparison is exact, so "Kitchen" and
                // "kitchen" count as two rooms.
                if (!seen.contains(room)) {
                    seen.insert(room);
                    appendRoom(hf->kbmRooms, room);
                }
            }
        }
    }
    hf->WriteWorkbook();
    QApplication::processEvents();
}

// Reads the chosen workbook, then runs the rooms dialog and the items dialog on the holder in
// hfContents. Both must finish their work before they return, since the holder is freed at the end
// of this function.
void ImportContentsExcel(QWidget *owner)
{
    HolderScope hf;
    QString path = orv::Messages().getOpenFileName(QLatin1String(kExcelImportTitle), QString(), QLatin1String(kExcelFilter));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    path = withDefaultExtension(path);
    hf->xlsContents.FileName = path;
    const bool complete = hf->ReadWorkbook();
    // The identity of the workbook is checked whenever its header was read, also when an
    // item's room was not listed.
    if (hf->ComputerId != 0 && hf->ClaimId != 0) {
        // Either id being different is enough to ask, and any answer but Yes ends the import.
        if (hf->ComputerId != WorkstationComputerId() || hf->ClaimId != currentClaimId()) {
            const QString question =
                QStringLiteral("This Excel file does not match the computer that created it or the \r\noriginal claim file ID. "
                               "The Excel file opened belongs to Claim Number '") +
                hf->DisplayClaimNo + QStringLiteral("'.") + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                QStringLiteral("Do you wish to use this file anyway?");
            if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
                return;
        }
        // Only a warning: the items above the unlisted room are still offered for import.
        if (!complete)
            orv::Messages().messageDlg(QStringLiteral("The room '%1' of item row %2 is in neither room list of the workbook: "
                                                      "the items from row %2 on were not read.")
                                           .arg(hf->UnlistedRoom)
                                           .arg(hf->UnlistedRoomRow),
                                       orv::MsgDlgType::Warning, orv::mbOK);
        if (hf->kbmItems.isEmpty()) {
            orv::Messages().showMessage(QStringLiteral("The Excel file opened has no Items to Import."));
            return;
        }
    }
    auto &dialogs = ContentsImportDialogs();
    if (dialogs.rooms) {
        bool cancelled = false;
        dialogs.rooms(owner, cancelled);
        // Cancelling the rooms does not end the command by itself; the user may still go on to the
        // items.
        if (cancelled &&
            orv::Messages().messageDlg(QStringLiteral("Would you still like to Import Items?"), orv::MsgDlgType::Confirmation,
                                       orv::mbYes | orv::mbNo) != orv::mrYes)
            return;
    }
    if (dialogs.items)
        dialogs.items(owner);
}

// Places the blank workbook, built into the program as a resource, where the export looks for its
// template.
void WriteBlankContentsWorkbook(const QString &dataRoot)
{
    const QString folder = ResolvePath(dataRoot, QStringLiteral("EMPTY"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("Contents.xls"));
    // QFile::copy does not overwrite, so an old file must go first. If it cannot be removed, the
    // copy fails and the exception below reports it.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(":/contents/Contents.xls"), target) ||
        !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther))
        throw orv::EFileError(QStringLiteral("The blank contents workbook could not be written to %1.").arg(target));
}
