#pragma once
// "Print Database Listing", the user cost book: the price book of the loaded cost database
// and GMT (categories as headings, items as rows with the unit costs of up to six scopes)
// priced with the listing's own location and mark-up factors (the "PrintGMT" group of the
// data root's settings), optionally as a blank price sheet, with an index of categories.
// For a GMT copied from another one (ID_ORIG.DB names the source), the costs that differ
// from the source GMT can be marked, or listed alone. The listing never reads or writes an
// open estimate: listed and source labor both use the crew's CostPerManhour.

#include "pricing/Locfacc.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TCostDbOutline;
class TDBReportSystem;
class TKVWDBRegistry;

namespace orv::report {
class ReportCanvas;
}

// One entry of the index of categories, collected while the price book prints.
class TGMTIndexItem {
public:
    QString Caption;
    qint32 PageNumber = 0;
    qint32 Level = 0; // catalogue level 1, 2 or 3
};

// The prices of one GMT held in memory: its Items.db rows by item and scope and its
// crews' CostPerManhour. A table that lacks a field the prices need is refused.
class TGmtPriceList {
public:
    // Reads Items.db and CREWS.DB of `gmtDir`; throws orv::Exception naming the file when a
    // table cannot be read or lacks a needed field.
    void Load(const QString &gmtDir);
    bool IsLoaded() const { return m_loaded; }
    // The unit cost of an item at a scope with the three pricing factors as fractions:
    // material and equipment scaled unless fixed, labor = man-hours x the crew rate (scaled
    // and rounded unless fixed); 0 without a row for the item and scope.
    double UnitCost(int unique, int scope, double materialFactor, double laborFactor, double equipmentFactor) const;

private:
    struct Price {
        double material = 0, equipment = 0, umh = 0;
        QString crew;
        bool fixMaterial = false, fixLabor = false, fixEquipment = false;
    };
    static qint64 key(int unique, int scope) { return qint64(unique) * 16 + scope; }
    std::unordered_map<qint64, Price> m_items;
    std::unordered_map<QString, double> m_crewRates;
    bool m_loaded = false;
};

class TForm_PrintGMT : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PrintGMT(QWidget *parent = nullptr);
    ~TForm_PrintGMT() override;

    QPushButton *BB_Print, *BB_Location, *BB_Help, *BB_Done;
    QGroupBox *GB1;
    QCheckBox *CB1, *CB2, *CB3;
    QPushButton *BitBtn1;
    QCheckBox *CBIndex;
    QGroupBox *GroupBox1;
    std::array<QCheckBox *, 9> CheckBoxes{}; // CheckBox1 .. CheckBox9
    QCheckBox *CB_Blank;
    QCheckBox *CBox_CostOverrides;
    QCheckBox *CBox_PrintJustOverrides;
    QLabel *Label1;
    QTreeWidget *GMTTree; // the index entries in print order (hidden)
    QListWidget *Picked;  // the chosen scopes "1".."9" (hidden)
    QSpinBox *SE1;        // the count of checked scope boxes (hidden)
    TDBReportSystem *ReportSystem1;

    // The listing's factors as percents, read from the "PrintGMT" group at creation.
    TRootFactors Factors;

    // The source GMT was found and its tree loaded: overrides can be marked.
    bool HasSourceGMT() const { return m_sourceTree != nullptr; }
    const TCostDbOutline *SourceTree() const { return m_sourceTree.get(); }
    // The listed and the source cost of the loaded tree's node at `index` and `scope`.
    double ListedCost(int index, int scope);
    double SourceCost(int index, int scope) const;

public slots:
    void CB1Click(); // the level chain, for each of the three level boxes
    void BitBtn1Click();
    void CheckBoxClick(QCheckBox *box, bool checked);
    void CB_BlankClick();
    void CBox_PrintJustOverridesClick();
    void BB_LocationClick();
    void BB_PrintClick();
    void BB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    enum class Section { Book, Index, Overrides };

    void build();
    void FormCreate();
    void FormShow();
    void FormClose();
    void loadSourceTree();
    double factor(int component) const; // (location + mark-up) / 100
    bool contentsDatabase() const;
    QString scopeWord(int scope) const;

    // The report.
    void ReportSystem1Print(orv::report::ReportCanvas &r);
    void startPage(orv::report::ReportCanvas &r);
    void printPageHeader(orv::report::ReportCanvas &r);
    void printPriceBook(orv::report::ReportCanvas &r);
    void printIndex(orv::report::ReportCanvas &r);
    void printOverrides(orv::report::ReportCanvas &r);
    void ensureLine(orv::report::ReportCanvas &r);
    void addIndexEntry(const QString &caption, int page, int level);

    Section m_section = Section::Book;
    std::vector<int> m_picked;
    TGmtPriceList m_listed, m_source;
    std::unique_ptr<TKVWDBRegistry> m_sourceRegistry;
    std::unique_ptr<TCostDbOutline> m_sourceTree;
    std::vector<TGMTIndexItem> m_indexItems;
    int m_helpContext = 0;
    bool m_shown = false;
};
