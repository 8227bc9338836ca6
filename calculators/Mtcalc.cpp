/*
 * Runs a calculator dialog that gives back one quantity, in ResultValue, for a unit code. The code
 * selects a keypad, a construction form or a list of area components. For the list, the
 * constructor reads the exclusion marks, and the first show loads the rows of Roofs.db, works out
 * the amount and deduction of each, nets them and drops the kinds that do not count for the code.
 * Marking a component changes only the item; Accept copies the marks to m_inclusion, and the
 * destructor writes that to disk. AreaTable has to be set before construction for the marks to be
 * read.
 */
#include "calculators/Mtcalc.h"

#include "calculators/ConstructionCalculators.h"
#include "calculators/Vzcalc.h"
#include "areas/Dims.h"
#include "controls/VZStGrid.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QBitmap>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

struct CodeRow {
    int code;
    const char *caption;
    const char *help;
};
// The codes have gaps, so they are searched for and never used as an index. A new code also needs
// a place in ModeOf and, if it measures an area, in measureOf, perUnit and FilterByCode.
const CodeRow kCodes[] = {
    {0, "Linear Feet", "Calc LinearFT"},
    {1, "Floor Square Yardage", "Calc FloorSqYD"},
    {2, "Floor Square Footage", "Calc FloorSqft"},
    {3, "Wall Square Footage", "Calc WallsqFt"},
    {4, "Ceiling Square Footage", "Calc CeilingSqFt"},
    {5, "Cubic Yardage", "Calc CubicYards"},
    {7, "Each", "Calc Each"},
    {10, "Wall Square Yardage", "Calc WallsqYD"},
    {11, "Ceiling Square Yardage", "Calc CeilingSqYD"},
    {12, "Plain Board Feet", "Calc PlainBF"},
    {13, "Floor Board Feet", "Calc FloorBF"},
    {14, "Ceiling Board Feet", "Calc CeilingBF"},
    {15, "Stud Wall Board Feet", "Calc StudWallBF"},
    {16, "Rafter Board Feet", "Calc RafterBF"},
    {17, "Floor Linear Feet", "Calc FloorLF"},
    {18, "Ceiling Linear Feet", "Calc CeilingLF"},
    {19, "Stud Wall Linear Feet", "Calc StudWallLF"},
    {20, "Truss Linear Feet", "Calc TrussLF"},
    {21, "Upper Linear Feet", "Calc UpperLF"},
    {22, "Rafter Linear Feet", "Calc RafterLF"},
    {24, "Rolls", "Calc Rolls"},
};

// Null for an unknown code; the callers then fall back on code 7 or its texts.
const CodeRow *rowOf(int code)
{
    for (const CodeRow &row : kCodes)
        if (row.code == code)
            return &row;
    return nullptr;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    return b;
}

// An empty pixmap when no graphics folder is set, so the buttons and the list simply show no
// picture.
QPixmap graphic(const char *name)
{
    return GraphicsDir.isEmpty() ? QPixmap() : QPixmap(ResolvePath(GraphicsDir, QLatin1String(name)));
}

// The component pictures by type, 100 to 107.
const char *const kPictures[8] = {"ssquare.bmp", "soffset.bmp", "scloset.bmp", "swindow.bmp",
                                  "sdoor.bmp",   "sopen.bmp",   "swing.bmp",   "sCustom.bmp"};

constexpr int kMsgId = 999;

double r1(double value)
{
    return RoundPlaces(value, 1);
}

// Square yards (codes 1, 10, 11) and rolls (24) divide each amount and round it to one
// place; other codes take it as it is.
double perUnit(double amount, int code)
{
    // Because each component is rounded by itself, the total can differ from one rounding at the
    // end: 120 square feet are 13.3 yards, and three such components make 39.9 and not 40.
    switch (code) {
    case 1: case 10: case 11: return r1(amount / 9);
    case 24: return r1(amount / 25);
    default: return amount;
    }
}

// What a code measures, apart from its unit: square feet, square yards and rolls of wall all share
// Wall, and perUnit makes the difference.
enum class Measure { None, Lower, Upper, Floor, Wall, Ceiling };

// The codes with a measure here are the same ones that ModeOf sends to the component list. For the
// others a component has neither amount nor deduction.
Measure measureOf(int code)
{
    switch (code) {
    case 0: return Measure::Lower;
    case 21: return Measure::Upper;
    case 1: case 2: return Measure::Floor;
    case 3: case 10: case 24: return Measure::Wall;
    case 4: case 11: return Measure::Ceiling;
    default: return Measure::None;
    }
}

} // namespace

