#pragma once
// "Line Item Search": finds items of the loaded cost database by words of their
// description. Two texts narrow the search index (dbsearch.db) a moment after the last
// keystroke; the caller reads the level and outline index of the chosen row.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
class TDescriptionSearch;

namespace orv::db {
class Query;
}
namespace orv::dataui {
class DataGrid;
} // namespace orv::dataui

class TForm_FindRep : public QDialog {
    Q_OBJECT
public:
    explicit TForm_FindRep(QWidget *parent = nullptr);
    ~TForm_FindRep() override;

    QLineEdit *Edit1; // "Primary Search:"
    QLineEdit *Edit2; // "Secondary Search:"
    orv::dataui::DataGrid *wwDBGrid1;
    QPushButton *BB_Help, *BB_Cancel, *BB_Done;
    TDescriptionSearch *Search;
    QTimer *Timer1;         // the search's pause
    orv::db::Query *Query1; // the search's result

    // The chosen row's level (1 to 3) and index in the loaded item tree.
    int SelectedLevel();
    int SelectedTreeIndex();

public slots:
    void BB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_helpContext = 0;
};

// Shows the search modally with `firstText` in the primary box; true on OK with the
// chosen row's level and tree index.
bool ShowLineItemSearch(QWidget *owner, const QString &firstText, int &level, int &treeIndex);
