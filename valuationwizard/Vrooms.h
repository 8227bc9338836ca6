#pragma once
// The valuation's rooms and floors. The room dialog "Room Dimensions" sums the sizes of the
// building's rooms (a new valuation starts from the claim template's default rooms, the
// SROOMS.DB rows of key 0) into the building area; the floor dialog "Floor Areas" splits
// the area over the floors and lets the user adjust each floor. The floor rows (SFLOOR.DB)
// are also reset to even shares, without a dialog, whenever the building information
// page changes the area, the stories or the units.

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TVNewRoomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVNewRoomDlg(QWidget *owner);
    // Clears the name, shows the dialog and hands the typed name back on OK.
    bool Execute(QString &name);

    QLineEdit *NewRoomName;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
};

class TVRoomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVRoomDlg(QWidget *owner);
    ~TVRoomDlg() override;

    // Opens the valuation's rooms (copying the default rooms for a new valuation) and
    // shows the dialog; on OK `area` becomes the room total. Returns the modal result.
    int Run(const QString &claimFolder, int valuationKey, double &area);
    // The room total and the remainder shown again.
    void ComputeTotals();
    void AddRoomBtnClick();
    double RoomTotal() const { return m_total; }
    orv::db::Table *Rooms() const { return m_rooms.get(); }

    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *AddRoomBtn;      // "Add Room"
    orv::dataui::DataGrid *RoomGrid;
    QLineEdit *CalculatedArea;    // "Calculated Area"
    QLabel *RemainderLabel;       // "Unassigned Area" or "Excess Area"
    QLineEdit *RemainderArea;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openRooms(const QString &claimFolder, int valuationKey);
    void restrict();

    std::unique_ptr<orv::db::Table> m_rooms;
    orv::dataui::DataSource *m_source;
    int m_key = 0;
    double m_area = 0;
    double m_total = 0;
    bool m_busy = false;
};

class TFloorAreaDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFloorAreaDlg(QWidget *owner);
    ~TFloorAreaDlg() override;

    // Opens the valuation's floors (split evenly unless they fit the floors and the area)
    // and shows the dialog; on OK hands the floors and the area back.
    bool Run(const QString &claimFolder, int valuationKey, int &floors, double units, bool areaIsPerUnit,
             double &area);
    void FloorsChange();
    void AreaChange();
    // A floor row's area changed: the area follows the floors.
    void FloorAreaChange();
    void SplitEvenly();
    int Floors() const { return m_floors; }
    double Area() const { return m_area; }
    orv::db::Table *FloorRows() const { return m_table.get(); }

    QSpinBox *FloorsEdit;         // "Floors"
    QDoubleSpinBox *AreaEdit;     // "Area"
    QLabel *AreaDivision;         // "Area Division"
    orv::dataui::DataGrid *FloorGrid;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

private:
    // The sum of the floor rows, for one unit when the area is per unit.
    double floorSum();

    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    int m_key = 0;
    int m_floors = 0;
    double m_area = 0;
    double m_units = 1;
    bool m_perUnit = false;
    bool m_busy = false;
};

// The room dialog for a valuation; on OK `area` becomes the room total.
int RunRoomDialog(QWidget *owner, const QString &claimFolder, int valuationKey, double &area);
// The floor dialog; true when it ended with OK (only then are floors and area handed back).
bool RunFloorAreaDialog(QWidget *owner, const QString &claimFolder, int valuationKey, int &floors, double units,
                        bool areaIsPerUnit, double &area);
// Replaces the valuation's floor rows with one even share per floor.
void ResetFloorAreas(const QString &claimFolder, int valuationKey, int floors, double units, bool areaIsPerUnit,
                     double area);
