#pragma once
// The second dialog of the contents workbook import: the workbook's items, each turned
// into a line item of the scope sheet's current area. This unit holds the workbook half:
// the items grid, "Custom" (a custom line item from the row, finished in the line-item
// override), "Override Imported Item" and "Delete Imported Item", with the import note
// written into every line item made.

#include "platform/db/Query.h"

#include <QDialog>

class QPushButton;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TfrmImportExcelItems : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportExcelItems(QWidget *parent = nullptr);
    ~TfrmImportExcelItems() override;

    orv::db::Query *xqryImportExcel;
    orv::db::Query *xqryImportExcelLookup;
    orv::dataui::DataSource *dsImportExcel;
    orv::dataui::DataGrid *grdItems;
    QPushButton *btnDone;
    QPushButton *btnCustom;
    QPushButton *btnOverride;
    QPushButton *btnDelete;

    void UpdateButtons();
    void btnCustomClick();
    void btnOverrideClick();
    void btnDeleteClick();
    // Deletes the line item (unique, current area, scope) after the question, and takes
    // the workbook row that made it back to not imported.
    void DeleteImportedItem(int unique, int scope);

    // The notes of a line item made from the current workbook row.
    QString ImportNote() const;

private:
    int currentArea() const;
    bool anyRowImportedAs(int unique);
};

// Registers the item dialog with the import.
void RegisterImportExcelItems();
