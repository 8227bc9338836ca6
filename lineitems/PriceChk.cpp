/*
 * Lets the user search a cost database by description and shows what the chosen item costs for a
 * scope, a quantity and a percentage range. Typing in the search boxes restarts the search, while
 * a new row, scope, range or quantity restarts a separate timer whose end leads to ComputeCosts,
 * which refills the screen from the current row. The location factors are read when the screen
 * first appears and feed into the prices. RunCostDatabaseCommand surrounds all this: the database
 * must be picked and loaded before the screen opens, and it is unloaded after the screen is gone.
 */
#include "lineitems/PriceChk.h"

#include "lineitems/DescriptionSearch.h"

#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/IniData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sound/SoundPlayer.h"
#include "pricing/Dbpick.h"
#include "pricing/Locfacc.h"
#include "pricing/PricingCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using orv::controls::TMagicStringGrid;

namespace {

// The factors are read and edited under this one group name; if the two uses differed, the edited
// factors would not be the ones read next time.
const char *const kGroup = "PriceCHK";
const char *const kSmallHint = "Double Click To Enlarge Graphic";
const char *const kLargeHint = "Double Click To Reduce Graphic";
// The resting place and size of the picture panel, and the pixels it grows or shrinks per step.
// The small width also tells the two states apart, since no flag records whether the picture is
// enlarged.
constexpr int kSmallWidth = 135, kSmallHeight = 90, kSmallLeft = 398, kSmallTop = 8, kStep = 3;

// The button becomes a child of its owner, which deletes it; callers keep only a plain pointer.
QPushButton *button(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

// Returns its argument with its type kept, so a widget can be created, named and stored in one
// expression without a cast.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QString generalNumber(double v)
{
    // Fifteen significant digits hide binary rounding noise and add no trailing zeros: 0.1 + 0.2
    // shows as 0.3, and 100 as 100.
    return QString::number(v, 'g', 15);
}

// Text that cannot be read as a number gives def, so half-typed input never stops the calculation.
double numberOr(const QString &text, double def)
{
    double v = 0;
    return TryTextToFloat(text, v) ? v : def;
}

} // namespace

// ---------------------------------------------------------------- factors and costs

TPriceCheckFactors TPriceCheckFactors::Read()
{
    TPriceCheckFactors f;
    // Read returns the base type, so the assignment goes through a base reference and fills just
    // the inherited part.
    static_cast<TRootFactors &>(f) = TRootFactors::Read(QLatin1String(kGroup));
    return f;
}

// Works only from its arguments, without the screen. The rows are material, labor, equipment and
// total; the columns are the cost, the high and the low. A unit cost of 5 with quantity 10 and a
// range of 10 percent gives 50, 55 and 45.
TPriceCheckCosts ComputePriceCheckCosts(const TDBRepair &item, int scope, const TPriceCheckFactors &factors,
                                        double quantity, double rangePercent)
{
    // The factors are percentages, so 105 becomes a multiplier of 1.05. Index 0 is material, 1
    // labor and 2 equipment.
    const double material = factors.total(0) / 100, labor = factors.total(1) / 100, equipment = factors.total(2) / 100;
    // GetUnitCostAt takes equipment before labor, unlike the order of the rows. All are doubles,
    // so the compiler would not notice a swap. The fourth value is asked from the item, not added
    // up from the other three.
    const std::array<double, 4> unit = {item.GetMaterialCostAt(scope, material), item.GetLaborCostAt(scope, labor),
                                        item.GetEquipmentCostAt(scope, equipment),
                                        item.GetUnitCostAt(scope, material, equipment, labor)};
    TPriceCheckCosts costs;
    for (size_t i = 0; i < unit.size(); ++i) {
        const double u = unit[i];
        costs.rows[i] = {quantity * u, quantity * (u + u * rangePercent / 100), quantity * (u - u * rangePercent / 100)};
    }
    return costs;
}

// ---------------------------------------------------------------- the screen

TForm_PriceChk::TForm_PriceChk(QWidget *parent) : QDialog(parent)
{
    // Only builds and connects the controls. Tables, factors and saved settings wait for FormShow,
    // because opening them can fail.
    setObjectName(QStringLiteral("Form_PriceChk"));
    setWindowTitle(QStringLiteral("National Unit Cost Query Engine"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    BB_Done = button(this, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Current Data And Exit"));
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"), QString());
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Location"), QStringLiteral("Set Location Factors"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Graphic"), QStringLiteral("Enlarge Graphic"));
    CBMute = named(new QCheckBox(QStringLiteral("Mute Graphic Resize Sound"), this), "CBMute");
    CB_Graphic = named(new QCheckBox(QStringLiteral("Do Not Show Graphics (Select to Increase Search Speed)"), this),
                       "CB_Graphic");
    for (QWidget *w : std::initializer_list<QWidget *>{BB_Done, BB_Help, BitBtn1, BitBtn2, CBMute, CB_Graphic})
        top->addWidget(w);
    top->addStretch(1);
    layout->addLayout(top);

    // The main panel places its controls itself: the picture's panel grows over them.
    Panel2 = named(new QWidget(this), "Panel2");
    // Its size is also the size of the enlarged picture: BitBtn2Click grows the picture panel
    // until it fills this one.
    Panel2->setFixedSize(ScaledSize(760, 470));
    layout->addWidget(Panel2);

    auto label = [this](const QString &text, int x, int y, int w = 110) {
        auto *l = new QLabel(text, Panel2);
        PlaceScaled(l, x, y, w, 20);
        return l;
    };
    auto valueLabel = [this](const char *name, int x, int y, int w) {
        auto *l = named(new QLabel(Panel2), name);
        PlaceScaled(l, x, y, w, 20);
        return l;
    };
    label(QStringLiteral("Primary Search:"), 8, 8);
    Edit1 = named(new QLineEdit(Panel2), "Edit1");
    PlaceScaled(Edit1, 120, 8, 270, 22);
    label(QStringLiteral("Secondary Search:"), 8, 34);
    Edit2 = named(new QLineEdit(Panel2), "Edit2");
    PlaceScaled(Edit2, 120, 34, 270, 22);

    Search = new TDescriptionSearch(500, this);
    // The search fetches the texts through this callback, so it works with what the boxes hold at
    // that moment and needs no reference to them.
    Search->Texts = [this](QString &primary, QString &secondary) {
        primary = Edit1->text();
        secondary = Edit2->text();
    };
    // Not a second timer but another name for the search's own; the separate Timer below delays
    // the cost calculation.
    Timer1 = Search->Timer;
    wwDBGrid4 = named(new orv::dataui::DataGrid(Panel2), "wwDBGrid4");
    wwDBGrid4->setReadOnly(true);
    wwDBGrid4->setRowSelect(true);
    wwDBGrid4->setTitleClickSorts(false);
    wwDBGrid4->setDataSource(Search->Source);
    wwDBGrid4->setColumns({orv::dataui::makeColumn(QStringLiteral("description"), QStringLiteral("Description"), 60)});
    PlaceScaled(wwDBGrid4, 8, 62, 382, 160);

    label(QStringLiteral("Cost Database:"), 8, 228);
    LCostDB = valueLabel("LCostDB", 120, 228, 270);
    label(QStringLiteral("Price Table:"), 8, 248);
    LPriceTable = valueLabel("LPriceTable", 120, 248, 270);
    label(QStringLiteral("Location:"), 8, 268);
    LLoc = valueLabel("LLoc", 120, 268, 270);
    label(QStringLiteral("Material:"), 8, 288, 60);
    LMat = valueLabel("LMat", 68, 288, 60);
    label(QStringLiteral("Labor:"), 132, 288, 50);
    LLab = valueLabel("LLab", 182, 288, 60);
    label(QStringLiteral("Equipment:"), 246, 288, 80);
    LEquip = valueLabel("LEquip", 326, 288, 64);

    label(QStringLiteral("Line Item:"), 400, 104, 70);
    Edit3 = named(new QLineEdit(Panel2), "Edit3");
    Edit3->setReadOnly(true);
    PlaceScaled(Edit3, 470, 104, 282, 22);
    label(QStringLiteral("UOM:"), 400, 130, 70);
    Edit4 = named(new QLineEdit(Panel2), "Edit4");
    Edit4->setReadOnly(true);
    PlaceScaled(Edit4, 470, 130, 60, 22);
    label(QStringLiteral("Scope:"), 540, 130, 50);
    CBScope = named(new QComboBox(Panel2), "CBScope");
    CBScope->setEditable(false);
    PlaceScaled(CBScope, 590, 130, 162, 22);
    label(QStringLiteral("Range +/-: %"), 400, 156, 90);
    Range = named(new QLineEdit(QStringLiteral("10"), Panel2), "Range");
    // The validator still lets unfinished input through, such as an empty box or a lone minus
    // sign, and textChanged fires for it too. ComputeCosts therefore reads the text through
    // numberOr.
    Range->setValidator(new QDoubleValidator(Range));
    PlaceScaled(Range, 490, 156, 60, 22);
    label(QStringLiteral("Quantity:"), 560, 156, 70);
    Quant = named(new QLineEdit(QStringLiteral("1"), Panel2), "Quant");
    Quant->setValidator(new QDoubleValidator(Quant));
    PlaceScaled(Quant, 630, 156, 122, 22);

    label(QStringLiteral("Textual Specification"), 400, 184, 200);
    TSpecDisplay = named(new QPlainTextEdit(Panel2), "TSpecDisplay");
    TSpecDisplay->setReadOnly(true);
    PlaceScaled(TSpecDisplay, 400, 204, 352, 90);

    Grid = named(new TMagicStringGrid(Panel2), "Grid");
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    PlaceScaled(Grid, 8, 310, 744, 110);
    // The total sits in a one-row grid of its own. It gets the same column widths as the cost grid
    // in the loop below, so that the amounts line up.
    Grid1 = named(new TMagicStringGrid(Panel2), "Grid1");
    Grid1->SetColCount(4);
    Grid1->SetRowCount(1);
    Grid1->SetFixedCols(1);
    PlaceScaled(Grid1, 8, 424, 744, 30);
    for (TMagicStringGrid *g : {Grid, Grid1}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < 4; ++c)
            g->SetColWidths(c, 180);
    }

    // Created after the other children of Panel2, so it lies above them. The filled background
    // keeps the controls underneath from showing through once it grows.
    Panel1 = named(new QWidget(Panel2), "Panel1");
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(kSmallLeft, kSmallTop, kSmallWidth, kSmallHeight);
    Thinking = named(new QLabel(Panel1), "Thinking");
    // The label stretches its picture to its own size, so enlarging needs only a new geometry and
    // no second image.
    Thinking->setScaledContents(true);
    Thinking->setGeometry(0, 0, kSmallWidth, kSmallHeight);
    Thinking->setToolTip(QLatin1String(kSmallHint));
    // QLabel has no double-click signal, so eventFilter watches for the event.
    Thinking->installEventFilter(this);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    // The timer repeats until stopped; TimerTimer stops it first thing, which makes it fire once
    // per change.
    Timer->setSingleShot(false);

    connect(Edit1, &QLineEdit::textChanged, this, &TForm_PriceChk::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm_PriceChk::Edit1Change);
    // Only a change that names no single field, such as a move to another row, asks for new costs.
    connect(Search->Source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field)
            CBScopeChange();
    });
    connect(CBScope, &QComboBox::currentIndexChanged, this, &TForm_PriceChk::CBScopeChange);
    connect(Range, &QLineEdit::textChanged, this, &TForm_PriceChk::CBScopeChange);
    connect(Quant, &QLineEdit::textChanged, this, &TForm_PriceChk::CBScopeChange);
    connect(Timer, &QTimer::timeout, this, &TForm_PriceChk::TimerTimer);
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::accept);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_PriceChk::BB_HelpClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_PriceChk::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_PriceChk::BitBtn2Click);
    connect(CB_Graphic, &QCheckBox::clicked, this, &TForm_PriceChk::CB_GraphicClick);

    m_helpContext = GetHelpTopic(QStringLiteral("Inside Adj Price Check"));
    // Puts the headings in place before the screen first appears.
    clearCosts();
}

