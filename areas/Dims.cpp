/*
 * Runs the dialog in which an area's dimensions are entered as a tree: the main area, the offsets
 * under it, and the closets, doors, windows and other pieces they hold. FormShow builds the tree
 * from the area's Roofs.db rows, RListClick puts the selected item's row into edit for the entry
 * boxes, and leaving a box calls recompute. Totals run upward: the component's own measures first,
 * then the offsets, then the main area. FormClose copies the result into AreaTable, and
 * FormDestroy writes the tree order back to the rows. The handlers share m_busy, which mutes
 * signals while code changes the controls.
 */
#include "areas/Dims.h"

#include "appcore/AppException.h"
#include "appcore/Edition.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using orv::controls::TXXAbstractControl;
using orv::db::Field;

namespace {

constexpr int kMsgId = 999;
// The counter that hands out Sequence numbers, for the first main area row as well as for added
// components. Sequence is what ties a tree item to its row, so both places must draw from the same
// counter.
constexpr int kSectionCounter = 5;

// What the screen needs to know about a component type. `page` is the index in Notebook1 once
// buildPages has sorted it; `pageCaption` is also the page widget's object name and the prefix of
// its entry boxes' names.
struct SectionInfo {
    int type;
    int page;
    const char *pageCaption;
    const char *sectionCaption;
    const char *defaultName;
    const char *picture;
};

// A row's index here is also its index in m_pictures, so the two must keep the same order and
// size. The page numbers have to run from 0 without gaps, because RListClick uses them directly as
// notebook indexes.
constexpr SectionInfo kSections[] = {
    {stMainArea, 7, "MainArea", "Main Area Dimensions", "", "AC_Square2.bmp"},
    {stOffset, 0, "Offset", "Offset", "Offset", "AC_Offset.bmp"},
    {stCloset, 1, "Closet", "Closet", "Closet", "AC_Closet2.bmp"},
    {stWindow, 2, "Window", "Window", "Window", "AC_Window2.bmp"},
    {stDoor, 3, "Door", "Door", "Door", "AC_Doorshut2.bmp"},
    {stOpening, 4, "Opening", "Opening", "Opening", "AC_Opening2.bmp"},
    {stWing, 5, "Wing", "Wing / Column", "Wing / Column", "AC_Wing2.bmp"},
    {stCustom, 6, "Custom", "User Adjustment", "User Adjustment", "AC_Custom.bmp"},
};

// Returns a pointer into kSections itself, not a copy: callers subtract kSections from it to get
// the index of the picture. Null for a type that is not listed.
const SectionInfo *sectionInfo(int type)
{
    for (const SectionInfo &s : kSections)
        if (s.type == type)
            return &s;
    return nullptr;
}

// Folds a component into a total for the measures named.
void fold(TDimData &total, const TDimData &x, std::initializer_list<int> measures)
{
    // Minus is what the piece takes away from its surroundings, so the total gets the net change.
    // A closet with 13 ft of its own lower perimeter and a 3 ft opening in the room's wall adds 13
    // - 3 = 10.
    for (const int m : measures)
        total.Plus[size_t(m)] += x.Plus[size_t(m)] - x.Minus[size_t(m)];
}

constexpr std::initializer_list<int> kAll = {dmLowerPerimeter, dmUpperPerimeter, dmFloor, dmWall, dmCeiling};

// Folds a closet, window, opening, door or wing into the total of the area or offset it
// stands in, each for the measures it changes; false for any other type.
bool foldPiece(TDimData &total, const TDimData &c)
{
    // Offsets and user adjustments give false on purpose: an offset belongs only under the main
    // area, and adjustments are added after everything else, so each caller handles those types
    // itself.
    switch (c.SectionType) {
    case stCloset: fold(total, c, kAll); return true;
    case stWindow:
    case stOpening: fold(total, c, {dmLowerPerimeter, dmUpperPerimeter, dmWall}); return true;
    case stDoor: fold(total, c, {dmLowerPerimeter, dmWall}); return true;
    case stWing: fold(total, c, {dmLowerPerimeter, dmWall, dmFloor}); return true;
    default: return false;
    }
}

// The sloped length of a vaulted ceiling; the length itself when not vaulted.
double slopedLength(bool vaulted, double L, double H, double VH, double P)
{
    if (!vaulted)
        return L;
    // Each side of the peak is the hypotenuse over its run and the rise R. With L 8, H 8, VH 11
    // and P 4, both sides are sqrt(16 + 9) = 5, so the ceiling is 10 long instead of 8.
    const double R = VH - H;
    // A peak right at an end wall leaves no slope on that side. Without the test the formula would
    // count the bare rise, a piece of vertical wall, as ceiling.
    const double a = P == 0 ? 0 : std::sqrt(P * P + R * R);
    const double b = P == L ? 0 : std::sqrt((L - P) * (L - P) + R * R);
    return a + b;
}

// The topic is preset to the default, so a lookup that fails leaves a usable help topic and does
// not stop the screen from opening.
int helpTopic(const char *screen)
{
    int topic = kDefaultHelpTopic;
    orv::IgnoringFailures([&] { topic = GetHelpTopic(QLatin1String(screen)); });
    return topic;
}

} // namespace

// The name a new component gets, both in its row's Description and in the tree. A type missing
// from kSections gives an empty string.
QString DimSectionName(int sectionType)
{
    const SectionInfo *s = sectionInfo(sectionType);
    return s ? QLatin1String(s->defaultName) : QString();
}

// Two level ends of width W and two long sides that follow the slope. For L 8, W 10, H 8, VH 11, P
// 4 this is 2 * (10 + 10) = 40, against 36 for the flat room.
double CalcUpperPerimeter(bool vaulted, double L, double W, double H, double VH, double P)
{
    return 2 * (W + slopedLength(vaulted, L, H, VH, P));
}

// The slope runs along the length only, so the width stays constant and multiplies the sloped
// length: 10 * 10 = 100 in the same example, against a floor of 80.
double CalcCeilingSqFt(bool vaulted, double L, double W, double H, double VH, double P)
{
    return W * slopedLength(vaulted, L, H, VH, P);
}

// Wall area of the bare room, before any openings. H is the height at the end walls and VH the
// height at the peak, which lies P along the length; both are ignored when the room is not
// vaulted.
double CalcWallSqFt(bool vaulted, double L, double W, double H, double VH, double P)
{
    if (!vaulted)
        return (W + W + L + L) * H;
    // An end wall is as high as the peak only when the peak stands right over it; otherwise it has
    // the plain height H.
    const double e0 = P == 0 ? W * VH : W * H;
    const double eL = P == L ? W * VH : W * H;
    // Each long wall is a rectangle with a triangle on top, and the triangle's area is the same
    // wherever the peak lies. L 8, W 10, H 8, VH 11, P 4 gives 80 + 80 + 2 * (64 + 12) = 312;
    // moving the peak to P 0 makes the first end 110 and the total 342.
    return e0 + eL + 2 * (L * H + L * std::fabs(VH - H) / 2);
}

// ------------------------------------------------------------------ the screen

