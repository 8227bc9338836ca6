#pragma once
// The valuation wizard's third page "Building Information": what the cost engine prices
// by: size and make-up (area, stories, story height, units, with the room and floor-area
// dialogs), quality of construction, year built, economic age and depreciation, the
// base-cost adjustments (slab, outside a metro area, foundation) and the location (the
// nearest city). Leaving the page rebuilds or updates the components, spreads the area
// over the floors and recalculates.

#include "valuationwizard/I2vwizc.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QStackedWidget;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXMeasureDBEdit;
class TXXNumericDBEdit;
} // namespace orv::controls

class TFI2VWizForm3 : public TValuationWizPage {
    Q_OBJECT
public:
    explicit TFI2VWizForm3(QWidget *owner);
    ~TFI2VWizForm3() override;

    QLabel *TitleBar;
    QGroupBox *GroupBox1;
    QLabel *AreaLabel;            // "Total Area" or "Avg. Unit Area"
    orv::controls::TXXNumericDBEdit *AreaEdit;
    QLineEdit *StoriesEdit;
    QLabel *StoryHeightLabel;
    orv::controls::TXXMeasureDBEdit *StoryHeightEdit;
    QLineEdit *UnitsEdit;
    QPushButton *RoomsBtn;
    QPushButton *FloorsBtn;
    QGroupBox *GroupBox2;
    QComboBox *QualityList;
    QLineEdit *YearBuiltEdit;
    QLineEdit *EconomicAgeEdit;
    QLineEdit *DepEdit;
    QPushButton *CalcDeprBtn;
    QGroupBox *GroupBox3;
    QCheckBox *FoundationCheck;
    QCheckBox *MetroCheck;
    QLineEdit *SlabEdit;
    QGroupBox *GroupBox4;
    QStackedWidget *LocationNotebook; // "1999", "1998"
    QWidget *Page1999;
    QWidget *Page1998;
    QLabel *State1998;
    QComboBox *CityList1998;
    QLabel *State1999;
    QLabel *ZipText;
    QComboBox *CityList1999;
    QLabel *CityText;

    void QualityListChange();
    void QualityListCloseUp();
    void YearBuiltExit();
    void EconomicAgeExit();
    void CalcDeprBtnClick();
    void Depreciation();
    void AreaExit();
    void UnitsExit();
    void RoomsBtnClick();
    void FloorsBtnClick();
    // False (the message shown, the focus kept) when the slab size is refused.
    bool SlabCheck();
    // True when the close checks let the commit run.
    bool CloseChecks();
    void Commit();
    void ApplyQualityToComponents();
    void RestoreQuality();

    bool RecalculatePending() const { return m_recalculate; }
    bool SpreadPending() const { return m_spreadFloors; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void create();
    void formShow();
    void spreadFloors();
    void setAreaLabel();
    // Writes the building's economic age; false, after saying which field is wrong, when
    // the year it counts from is not a whole year.
    bool computeAge(bool fillEconomicAge);
    void ageChanged(bool fromYearBuilt);
    int roundedQuality() const;

    QString m_claimFolder;
    int m_key = 0;
    orv::dataui::DataSource *m_valueSource;
    std::unique_ptr<orv::db::Table> m_components, m_cities, m_headings, m_assemblies, m_zips;
    double m_shownQuality = 0;
    double m_shownArea = 0;
    int m_shownCategory = 0, m_shownType = 0, m_shownClass = 0;
    double m_units = 1;
    double m_enteredArea = 0;
    double m_enteredUnits = 0;
    QString m_enteredYear;
    QString m_enteredAge;
    bool m_recalculate = false;
    bool m_spreadFloors = false;
    bool m_busy = false;
    bool m_skipCommit = false;
};