// The timer is stopped first so that no calculation starts during the teardown. Deleting the grid
// by hand also removes it from its parent's children, so Qt does not delete it again.
TForm_PriceChk::~TForm_PriceChk()
{
    Timer->stop();
    // The grid goes before the search whose rows it reads.
    delete wwDBGrid4;
    // An exception leaving a destructor would end the program, so failures to close are swallowed.
    orv::IgnoringFailures([&] {
        if (m_gspecs)
            m_gspecs->close();
        Search->Query->close();
    });
}

bool TForm_PriceChk::GraphicEnlarged() const
{
    // Any width above the small one counts, so the picture is already enlarged after the first
    // step, at 138.
    return Panel1->width() > kSmallWidth;
}

void TForm_PriceChk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send further show events, for example when a hidden window is shown again; the
    // loading must happen just once. The flag is set before FormShow, so a failed load is not
    // repeated either, and FormClose relies on it too.
    if (m_shown)
        return;
    m_shown = true;
    try {
        FormShow();
    } catch (const orv::Exception &e) {
        // A table that cannot be opened has shown its message; the screen stays as it is.
        if (!e.isSilent())
            throw;
    }
}

// Loads everything the first calculation needs and then runs it. A table that fails to open ends
// the method at that point, so the steps after it do not take place.
void TForm_PriceChk::FormShow()
{
    DisableSystemClose(this);
    CBMute->setChecked(ReadUserPrefBool(QStringLiteral("Sound"), false));
    // The stored value is the state of the "Do Not Show Graphics" box, so despite the key's name
    // true means that pictures are hidden.
    CB_Graphic->setChecked(ReadUserPrefBool(QStringLiteral("PC-ShowGraphic"), false));
    // setChecked does not emit clicked, so the handler is called by hand to bring the button and
    // picture in line.
    CB_GraphicClick();
    Factors = TPriceCheckFactors::Read();

    const QString dbDir = DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
    const QString gmtDir = DBRegistry ? DBRegistry->GetGMTDir() : QString();
    m_gspecs = std::make_unique<orv::db::Table>(dbDir, QStringLiteral("Gspecs.db"));
    AbortIfFailed(SafeOpen(m_gspecs.get(), 999));
    // The text specifications come from the price table's folder, while the pictures and scopes
    // come from the database's folder.
    m_items = std::make_unique<orv::db::Table>(gmtDir, QStringLiteral("Items.db"));
    AbortIfFailed(SafeOpen(m_items.get(), 999));
    Search->Open(QString(), QString());
    LCostDB->setText(DBRegistry ? DBRegistry->GetDatabaseName() : QString());
    LPriceTable->setText(DBRegistry ? DBRegistry->GetGMTName() : QString());

    m_scopes = std::make_unique<orv::db::Table>(dbDir, QStringLiteral("Scopes.db"));
    AbortIfFailed(SafeOpen(m_scopes.get(), 999));
    {
        // Filling the box changes its current index, which would otherwise start the cost timer
        // before the screen is ready.
        QSignalBlocker block(CBScope);
        CBScope->clear();
        // The order of the rows matters: ComputeCosts takes the position in this list plus one as
        // the scope number.
        for (m_scopes->first(); !m_scopes->eof(); m_scopes->next())
            CBScope->addItem(m_scopes->fieldByName(QStringLiteral("Screen"))->asString());
        // Selects the ninth scope if there is one, otherwise the last: 12 entries give index 8, 5
        // give index 4, and an empty list gives -1.
        CBScope->setCurrentIndex(CBScope->count() > 8 ? 8 : CBScope->count() - 1);
    }
    // The names are now in the box, so this table can close; the picture and specification tables
    // stay open for the lookups in ComputeCosts.
    m_scopes->close();

    // The resize sounds are optional: a missing file only leaves them out.
    const QString sounds = GraphicsDir.isEmpty() ? QDir(DataRoot()).filePath(QStringLiteral("graphics")) : GraphicsDir;
    m_upFile = QDir(sounds).filePath(QStringLiteral("Whistlup.wav"));
    m_downFile = QDir(sounds).filePath(QStringLiteral("Whistldn.wav"));
    m_up = std::make_unique<orv::SoundPlayer>();
    m_down = std::make_unique<orv::SoundPlayer>();

    {
        QSignalBlocker block(Quant);
        Quant->setText(QStringLiteral("1"));
    }
    // The first result is computed at once. Stopping the timer then drops a calculation that
    // opening the search may have scheduled and that would only repeat this one.
    ComputeCosts();
    Timer->stop();
    Edit1->setFocus();
}