TAreaDimsScreen::TAreaDimsScreen(QWidget *owner) : TFormDialog(owner)
{
    setObjectName(QStringLiteral("AreaDimsScreen"));
    setWindowTitle(QStringLiteral("Area Component Entry"));
    // Held until the constructor ends, so that filling the combo and linking the boxes does not
    // run the selection and name handlers against a tree that is still empty.
    m_busy = true;
    const bool contractor = CurrentEdition() == Edition::Contractor;

    RoofTable = new orv::db::Table(this);
    RoofTable->setObjectName(QStringLiteral("RoofTable"));
    // Two sources feed the controls: RoofSource carries the selected component's row,
    // LocalAreaSource the area's own row. The second gets its table further down, after the
    // controls are linked to it.
    RoofSource = new orv::dataui::DataSource(RoofTable, this);
    LocalAreaSource = new orv::dataui::DataSource(this);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);
    RList = new QTreeWidget(this);
    RList->setObjectName(QStringLiteral("RList"));
    RList->setHeaderHidden(true);
    RList->setIconSize(QSize(16, 16));
    RList->setIndentation(16);
    left->addWidget(RList, 1);
    auto *buttons = new QGridLayout;
    left->addLayout(buttons);
    auto button = [&](const char *name, const char *caption, const char *hint, int row, int column) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        buttons->addWidget(b, row, column);
        return b;
    };
    BBOffset = button("BBOffset", "Offset", "Add Offset to Area", 0, 0);
    BBCloset = button("BBCloset", "Closet", "Add Closet to Area/Offset", 0, 1);
    BBWindow = button("BBWindow", " Window", contractor ? "Subtract Window Opening from Total Wall Area"
                                                        : "Add Window to Area/Offset", 0, 2);
    BBDoor = button("BBDoor", "Door", contractor ? "Subtract Door Opening from Total Wall Area" : "Add Door to Area/Offset",
                    0, 3);
    BBOpening = button("BBOpening", "Opening",
                       contractor ? "Subtract Wall Opening from Total Wall Area"
                                  : "Subtract Door (or Window) Opening from Area/Offset",
                       1, 0);
    BBWing = button("BBWing", " Wing", "Add Wing  Wall to Area/Offset", 1, 1);
    BBCustom = button("BBCustom", "Custom", "Add CUSTOM area component to Area", 1, 2);
    BitBtn1 = button("BitBtn1", "Delete", "Delete Area Component", 1, 3);
    BBExit = button("BBExit", "Done", "Exit Area Component Entry Screen", 2, 0);
    HelpBtn = button("HelpBtn", "Help", "Help On Area Component Entry Screen", 2, 1);
    // Offsets and adjustments go straight under the main area through BBSquareClick; the other
    // types go through BBPgramClick, which picks the parent from the selection.
    connect(BBOffset, &QPushButton::clicked, this, [this] { BBSquareClick(stOffset); });
    connect(BBCustom, &QPushButton::clicked, this, [this] { BBSquareClick(stCustom); });
    connect(BBCloset, &QPushButton::clicked, this, [this] { BBPgramClick(stCloset); });
    connect(BBWindow, &QPushButton::clicked, this, [this] { BBPgramClick(stWindow); });
    connect(BBDoor, &QPushButton::clicked, this, [this] { BBPgramClick(stDoor); });
    connect(BBOpening, &QPushButton::clicked, this, [this] { BBPgramClick(stOpening); });
    connect(BBWing, &QPushButton::clicked, this, [this] { BBPgramClick(stWing); });
    connect(BitBtn1, &QPushButton::clicked, this, &TAreaDimsScreen::BitBtn1Click);
    connect(BBExit, &QPushButton::clicked, this, &TAreaDimsScreen::BBExitClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TAreaDimsScreen::HelpBtnClick);
    // The signal also comes when code changes the current item. Places that do so while rows or
    // items are half changed set m_busy first and call RListClick themselves afterwards.
    connect(RList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_busy)
            RListClick();
    });

    auto *right = new QVBoxLayout;
    main->addLayout(right, 2);
    EntryPanel = new QWidget(this);
    EntryPanel->setObjectName(QStringLiteral("EntryPanel"));
    auto *entry = new QVBoxLayout(EntryPanel);
    right->addWidget(EntryPanel);
    SectionCaption = new QLabel(EntryPanel);
    SectionCaption->setObjectName(QStringLiteral("SectionCaption"));
    entry->addWidget(SectionCaption);
    auto *names = new QFormLayout;
    entry->addLayout(names);
    SNSquare = new QLineEdit(EntryPanel);
    SNSquare->setObjectName(QStringLiteral("SNSquare"));
    // The same 40 characters that the code keeps when it writes the area's name into the main
    // area's Description.
    SNSquare->setMaxLength(40);
    orv::dataui::linkLineEdit(SNSquare, RoofSource, QStringLiteral("Description"));
    // The text also changes when the link loads another row, so the handler has to tell typing
    // from loading by m_busy.
    connect(SNSquare, &QLineEdit::textChanged, this, [this] { SNSquareExit(); });
    LUName = new QComboBox(EntryPanel);
    LUName->setObjectName(QStringLiteral("LUName"));
    LUName->setEditable(true);
    LUName->lineEdit()->setMaxLength(40);
    // The room name is the area's own name: the tree, the scope sheet and the report read it.
    orv::dataui::linkComboBox(LUName, LocalAreaSource, QStringLiteral("Description"));
    names->addRow(QStringLiteral("Description"), SNSquare);
    names->addRow(QStringLiteral("Room Name"), LUName);
    connect(LUName, &QComboBox::editTextChanged, this, [this] { LUNameChange(); });
    connect(LUName->lineEdit(), &QLineEdit::editingFinished, this, &TAreaDimsScreen::LUNameExit);
    Notebook1 = new QStackedWidget(EntryPanel);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    entry->addWidget(Notebook1);
    // Has to come before the edition's captions are set below: it creates LVHeight, LVlocation and
    // EVault.
    buildPages();
    CBBasement = new QCheckBox(QStringLiteral("Basement Level"), EntryPanel);
    CBBasement->setObjectName(QStringLiteral("CBBasement"));
    orv::dataui::linkCheckBox(CBBasement, LocalAreaSource, QStringLiteral("IsBasement"));
    CBElevated = new QCheckBox(QStringLiteral("Floor Level  Below B.F.E."), EntryPanel);
    CBElevated->setObjectName(QStringLiteral("CBElevated"));
    orv::dataui::linkCheckBox(CBElevated, LocalAreaSource, QStringLiteral("IsElevated"));
    entry->addWidget(CBBasement);
    entry->addWidget(CBElevated);

    RecapPanel = new QGroupBox(QStringLiteral("Area Quantities Recap"), this);
    RecapPanel->setObjectName(QStringLiteral("RecapPanel"));
    auto *recap = new QGridLayout(RecapPanel);
    RecapComponentName = new QLabel(RecapPanel);
    RecapComponentName->setObjectName(QStringLiteral("RecapComponentName"));
    recap->addWidget(RecapComponentName, 0, 2);
    const char *captions[] = {"Lower Perimeter", "Upper Perimeter", "Floor SQFT", " Wall SQFT", "Ceiling SQFT"};
    const char *totalNames[] = {"L Perimeter", "U Perimeter", "Floor SQFT", "Wall SQFT", "Ceiling SQFT"};
    // Row m of the recap shows measure m of TDimData, so both caption lists must follow the order
    // of the dm constants.
    for (int m = 0; m < 5; ++m) {
        recap->addWidget(new QLabel(QLatin1String(captions[m]), RecapPanel), m + 1, 0);
        RecapTotals[size_t(m)] = new QLabel(RecapPanel);
        RecapTotals[size_t(m)]->setObjectName(QLatin1String(totalNames[m]));
        RecapTotals[size_t(m)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        recap->addWidget(RecapTotals[size_t(m)], m + 1, 1);
        RecapComponent[size_t(m)] = new QLabel(RecapPanel);
        RecapComponent[size_t(m)]->setObjectName(QStringLiteral("Component") + QString::number(m + 1));
        RecapComponent[size_t(m)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        recap->addWidget(RecapComponent[size_t(m)], m + 1, 2);
    }
    right->addWidget(RecapPanel);
    ReadOnlyNote = new QLabel(QStringLiteral("This screen allows you to view this area's components/dimensions. To edit any "
                                             "of these values, go to the Scope of Damages screen and select the DIMS button."),
                              this);
    ReadOnlyNote->setObjectName(QStringLiteral("ReadOnlyNote"));
    ReadOnlyNote->setWordWrap(true);
    ReadOnlyNote->hide();
    right->addWidget(ReadOnlyNote);
    right->addStretch(1);

    // FormCreate.
    const bool floodBoxes = !contractor && IsNotContentsEstimate() && IsFloodPolicy();
    CBBasement->setVisible(floodBoxes);
    CBElevated->setVisible(floodBoxes);
    if (contractor) {
        LVHeight->setText(QStringLiteral("Max. Vault Height"));
        LVlocation->setText(QStringLiteral("Peak Loc. (Length Wall)"));
        EVault->setText(QStringLiteral("Vaulted Ceiling"));
    }
    // Loaded in the order of kSections, because the tree items find their picture by the index of
    // their type in that table.
    for (size_t i = 0; i < std::size(kSections); ++i) {
        const QString file = ResolvePath(GraphicsDir, QLatin1String(kSections[i].picture));
        m_pictures[i] = QPixmap(file); // a missing picture stays blank
    }
    // The component rows are read from the same database as the area's row.
    if (AreaTable) {
        RoofTable->setDatabaseName(AreaTable->databaseName());
        RoofTable->setTableName(QStringLiteral("Roofs.db"));
    }
    AbortIfFailed(SafeOpen(RoofTable, 2432));
    LocalAreaSource->setDataSet(AreaTable);
    LoadRoomNames();
    if (contractor) {
        // This edition names the area on the area tree screen: the combo only carries the
        // area's name into the main-area row, and neither it nor its caption is shown.
        names->setRowVisible(LUName, false);
        if (AreaTable && AreaTable->active())
            LUName->setEditText(AreaTable->fieldByName(QStringLiteral("Description"))->asString());
    }
    // Kept as a property so that HelpBtnClick can open the topic chosen for this edition.
    setProperty("HelpContext", helpTopic(contractor ? "Area Component Entry Cont" : "Area Component Entry KVW"));
    m_busy = false;
    // A caller that wants the view-only form sets this after construction and before FormShow,
    // which adapts the controls to it.
    ReadOnlyView = false;
}

TAreaDimsScreen::~TAreaDimsScreen()
{
    // Writes the tree order back and closes the table while both still exist. Failures are
    // swallowed because an exception must not leave a destructor.
    orv::IgnoringFailures([this] { FormDestroy(); });
    // The room-name combo follows the area's data source, which goes before the combo
    // does: the name it then shows is no change of the screen that is gone.
    LUName->blockSignals(true);
}

void TAreaDimsScreen::buildPages()
{
    // One entry box: its caption, the row's field and its kind. `number` picks a plain numeric
    // box, for quantities and square feet; the others are measurement boxes in English units.
    struct Edit {
        const char *label;
        const char *field;
        bool number;
    };
    struct Page {
        int type;
        std::vector<Edit> edits;
    };
    // M1 to M5 mean something different for each type, and this table fixes what the user enters
    // in them. ComputeComponent reads the fields with the same meanings, so a change here needs
    // the matching change there: M1 is a window's quantity but an opening's length.
    const Page pages[] = {
        {stOffset, {{"Depth", "M1", false}, {"Width", "M2", false}, {"Height", "M3", false}}},
        {stCloset,
         {{"Depth", "M1", false}, {"Width", "M2", false}, {"Height", "M3", false}, {"Width of Opening", "M4", false},
          {"Height of Opening", "M5", false}}},
        {stWindow, {{"Quantity", "M1", true}, {"Width", "M2", false}, {"Height", "M3", false}, {"Sill Height", "M4", false}}},
        {stDoor, {{"Quantity", "M1", true}, {"Width", "M2", false}, {"Height", "M3", false}}},
        {stOpening, {{"Length", "M1", false}, {"Height", "M2", false}}},
        {stWing,
         {{"Length", "M1", false}, {"Height", "M2", false}, {"Width", "M3", false}, {"Distance From Wall", "M4", false}}},
        {stCustom,
         {{"Floor SQFT", "M1", true}, {"Wall SQFT", "M2", true}, {"Ceiling SQFT", "M3", true},
          {"Lower Perimeter", "M4", true}, {"Upper Perimeter", "M5", true}}},
        {stMainArea,
         {{"Length", "M1", false}, {"Width", "M2", false}, {"Height", "M3", false}, {"V/C Height", "M4", false},
          {"Peak Loc. (along length)", "M5", false}}},
    };
    const int calcTopic = helpTopic("VZCalc Help");
    for (const Page &page : pages) {
        // Used without a null test, so a type added to `pages` must have its entry in kSections
        // too.
        const SectionInfo *info = sectionInfo(page.type);
        auto *w = new QWidget(Notebook1);
        w->setObjectName(QLatin1String(info->pageCaption));
        auto *form = new QFormLayout(w);
        for (const Edit &e : page.edits) {
            // Gives names such as Closet_M4. The vault height and peak boxes of the main area are
            // renamed below.
            const QString name = QLatin1String(info->pageCaption) + QLatin1Char('_') + QLatin1String(e.field);
            auto *label = new QLabel(QLatin1String(e.label), w);
            TXXAbstractControl *control = nullptr;
            if (e.number) {
                auto *n = new TXXNumericDBEdit(w);
                n->SetHelpContext(calcTopic);
                control = n;
            } else {
                auto *m = new TXXMeasureDBEdit(w);
                m->SetDisplayUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
                m->SetStoredUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
                m->SetAutoDisplayUnits(false);
                control = m;
            }
            control->setObjectName(name);
            control->SetDataSource(RoofSource);
            control->SetDataField(QLatin1String(e.field));
            form->addRow(label, control);
            // Collected so that FormShow can grey all the boxes in the view-only form.
            m_entryBoxes << control;
            // The peak location gets its own exit handler, since it is checked against the length
            // before the totals are rebuilt.
            const bool peak = page.type == stMainArea && QLatin1String(e.field) == QLatin1String("M5");
            connect(control, &TXXAbstractControl::OnExit, this,
                    peak ? &TAreaDimsScreen::EVlocationExit : &TAreaDimsScreen::MagicMeasureDBEdit1Exit);
            if (page.type == stMainArea && QLatin1String(e.field) == QLatin1String("M4")) {
                LVHeight = label;
                EVHeight = static_cast<TXXMeasureDBEdit *>(control);
                EVHeight->setObjectName(QStringLiteral("EVHeight"));
            }
            if (peak) {
                LVlocation = label;
                EVlocation = static_cast<TXXMeasureDBEdit *>(control);
                EVlocation->setObjectName(QStringLiteral("EVlocation"));
            }
        }
        if (page.type == stCustom)
            form->addRow(new QLabel(QStringLiteral("0.0 = No Adjustment"), w));
        if (page.type == stMainArea) {
            EVault = new QCheckBox(QStringLiteral("Area Is Vaulted"), w);
            EVault->setObjectName(QStringLiteral("EVault"));
            form->addRow(EVault);
            // `clicked` comes only from the user, not from setChecked, so RListClick can show a
            // row's state without writing it back.
            connect(EVault, &QCheckBox::clicked, this, &TAreaDimsScreen::EVaultClick);
        }
        Notebook1->insertWidget(info->page, w);
    }
    // Pages in the notebook's order (inserted out of order above).
    for (const SectionInfo &s : kSections) {
        // removeWidget only takes the page out of the stack; the widget stays a child of Notebook1
        // and goes back in at its place.
        QWidget *w = Notebook1->findChild<QWidget *>(QLatin1String(s.pageCaption), Qt::FindDirectChildrenOnly);
        Notebook1->removeWidget(w);
        // The main area comes first in kSections with page 7, while only seven pages are left in
        // the stack, so it goes to the end. The others then go in at 0, 1, 2 and so on before it,
        // and each ends at its own page number.
        Notebook1->insertWidget(std::min(s.page, Notebook1->count()), w);
    }
}

// The number that the component rows carry in their Area field; 0 when there is no area table.
int TAreaDimsScreen::areaId() const
{
    return AreaTable ? AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0;
}

// Counts the items at all depths, so the positions used on this screen run from 1 to this number.
int TAreaDimsScreen::ItemCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(RList); *it; ++it)
        ++n;
    return n;
}

