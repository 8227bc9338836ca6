#pragma once
// The valuation wizard's second page "Building Type": the building's category (one tab
// per category of the year), type and class (an outline of the category's types with
// their classes). Leaving the page writes the choice with its descriptions and a default
// quality into the valuation and marks it for rebuilding; over a valuation that already
// has components a change must be confirmed, since the rebuild drops their overrides.

#include "valuationwizard/I2vwizc.h"

#include <memory>
#include <vector>

class QGroupBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TMagicDBTabSet;
}

class TFI2VWizForm2 : public TValuationWizPage {
    Q_OBJECT
public:
    explicit TFI2VWizForm2(QWidget *owner);
    ~TFI2VWizForm2() override;

    struct Selection {
        int category = 0, type = 0, cls = 0;
        bool operator==(const Selection &) const = default;
    };
    const Selection &Current() const { return m_current; }
    const Selection &Initial() const { return m_initial; }

    QLabel *TitleBar;
    QStackedWidget *Notebook1; // "Interactive", "Static"
    QWidget *InteractivePage;
    QWidget *StaticPage;
    QGroupBox *GroupBox1;     // " 1. SELECT Type of Building "
    QTreeWidget *Outline1;
    orv::controls::TMagicDBTabSet *TabSet1;
    QPushButton *RestoreBtn;  // "Restore Original"
    QLabel *CategoryText;
    QLabel *TypeText;
    QLabel *ClassText;

    void TabSet1Change(int index);
    void Outline1Click();
    void RestoreBtnClick();
    void BuildOutline();
    void Commit();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void create();
    Selection fromValuation() const;
    int tabOfCategory(int category) const;
    int componentRowCount();
    void writeDefaultQuality();

    QString m_claimFolder;
    int m_key = 0;
    std::unique_ptr<orv::db::Table> m_categories, m_types, m_classes, m_headings, m_components;
    orv::dataui::DataSource *m_categorySource;
    std::vector<int> m_categoryOrder; // CategoryIndex by tab
    Selection m_current, m_initial;
    bool m_busy = false;
};
