/*
 * Turns typed shape measures into signed rows of a list and a running total. The shape pages share
 * one in-memory record, M1 to M6; Add or Subtract reads it, lets shapeFigures work out the text
 * and the area, writes the row, changes m_total and sets the record back to zero. ShowAreaTotals
 * then fills the labels from m_total, the waste and the rounding settings. DataSource2 and
 * ExchangeText must be filled before the first show, because FormShow loads from both;
 * SB_DoneClick writes the list back to ExchangeText.
 */
#include "calculators/Mtarea.h"

#include "areas/Roofing.h"
#include "controls/VZStGrid.h"
#include "controls/XxDBNum.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Shared by the list and the totals labels, so that both print numbers in the same form.
QString n2(double value)
{
    return FloatToText(0, 2, value);
}

// The order of the measures matters: the first label is bound to M1, the second to M2 and so on,
// and shapeFigures takes them by that position.
struct Shape {
    const char *button, *name, *objectName;
    std::vector<const char *> measures;
};
// The index is at once the notebook page, the position in ShapeButtons and the case in
// shapeFigures, so a shape that moves here must move there too.
const Shape kShapes[6] = {
    {"Rectangle", "Rectangle", "SBSquare", {"Length", "Width"}},
    {"P - Gram", "P-Gram", "SBPGram", {"Length", "Width"}},
    {"Trapezoid", "Trapezoid", "SBTrapezoid", {"Upper Base", "Lower Base", "Height"}},
    {"Triangle", "Triangle", "SBTriangle", {"Base", "Height"}},
    {"Circle", "Circle", "SBCircle", {"Radius"}},
    {"Cone", "Cone", "SBCone", {"Diameter of Base", "Length of Slope"}},
};
// Pages from this one on have no entry in kShapes, which is why the table is read only after a
// test for page < 6.
constexpr int kSlopePage = 6;

// The calculation text and the area of a shape.
std::pair<QString, double> shapeFigures(int page, double m1, double m2, double m3)
{
    const double pi = std::numbers::pi;
    switch (page) {
    // A parallelogram is also base times height, so both pages use one formula.
    case 0:
    case 1:
        return {QStringLiteral("(") + n2(m1) + QStringLiteral(" X ") + n2(m2) + QStringLiteral(")"), m1 * m2};
    case 2:
        // The rectangle over the upper base plus half of what the lower base adds. Bases 4 and 10
        // with height 3 give 12 + 3 * 6 / 2 = 21. With a shorter lower base the second term is
        // negative and the result still holds: 10 and 4 give 30 - 9 = 21.
        return {QStringLiteral("((") + n2(m1) + QStringLiteral(" X ") + n2(m3) + QStringLiteral(")+(((") + n2(m2) +
                    QStringLiteral(" - ") + n2(m1) + QStringLiteral(") / 2.0) X") + n2(m3) + QStringLiteral("))"),
                m1 * m3 + m3 * (m2 - m1) / 2};
    case 3:
        return {QStringLiteral("((") + n2(m1) + QStringLiteral(" X ") + n2(m2) + QStringLiteral(") / 2.0)"), m1 * m2 / 2};
    case 4:
        // The area uses pi in full while the text shows it as n2 prints it, so working the text by
        // hand can differ slightly from the area.
        return {QStringLiteral("(") + n2(pi) + QStringLiteral(" X ") + n2(m1) + QStringLiteral(" X ") + n2(m1) +
                    QStringLiteral(")"),
                m1 * m1 * pi};
    case 5:
        // Only the sloping side, without the base: pi times the diameter times half the slope. A
        // diameter of 10 and a slope of 6 give 10 * pi * 3, about 94.25.
        return {QStringLiteral("(") + n2(pi) + QStringLiteral(" X ") + n2(m1) + QStringLiteral("X (") + n2(m2) +
                    QStringLiteral(" / 2.0))"),
                m1 * pi * (m2 / 2)};
    default:
        // No text and a zero area for a page without a shape; BAClick tests the page before it
        // calls.
        return {};
    }
}

} // namespace

