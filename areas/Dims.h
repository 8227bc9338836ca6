#pragma once
// "Area Component Entry": a room described by its main dimensions and the components that
// change its shape (offsets, closets, windows, doors, openings, wings or columns, signed
// custom adjustments). The components are rows of the claim's Roofs.db shown as a
// three-level tree; from them the screen computes the five area measures and writes them
// with the main dimensions into the current row of AreaTable when Done is pressed. The
// caller puts that row into edit before and posts or cancels it afterwards.

#include "areas/FormDialog.h"

#include <QTreeWidgetItem>

#include <array>
#include <memory>
#include <utility>

class QCheckBox;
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
class Table;
}
namespace orv::dataui {
class DataSource;
}

// Component types (SectionType of Roofs.db).
enum TDimSectionType : int {
    stMainArea = 100,
    stOffset = 101,
    stCloset = 102,
    stWindow = 103,
    stDoor = 104,
    stOpening = 105,
    stWing = 106,
    stCustom = 107,
};

// The measures in the order of TDimData::Plus and Minus.
enum TDimMeasure : int { dmLowerPerimeter = 0, dmUpperPerimeter, dmFloor, dmWall, dmCeiling };

// One component in memory: what it adds and removes of each measure.
struct TDimData {
    qint32 Sequence = -1;
    qint32 SectionType = 0;
    std::array<double, 5> Plus{};
    std::array<double, 5> Minus{};
    double M1 = 0, M2 = 0, M3 = 0, M4 = 0, M5 = 0, M6 = 0;
    bool IsVaulted = false;
};

// The main area's vault-aware measures: length L, width W, wall height H, vault height VH
// at distance P along the length.
double CalcUpperPerimeter(bool vaulted, double L, double W, double H, double VH, double P);
double CalcCeilingSqFt(bool vaulted, double L, double W, double H, double VH, double P);
double CalcWallSqFt(bool vaulted, double L, double W, double H, double VH, double P);

// Sets a busy flag for a scope and puts back what it was.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : m_flag(flag), m_was(std::exchange(flag, true)) {}
    ~BusyScope() { m_flag = m_was; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    bool was() const { return m_was; }

private:
    bool &m_flag;
    bool m_was;
};

// A tree item of the component tree; it owns its component.
class TDimItem : public QTreeWidgetItem {
public:
    explicit TDimItem(std::unique_ptr<TDimData> data) : m_data(std::move(data)) {}
    TDimData *Data() const { return m_data.get(); }

private:
    std::unique_ptr<TDimData> m_data;
};

class TAreaDimsScreen : public TFormDialog {
    Q_OBJECT
public:
    explicit TAreaDimsScreen(QWidget *owner = nullptr);
    ~TAreaDimsScreen() override;

    // Set by the caller before showing: view the components without changing anything.
    bool ReadOnlyView = false;

    void UpdateOutline(int areaId);
    void ComputeComponent(TDimData &record, int sequence, int sectionType);
    void TotalOffset(TDimData &record, int position);
    void TotalMainArea(TDimData &record);
    virtual void ShowQuantitiesRecap();
    void RefreshDimsDatabase();
    void LoadRoomNames();

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    void FormDestroy();
    virtual void BBSquareClick(int sectionType);  // "Offset", "Custom"
    virtual void BBPgramClick(int sectionType);   // "Closet", " Window", "Door", "Opening", " Wing"
    virtual void BitBtn1Click();                  // "Delete"
    void BBExitClick();                   // "Done"
    void HelpBtnClick();
    virtual void RListClick();
    virtual void SNSquareExit();
    virtual void LUNameChange();
    virtual void LUNameExit();
    void LUNameDropDown();
    void MagicMeasureDBEdit1Exit();
    void EVlocationExit();
    void EVaultClick();

    // The tree: positions 1..count in depth-first order.
    int ItemCount() const;
    TDimItem *ItemAt(int position) const;
    int PositionOf(const QTreeWidgetItem *item) const;
    TDimItem *SelectedItem() const;
    void Select(int position);

    orv::db::Table *RoofTable;
    orv::dataui::DataSource *RoofSource;
    orv::dataui::DataSource *LocalAreaSource;

    QTreeWidget *RList;
    QPushButton *BBOffset, *BBCloset, *BBWindow, *BBDoor, *BBOpening, *BBWing, *BBCustom, *BitBtn1, *BBExit, *HelpBtn;
    QStackedWidget *Notebook1;
    QLabel *SectionCaption;
    QLineEdit *SNSquare;     // the component's description
    QComboBox *LUName;       // the room name (main area)
    QCheckBox *EVault, *CBBasement, *CBElevated;
    QLabel *LVHeight, *LVlocation;
    TXXMeasureDBEdit *EVHeight, *EVlocation;
    QGroupBox *RecapPanel;
    std::array<QLabel *, 5> RecapTotals{};     // "L Perimeter" .. "Ceiling SQFT"
    std::array<QLabel *, 5> RecapComponent{};  // the selected component's column
    QLabel *RecapComponentName;
    QLabel *ReadOnlyNote;
    QWidget *EntryPanel;

protected:
    // Recomputes the selected component and the totals, and shows them.
    virtual void recompute();
    // Sets the fields of a new component's row (in append) beyond the common ones.
    virtual void NewComponentDefaults(int sectionType) { Q_UNUSED(sectionType); }
    int areaId() const;

    bool m_busy = false;

private:
    void buildPages();
    void setVaultEditsEnabled(bool vaulted);
    void addComponent(int sectionType, int parentPosition, int appendMsg, int postMsg);
    bool locateRow(int sequence);
    void totalAllOffsets();

    std::array<QPixmap, 8> m_pictures;
    QList<QWidget *> m_entryBoxes;
};

// The default description, page and picture of a component type.
QString DimSectionName(int sectionType);
