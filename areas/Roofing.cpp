/*
 * Edits the sections of one area's roof or elevation. Each section is a row of RoofTable, and its
 * outline item carries the row's key and kind; selecting the item finds the row, turns to the page
 * of its measures and ties the name edit to it. Leaving a measure recomputes the row and adds the
 * difference to the totals in the shared area row, so a section's stored values and the area's
 * totals have to change together. Adding, copying and deleting sections keep to the same rule.
 */
#include "areas/Roofing.h"
#include "areas/AreaPhotoLinks.h"

#include "appcore/EstimateSupplements.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "estimate/AreaTable.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/IniData.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QBitmap>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using orv::controls::TXXAbstractControl;
using orv::db::Field;

TRoofingScreen *RoofingScreen = nullptr;

namespace {

constexpr int kMsgId = 999;
constexpr int kSectionCounter = 5;
// The page shown for the outline's root. No entry of kKinds may use it, because buildPages would
// put edits on it.
constexpr int kEmptyPage = 8;
// Holds a QPoint on each outline item: x is the section's key, y its kind.
constexpr int kExtraRole = Qt::UserRole + 1;

// One entry describes a section kind for the add buttons, the measure pages and the titles. Each
// kind needs a page of its own, because buildPages gives that page a layout.
struct Kind {
    int kind;
    const char *button;
    const char *name;
    std::initializer_list<const char *> measures;
    int page;
};

// The order of the measures is the order of the fields M1, M2 and so on, and ComputeRoofSection
// depends on it: for kind 3 the upper base is M1, the lower base M2 and the height M3. There is no
// entry for kind 8.
const Kind kKinds[] = {
    {1, "Rectangle", "Square/Rectangle", {"Length", "Width"}, 0},
    {2, "P - Gram", "Parallelogram", {"Length", "Width"}, 1},
    {3, "Trapezoid", "Trapezoid", {"Upper Base", "Lower Base", "Height"}, 2},
    {4, "Triangle", "Triangle", {"Base", "Height"}, 3},
    {5, "Circle", "Circle", {"Radius"}, 4},
    {6, "Cone", "Cone", {"Diameter of Base", "Length of Slope"}, 5},
    {7, "Ground", "Ground Based", {"Run of Rafter", "Rise of Rafter", "Eave Overhang", "Length of Roof"}, 6},
    {9, "Silo", "Silo", {"Diameter", "Height"}, 7},
    {10, "Door", "Door", {"Width", "Height"}, 9},
    {11, "Window", "Window", {"Width", "Height"}, 10},
    {12, "Opening", "Opening", {"Width", "Height"}, 11},
};

// Null for a kind without an entry, such as 8, so callers check the result before using it.
const Kind *kindOf(int kind)
{
    for (const Kind &k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const char *const kRoofTypes[kRoofTypeCount] = {
    "User defined",          "Plain Gable (10%)",    "Cut-up Gable (15%)", "Plain Hip (15%)",      "Cut-up Hip (20%)",
    "Flat (10%)",            "Plain Mansard (10%)",  "Cut-up Mansard (15%)", "Plain Gambrel (10%)", "Cut-Up Gambrel (20%)",
};
// Runs parallel to kRoofTypes. The index is also what FormClose stores as the chosen roof type, so
// reordering the entries changes the meaning of stored choices. The -1 stands for no preset and
// leaves the area's waste as it is.
constexpr double kRoofTypeWaste[kRoofTypeCount] = {-1, 10, 15, 15, 20, 10, 10, 15, 10, 20};

// The glyph of a section kind (its add button and its outline entries): the shape drawn
// on a white ground, which the outline shows as transparent.
QIcon kindGlyph(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x1b, 0x3a, 0x6b), 1));
    p.setBrush(QColor(0xd8, 0xe4, 0xf2));
    QPainterPath path;
    switch (kind) {
    case 1: path.addRect(2, 4, 12, 8); break;
    case 2: path.moveTo(5, 4); path.lineTo(14, 4); path.lineTo(11, 12); path.lineTo(2, 12); break;
    case 3: path.moveTo(5, 4); path.lineTo(11, 4); path.lineTo(14, 12); path.lineTo(2, 12); break;
    case 4: path.moveTo(8, 3); path.lineTo(14, 13); path.lineTo(2, 13); break;
    case 5: path.addEllipse(2, 2, 12, 12); break;
    case 6: path.moveTo(8, 2); path.lineTo(14, 13); path.lineTo(2, 13); path.addEllipse(2, 11, 12, 4); break;
    case 7: path.moveTo(1, 13); path.lineTo(8, 4); path.lineTo(15, 13); break;
    case 9: path.addRect(4, 3, 8, 11); path.addEllipse(4, 1, 8, 4); break;
    case 10: path.addRect(5, 2, 6, 12); break;
    case 11: path.addRect(3, 4, 10, 8); path.moveTo(8, 4); path.lineTo(8, 12); break;
    case 12: path.moveTo(2, 13); path.lineTo(2, 4); path.lineTo(14, 4); path.lineTo(14, 13); break;
    default: break;
    }
    // Draws the missing last edge of outlines given as open lines, such as the triangle's. A kind
    // without a case has an empty path, and its icon comes out fully transparent.
    if (kind != 0)
        path.closeSubpath();
    p.drawPath(path);
    // Painting has to end before the mask is set, since Qt leaves setMask undefined on a pixmap
    // that is being painted.
    p.end();
    QBitmap mask = pixmap.createMaskFromColor(Qt::white);
    pixmap.setMask(mask);
    return QIcon(pixmap);
}

} // namespace