// Closing the window arrives here, while Done arrives in done(). QDialog's own close handling also
// leads to done(), so FormClose may be called twice and guards against it.
void TForm_PriceChk::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TForm_PriceChk::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm_PriceChk::FormClose()
{
    // A screen that was never shown must not save: its check boxes never received the stored
    // settings, and their initial state would overwrite them.
    if (m_closed || !m_shown)
        return;
    m_closed = true;
    if (m_up)
        m_up->stop();
    if (m_down)
        m_down->stop();
    WriteUserPrefBool(QStringLiteral("Sound"), CBMute->isChecked());
    WriteUserPrefBool(QStringLiteral("PC-ShowGraphic"), CB_Graphic->isChecked());
}

void TForm_PriceChk::Edit1Change()
{
    Search->Restart();
}

void TForm_PriceChk::Timer1Timer()
{
    Search->Run();
}

// Starts the half-second wait afresh with each change, so typing 125 as the quantity at normal
// speed leads to one calculation instead of three.
void TForm_PriceChk::CBScopeChange()
{
    Timer->stop();
    Timer->start();
}

void TForm_PriceChk::TimerTimer()
{
    Timer->stop();
    // If the event loop runs during a calculation, a further tick could enter here again; that
    // tick is dropped.
    if (m_busy)
        return;
    m_busy = true;
    // The destructor clears the flag even when ComputeCosts throws. Otherwise one failure would
    // block later calculations for good.
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_busy};
    ComputeCosts();
}