// Fills in two figures. Value is what the component itself adds; Deduction is what it takes from
// the component it belongs to, which ComputeNets subtracts later. Both are overwritten on each
// call, and a pairing of type and measure that is not handled leaves them at zero.
void ComputeMTCalcComponent(TMTCalcData &r, int code)
{
    const Measure measure = measureOf(code);
    double value = 0, deduction = 0;
    switch (r.SectionType) {
    case stMainArea: {
        const double L = r.M1, W = r.M2, H = r.M3, VH = r.M4, P = r.M5;
        switch (measure) {
        // A main area of 12 by 10 has a lower perimeter of 44.
        case Measure::Lower: value = 2 * (L + W); break;
        case Measure::Upper: value = CalcUpperPerimeter(r.IsVaulted, L, W, H, VH, P); break;
        case Measure::Floor: value = perUnit(L * W, code); break;
        case Measure::Wall: value = perUnit(CalcWallSqFt(r.IsVaulted, L, W, H, VH, P), code); break;
        case Measure::Ceiling: value = perUnit(CalcCeilingSqFt(r.IsVaulted, L, W, H, VH, P), code); break;
        case Measure::None: break;
        }
        break;
    }
    // An offset opens into its parent along M2. It adds its other three sides and that one, and
    // takes M2 from the parent where the wall is now open. With M1 = 4 and M2 = 6 it adds 14 and
    // deducts 6.
    case stOffset:
        switch (measure) {
        case Measure::Lower:
        case Measure::Upper:
            value = 2 * r.M1 + r.M2;
            deduction = r.M2;
            break;
        case Measure::Floor:
        case Measure::Ceiling: value = perUnit(r.M1 * r.M2, code); break;
        case Measure::Wall:
            // The same sides times the height M3: at 8 high the offset of 4 by 6 adds 112 square
            // feet and takes 48 from the parent wall.
            value = perUnit(r.M3 * (2 * r.M1 + r.M2), code);
            deduction = perUnit(r.M2 * r.M3, code);
            break;
        case Measure::None: break;
        }
        break;
    // M4 is the width of the closet's opening and M5 its height. The opening is left out of the
    // closet's own walls and also deducted from the parent, as it is a gap on both sides.
    case stCloset:
        switch (measure) {
        case Measure::Lower:
            // A closet of 3 by 5 with an opening of 2.5 adds 16 - 2.5 = 13.5 and takes 2.5 from
            // the parent.
            value = 2 * (r.M1 + r.M2) - r.M4;
            deduction = r.M4;
            break;
        case Measure::Floor:
        case Measure::Ceiling: value = perUnit(r.M1 * r.M2, code); break;
        case Measure::Wall: {
            const double wall = 2 * (r.M2 * r.M3 + r.M1 * r.M3) - r.M4 * r.M5;
            // For code 3 the closet is rounded to one place here, because perUnit rounds only
            // yards and rolls and would pass square feet through unchanged.
            value = code == 3 ? r1(wall) : perUnit(wall, code);
            deduction = code == 3 ? r1(r.M4 * r.M5) : perUnit(r.M4 * r.M5, code);
            break;
        }
        default: break;
        }
        break;
    // A window adds nothing and only deducts. M1 multiplies both figures: with M1 = 2, M2 = 3 and
    // M3 = 4 the wall loses 24 square feet. The lower perimeter loses M1 * M2, here 6, only when
    // M4 is zero.
    case stWindow:
        if (measure == Measure::Lower && r.M4 == 0)
            deduction = r.M1 * r.M2;
        else if (measure == Measure::Wall)
            deduction = perUnit(r.M2 * r.M3 * r.M1, code);
        break;
    // Like a window, but the lower perimeter loses M1 * M2 in every case.
    case stDoor:
        if (measure == Measure::Lower)
            deduction = r.M1 * r.M2;
        else if (measure == Measure::Wall)
            deduction = perUnit(r.M1 * r.M2 * r.M3, code);
        break;
    // An opening has no multiplier: M1 alone comes off the perimeter and M1 * M2 off the wall.
    case stOpening:
        if (measure == Measure::Lower)
            deduction = r.M1;
        else if (measure == Measure::Wall)
            deduction = perUnit(r.M1 * r.M2, code);
        break;
    // A positive M4 makes it a free-standing column with all four sides counted; otherwise only
    // the two long faces count. With M1 = 4 and M3 = 1 the lower perimeter is 10 as a column and 8
    // otherwise.
    case stWing: {
        const bool column = r.M4 > 0;
        if (measure == Measure::Lower)
            value = column ? 2 * (r.M1 + r.M3) : 2 * r.M1;
        else if (measure == Measure::Wall)
            value = perUnit(column ? 2 * (r.M1 * r.M2 + r.M2 * r.M3) : 2 * r.M1 * r.M2, code);
        else if (measure == Measure::Floor)
            deduction = code == 1 ? r1(r.M1 * r.M3 / 9) : r1(r.M1 * r.M3);
        // The floor it stands on is lost to the parent, rounded to one place in square feet as
        // well as in yards.
        break;
    }
    case stCustom:
        // Adjustments count as typed, also for square yards and rolls.
        switch (measure) {
        case Measure::Floor: value = r.M1; break;
        case Measure::Wall: value = r.M2; break;
        case Measure::Ceiling: value = r.M3; break;
        case Measure::Lower: value = r.M4; break;
        case Measure::Upper: value = r.M5; break;
        case Measure::None: break;
        }
        break;
    default:
        break;
    }
    // Written in one place, so a component computed again for another code keeps nothing of its
    // earlier figures.
    r.Value = value;
    r.Deduction = deduction;
}

