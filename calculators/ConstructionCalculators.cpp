/*
 * Computes lumber and volume quantities from typed dimensions, using one widget class driven by a
 * table of descriptions. Pure formula functions sit at the top, the table pairs a key and host
 * code with inputs and sizes, and the widget builds its edits from that entry. Typing restarts a
 * timer, and the timer or leaving an edit leads to Compute, which picks a formula by key and
 * writes the rounded result into a label owned by the host. The list screen opens the host dialog
 * by code and copies back its result. Keys tie these parts together, so a key must read the same
 * in the table, in Compute and in the class list macro.
 */
#include "calculators/ConstructionCalculators.h"

#include "calculators/Mtcalc.h"
#include "controls/ModalRunner.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounding to one decimal is applied to finished results and to the displayed section, so counts
// and lengths inside the formulas keep their full precision.
double r1(double value)
{
    return RoundPlaces(value, 1);
}

using In = ConstructionCalcInput;

// The number is the product of the two nominal inches, so 2 X 10 gives 20. It is stored, not
// worked out from the text, so a new entry must keep both in step. The first entry is the one
// selected when the form is shown.
const std::vector<ConstructionCalcSize> kFloorSizes = {{"2 X 6", 12},  {"2 X 8", 16},  {"2 X 10", 20},
                                                       {"2 X 12", 24}, {"2 X 14", 28}, {"3 X 14", 42}};
const std::vector<ConstructionCalcSize> kCeilingSizes = {
    {"2 X 4", 8}, {"2 X 6", 12}, {"2 X 8", 16}, {"2 X 10", 20}, {"2 X 12", 24}};
const std::vector<ConstructionCalcSize> kStudSizes = {{"2 X 3", 6}, {"2 X 4", 8}, {"2 X 6", 12}, {"3 X 4", 12}};
const std::vector<ConstructionCalcSize> kRafterSizes = {{"2 X 4", 8}, {"2 X 6", 12}, {"2 X 8", 16}, {"2 X 10", 20}};

// Field numbers name the work record's m fields, and Compute reads them by number: 1 spacing, 2
// member length, 3 area length, 4 doubles. The size choice has no field of its own and carries 0.
std::vector<In> joistInputs(const char *size, const char *length, const char *doubles)
{
    return {{In::Size, size, 0},
            {In::Number, "( B ) Inches on center", 1},
            {In::Measure, length, 2},
            {In::Measure, "( D ) Length of area", 3},
            {In::Number, doubles, 4}};
}

// Both rafter calculators share fields 1 to 6 but differ in their first input: a size list for
// board feet, the gabled box for linear feet. The caller passes gabledBox as true when the first
// input is not already that box, so the form gets exactly one.
std::vector<In> rafterInputs(In first, bool gabledBox)
{
    std::vector<In> inputs = {first,
            {In::Number, "( B ) Inches on center", 1},
            {In::Measure, "( C ) Run of Rafter", 2},
            {In::Measure, "( D ) Rise of Rafter", 3},
            {In::Measure, "( E ) Total Eave Overhang", 4},
            {In::Measure, "( F ) Length of Roof", 5},
            {In::Measure, "( G ) Total Rake Overhang", 6}};
    if (gabledBox)
        inputs.push_back({In::Gabled, "Gabled", 0});
    return inputs;
}

// The member length takes field 1 and the spacing field 2, the reverse of joistInputs, where
// spacing is field 1. The last branch of Compute relies on this order.
std::vector<In> memberInputs(const char *length, const char *extra)
{
    return {{In::Measure, length, 1},
            {In::Number, "( B ) Inches on center", 2},
            {In::Measure, "( C ) Length of area", 3},
            {In::Number, extra, 4}};
}