// Uses the same indexes as ComputePriceCheckCosts, but shows the percentages themselves, not the
// multipliers.
void TForm_PriceChk::showFactors()
{
    LLoc->setText(Factors.basis);
    LMat->setText(generalNumber(Factors.total(0)) + QStringLiteral(" %"));
    LLab->setText(generalNumber(Factors.total(1)) + QStringLiteral(" %"));
    LEquip->setText(generalNumber(Factors.total(2)) + QStringLiteral(" %"));
}

// SetCell takes the column before the row. Both grids are blanked completely, so the headings have
// to be written again each time.
void TForm_PriceChk::clearCosts()
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            Grid->SetCell(c, r, QString());
    for (int c = 0; c < 4; ++c)
        Grid1->SetCell(c, 0, QString());
    const char *heads[] = {"Cost", "Database", "High", "Low"};
    for (int c = 0; c < 4; ++c)
        Grid->SetCell(c, 0, QLatin1String(heads[c]));
    Grid->SetCell(0, 1, QStringLiteral("Material"));
    Grid->SetCell(0, 2, QStringLiteral("Labor"));
    Grid->SetCell(0, 3, QStringLiteral("Equipment"));
    Grid1->SetCell(0, 0, QStringLiteral("Total"));
}

// Refills the screen from the current search row: factors, name, unit, specification, picture and
// costs. The grids are cleared first, so no amounts of the previous item remain when there is
// nothing to show.
void TForm_PriceChk::ComputeCosts()
{
    showFactors();
    clearCosts();
    TDBRepair *item = nullptr;
    // Having a row is not enough: its LTI number must also lead to an item in the loaded cost
    // database. The item is borrowed from the outline and must not be deleted here.
    if (Search->HasRows() && CostDbOutline) {
        orv::db::Query &q = *Search->Query;
        Edit3->setText(q.fieldByName(QStringLiteral("Description"))->asString());
        item = CostDbOutline->Repair(q.fieldByName(QStringLiteral("LTI"))->asInteger());
    }
    if (!item) {
        Edit3->clear();
        Edit4->clear();
        TSpecDisplay->clear();
        Thinking->hide();
        return;
    }
    // The box counts from 0 and scopes from 1, so the preselected index 8 means scope 9.
    const int scope = CBScope->currentIndex() + 1;
    // The unit is an index into the name table; a number beyond its end shows an empty box instead
    // of reading outside the table.
    Edit4->setText(item->UOM < UOMNames.size() ? UOMNames[item->UOM] : QString());

    // Specifications are kept per item and scope, so both make up the key. Without a match the
    // empty text still replaces that of the previous item.
    QString spec;
    if (m_items && m_items->active()
        && m_items->locate(QStringLiteral("Unique;Scope"), {item->Unique, scope}))
        spec = m_items->fieldByName(QStringLiteral("Tspec"))->asString();
    TSpecDisplay->setPlainText(spec);

    // With the box ticked, both the table lookup and the decoding are skipped. The counter goes up
    // for each attempt, whether or not a picture is found.
    if (!CB_Graphic->isChecked()) {
        ++ImageLookups;
        QImage image;
        if (m_gspecs && m_gspecs->active() && item->GSpecID != 0
            && m_gspecs->locate(QStringLiteral("UniqueTransaction"), {item->GSpecID}))
            image = orv::imaging::loadPicture(m_gspecs->fieldByName(QStringLiteral("ImageData"))->asBytes());
        // A null image covers several cases: no picture number, no matching row, or data that
        // cannot be decoded. Clearing the pixmap matters because BitBtn2Click and CB_GraphicClick
        // test it before showing the label again.
        if (image.isNull()) {
            Thinking->clear();
            Thinking->hide();
        } else {
            Thinking->setPixmap(QPixmap::fromImage(image));
            Thinking->show();
        }
    }

    // An unreadable quantity counts as 0 and makes all amounts zero; an unreadable range counts as
    // 0 and makes High and Low equal to the cost.
    const TPriceCheckCosts costs = ComputePriceCheckCosts(*item, scope, Factors, numberOr(Quant->text(), 0),
                                                          numberOr(Range->text(), 0));
    // The offset of one skips the heading row and column. Row 3 of the result, the total, goes to
    // the separate grid below.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Grid->SetCell(col + 1, row + 1, FormatMoneyText(costs.rows[size_t(row)][size_t(col)]));
    for (int col = 0; col < 3; ++col)
        Grid1->SetCell(col + 1, 0, FormatMoneyText(costs.rows[3][size_t(col)]));
}