// ---- the inclusion list ----

void TInclusionList::reindex()
{
    // Maps each name to its position in m_lines. It must be run again after lines are removed,
    // because the later positions shift.
    m_index.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const qsizetype eq = m_lines[i].indexOf(QLatin1Char('='));
        // Lines without a name before the equals sign get no entry.
        if (eq > 0)
            m_index.insert(m_lines[i].left(eq), i);
    }
}

// Brings the stored marks in line with the components that exist now: lines are read, a missing
// component is added as "=0", not excluded, and lines of vanished components are dropped. With no
// readable file everything starts as included.
void TInclusionList::Build(const QString &file, const QList<qint32> &sequences)
{
    m_lines.clear();
    QFile in(file);
    const bool exists = !file.isEmpty() && in.open(QIODevice::ReadOnly | QIODevice::Text);
    if (exists) {
        for (const QByteArray &line : in.readAll().split('\n')) {
            // Latin-1 matches the encoding used by Save, and trimming drops stray line ends and
            // blank lines.
            const QString text = QString::fromLatin1(line).trimmed();
            if (!text.isEmpty())
                m_lines << text;
        }
    }
    reindex();
    QSet<QString> known;
    for (qint32 sequence : sequences) {
        const QString name = QString::number(sequence);
        known.insert(name);
        if (!m_index.contains(name)) {
            // The size before the append is the position the new line will get, so the index stays
            // right without a rebuild.
            m_index.insert(name, m_lines.size());
            m_lines << name + QStringLiteral("=0");
        }
    }
    // Without a file the lines were all made from the sequences just now, so none can be out of
    // date.
    if (!exists)
        return;
    // Lines of components that are gone, last to first.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        // A line without an equals sign gives an empty name and is kept as it is. Going backwards
        // means a removal does not move the lines still to be looked at.
        const qsizetype eq = m_lines[i].indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : m_lines[i].left(eq);
        if (!name.isEmpty() && !known.contains(name))
            m_lines.removeAt(i);
    }
    reindex();
}

// A component without a line counts as included, and so does one with a value other than exactly
// "1".
bool TInclusionList::Excluded(qint32 sequence) const
{
    const auto it = m_index.constFind(QString::number(sequence));
    if (it == m_index.constEnd())
        return false;
    const QString &line = m_lines[*it];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1) == QLatin1String("1");
}

// Replaces the line where it stands, so the order of the file is kept; a new sequence goes at the
// end and into the index together.
void TInclusionList::Set(qint32 sequence, bool excluded)
{
    const QString name = QString::number(sequence);
    const QString line = name + QLatin1Char('=') + (excluded ? QLatin1Char('1') : QLatin1Char('0'));
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd()) {
        m_lines[*it] = line;
    } else {
        m_index.insert(name, m_lines.size());
        m_lines << line;
    }
}

// QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed write
// leaves the earlier marks in place.
bool TInclusionList::Save(const QString &file) const
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString &line : m_lines)
        out.write(line.toLatin1() + '\n');
    return out.commit();
}

// ---- the exclusion panel ----