// The list screen's buttons: caption, tag, host code, key shown.
struct ListButton {
    const char *caption;
    int tag;
    int code;
    const char *key;
};
// Tags identify the clicked button and codes select what the host opens, so the two series are
// independent. Code 7 has no entry in the calculator table, so looking it up there gives null.
const ListButton kListButtons[] = {
    {"Cubic Yards", 0, 5, "CubicYards"},
    {"Plain Board Feet", 1, 12, "PlainBF"},
    {"Floor Board Feet", 2, 13, "FloorBF"},
    {"Ceiling Board Feet", 3, 14, "CeilingBF"},
    {"Stud Wall Board Feet", 4, 15, "StudWallBF"},
    {"Rafter Board Feet", 5, 16, "RafterBF"},
    {"Floor Linear Feet", 6, 17, "FloorLF"},
    {"Ceiling Linear Feet", 7, 18, "CeilingLF"},
    {"Stud Wall Linear Feet", 8, 19, "StudWallLF"},
    {"Truss Linear Feet", 9, 20, "TrussLF"},
    {"Rafter Linear Feet", 10, 22, "RafterLF"},
    {"Each (10 Key)", 13, 7, "Each"},
};

} // namespace

// ---- the formulas ----

double CubicYardsOf(double length, double width, double height)
{
    // Dividing cubic feet by 27 gives cubic yards: 10 x 10 x 0.5 is 50 cubic feet, which becomes
    // 1.9.
    return r1(length * width * height / 27);
}

double PlainBoardFeetOf(double a, double b, double length, double boards)
{
    // Inches times inches times feet, over 12, gives board feet: three 2 x 6 boards of 10 feet are
    // 2 x 6 x 10 x 3 / 12 = 30.
    return r1(a * b * length * boards / 12);
}

double FramingBoardFeetOf(double section, double spacing, double length, double areaLength, double doubles)
{
    // Adding 1.5 before truncating counts the starting member and rounds the number of spaces to
    // the nearest whole. An area of 10 feet at 16 inches has 7.5 spaces, so 9 members; 7.4 spaces
    // would give 8. The zero test avoids a division by zero and drops the doubles too.
    const double count = spacing != 0 ? std::trunc(areaLength * 12 / spacing + 1.5) + doubles : 0;
    // With a section of 20, 9 members and a length of 12 feet, this is 20 / 12 x 9 x 12 = 180
    // board feet.
    return r1(section / 12 * count * length);
}

double RafterCountOf(double spacing, double roofLength, double rakeOverhang, bool gabled)
{
    // The overhang is added once, so it must be the total for both ends. A 30 foot roof with 2
    // feet of overhang at 24 inches gives 16 spaces, 17.5 after the addition, and 17 rafters.
    const double count = spacing != 0 ? std::trunc((roofLength + rakeOverhang) * 12 / spacing + 1.5) : 0;
    // A gabled roof has rafters on two slopes, so the 17 of one slope become 34. Doubling after
    // truncation keeps the two sides equal.
    return gabled ? 2 * count : count;
}

double RafterLengthOf(double run, double rise, double eaveOverhang)
{
    // The overhang is added along the slope, not to the run, so it must be measured on the rafter
    // itself. Run 12 and rise 5 give 13, and an overhang of 1 makes 14.
    return std::sqrt(run * run + rise * rise) + eaveOverhang;
}

double RafterBoardFeetOf(double section, double spacing, double run, double rise, double eave, double roofLength,
                         double rake, bool gabled)
{
    // Count and length come from the shared helpers unrounded. A section of 12 with 17 rafters of
    // 14 feet gives 12 / 12 x 17 x 14 = 238, or 476 when gabled.
    return r1(section / 12 * RafterCountOf(spacing, roofLength, rake, gabled) * RafterLengthOf(run, rise, eave));
}

double RafterLinearFeetOf(bool gabled, double spacing, double run, double rise, double eave, double roofLength,
                          double rake)
{
    // Uses the same count and length as the board feet version without the section factor, so the
    // two calculators agree on the number of rafters for equal input.
    return r1(RafterCountOf(spacing, roofLength, rake, gabled) * RafterLengthOf(run, rise, eave));
}

