#pragma once
// The diagram library: reusable drawings for all claims, sorted into categories. The
// dialog maintains the categories and the diagrams' names and categories, and picks a
// category and name to save the current diagram to, or a diagram to load into it; the
// diagram document itself copies the drawings in and out.

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;
namespace orv::db {
class Query;
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::sketch {
class TKRDraw;
}

enum class TDiagLibMode { Load, Save, Maintain };

// One category or diagram as the dialog lists it.
struct TIDObject {
    int Id = 0;               // the row's Unique
    bool IsCategory = false;
    int Row = -1;             // a category's grid row
    TIDObject *Category = nullptr; // a diagram's category
    QString Name;             // categories in upper case
    bool System = false;
};

class TDiagLibraryForm : public QDialog {
    Q_OBJECT
public:
    TDiagLibraryForm(QWidget *owner, TDiagLibMode mode, const QString &proposedName = QString());
    ~TDiagLibraryForm() override;

    // The results when the dialog ended with Yes: the chosen category (save) or diagram
    // (load), and the name typed in save mode.
    int ResultId = 0;
    QString ResultName;

    TDiagLibMode Mode() const { return m_mode; }
    // Fills the list and the grid from the library again.
    void Refill();
    // The entry behind a category list row or a grid row, or null.
    TIDObject *CategoryEntry(int listRow) const;
    TIDObject *GridEntry(int gridRow) const;
    // Selecting a category in the list (as a click does) and a grid row.
    void SelectCategory(int listRow);
    void SelectGridRow(int gridRow);
    // Whether the category list takes a diagram dragged from the grid onto `listRow`, and
    // the move itself.
    bool AcceptsDrop(int listRow) const;
    void DropOnCategory(int listRow);
    // Whether the current grid row may start a drag.
    bool CanStartDrag() const;

    QLabel *LabelCategories = nullptr;
    QListWidget *LBCategories = nullptr;
    QPushButton *BtnAddCategory = nullptr, *BtnRenameCategory = nullptr, *BtnDeleteCategory = nullptr;
    QLabel *LabelDiagrams = nullptr;
    QTableWidget *GridDiagrams = nullptr;
    QWidget *PanelMaintain = nullptr, *PanelSave = nullptr, *PanelLoad = nullptr;
    QPushButton *BtnRename = nullptr, *BtnDelete = nullptr;
    QLabel *LabelName = nullptr;
    QLineEdit *EName = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnLoadRename = nullptr, *BtnLoadDelete = nullptr, *BtnLoad = nullptr, *BtnView = nullptr;
    QLabel *LabelCreate = nullptr, *LabelPick = nullptr;
    QPushButton *BtnDone = nullptr, *BtnCancel = nullptr, *BtnHelp = nullptr;
    QWidget *PanelLists = nullptr, *PanelView = nullptr;
    orv::sketch::TKRDraw *KRDrawView = nullptr;
    QPushButton *BtnClose = nullptr;

    void AddCategoryClick();
    void RenameCategoryClick();
    void DeleteCategoryClick();
    void RenameDiagramClick();
    void DeleteDiagramClick();
    void SaveClick();
    void LoadClick();
    void ViewClick();
    void CloseViewClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *modePanel() const;
    void updateCategoryButtons();
    void updateItemButtons();
    void selectCategoryById(int id);
    TIDObject *selectedCategory() const;
    TIDObject *selectedDiagram() const;
    std::unique_ptr<orv::db::Query> diagramsOf(int categoryId, bool forWriting) const;
    std::unique_ptr<orv::db::Query> locateDiagram(const TIDObject &diagram) const;

    TDiagLibMode m_mode;
    std::vector<std::unique_ptr<TIDObject>> m_entries;
    std::vector<TIDObject *> m_gridEntries;
    std::vector<TIDObject *> m_listEntries;
    bool m_selecting = false;
    bool m_shown = false;
    std::unique_ptr<orv::db::Table> m_viewTable;
    orv::dataui::DataSource *m_viewSource = nullptr;
};

// The library from the main window's Maintain menu.
void ShowDiagramLibrary(QWidget *owner);
// Makes the diagram document's "Save" and "Load" use the library.
void RegisterDiagramLibrary();