// First adds the waste, then splits the squares into a whole part and hundredths, counts the
// bundle steps in the hundredths and puts the two together again. Whole squares need no steps and
// return early, as does a size or direction that is not known.
double ApplyShapeWasteAndRounding(const QString &fontSize, const QString &fontColor, double area, double waste)
{
    // The waste is a percentage, and 100 square feet make a square: 1040 square feet with 10
    // percent waste are 10.4 + 1.04 = 11.44 squares.
    const double g = area / 100 + (area / 100 * waste) / 100;
    // The same step in two scales: size in hundredths of a square, to divide the fraction by, and
    // unit in squares, to build the result with.
    struct Step {
        double size, unit;
    };
    Step step{};
    if (fontSize == QLatin1String("0"))
        step = {25, 0.25};
    else if (fontSize == QLatin1String("1"))
        step = {33, 0.33};
    else if (fontSize == QLatin1String("2"))
        step = {50, 0.5};
    else if (fontSize == QLatin1String("3"))
        return fontColor == QLatin1String("0")   ? std::trunc(g)
               : fontColor == QLatin1String("1") ? std::trunc(g + 1)
                                                 : g;
    else
        return g;
    const double whole = std::trunc(g);
    const double fraction = (g - whole) * 100;
    // Full steps contained in the fraction. For 11.44 squares there are 44 hundredths: one quarter
    // step, so down gives 11.25 and up 11.5; no half step, so down gives 11 and up 11.5.
    const double n = std::trunc(fraction / step.size);
    double units = 0;
    if (fontColor == QLatin1String("0"))
        units = n;
    else if (fontColor == QLatin1String("1"))
        units = n + 1;
    else
        return g;
    // Thirds are counted as 0.33, so three of them come to 0.99 and not to 1. For 11.70 rounded
    // up, 70 / 33 gives 2, one more makes 3, and 11.99 + 0.5 is cut to 12 below.
    double result = whole + units * step.unit;
    // Three thirds make the next whole square.
    if (fontSize == QLatin1String("1") && units > 2)
        result = std::trunc(result + 0.5);
    return result;
}

// Reads the two settings as text and hands them on. A null record or an absent field gives an
// empty text, which matches no setting, so the squares come back with waste but unrounded.
double ApplyShapeWasteAndRounding(orv::db::DataSet *record, double area, double waste)
{
    auto text = [record](const char *name) {
        orv::db::Field *f = record ? record->findField(QLatin1String(name)) : nullptr;
        return f ? f->asString() : QString();
    };
    return ApplyShapeWasteAndRounding(text("FontSize"), text("FontColor"), area, waste);
}