void TForm_PriceChk::BitBtn1Click()
{
    // Contents factors apply only while a contents estimate is open; with no estimate open the
    // flag is false.
    const bool contents = EstimateIsOpen() && !IsNotContentsEstimate();
    // The query keeps its own factors: the screen is given no estimate.
    EditRootFactors(this, QLatin1String(kGroup), contents, Factors, [](TForm_LocFacC &f) {
        f.RB3->hide();
        f.RB4->hide();
    });
    // Runs however the factor screen was left; with unchanged factors it simply shows the same
    // amounts again.
    ComputeCosts();
}

// The opposite sound is stopped first, so a quick enlarge and reduce do not overlap. The players
// exist only once FormShow has got that far, hence the null test.
void TForm_PriceChk::playSound(bool up)
{
    if (CBMute->isChecked() || !m_up || !m_down)
        return;
    orv::SoundPlayer &stop = up ? *m_down : *m_up;
    orv::SoundPlayer &play = up ? *m_up : *m_down;
    stop.stop();
    const QString &file = up ? m_upFile : m_downFile;
    QString error;
    if (QFileInfo::exists(file))
        play.play(file, error); // a sound that cannot play is left out
}

void TForm_PriceChk::setGraphicHints(bool enlarged)
{
    Thinking->setToolTip(QLatin1String(enlarged ? kLargeHint : kSmallHint));
    BitBtn2->setToolTip(enlarged ? QStringLiteral("Reduce Graphic") : QStringLiteral("Enlarge Graphic"));
}

