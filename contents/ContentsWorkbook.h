#pragma once
// The contents workbook: the insured's inventory carried between the program and a
// spreadsheet. "Export Contents Excel" stamps the claim's identity and the rooms of its
// contents estimate into a copy of the installation's blank workbook; the scope sheet's
// "Import Excel File" reads a filled workbook back into two memory tables that the room
// and item dialogs turn into areas and line items.

#include "platform/db/MemTable.h"
#include "platform/xls/XlsWorkbook.h"

#include <QString>

class QWidget;

// The workbook component: a workbook with its file name and the defined-name lookups.
class TKRTXLSReadWriteII : public orv::xls::Workbook {
public:
    QString FileName;

    struct TAreaNames {
        const TKRTXLSReadWriteII *book = nullptr;
        const orv::xls::DefinedName *FindName(const QString &name) const { return book->findName(name); }
    } AreaNames{this};

    void Read() { read(FileName); }
    void Write() const { save(FileName); }
    QString GetNameReference(const QString &name) const { return nameReference(name); }
    static bool ParseCellRef(const QString &ref, int &col, int &row) { return orv::xls::ParseCellRef(ref, col, row); }
    static QString MakeCellRef(int col, int row, bool absolute) { return orv::xls::MakeCellRef(col, row, absolute); }
};

// The hidden holder of one export or import command.
class ThfContents {
public:
    ThfContents();
    ~ThfContents();
    ThfContents(const ThfContents &) = delete;
    ThfContents &operator=(const ThfContents &) = delete;

    TKRTXLSReadWriteII xlsContents;
    orv::db::MemTable kbmRooms; // RoomId, Description; index IndexDescription
    orv::db::MemTable kbmItems; // ItemId, RoomId, Quantity, UOM, ItemDescription, ...

    // The header values.
    int ComputerId = 0;
    int ClaimId = 0;
    QString DisplayName, DisplayClaimNo, DisplayDateOfLoss;

    // Why ReadWorkbook gave false after reading the header: the item row (counted from 1
    // as the spreadsheet shows it) whose room is in neither room list, and that room.
    int UnlistedRoomRow = 0;
    QString UnlistedRoom;

    void ClearHeader();
    // Reads xlsContents.FileName into the header and the tables. False when the header
    // identifiers are 0 (nothing else read) or an item's room is not listed (the items
    // before it kept). Throws for a workbook that cannot be read, lacks a named cell or
    // holds a value that does not convert.
    bool ReadWorkbook();
    // Writes the header and the rooms into the workbook read before and saves it under
    // xlsContents.FileName. Throws, with nothing written, when a named cell is missing.
    bool WriteWorkbook();

    // The named cell of the control sheet; throws naming the name when the workbook has
    // no such name or it holds no cell.
    void LocateName(const QString &name, int &col, int &row) const;
    QString NamedText(const QString &name) const;
    int NamedInteger(const QString &name) const;
};

// The holder of the running command; null between commands.
extern ThfContents *hfContents;

// Dialog texts of the holder's open and save dialogs.
inline constexpr const char *kExcelImportTitle = "Excel Import";
inline constexpr const char *kExcelExportTitle = "Excel Export";
inline constexpr const char *kExcelFilter = "Excel File (*.XLS *.xls)";

// This workstation's identifier, made once at random and kept in the workstation's settings.
int WorkstationComputerId();

// "Export Contents Excel" on the current claim, from the data root's blank workbook.
void ExportContentsExcel(QWidget *owner);
// "Import Excel File" of the scope sheet on the open estimate.
void ImportContentsExcel(QWidget *owner);

// The dialogs of the import (the room dialog, the item dialog): set by their own units.
struct TContentsImportDialogs {
    // Shown only when it lists a room; returns whether it lists one and, via `cancelled`,
    // whether the user cancelled.
    std::function<bool(QWidget *owner, bool &cancelled)> rooms;
    std::function<void(QWidget *owner)> items;
};
TContentsImportDialogs &ContentsImportDialogs();

// Puts the blank contents workbook into the data root's EMPTY folder (the set-up program).
void WriteBlankContentsWorkbook(const QString &dataRoot);