TForm_MTComFSF::TForm_MTComFSF(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Form_MTComFSF"));
    auto *layout = new QVBoxLayout(this);
    pnSection = new QLabel(this);
    pnSection->setObjectName(QStringLiteral("pnSection"));
    pnSection->setFrameShape(QFrame::Panel);
    pnSection->setAlignment(Qt::AlignCenter);
    CB_self = new QCheckBox(QStringLiteral("Exclude from Total"), this);
    CB_self->setObjectName(QStringLiteral("CB_self"));
    layout->addWidget(pnSection);
    layout->addWidget(CB_self);
    layout->addStretch(1);
}

QString TForm_MTCalc::CaptionOf(int code)
{
    const CodeRow *row = rowOf(code);
    return row ? QLatin1String(row->caption) : QStringLiteral("Defaulted to Each");
}

QString TForm_MTCalc::HelpTopicOf(int code)
{
    const CodeRow *row = rowOf(code);
    return QLatin1String(row ? row->help : "Calc Each");
}

// Every code that is not listed, 7 and unknown ones included, gets the keypad.
TForm_MTCalc::Mode TForm_MTCalc::ModeOf(int code)
{
    switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 11: case 21: case 24:
        return AreaMode;
    case 5: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 22:
        return ConstructionMode;
    default:
        return PocketMode;
    }
}

