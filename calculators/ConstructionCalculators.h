#pragma once
// The construction calculators: eleven small forms that turn a few framing or volume
// dimensions into a quantity (cubic yards, board feet, linear feet). Each is docked in the
// unit calculator (TForm_MTCalc) opened for its unit-of-measure code and writes its result
// into the host's "Total Units" label, recomputing a second after the user stops typing
// and at once when an input is left.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;
namespace orv::db {
class MemTable;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXAbstractControl;
}

// Opens "Available Construction Calculators" modally over `owner`: the scope sheet's
// Tools menu calls it for "Construction Calculators".
void ShowConstructionCalculators(QWidget *owner);

// ---- the formulas (lengths in decimal feet, spacings and sections in inches) ----

// r1(length x width x height / 27).
double CubicYardsOf(double length, double width, double height);
// r1(a x b x length x boards / 12): boards of a x b inches.
double PlainBoardFeetOf(double a, double b, double length, double boards);
// Joists or studs: N = Trunc(area x 12 / spacing + 1.5) + doubles, 0 for spacing 0;
// r1(section / 12 x N x length).
double FramingBoardFeetOf(double section, double spacing, double length, double areaLength, double doubles);
// Rafters over a roof of `roofLength` plus `rakeOverhang`: Trunc(x 12 / spacing + 1.5),
// 0 for spacing 0, doubled when gabled.
double RafterCountOf(double spacing, double roofLength, double rakeOverhang, bool gabled);
// A rafter's length: the hypotenuse of run and rise plus the eave overhang.
double RafterLengthOf(double run, double rise, double eaveOverhang);
double RafterBoardFeetOf(double section, double spacing, double run, double rise, double eave, double roofLength,
                         double rake, bool gabled);
double RafterLinearFeetOf(bool gabled, double spacing, double run, double rise, double eave, double roofLength,
                          double rake);
// Floor, ceiling, stud and truss members: N = Trunc(area x 12 / spacing) + 1, 0 for
// spacing 0; r1((N + extra) x length).
double MemberLinearFeetOf(double length, double spacing, double areaLength, double extra);

// ---- the calculators ----

// One calculator's description: its key ("FloorBF"), its form class, the host code that
// docks it, its picture and its inputs.
struct ConstructionCalcInput {
    enum Kind { Measure, Number, Size, Gabled };
    Kind kind;
    const char *label;
    int field; // m1..m6; 0 for the size choice and the gabled box
};
struct ConstructionCalcSize {
    const char *text;
    double section;
};
struct ConstructionCalcDef {
    const char *key;
    const char *formClass;
    int hostCode;
    const char *picture; // resource picture name
    std::vector<ConstructionCalcInput> inputs;
    std::vector<ConstructionCalcSize> sizes;
    double noSize = 0; // the section when no size is chosen
    int usedFields = 0; // m1..mN set to 0 at creation
};

// The eleven calculators in the list screen's order.
const std::vector<ConstructionCalcDef> &ConstructionCalcDefs();
// The calculator docked for `hostCode`; null when none.
const ConstructionCalcDef *ConstructionCalcForCode(int hostCode);

class TConstructionCalculator : public QWidget {
    Q_OBJECT
public:
    // Docked in `owner`; writes its results into `totalUnits`.
    TConstructionCalculator(const ConstructionCalcDef &def, QWidget *owner, QLabel *totalUnits);
    ~TConstructionCalculator() override;

    const ConstructionCalcDef &Def() const { return m_def; }
    // The input with tab order 0 (focused when the host shows).
    QWidget *FirstInput() const;

    void FormShow();
    // The exit handler of every input: computes at once.
    void EditExit();
    // The change handler of every input: restarts the recompute timer.
    void EditChange();
    void TimerTimer();
    // Computes and writes the host's total; throws the conversion errors of its inputs.
    void Compute();
    // The section chosen in the size list (the calculator's default when none).
    double Section() const;

    QLabel *Image1 = nullptr;
    QLabel *LStatus = nullptr;
    QLabel *LSize = nullptr;
    QComboBox *CBSize = nullptr;
    QCheckBox *CBGabled = nullptr;
    QTimer *Timer1 = nullptr;
    // The inputs by letter ("E_A", "E_B", ...), in the order of the description.
    std::vector<orv::controls::TXXAbstractControl *> Edits;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Computes, reporting a conversion error through the message service.
    void computeShown();
    double number(int field) const;
    double measure(int field) const;

    const ConstructionCalcDef &m_def;
    QLabel *m_totalUnits;
    std::unique_ptr<orv::db::MemTable> m_table;
    orv::dataui::DataSource *m_source = nullptr;
    bool m_computing = false;
    bool m_shown = false;
};

// The calculators by their form classes (class name, key), for the host that docks them.
#define ORV_CONSTRUCTION_CALCULATORS(X)                                                                            \
    X(TForm_MTCubYrd, "CubicYards")                                                                                \
    X(TForm_MTPLBF, "PlainBF")                                                                                     \
    X(TForm_MTFLBF, "FloorBF")                                                                                     \
    X(TForm_MTCBF, "CeilingBF")                                                                                    \
    X(TForm_MTSWBF, "StudWallBF")                                                                                  \
    X(TForm_MTRBF, "RafterBF")                                                                                     \
    X(TForm_MTFLLF, "FloorLF")                                                                                     \
    X(TForm_MTCLF, "CeilingLF")                                                                                    \
    X(TForm_MTSWLF, "StudWallLF")                                                                                  \
    X(TForm_MTTLF, "TrussLF")                                                                                      \
    X(TForm_MTRLF, "RafterLF")
#define ORV_DECLARE_CONSTRUCTION_CALCULATOR(name, key)                                                             \
    class name : public TConstructionCalculator {                                                                  \
    public:                                                                                                        \
        name(QWidget *owner, QLabel *totalUnits);                                                                  \
    };
ORV_CONSTRUCTION_CALCULATORS(ORV_DECLARE_CONSTRUCTION_CALCULATOR)
#undef ORV_DECLARE_CONSTRUCTION_CALCULATOR

// The calculator for `hostCode` (its form class), docked in `owner`; null when the code
// has none.
TConstructionCalculator *CreateConstructionCalculator(int hostCode, QWidget *owner, QLabel *totalUnits);

// ---- the list screen ----

class QPushButton;

class TForm_MTCalcLT : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTCalcLT(QWidget *owner = nullptr);

    // A calculator button: opens the unit calculator for the button's code.
    void SpeedButton1Click(int tag);
    void SB_ALDoneClick();
    void SB_ALHelpClick();

    QList<QPushButton *> Buttons; // in tag order of the table, "Each (10 Key)" last
    QLabel *L_Results = nullptr;
    QLabel *L_Calculator = nullptr;
    QPushButton *SB_ALDone = nullptr;
    QPushButton *SB_ALHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