// Builds the whole window in code. The scratch record must exist and hold its row before the edits
// are bound to it, and the settings are not read here, since the caller links their dataset only
// later.
TForm_MTArea::TForm_MTArea(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTArea"));
    setWindowTitle(QStringLiteral("Area Calculator"));
    DataSource2 = new orv::dataui::DataSource(this);
    // The scratch record whose M1..M6 the shape pages edit, held in memory.
    m_scratch = std::make_unique<orv::db::MemTable>();
    // The fields are declared before the table opens, and the row is appended before the zeros are
    // written into it.
    for (int i = 1; i <= 6; ++i)
        m_scratch->addField(QStringLiteral("M%1").arg(i), orv::db::FieldType::Number);
    m_scratch->open();
    m_scratch->append();
    for (int i = 1; i <= 6; ++i)
        m_scratch->fieldByName(QStringLiteral("M%1").arg(i))->setAsFloat(0);
    m_scratchSource = new orv::dataui::DataSource(m_scratch.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *shapes = new QHBoxLayout;
    layout->addLayout(shapes);
    for (int page = 0; page < 6; ++page) {
        auto *b = new QPushButton(QLatin1String(kShapes[page].button), this);
        b->setObjectName(QLatin1String(kShapes[page].objectName));
        // The page is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(b, &QPushButton::clicked, this, [this, page] { SBSquareClick(page); });
        shapes->addWidget(b);
        ShapeButtons << b;
    }

    auto *middle = new QHBoxLayout;
    layout->addLayout(middle);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    middle->addWidget(Notebook);
    for (int page = 0; page < 8; ++page) {
        auto *w = new QWidget(Notebook);
        auto *form = new QFormLayout(w);
        std::vector<const char *> labels;
        if (page < 6)
            labels = kShapes[page].measures;
        else if (page == kSlopePage)
            labels = {"Run of Rafter", "Rise of Rafter", "Eave Overhang", "Length of Roof"};
        int field = 0;
        // Stays null on a page without measures; the null is still stored, so that m_firstEdits
        // keeps one entry per page and can be indexed by page.
        QWidget *first = nullptr;
        for (const char *label : labels) {
            auto *edit = new orv::controls::TXXNumericDBEdit(w);
            // The field number goes up here, before it is used again for the data field, so the
            // first edit of page 0 is E0_M1 and is bound to M1.
            edit->setObjectName(QStringLiteral("E%1_M%2").arg(page).arg(++field));
            // All pages edit the same record, so a figure typed as the length of a rectangle is
            // also there as the base of a triangle until BAClick zeroes it.
            edit->SetDataSource(m_scratchSource);
            edit->SetDataField(QStringLiteral("M%1").arg(field));
            form->addRow(QLatin1String(label), edit);
            if (!first)
                first = edit;
        }
        m_firstEdits << first;
        Notebook->addWidget(w);
    }
    // Connected only after the pages are in, because adding the first page to a QStackedWidget
    // already changes its current index.
    connect(Notebook, &QStackedWidget::currentChanged, this, &TForm_MTArea::FocusShapeEdit);
    auto *addButtons = new QVBoxLayout;
    middle->addLayout(addButtons);
    BAdd = new QPushButton(QStringLiteral("Add +"), this);
    BAdd->setObjectName(QStringLiteral("BAdd"));
    BSubtract = new QPushButton(QStringLiteral("Subtract -"), this);
    BSubtract->setObjectName(QStringLiteral("BSubtract"));
    connect(BAdd, &QPushButton::clicked, this, [this] { BAClick(true); });
    connect(BSubtract, &QPushButton::clicked, this, [this] { BAClick(false); });
    addButtons->addWidget(BAdd);
    addButtons->addWidget(BSubtract);

    Grid = new orv::controls::TMagicStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetColCount(3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Shape"), QStringLiteral("Calculations"), QStringLiteral("Area")});
    Grid->horizontalHeader()->show();
    Grid->SetColWidths(0, 90);
    Grid->SetColWidths(1, 330);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An empty list is one blank row, not zero rows. nextRow, FormShow and clearList rely on that
    // and look at the first cell to tell whether the row is in use.
    Grid->SetRowCount(1);
    layout->addWidget(Grid, 1);

    // The settings and the totals.
    auto *settingsRow = new QHBoxLayout;
    layout->addLayout(settingsRow);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Convert to Squares"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    connect(DBCheckBox1, &QCheckBox::clicked, this, &TForm_MTArea::DBCheckBox1Click);
    settingsRow->addWidget(DBCheckBox1);
    // Hands back the box and, through the reference, the button group. The button ids are the
    // positions of the captions, and the click handlers turn these ids into settings, so the order
    // of the captions is part of the stored meaning.
    auto radioGroup = [this, settingsRow](const char *name, const QString &title, QStringList captions,
                                          QButtonGroup *&group) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < captions.size(); ++i) {
            auto *radio = new QRadioButton(captions[i], box);
            l->addWidget(radio);
            group->addButton(radio, i);
        }
        settingsRow->addWidget(box);
        return box;
    };
    RG_RoundTo = radioGroup("RG_RoundTo", QStringLiteral("Round To "),
                            {QStringLiteral("1/4 Bundle"), QStringLiteral("1/3 Bundle"), QStringLiteral("1/2 Bundle"),
                             QStringLiteral("Full Square")},
                            RoundTo);
    RG_RoundUp = radioGroup("RG_RoundUp", QStringLiteral("Round"),
                            {QStringLiteral("None"), QStringLiteral("Down"), QStringLiteral("Up")}, RoundUp);
    // idClicked comes from a click by the user and not from setChecked, so loading the settings
    // does not write them back through these handlers.
    connect(RoundTo, &QButtonGroup::idClicked, this, &TForm_MTArea::RG_RoundToClick);
    connect(RoundUp, &QButtonGroup::idClicked, this, &TForm_MTArea::RG_RoundUpClick);
    auto *roof = new QFormLayout;
    settingsRow->addLayout(roof);
    CB_RoofType = new QComboBox(this);
    CB_RoofType->setObjectName(QStringLiteral("CB_RoofType"));
    // The position in the list is the roof type number that CB_RoofTypeChange passes to
    // RoofTypeWaste.
    for (int i = 0; i < kRoofTypeCount; ++i)
        CB_RoofType->addItem(RoofTypeText(i));
    connect(CB_RoofType, &QComboBox::activated, this, &TForm_MTArea::CB_RoofTypeChange);
    roof->addRow(QStringLiteral("Roof Type :"), CB_RoofType);

    TotalsPages = new QStackedWidget(this);
    TotalsPages->setObjectName(QStringLiteral("TotalsPages"));
    layout->addWidget(TotalsPages);
    auto totalLabel = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    L_Computed = totalLabel("L_Computed");
    L_Effective = totalLabel("L_Effective");
    L_InPlace = totalLabel("L_InPlace");
    L_WithWaste = totalLabel("L_WithWaste");
    L_Rounded = totalLabel("L_Rounded");
    // Each totals page needs its own edit, but both are bound to the one Waste field, and leaving
    // either of them refreshes the totals.
    auto wasteEdit = [this](const char *name) {
        auto *e = new orv::controls::TXXNumericDBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(DataSource2);
        e->SetDataField(QStringLiteral("Waste"));
        connect(e, &orv::controls::TXXAbstractControl::OnExit, this, &TForm_MTArea::DBEdit1Exit);
        return e;
    };
    DBEdit1 = wasteEdit("DBEdit1");
    DBEdit2 = wasteEdit("DBEdit2");
    // "Area": the computed area with its waste; "Squares" adds the roofing squares.
    auto *areaPage = new QWidget(TotalsPages);
    areaPage->setObjectName(QStringLiteral("Area"));
    auto *areaForm = new QFormLayout(areaPage);
    auto *squaresPage = new QWidget(TotalsPages);
    squaresPage->setObjectName(QStringLiteral("Squares"));
    auto *squaresForm = new QFormLayout(squaresPage);
    areaForm->addRow(QStringLiteral("Computed Area :"), L_Computed);
    areaForm->addRow(QStringLiteral("Waste % :"), DBEdit1);
    areaForm->addRow(QStringLiteral("Effective Area :"), L_Effective);
    squaresForm->addRow(QStringLiteral("Squares-in-Place :"), L_InPlace);
    squaresForm->addRow(QStringLiteral("Waste % :"), DBEdit2);
    squaresForm->addRow(QStringLiteral("Squares w/ Waste :"), L_WithWaste);
    squaresForm->addRow(QStringLiteral("Rounded Squares :"), L_Rounded);
    // The order fixes the indexes: 0 is the area page and 1 the squares page, as chosen by the
    // check box.
    TotalsPages->addWidget(areaPage);
    TotalsPages->addWidget(squaresPage);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", "Clear");
    SpeedButton2 = button("SpeedButton2", "Delete");
    SB_Help = button("SB_Help", "Help");
    SB_Cancel = button("SB_Cancel", "Cancel");
    SB_Done = button("SB_Done", "Done");
    SB_Done->setDefault(true);
    SB_Cancel->hide();
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm_MTArea::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm_MTArea::SpeedButton2Click);
    connect(SB_Help, &QPushButton::clicked, this, &TForm_MTArea::SB_HelpClick);
    connect(SB_Cancel, &QPushButton::clicked, this, &TForm_MTArea::SB_CancelClick);
    connect(SB_Done, &QPushButton::clicked, this, &TForm_MTArea::SB_DoneClick);
}