TForm_MTCalc::TForm_MTCalc(QWidget *owner, int code)
    : QDialog(owner), m_code(rowOf(code) ? code : 7), m_mode(ModeOf(code))
{
    setObjectName(QStringLiteral("Form_MTCalc"));
    // Takes the code as it was passed and not m_code, so an unknown one is titled "Defaulted to
    // Each" although it runs as code 7.
    setWindowTitle(CaptionOf(code));
    m_helpTopic = HelpTopicOf(code);
    m_font = font();

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    // The component list on the left; the docked form and the summary on the right.
    auto *listColumn = new QVBoxLayout;
    body->addLayout(listColumn, 1);
    L_AreaComponents = new QLabel(QStringLiteral("Area Components"), this);
    L_AreaComponents->setObjectName(QStringLiteral("L_AreaComponents"));
    listColumn->addWidget(L_AreaComponents);
    RList = new QTreeWidget(this);
    RList->setObjectName(QStringLiteral("RList"));
    RList->setHeaderHidden(true);
    RList->setContextMenuPolicy(Qt::CustomContextMenu);
    RList->setIndentation(16);
    listColumn->addWidget(RList, 1);
    // A click or the arrow keys select a component.
    connect(RList, &QTreeWidget::currentItemChanged, this, &TForm_MTCalc::RListClick);
    connect(RList, &QTreeWidget::customContextMenuRequested, this, &TForm_MTCalc::RListMouseDown);
    // Lets eventFilter see the space bar before the tree does.
    RList->installEventFilter(this);

    auto *dataColumn = new QVBoxLayout;
    body->addLayout(dataColumn, 1);
    DataPanel = new QWidget(this);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    new QVBoxLayout(DataPanel);
    dataColumn->addWidget(DataPanel);
    L_UOMSummary = new QLabel(QStringLiteral("UOM Summary"), this);
    L_UOMSummary->setObjectName(QStringLiteral("L_UOMSummary"));
    dataColumn->addWidget(L_UOMSummary);
    Grid = new orv::controls::TMagicStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetColCount(2);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dataColumn->addWidget(Grid, 1);

    CalcPanel = new QWidget(this);
    CalcPanel->setObjectName(QStringLiteral("CalcPanel"));
    layout->addWidget(CalcPanel, 1);

    // The right-hand panel: the notes strip with the total and the buttons.
    auto *rightPanel = new QWidget(this);
    rightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto *right = new QVBoxLayout(rightPanel);
    auto *notes = new QHBoxLayout;
    right->addLayout(notes);
    notes->addWidget(new QLabel(QStringLiteral("Total Units :"), rightPanel));
    L_TotalValue = new QLabel(QStringLiteral("0.0"), rightPanel);
    L_TotalValue->setObjectName(QStringLiteral("L_TotalValue"));
    L_TotalValue->setAutoFillBackground(true);
    notes->addWidget(L_TotalValue, 1);
    auto *buttons = new QHBoxLayout;
    right->addLayout(buttons);
    BB_All = button(rightPanel, "BB_All", "All", "Select All Items from Area Listing");
    BB_Clear = button(rightPanel, "BB_Clear", "Clear", "Exclude All Items from Area Listing");
    BB_2 = button(rightPanel, "BB_2", "Accept", "Accept Area Calculation Value");
    BB_1 = button(rightPanel, "BB_1", "Cancel", "Cancel Area Calculation");
    HelpBtn = button(rightPanel, "HelpBtn", "Help", "Help On Area Calculation");
    for (QPushButton *b : {BB_All, BB_Clear, BB_2, BB_1, HelpBtn})
        buttons->addWidget(b);
    layout->addWidget(rightPanel);
    connect(BB_2, &QPushButton::clicked, this, &TForm_MTCalc::BB_2Click);
    connect(BB_1, &QPushButton::clicked, this, &TForm_MTCalc::BB_1Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_MTCalc::HelpBtnClick);
    connect(BB_All, &QPushButton::clicked, this, &TForm_MTCalc::BB_AllClick);
    connect(BB_Clear, &QPushButton::clicked, this, &TForm_MTCalc::BB_ClearClick);

    switch (m_mode) {
    case ConstructionMode:
        for (QWidget *w : std::initializer_list<QWidget *>{RList, Grid, L_AreaComponents, L_UOMSummary, CalcPanel})
            w->hide();
        // The form is given the total label to show its result in, and BB_2Click reads the result
        // back from that label.
        Construction = CreateConstructionCalculator(m_code, DataPanel, L_TotalValue);
        DataPanel->layout()->addWidget(Construction);
        // There is no component list in this mode, so nothing could be selected or cleared.
        BB_All->setEnabled(false);
        BB_Clear->setEnabled(false);
        // At least the scaled 86, but more when the buttons need it at a larger font.
        rightPanel->setFixedHeight(std::max(ScaleY(86), rightPanel->minimumSizeHint().height()));
        break;
    case PocketMode:
        PocketCalc = new TMCB(CalcPanel, TMCB::Accepting);
        PocketCalc->move(ScaleX(2), ScaleY(2));
        // The keypad lies in the panel by position: the panel asks for its room, so that
        // the window takes what the keys need at a larger font.
        CalcPanel->setMinimumSize(PocketCalc->geometry().bottomRight().x() + 1 + ScaleX(2),
                                  PocketCalc->geometry().bottomRight().y() + 1 + ScaleY(2));
        // The keypad has its own accept and cancel, so its value goes straight to ResultValue
        // without passing through the total label.
        connect(PocketCalc, &TMCB::Accepted, this, [this](double value) {
            ResultValue = value;
            done(orv::mrOk);
        });
        connect(PocketCalc, &TMCB::Cancelled, this, [this] { done(orv::mrCancel); });
        for (QWidget *w : std::initializer_list<QWidget *>{RList, Grid, L_AreaComponents, L_UOMSummary, DataPanel,
                                                            rightPanel})
            w->hide();
        FixSizeScaled(this, 248, 330);
        break;
    case AreaMode: {
        CalcPanel->hide();
        for (int i = 0; i < 8; ++i) {
            // The top-left pixel's colour is the picture's transparent ground.
            QPixmap picture = graphic(kPictures[i]);
            if (!picture.isNull())
                picture.setMask(picture.createMaskFromColor(picture.toImage().pixelColor(0, 0), Qt::MaskInColor));
            // Stored under the section type less stMainArea, so the order of kPictures must follow
            // the order of the types.
            m_pictures[size_t(i)] = picture;
        }
        BB_1->setIcon(graphic("CanBtn.BMP"));
        BB_2->setIcon(graphic("okbtn.BMP"));
        ComFSF = new TForm_MTComFSF(DataPanel);
        DataPanel->layout()->addWidget(ComFSF);
        connect(ComFSF->CB_self, &QCheckBox::clicked, this, &TForm_MTCalc::CB_selfClick);
        // Every component of the claim, for the inclusion list.
        const QString file = InclusionFile();
        // Rows of all areas are gathered, not just those of the current one, because Build drops
        // the marks of sequences it is not given. With one area only, the marks of the others
        // would be lost on saving.
        QList<qint32> sequences;
        if (AreaTable && orv::db::tableExists(AreaTable->databaseName(), QStringLiteral("Roofs.db"))) {
            orv::db::Table roofs(AreaTable->databaseName(), QStringLiteral("Roofs.db"));
            AbortIfFailed(SafeOpen(&roofs, kMsgId));
            orv::db::Field *sequence = roofs.fieldByName(QStringLiteral("Sequence"));
            for (roofs.first(); !roofs.eof(); roofs.next())
                sequences << sequence->asInteger();
        }
        m_inclusion.Build(file, sequences);
        // Without a path there is nowhere to save to, and FormDestroy then skips the writing.
        m_inclusionBuilt = !file.isEmpty();
        break;
    }
    }
}