double MemberLinearFeetOf(double length, double spacing, double areaLength, double extra)
{
    // A partial space is dropped here instead of being rounded: 10 feet at 16 inches is 7.5 spaces
    // and gives 8 members, where FramingBoardFeetOf gives 9. Sharing one count between them would
    // change results.
    const double count = spacing != 0 ? std::trunc(areaLength * 12 / spacing) + 1 : 0;
    // The extra members are added outside the zero test, so with spacing 0 they still count: 3
    // extras of 8 feet give 24.
    return r1((count + extra) * length);
}

// ---- the descriptions ----

const std::vector<ConstructionCalcDef> &ConstructionCalcDefs()
{
    // Built once at the first call and kept for the life of the program, because calculators hold
    // a reference to their entry and callers receive pointers into it. The size lists are copied
    // in, so the first call must come after the tables above are constructed. The last two numbers
    // of an entry are the section used without a choice and the count of fields set to zero.
    static const std::vector<ConstructionCalcDef> defs = {
        {"CubicYards", "TForm_MTCubYrd", 5, "CUBYRD_BMP",
         {{In::Measure, "( A ) Length", 1}, {In::Measure, "( B ) Width", 2}, {In::Measure, "( C ) Height", 3}}, {}, 0, 3},
        {"PlainBF", "TForm_MTPLBF", 12, "PLBF_BMP",
         {{In::Number, "( A ) * ( B ) Size of Borad", 1},
          {In::Number, "", 2},
          {In::Measure, "( C ) Length of Board", 3},
          {In::Number, "( D )  Number of Boards", 4}},
         {}, 0, 4},
        {"FloorBF", "TForm_MTFLBF", 13, "FLBF_BMP",
         joistInputs("(A) Size of Joist", "( C ) Length of joist", "( E ) Double joist"), kFloorSizes, 0, 4},
        {"CeilingBF", "TForm_MTCBF", 14, "CBF_BMP",
         joistInputs("(A) Size of Joist", "( C ) Length of joist", "( E ) Double joist"), kCeilingSizes, 0, 4},
        {"StudWallBF", "TForm_MTSWBF", 15, "SWBF_BMP",
         joistInputs("( A ) Size of Stud", "( C ) Length of Stud", "( E ) Double Studs"), kStudSizes, 6, 4},
        {"RafterBF", "TForm_MTRBF", 16, "RBF_BMP", rafterInputs({In::Size, "( A ) Size of Rafter", 0}, true), kRafterSizes, 8,
         6},
        {"FloorLF", "TForm_MTFLLF", 17, "FLLF_BMP", memberInputs("( A ) Length of joist", "( D ) Extra joist"), {}, 0, 4},
        {"CeilingLF", "TForm_MTCLF", 18, "CLF_BMP", memberInputs("( A ) Length of joist", "( D ) Extra joist"), {}, 0, 4},
        {"StudWallLF", "TForm_MTSWLF", 19, "SWLF_BMP", memberInputs("( A ) Length of stud ", "( D ) Extra studs"), {}, 0,
         4},
        {"TrussLF", "TForm_MTTLF", 20, "TLF_BMP", memberInputs("( A ) Length of Truss", "( D ) Extra Trusses"), {}, 0, 4},
        {"RafterLF", "TForm_MTRLF", 22, "RLF_BMP", rafterInputs({In::Gabled, "( A ) Gabled", 0}, false), {}, 0, 6},
    };
    return defs;
}

const ConstructionCalcDef *ConstructionCalcForCode(int hostCode)
{
    // A linear search is enough for this short table. Host codes must stay unique, since the first
    // match wins.
    for (const ConstructionCalcDef &def : ConstructionCalcDefs())
        if (def.hostCode == hostCode)
            return &def;
    return nullptr;
}

// ---- a calculator ----