// Grows the picture panel over the whole of Panel2 or shrinks it back, in small steps. The picture
// stays hidden meanwhile, so the steps do not have to rescale it each time.
void TForm_PriceChk::BitBtn2Click()
{
    Thinking->hide();
    Panel1->raise();
    auto step = [this](int x, int y, int w, int h) {
        Panel1->setGeometry(x, y, w, h);
        Thinking->setGeometry(0, 0, w, h);
        // The loops below do not return to the event loop, so a step has to be painted
        // immediately; update() would merge the steps and show just the last one.
        Panel1->repaint();
    };
    const int fullW = Panel2->width(), fullH = Panel2->height();
    // The width decides the direction, by the same rule as GraphicEnlarged.
    if (Panel1->width() <= kSmallWidth) {
        CB_Graphic->setEnabled(false);
        playSound(true);
        int w = Panel1->width(), h = Panel1->height();
        // First moves the panel to the right edge at its small size. As x is always fullW - w, the
        // right edge then stays put while the panel grows to the left, and after that downwards.
        step(fullW - w, 0, w, h);
        while (w < fullW) {
            // The limit keeps the last step from overshooting: from 135 to a width of 760 takes
            // 209 steps, the last one of a single pixel.
            w = std::min(fullW, w + kStep);
            step(fullW - w, 0, w, h);
        }
        while (h < fullH) {
            h = std::min(fullH, h + kStep);
            step(0, 0, w, h);
        }
        step(0, 0, fullW, fullH);
        BitBtn1->setEnabled(false);
        setGraphicHints(true);
    } else {
        CB_Graphic->setEnabled(true);
        playSound(false);
        int w = Panel1->width(), h = Panel1->height();
        // Both sides shrink together, each stopping at its own small size, so the loop goes on
        // until the slower one has arrived.
        while (w > kSmallWidth || h > kSmallHeight) {
            w = std::max(kSmallWidth, w - kStep);
            h = std::max(kSmallHeight, h - kStep);
            step(fullW - w, 0, w, h);
        }
        // The shrinking ended at the right edge, so the panel is moved back to its resting place
        // here.
        step(kSmallLeft, kSmallTop, kSmallWidth, kSmallHeight);
        BitBtn1->setEnabled(true);
        setGraphicHints(false);
    }
    // The picture returns only when there is a row, graphics are wanted and a pixmap is loaded;
    // otherwise the panel stays empty.
    if (Search->HasRows() && !CB_Graphic->isChecked() && !Thinking->pixmap().isNull())
        Thinking->show();
}