// Positions count from 1 down the tree, a parent before its children and an item's whole branch
// before its next sibling. The main area is therefore 1, and 0 or a number past the end gives
// null. OrderID and ParentID in the rows use the same numbering.
TDimItem *TAreaDimsScreen::ItemAt(int position) const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(RList); *it; ++it)
        if (++n == position)
            return static_cast<TDimItem *>(*it);
    return nullptr;
}

// The reverse of ItemAt. Null, or an item that is not in the tree, gives 0, which
// RefreshDimsDatabase stores as the ParentID of a top-level row.
int TAreaDimsScreen::PositionOf(const QTreeWidgetItem *item) const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(RList); *it; ++it) {
        ++n;
        if (*it == item)
            return n;
    }
    return 0;
}

TDimItem *TAreaDimsScreen::SelectedItem() const
{
    return static_cast<TDimItem *>(RList->currentItem());
}

// Changing the current item also runs RListClick through the tree's signal, unless m_busy is set.
void TAreaDimsScreen::Select(int position)
{
    RList->setCurrentItem(ItemAt(position));
}

// Moves the table to the component's row. The key lookup goes by the index in force, so ByOrder
// may be set only while UpdateOutline reads the rows. Pending edits should be posted before the
// table moves.
bool TAreaDimsScreen::locateRow(int sequence)
{
    return RoofTable->active() && RoofTable->findKey({sequence});
}