TForm_MTCalc::~TForm_MTCalc()
{
    FormDestroy();
}

// m_inclusion changes only on Accept, so after Cancel the file gets the marks as they were read,
// less the lines of vanished components. The flag is cleared first, so a second call, such as the
// one from the destructor, does not write again.
void TForm_MTCalc::FormDestroy()
{
    if (m_mode == AreaMode && m_inclusionBuilt) {
        m_inclusionBuilt = false;
        // Kept after Accept and Cancel alike; a file that cannot be written is no reason to
        // stop the caller.
        if (!m_inclusion.Save(InclusionFile()))
            DebugError(QStringLiteral("Can't write ") + InclusionFile());
    }
    // Clearing the tree changes the current item, and without the blocker RListClick would run
    // while the items are being deleted.
    const QSignalBlocker quiet(RList);
    RList->clear();
    Grid->SetRowCount(0);
}

// The marks lie beside the area database and so belong to that data. The result is empty when
// there is no table or no database name.
QString TForm_MTCalc::InclusionFile() const
{
    if (!AreaTable || AreaTable->databaseName().isEmpty())
        return QString();
    return ResolvePath(AreaTable->databaseName(), QStringLiteral("roofs.ini"));
}

void TForm_MTCalc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later show events must not load the list again, as that would throw away marks not yet
    // accepted.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_MTCalc::FormShow()
{
    if (Construction) {
        Construction->FirstInput()->setFocus();
    } else if (m_mode == AreaMode) {
        LoadComponents();
        if (QTreeWidgetItem *first = RList->topLevelItem(0)) {
            // Selecting an item would call RListClick and show a summary before the nets exist;
            // selectionShown is called below, when the figures are ready.
            const QSignalBlocker quiet(RList);
            RList->setCurrentItem(first);
        }
        // Must come before FilterByCode. Doors, windows and openings leave the list for some
        // codes, and their deductions have to be taken from the parents while they are still
        // there.
        ComputeNets();
        FilterByCode();
        selectionShown();
        RList->setFocus();
    }
}

// Walks the tree from top to bottom, a parent before its children. The cast holds because
// LoadComponents puts no other kind of item into the tree.
QList<TMTCalcItem *> TForm_MTCalc::Items() const
{
    QList<TMTCalcItem *> items;
    for (QTreeWidgetItemIterator it(RList); *it; ++it)
        items << static_cast<TMTCalcItem *>(*it);
    return items;
}

// Null when nothing is selected, which the callers test for.
TMTCalcItem *TForm_MTCalc::SelectedItem() const
{
    return static_cast<TMTCalcItem *>(RList->currentItem());
}

void TForm_MTCalc::LoadComponents()
{
    const QSignalBlocker quiet(RList);
    RList->clear();
    // Without an open area table or a Roofs.db the list stays empty and the total comes to zero.
    if (!AreaTable || !AreaTable->active() ||
        !orv::db::tableExists(AreaTable->databaseName(), QStringLiteral("Roofs.db")))
        return;
    const int area = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    const QString areaName = AreaTable->fieldByName(QStringLiteral("Description"))->asString();
    orv::db::Table roofs(AreaTable->databaseName(), QStringLiteral("Roofs.db"));
    roofs.setFilter(QStringLiteral("Area = ") + QString::number(area));
    roofs.setFiltered(true);
    AbortIfFailed(SafeOpen(&roofs, kMsgId));
    // The order of the rows carries meaning here, because ParentID gives the position of a row in
    // this order and not its sequence number.
    AbortIfFailed(SafeSetIndex(&roofs, QStringLiteral("ByOrder"), kMsgId));
    if (roofs.isEmpty()) {
        DebugError(QStringLiteral("Must have a main area to run MTCalc"));
        return;
    }
    QList<TMTCalcItem *> positions; // list positions 1.. as the rows come
    auto num = [&roofs](const char *name) { return roofs.fieldByName(QLatin1String(name))->asFloat(); };
    for (roofs.first(); !roofs.eof(); roofs.next()) {
        auto data = std::make_unique<TMTCalcData>();
        data->Sequence = roofs.fieldByName(QStringLiteral("Sequence"))->asInteger();
        data->SectionType = roofs.fieldByName(QStringLiteral("SectionType"))->asInteger();
        data->M1 = num("M1");
        data->M2 = num("M2");
        data->M3 = num("M3");
        data->M4 = num("M4");
        data->M5 = num("M5");
        data->M6 = num("M6");
        data->IsVaulted = roofs.fieldByName(QStringLiteral("IsVaulted"))->asBoolean();
        data->Excluded = m_inclusion.Excluded(data->Sequence);
        // Works out amount and deduction for this code at once; the net has to wait until all
        // children are in place.
        ComputeMTCalcComponent(*data, m_code);
        // Taken before the data moves into the item, since data is empty after the move.
        const int type = data->SectionType;
        auto *item = new TMTCalcItem(std::move(data));
        // A type outside the known range gets no icon, as it would index past the pictures.
        if (type >= stMainArea && type <= stCustom)
            item->setIcon(0, QIcon(m_pictures[size_t(type - stMainArea)]));
        const int parent = roofs.fieldByName(QStringLiteral("ParentID"))->asInteger();
        // ParentID counts from 1, so a third row with ParentID 1 hangs under the first. The row
        // itself is appended only afterwards, so it can refer just to rows before it.
        if (parent > 0 && parent <= positions.size()) {
            item->setText(0, roofs.fieldByName(QStringLiteral("Description"))->asString());
            positions[parent - 1]->addChild(item);
        } else {
            // A row whose parent is not listed stands at the top, as the main area does.
            item->setText(0, parent == 0 ? areaName : roofs.fieldByName(QStringLiteral("Description"))->asString());
            RList->addTopLevelItem(item);
        }
        // Rows placed at the top are recorded as well, otherwise the positions of all later rows
        // would be off.
        positions << item;
    }
    RList->expandAll();
}

