#pragma once
// The unit calculator: how many units of a unit of measure the current area holds. By
// its code it lists the area's components with their amounts (area mode), docks the
// construction calculator of the code (construction mode) or docks the pocket calculator
// (pocket mode); in every mode it returns the "Total Units" to its caller.

#include "areas/Dims.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;
class TConstructionCalculator;
class TMCB;
namespace orv::controls {
class TMagicStringGrid;
}

// One area component as the unit calculator sees it: its measures, whether it is
// excluded, its amount for the code (value), what it takes from its parent (deduction)
// and its value less its components' deductions (net).
struct TMTCalcData : TDimData {
    bool Excluded = false;
    double Value = 0;
    double Deduction = 0;
    double Net = 0;
};

// The value and deduction of `r` (its type and measures set) for the unit code.
void ComputeMTCalcComponent(TMTCalcData &r, int code);

// A component-list item; it owns its record.
class TMTCalcItem : public QTreeWidgetItem {
public:
    explicit TMTCalcItem(std::unique_ptr<TMTCalcData> data) : m_data(std::move(data)) {}
    TMTCalcData *Data() const { return m_data.get(); }

private:
    std::unique_ptr<TMTCalcData> m_data;
};

// The exclusion panel: the selected component's name and whether it counts.
class TForm_MTComFSF : public QWidget {
    Q_OBJECT
public:
    explicit TForm_MTComFSF(QWidget *owner);
    QLabel *pnSection = nullptr;
    QCheckBox *CB_self = nullptr;
};

// The inclusion list kept in "roofs.ini": name=value lines, a component's Sequence and
// "1" when it is excluded, "0" when it is included.
class TInclusionList {
public:
    // Loads `file` when it exists (a file that cannot be read counts as missing), then
    // adds "n=0" for every sequence without a line and drops the lines of names that are
    // not among `sequences` (lines without a name stay).
    void Build(const QString &file, const QList<qint32> &sequences);
    bool Excluded(qint32 sequence) const;
    void Set(qint32 sequence, bool excluded);
    const QStringList &Lines() const { return m_lines; }
    // Writes the lines; false when the file cannot be written.
    bool Save(const QString &file) const;

private:
    QStringList m_lines;
    QHash<QString, qsizetype> m_index; // name -> line
    void reindex();
};

class TForm_MTCalc : public QDialog {
    Q_OBJECT
public:
    enum Mode { AreaMode, ConstructionMode, PocketMode };

    // Builds the calculator for the unit-of-measure `code`; an unlisted code becomes 7
    // ("Defaulted to Each").
    TForm_MTCalc(QWidget *owner, int code);
    ~TForm_MTCalc() override;
    static TForm_MTCalc *CreateWithKind(QWidget *owner, int code) { return new TForm_MTCalc(owner, code); }

    // The caption, help topic key and mode of a code (Mode of an unlisted code: pocket).
    static QString CaptionOf(int code);
    static QString HelpTopicOf(int code);
    static Mode ModeOf(int code);

    int Code() const { return m_code; }
    Mode CalcMode() const { return m_mode; }
    // Read by the caller after OK.
    double ResultValue = 0;

    void FormShow();
    void FormDestroy();
    void BB_2Click(); // Accept
    void BB_1Click(); // Cancel
    void HelpBtnClick();
    void BB_AllClick();
    void BB_ClearClick();
    void RListClick();
    void RListMouseDown(const QPoint &pos);
    void RlistKeyDown(int key);
    void Include1Click();
    void Exclude();
    void CB_selfClick();

    // Area mode: the components and the summary.
    void LoadComponents();
    void ComputeNets();
    void FilterByCode();
    void ShowSummary();
    TMTCalcItem *SelectedItem() const;
    // The listed items in order (depth first).
    QList<TMTCalcItem *> Items() const;
    const TInclusionList &Inclusion() const { return m_inclusion; }
    // "roofs.ini" of the area's claim; empty without an area table.
    QString InclusionFile() const;

    QLabel *L_TotalValue = nullptr;
    QPushButton *BB_All = nullptr, *BB_Clear = nullptr, *BB_2 = nullptr, *BB_1 = nullptr, *HelpBtn = nullptr;
    QWidget *DataPanel = nullptr; // the docked construction calculator's place
    QWidget *CalcPanel = nullptr; // the docked pocket calculator's place
    TConstructionCalculator *Construction = nullptr;
    TMCB *PocketCalc = nullptr;
    QTreeWidget *RList = nullptr;
    orv::controls::TMagicStringGrid *Grid = nullptr;
    TForm_MTComFSF *ComFSF = nullptr;
    QLabel *L_AreaComponents = nullptr, *L_UOMSummary = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    int m_code;
    Mode m_mode;
    void setExcluded(TMTCalcItem *item, bool excluded);
    void selectionShown();

    QString m_helpTopic;
    bool m_shown = false;
    TInclusionList m_inclusion;
    bool m_inclusionBuilt = false;
    std::array<QPixmap, 8> m_pictures;
    QFont m_font;
};