// Only switches what is already loaded and looks nothing up. The pixmap test keeps an empty label
// from appearing.
void TForm_PriceChk::CB_GraphicClick()
{
    const bool show = !CB_Graphic->isChecked();
    BitBtn2->setEnabled(show);
    Thinking->setEnabled(show);
    Thinking->setVisible(show && !Thinking->pixmap().isNull());
}

void TForm_PriceChk::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

bool TForm_PriceChk::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the label does not handle it as well.
    if (watched == Thinking && event->type() == QEvent::MouseButtonDblClick) {
        BitBtn2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the command

namespace {

// Looks for the whole text with matching case. A saved name that no longer exists falls back to
// the first entry, and an empty list to no selection.
void chooseOrFirst(QComboBox *box, const QString &text)
{
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

struct CommandPrefs {
    const char *database, *gmt;
};
// The position is the kind passed to RunCostDatabaseCommand, so the order must not change, and a
// further entry also needs the range check there widened.
constexpr CommandPrefs kPrefs[] = {
    {"PriceChk-DB", "PriceChk-GMT"},
    {"UserCostBook-DB", "UserCostBook-GMT"},
    {"PrintGMT-DB", "PrintGMT-GMT"},
};

} // namespace

// Returns true only after run has finished. A missing registry, an unknown kind, a cancelled
// choice or an empty selection gives false, and run is not called.
bool RunCostDatabaseCommand(int kind, const std::function<void()> &run)
{
    if (!DBRegistry || kind < 0 || kind > 2)
        return false;
    const CommandPrefs &prefs = kPrefs[kind];
    DBRegistry->ShowContents = true;
    DBRegistry->ShowBuilding = true;
    {
        // The form lives in a block of its own, so it is gone before the database is loaded and
        // run opens its window.
        TDBPickForm pick;
        chooseOrFirst(pick.CBDB, ReadUserPrefString(QLatin1String(prefs.database), pick.CBDB->currentText()));
        // Has to run between the two choices: the price tables on offer depend on the database, so
        // the saved table can be looked up only after the list matches it.
        pick.CBDBChange();
        chooseOrFirst(pick.CBGMT, ReadUserPrefString(QLatin1String(prefs.gmt), pick.CBGMT->currentText()));
        // Cancelling drops the selection and leaves the saved names as they were, since they are
        // written only after this point.
        if (orv::controls::ShowModal(pick) != QDialog::Accepted) {
            DBRegistry->ClearSelection();
            return false;
        }
        WriteUserPrefString(QLatin1String(prefs.database), pick.CBDB->currentText());
        WriteUserPrefString(QLatin1String(prefs.gmt), pick.CBGMT->currentText());
        DBRegistry->Select(pick.CBDB->currentText(), pick.CBGMT->currentText());
    }
    if (!DBRegistry->Selected)
        return false;
    // Declared before LoadDatabase, so the database is unloaded when run returns and also when
    // loading or run throws.
    struct Unload {
        ~Unload() { ClearLoadedDb(); }
    } unload;
    LoadDatabase(true);
    run();
    return true;
}

void ShowCostQuery(QWidget *owner)
{
    RunCostDatabaseCommand(0, [owner] {
        // The screen is destroyed at the end of this function, before the unloading, because its
        // calculations use items of the loaded database.
        TForm_PriceChk query(owner);
        orv::controls::ShowModal(query);
    });
}