// For example 10.75 feet leaves 9 inches and gives 10'9", while 8 feet gives 8' without an inch
// part.
QString FeetInchesText(double feet)
{
    // A measure out of range (a damaged roof table) is refused before any conversion.
    double whole = double(WholeFeet(feet));
    double inches = RoundPlaces((feet - whole) * 12, 2);
    // Inches that round to twelve are the next foot, not 12 inches.
    if (std::fabs(inches) >= 12) {
        // 7.9999 feet leaves 11.9988 inches, which round to 12, so the text is 8'. The sign test
        // carries a negative measure away from zero in the same way.
        whole += inches > 0 ? 1 : -1;
        inches = 0;
    }
    // Fractions of an inch are cut off, not rounded: 6.75 inches shows as 6.
    const int wholeInches = int(std::trunc(inches));
    QString text = QString::number(qint64(whole)) + QLatin1Char('\'');
    if (wholeInches != 0)
        text += QString::number(wholeInches) + QLatin1Char('"');
    return text;
}

// Works in feet: the first switch finds the surface in square feet, the second decides how it
// counts. One roofing square is 100 square feet. Both results are rounded to two places, so the
// area's totals are sums of rounded section values.
void ComputeRoofSection(int kind, double m1, double m2, double m3, double m4, double &squares, double &wall)
{
    constexpr double pi = std::numbers::pi_v<double>;
    double area = 0;
    switch (kind) {
    case 1:
    case 2: area = m1 * m2; break;
    // Upper base 10, lower base 20 and height 8 give 80 + 40 = 120. With the upper base the longer
    // one, the second term turns negative and the result still holds.
    case 3: area = m1 * m3 + (m2 - m1) / 2 * m3; break;
    case 4: area = m1 * m2 / 2; break;
    case 5: area = pi * m1 * m1; break;
    // M1 is the diameter, so this is pi times the radius times the slope: the cone's sloping side
    // without its base.
    case 6: area = pi * m1 * (m2 / 2); break;
    // The rafter's length comes from its run and rise. Run 12, rise 5, overhang 1 and length 40
    // give (1 + 13) * 40 = 560 square feet, or 5.6 squares, for one slope.
    case 7: area = (m3 + std::sqrt(m1 * m1 + m2 * m2)) * m4; break;
    // The curved side alone, from the diameter and height; the top is not counted.
    case 9: area = pi * m1 * m2; break;
    case 10:
    case 11:
    case 12: area = m1 * m2; break;
    // Kinds without a formula, 8 among them, count nothing towards either total.
    default:
        squares = wall = 0;
        return;
    }
    // Cones and ground-based slopes count as roof only. Doors and windows are taken off the wall,
    // and an opening off both: 10 by 20 gives -2 squares and -200 square feet. The other shapes
    // add to both totals, and the screen shows the one that fits its mode.
    switch (kind) {
    case 6:
    case 7:
        squares = area / 100;
        wall = 0;
        break;
    case 10:
    case 11:
        squares = 0;
        wall = -area;
        break;
    case 12:
        squares = -(area / 100);
        wall = -area;
        break;
    default:
        squares = area / 100;
        wall = area;
        break;
    }
    squares = RoundPlaces(squares, 2);
    wall = RoundPlaces(wall, 2);
}

QString RoofSectionName(int kind)
{
    const Kind *k = kindOf(kind);
    return k ? QLatin1String(k->name) : QString();
}

// Reads the row the table stands on, so callers position it first. A rectangle of 12.5 by 8 feet
// gives Square/Rectangle (12'6"x8').
QString RoofSectionCaption(orv::db::DataSet *row)
{
    const int kind = row->fieldByName(QStringLiteral("SectionType"))->asInteger();
    QString text = row->fieldByName(QStringLiteral("Description"))->asString() + QLatin1Char(' ');
    // These counts repeat the number of measures per kind in kKinds, so a change there has to be
    // made here too.
    int count = 0;
    if (kind == 3)
        count = 3;
    else if (kind == 5)
        count = 1;
    else if (kind == 7)
        count = 4;
    else if (kind >= 1 && kind <= 12)
        count = 2;
    if (count == 0)
        return text;
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << FeetInchesText(row->fieldByName(QStringLiteral("M") + QString::number(i))->asFloat());
    return text + QLatin1Char('(') + parts.join(QLatin1Char('x')) + QLatin1Char(')');
}

