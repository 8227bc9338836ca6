#pragma once
// Deleting several documents of one kind from a claim at once. Deleting marks a row by
// negating its UniqueTransaction (every document list shows only rows above zero);
// packing removes the marked rows for good and gives their space back.

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TMultiDelete : public QDialog {
    Q_OBJECT
public:
    // The dialog over the current claim's document table of `kind` (0 to 6).
    static TMultiDelete *CreateForKind(QWidget *owner, int kind);
    TMultiDelete(QWidget *owner, int kind);
    ~TMultiDelete() override;

    // The table and the name of a kind ("DIAGS.DB", "Diagrams", ...); empty outside 0 to 6.
    static QString KindTable(int kind);
    static QString KindName(int kind);

    orv::dataui::DataGrid *grid() const { return m_grid; }
    orv::db::Table *table() const { return m_table.get(); }

    void FormShow();
    void DeleteClick();
    void DoneClick();
    // Removes the marked rows and compacts the table; false after "Error While Packing
    // Database" (the marked rows then stay marked).
    bool PackTable();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool confirmAreaPhoto(int photoId, const QString &description);

    int m_kind;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    orv::dataui::DataGrid *m_grid;
    QCheckBox *m_pack;
    bool m_shown = false;
};

// Registers the dialog for the claim commands' "Multi Delete".
void RegisterMultiDelete();