// Only main areas and offsets lose the deductions of their direct children. A lower perimeter of
// 44 with a door of 3 and an offset taking 6 nets 35, and the offset's own amount is counted in
// its own row. Excluding a child later leaves the parent's net as it is, since this runs once per
// load.
void TForm_MTCalc::ComputeNets()
{
    for (TMTCalcItem *item : Items()) {
        TMTCalcData &r = *item->Data();
        r.Net = r.Value;
        if (r.SectionType == stMainArea || r.SectionType == stOffset)
            for (int i = 0; i < item->childCount(); ++i)
                r.Net -= static_cast<TMTCalcItem *>(item->child(i))->Data()->Deduction;
    }
}

// Decides by code which kinds of component are listed. The deductions of those that go are already
// part of their parents' nets.
void TForm_MTCalc::FilterByCode()
{
    auto keep = [this](int type) {
        switch (m_code) {
        case 0: case 3: case 10: case 24:
            // Windows, doors and openings only ever deduct from a perimeter or a wall, so their
            // rows would show no amount of their own.
            return type != stWindow && type != stDoor && type != stOpening;
        case 1: case 2: case 4: case 11:
            return type == stMainArea || type == stOffset || type == stCloset;
        case 21:
            return type == stMainArea || type == stOffset;
        default:
            return true;
        }
    };
    // Removing the current item selects another, which would otherwise start a summary in the
    // middle of the work.
    const QSignalBlocker quiet(RList);
    const QList<TMTCalcItem *> items = Items();
    QSet<QTreeWidgetItem *> removed;
    for (TMTCalcItem *item : items) {
        if (keep(item->Data()->SectionType))
            continue;
        bool underRemoved = false;
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            underRemoved = underRemoved || removed.contains(p);
        removed.insert(item);
        if (!underRemoved)
            delete item; // with its own components
    }
}

// Rebuilds the grid and the total from the nets and the marks. Row 0 is the heading, so the
// components start at row 1.
void TForm_MTCalc::ShowSummary()
{
    const QList<TMTCalcItem *> items = Items();
    Grid->SetRowCount(int(items.size()) + 1);
    Grid->SetFixedRows(1);
    Grid->SetCell(0, 0, QStringLiteral("Description"));
    Grid->SetCell(1, 0, QStringLiteral("Value"));
    double total = 0, all = 0;
    int row = 1;
    for (TMTCalcItem *item : items) {
        const TMTCalcData &r = *item->Data();
        Grid->SetCell(0, row, item->text(0));
        Grid->SetCell(1, row, r.Excluded ? QStringLiteral("0.0") : FloatToText(0, 1, r.Net));
        // Each net is rounded before it is added, so the total agrees with the figures shown: two
        // nets of 1.24 count as 1.2 each and give 2.4, not 2.5.
        all += r1(r.Net);
        if (!r.Excluded)
            total += r1(r.Net);
        ++row;
    }
    // More than display: BB_2Click turns this text back into the result, so it has to stay a plain
    // number.
    L_TotalValue->setText(FloatToText(0, 1, total));
    // Red when something with an amount is left out.
    QPalette p = L_TotalValue->palette();
    // The small tolerance absorbs floating-point error in the sums, whose smallest real difference
    // is 0.1. Leaving out a component with a zero net does not turn the label red.
    p.setColor(QPalette::Window, std::fabs(all - total) <= 0.01 ? palette().color(QPalette::Base) : QColor(Qt::red));
    L_TotalValue->setPalette(p);
}

