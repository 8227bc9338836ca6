/*
 * Edits one line item directly on the current row of RepairsTable. CreateMode builds the widgets
 * and then either loads the row into the details page or shows the custom item list. On the
 * details page, bind ties the boxes to fields, and leaving a box runs its rule, which recalculates
 * the dependent fields, totals the row and recolors the labels of overridden values. The rules run
 * only while the row is in edit state and OverrideLoading is false, so a step that posts the row
 * and stays on the page must put it back into edit. Closing goes through done, which writes
 * pending text, runs the closing checks and posts the row.
 */
#include "lineitems/Override.h"
#include "lineitems/OverrideSupport.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/Formatting.h"
#include "foundation/Kvwdata.h"
#include "controls/ModalRunner.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "printing/GPrint.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

// True while LoadLineItem fills the boxes. The exit rules, TableDepreciationRule and
// WallsOrHeightChanged do nothing while it is set, so showing a row does not recalculate it.
bool OverrideLoading = false;

using namespace orv::lineitems;

namespace {

constexpr int kMsgId = 999;
// Only the difference of these two, a gap of 2 units before scaling, is used for the step between
// buttons; the real width may be larger than 48.
constexpr int kButtonPitch = 50;
constexpr int kButtonWidth = 48;

// The step from one button of the bar to the next.
int buttonPitch(const QPushButton *b)
{
    // Starts from the actual width, because the constructor widens the buttons to the widest
    // caption. Unscaled, a button 60 wide gives a step of 62.
    return b->width() + ScaleX(kButtonPitch - kButtonWidth);
}

// Keeps the mold quantity from exceeding the total quantity. It only lowers: with a mold quantity
// of 100, a total of 80 brings it down to 80, while a total of 120 leaves it at 100.
void moldCap(DataSet *t)
{
    if (num(t, "Quantity") < num(t, "MQuantity"))
        set(t, "MQuantity", num(t, "Quantity"));
}

// Holds the one callback shared by all override forms. As a function-local static it is created on
// first use, so it can be set during start-up without depending on initialization order. It starts
// empty, and calling an empty std::function throws, so SetOverrideWebMall has to come before a
// click on the button.
std::function<void(QWidget *)> &webMall()
{
    static std::function<void(QWidget *)> mall;
    return mall;
}

QLabel *label(QWidget *owner, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}
QLineEdit *lineEdit(QWidget *owner, const char *name)
{
    auto *e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// Replaces the callback for forms already open as well, because they look it up at the moment of
// the click.
void SetOverrideWebMall(std::function<void(QWidget *owner)> mall)
{
    webMall() = std::move(mall);
}

// Returns a reference to the shared callback itself, so a later SetOverrideWebMall changes what a
// kept reference sees.
const std::function<void(QWidget *owner)> &GetOverrideWebMall()
{
    return webMall();
}

// Runs the callback with this form as the owner, then sets the help topic again. LoadLineItem
// places the button only for non-contractors, so this is the same topic it chose for them.
void TOverrideForm::SBWebMallClick()
{
    webMall()(this);
    m_helpTopic = GetHelpTopic(QStringLiteral("Override Item KVW"));
}

// ------------------------------------------------------------------ building the form

TOverrideForm::TOverrideForm(QWidget *owner) : QDialog(owner)
{
    // Creates the widgets for every mode once. Which buttons are seen, and where they stand, is
    // left to LoadLineItem, so the bar buttons all start at the left edge here.
    setObjectName(QStringLiteral("OverrideForm"));
    setWindowTitle(QStringLiteral("Line Item Override"));
    DataSource1 = new orv::dataui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    auto *layout = new QVBoxLayout(this);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);
    buildDetails();
    buildCustomItems();

    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    layout->addWidget(ButtonBar);
    // Takes the member pointer by reference, so one call both creates the button and fills the
    // member. The order of the calls is the order of m_barButtons, which m_enabledAfterLoad later
    // follows index by index.
    auto bar = [this](QPushButton *&b, const char *name, const char *caption, const QString &hint) {
        b = new QPushButton(QLatin1String(caption), ButtonBar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        PlaceScaled(b, 0, 2, kButtonWidth, 26);
        m_barButtons.push_back(b);
    };
    bar(SBDone, "SBDone", "Done", QStringLiteral("Exit Override Screen"));
    bar(SBGMT, "SBGMT", "GMT", QStringLiteral("Send To Global Mod Table"));
    bar(SBLMT, "SBLMT", "LMT", QStringLiteral("Send To Local Mod Table"));
    bar(SBSpec, "SBSpec", "+ Spec", QStringLiteral("Place Text Spec in Notes"));
    bar(SBUOM, "SBUOM", "UOM", QStringLiteral("Area Calculator"));
    bar(SBUnitCost, "SBUnitCost", "Unit Cost", QStringLiteral("Display This Item's Unit Cost Calculator"));
    bar(SB10Key, "SB10Key", "10 Key", QStringLiteral("Display The 10 Key Calculator"));
    bar(SBCancel, "SBCancel", "Cancel", QStringLiteral("Cancel"));
    bar(SBMyDB, "SBMyDB", "My DB", QStringLiteral("Save Custom Item To MiniDB"));
    bar(SBSplit, "SBSplit", "Split", QStringLiteral("Split this Scope into many individual items"));
    bar(SBWebMall, "SBWebMall", "ZezEzuv", QStringLiteral("Quenley ZezEzuv"));
    bar(SBHelp, "SBHelp", "Help", QStringLiteral("Help On Override Screen"));
    bar(BBOrder, "BBOrder", "Print P.O.", QStringLiteral("Print Purchase Order"));
    // One width for all: the widest caption's ("Calc" and "Area" take the unit button's
    // place later).
    int width = ScaleX(kButtonWidth), height = ScaleY(26);
    // The largest size has to be known before any button is resized, hence two passes. Equal
    // widths also let the step of SBDone stand for the others in the bar width below.
    for (QPushButton *b : m_barButtons) {
        width = std::max(width, b->sizeHint().width());
        height = std::max(height, b->height());
    }
    for (QPushButton *b : m_barButtons)
        b->setGeometry(0, ScaleY(2), width, height);
    ButtonBar->setMinimumHeight(height + ScaleY(4));
    // Room for all thirteen buttons side by side plus a margin of 4 at each end: with a width of
    // 48 and no scaling, 13 * 50 + 8 = 658. LoadLineItem measures the place of Help from this
    // width, so a further button needs the count raised.
    ButtonBar->setMinimumWidth(13 * buttonPitch(SBDone) + ScaleX(8));
    SBLMT->hide();
    SBSplit->hide();
    SBWebMall->hide();
    BBOrder->hide();
    // Contractors get the same buttons and handlers under other captions. The new captions are set
    // after the common width was measured, so they have to fit into it.
    if (contractor()) {
        SBMyDB->setToolTip(QStringLiteral("Add This Line Item to My Custom Item Database"));
        SBGMT->setText(QStringLiteral("GPT"));
        SBGMT->setToolTip(QStringLiteral("Send To Global Pricing Table"));
        SBLMT->setText(QStringLiteral("LPT"));
        SBLMT->setToolTip(QStringLiteral("Send To Local Pricing Table"));
        SBSpec->setToolTip(QStringLiteral("Add Textual Specification to Estimator Comments"));
    }
    // Done and Cancel serve both pages. The page is looked up at the click, not when connecting,
    // because the form can switch between list and details while it is open.
    connect(SBDone, &QPushButton::clicked, this, [this] {
        if (Notebook->currentWidget() == CustomItems)
            CustomDoneClick();
        else
            SBExitClick();
    });
    connect(SBCancel, &QPushButton::clicked, this, [this] {
        if (Notebook->currentWidget() == CustomItems)
            CustomCancelClick();
        else
            SBCancelClick();
    });
    connect(SBGMT, &QPushButton::clicked, this, &TOverrideForm::SBGMTClick);
    connect(SBLMT, &QPushButton::clicked, this, &TOverrideForm::SBLMTClick);
    connect(SBSpec, &QPushButton::clicked, this, &TOverrideForm::SBSpecClick);
    connect(SBUOM, &QPushButton::clicked, this, &TOverrideForm::SBUOMClick);
    connect(SBUnitCost, &QPushButton::clicked, this, &TOverrideForm::SBUnitCostClick);
    connect(SB10Key, &QPushButton::clicked, this, &TOverrideForm::SB10KeyClick);
    connect(SBMyDB, &QPushButton::clicked, this, &TOverrideForm::SBMyDBClick);
    connect(SBSplit, &QPushButton::clicked, this, &TOverrideForm::SBSplitClick);
    connect(SBWebMall, &QPushButton::clicked, this, &TOverrideForm::SBWebMallClick);
    connect(SBHelp, &QPushButton::clicked, this, &TOverrideForm::SBHelpClick);
    connect(BBOrder, &QPushButton::clicked, this, &TOverrideForm::BBOrderClick);
    // Enter belongs to the boxes that close the screen, not to a default button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would
        // press one of them. This has to come after both pages and the bar are built, since
        // findChildren sees only the buttons that exist by then.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// QDialog turns Escape into reject, so the key is accepted here before the base class sees it.
// Other keys go on to the base class.
void TOverrideForm::keyPressEvent(QKeyEvent *event)
{
    // The screen closes only through its buttons and the Enter key.
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    QDialog::keyPressEvent(event);
}

// Builds the widgets for building and contents items together, whatever the mode. LoadLineItem
// later shows one of the two panels and hides the other, and RefreshEditability locks or frees the
// boxes for the row.
void TOverrideForm::buildDetails()
{
    Details = new QWidget(Notebook);
    Details->setObjectName(QStringLiteral("Details"));
    Notebook->addWidget(Details);
    auto *grid = new QGridLayout(Details);

    // Description, notes and their spell checks.
    EDescription = new QPlainTextEdit(Details);
    EDescription->setObjectName(QStringLiteral("EDescription"));
    EDescription->setMaximumHeight(60);
    ENotes = new QPlainTextEdit(Details);
    ENotes->setObjectName(QStringLiteral("ENotes"));
    ENotes->setMaximumHeight(60);
    ETextSpec = new QPlainTextEdit(Details);
    ETextSpec->setObjectName(QStringLiteral("ETextSpec"));
    ETextSpec->hide();
    SBSpellDesc = new QPushButton(QStringLiteral("ABC"), Details);
    SBSpellDesc->setObjectName(QStringLiteral("SBSpellDesc"));
    SBSpellDesc->setToolTip(QStringLiteral("Spell Check Description"));
    SBSpellNotes = new QPushButton(QStringLiteral("ABC"), Details);
    SBSpellNotes->setObjectName(QStringLiteral("SBSpellNotes"));
    SBSpellNotes->setToolTip(QStringLiteral("Spell Check User Notes"));
    connect(SBSpellDesc, &QPushButton::clicked, this, &TOverrideForm::SBSpellDescClick);
    connect(SBSpellNotes, &QPushButton::clicked, this, &TOverrideForm::SBSpellNotesClick);
    grid->addWidget(label(Details, "LDescription", QStringLiteral("Description")), 0, 0);
    grid->addWidget(EDescription, 0, 1, 1, 4);
    grid->addWidget(SBSpellDesc, 0, 5);
    LNotes = label(Details, "LNotes", contractor() ? QStringLiteral("Estimator Comments") : QStringLiteral("User Notes"));
    grid->addWidget(LNotes, 1, 0);
    grid->addWidget(ENotes, 1, 1, 1, 4);
    grid->addWidget(SBSpellNotes, 1, 5);

    // Scopes.
    GBScopes = new QGroupBox(QStringLiteral(" Scopes "), Details);
    GBScopes->setObjectName(QStringLiteral("GBScopes"));
    auto *scopes = new QHBoxLayout(GBScopes);
    // Button i stands for scope i + 1, so ScopeButtons is indexed by scope minus one. The captions
    // run 1 to 9 and then 0: for i = 9 the caption is (9 + 1) % 10 = 0, while the click passes
    // scope 10.
    for (int i = 0; i < 10; ++i) {
        auto *b = new QPushButton(QString::number((i + 1) % 10), GBScopes);
        b->setObjectName(QStringLiteral("ScopeBtn%1").arg(i + 1));
        b->setFixedWidth(24);
        scopes->addWidget(b);
        ScopeButtons[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { ScopeButtonClick(i + 1); });
    }
    LSplit = label(Details, "LSplit", QString());
    LSplit->hide();
    grid->addWidget(GBScopes, 2, 0, 1, 4);
    grid->addWidget(LSplit, 2, 4, 1, 2);

    // The quantity panel of building estimates.
    PQuantity = new QWidget(Details);
    PQuantity->setObjectName(QStringLiteral("PQuantity"));
    auto *q = new QGridLayout(PQuantity);
    LUOMName = label(PQuantity, "LUOMName", QStringLiteral("Unit of Measure"));
    CBUOM = new QComboBox(PQuantity);
    CBUOM->setObjectName(QStringLiteral("CBUOM"));
    EUOM = lineEdit(PQuantity, "EUOM");
    EUOM->setMaxLength(2);
    LHeight = label(PQuantity, "LHeight", QStringLiteral("Height  of Damage"));
    CBHeight = new TDropDownComboBox(PQuantity);
    CBHeight->setObjectName(QStringLiteral("CBHeight"));
    CBHeight->setEditable(true);
    // The list is filled each time it drops down, so it follows the height of the area that is
    // current then.
    CBHeight->OnDropDown = [this] { FillHeightList(); };
    LWalls = label(PQuantity, "LWalls", QStringLiteral("% of Quantity"));
    CBWalls = new QComboBox(PQuantity);
    CBWalls->setObjectName(QStringLiteral("CBWalls"));
    CBWalls->setEditable(true);
    CBWalls->addItems({QStringLiteral("100.0"), QStringLiteral("75.0"), QStringLiteral("50.0"), QStringLiteral("25.0")});
    // The contractor wording for the height and percentage boxes. It takes the place of LHeight
    // and LWalls, so only one pair of captions is shown at a time.
    LWallHeight = label(PQuantity, "LWallHeight", QStringLiteral("Wall Height of Area Affected"));
    LUOMAffected = label(PQuantity, "LUOMAffected", QStringLiteral("% of Total UOM Affected"));
    LWallHeight->hide();
    LUOMAffected->hide();
    q->addWidget(LUOMName, 0, 0);
    q->addWidget(CBUOM, 1, 0);
    q->addWidget(EUOM, 1, 1);
    q->addWidget(LHeight, 0, 2);
    q->addWidget(LWallHeight, 2, 0);
    q->addWidget(CBHeight, 1, 2);
    q->addWidget(LWalls, 0, 3);
    q->addWidget(LUOMAffected, 3, 0);
    q->addWidget(CBWalls, 1, 3);
    grid->addWidget(PQuantity, 3, 0, 1, 6);

    // The contents panel.
    PContents = new QWidget(Details);
    PContents->setObjectName(QStringLiteral("PContents"));
    auto *c = new QGridLayout(PContents);
    ESource = lineEdit(PContents, "ESource");
    EMake = lineEdit(PContents, "EMake");
    EModel = lineEdit(PContents, "EModel");
    ESerial = lineEdit(PContents, "ESerial");
    ESalvage = lineEdit(PContents, "ESalvage");
    ESalesTax = lineEdit(PContents, "ESalesTax");
    LSalvage = label(PContents, "LSalvage", QStringLiteral("Salvage $"));
    int col = 0;
    // The column moves on only with the second addWidget, which puts each caption straight above
    // its box.
    for (auto [caption, edit] : std::initializer_list<std::pair<const char *, QLineEdit *>>{
             {"Source", ESource}, {"Make", EMake}, {"Model #", EModel}, {"Serial #", ESerial}}) {
        c->addWidget(new QLabel(QLatin1String(caption), PContents), 0, col);
        c->addWidget(edit, 1, col++);
    }
    c->addWidget(LSalvage, 0, col);
    c->addWidget(ESalvage, 1, col++);
    c->addWidget(new QLabel(QStringLiteral("Sales Tax %"), PContents), 0, col);
    c->addWidget(ESalesTax, 1, col);
    grid->addWidget(PContents, 4, 0, 1, 6);

    // Quantities, costs and depreciation.
    auto *v = new QGridLayout;
    LRawQuantity = label(Details, "LRawQuantity", QStringLiteral("Raw Quantity"));
    LWaste = label(Details, "LWaste", QStringLiteral("Waste %"));
    LQuantity = label(Details, "LQuantity", QStringLiteral("Total Quantity"));
    LMQuantity = label(Details, "LMQuantity", QStringLiteral("Mold Quantity"));
    LMayNotExceed = label(Details, "LMayNotExceed", QStringLiteral("May Not Exceed\nGross Item Quantity"));
    LLabor = label(Details, "LLabor", QStringLiteral("Labor Cost"));
    LMaterial = label(Details, "LMaterial", QStringLiteral("Mat'l Cost"));
    LEquipment = label(Details, "LEquipment", QStringLiteral("Equip. Cost"));
    LUnitCost = label(Details, "LUnitCost", QStringLiteral("Total Unit Cost"));
    LAge = label(Details, "LAge", QStringLiteral("Age"));
    LDep = label(Details, "LDep", QStringLiteral("Dep %"));
    LDepAmount = label(Details, "LDepAmount", QStringLiteral("Dep $"));
    EUnits = lineEdit(Details, "EUnits");
    EWaste = lineEdit(Details, "EWaste");
    EQuantity = lineEdit(Details, "EQuantity");
    EMQuantity = lineEdit(Details, "EMQuantity");
    ELabor = lineEdit(Details, "ELabor");
    EMaterial = lineEdit(Details, "EMaterial");
    EEquipment = lineEdit(Details, "EEquipment");
    EUnitCost = lineEdit(Details, "EUnitCost");
    EAge = lineEdit(Details, "EAge");
    EDepPercent = lineEdit(Details, "EDepPercent");
    EDepAmount = lineEdit(Details, "EDepAmount");
    LDepDisplay = label(Details, "LDepDisplay", QString());
    const std::pair<QLabel *, QWidget *> cells[] = {
        {LRawQuantity, EUnits}, {LWaste, EWaste}, {LQuantity, EQuantity}, {LMQuantity, EMQuantity},
        {LLabor, ELabor},       {LMaterial, EMaterial}, {LEquipment, EEquipment}, {LUnitCost, EUnitCost},
        {LAge, EAge},           {LDep, EDepPercent},    {LDepAmount, EDepAmount}};
    col = 0;
    // Four pairs to a line, each line taking two grid rows, with captions above boxes. Pair 5, for
    // example, lands in column 1 with its caption in row 2 and its box in row 3. The eleven pairs
    // end at column 2 of row 5, which leaves column 3 free for LDepDisplay.
    for (const auto &[l, e] : cells) {
        v->addWidget(l, (col / 4) * 2, col % 4);
        v->addWidget(e, (col / 4) * 2 + 1, col % 4);
        ++col;
    }
    v->addWidget(LMayNotExceed, 6, 0);
    v->addWidget(LDepDisplay, 5, 3);
    grid->addLayout(v, 5, 0, 1, 6);
    for (QLabel *l : {LRawQuantity, LWaste, LQuantity, LMQuantity, LMayNotExceed, LLabor, LMaterial, LEquipment,
                      LUnitCost, LDep})
        l->installEventFilter(this);

    // Trades, flags and totals.
    LTrade = label(Details, "LTrade", QStringLiteral("Major Trade"));
    LSubTrade = label(Details, "LSubTrade", QStringLiteral("Subtrade"));
    LTrade->installEventFilter(this);
    LSubTrade->installEventFilter(this);
    CBTrade = new QComboBox(Details);
    CBTrade->setObjectName(QStringLiteral("CBTrade"));
    CBSubTrade = new QComboBox(Details);
    CBSubTrade->setObjectName(QStringLiteral("CBSubTrade"));
    grid->addWidget(LTrade, 6, 0);
    grid->addWidget(CBTrade, 6, 1);
    grid->addWidget(LSubTrade, 6, 2);
    grid->addWidget(CBSubTrade, 6, 3);
    CBRecoverable = new QCheckBox(QStringLiteral("Depreciation Recoverable"), Details);
    CBRecoverable->setObjectName(QStringLiteral("CBRecoverable"));
    CBPrintNotes = new QCheckBox(contractor() ? QStringLiteral("Print Estimator Comments with Estimate")
                                              : QStringLiteral("Print User Notes"),
                                 Details);
    CBPrintNotes->setObjectName(QStringLiteral("CBPrintNotes"));
    CBPrintFeatures = new QCheckBox(QStringLiteral("Print DTI Feature List"), Details);
    CBPrintFeatures->setObjectName(QStringLiteral("CBPrintFeatures"));
    CBPrintFeatures->hide();
    grid->addWidget(CBRecoverable, 7, 0, 1, 2);
    grid->addWidget(CBPrintNotes, 7, 2, 1, 2);
    grid->addWidget(CBPrintFeatures, 7, 4, 1, 2);
    GBTotals = new QGroupBox(QStringLiteral("Item Totals"), Details);
    GBTotals->setObjectName(QStringLiteral("GBTotals"));
    auto *totals = new QHBoxLayout(GBTotals);
    LRCV = label(GBTotals, "LRCV", QString());
    LACV = label(GBTotals, "LACV", QString());
    totals->addWidget(new QLabel(QStringLiteral("RCV"), GBTotals));
    totals->addWidget(LRCV);
    totals->addWidget(new QLabel(QStringLiteral("ACV"), GBTotals));
    totals->addWidget(LACV);
    grid->addWidget(GBTotals, 8, 0, 1, 4);
    LEstTotalCaption = label(Details, "LEstTotalCaption", QStringLiteral("Estimate Total"));
    LEstTotal = label(Details, "LEstTotal", QString());
    LEstTotalCaption->hide();
    LEstTotal->hide();
    grid->addWidget(LEstTotalCaption, 8, 4);
    grid->addWidget(LEstTotal, 8, 5);
    LTracking = label(Details, "LTracking", QStringLiteral("Item Tracking #"));
    ETracking = lineEdit(Details, "ETracking");
    ETracking->setReadOnly(true);
    grid->addWidget(LTracking, 9, 0);
    grid->addWidget(ETracking, 9, 1);
    LPaid = label(Details, "LPaid", QStringLiteral("THIS ITEM IS PAID AND LOCKED"));
    LPaid->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LPaid->hide();
    grid->addWidget(LPaid, 9, 2, 1, 4);

    for (QLineEdit *e : {EUnits, EUnitCost, EDepAmount, ESalvage, ESalesTax})
        e->installEventFilter(this);
    // The mold box is watched for the double click that copies the total quantity into it, the two
    // memos for the focus changes that move the caret to the start.
    EMQuantity->installEventFilter(this);
    EDescription->installEventFilter(this);
    ENotes->installEventFilter(this);

    // Contractors see no age, depreciation, salvage, or RCV and ACV boxes, and get a single total
    // instead. LoadLineItem sets the height, percentage and total captions again for
    // non-contractors only, so this choice survives a reload.
    if (contractor()) {
        for (QWidget *w : std::initializer_list<QWidget *>{LAge, EAge, LDep, EDepPercent, LDepAmount, EDepAmount,
                                                            LDepDisplay, GBTotals, CBRecoverable, LSalvage, ESalvage})
            w->setVisible(false);
        LEstTotalCaption->show();
        LEstTotal->show();
        LHeight->hide();
        LWalls->hide();
        LWallHeight->show();
        LUOMAffected->show();
    }
}

// Puts a button into the next free slot and shows it. The order of the calls is the order on the
// bar, and buttons that are not placed leave no gap. NextButtonLeft has to be reset before the
// first call for a row.
void TOverrideForm::placeButton(QPushButton *button)
{
    button->move(NextButtonLeft, button->y());
    button->show();
    NextButtonLeft += buttonPitch(button);
}

TOverrideForm::~TOverrideForm() = default;

// Creates the form for one mode and hands ownership to the caller. The mode is kept as a bit, mode
// 3 as 8, in a field of eight bits, so mode values must stay below 8. All modes but the two for
// the custom item list load the current row at once, so RepairsTable must already stand on it.
TOverrideForm *TOverrideForm::CreateMode(QWidget *owner, TOverrideMode mode)
{
    // Held by a unique_ptr until the end, so the form is deleted if loading throws.
    auto form = std::unique_ptr<TOverrideForm>(new TOverrideForm(owner));
    form->OverrideModes = quint8(1u << mode);
    if (mode == MaintainCustomItems || mode == PickCustomItems)
        form->BuildCustomItemsPage();
    else
        form->LoadLineItem();
    return form.release();
}

// Only remembers the wish; showEvent carries it out when the form appears, and skips a box that is
// disabled by then.
void TOverrideForm::SetFocusEdit(QWidget *edit, bool selectAll)
{
    m_focusEdit = edit;
    m_focusSelectAll = selectAll;
}

// Qt reads a single ampersand in a caption as the mark of a shortcut key. "Nuts & Bolts" becomes
// "Nuts && Bolts", which is displayed with one ampersand.
QString TOverrideForm::DoubleAmpersands(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// In maintenance the row's own EstimateType decides, elsewhere the current estimate does. The
// answer selects the panel, the buttons and the locking rules.
bool TOverrideForm::isContents() const
{
    if (InMode(MaintainCustomItems))
        return integer(RepairsTable, "EstimateType") == etContents;
    return !IsNotContentsEstimate();
}

// Items counted as custom get no override marks, no restore by clicking captions and no scope
// buttons.
bool TOverrideForm::isCustom() const
{
    return InMode(MaintainCustomItems) || IsCustomLineItem(RepairsTable);
}

// The usual last step of a field rule. The marks come after the totals, so that they are judged on
// the recalculated row.
void TOverrideForm::recompute()
{
    TotalLineItem(RepairsTable, !InMode(MaintainCustomItems));
    ShowOverrideMarks();
}

void TOverrideForm::QuantityRule()
{
    // Total quantity is the raw quantity plus waste, rounded to one decimal: 33.33 raw with 10 %
    // waste gives 36.663, stored as 36.7. The mold quantity is capped before the totals are made,
    // so they never see a mold quantity above the new total.
    Table *t = RepairsTable;
    set(t, "Quantity", RoundPlaces(num(t, "RawUnits") * (1 + num(t, "Waste") / 100), 1));
    if (!InMode(MaintainCustomItems))
        moldCap(t);
    recompute();
}

// The height of the current area, taken from VaultHeight for a vaulted one, or 0 when no area
// table is open.
double TOverrideForm::areaHeight() const
{
    if (!AreaTable || !AreaTable->active())
        return 0;
    return num(AreaTable, flag(AreaTable, "IsVaulted") ? "VaultHeight" : "Height");
}

// ------------------------------------------------------------------ binding

void TOverrideForm::bind()
{
    // The form can load more than one row during its life. Without dropping the old links, each
    // box would be linked again and its rule would run once per load.
    for (orv::dataui::FieldLink *l : m_links)
        delete l;
    m_links.clear();
    DataSource1->setDataSet(RepairsTable);
    using namespace orv::dataui;
    // Links a box and runs a rule when the box is left, but not while a row is loading or when the
    // row is not in edit state, where setting fields would not be possible. The rule is copied
    // into the connection because the argument is gone by the time the box is left.
    auto exitRule = [this](FieldLink *link, std::function<void()> rule) {
        connect(link, &FieldLink::exited, this, [rule] {
            if (!OverrideLoading && editing(RepairsTable))
                orv::Quietly([&] { rule(); });
        });
        m_links.push_back(link);
    };
    // For boxes whose value changes nothing else on the row: leaving them starts no recalculation.
    auto plain = [this](FieldLink *link) { m_links.push_back(link); };
    const bool maintain = InMode(MaintainCustomItems);
    plain(linkMemo(EDescription, DataSource1, QStringLiteral("Name")));
    plain(linkMemo(ENotes, DataSource1, QStringLiteral("Notes")));
    plain(linkLineEdit(ESource, DataSource1, QStringLiteral("Source")));
    plain(linkLineEdit(EMake, DataSource1, QStringLiteral("Make")));
    plain(linkLineEdit(EModel, DataSource1, QStringLiteral("Model")));
    plain(linkLineEdit(ESerial, DataSource1, QStringLiteral("Serial")));
    plain(linkLineEdit(ETracking, DataSource1, QStringLiteral("RepUniqueID")));
    plain(linkCheckBox(CBPrintNotes, DataSource1, QStringLiteral("PrintNotes")));
    plain(linkCheckBox(CBPrintFeatures, DataSource1, QStringLiteral("PrintFeatures")));
    plain(linkLabel(LRCV, DataSource1, QStringLiteral("RCV")));
    plain(linkLabel(LACV, DataSource1, QStringLiteral("ACV")));
    // Shows the same RCV field as LRCV. The two serve different layouts, since contractors see
    // this label and not the totals group.
    plain(linkLabel(LEstTotal, DataSource1, QStringLiteral("RCV")));
    plain(linkLabel(LDepDisplay, DataSource1, QStringLiteral("DepreciationPercent")));
    exitRule(linkCheckBox(CBRecoverable, DataSource1, QStringLiteral("Recoverable")), [this] { recompute(); });
    // Six boxes share one rule and differ only in the field. The field is found through the object
    // name given in buildDetails, so renaming a box there without changing this table would link
    // it to an empty field name.
    for (QLineEdit *e : {ELabor, EMaterial, EEquipment, EDepPercent, ESalvage, ESalesTax}) {
        static const QHash<QString, QString> fields = {
            {QStringLiteral("ELabor"), QStringLiteral("UCLabor")},
            {QStringLiteral("EMaterial"), QStringLiteral("UCMaterial")},
            {QStringLiteral("EEquipment"), QStringLiteral("UCEquipment")},
            {QStringLiteral("EDepPercent"), QStringLiteral("DepreciationPercent")},
            {QStringLiteral("ESalvage"), QStringLiteral("Salvage")},
            {QStringLiteral("ESalesTax"), QStringLiteral("STPercent")}};
        exitRule(linkLineEdit(e, DataSource1, fields.value(e->objectName())), [this] { recompute(); });
    }
    exitRule(linkLineEdit(EUnitCost, DataSource1, QStringLiteral("UCTotal")),
             [this] { SplitTotalUnitCost(RepairsTable, true), ShowOverrideMarks(); });
    exitRule(linkLineEdit(EAge, DataSource1, QStringLiteral("Age")), [this] { TableDepreciationRule(true); });
    if (!maintain) {
        exitRule(linkLineEdit(EUnits, DataSource1, QStringLiteral("RawUnits")), [this] { QuantityRule(); });
        exitRule(linkLineEdit(EWaste, DataSource1, QStringLiteral("Waste")), [this] { QuantityRule(); });
        exitRule(linkLineEdit(EQuantity, DataSource1, QStringLiteral("Quantity")),
                 [this] { ApplyTypedQuantity(RepairsTable, true), ShowOverrideMarks(); });
        exitRule(linkLineEdit(EMQuantity, DataSource1, QStringLiteral("MQuantity")), [this] {
            // A mold quantity typed above the total quantity is cut back to it when the box is
            // left.
            moldCap(RepairsTable);
            recompute();
        });
        exitRule(linkLineEdit(EDepAmount, DataSource1, QStringLiteral("Depreciation")),
                 [this] { ApplyTypedDepreciation(RepairsTable, true), ShowOverrideMarks(); });
        exitRule(linkLineEdit(EUOM, DataSource1, QStringLiteral("UOM")), [] {
            set(RepairsTable, "UOM", RepairsTable->fieldByName(QStringLiteral("UOM"))->asString().toUpper());
        });
    } else {
        // In maintenance the quantity boxes got no links above, so here they are only emptied and
        // switched off.
        unbindQuantityFields();
    }
    if (Field *f = RepairsTable->findField(QStringLiteral("RawUnits")))
        f->setDisplayFormat(QStringLiteral("#.##"));
    if (Field *f = RepairsTable->findField(QStringLiteral("DepreciationPercent")))
        f->setDisplayFormat(QStringLiteral("#.##"));
}

// Disables, greys and empties the boxes that have no meaning for a stored custom item, which
// belongs to no area. Emptying matters because without a link nothing else would replace text left
// over from an earlier row. Combo boxes keep their text, as only line edits are cleared.
void TOverrideForm::unbindQuantityFields()
{
    for (QWidget *w : std::initializer_list<QWidget *>{CBUOM, CBWalls, CBHeight, EUnits, EWaste, EQuantity, CBTrade,
                                                        CBSubTrade, EUOM, EDepAmount, EMQuantity}) {
        w->setEnabled(false);
        w->setStyleSheet(QStringLiteral("background: palette(button)"));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
    }
    LRCV->clear();
    LACV->clear();
    EMQuantity->hide();
    LMQuantity->hide();
    LMayNotExceed->hide();
}

// ------------------------------------------------------------------ loading

void TOverrideForm::LoadLineItem()
{
    // Shows the current RepairsTable row on the details page. The flag goes up before anything is
    // linked, and the row is put into edit before bind, because the rules check both.
    OverrideLoading = true;
    // Lowers the flag on every way out, including an exception from a failed edit. The flag is
    // global, so left set it would silence the rules of later forms too.
    struct Done {
        ~Done() { OverrideLoading = false; }
    } done;
    CalculatorWaste = 0;
    const bool maintain = InMode(MaintainCustomItems);
    AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
    bind();
    EnableWallsAndHeight(integer(RepairsTable, "UOMCode"));

    // Everything but Help is hidden first, so that no button of a previously loaded row stays
    // behind. The placeButton calls below then bring back the ones this row needs.
    for (QPushButton *b : {SBDone, SBGMT, SBLMT, SBSpec, SBUOM, SBUnitCost, SB10Key, SBCancel, SBMyDB, SBSplit,
                           SBWebMall, BBOrder})
        b->hide();
    // Leaves one free slot to the right of Help. With buttons 48 wide and a bar of 658, unscaled,
    // Help stands at 658 - 4 - 48 - 50 = 556.
    SBHelp->move(ButtonBar->minimumWidth() - ScaleX(4) - SBHelp->width() - buttonPitch(SBHelp), SBHelp->y());
    SBHelp->show();
    NextButtonLeft = ScaleX(4);
    Notebook->setCurrentWidget(Details);

    const bool contents = isContents();
    PQuantity->setVisible(!contents);
    PContents->setVisible(contents);
    LTrade->setText(contents ? QStringLiteral("Major Classification") : QStringLiteral("Major Trade"));
    LSubTrade->setText(contents ? QStringLiteral("Sub-classification") : QStringLiteral("Subtrade"));
    SBUOM->setText(contents ? QStringLiteral("Calc") : QStringLiteral("Area"));
    SBUOM->setToolTip(contents ? QStringLiteral("10 Key Calculator") : QStringLiteral("Area Calculator"));
    if (maintain) {
        SBHelp->setToolTip(QStringLiteral("Help on Maintenance - Custom Line Item"));
        SBDone->setToolTip(QStringLiteral("Exit Maintenance - Custom Line Item"));
        EMQuantity->hide();
        LMQuantity->hide();
        LMayNotExceed->hide();
    }

    // "Help" keeps its place beside the closing buttons' home at the right end of the bar.
    auto helpBeside = [this](QPushButton *) {
        SBHelp->move(ButtonBar->minimumWidth() - ScaleX(4) - SBHelp->width() - buttonPitch(SBHelp), SBHelp->y());
    };
    if (isCustom()) {
        // A custom item has no entry in the cost database tree. The null pointer also turns off
        // ScopeButtonClick and the unit lock at the end of RefreshEditability.
        DbItem = nullptr;
        GBScopes->hide();
        LTracking->hide();
        ETracking->hide();
        LSplit->hide();
        EDescription->setMaximumHeight(90);
        // Only custom items may change their unit, and not in maintenance; UOMCloseUp checks the
        // same conditions.
        CBUOM->setEnabled(!maintain);
        placeButton(SBDone);
        if (!maintain) {
            placeButton(SBUOM);
            if (!contents) {
                placeButton(SBUnitCost);
                placeButton(SB10Key);
            }
            placeButton(SBMyDB);
            if (contents && BrandKind == kBrandQuenley && !contractor())
                placeButton(SBWebMall);
        }
        // Cancel is offered for a new custom item and in maintenance. An existing item is left
        // through Done.
        if (InMode(NewCustomItem) || maintain) {
            placeButton(SBCancel);
            helpBeside(SBCancel);
        } else {
            helpBeside(SBDone);
        }
    } else {
        GBScopes->show();
        int treeIndex = integer(RepairsTable, "LastTreeIndex");
        // The lookup may find nothing. The scope buttons then stay disabled, and ScopeButtonClick
        // returns at once.
        DbItem = FindDBRepair(integer(RepairsTable, "Unique"), integer(RepairsTable, "OrigUnique"), treeIndex);
        ShowScopeButtons();
        EDescription->setMaximumHeight(60);
        helpBeside(SBDone);
        if (OverrideModes == (1u << EditLineItem)) {
            CBUOM->setEnabled(false);
            placeButton(SBDone);
            placeButton(SBUOM);
            if (!contents) {
                placeButton(SBUnitCost);
                placeButton(SB10Key);
            }
            placeButton(SBGMT);
            // Switched off unless a registry exists and says that its table can be written. The
            // state is recorded in m_enabledAfterLoad below, so RefreshEditability does not switch
            // the button on again.
            SBGMT->setEnabled(DBRegistry && DBRegistry->IsGMTWritable());
            placeButton(SBLMT);
            placeButton(SBSpec);
            placeButton(SBMyDB);
            const int uom = integer(RepairsTable, "UOMCode");
            if (contents && (uom == 7 || uom == 33))
                placeButton(SBSplit);
        }
    }

    if (!maintain) {
        // The estimate supplies the name of the tracked quantity: a ClmBrkOut of "Mold" gives the
        // caption "Mold Quantity". Without tracking, the box is hidden and disabled as well.
        if (flag(EstimateTable, "TrackMold")) {
            LMQuantity->setText(EstimateTable->fieldByName(QStringLiteral("ClmBrkOut"))->asString() +
                                QStringLiteral(" Quantity"));
        } else {
            EMQuantity->hide();
            LMQuantity->hide();
            LMayNotExceed->hide();
            EMQuantity->setEnabled(false);
        }
    }
    fillTradeCombos();

    // Database copies of the GMT row for "+ Spec" and the marks.
    for (QLabel *l : {LRawQuantity, LWaste, LQuantity, LDep, LLabor, LMaterial, LEquipment, LUnitCost, LTrade,
                      LSubTrade})
        l->setStyleSheet(QString());
    // Returns at once for a custom row, which is why the caption colors were reset just above: red
    // left by an earlier row would otherwise remain.
    ShowOverrideMarks();
    if (!contractor()) {
        LHeight->show();
        LWalls->show();
        LWallHeight->hide();
        LUOMAffected->hide();
        LEstTotal->hide();
        LEstTotalCaption->hide();
    }
    // Lowered before the end so that the remaining steps already run with the rules active; the
    // guard's own reset then changes nothing.
    OverrideLoading = false;
    m_helpTopic = GetHelpTopic(contractor() ? QStringLiteral("Override Item Contractor")
                                            : QStringLiteral("Override Item KVW"));
    // Records which buttons this row allows, in the order of m_barButtons. It has to be taken
    // after the buttons were placed and before RefreshEditability, which reads it to tell which
    // ones it may switch on again.
    m_enabledAfterLoad.clear();
    for (QPushButton *b : m_barButtons)
        m_enabledAfterLoad.push_back(b->isEnabled());
    // Reserves the slot after the last placed button without showing it. RefreshEditability shows
    // the button only for DTI items.
    BBOrder->move(NextButtonLeft, BBOrder->y());
    RefreshEditability();
    if (OverrideModes == (1u << EditLineItem) && contents && flag(RepairsTable, "PrintTextSpec"))
        for (QPushButton *b : {SBGMT, SBLMT, SBMyDB, SBSpec})
            b->setEnabled(false);
}

// Fills the trade, subtrade and unit lists from lookup tables in the folder of CostRepsTable and
// selects the row's values. Each table is read on its own with failures ignored, so one that
// cannot be opened leaves its list empty without stopping the others.
void TOverrideForm::fillTradeCombos()
{
    m_trades.clear();
    m_subtrades.clear();
    CBUOM->clear();
    const QString folder = CostRepsTable ? CostRepsTable->databaseName() : QString();
    if (!folder.isEmpty()) {
        orv::IgnoringFailures([&] {
            Table trades(folder, QStringLiteral("trades.db"));
            trades.open();
            for (trades.first(); !trades.eof(); trades.next())
                m_trades.emplace_back(integer(&trades, "Trade"), trades.fieldByName(QStringLiteral("Name"))->asString());
        });
        orv::IgnoringFailures([&] {
            Table subtrades(folder, QStringLiteral("subtrade.db"));
            subtrades.open();
            for (subtrades.first(); !subtrades.eof(); subtrades.next())
                m_subtrades.push_back({integer(&subtrades, "Trade"), integer(&subtrades, "SubTrade"),
                                       subtrades.fieldByName(QStringLiteral("Name"))->asString()});
        });
        orv::IgnoringFailures([&] {
            Table uom(folder, QStringLiteral("uom.db"));
            uom.setFilter(QStringLiteral("ShowUser = True"));
            uom.setFiltered(true);
            uom.open();
            for (uom.first(); !uom.eof(); uom.next())
                CBUOM->addItem(uom.fieldByName(QStringLiteral("Name"))->asString(), integer(&uom, "Code"));
        });
    }
    const int code = integer(RepairsTable, "UOMCode");
    // The row's unit can be absent from the list, because it is not flagged for users or the table
    // could not be read. It is added so that the combo still shows it, by name if the code lies
    // within UOMNames, otherwise as the bare number.
    if (CBUOM->findData(code) < 0)
        CBUOM->addItem(code >= 0 && code < kUOMCount ? UOMNames[size_t(code)] : QString::number(code), code);
    CBUOM->setCurrentIndex(CBUOM->findData(code));
    // This runs on every load, so the old connection goes first; otherwise one choice would run
    // the rule several times. The activated signal comes only from the user's choice, not from
    // setCurrentIndex.
    disconnect(CBUOM, nullptr, this, nullptr);
    connect(CBUOM, &QComboBox::activated, this, [this] { orv::Quietly([this] { UOMCloseUp(); }); });
    m_tradeFilling = true;
    CBTrade->clear();
    for (const auto &[trade, name] : m_trades)
        CBTrade->addItem(name, trade);
    m_tradeFilling = false;
    showTradeOfRow();
    disconnect(CBTrade, nullptr, this, nullptr);
    disconnect(CBSubTrade, nullptr, this, nullptr);
    disconnect(CBWalls, nullptr, this, nullptr);
    disconnect(CBHeight, nullptr, this, nullptr);
    connect(CBTrade, &QComboBox::activated, this, [this] {
        orv::Quietly([this] {
            // Choosing the trade that is already set must do nothing, because TradeCloseUp would
            // replace the row's subtrade.
            const int trade = CBTrade->currentData().toInt();
            if (trade == integer(RepairsTable, "Trade"))
                return;
            set(RepairsTable, "Trade", trade);
            TradeCloseUp();
        });
    });
    connect(CBSubTrade, &QComboBox::activated, this, [this] {
        orv::Quietly([this] {
            set(RepairsTable, "SubTrade", CBSubTrade->currentData().toInt());
            // Table depreciation is looked up by trade and subtrade, so a new subtrade can bring a
            // new percentage.
            TableDepreciationRule(false);
        });
    });
    if (!InMode(MaintainCustomItems)) {
        // The texts are set before the signals are connected, so filling the boxes does not
        // recalculate the quantity. They show one decimal only: a height of 8.46 appears as 8.5,
        // while the row keeps 8.46 until the text is changed.
        CBWalls->setEditText(QString::number(num(RepairsTable, "Walls"), 'f', 1));
        CBHeight->setEditText(QString::number(num(RepairsTable, "Height"), 'f', 1));
        // currentTextChanged comes with each keystroke as well as with a choice from the list, so
        // the quantity follows while the user types.
        connect(CBWalls, &QComboBox::currentTextChanged, this,
                [this] { orv::Quietly([this] { WallsOrHeightChanged(false); }); });
        connect(CBHeight, &QComboBox::currentTextChanged, this,
                [this] { orv::Quietly([this] { WallsOrHeightChanged(true); }); });
        // In an editable combo the focus goes to the inner line edit, so that is the object whose
        // focus loss leads to HeightExit.
        CBHeight->lineEdit()->installEventFilter(this);
    }
}

// Selects the row's trade and subtrade. The subtrade list has to be rebuilt for the trade before
// the subtrade can be found in it. A value missing from its list leaves the combo blank, and
// SBExitClick then asks for a choice.
void TOverrideForm::showTradeOfRow()
{
    m_tradeFilling = true;
    const int trade = integer(RepairsTable, "Trade");
    CBTrade->setCurrentIndex(CBTrade->findData(trade));
    fillSubtrades(trade);
    CBSubTrade->setCurrentIndex(CBSubTrade->findData(integer(RepairsTable, "SubTrade")));
    m_tradeFilling = false;
}

void TOverrideForm::fillSubtrades(int trade)
{
    CBSubTrade->clear();
    for (const SubtradeRow &r : m_subtrades)
        if (r.trade == trade)
            CBSubTrade->addItem(r.name, r.subtrade);
}

// Text boxes become read-only rather than disabled, while combos and other widgets are disabled.
// RestoreLabelClick relies on this difference when it tests whether a value may be changed.
void TOverrideForm::setFieldEditable(QWidget *w, bool editable)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(!editable);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setReadOnly(!editable);
    else
        w->setEnabled(editable);
    w->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    w->setStyleSheet(editable ? QString() : QStringLiteral("background: palette(button)"));
}

void TOverrideForm::RefreshEditability()
{
    // Applies the locks of the current row, after loading and again after each jump between
    // scopes. The cases are tested in order: building items are open, a paid contents item is
    // locked whether or not it is also DTI, an unpaid DTI item is locked in part, and other
    // contents items are open.
    const bool maintain = InMode(MaintainCustomItems);
    const std::vector<QWidget *> fields = {ESource, EMake,   EModel,      EDescription, ELabor,    EMaterial,
                                           EEquipment, EUnitCost, ENotes, EUnits,       EWaste,    EQuantity,
                                           EAge,    EDepPercent, EDepAmount, ESerial,  ESalvage,  ESalesTax,
                                           CBTrade, CBSubTrade};
    // For building items in maintenance these stay as unbindQuantityFields left them;
    // setFieldEditable would remove their grey and enable the combos.
    const QList<QWidget *> grey = {CBUOM, CBWalls, CBHeight, EUnits, EWaste, EQuantity, CBTrade, CBSubTrade, EUOM};
    auto checks = [this](bool on) {
        for (QCheckBox *b : {CBRecoverable, CBPrintNotes, CBPrintFeatures})
            b->setEnabled(on);
    };
    if (!isContents()) {
        for (QWidget *w : fields)
            if (!(maintain && grey.contains(w)))
                setFieldEditable(w, true);
        checks(true);
        // Switches back on only what was enabled after loading, so a button that was off for its
        // own reason stays off. The size test covers a call before the first load has recorded the
        // states.
        for (size_t i = 0; i < m_barButtons.size() && i < m_enabledAfterLoad.size(); ++i) {
            QPushButton *b = m_barButtons[i];
            if (b != SBMyDB && b != SBHelp && b != SBCancel && b != SBDone && m_enabledAfterLoad[i])
                b->setEnabled(true);
        }
        LPaid->hide();
    } else if (flag(RepairsTable, "ItemPaid")) {
        // A paid item can still be looked at, saved to the custom database and closed, so those
        // buttons and Help keep their state while the rest is locked.
        for (QWidget *w : fields)
            setFieldEditable(w, false);
        setFieldEditable(EUOM, false);
        SBSpellNotes->setEnabled(false);
        checks(false);
        for (QPushButton *b : m_barButtons)
            if (b != SBMyDB && b != SBHelp && b != SBCancel && b != SBDone)
                b->setEnabled(false);
        LPaid->show();
        return;
    } else if (flag(RepairsTable, "isDTI")) {
        // Description, source and costs of a DTI item are locked, while the quantity, age and
        // depreciation boxes are left as they are.
        for (QWidget *w : std::initializer_list<QWidget *>{ESource, EMake, EModel, EDescription, EUOM, ELabor, EMaterial,
                                                            EEquipment, EUnitCost})
            setFieldEditable(w, false);
        if (!contractor()) {
            CBPrintFeatures->show();
            BBOrder->show();
        }
        LPaid->hide();
        return;
    } else {
        for (QWidget *w : fields)
            setFieldEditable(w, true);
        checks(true);
        SBSpellNotes->setEnabled(true);
        LPaid->hide();
    }
    // A unit that comes with a database item is not to be retyped for this brand. Paid and DTI
    // items have returned before this point with the unit box already locked.
    if (DbItem && BrandKind == kBrandQuenley)
        setFieldEditable(EUOM, false);
}

// ------------------------------------------------------------------ marks and restores

void TOverrideForm::ShowOverrideMarks()
{
    // The m_marking flag stops the method from entering itself again. Custom rows carry no marks.
    if (m_marking || !RepairsTable || !RepairsTable->active() || isCustom())
        return;
    m_marking = true;
    Table *t = RepairsTable;
    const std::pair<QLabel *, bool> marks[] = {
        {LRawQuantity, IsRawUnitsOverridden(t)},    {LWaste, IsWasteOverridden(t)},
        {LQuantity, IsQuantityOverridden(t)},       {LDep, IsDepreciationOverridden(t)},
        {LLabor, IsLaborCostOverridden(t)},         {LMaterial, IsMaterialCostOverridden(t)},
        {LEquipment, IsEquipmentCostOverridden(t)}, {LUnitCost, IsUnitCostOverridden(t)},
        {LTrade, IsTradeOverridden(t)},             {LSubTrade, IsTradeOrSubtradeOverridden(t)}};
    for (const auto &[l, red] : marks) {
        l->setStyleSheet(red ? QStringLiteral("color: red") : QString());
        // The mark is also kept as a property, so RestoreLabelClick can ask for it without reading
        // the style sheet.
        l->setProperty("overridden", red);
    }
    m_marking = false;
}

// Offers to put the database value back for the clicked caption. The table names the fields to
// copy and the step that must follow; the click is ignored if the caption is not marked or its box
// is locked.
void TOverrideForm::RestoreLabelClick(QLabel *label)
{
    if (isCustom())
        return;
    struct Restore {
        QLabel *label;
        QLineEdit *edit;
        std::vector<std::pair<const char *, const char *>> fields;
        int then; // 0 quantity rule, 1 recompute, 2 trade rule
    };
    // Restoring the quantity copies raw quantity and waste, not the total, which QuantityRule then
    // derives: a DBRawUnits of 100 and a DBWaste of 5 give 105.0. The unit cost is likewise
    // restored through its three parts, and the subtrade together with its trade.
    const Restore table[] = {
        {LRawQuantity, EUnits, {{"RawUnits", "DBRawUnits"}}, 0},
        {LWaste, EWaste, {{"Waste", "DBWaste"}}, 0},
        {LQuantity, EQuantity, {{"RawUnits", "DBRawUnits"}, {"Waste", "DBWaste"}}, 0},
        {LMQuantity, EQuantity, {{"RawUnits", "DBRawUnits"}, {"Waste", "DBWaste"}}, 0},
        {LMayNotExceed, EQuantity, {{"RawUnits", "DBRawUnits"}, {"Waste", "DBWaste"}}, 0},
        {LLabor, ELabor, {{"UCLabor", "DBUCLabor"}}, 1},
        {LMaterial, EMaterial, {{"UCMaterial", "DBUCMaterial"}}, 1},
        {LEquipment, EEquipment, {{"UCEquipment", "DBUCEquipment"}}, 1},
        {LUnitCost, EUnitCost,
         {{"UCLabor", "DBUCLabor"}, {"UCMaterial", "DBUCMaterial"}, {"UCEquipment", "DBUCEquipment"}},
         1},
        {LDep, EDepPercent, {{"DepreciationPercent", "DBDepreciationPercent"}}, 1},
        {LTrade, nullptr, {{"Trade", "DBTrade"}}, 2},
        {LSubTrade, nullptr, {{"Trade", "DBTrade"}, {"SubTrade", "DBSubtrade"}}, 2},
    };
    for (const Restore &r : table) {
        if (r.label != label)
            continue;
        // The two mold captions get no mark of their own. They restore the quantity, so the mark
        // on the quantity caption decides for them.
        QLabel *marked = (label == LMQuantity || label == LMayNotExceed) ? LQuantity : label;
        // The trade entries have no line edit, so the state of the trade combo tells whether the
        // row is locked.
        const bool readOnly = r.edit ? r.edit->isReadOnly() : !CBTrade->isEnabled();
        if (readOnly || !marked->property("overridden").toBool())
            return;
        // simplified turns the line break in the "May Not Exceed" caption into a space, so the
        // question stays on one line.
        const bool yes = ConfirmYesNo(QStringLiteral("Restore [") + label->text().simplified() +
                                          QStringLiteral("] to Database Value"),
                                      QString()) == orv::mrYes;
        if (yes) {
            AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
            for (const auto &[field, db] : r.fields)
                set(RepairsTable, field, RepairsTable->fieldByName(QLatin1String(db))->value());
            if (r.then == 0)
                QuantityRule();
            else if (r.then == 1)
                recompute();
            else
                showTradeOfRow();
        }
        // The depreciation table depends on trade and subtrade, so the percentage is looked up
        // again, unless the user has overridden it. It goes into the database field as well and
        // therefore does not count as an override.
        if (r.then == 2 && !IsDepreciationOverridden(RepairsTable) && editing(RepairsTable)) {
            set(RepairsTable, "Depreciation", 0.0);
            const double p = GetDepreciation(integer(RepairsTable, "Scope"), integer(RepairsTable, "Trade"),
                                             integer(RepairsTable, "SubTrade"), num(RepairsTable, "Age"));
            set(RepairsTable, "DepreciationPercent", p);
            set(RepairsTable, "DBDepreciationPercent", p);
            recompute();
        }
        ShowOverrideMarks();
        return;
    }
}

// ------------------------------------------------------------------ field rules

void TOverrideForm::ApplyTypedQuantity(DataSet *t, bool recalc)
{
    // A total that already equals raw quantity plus waste was not typed over and is left alone.
    // Any other total becomes the raw quantity without waste: with 100 raw and 10 % waste the
    // total is 110.0, and typing 120 gives 120 raw, 0 waste and a total of 120.0.
    if (FloatsEqual(num(t, "Quantity"), RoundPlaces(num(t, "RawUnits") * (1 + num(t, "Waste") / 100), 1), 0.00001))
        return;
    set(t, "RawUnits", num(t, "Quantity"));
    set(t, "Waste", 0.0);
    set(t, "Quantity", RoundPlaces(num(t, "RawUnits"), 1));
    if (recalc)
        TotalLineItem(t, true);
}

// Spreads a typed total over the three cost parts in their present proportions. Parts of 6, 3 and
// 1 for labor, material and equipment with a new total of 20 become 12, 6 and 2. Labor is set last
// and takes the remainder, so rounding loses nothing: three equal parts and a total of 10 give
// 3.33 for material and equipment and 3.34 for labor.
void TOverrideForm::SplitTotalUnitCost(DataSet *t, bool recalc)
{
    const double l = num(t, "UCLabor"), m = num(t, "UCMaterial"), e = num(t, "UCEquipment"), total = num(t, "UCTotal");
    const double s = l + m + e;
    if (FloatsEqual(total, s, 0.00001))
        return;
    // Without existing costs there are no proportions, and dividing by the sum would fail, so the
    // whole total goes to labor.
    if (s > 0) {
        set(t, "UCEquipment", RoundPlaces(e / s * total, 2));
        set(t, "UCMaterial", RoundPlaces(m / s * total, 2));
    } else {
        set(t, "UCEquipment", 0.0);
        set(t, "UCMaterial", 0.0);
    }
    set(t, "UCLabor", RoundPlaces(total - (num(t, "UCMaterial") + num(t, "UCEquipment")), 2));
    if (recalc)
        TotalLineItem(t, true);
}

// Turns a typed amount into a percentage of RCV, or of the material part alone if the estimate
// depreciates only materials. On a base of 1000 at 25 %, an amount of 250.00 counts as unchanged,
// while 300 sets 30 %. The comparison uses two decimals, so a mere rounding difference does not
// alter the percentage. A base of zero gives 0 %.
void TOverrideForm::ApplyTypedDepreciation(DataSet *t, bool recalc)
{
    const double base = flag(EstimateTable, "DepMatOnly") ? num(t, "Mat_RCV") : num(t, "RCV");
    if (FloatsEqual(num(t, "Depreciation"), RoundPlaces(num(t, "DepreciationPercent") / 100 * base, 2), 0.00001))
        return;
    set(t, "DepreciationPercent", base > 0 ? num(t, "Depreciation") / base * 100 : 0.0);
    if (recalc)
        TotalLineItem(t, true);
}

// Applies the three typed-value rules outside the exit of a box. The flags add up: 1 for quantity,
// 2 for unit cost, 4 for depreciation, so 5 means quantity and depreciation. Depreciation comes
// last because it is a share of the row as the other two leave it.
void TOverrideForm::ReconcileLineItem(int flags, bool recalc)
{
    DataSet *t = RepairsTable;
    if (flags & 1)
        ApplyTypedQuantity(t, recalc);
    if (flags & 2)
        SplitTotalUnitCost(t, recalc);
    if (flags & 4)
        ApplyTypedDepreciation(t, recalc);
    if (recalc)
        TotalLineItem(t, true);
}

// Takes the percentage from the depreciation table, unless the user has overridden it. It is
// called with true when the age box is left and with false after a change of trade or subtrade.
void TOverrideForm::TableDepreciationRule(bool onAgeExit)
{
    Table *t = RepairsTable;
    if (OverrideLoading || IsDepreciationOverridden(t) || !editing(t))
        return;
    // An age counts only if the estimate depreciates by age, and never in maintenance. A trade
    // change counts unless the estimate depreciates by scope.
    if (onAgeExit ? (InMode(MaintainCustomItems) || !flag(EstimateTable, "DepByAge")) : flag(EstimateTable, "DepByScope"))
        return;
    set(t, "Depreciation", 0.0);
    const double p =
        GetDepreciation(integer(t, "Scope"), integer(t, "Trade"), integer(t, "SubTrade"), num(t, "Age"));
    set(t, "DepreciationPercent", p);
    set(t, "DBDepreciationPercent", p);
    // The looked-up percentage was stored as the database value too, so recompute does not mark it
    // as overridden.
    recompute();
}

// Finishes a change of trade; the caller has already stored the new trade in the row. The old
// subtrade belongs to the old trade, so a new one is chosen before the combos and the depreciation
// are refreshed.
void TOverrideForm::TradeCloseUp()
{
    const int trade = integer(RepairsTable, "Trade");
    int subtrade = 0;
    // Searches from the end, so the last subtrade of this trade whose name starts with "MISC", in
    // any case, is taken. If there is none, the subtrade becomes 0.
    for (auto it = m_subtrades.rbegin(); it != m_subtrades.rend(); ++it)
        if (it->trade == trade && it->name.toUpper().startsWith(QLatin1String("MISC"))) {
            subtrade = it->subtrade;
            break;
        }
    set(RepairsTable, "SubTrade", subtrade);
    showTradeOfRow();
    TableDepreciationRule(false);
    ShowOverrideMarks();
}

void TOverrideForm::FillHeightList()
{
    // Refilling the list can disturb the typed text, so it is saved and put back. The blocker
    // keeps both changes from reaching WallsOrHeightChanged and recalculating the quantity. The
    // area height is rounded to whole units, 8.4 to 8.
    const QString text = CBHeight->currentText();
    QSignalBlocker block(CBHeight);
    FillEvenHeights(CBHeight, int(std::lround(areaHeight())));
    CBHeight->setEditText(text);
}

void TOverrideForm::WallsOrHeightChanged(bool height)
{
    // Recalculates the quantity from the area when the percentage or the height changes.
    if (OverrideLoading || InMode(MaintainCustomItems) || !editing(RepairsTable))
        return;
    bool ok = false;
    const double value = (height ? CBHeight : CBWalls)->currentText().trimmed().toDouble(&ok);
    // Half-typed or empty text is not a number; the row then keeps its last valid value.
    if (!ok)
        return;
    Table *t = RepairsTable;
    set(t, height ? "Height" : "Walls", value);
    TAreaTable *area = CurrentAreaTable();
    // The measured quantity is also the new database value, so changing walls or height is not
    // marked as an override. Each total uses its own waste: with 200 raw, a Waste of 10 and a
    // DBWaste of 5, Quantity becomes 220.0 and DBQuantity 210.0. Without a current area the
    // quantity is 0.
    const double raw = area ? area->GetQuantity(integer(t, "UOMCode"), num(t, "Walls"), num(t, "Height")) : 0;
    set(t, "RawUnits", raw);
    set(t, "DBRawUnits", raw);
    set(t, "Quantity", RoundPlaces(raw * (1 + num(t, "Waste") / 100), 1));
    set(t, "DBQuantity", RoundPlaces(raw * (1 + num(t, "DBWaste") / 100), 1));
    moldCap(t);
    recompute();
}

void TOverrideForm::HeightExit()
{
    if (!editing(RepairsTable) || InMode(MaintainCustomItems))
        return;
    // Only a warning: a height above the area's is kept as entered.
    if (AreaTable && AreaTable->active() && num(RepairsTable, "Height") > num(AreaTable, "Height"))
        orv::Messages().messageDlg(QStringLiteral("Height entry has exceeded area maximum (") +
                                       FeetToText(num(AreaTable, "Height")) + QStringLiteral("). ") +
                                       QLatin1Char('\n') +
                                       QStringLiteral("Please verify calculated unit quantities before continuing."),
                                   orv::MsgDlgType::Warning, orv::mbOK, 0);
    // Saves the row on leaving the height box and puts it straight back into edit, since the exit
    // rules and the next field changes need that state.
    SafePostOrAbort(RepairsTable, kMsgId);
    AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
}

void TOverrideForm::UOMCloseUp()
{
    // Starts the item afresh in the new unit: the full walls, the full area height and no waste.
    // Old values were measured in another unit and would make no sense. Working and database
    // fields get the same numbers.
    if (!isCustom() || InMode(MaintainCustomItems))
        return;
    Table *t = RepairsTable;
    AbortIfFailed(SafeEdit(t, kMsgId));
    const int code = CBUOM->currentData().toInt();
    set(t, "UOMCode", code);
    set(t, "UOM", code >= 0 && code < kUOMCount ? UOMNames[size_t(code)] : QString());
    set(t, "Walls", 100.0);
    set(t, "Height", areaHeight());
    TAreaTable *area = CurrentAreaTable();
    const double raw = area ? area->GetQuantity(code, 100, num(t, "Height")) : 0;
    set(t, "RawUnits", raw);
    set(t, "DBRawUnits", raw);
    set(t, "Waste", 0.0);
    set(t, "DBWaste", 0.0);
    set(t, "Quantity", RoundPlaces(raw, 1));
    set(t, "DBQuantity", num(t, "Quantity"));
    moldCap(t);
    recompute();
    EnableWallsAndHeight(code);
    {
        // Setting the texts would otherwise call WallsOrHeightChanged and calculate the quantity a
        // second time.
        QSignalBlocker a(CBWalls), b(CBHeight);
        CBWalls->setEditText(QStringLiteral("100.0"));
        CBHeight->setEditText(QString::number(num(t, "Height"), 'f', 1));
    }
    ShowOverrideMarks();
}

void TOverrideForm::EnableWallsAndHeight(int uomCode)
{
    // The limit is tested before the lookup, so the unit sets are not asked about higher codes.
    // The height box also needs an area table, because the area supplies its heights.
    const bool walls = uomCode <= 71 && InWallsUOMs(uomCode);
    CBWalls->setEnabled(walls);
    CBWalls->setStyleSheet(walls ? QString() : QStringLiteral("background: palette(button)"));
    CBHeight->setEnabled(uomCode <= 71 && InHeightUOMs(uomCode) && AreaTable != nullptr);
}

// ------------------------------------------------------------------ scope buttons

void TOverrideForm::ShowScopeButtons()
{
    // Clears every button first, since the marks of the previous row remain on them and the method
    // may return early when there is no database item.
    for (QPushButton *b : ScopeButtons) {
        b->setEnabled(false);
        QFont f = b->font();
        f.setUnderline(false);
        b->setFont(f);
        b->setStyleSheet(QString());
    }
    LSplit->hide();
    if (!DbItem)
        return;
    const int current = integer(RepairsTable, "Scope");
    for (int s = 1; s <= 10; ++s) {
        QPushButton *b = ScopeButtons[size_t(s - 1)];
        // Usage is indexed by scope from 1, the buttons from 0. A scope without a line item is
        // disabled, one used more than once is underlined, and that of the current row is red.
        const int uses = DbItem->Usage[size_t(s)];
        b->setEnabled(uses > 0);
        QFont f = b->font();
        f.setUnderline(uses > 1);
        b->setFont(f);
        if (s == current)
            b->setStyleSheet(QStringLiteral("color: red"));
    }
    if (current >= 1 && current <= 10 && DbItem->Usage[size_t(current)] >= 2) {
        LSplit->setText(QStringLiteral("This inventory currently contains ") +
                        QString::number(DbItem->Usage[size_t(current)]) + QStringLiteral(" of these items."));
        LSplit->show();
    }
}

// Moves to another line item of the same database item in this area. A click on the red button
// steps through the items that share the current scope; a click on another button goes to an item
// with that scope.
void TOverrideForm::ScopeButtonClick(int s)
{
    if (!DbItem)
        return;
    Table *t = RepairsTable;
    // A box may still hold text that is not yet in the row. It has to be written and the row
    // posted before the table moves, or the text would belong to the wrong row.
    for (orv::dataui::FieldLink *l : m_links)
        if (l->modified())
            l->updateRecord();
    if (editing(t))
        SafePostOrAbort(t, kMsgId);
    // Area, origin and the red state are read now, because the table leaves this row during the
    // search.
    const int area = AreaTable ? integer(AreaTable, "UniqueTransaction") : integer(t, "Area");
    const int orig = integer(t, "OrigUnique");
    const bool red = s == integer(t, "Scope");
    const int uses = DbItem->Usage[size_t(s)];
    auto matches = [&] { return integer(t, "Area") == area && integer(t, "OrigUnique") == orig && integer(t, "Scope") == s; };
    bool found = false;
    if (red && uses > 1) {
        // Looks forward from the next row, then tries the first row of the table, and finally lets
        // locate find a match from the start. Repeated clicks thus go around: from the last of
        // three items back to the first.
        const orv::db::Bookmark here = t->bookmark();
        for (t->next(); !t->eof(); t->next())
            if (matches()) {
                found = true;
                break;
            }
        if (!found) {
            t->first();
            found = !t->eof() && matches() && t->bookmark() != here;
        }
        if (!found)
            found = t->locate(QStringLiteral("Area;OrigUnique;Scope"), {area, orig, s});
    } else if (uses < 2) {
        // A single use is found by its own Unique. Items used several times are found in the
        // branch below by the OrigUnique they have in common.
        found = t->locate(QStringLiteral("Area;Unique;Scope"), {area, DbItem->Unique, s});
    } else {
        found = t->locate(QStringLiteral("Area;OrigUnique;Scope"), {area, DbItem->Unique, s});
    }
    // Usage promised a row that the table does not hold, so counts and table disagree and the
    // screen closes. The previous row was posted before the search.
    if (!found) {
        orv::Messages().messageDlg(QStringLiteral("Corrupted Repairs Database, Call ") + GetCompanyName() +
                                       QLatin1Char('.'),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        reject();
        return;
    }
    // From here the new row is loaded in small: the database item and the links stay the same, so
    // only the edit state, trades, buttons, locks and marks need refreshing.
    AbortIfFailed(SafeEdit(t, kMsgId));
    showTradeOfRow();
    ShowScopeButtons();
    RefreshEditability();
    ShowOverrideMarks();
    EDescription->setFocus();
    EDescription->selectAll();
}

// ------------------------------------------------------------------ closing

bool TOverrideForm::closeChecks()
{
    // Only these two modes ask; the others have nothing to check here.
    if (!(InMode(EditLineItem) || InMode(NewCustomItem)))
        return true;
    Table *t = RepairsTable;
    // The user may close without a quantity: OK goes on, Cancel returns to the box. After OK the
    // missing unit cost is not asked about as well. A disabled quantity box skips this question,
    // since the user could not fill it.
    if (zero(num(t, "Quantity")) && EQuantity->isEnabled()) {
        if (orv::Messages().messageDlg(QStringLiteral("There is no QUANTITY entered."), orv::MsgDlgType::Error,
                                       orv::mbOK | orv::mbCancel, 0) == orv::mrCancel) {
            EQuantity->setFocus();
            return false;
        }
        return true;
    }
    if (zero(num(t, "UCTotal"))) {
        if (orv::Messages().messageDlg(QStringLiteral("There is no UNIT COST entered."), orv::MsgDlgType::Error,
                                       orv::mbOK | orv::mbCancel, 0) == orv::mrCancel) {
            EUnitCost->setFocus();
            return false;
        }
    }
    return true;
}

// Does what leaving a box does: writes its text to the row, then sends exited so that its rule
// runs. The write must come first, because the rule reads the field and not the box.
void TOverrideForm::LeaveBox(QWidget *box)
{
    for (orv::dataui::FieldLink *l : m_links)
        if (l->control() == box) {
            if (l->modified())
                l->updateRecord();
            emit l->exited();
        }
}

void TOverrideForm::SBExitClick()
{
    // A combo can be blank because its stored value is not in the list. Disabled combos are passed
    // over, as the user could not choose anything there.
    for (auto [combo, caption] : {std::pair{CBTrade, LTrade}, std::pair{CBSubTrade, LSubTrade}})
        if (combo->isEnabled() && combo->currentText().trimmed().isEmpty()) {
            combo->setFocus();
            orv::Messages().showMessage(QStringLiteral("Please Select a ") + caption->text());
            return;
        }
    if (InMode(MaintainCustomItems)) {
        // Maintenance returns to the list without closing the form, so done does not run and
        // pending text must be written and posted here.
        for (orv::dataui::FieldLink *l : m_links)
            if (l->modified())
                l->updateRecord();
        SafePostOrAbort(RepairsTable, kMsgId);
        const QString name = RepairsTable->fieldByName(QStringLiteral("Name"))->asString();
        BuildCustomItemsPage();
        // Finds the edited item in the rebuilt list by its id, gives it the new name and selects
        // it.
        for (int r = 0; r < GridItems->rowCount(); ++r)
            if (TCustomItemObj *o = RowObject(r); o && !o->IsCategory && o->Id == integer(RepairsTable, "Unique")) {
                o->Caption = name;
                GridItems->setCurrentCell(r, 0);
            }
        return;
    }
    accept();
}

// In maintenance the edits are dropped and the list comes back; otherwise the form closes with a
// rejected result.
void TOverrideForm::SBCancelClick()
{
    if (InMode(MaintainCustomItems)) {
        SafeCancel(RepairsTable, kMsgId);
        BuildCustomItemsPage();
        return;
    }
    reject();
}

void TOverrideForm::done(int result)
{
    // Each way of closing the form ends here, so pending text is written before the checks look at
    // the row.
    if (Notebook->currentWidget() == Details && RepairsTable && RepairsTable->active()) {
        for (orv::dataui::FieldLink *l : m_links)
            if (l->modified())
                l->updateRecord();
        // Returning without calling the base class keeps the form open. A rejected result is not
        // checked, but the row is still posted below.
        if (result != QDialog::Rejected && !closeChecks())
            return;
        // A true result from SafePost means the post failed, and the form stays open with the row
        // still in edit.
        if (editing(RepairsTable) && SafePost(RepairsTable, kMsgId))
            return;
    }
    // Detaches the boxes before the form goes away, so that later moves of the table no longer
    // reach them.
    DataSource1->setDataSet(nullptr);
    CustomObjects.clear();
    QDialog::done(result);
}

void TOverrideForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    // Only contents items show a tracking number.
    if (!isContents() && Notebook->currentWidget() == Details) {
        LTracking->hide();
        ETracking->hide();
    }
    if (Notebook->currentWidget() == CustomItems)
        ShowCustomItemsPage();
    // Carries out the wish left by SetFocusEdit, here because the form is now shown and the locks
    // of the row are known.
    if (m_focusEdit && m_focusEdit->isEnabled()) {
        m_focusEdit->setFocus();
        if (m_focusSelectAll) {
            if (auto *e = qobject_cast<QLineEdit *>(m_focusEdit))
                e->selectAll();
            else if (auto *m = qobject_cast<QPlainTextEdit *>(m_focusEdit))
                m->selectAll();
        }
    }
}

// Handles the events of watched widgets: drops on the category list, clicks on captions, the
// double click in the mold box, caret placement, leaving the height box, and Enter in the boxes
// that close the screen.
bool TOverrideForm::eventFilter(QObject *watched, QEvent *event)
{
    // The list exists only once the custom items page has been built, hence the null test.
    if (LBCategories && watched == LBCategories->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto *drop = static_cast<QDropEvent *>(event);
        const int index = LBCategories->indexAt(drop->position().toPoint()).row();
        const TCustomItemObj *item = RowObject(GridItems->currentRow());
        // A drop counts only in maintenance, for an item and not a category row, dragged from the
        // grid onto a category other than its present one.
        const bool accepted = drop->source() == GridItems && InMode(MaintainCustomItems) && item && !item->IsCategory &&
                              index >= 0 && CategoryObject(index) != item->LinkCategory;
        // The enter event is accepted for any drag from the grid, even over an unsuitable
        // category. If it were refused, Qt would send no move events, and the user could not go on
        // to a suitable one.
        if (event->type() == QEvent::DragEnter && drop->source() == GridItems)
            drop->acceptProposedAction();
        else if (accepted)
            drop->acceptProposedAction();
        else
            drop->ignore();
        if (event->type() == QEvent::Drop && accepted)
            orv::Quietly([&] { DropItemOnCategory(index); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *l = qobject_cast<QLabel *>(watched)) {
            orv::Quietly([&] { RestoreLabelClick(l); });
            // The event is passed on, so the label still handles its own click.
            return false;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == EMQuantity && editing(RepairsTable)) {
        set(RepairsTable, "MQuantity", num(RepairsTable, "Quantity"));
        recompute();
        return true;
    }
    // Long texts are read from their beginning: entering the description and leaving the
    // notes put the caret at the start with nothing selected.
    if ((event->type() == QEvent::FocusIn && watched == EDescription) ||
        (event->type() == QEvent::FocusOut && watched == ENotes)) {
        auto *edit = static_cast<QPlainTextEdit *>(watched);
        QTextCursor start = edit->textCursor();
        start.movePosition(QTextCursor::Start);
        edit->setTextCursor(start);
    }
    // The inner line edit of the combo is the watched object, and losing focus there means the
    // height entry is finished.
    if (event->type() == QEvent::FocusOut && CBHeight->lineEdit() == watched)
        orv::Quietly([this] { HeightExit(); });
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == EUnits || watched == EUnitCost || watched == EDepAmount || watched == ESalvage ||
             watched == ESalesTax)) {
            orv::Quietly([&] {
                // The box's own exit rule runs first.
                LeaveBox(qobject_cast<QWidget *>(watched));
                EDescription->setFocus();
                SBExitClick();
            });
            // The key is used up here, so neither the box nor the dialog handles it again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the screens

void ShowLineItemOverride(QWidget *owner, int focusEdit, const QString &captionSuffix)
{
    // Works on the row RepairsTable stands on, because CreateMode loads it at once. The unique_ptr
    // takes over the form and deletes it after the dialog closes.
    std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(owner, EditLineItem));
    if (!captionSuffix.isEmpty())
        form->setWindowTitle(QStringLiteral("Line Item Override") + captionSuffix);
    // A focusEdit of 1 starts in the unit cost; any other value starts in the raw quantity.
    form->SetFocusEdit(focusEdit == 1 ? form->EUnitCost : form->EUnits, true);
    orv::controls::ShowModal(*form);
}

// Lets the user fill in the custom item on the current row, starting in the description. The
// result is true only if the form was closed through Done or Enter and the closing checks passed.
bool ShowCustomItemEntry(QWidget *owner, const QString &caption)
{
    std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(owner, NewCustomItem));
    form->setWindowTitle(caption);
    form->SetFocusEdit(form->EDescription, true);
    return orv::controls::ShowModal(*form) == QDialog::Accepted;
}