TConstructionCalculator::TConstructionCalculator(const ConstructionCalcDef &def, QWidget *owner, QLabel *totalUnits)
    : QWidget(owner), m_def(def), m_totalUnits(totalUnits)
{
    setObjectName(QLatin1String(def.formClass));
    // The work record: one record of m1..m6, held in memory while the calculator exists.
    m_table = std::make_unique<orv::db::MemTable>();
    for (int i = 1; i <= 6; ++i)
        m_table->addField(QStringLiteral("m%1").arg(i), orv::db::FieldType::Number);
    // The fields are defined before the table opens, and the record is appended before values are
    // set, since a field value belongs to a current record.
    m_table->open();
    m_table->append();
    for (int i = 1; i <= def.usedFields; ++i)
        m_table->fieldByName(QStringLiteral("m%1").arg(i))->setAsFloat(0);
    m_source = new orv::dataui::DataSource(m_table.get(), this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is started here as well as on typing, so a first total is written about a second
    // after creation even when nothing is entered. It cannot fire before the constructor ends,
    // because timeouts arrive through the event loop.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TConstructionCalculator::TimerTimer);
    Timer1->start();
    LStatus = new QLabel(QStringLiteral("Done"), this);
    LStatus->setObjectName(QStringLiteral("L_Status"));
    auto *layout = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture of the lettered dimensions; without it the picture stays empty.
    Image1->setPixmap(QPixmap(QStringLiteral(":/") + GetResourceDllName() + QLatin1Char('/') +
                              QLatin1String(def.picture) + QStringLiteral(".png")));
    layout->addWidget(Image1, 0, Qt::AlignTop);
    auto *inputs = new QGridLayout;
    layout->addLayout(inputs, 1);

    int row = 0;
    char letter = 'A';
    QWidget *previousNumber = nullptr;
    for (const In &in : def.inputs) {
        // The letter advances for the size list and the gabled box too, although they do not use
        // the name. That keeps edit names in line with the captions: after a size choice the first
        // edit is E_B.
        const QString name = QStringLiteral("E_") + QLatin1Char(letter++);
        QWidget *control = nullptr;
        switch (in.kind) {
        case In::Size: {
            CBSize = new QComboBox(this);
            CBSize->setObjectName(QStringLiteral("CB_Size"));
            for (const ConstructionCalcSize &size : def.sizes)
                CBSize->addItem(QLatin1String(size.text), size.section);
            LSize = new QLabel(this);
            LSize->setObjectName(QStringLiteral("L_Size"));
            // Connected after the list is filled, because adding the first item to an empty combo
            // box selects it and would otherwise trigger EditChange.
            connect(CBSize, &QComboBox::currentIndexChanged, this, &TConstructionCalculator::EditChange);
            auto *box = new QHBoxLayout;
            box->addWidget(CBSize);
            box->addWidget(LSize);
            inputs->addWidget(new QLabel(QLatin1String(in.label), this), row, 0);
            inputs->addLayout(box, row++, 1);
            // Leaves the switch and moves on to the next input, skipping the binding code below,
            // which is meant for edits with an m field.
            continue;
        }
        case In::Gabled:
            CBGabled = new QCheckBox(QLatin1String(in.label), this);
            CBGabled->setObjectName(QStringLiteral("CB_Gabled"));
            connect(CBGabled, &QCheckBox::toggled, this, &TConstructionCalculator::EditChange);
            // The box is created here but placed after the loop, so it ends up below the edits
            // even when it is the first input described.
            continue;
        case In::Measure: {
            auto *edit = new orv::controls::TXXMeasureDBEdit(this);
            edit->SetDisplayUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
            edit->SetStoredUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
            edit->SetAutoDisplayUnits(false);
            // textEdited reports typing by the user and not text set by the program, so values
            // arriving through the data binding do not restart the timer. The test covers a box
            // that has no line edit.
            if (QLineEdit *line = edit->TextBox()->lineEdit())
                connect(line, &QLineEdit::textEdited, this, &TConstructionCalculator::EditChange);
            control = edit;
            break;
        }
        case In::Number: {
            auto *edit = new orv::controls::TXXNumericDBEdit(this);
            connect(edit->GetEditBox(), &QLineEdit::textEdited, this, &TConstructionCalculator::EditChange);
            control = edit;
            break;
        }
        }
        // The cast holds because the two kinds that reach this point, Measure and Number, both
        // create controls of this base class.
        auto *edit = static_cast<orv::controls::TXXAbstractControl *>(control);
        edit->setObjectName(name);
        edit->SetDataSource(m_source);
        edit->SetDataField(QStringLiteral("m%1").arg(in.field));
        connect(edit, &orv::controls::TXXAbstractControl::OnExit, this, &TConstructionCalculator::EditExit);
        Edits.push_back(edit);
        if (!*in.label && previousNumber) {
            // The second figure of a size typed as A x B sits beside the first.
            inputs->addWidget(edit, row - 1, 2);
        } else {
            inputs->addWidget(new QLabel(QLatin1String(in.label), this), row, 0);
            inputs->addWidget(edit, row++, 1);
        }
        // Remembered for a Number alone, so an unlabelled input joins the row above just when the
        // input before it was also a plain number, as with the 2 and 6 of a board size.
        previousNumber = in.kind == In::Number ? edit : nullptr;
    }
    if (CBGabled)
        inputs->addWidget(CBGabled, row++, 0, 1, 2);
    inputs->addWidget(LStatus, row, 0);
    // The empty row after the status takes the spare height and keeps the inputs together at the
    // top.
    inputs->setRowStretch(row + 1, 1);
}

// Members are destroyed before the QWidget base deletes its children, so without this step the
// edits would outlive the record they are bound to. Stopping the timer first keeps a recompute
// from starting during teardown.
TConstructionCalculator::~TConstructionCalculator()
{
    Timer1->stop();
    // The edits unbind before the work record goes.
    for (orv::controls::TXXAbstractControl *edit : Edits)
        edit->SetDataSource(nullptr);
}

// Chosen from the first described input, not from the layout, so the rafter linear feet form
// starts on its gabled box although that sits at the bottom. The description must have at least
// one input.
QWidget *TConstructionCalculator::FirstInput() const
{
    const In &first = m_def.inputs.front();
    if (first.kind == In::Size)
        return CBSize;
    if (first.kind == In::Gabled)
        return CBGabled;
    return Edits.front();
}

void TConstructionCalculator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Guards FormShow so that hiding and showing the widget again keeps the size the user has
    // chosen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TConstructionCalculator::FormShow()
{
    if (CBSize && CBSize->count() > 0)
        CBSize->setCurrentIndex(0);
}

void TConstructionCalculator::EditChange()
{
    // Starting a running timer begins its interval again, so the recompute waits for a full second
    // without changes.
    Timer1->start();
    LStatus->setText(QStringLiteral("Thinking"));
}

void TConstructionCalculator::EditExit()
{
    // Leaves the timer and the status text alone, so after a recent change the status still reads
    // Thinking until the timer fires and computes once more.
    computeShown();
}

void TConstructionCalculator::TimerTimer()
{
    // The timer repeats and is stopped only after the computation. If reporting an error runs its
    // own event loop, another timeout can arrive meanwhile, and this flag keeps it from stacking a
    // second message.
    if (m_computing)
        return;
    m_computing = true;
    computeShown();
    LStatus->setText(QStringLiteral("Done"));
    // Makes the repeating timer act as a single shot; the next change starts it again.
    Timer1->stop();
    m_computing = false;
}

void TConstructionCalculator::computeShown()
{
    try {
        Compute();
    } catch (const orv::Exception &e) {
        // The host keeps its previous total.
        if (!e.message().isEmpty())
            orv::Messages().showException(e.message());
    }
}

double TConstructionCalculator::Section() const
{
    // Covers both a calculator without a size list and a list with nothing selected. The fallback
    // is 6 for studs and 8 for rafters, equal to the first size in their lists, and 0 for the
    // others.
    if (!CBSize || CBSize->currentIndex() < 0)
        return m_def.noSize;
    return CBSize->currentData().toDouble();
}

double TConstructionCalculator::number(int field) const
{
    // Reads the text on screen instead of the record's field, so a figure still being typed takes
    // part in the timed recompute. A field number with no edit gives 0.
    for (orv::controls::TXXAbstractControl *edit : Edits)
        if (edit->DataField() == QStringLiteral("m%1").arg(field)) {
            const QString text = edit->GetEditBox()->text();
            // An emptied edit counts as nothing typed.
            return IsBlank(text) ? 0 : TextToFloat(text);
        }
    return 0;
}

double TConstructionCalculator::measure(int field) const
{
    for (orv::controls::TXXAbstractControl *edit : Edits)
        if (edit->DataField() == QStringLiteral("m%1").arg(field)) {
            // The cast is unchecked, so this may be called only for a field described as Measure.
            // Compute must therefore match its number and measure calls to the kinds in the table.
            auto *m = static_cast<orv::controls::TXXMeasureDBEdit *>(edit);
            double value = 0;
            // The value starts at 0, which is also the result if parsing leaves it untouched.
            m->ParseMeasure(value, m->GetText());
            return value;
        }
    return 0;
}

void TConstructionCalculator::Compute()
{
    const QString key = QLatin1String(m_def.key);
    const bool gabled = CBGabled && CBGabled->isChecked();
    double result = 0;
    if (key == QLatin1String("CubicYards")) {
        result = CubicYardsOf(measure(1), measure(2), measure(3));
    } else if (key == QLatin1String("PlainBF")) {
        result = PlainBoardFeetOf(number(1), number(2), measure(3), number(4));
    } else if (key == QLatin1String("RafterBF")) {
        // Tested before the general size branch below, because this form has a size list as well
        // and would otherwise be computed as joists, without rise, overhangs or the gabled
        // doubling.
        const double section = Section();
        const double spacing = number(1);
        result = RafterBoardFeetOf(section, spacing, measure(2), measure(3), measure(4), measure(5), measure(6), gabled);
        LSize->setText(FloatToText(0, 1, r1(section)));
    } else if (key == QLatin1String("RafterLF")) {
        result = RafterLinearFeetOf(gabled, number(1), measure(2), measure(3), measure(4), measure(5), measure(6));
    } else if (CBSize) {
        // Serves the floor, ceiling and stud wall board feet forms, which differ in captions,
        // sizes and default section but share their field numbers.
        const double section = Section();
        const double spacing = number(1);
        const double length = measure(2), area = measure(3);
        result = FramingBoardFeetOf(section, spacing, length, area, number(4));
        // Shows the section beside the size list, such as 20 for 2 X 10. It comes after the
        // formula's inputs are read, so a conversion error leaves the earlier figure in place.
        LSize->setText(FloatToText(0, 1, r1(section)));
    } else {
        // The remaining keys are the floor, ceiling, stud wall and truss linear feet forms, so a
        // new key without a branch of its own is computed as one of these unless it has a size
        // list.
        const double length = measure(1);
        const double spacing = number(2);
        result = MemberLinearFeetOf(length, spacing, measure(3), number(4));
    }
    // The label belongs to the host and is held as a plain pointer, so it must stay alive as long
    // as the calculator can still compute.
    m_totalUnits->setText(FloatToText(0, 1, result));
}

namespace {
// Returns a reference into the static table, which the base class stores. A key that matches
// nothing falls back to the first entry, cubic yards, so the class list and the table must agree.
const ConstructionCalcDef &defOf(const char *key)
{
    for (const ConstructionCalcDef &d : ConstructionCalcDefs())
        if (qstrcmp(d.key, key) == 0)
            return d;
    return ConstructionCalcDefs().front();
}
} // namespace

#define ORV_DEFINE_CONSTRUCTION_CALCULATOR(name, key)                                                              \
    name::name(QWidget *owner, QLabel *totalUnits) : TConstructionCalculator(defOf(key), owner, totalUnits) {}
// Expands to one constructor per form class, each passing its own key's description to the shared
// base. The classes add no other behaviour.
ORV_CONSTRUCTION_CALCULATORS(ORV_DEFINE_CONSTRUCTION_CALCULATOR)
#undef ORV_DEFINE_CONSTRUCTION_CALCULATOR

TConstructionCalculator *CreateConstructionCalculator(int hostCode, QWidget *owner, QLabel *totalUnits)
{
    const ConstructionCalcDef *def = ConstructionCalcForCode(hostCode);
    if (!def)
        return nullptr;
// Expands to a chain of key comparisons, so the object created has the specific form class and not
// just the base type. The new widget is a child of owner, which deletes it.
#define ORV_CREATE_CONSTRUCTION_CALCULATOR(name, calcKey)                                                          \
    if (qstrcmp(def->key, calcKey) == 0)                                                                           \
        return new name(owner, totalUnits);
    ORV_CONSTRUCTION_CALCULATORS(ORV_CREATE_CONSTRUCTION_CALCULATOR)
#undef ORV_CREATE_CONSTRUCTION_CALCULATOR
    return nullptr;
}

// ---- the list screen ----

TForm_MTCalcLT::TForm_MTCalcLT(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTCalcLT"));
    setWindowTitle(QStringLiteral("Available Construction Calculators"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int i = 0;
    for (const ListButton &b : kListButtons) {
        // Two buttons fill a row: index 5 goes to row 2, column 1. The tag is captured by value,
        // so the handler keeps its number after the loop ends.
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QStringLiteral("SB_") + QLatin1String(b.key));
        button->setProperty("tag", b.tag);
        connect(button, &QPushButton::clicked, this, [this, tag = b.tag] { SpeedButton1Click(tag); });
        grid->addWidget(button, i / 2, i % 2);
        Buttons << button;
        ++i;
    }
    auto *results = new QGridLayout;
    layout->addLayout(results);
    results->addWidget(new QLabel(QStringLiteral("Results :"), this), 0, 0);
    L_Results = new QLabel(this);
    L_Results->setObjectName(QStringLiteral("L_Results"));
    results->addWidget(L_Results, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Calculator :"), this), 1, 0);
    L_Calculator = new QLabel(this);
    L_Calculator->setObjectName(QStringLiteral("L_Calculator"));
    results->addWidget(L_Calculator, 1, 1);
    results->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    SB_ALDone = new QPushButton(QStringLiteral("Done"), this);
    SB_ALDone->setObjectName(QStringLiteral("SB_ALDone"));
    SB_ALHelp = new QPushButton(QStringLiteral("Help"), this);
    SB_ALHelp->setObjectName(QStringLiteral("SB_ALHelp"));
    for (QPushButton *b : {SB_ALDone, SB_ALHelp}) {
        b->setToolTip(QStringLiteral("Accept Changes and Close"));
        buttons->addWidget(b);
    }
    connect(SB_ALDone, &QPushButton::clicked, this, &TForm_MTCalcLT::SB_ALDoneClick);
    connect(SB_ALHelp, &QPushButton::clicked, this, &TForm_MTCalcLT::SB_ALHelpClick);
}

void TForm_MTCalcLT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TForm_MTCalcLT::SpeedButton1Click(int tag)
{
    for (const ListButton &b : kListButtons) {
        if (b.tag != tag)
            continue;
        // The host lives on the stack for this one click, so its result is read before the
        // function returns. Accepting shows the result with the key, such as FloorBF; any other
        // ending clears both labels, so an older result does not linger.
        TForm_MTCalc host(this, b.code);
        if (orv::controls::ShowModal(host) == orv::mrOk) {
            L_Results->setText(FloatToText(0, 1, host.ResultValue) + QStringLiteral("  "));
            L_Calculator->setText(QLatin1String(b.key));
        } else {
            L_Results->clear();
            L_Calculator->clear();
        }
        // Tags are unique in the table, so the search ends at the first match. An unknown tag
        // opens nothing and leaves the labels as they are.
        return;
    }
}

void TForm_MTCalcLT::SB_ALDoneClick()
{
    // Ends the modal loop with the OK result, which ShowConstructionCalculators does not look at;
    // the results shown here are for reading and are not passed on.
    done(orv::mrOk);
}

void TForm_MTCalcLT::SB_ALHelpClick()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("MTCalcT")));
}

void ShowConstructionCalculators(QWidget *owner)
{
    // The list is a local object, so its buttons and last result are gone once the modal call
    // returns, and the next opening starts with empty labels.
    TForm_MTCalcLT list(owner);
    orv::controls::ShowModal(list);
}