void TForm_MTCalc::selectionShown()
{
    // The exclusion panel exists only in the component list mode.
    if (!ComFSF)
        return;
    if (TMTCalcItem *item = SelectedItem()) {
        ComFSF->CB_self->setChecked(item->Data()->Excluded);
        ComFSF->pnSection->setText(item->text(0));
    }
    ShowSummary();
}

void TForm_MTCalc::RListClick()
{
    selectionShown();
}

// The one place where a mark changes, so that the data, the struck-out text, the check box and the
// total stay in step. The stored list is not touched until BB_2Click.
void TForm_MTCalc::setExcluded(TMTCalcItem *item, bool excluded)
{
    if (!item)
        return;
    item->Data()->Excluded = excluded;
    QFont f = item->font(0);
    f.setStrikeOut(excluded);
    item->setFont(0, f);
    // The box belongs to the selected item, while All and Clear pass every item through here.
    // setChecked does not send clicked, so this does not come back through CB_selfClick.
    if (item == SelectedItem())
        ComFSF->CB_self->setChecked(excluded);
    ShowSummary();
}

void TForm_MTCalc::CB_selfClick()
{
    setExcluded(SelectedItem(), ComFSF->CB_self->isChecked());
}

void TForm_MTCalc::Include1Click()
{
    setExcluded(SelectedItem(), false);
}

void TForm_MTCalc::Exclude()
{
    setExcluded(SelectedItem(), true);
}

void TForm_MTCalc::BB_AllClick()
{
    for (TMTCalcItem *item : Items())
        setExcluded(item, false);
}

void TForm_MTCalc::BB_ClearClick()
{
    for (TMTCalcItem *item : Items())
        setExcluded(item, true);
}

void TForm_MTCalc::RListMouseDown(const QPoint &pos)
{
    // The menu acts on the selected component; the mouse position only decides where it opens.
    TMTCalcItem *item = SelectedItem();
    if (!item)
        return;
    QMenu menu(this);
    if (item->Data()->Excluded)
        menu.addAction(QStringLiteral("Include"), this, &TForm_MTCalc::Include1Click);
    else
        menu.addAction(QStringLiteral("Exclude"), this, &TForm_MTCalc::Exclude);
    // The position arrives in the coordinates of the viewport, not of the tree widget itself, so
    // it is mapped from there.
    menu.exec(RList->viewport()->mapToGlobal(pos));
}

bool TForm_MTCalc::eventFilter(QObject *watched, QEvent *event)
{
    // The space bar toggles the selected component.
    if (watched == RList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        RlistKeyDown(Qt::Key_Space);
        // Reports the key as handled, so the tree does not act on the space bar as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_MTCalc::RlistKeyDown(int key)
{
    if (key != Qt::Key_Space)
        return;
    if (TMTCalcItem *item = SelectedItem())
        setExcluded(item, !item->Data()->Excluded);
}

void TForm_MTCalc::BB_2Click()
{
    try {
        // Serves the list and the construction form alike, both of which leave their total in this
        // label. It is read before the marks are copied, so a text that is no number leaves the
        // marks as they were.
        ResultValue = TextToFloat(L_TotalValue->text());
        if (m_mode == AreaMode)
            for (TMTCalcItem *item : Items())
                m_inclusion.Set(item->Data()->Sequence, item->Data()->Excluded);
    } catch (const orv::Exception &e) {
        // The calculator stays open.
        orv::Messages().showException(e.message());
        // Returning here skips done, and the text can be corrected or the window cancelled.
        return;
    }
    done(orv::mrOk);
}

void TForm_MTCalc::BB_1Click()
{
    done(orv::mrCancel);
}

// Escape takes the same way as the Cancel button, and ResultValue is not set on either.
void TForm_MTCalc::reject()
{
    BB_1Click();
}

void TForm_MTCalc::HelpBtnClick()
{
    ShowHelpTopic(GetHelpTopic(m_helpTopic));
}