// ---- the measure computation

void TAreaDimsScreen::ComputeComponent(TDimData &r, int sequence, int sectionType)
{
    r.Sequence = sequence;
    r.SectionType = sectionType;
    // The measures are rebuilt from the table's current row, so the caller must have put the table
    // on the row of this component. Both arrays start at zero, and the cases below fill in only
    // the measures they change.
    r.Plus.fill(0);
    r.Minus.fill(0);
    auto m = [this](const char *name) { return RoofTable->fieldByName(QLatin1String(name))->asFloat(); };
    r.M1 = m("M1");
    r.M2 = m("M2");
    r.M3 = m("M3");
    r.M4 = m("M4");
    r.M5 = m("M5");
    r.M6 = m("M6");
    r.IsVaulted = RoofTable->fieldByName(QStringLiteral("IsVaulted"))->asBoolean();
    auto &P = r.Plus;
    auto &N = r.Minus;
    switch (sectionType) {
    case stCloset:
        // The closet's inside walls less its opening; the room's wall loses the same opening
        // through Minus. Depth 2, width 6, height 8 and an opening of 3 by 7 give a wall of 2 *
        // (48 + 16) - 21 = 107, and with 21 off the room's wall the net gain is 86.
        P[dmLowerPerimeter] = 2 * (r.M1 + r.M2) - r.M4;
        P[dmFloor] = r.M1 * r.M2;
        P[dmWall] = 2 * (r.M2 * r.M3 + r.M1 * r.M3) - r.M4 * r.M5;
        P[dmCeiling] = r.M1 * r.M2;
        N[dmLowerPerimeter] = r.M4;
        N[dmWall] = r.M4 * r.M5;
        break;
    case stWindow:
        // M4 is the sill height: only a window that reaches the floor interrupts the lower
        // perimeter. Two windows 3 wide and 4 high take 24 off the wall, and with a sill of 0 also
        // 6 off the lower perimeter.
        if (r.M4 == 0)
            N[dmLowerPerimeter] = r.M1 * r.M2;
        N[dmWall] = r.M2 * r.M3 * r.M1;
        break;
    case stDoor:
        // M1 is the number of doors and M2 the width of one, so two 3 ft doors take 6 ft off the
        // lower perimeter.
        N[dmLowerPerimeter] = r.M1 * r.M2;
        N[dmWall] = r.M1 * r.M2 * r.M3;
        break;
    case stOpening:
        // An opening has no quantity: M1 is its length and M2 its height.
        N[dmLowerPerimeter] = r.M1;
        N[dmWall] = r.M1 * r.M2;
        break;
    case stWing:
        // M4 is the distance from the wall. A wing that stands free shows all four sides; one that
        // touches the wall counts its two long sides. Length 4, width 1 and height 8 give a
        // perimeter of 10 and a wall of 80 when free, 8 and 64 when attached. The floor loses 4 in
        // both cases.
        if (r.M4 > 0) {
            P[dmLowerPerimeter] = 2 * (r.M1 + r.M3);
            P[dmWall] = 2 * (r.M1 * r.M2 + r.M3 * r.M2);
        } else {
            P[dmLowerPerimeter] = 2 * r.M1;
            P[dmWall] = 2 * r.M1 * r.M2;
        }
        N[dmFloor] = r.M1 * r.M3;
        break;
    case stCustom:
        // The user enters the five amounts directly. They go into Plus with their sign, so a
        // negative entry lowers the total.
        P[dmFloor] = r.M1;
        P[dmWall] = r.M2;
        P[dmCeiling] = r.M3;
        P[dmLowerPerimeter] = r.M4;
        P[dmUpperPerimeter] = r.M5;
        break;
    default:
        break; // the main area and offsets are totalled with their components
    }
}

