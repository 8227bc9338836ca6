#pragma once
// The roof and elevation calculator: a roof or an exterior elevation measured as plane
// sections (rectangles, parallelograms, trapezoids, triangles, circles, cones,
// ground-measured slopes, silos) and openings, one Roofs.db row each. Every change of a
// section adds its difference to the area's totals (RoofingSquares, WallSQFT of the
// current AreaTable row), which the caller posts or cancels; for roofs a roof type sets
// the waste percent and the total squares with waste are shown.

#include "areas/FormDialog.h"

#include <QTreeWidgetItem>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
namespace orv::controls {
class TXXMeasureDBEdit;
class TXXNumericDBEdit;
} // namespace orv::controls
using orv::controls::TXXMeasureDBEdit;
using orv::controls::TXXNumericDBEdit;

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

// The small data object attached to outline and list entries: a record id and a kind.
struct TExtraData {
    qint32 RecordID = 0;
    qint32 Kind = 0;
};

// Whole feet, an apostrophe and, when there are any, the inches and an inch mark: 10.5
// gives 10'6", 7 gives 7'. Inches that round to a whole foot carry into the feet.
QString FeetInchesText(double feet);

// The roofing squares and the wall square feet of a section of `kind` with its measures,
// each rounded to 2 places; kinds without a rule give 0 and 0.
void ComputeRoofSection(int kind, double m1, double m2, double m3, double m4, double &squares, double &wall);
// The name of a section kind ("Square/Rectangle", ...); empty for an unknown kind.
QString RoofSectionName(int kind);
// The row's description, a blank and its measures in feet and inches: "Square/Rectangle (12'x10')".
QString RoofSectionCaption(orv::db::DataSet *row);

// The roof types: their texts and the waste percent each sets (index 0 sets none).
inline constexpr int kRoofTypeCount = 10;
QString RoofTypeText(int index);
double RoofTypeWaste(int index); // -1 for index 0

class TRoofingScreen : public TFormDialog {
    Q_OBJECT
public:
    explicit TRoofingScreen(QWidget *owner = nullptr);
    ~TRoofingScreen() override;

    // Set by the caller before showing: nothing can be changed.
    bool ReadOnly = false;
    bool ElevationMode() const { return m_elevation; }

    void RecalcRoofSection();
    void LoadOutline();
    void ShowTotalSquares();

    void FormShow() override;
    void FormClose() override;
    void BBSquareClick(int kind);
    void BitBtn1Click(); // "Delete"
    void BBCopyClick();
    void BB_HelpClick();
    void RListClick();
    void ENameKeyUp(int key);
    void MagicMeasureDBEdit1Exit();
    void CB_RoofTypeChange();
    void MagicCaptionedDBEdit14Exit();
    void SPClear1Click();
    void SBClear2Click();

    // The outline: the root (the area) and one child per section.
    QTreeWidgetItem *RootItem() const;
    static TExtraData ExtraOf(const QTreeWidgetItem *item);

    orv::db::Table *RoofTable;
    orv::dataui::DataSource *RoofSource;
    orv::dataui::DataSource *AreaSource;
    QTreeWidget *RList;
    QList<QPushButton *> AddButtons; // in kind order: 1..7, 9..12
    QPushButton *BitBtn1, *BBCopy, *BBDone, *BB_Help;
    QLabel *TitleLabel;
    QLineEdit *EName;
    QStackedWidget *Notebook1;
    QLabel *SectionTotalLabel, *SectionTotal;
    QGroupBox *RecapPanel;
    QLabel *AreaTotalLabel, *AreaTotal;
    QLabel *LRoofType, *LWaste, *LTotalSquares, *TotalSquares;
    QComboBox *CB_RoofType;
    TXXNumericDBEdit *EWaste;
    QComboBox *Photo1, *Photo2;
    QPushButton *SPClear1, *SBClear2;
    QLabel *ReadOnlyNote;
    QWidget *MeasurePanel;

private:
    void buildPages();
    // Appends a section row of `kind` to the area, with its outline item, selected.
    void addSection(int kind, const QString &description, const std::array<double, 6> &measures);
    // The selected section's item with RoofTable on its row; null for the root or none.
    QTreeWidgetItem *locateSelectedSection();
    void fillPhotoPicker(QComboBox *picker, const char *field);
    void pickPhoto(QComboBox *picker, const char *field);
    QPushButton *addButton(int kind) const;
    void backIntoEdit();
    double areaFloat(const char *field) const;
    void addToArea(const char *field, double delta);
    QString folder() const;
    int areaId() const;
    int estimateId() const;

    bool m_elevation = false;
    orv::dataui::FieldLink *m_nameLink = nullptr;
    QList<QWidget *> m_edits;
    std::unique_ptr<orv::db::Table> m_images;
};

// The calculator while the area tree has it open; null otherwise.
extern TRoofingScreen *RoofingScreen;