// m_scratch is a member and is destroyed before the QDialog base deletes the child widgets.
// Without this loop the edits would outlive the record they are bound to.
TForm_MTArea::~TForm_MTArea()
{
    // The edits unbind before the scratch record goes.
    for (auto *e : findChildren<orv::controls::TXXAbstractControl *>())
        e->SetDataSource(nullptr);
}

// Null until a dataset is linked. The helpers below test for that, so the calculator also works
// without settings.
orv::db::DataSet *TForm_MTArea::settings() const
{
    return DataSource2->dataSet();
}

QString TForm_MTArea::setting(const char *field) const
{
    orv::db::Field *f = settings() ? settings()->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

// Does nothing when the record or the field is absent. A record that is only being browsed is put
// into edit mode first; one already being edited or inserted is written as it is. Nothing is
// posted here, so storing the change is left to the owner of the record.
void TForm_MTArea::setSetting(const char *field, const QVariant &value)
{
    orv::db::DataSet *record = settings();
    if (!record || !record->findField(QLatin1String(field)))
        return;
    if (record->state() == orv::db::DataSetState::Browse)
        record->edit();
    record->fieldByName(QLatin1String(field))->setValue(value);
}

double TForm_MTArea::waste() const
{
    orv::db::Field *f = settings() ? settings()->findField(QStringLiteral("Waste")) : nullptr;
    return f ? f->asFloat() : 0;
}

// Takes 1 to 6, the fields the constructor creates.
double TForm_MTArea::scratch(int measure) const
{
    return m_scratch->fieldByName(QStringLiteral("M%1").arg(measure))->asFloat();
}

// A window can get more than one show event. Loading again would replace the rows entered so far
// with those in ExchangeText, so only the first show loads.
void TForm_MTArea::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_MTArea::FormShow()
{
    DisableSystemClose(this);
    // Keeps the two rounding handlers from writing settings while the buttons are being set from
    // those same settings.
    m_loading = true;
    const QString size = setting("FontSize");
    // For these values the setting and the button id are the same number. Anything else, an absent
    // field included, is stored as "3", whole squares.
    if (size == QLatin1String("0") || size == QLatin1String("1") || size == QLatin1String("2")) {
        RoundTo->button(size.toInt())->setChecked(true);
    } else {
        setSetting("FontSize", QStringLiteral("3"));
        RoundTo->button(3)->setChecked(true);
    }
    const QString direction = setting("FontColor");
    if (direction == QLatin1String("0") || direction == QLatin1String("1")) {
        // The buttons start with None, so each direction sits one id higher than its setting: "0"
        // is button 1 and "1" is button 2.
        RoundUp->button(direction == QLatin1String("0") ? 1 : 2)->setChecked(true);
        RG_RoundTo->setEnabled(true);
    } else {
        setSetting("FontColor", QStringLiteral("2"));
        RoundUp->button(0)->setChecked(true);
        RG_RoundTo->setEnabled(false);
    }
    orv::db::Field *squares = settings() ? settings()->findField(QStringLiteral("Fl/Sq")) : nullptr;
    DBCheckBox1->setChecked(squares && squares->asBoolean());
    TotalsPages->setCurrentIndex(DBCheckBox1->isChecked() ? 1 : 0);
    m_loading = false;

    // The list from the exchange text, three lines a row.
    Grid->SetRowCount(1);
    for (int col = 0; col < 3; ++col)
        Grid->SetCell(col, 0, QString());
    m_total = 0;
    try {
        for (int k = 0; k * 3 < ExchangeText.size(); ++k) {
            // The first group of lines uses the blank row that is already there; later ones add a
            // row. The second test covers a first row without a shape name, where the first cell
            // stays empty and cannot show that the row is taken.
            if (!Grid->GetCell(0, 0).isEmpty() || k >= Grid->RowCount())
                Grid->SetRowCount(std::max(Grid->RowCount() + 1, k + 1));
            // value gives an empty text past the end, so a last group with fewer than three lines
            // still loads.
            for (int col = 0; col < 3; ++col)
                Grid->SetCell(col, k, ExchangeText.value(k * 3 + col));
            const QString area = ExchangeText.value(k * 3 + 2);
            if (!area.isEmpty())
                m_total += RoundPlaces(TextToFloat(area), 2);
        }
    } catch (const orv::Exception &e) {
        // An area that cannot be read ends the loading; the rows before it stay in the list and in
        // the total.
        orv::Messages().showException(e.message());
    }
    ShowAreaTotals(waste());
    SBSquareClick(0);
}

// Fills the labels of both pages, whichever is showing. A total of 1040 with 10 percent waste
// gives an effective area of 1144, 10.4 squares in place and 11.44 with waste, and the last label
// rounds those 11.44.
void TForm_MTArea::ShowAreaTotals(double w)
{
    const double t = m_total;
    L_Computed->setText(n2(t));
    L_Effective->setText(n2(t + t * w / 100));
    L_InPlace->setText(n2(t / 100));
    L_WithWaste->setText(n2(w * (t / 100) / 100 + t / 100));
    L_Rounded->setText(n2(ApplyShapeWasteAndRounding(settings(), t, w)));
}

// A page without edits, or no current page at all, gives null here and the focus stays where it
// is.
void TForm_MTArea::FocusShapeEdit()
{
    if (QWidget *edit = m_firstEdits.value(Notebook->currentIndex()))
        if (auto *e = qobject_cast<orv::controls::TXXAbstractControl *>(edit))
            e->FocusEditBox();
}

void TForm_MTArea::SBSquareClick(int page)
{
    for (int i = 0; i < ShapeButtons.size(); ++i)
        ShapeButtons[i]->setStyleSheet(i == page ? QStringLiteral("color: red") : QStringLiteral("color: black"));
    Notebook->setCurrentIndex(page);
    // Needed besides the currentChanged connection, because clicking the button of the page
    // already showing changes no index and sends no signal.
    FocusShapeEdit();
}

int TForm_MTArea::nextRow()
{
    if (!Grid->GetCell(0, 0).isEmpty())
        Grid->SetRowCount(Grid->RowCount() + 1);
    return Grid->RowCount() - 1;
}

// On a page without a shape no row is written, but the measures are still zeroed.
void TForm_MTArea::BAClick(bool add)
{
    const int page = Notebook->currentIndex();
    if (page >= 0 && page < 6) {
        const int row = nextRow();
        const auto [calculation, area] = shapeFigures(page, scratch(1), scratch(2), scratch(3));
        // Rounded before it is added, so that the total is the sum of the areas as listed and
        // deleting a row takes off what it put on.
        const double rounded = RoundPlaces(area, 2);
        Grid->SetCell(0, row, QLatin1String(kShapes[page].name));
        Grid->SetCell(1, row, calculation);
        // A subtracted shape is stored with its minus sign, which is all that marks it as
        // subtracted: 10 by 12.5 is listed as -125. Loading and deleting then need no case of
        // their own.
        Grid->SetCell(2, row, n2(add ? rounded : -rounded));
        m_total += add ? rounded : -rounded;
    }
    for (int i = 1; i <= 6; ++i)
        m_scratch->fieldByName(QStringLiteral("M%1").arg(i))->setAsFloat(0);
    ShowAreaTotals(waste());
    FocusShapeEdit();
}

// Empties ExchangeText at once, without waiting for Done, and leaves the one blank row that stands
// for an empty list.
void TForm_MTArea::clearList()
{
    ExchangeText.clear();
    Grid->SetRowCount(1);
    for (int col = 0; col < 3; ++col)
        Grid->SetCell(col, 0, QString());
    m_total = 0;
    ShowAreaTotals(waste());
}

void TForm_MTArea::SpeedButton1Click()
{
    if (orv::Messages().messageDlg(QStringLiteral("This will clear all calculations, are you sure?"),
                                   orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes)
        clearList();
    FocusShapeEdit();
}

void TForm_MTArea::SpeedButton2Click()
{
    if (orv::Messages().messageDlg(QStringLiteral("This will delete the currently selected calculation, are you sure?"),
                                   orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes) {
        if (Grid->RowCount() > 1) {
            // Without a current row the index is -1, and the first row is taken instead.
            const int row = std::max(0, Grid->currentRow());
            double area = 0;
            // A row whose area is no number takes nothing from the total.
            if (TryTextToFloat(Grid->GetCell(2, row), area))
                m_total -= area;
            // Removed only after its area has been read from the cell above.
            Grid->removeRow(row);
        } else {
            // The last row is blanked and not removed, so that the grid keeps the one row the
            // other methods expect.
            clearList();
        }
        ShowAreaTotals(waste());
    }
    FocusShapeEdit();
}

void TForm_MTArea::SB_DoneClick()
{
    // Moving the focus makes an edit that still holds it lose it, so a waste just typed goes
    // through its exit handler before the window closes.
    BAdd->setFocus();
    BSubtract->setFocus();
    Result = 1;
    ExchangeText.clear();
    // An empty list is written as three empty lines, which FormShow reads back as the blank row.
    for (int row = 0; row < Grid->RowCount(); ++row)
        for (int col = 0; col < 3; ++col)
            ExchangeText << Grid->GetCell(col, row);
    done(orv::mrOk);
}

void TForm_MTArea::SB_CancelClick()
{
    Result = 2;
    done(orv::mrCancel);
}

// Leaves Result alone, unlike SB_CancelClick, so the caller can tell the two apart.
void TForm_MTArea::reject()
{
    done(orv::mrCancel);
}

void TForm_MTArea::SB_HelpClick()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("Area Calculator")));
}