void TAreaDimsScreen::TotalOffset(TDimData &r, int position)
{
    // The main area's height decides how the wall between the two is counted. Without a main item
    // it is taken as 0.
    const TDimItem *mainItem = ItemAt(1);
    const double H = mainItem ? mainItem->Data()->M3 : 0;
    const double D = r.M1, B = r.M2, h = r.M3;
    auto &P = r.Plus;
    auto &N = r.Minus;
    P.fill(0);
    N.fill(0);
    // An offset has three walls of its own, and its open side of width B replaces a stretch of the
    // main area's wall. Depth 4 and width 10 give 18 of lower perimeter against 10 taken away, so
    // the area gains 8.
    P[dmLowerPerimeter] = 2 * D + B;
    P[dmFloor] = P[dmCeiling] = D * B;
    N[dmLowerPerimeter] = B;
    // Compared with a tolerance, since heights that are meant to be equal can differ in the last
    // digits of a double.
    if (FloatsEqual(h, H, 0.0001)) {
        P[dmUpperPerimeter] = P[dmLowerPerimeter];
        N[dmUpperPerimeter] = B;
        P[dmWall] = P[dmLowerPerimeter] * h;
        N[dmWall] = B * h;
    } else if (h > H) {
        // Above the main area's ceiling the open side has a strip of wall, which adds B to the
        // upper perimeter and (h - H) * B to the wall. With depth 4, width 10, h 10 and H 8, the
        // wall is 180 + 20 less the 10 * 8 opening, a net 120.
        P[dmUpperPerimeter] = P[dmLowerPerimeter] + B;
        N[dmUpperPerimeter] = B;
        P[dmWall] = P[dmLowerPerimeter] * h + (h - H) * B;
        N[dmWall] = B * H;
    } else {
        P[dmUpperPerimeter] = P[dmLowerPerimeter];
        // A lower offset leaves the main area's wall standing above its opening, so the upper
        // perimeter there loses nothing; only B * h of wall is gone.
        N[dmUpperPerimeter] = 0;
        P[dmWall] = P[dmLowerPerimeter] * h;
        N[dmWall] = B * h;
    }
    const TDimItem *item = ItemAt(position);
    if (!item)
        return;
    // The pieces are folded into the offset's own Plus, from where they reach the main area with
    // it. Their measures must therefore be computed before this runs.
    for (int i = 0; i < item->childCount(); ++i) {
        const TDimData &c = *static_cast<const TDimItem *>(item->child(i))->Data();
        if (foldPiece(r, c))
            continue;
        // These types have no place under an offset. They are reported and left out of the total.
        switch (c.SectionType) {
        case stMainArea: DebugError(QStringLiteral("Main Area Under Offset - Call ORVANE")); break;
        case stOffset: DebugError(QStringLiteral("Offset Under Offset - Call ORVANE")); break;
        case stCustom: DebugError(QStringLiteral("Override Under Offset - Call ORVANE")); break;
        default: break;
        }
    }
}

void TAreaDimsScreen::TotalMainArea(TDimData &r)
{
    const double L = r.M1, W = r.M2, H = r.M3, VH = r.M4, Pk = r.M5;
    auto &P = r.Plus;
    // Minus is cleared and the five measures are assigned anew below, so calling this again starts
    // from the bare room and does not add the pieces twice.
    r.Minus.fill(0);
    P[dmLowerPerimeter] = 2 * (L + W);
    P[dmUpperPerimeter] = CalcUpperPerimeter(r.IsVaulted, L, W, H, VH, Pk);
    P[dmFloor] = L * W;
    P[dmWall] = CalcWallSqFt(r.IsVaulted, L, W, H, VH, Pk);
    P[dmCeiling] = CalcCeilingSqFt(r.IsVaulted, L, W, H, VH, Pk);
    const int count = ItemCount();
    bool custom = false;
    for (int n = 2; n <= count; ++n) {
        const TDimItem *item = ItemAt(n);
        // Pieces inside an offset are already in that offset's total; taking them here as well
        // would count them twice. This is why the offsets must be totalled before the main area.
        if (!item->parent() || item->parent()->parent())
            continue; // level 2 only
        const TDimData &c = *item->Data();
        if (foldPiece(r, c))
            continue;
        switch (c.SectionType) {
        case stOffset: fold(r, c, kAll); break;
        case stMainArea: DebugError(QStringLiteral("Main Area Under Main Area - Call ORVANE")); break;
        case stCustom: custom = true; break;
        default: break;
        }
    }
    if (!custom)
        return;
    // The adjustments come last, on top of the finished total, and are looked for in the whole
    // tree. An adjustment of -20 to the floor turns 300 into 280.
    for (int n = 2; n <= count; ++n) {
        const TDimData &c = *ItemAt(n)->Data();
        if (c.SectionType != stCustom)
            continue;
        for (size_t m = 0; m < 5; ++m)
            if (c.Plus[m] != 0)
                P[m] += c.Plus[m];
    }
}

// Has to run after the components' measures are computed and before TotalMainArea, which takes the
// offsets' totals as they stand.
void TAreaDimsScreen::totalAllOffsets()
{
    const int count = ItemCount();
    for (int n = 1; n <= count; ++n) {
        TDimItem *item = ItemAt(n);
        if (item->Data()->SectionType == stOffset)
            TotalOffset(*item->Data(), n);
    }
}

// Called when a dimension has changed. It rereads only the selected component, relying on
// RListClick having left the table on that item's row, then rebuilds the totals from the offsets
// up.
void TAreaDimsScreen::recompute()
{
    TDimItem *selected = SelectedItem();
    // Without a row to read, the item keeps its earlier figures. For an offset or the main area
    // this call loads only the dimensions and zeroes the measures, which the steps below then fill
    // in.
    if (selected && RoofTable->active() && !RoofTable->isEmpty())
        ComputeComponent(*selected->Data(), selected->Data()->Sequence, selected->Data()->SectionType);
    totalAllOffsets();
    if (TDimItem *mainItem = ItemAt(1))
        TotalMainArea(*mainItem->Data());
    ShowQuantitiesRecap();
}

void TAreaDimsScreen::ShowQuantitiesRecap()
{
    const TDimItem *mainItem = ItemAt(1);
    if (!mainItem)
        return;
    for (size_t m = 0; m < 5; ++m)
        RecapTotals[m]->setText(FloatToText(1, 2, mainItem->Data()->Plus[m]));
    const TDimItem *selected = SelectedItem();
    // With the main area selected the second column would only repeat the totals, so it is hidden.
    const bool column = selected && selected != mainItem;
    RecapComponentName->setVisible(column);
    for (QLabel *l : RecapComponent)
        l->setVisible(column);
    if (!column)
        return;
    RecapComponentName->setText(selected->text(0));
    const TDimData &c = *selected->Data();
    for (size_t m = 0; m < 5; ++m) {
        double v;
        // An adjustment is shown with the sign it was entered with. Other types show what they add
        // or, when they add nothing, what they take away as a negative: a closet shows 13, a
        // window -24. The figure is the component's own, not the net change of the total.
        if (c.SectionType == stCustom)
            v = c.Plus[m];
        else
            v = c.Plus[m] > 0 ? c.Plus[m] : -c.Minus[m];
        RecapComponent[m]->setText(FloatToText(1, 2, v));
    }
}

