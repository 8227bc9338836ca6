#pragma once
// The valuation wizard's pages of what a building has beyond its structure: the
// construction additions (TFI2vWizForm6, "Additions") and the built-in systems and
// equipment (TFI2vWizForm7, "Builtins"). Both are one page, TAddonBuiltinWizPage, that
// differs only in the kind of row and its texts. The user picks a category and an item of
// the year's catalogue; the page asks for the item's values with the dialog of its pricing
// strategy and stores a row in the claim's StAddon.db, which the cost engine prices. Rows
// can be edited, deleted, and typed in when the catalogue lacks them.

#include "valuationwizard/I2vwizc.h"

#include <memory>

class QAction;
class QGroupBox;
class QMenu;
class QSpinBox;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// The texts and rules by which the two pages differ.
struct AddonBuiltinPageTexts {
    int kind;                 // "AddonBuiltinType": 1 additions, 2 built-ins
    int pageNumber;
    const char *objectName;
    const char *caption;      // the caption bar
    const char *buttonHint;
    const char *instruction;  // the page's hint
    const char *itemGroup;    // the caption of the item list's group
    const char *categoryTitle;
    const char *categoryHint;
    const char *itemIndex;    // the order of the item list; empty: by "GroupIndex" only
    const char *customButton;
    const char *helpKey;
};

class TAddonBuiltinWizPage : public TValuationWizPage {
    Q_OBJECT
public:
    TAddonBuiltinWizPage(QWidget *owner, const AddonBuiltinPageTexts &texts);
    ~TAddonBuiltinWizPage() override;

    int Kind() const { return m_texts.kind; }
    orv::db::Table *UserTable() const { return m_user.get(); }
    orv::db::Table *ItemTable() const { return m_items.get(); }
    orv::db::Table *CategoryTable() const { return m_groups.get(); }

    // Adds the item list's current item (a double click in the item list).
    void ItemGridDblClick();
    // Edits the user list's current row (a double click in the user list, menu "Edit").
    void EditRow();
    // Deletes the user list's current row without a question (menu "Delete").
    void DeleteRow();
    void CustomBtnClick();
    void UpperSpinChange(int value);
    void LowerSpinChange(int value);
    // The columns fitted to the lists' widths.
    void SizeColumns();

    QLabel *TitleBar;
    QWidget *UpperPanel;
    QGroupBox *CategoryGroup;     // " 1. SELECT Category"
    orv::dataui::DataGrid *CategoryGrid;
    QGroupBox *ItemGroup;         // " 2. SELECT ... Description"
    orv::dataui::DataGrid *ItemGrid;
    QWidget *UserPanel;
    orv::dataui::DataGrid *UserGrid;
    QMenu *UserMenu;
    QAction *EditAction;          // "Edit"
    QAction *DeleteAction;        // "Delete"
    QPushButton *CustomBtn;       // "Custom Additions" / "Custom Built-ins"
    QSpinBox *UpperLinesSpin;     // "Number of Text Lines Upper Display:"
    QSpinBox *LowerLinesSpin;     // "Number of Text Lines Lower Display:"

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void create();
    void formShow();
    void readValuation();
    void openUserTable();
    void updateCosts();
    void enableUserList();
    bool categoryShown(orv::db::DataSet &groups);
    void arrange();

    AddonBuiltinPageTexts m_texts;
    std::unique_ptr<orv::db::Table> m_groups, m_groupNames, m_types, m_items, m_user;
    orv::dataui::DataSource *m_groupSource, *m_itemSource, *m_userSource;
    QString m_claimFolder;
    int m_key = 0;
    int m_category = 0;
    int m_type = 0;
    double m_quality = 0;
    bool m_renumbering = false;
};

class TFI2vWizForm6 : public TAddonBuiltinWizPage {
    Q_OBJECT
public:
    explicit TFI2vWizForm6(QWidget *owner);
};