QString RoofTypeText(int index)
{
    return index >= 0 && index < kRoofTypeCount ? QLatin1String(kRoofTypes[index]) : QString();
}

// An index out of range gives the same -1 as the user-defined type, so the caller changes no waste
// for either.
double RoofTypeWaste(int index)
{
    return index >= 0 && index < kRoofTypeCount ? kRoofTypeWaste[index] : -1;
}

// ------------------------------------------------------------------ the screen

TRoofingScreen::TRoofingScreen(QWidget *owner) : TFormDialog(owner)
{
    setObjectName(QStringLiteral("RoofingScreen"));
    // The mode is read once from the area row that is current at construction and decides the
    // buttons, captions and totals from then on. An area table without the field, or no area
    // table, means roof mode.
    m_elevation = AreaTable && AreaTable->findField(QStringLiteral("IsElevation")) &&
                  AreaTable->fieldByName(QStringLiteral("IsElevation"))->asBoolean();
    setWindowTitle(m_elevation ? QStringLiteral("Elevation Dimensional Calculator")
                               : QStringLiteral("Roof Dimensional Calculator"));
    RoofTable = new orv::db::Table(this);
    RoofTable->setObjectName(QStringLiteral("RoofTable"));
    RoofSource = new orv::dataui::DataSource(RoofTable, this);
    AreaSource = new orv::dataui::DataSource(AreaTable, this);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);
    auto *buttons = new QGridLayout;
    left->addLayout(buttons);
    for (const Kind &k : kKinds) {
        auto *b = new QPushButton(QLatin1String(k.button), this);
        b->setObjectName(QStringLiteral("BB") + QString::number(k.kind));
        // addButton finds the button again by this property.
        b->setProperty("tag", k.kind);
        connect(b, &QPushButton::clicked, this, [this, kind = k.kind] { BBSquareClick(kind); });
        b->setIcon(kindGlyph(k.kind));
        AddButtons << b;
    }
    BBCopy = new QPushButton(QStringLiteral("Copy"), this);
    BBCopy->setObjectName(QStringLiteral("BBCopy"));
    connect(BBCopy, &QPushButton::clicked, this, &TRoofingScreen::BBCopyClick);
    // Roof mode: "Opening" follows "Ground", "Copy" follows it; elevation mode: "Silo",
    // "Door", "Window" and "Opening" follow "Triangle", then "Copy".
    static constexpr int kRoofRow[] = {1, 2, 3, 4, 5, 6, 7, 12};
    static constexpr int kElevationRow[] = {1, 2, 3, 4, 9, 10, 11, 12};
    QList<QPushButton *> row;
    // The conditional needs both arrays to have the same length: with different lengths they would
    // decay to pointers and the loop would not compile. Each kind listed must also have an entry
    // in kKinds, or addButton returns null.
    for (int kind : m_elevation ? kElevationRow : kRoofRow)
        row << addButton(kind);
    row << BBCopy;
    // Three buttons to a row: the fifth, index 4, goes to row 1, column 1.
    for (int i = 0; i < row.size(); ++i)
        buttons->addWidget(row[i], i / 3, i % 3);
    // A button exists for every kind, but those outside this mode's row have no place in the grid
    // and must be hidden.
    for (QPushButton *b : AddButtons)
        b->setVisible(row.contains(b));
    RList = new QTreeWidget(this);
    RList->setObjectName(QStringLiteral("RList"));
    RList->setHeaderHidden(true);
    left->addWidget(RList, 1);
    connect(RList, &QTreeWidget::currentItemChanged, this, &TRoofingScreen::RListClick);
    auto *bottom = new QHBoxLayout;
    left->addLayout(bottom);
    BitBtn1 = new QPushButton(QStringLiteral("Delete"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BBDone = new QPushButton(QStringLiteral("Done"), this);
    BBDone->setObjectName(QStringLiteral("BBDone"));
    BB_Help = new QPushButton(QStringLiteral("Help"), this);
    BB_Help->setObjectName(QStringLiteral("BB_Help"));
    for (QPushButton *b : {BitBtn1, BBDone, BB_Help})
        bottom->addWidget(b);
    connect(BitBtn1, &QPushButton::clicked, this, &TRoofingScreen::BitBtn1Click);
    connect(BBDone, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BB_Help, &QPushButton::clicked, this, &TRoofingScreen::BB_HelpClick);

    auto *right = new QVBoxLayout;
    main->addLayout(right, 1);
    MeasurePanel = new QWidget(this);
    MeasurePanel->setObjectName(QStringLiteral("MeasurePanel"));
    auto *measure = new QVBoxLayout(MeasurePanel);
    right->addWidget(MeasurePanel);
    TitleLabel = new QLabel(MeasurePanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    measure->addWidget(TitleLabel);
    EName = new QLineEdit(MeasurePanel);
    EName->setObjectName(QStringLiteral("EName"));
    EName->setMaxLength(40);
    EName->installEventFilter(this);
    m_nameLink = orv::dataui::linkLineEdit(EName, AreaSource, QStringLiteral("Description"));
    // textEdited fires for the user's typing and not for text set by the program, so loading
    // another record's name does not write it back.
    connect(EName, &QLineEdit::textEdited, this, [this] { ENameKeyUp(0); });
    measure->addWidget(EName);
    Notebook1 = new QStackedWidget(MeasurePanel);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    measure->addWidget(Notebook1);
    buildPages();
    auto *totalRow = new QHBoxLayout;
    measure->addLayout(totalRow);
    SectionTotalLabel = new QLabel(m_elevation ? QStringLiteral("Wall SQFT - Above Section")
                                               : QStringLiteral("Total Squares - Above Slope"),
                                   MeasurePanel);
    SectionTotal = new QLabel(MeasurePanel);
    SectionTotal->setObjectName(QStringLiteral("SectionTotal"));
    orv::dataui::linkLabel(SectionTotal, RoofSource, m_elevation ? QStringLiteral("WallSQFT") : QStringLiteral("RoofingSquares"));
    totalRow->addWidget(SectionTotalLabel);
    totalRow->addWidget(SectionTotal);

    RecapPanel = new QGroupBox(m_elevation ? QStringLiteral("ELEVATION RECAP") : QStringLiteral("ROOF RECAP"), this);
    RecapPanel->setObjectName(QStringLiteral("RecapPanel"));
    auto *recap = new QFormLayout(RecapPanel);
    AreaTotalLabel = new QLabel(m_elevation ? QStringLiteral("Wall SQFT - All Sections")
                                            : QStringLiteral("Roof Squares - All Slopes"),
                                RecapPanel);
    AreaTotal = new QLabel(RecapPanel);
    AreaTotal->setObjectName(QStringLiteral("AreaTotal"));
    recap->addRow(AreaTotalLabel, AreaTotal);
    LRoofType = new QLabel(QStringLiteral("Roof Type"), RecapPanel);
    CB_RoofType = new QComboBox(RecapPanel);
    CB_RoofType->setObjectName(QStringLiteral("CB_RoofType"));
    for (int i = 0; i < kRoofTypeCount; ++i)
        CB_RoofType->addItem(RoofTypeText(i));
    // activated fires only on a user's choice, so restoring the stored type in FormShow does not
    // overwrite the area's waste.
    connect(CB_RoofType, &QComboBox::activated, this, &TRoofingScreen::CB_RoofTypeChange);
    recap->addRow(LRoofType, CB_RoofType);
    LWaste = new QLabel(QStringLiteral("Waste %"), RecapPanel);
    EWaste = new TXXNumericDBEdit(RecapPanel);
    EWaste->setObjectName(QStringLiteral("EWaste"));
    EWaste->SetDataSource(AreaSource);
    EWaste->SetDataField(QStringLiteral("RoofingWaste"));
    connect(EWaste, &TXXAbstractControl::OnExit, this, &TRoofingScreen::MagicCaptionedDBEdit14Exit);
    recap->addRow(LWaste, EWaste);
    LTotalSquares = new QLabel(QStringLiteral("Total Squares"), RecapPanel);
    TotalSquares = new QLabel(RecapPanel);
    TotalSquares->setObjectName(QStringLiteral("TotalSquares"));
    recap->addRow(LTotalSquares, TotalSquares);
    Photo1 = new QComboBox(RecapPanel);
    Photo1->setObjectName(QStringLiteral("Photo1"));
    Photo2 = new QComboBox(RecapPanel);
    Photo2->setObjectName(QStringLiteral("Photo2"));
    SPClear1 = new QPushButton(QStringLiteral("Clear"), RecapPanel);
    SPClear1->setObjectName(QStringLiteral("SPClear1"));
    SBClear2 = new QPushButton(QStringLiteral("Clear"), RecapPanel);
    SBClear2->setObjectName(QStringLiteral("SBClear2"));
    auto photoRow = [&](const char *caption, QComboBox *picker, QPushButton *clear) {
        auto *w = new QWidget(RecapPanel);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(picker, 1);
        h->addWidget(clear);
        recap->addRow(QLatin1String(caption), w);
    };
    photoRow("Link Photo 1", Photo1, SPClear1);
    photoRow("Link Photo 2", Photo2, SBClear2);
    connect(SPClear1, &QPushButton::clicked, this, &TRoofingScreen::SPClear1Click);
    connect(SBClear2, &QPushButton::clicked, this, &TRoofingScreen::SBClear2Click);
    connect(Photo1, &QComboBox::activated, this, [this] { pickPhoto(Photo1, "pic1"); });
    connect(Photo2, &QComboBox::activated, this, [this] { pickPhoto(Photo2, "pic2"); });
    right->addWidget(RecapPanel);
    ReadOnlyNote = new QLabel(QStringLiteral("This screen allows you to view this area's components/dimensions. To edit any "
                                             "of these values, go to the Scope of Damages screen and select the DIMS button."),
                              this);
    ReadOnlyNote->setObjectName(QStringLiteral("ReadOnlyNote"));
    ReadOnlyNote->setWordWrap(true);
    ReadOnlyNote->hide();
    right->addWidget(ReadOnlyNote);
    right->addStretch(1);

    // Waste and roof type have no place in an elevation. The controls still exist, because
    // FormShow and FormClose use the combo box in both modes.
    if (m_elevation) {
        for (QWidget *w : std::initializer_list<QWidget *>{LTotalSquares, TotalSquares, LWaste, EWaste, LRoofType, CB_RoofType})
            w->hide();
    }
    if (AreaTable) {
        RoofTable->setDatabaseName(AreaTable->databaseName());
        RoofTable->setTableName(QStringLiteral("Roofs.db"));
        // Limits the table to this area's sections, so the outline's loop needs no check of its
        // own.
        RoofTable->setFilter(QStringLiteral("Area = ") + QString::number(areaId()));
        RoofTable->setFiltered(true);
    }
    AbortIfFailed(SafeOpen(RoofTable, kMsgId));
    fillPhotoPicker(Photo1, "pic1");
    fillPhotoPicker(Photo2, "pic2");
    // Needs the table open. Selecting the root afterwards gives the screen a current item from the
    // start.
    LoadOutline();
    RList->setCurrentItem(RootItem());
}

TRoofingScreen::~TRoofingScreen()
{
    if (RoofingScreen == this)
        RoofingScreen = nullptr;
    // An exception must not leave a destructor, so a failure while closing is swallowed here.
    orv::IgnoringFailures([this] {
        RList->clear();
        SafeClose(RoofTable, kMsgId);
    });
}

QPushButton *TRoofingScreen::addButton(int kind) const
{
    for (QPushButton *b : AddButtons)
        if (b->property("tag").toInt() == kind)
            return b;
    return nullptr;
}

void TRoofingScreen::buildPages()
{
    // The pages are created first because kKinds addresses them by index. The count must stay
    // above the highest page number used there; page 8 remains empty.
    for (int page = 0; page < 12; ++page) {
        auto *w = new QWidget(Notebook1);
        Notebook1->addWidget(w);
    }
    for (const Kind &k : kKinds) {
        QWidget *w = Notebook1->widget(k.page);
        w->setObjectName(QStringLiteral("Page") + QString::number(k.kind));
        auto *form = new QFormLayout(w);
        int i = 0;
        for (const char *measure : k.measures) {
            auto *edit = new TXXMeasureDBEdit(w);
            const QString field = QStringLiteral("M") + QString::number(++i);
            edit->setObjectName(QStringLiteral("E") + QString::number(k.kind) + QLatin1Char('_') + field);
            edit->SetDisplayUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
            edit->SetStoredUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
            edit->SetAutoDisplayUnits(false);
            // The edits on the pages share one data source, so moving RoofTable to another row
            // changes what they show.
            edit->SetDataSource(RoofSource);
            edit->SetDataField(field);
            connect(edit, &TXXAbstractControl::OnExit, this, &TRoofingScreen::MagicMeasureDBEdit1Exit);
            form->addRow(QLatin1String(measure), edit);
            m_edits << edit;
        }
    }
}

void TRoofingScreen::fillPhotoPicker(QComboBox *picker, const char *field)
{
    // The photo table is opened for the first picker filled and then shared by both.
    if (!m_images)
        m_images = OpenAreaPhotos(folder(), kMsgId);
    FillPhotoPicker(picker, m_images.get(), field);
}

void TRoofingScreen::pickPhoto(QComboBox *picker, const char *field)
{
    PickPhoto(picker, field);
}

void TRoofingScreen::SPClear1Click()
{
    ClearPhoto(Photo1, "pic1");
}

void TRoofingScreen::SBClear2Click()
{
    ClearPhoto(Photo2, "pic2");
}

QString TRoofingScreen::folder() const
{
    return AreaTable ? AreaTable->databaseName() : QString();
}

int TRoofingScreen::areaId() const
{
    return AreaTable ? AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0;
}

int TRoofingScreen::estimateId() const
{
    return AreaTable ? AreaTable->fieldByName(QStringLiteral("EstimateID"))->asInteger() : 0;
}

double TRoofingScreen::areaFloat(const char *field) const
{
    return AreaTable ? AreaTable->fieldByName(QLatin1String(field))->asFloat() : 0;
}

// Changes a total of the shared area row by a difference instead of adding up the sections again,
// so callers must pass exactly new value minus old. The row is put into edit when needed and is
// not posted here.
void TRoofingScreen::addToArea(const char *field, double delta)
{
    if (!AreaTable)
        return;
    if (!IsInEditMode(AreaTable))
        AbortIfFailed(SafeEdit(AreaTable, kMsgId));
    Field *f = AreaTable->fieldByName(QLatin1String(field));
    f->setAsFloat(f->asFloat() + delta);
}

QTreeWidgetItem *TRoofingScreen::RootItem() const
{
    return RList->topLevelItem(0);
}

// The root yields -1 as its key, which marks it as no section. Without an item the result is an
// empty value.
TExtraData TRoofingScreen::ExtraOf(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    const QPoint p = item->data(0, kExtraRole).toPoint();
    return {p.x(), p.y()};
}

void TRoofingScreen::LoadOutline()
{
    // Keeps the rebuild from calling RListClick, which would move RoofTable by findKey while the
    // loop below is walking it.
    const QSignalBlocker quiet(RList);
    RList->clear();
    auto *root = new QTreeWidgetItem(RList, {AreaTable ? AreaTable->fieldByName(QStringLiteral("Description"))->asString()
                                                       : QString()});
    root->setData(0, kExtraRole, QPoint(-1, 0));
    for (RoofTable->first(); !RoofTable->eof(); RoofTable->next()) {
        const int kind = RoofTable->fieldByName(QStringLiteral("SectionType"))->asInteger();
        // Rows of kind 8 stay in the table but get no outline item, so they cannot be selected,
        // copied or deleted on this screen.
        if (kind == 8)
            continue;
        auto *item = new QTreeWidgetItem(root, {RoofSectionCaption(RoofTable)});
        item->setIcon(0, kindGlyph(kind));
        item->setData(0, kExtraRole, QPoint(RoofTable->fieldByName(QStringLiteral("Sequence"))->asInteger(), kind));
    }
    ShowTotalSquares();
    RList->expandAll();
}

// Waste is a percentage added to the squares: 24.5 squares with 10 percent give 26.95. AreaTotal
// shows the plain sum without waste, in wall square feet or squares according to the mode.
void TRoofingScreen::ShowTotalSquares()
{
    TAreaTable *area = CurrentAreaTable();
    // Without a current area table the stored field is used, rounded to one place.
    const double squares = area ? area->GetRoofingSquares() : RoundPlaces(areaFloat("RoofingSquares"), 1);
    TotalSquares->setText(FloatToText(1, 2, RoundPlaces(squares * (1 + areaFloat("RoofingWaste") / 100), 2)));
    AreaTotal->setText(FloatToText(1, 2, areaFloat(m_elevation ? "WallSQFT" : "RoofingSquares")));
}

void TRoofingScreen::FormShow()
{
    DisableSystemClose(this);
    // The stored index is clamped so that a value outside the list still selects an entry; nothing
    // stored means the first one, user defined.
    CB_RoofType->setCurrentIndex(
        std::clamp(IniDataReadInteger(folder(), QStringLiteral("RoofType"), RoofTypeItem(estimateId(), areaId()), 0), 0,
                   kRoofTypeCount - 1));
    // Tested when the screen is first shown, so ReadOnly has to be set before that. The outline
    // stays enabled, and sections can still be selected and viewed.
    if (ReadOnly) {
        setWindowTitle(m_elevation ? QStringLiteral("Elevation Dimensions") : QStringLiteral("Roof Dimensions"));
        BBDone->setToolTip(m_elevation ? QStringLiteral("Exit Elevation Dimensions") : QStringLiteral("Exit Roof Dimensions"));
        BBDone->setText(QStringLiteral("Close"));
        for (QPushButton *b : AddButtons)
            b->hide();
        for (QPushButton *b : {BitBtn1, BBCopy, BB_Help})
            b->hide();
        RecapPanel->setEnabled(false);
        MeasurePanel->setEnabled(false);
        const QColor face = palette().color(QPalette::Button);
        // The cast holds because buildPages puts nothing but measure edits into m_edits.
        for (QWidget *w : m_edits)
            static_cast<TXXAbstractControl *>(w)->SetEditBoxColor(face);
        EWaste->SetEditBoxColor(face);
        for (QWidget *w : std::initializer_list<QWidget *>{EName, CB_RoofType, Photo1, Photo2, SPClear1, SBClear2})
            w->setEnabled(false);
        ReadOnlyNote->show();
    }
    // Brings the page, title and name link in line with the current item before the user touches
    // anything.
    RListClick();
}

// Brings the right side in line with the outline. For the root the name edit works on the area's
// record and the page is empty; for a section it works on the section's row. Other methods count
// on RoofTable standing on the row found here.
void TRoofingScreen::RListClick()
{
    QTreeWidgetItem *item = RList->currentItem();
    if (!item)
        return;
    const bool root = item == RootItem();
    BBCopy->setEnabled(!root);
    if (root) {
        SectionTotalLabel->hide();
        SectionTotal->hide();
        Notebook1->setCurrentIndex(kEmptyPage);
        TitleLabel->setText(m_elevation ? QStringLiteral("Elevation Name") : QStringLiteral("Roof Name"));
        m_nameLink->setDataSource(AreaSource);
        return;
    }
    SectionTotalLabel->show();
    SectionTotal->show();
    m_nameLink->setDataSource(RoofSource);
    const TExtraData extra = ExtraOf(item);
    // Looks the row up by the key kept on the item. If it is missing, the page and title stay as
    // they were.
    if (!RoofTable->findKey({extra.RecordID})) {
        DebugError(QStringLiteral("Roof Section Not Found"));
        return;
    }
    if (const Kind *k = kindOf(extra.Kind)) {
        Notebook1->setCurrentIndex(k->page);
        TitleLabel->setText(QLatin1String(k->name));
    }
}

// The edits work on records in edit mode, and addSection has just posted both of them, so each is
// reopened unless it is already being edited.
void TRoofingScreen::backIntoEdit()
{
    if (AreaTable && !IsInEditMode(AreaTable))
        AbortIfFailed(SafeEdit(AreaTable, kMsgId));
    if (!IsInEditMode(RoofTable))
        AbortIfFailed(SafeEdit(RoofTable, kMsgId));
}

// Creates the row with its outline item and selects it. It leaves the area's totals alone, so a
// caller that passes measures has to run RecalcRoofSection afterwards.
void TRoofingScreen::addSection(int kind, const QString &description, const std::array<double, 6> &measures)
{
    const int sequence = GetClaimAutoInc(kSectionCounter);
    AbortIfFailed(SafePost(AreaTable, kMsgId));
    // Stores what is still pending on the old row before the table moves to a new one.
    AbortIfFailed(SafePost(RoofTable, kMsgId));
    AbortIfFailed(SafeAppend(RoofTable, kMsgId));
    RoofTable->fieldByName(QStringLiteral("Sequence"))->setAsInteger(sequence);
    RoofTable->fieldByName(QStringLiteral("Area"))->setAsInteger(areaId());
    RoofTable->fieldByName(QStringLiteral("SectionType"))->setAsInteger(kind);
    // Forty characters is also the limit set on the name edit.
    RoofTable->fieldByName(QStringLiteral("Description"))->setAsString(description.left(40));
    // The new row starts at zero, so the first recalculation adds its full size to the area's
    // totals.
    RoofTable->fieldByName(QStringLiteral("RoofingSquares"))->setAsFloat(0);
    RoofTable->fieldByName(QStringLiteral("WallSQFT"))->setAsFloat(0);
    for (size_t i = 0; i < measures.size(); ++i)
        RoofTable->fieldByName(QStringLiteral("M") + QString::number(i + 1))->setAsFloat(measures[i]);
    SafePostOrAbort(RoofTable, kMsgId);
    auto *item = new QTreeWidgetItem(RootItem(), {RoofSectionCaption(RoofTable)});
    // The key must be on the item before setCurrentItem, since that calls RListClick, which looks
    // the row up by it.
    item->setData(0, kExtraRole, QPoint(sequence, kind));
    item->setIcon(0, kindGlyph(kind));
    RList->setCurrentItem(item);
    backIntoEdit();
}

void TRoofingScreen::BBSquareClick(int kind)
{
    const Kind *k = kindOf(kind);
    if (!k) {
        orv::Messages().showMessage(QStringLiteral("RoofUnknown Button Clicked"));
        return;
    }
    // Taking the focus from a measure edit lets its exit handler recompute the old section while
    // that section is still selected.
    RList->setFocus();
    addSection(kind, QLatin1String(k->name), {});
    if (!ReadOnly)
        SafeFocus(false, EName);
}

// On success RoofTable stands on the selected row. Null means nothing is selected, the root is
// selected or the row is not there, and Copy and Delete then do nothing.
QTreeWidgetItem *TRoofingScreen::locateSelectedSection()
{
    QTreeWidgetItem *item = RList->currentItem();
    if (!item || item == RootItem() || !RoofTable->findKey({ExtraOf(item).RecordID}))
        return nullptr;
    return item;
}

void TRoofingScreen::BBCopyClick()
{
    QTreeWidgetItem *item = locateSelectedSection();
    if (!item)
        return;
    const TExtraData extra = ExtraOf(item);
    AbortIfFailed(SafePost(RoofTable, kMsgId));
    // The values are read before addSection, which moves the table to the new row. A long name can
    // lose part of the suffix there, as it is cut to 40 characters.
    const QString description = RoofTable->fieldByName(QStringLiteral("Description"))->asString();
    std::array<double, 6> measures{};
    for (size_t i = 0; i < measures.size(); ++i)
        measures[i] = RoofTable->fieldByName(QStringLiteral("M") + QString::number(i + 1))->asFloat();
    addSection(extra.Kind, description + QStringLiteral(" - Copy"), measures);
    // The copy was stored with zero totals, so this adds its whole size: a copied 10 by 20
    // rectangle brings 2 squares and 200 square feet to the area.
    RecalcRoofSection();
    if (!ReadOnly)
        SafeFocus(false, EName);
}

void TRoofingScreen::BitBtn1Click()
{
    QTreeWidgetItem *item = locateSelectedSection();
    if (!item)
        return;
    const QString text = QStringLiteral("Delete [") + RoofTable->fieldByName(QStringLiteral("Description"))->asString() +
                         QStringLiteral("]");
    if (orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    // Read before the delete, because afterwards the table no longer stands on this row.
    const double squares = RoofTable->fieldByName(QStringLiteral("RoofingSquares"))->asFloat();
    const double wall = RoofTable->fieldByName(QStringLiteral("WallSQFT"))->asFloat();
    AbortIfFailed(SafeDelete(RoofTable, kMsgId));
    // Taking off the stored values also undoes deductions: deleting a door with a wall value of
    // -20 gives the area 20 square feet back.
    addToArea("RoofingSquares", -squares);
    addToArea("WallSQFT", -wall);
    ShowTotalSquares();
    delete item;
    // Brings the right side in line with whichever item is current now.
    RListClick();
}

// Recomputes the selected section from its measures and passes the change on to the area. With
// unchanged measures the differences are zero, so running it again does no harm. RoofTable must
// stand on the selected item's row.
void TRoofingScreen::RecalcRoofSection()
{
    QTreeWidgetItem *item = RList->currentItem();
    if (!item || item == RootItem() || RoofTable->isEmpty())
        return;
    auto m = [this](const char *name) { return RoofTable->fieldByName(QLatin1String(name))->asFloat(); };
    double squares = 0, wall = 0;
    ComputeRoofSection(RoofTable->fieldByName(QStringLiteral("SectionType"))->asInteger(), m("M1"), m("M2"), m("M3"),
                       m("M4"), squares, wall);
    // The old values have to be taken before they are overwritten: going from 2 to 2.5 squares
    // adds 0.5 to the area.
    const double squares0 = m("RoofingSquares");
    const double wall0 = m("WallSQFT");
    if (!IsInEditMode(RoofTable))
        AbortIfFailed(SafeEdit(RoofTable, kMsgId));
    RoofTable->fieldByName(QStringLiteral("RoofingSquares"))->setAsFloat(squares);
    addToArea("RoofingSquares", squares - squares0);
    RoofTable->fieldByName(QStringLiteral("WallSQFT"))->setAsFloat(wall);
    addToArea("WallSQFT", wall - wall0);
    ShowTotalSquares();
}

void TRoofingScreen::MagicMeasureDBEdit1Exit()
{
    RecalcRoofSection();
    // The caption includes the measures, so it is rebuilt from the row after each one is left.
    if (QTreeWidgetItem *item = RList->currentItem(); item && item != RootItem())
        item->setText(0, RoofSectionCaption(RoofTable));
}

void TRoofingScreen::ENameKeyUp(int key)
{
    QTreeWidgetItem *item = RList->currentItem();
    if (!item)
        return;
    if (item == RootItem()) {
        // For the root only the outline text follows the typing here; nothing is written to the
        // area's record at this point.
        item->setText(0, EName->text());
        return;
    }
    if (key == Qt::Key_Space)
        return;
    // The caption is built from the record and not from the edit, so the typed name has to be in
    // the record first.
    m_nameLink->updateRecord();
    item->setText(0, RoofSectionCaption(RoofTable));
}

// Choosing Cut-up Hip, index 4, sets the waste to 20. User defined gives -1 and keeps the present
// waste.
void TRoofingScreen::CB_RoofTypeChange()
{
    const double waste = RoofTypeWaste(CB_RoofType->currentIndex());
    if (waste >= 0 && AreaTable) {
        if (!IsInEditMode(AreaTable))
            AbortIfFailed(SafeEdit(AreaTable, kMsgId));
        AreaTable->fieldByName(QStringLiteral("RoofingWaste"))->setAsFloat(waste);
    }
    ShowTotalSquares();
}

void TRoofingScreen::MagicCaptionedDBEdit14Exit()
{
    ShowTotalSquares();
}

// Posts the last section edited and stores the roof type, which lives in the settings data under
// the estimate and area, not in a table. The area's row is not posted here. In read-only mode
// nothing is written.
void TRoofingScreen::FormClose()
{
    if (ReadOnly)
        return;
    AbortIfFailed(SafePost(RoofTable, kMsgId));
    if (!IniDataWriteInteger(folder(), QStringLiteral("RoofType"), RoofTypeItem(estimateId(), areaId()),
                             CB_RoofType->currentIndex()))
        orv::SilentAbort();
}

void TRoofingScreen::BB_HelpClick()
{
    int topic = kDefaultHelpTopic;
    // If the lookup fails, the default topic set above remains and help still opens.
    orv::IgnoringFailures([&] { topic = GetHelpTopic(QStringLiteral("Roof Dim Calculator")); });
    ShowHelpTopic(topic);
}