// ---- the tree and its rows

void TAreaDimsScreen::UpdateOutline(int id)
{
    // Clearing and refilling the tree changes its current item; RListClick must not run for rows
    // that are still being read.
    const BusyScope busy(m_busy);
    RList->clear();
    RoofTable->setFilter(QStringLiteral("Area = ") + QString::number(id));
    RoofTable->setFiltered(true);
    RoofTable->first();
    // The rows must arrive in tree order, parents first, because ParentID is looked up among the
    // items already added.
    AbortIfFailed(SafeSetIndex(RoofTable, QStringLiteral("ByOrder"), kMsgId));
    const QString areaName = AreaTable ? AreaTable->fieldByName(QStringLiteral("Description"))->asString() : QString();
    // Reads the measures from the table's current row, so it has to be called while the table
    // stands on the row of `sequence`.
    auto makeItem = [this](int sequence, int type, const QString &text) {
        auto data = std::make_unique<TDimData>();
        ComputeComponent(*data, sequence, type);
        auto *item = new TDimItem(std::move(data));
        item->setText(0, text);
        if (const SectionInfo *s = sectionInfo(type))
            item->setIcon(0, QIcon(m_pictures[size_t(s - kSections)]));
        return item;
    };
    // An area without components gets its main area row here, so the tree has a first item. It
    // starts flat, with both the height and the vault height at 8.
    if (RoofTable->isEmpty()) {
        AbortIfFailed(SafeAppend(RoofTable, 2422));
        RoofTable->fieldByName(QStringLiteral("Sequence"))->setAsInteger(GetClaimAutoInc(kSectionCounter));
        RoofTable->fieldByName(QStringLiteral("Area"))->setAsInteger(id);
        RoofTable->fieldByName(QStringLiteral("SectionType"))->setAsInteger(stMainArea);
        RoofTable->fieldByName(QStringLiteral("Description"))->setAsString(areaName.left(40));
        RoofTable->fieldByName(QStringLiteral("IsVaulted"))->setAsBoolean(false);
        RoofTable->fieldByName(QStringLiteral("M3"))->setAsFloat(8.0);
        RoofTable->fieldByName(QStringLiteral("M4"))->setAsFloat(8.0);
        SafePostOrAbort(RoofTable, 2423);
        RList->addTopLevelItem(
            makeItem(RoofTable->fieldByName(QStringLiteral("Sequence"))->asInteger(), stMainArea, areaName));
    } else {
        for (RoofTable->first(); !RoofTable->eof(); RoofTable->next()) {
            const int parent = RoofTable->fieldByName(QStringLiteral("ParentID"))->asInteger();
            TDimItem *item = makeItem(RoofTable->fieldByName(QStringLiteral("Sequence"))->asInteger(),
                                      RoofTable->fieldByName(QStringLiteral("SectionType"))->asInteger(),
                                      RoofTable->fieldByName(QStringLiteral("Description"))->asString());
            // ParentID is a position in the tree, and it resolves because the items before this
            // one are already in place. For a main area, an offset, a window in the offset and a
            // closet, the rows hold 0, 1, 2 and 1: the closet finds item 1 and goes under the main
            // area.
            TDimItem *parentItem = parent ? ItemAt(parent) : nullptr;
            if (parentItem) {
                parentItem->addChild(item);
            } else {
                // A row whose parent is 0 or cannot be found becomes a top-level item and shows
                // the area's name instead of its own description.
                item->setText(0, areaName);
                RList->addTopLevelItem(item);
            }
        }
    }
    // Takes ByOrder off again, since locateRow looks rows up by Sequence.
    AbortIfFailed(SafeSetIndex(RoofTable, QString(), kMsgId));
    totalAllOffsets();
    if (TDimItem *mainItem = ItemAt(1))
        TotalMainArea(*mainItem->Data());
    RList->expandAll();
}

// Stores the tree's shape in the rows so that UpdateOutline can rebuild it. Adding or deleting an
// item shifts the positions after it, so OrderID and ParentID are rewritten for the whole tree,
// not just for the changed item.
void TAreaDimsScreen::RefreshDimsDatabase()
{
    if (!RoofTable->active())
        return;
    SafePost(RoofTable, 2441);
    const int count = ItemCount();
    for (int n = 1; n <= count; ++n) {
        TDimItem *item = ItemAt(n);
        // An item whose row cannot be found is passed over, but it still takes up its position
        // number.
        if (!locateRow(item->Data()->Sequence))
            continue;
        AbortIfFailed(SafeEdit(RoofTable, 2440));
        // The main area is level 1, what stands directly under it level 2, and the pieces of an
        // offset level 3.
        int level = 1;
        for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++level;
        RoofTable->fieldByName(QStringLiteral("OrderID"))->setAsInteger(n);
        RoofTable->fieldByName(QStringLiteral("ParentID"))->setAsInteger(PositionOf(item->parent()));
        RoofTable->fieldByName(QStringLiteral("Level"))->setAsInteger(level);
        SafePostOrAbort(RoofTable, 2441);
    }
    // Writing the positions moved the table, so it goes back to the selected item's row and into
    // edit, the state the entry boxes need.
    if (const TDimItem *selected = SelectedItem(); selected && locateRow(selected->Data()->Sequence))
        AbortIfFailed(SafeEdit(RoofTable, 2440));
}