void TForm_MTArea::DBEdit1Exit()
{
    ShowAreaTotals(waste());
}

void TForm_MTArea::DBCheckBox1Click()
{
    setSetting("Fl/Sq", DBCheckBox1->isChecked());
    // Switching pages is enough, since ShowAreaTotals keeps the labels of both up to date.
    TotalsPages->setCurrentIndex(DBCheckBox1->isChecked() ? 1 : 0);
}

void TForm_MTArea::RG_RoundToClick()
{
    if (m_loading)
        return;
    setSetting("FontSize", QString::number(RoundTo->checkedId()));
    ShowAreaTotals(waste());
}

void TForm_MTArea::RG_RoundUpClick()
{
    if (m_loading)
        return;
    // The buttons are None, Down, Up; the setting is "2", "0", "1".
    const int id = RoundUp->checkedId();
    // Down is button 1 and stored as "0", Up is button 2 and stored as "1".
    setSetting("FontColor", id == 0 ? QStringLiteral("2") : QString::number(id - 1));
    // Without a direction the step size has no effect on the result, so its choice is greyed out.
    RG_RoundTo->setEnabled(id != 0);
    ShowAreaTotals(waste());
}

void TForm_MTArea::CB_RoofTypeChange()
{
    const double w = RoofTypeWaste(CB_RoofType->currentIndex());
    // A negative figure from RoofTypeWaste sets nothing, and the waste entered before stays.
    if (w >= 0)
        setSetting("Waste", w);
    ShowAreaTotals(waste());
}
