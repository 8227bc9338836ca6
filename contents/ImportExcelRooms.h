#pragma once
// The first dialog of the contents workbook import: the workbook's rooms that the open
// estimate has no area for, to be marked and added as new top-level areas.

#include "platform/db/Query.h"

#include <QDialog>

class QPushButton;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TfrmImportExcelRooms : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportExcelRooms(QWidget *parent = nullptr);
    ~TfrmImportExcelRooms() override;

    orv::db::Query *qryAreas;
    orv::db::Query *xqryImportExcel;
    orv::dataui::DataSource *dsImportExcel;
    orv::dataui::DataGrid *grdRooms;
    QPushButton *btnAddRoom;
    QPushButton *btnRemoveRoom;
    QPushButton *btnDone;
    QPushButton *btnCancel;

    void FormCreate();
    void UpdateButtons();
    void btnAddRoomClick();
    void btnRemoveRoomClick();
    void btnDoneClick();

private:
    void markCurrent(bool imported);
};

// Registers the room dialog with the import.
void RegisterImportExcelRooms();