// Creates the row and then the tree item, and selects the new item. The two message numbers are
// passed on to the append and the posts. Nothing happens when the parent position does not exist.
void TAreaDimsScreen::addComponent(int sectionType, int parentPosition, int appendMsg, int postMsg)
{
    TDimItem *parent = ItemAt(parentPosition);
    if (!parent)
        return;
    const BusyScope busy(m_busy);
    const bool wasBusy = busy.was();
    // The selected row is normally in edit, and its changes must be saved before the table moves
    // to a new one.
    SafePostOrAbort(RoofTable, postMsg);
    const int sequence = GetClaimAutoInc(kSectionCounter);
    {
        // The entry boxes are detached while the new row is written.
        RoofTable->disableControls();
        // Turns the controls back on when the block ends, also when a failed append or post leaves
        // it by an exception.
        struct Enable {
            orv::db::Table *t;
            ~Enable() { t->enableControls(); }
        } enable{RoofTable};
        AbortIfFailed(SafeAppend(RoofTable, appendMsg));
        auto set = [this](const char *name, double v) { RoofTable->fieldByName(QLatin1String(name))->setAsFloat(v); };
        RoofTable->fieldByName(QStringLiteral("Sequence"))->setAsInteger(sequence);
        RoofTable->fieldByName(QStringLiteral("Area"))->setAsInteger(areaId());
        RoofTable->fieldByName(QStringLiteral("SectionType"))->setAsInteger(sectionType);
        RoofTable->fieldByName(QStringLiteral("Description"))->setAsString(DimSectionName(sectionType));
        // Starting sizes. An offset gets only its height of 8. A window or door starts with a
        // quantity of 1, a door with a height of 6.6666, and a closet with a height of 8 and an
        // opening 6.6666 high. Widths start at 0, so such a piece changes no area until its size
        // is entered. An adjustment gets no sizes here.
        if (sectionType == stOffset) {
            set("M3", 8.0);
        } else if (sectionType != stCustom) {
            set("M1", sectionType == stWindow || sectionType == stDoor ? 1 : 0);
            set("M2", 0);
            set("M3", sectionType == stCloset ? 8.0 : sectionType == stDoor ? 6.6666 : 0);
            set("M4", 0);
            set("M5", sectionType == stCloset ? 6.6666 : 0);
        }
        // Called while the new row is still open, so that whatever it sets in the row is posted
        // with it.
        NewComponentDefaults(sectionType);
        SafePostOrAbort(RoofTable, postMsg);
    }
    // Computed while the table still stands on the row just posted; ComputeComponent reads the
    // current row.
    auto data = std::make_unique<TDimData>();
    ComputeComponent(*data, sequence, sectionType);
    auto *item = new TDimItem(std::move(data));
    item->setText(0, DimSectionName(sectionType));
    item->setIcon(0, QIcon(m_pictures[size_t(sectionInfo(sectionType) - kSections)]));
    parent->addChild(item);
    RList->expandAll();
    RList->setCurrentItem(item);
    m_busy = wasBusy;
    // The selection above changed while m_busy was set, so the new row is loaded into the entry
    // boxes by this one call.
    RListClick();
}

// Position 1 is the main area, so an offset or adjustment goes there whatever is selected.
void TAreaDimsScreen::BBSquareClick(int sectionType)
{
    addComponent(sectionType, 1, 2434, 2435);
}

void TAreaDimsScreen::BBPgramClick(int sectionType)
{
    TDimItem *selected = SelectedItem();
    if (!selected)
        return;
    const int type = selected->Data()->SectionType;
    // A piece cannot hold another piece. With a window of an offset selected, a new door becomes
    // its sibling in that offset; with the offset or the main area selected, it goes directly
    // under that item.
    const QTreeWidgetItem *parent = type == stMainArea || type == stOffset ? selected : selected->parent();
    addComponent(sectionType, PositionOf(parent), 2442, 2443);
}

void TAreaDimsScreen::BitBtn1Click()
{
    TDimItem *selected = SelectedItem();
    // No selection is treated like the main area, which must stay: the other components and the
    // totals hang on item 1.
    if (!selected || PositionOf(selected) == 1) {
        orv::Messages().messageDlg(QStringLiteral("Cannot Delete Main Area"), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    // The rows of the pieces would otherwise remain in the table with no parent in the tree.
    if (selected->childCount() > 0) {
        orv::Messages().messageDlg(QStringLiteral("Please Delete Pieces First"), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    const QString name = RoofTable->fieldByName(QStringLiteral("Description"))->asString();
    if (ConfirmYesNo(QStringLiteral("Delete [") + name + QStringLiteral("] ?"), QString()) != orv::mrYes)
        return;
    const int position = PositionOf(selected);
    // The row goes before the tree item, so a delete that fails leaves the component visible.
    AbortIfFailed(SafeDelete(RoofTable, 2439));
    {
        // Deleting the item makes the tree choose another current item. m_busy holds back its
        // signal until the totals are right, and RListClick is then called below.
        const bool wasBusy = std::exchange(m_busy, true);
        delete selected;
        m_busy = wasBusy;
    }
    totalAllOffsets();
    if (TDimItem *mainItem = ItemAt(1))
        TotalMainArea(*mainItem->Data());
    RListClick();
    if (PositionOf(SelectedItem()) == position)
        RListClick();
}

// The vault height and the peak count only for a vaulted ceiling, so the boxes are closed
// otherwise; their values stay in the row. In the view-only form they keep the grey colour even
// when vaulted.
void TAreaDimsScreen::setVaultEditsEnabled(bool vaulted)
{
    const QColor colour = palette().color(vaulted && !ReadOnlyView ? QPalette::Base : QPalette::Button);
    for (TXXMeasureDBEdit *e : {EVHeight, EVlocation}) {
        e->setEnabled(vaulted);
        e->SetEditBoxColor(colour);
    }
}

void TAreaDimsScreen::RListClick()
{
    TDimItem *selected = SelectedItem();
    if (!selected)
        return;
    // Saves what was entered for the component selected before, while the table is still on its
    // row.
    AbortIfFailed(SafePost(RoofTable, 2445));
    if (selected->Data()->Sequence == -1) {
        DebugError(QStringLiteral("Header Not Found - Call ORVANE"));
        return;
    }
    // Loading the boxes changes their text. Without m_busy the name handlers would take that for
    // typing and rename tree items.
    const bool wasBusy = std::exchange(m_busy, true);
    SNSquare->show();
    LUName->hide();
    if (!locateRow(selected->Data()->Sequence)) {
        DebugError(QStringLiteral("Section Not Found - Call Orvane"));
    } else {
        // The row is opened for editing at once, so that the entry boxes can write to it and
        // recompute can read their values before they are posted.
        AbortIfFailed(SafeEdit(RoofTable, 2446));
        if (const SectionInfo *s = sectionInfo(selected->Data()->SectionType)) {
            Notebook1->setCurrentIndex(s->page);
            SectionCaption->setText(QLatin1String(s->sectionCaption));
        }
    }
    // The main area is named through the room-name combo instead of the description box. The
    // contractor edition shows neither of them here.
    if (selected->Data()->SectionType == stMainArea) {
        SNSquare->hide();
        LUName->setVisible(CurrentEdition() != Edition::Contractor);
        const bool vaulted = RoofTable->fieldByName(QStringLiteral("IsVaulted"))->asBoolean();
        EVault->setChecked(vaulted);
        setVaultEditsEnabled(vaulted);
    }
    m_busy = wasBusy;
    // FormShow can come here before the window is on screen; focus and recap are left alone until
    // it is visible.
    if (isVisible()) {
        if (!ReadOnlyView)
            SafeFocus(false, selected->Data()->SectionType == stMainArea ? static_cast<QWidget *>(LUName) : SNSquare);
        ShowQuantitiesRecap();
    }
}

void TAreaDimsScreen::SNSquareExit()
{
    // The description box is hidden while the main area is selected, and its text must not rename
    // that item. isVisibleTo asks only whether the box itself is hidden, so the result does not
    // depend on the window being shown.
    if (m_busy || !SNSquare->isVisibleTo(this))
        return;
    if (TDimItem *selected = SelectedItem())
        selected->setText(0, SNSquare->text());
}

void TAreaDimsScreen::LUNameChange()
{
    if (m_busy)
        return;
    TDimItem *selected = SelectedItem();
    if (!selected)
        return;
    selected->setText(0, LUName->currentText());
    // The combo is linked to the area's row, not to the component's, so the main area row gets its
    // copy of the name here, cut to 40 characters.
    if (Notebook1->currentIndex() == sectionInfo(stMainArea)->page && selected->Data()->SectionType == stMainArea &&
        RoofTable->active() && !RoofTable->isEmpty()) {
        if (!IsInEditMode(RoofTable))
            AbortIfFailed(SafeEdit(RoofTable, 2440));
        RoofTable->fieldByName(QStringLiteral("Description"))->setAsString(LUName->currentText().left(40));
    }
}

void TAreaDimsScreen::LUNameExit()
{
    if (TDimItem *selected = SelectedItem())
        selected->setText(0, LUName->currentText());
}

void TAreaDimsScreen::LUNameDropDown()
{
    LoadRoomNames();
}

void TAreaDimsScreen::LoadRoomNames()
{
    const bool wasBusy = std::exchange(m_busy, true);
    // Replacing the model can change the text in the combo, so it is kept here and put back before
    // m_busy is released.
    const QString text = LUName->currentText();
    // Column 0 holds the line number and column 1 the room name. The popup shows both, while
    // modelColumn 1 puts only the name into the edit box.
    auto *model = new QStandardItemModel(0, 2, LUName);
    const QString file = ResolvePath(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("rooms.txt"));
    QFile rooms(file);
    if (rooms.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&rooms);
        int n = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            model->appendRow({new QStandardItem(QString::number(++n)), new QStandardItem(line)});
        }
    } else {
        // The list stays empty when the file cannot be read, but a room name can still be typed.
        AppException(this, QStringLiteral("Cannot open file \"") + QDir::toNativeSeparators(file) +
                               QStringLiteral("\". ") + rooms.errorString());
    }
    auto *view = new QTreeView(LUName);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    LUName->setModel(model);
    LUName->setView(view);
    LUName->setModelColumn(1);
    LUName->setEditText(text);
    m_busy = wasBusy;
}

void TAreaDimsScreen::MagicMeasureDBEdit1Exit()
{
    recompute();
}

void TAreaDimsScreen::EVlocationExit()
{
    // The peak must lie on the length wall. A peak equal to the length is accepted and means the
    // far end wall; with a length of 20, a peak of 25 brings the message, returns the focus to the
    // box and leaves the totals as they were.
    if (RoofTable->fieldByName(QStringLiteral("M5"))->asFloat() > RoofTable->fieldByName(QStringLiteral("M1"))->asFloat()) {
        orv::Messages().messageDlg(QStringLiteral("Peak Location beyond Length measurement"), orv::MsgDlgType::Error,
                                   orv::mbOK);
        EVlocation->FocusEditBox();
        return;
    }
    recompute();
}

void TAreaDimsScreen::EVaultClick()
{
    if (!IsInEditMode(RoofTable))
        AbortIfFailed(SafeEdit(RoofTable, 2440));
    // Must be set before recompute, which takes IsVaulted from the row and not from the check box.
    RoofTable->fieldByName(QStringLiteral("IsVaulted"))->setAsBoolean(EVault->isChecked());
    recompute();
    setVaultEditsEnabled(EVault->isChecked());
}

void TAreaDimsScreen::FormShow()
{
    DisableSystemClose(this);
    if (ReadOnlyView) {
        // The exit button is missing from this list because the view-only form still needs it,
        // under the caption Close.
        for (QPushButton *b : {BBOffset, BBCloset, BBWindow, BBDoor, BBOpening, BBWing, BBCustom, BitBtn1, HelpBtn})
            b->hide();
        EntryPanel->setEnabled(false);
        setWindowTitle(QStringLiteral("Area Dimensions"));
        BBExit->setText(QStringLiteral("Close"));
        BBExit->setToolTip(QStringLiteral("Exit Area Dimensions"));
        const QColor face = palette().color(QPalette::Button);
        for (QWidget *w : m_entryBoxes)
            static_cast<TXXAbstractControl *>(w)->SetEditBoxColor(face);
        for (QWidget *w : {static_cast<QWidget *>(SNSquare), static_cast<QWidget *>(LUName)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, face);
            w->setPalette(p);
        }
        for (QCheckBox *c : {EVault, CBBasement, CBElevated})
            c->setEnabled(false);
        // The note's wrapped lines come on top of what the screen was sized for: it asks
        // for the lines it takes at the narrowest its column gets (the recap's width), so
        // that the screen grows by them instead of pressing the entries lower than their text.
        ReadOnlyNote->setMinimumHeight(ReadOnlyNote->heightForWidth(RecapPanel->minimumSizeHint().width()));
        ReadOnlyNote->show();
    }
    UpdateOutline(areaId());
    if (ItemCount() > 0) {
        // The first item is selected silently, and RListClick below then loads it once.
        const bool wasBusy = std::exchange(m_busy, true);
        Select(1);
        m_busy = wasBusy;
    }
    RListClick();
}

void TAreaDimsScreen::BBExitClick()
{
    done(orv::mrOk);
}

void TAreaDimsScreen::FormClose()
{
    // The view-only form must leave the area's row and its totals as they are.
    if (ReadOnlyView)
        return;
    // Taking the focus away makes the last entry box run its exit handling, so a value still being
    // typed reaches the row before it is posted.
    RList->setFocus();
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // The room name typed is the area's name however the screen is left (Done, Enter in
    // the name, the window's close), and the area's row outlives this screen's controls.
    if (auto *name = LUName->findChild<orv::dataui::FieldLink *>(QString(), Qt::FindDirectChildrenOnly))
        name->updateRecord();
    AbortIfFailed(SafePost(RoofTable, 2420));
    // What the last edit box wrote counts, as when the user had left it.
    recompute();
    const TDimItem *mainItem = ItemAt(1);
    if (!mainItem || !AreaTable)
        return;
    const TDimData &m = *mainItem->Data();
    // The totals are rounded to one decimal, while the dimensions are copied as entered. The
    // values are only set here; the area's row has to accept edits at this point and is not posted
    // by this method.
    auto set = [](const char *name, double v) { AreaTable->fieldByName(QLatin1String(name))->setAsFloat(v); };
    set("LowerPerimeter", RoundPlaces(m.Plus[dmLowerPerimeter], 1));
    set("UpperPerimeter", RoundPlaces(m.Plus[dmUpperPerimeter], 1));
    set("FloorSQFT", RoundPlaces(m.Plus[dmFloor], 1));
    set("WallSQFT", RoundPlaces(m.Plus[dmWall], 1));
    set("CeilingSQFT", RoundPlaces(m.Plus[dmCeiling], 1));
    set("Length", m.M1);
    set("Width", m.M2);
    set("Height", m.M3);
    set("VaultHeight", m.M4);
    set("VaultLocation", m.M5);
    AreaTable->fieldByName(QStringLiteral("IsVaulted"))->setAsBoolean(m.IsVaulted);
}

void TAreaDimsScreen::FormDestroy()
{
    // Not reset afterwards: the screen is going, and clearing the tree must not call RListClick on
    // a table about to close.
    m_busy = true;
    // Must come before the tree is cleared, since the positions are read from its items. With no
    // items there is no order to store.
    if (RoofTable->active() && ItemCount() > 0)
        RefreshDimsDatabase();
    RList->clear();
    SafeClose(RoofTable, 2433);
}

void TAreaDimsScreen::HelpBtnClick()
{
    ShowHelpTopic(property("HelpContext").toInt());
}
