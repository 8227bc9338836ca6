/*
 * Runs the modal dialog that edits the line items of the loaded cost database: the outline on one
 * side, the selected item's shared fields and the prices of its nine scopes on the other. The
 * outline, its TDBRepair nodes and Reps.db hold the same items, so handlers write the table row
 * first and then the node. SetEdits is the hub: it finds both table rows of the selection, fills
 * the controls and sets the current scope that the later writes go to. Adding, copying, deleting
 * and dragging alter the outline at once, but the stored sort keys are brought in line by reKey at
 * closing. The database has to be loaded before the dialog is made and stay loaded until
 * CloseEditor has run, which is the order runEditor keeps.
 */
#include "pricing/DbEditor.h"
#include "pricing/DbListing.h"

#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostDbTreeModel.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "photos/Imager.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "pricing/Dbpick.h"
#include "pricing/PricingCommon.h"
#include "pricing/ReplacementMap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsg = 999;
// Limit in characters for an item's name and title. Both the edit box and the code that writes the
// fields cut to it, so a name lengthened by the program, such as a copy's, obeys it too.
constexpr int kNameLength = 30;
constexpr int kCrewLength = 8;
// Reps.db Options bits of the option check boxes.
constexpr int kPrintL1 = 0x0001, kCommercial = 0x0002, kResidential = 0x0008, kPrintL2 = 0x0080, kMold = 0x0100;
// Items.db Options value of a recoverable price.
constexpr int kRecoverable = 4;
// Outline levels: 1 the caption, 2..4 the catalogue levels 1..3.
constexpr int kDeepestOutlineLevel = 4;

// "#,##0.00"
QString moneyText(double value)
{
    // A fixed US locale keeps amounts the same on every system: 1234.5 shows as "1,234.50".
    // parseAmount removes the same comma, so text shown by this function can be read back.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(value, 'f', 2);
}

// A typed amount: "$" and thousands separators are allowed.
bool parseAmount(QString text, double &value)
{
    text = text.trimmed();
    // The dollar sign goes before the second trim, because the labor box shows "$ " with a blank
    // after it: "$ 1,234.50" becomes " 1,234.50", then " 1234.50", and is parsed as 1234.50.
    if (text.startsWith(QLatin1Char('$')))
        text = text.mid(1);
    text.remove(QLatin1Char(','));
    return TryTextToFloat(text.trimmed(), value);
}

QVariant fieldValue(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->value();
}

int fieldInt(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asInteger();
}

double fieldFloat(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asFloat();
}

QString fieldText(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asString();
}

// Turns the stored scope bits into the form the outline node keeps, where the kAnyScope bit is
// added as soon as one scope is present. Scope n is bit n, so scopes 1 and 3 are stored as 2 + 8 =
// 10. A value of 0 stays 0, which keeps the extra bit off for an item without scopes.
quint16 memoryScopes(int scopes)
{
    return scopes ? quint16(scopes | (1 << kAnyScope)) : quint16(0);
}

// The outline view; it can expand or collapse many rows with one layout of the view.
class TDbOutlineView : public QTreeView {
public:
    using QTreeView::QTreeView;
    void SetExpandedMany(const QModelIndexList &rows, bool expanded)
    {
        // Scheduling the layout first makes the view treat a layout as pending, so each expand or
        // collapse below just records the row's state. Without it the view would lay itself out
        // again for each row, which is slow on a large catalogue.
        scheduleDelayedItemsLayout();
        for (const QModelIndex &i : rows) {
            if (expanded)
                expand(i);
            else
                collapse(i);
        }
    }
};

QComboBox *comboBox(QWidget *parent, const char *name, bool editable = false)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Selects the entry whose data equals the value, without signalling. When no entry matches,
// findData gives -1 and the box shows no choice, so an empty QVariant is the way to clear it.
void selectData(QComboBox *box, const QVariant &value)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// ---------------------------------------------------------------- opening

TDBEditor::TDBEditor(QWidget *parent) : QDialog(parent)
{
    // The dialog works on the global outline and registry and loads nothing itself, so it refuses
    // to open without them. The members set below rely on both being present.
    if (!CostDbOutline || !CostDbOutline->Header() || !DBRegistry)
        throw orv::Exception(QStringLiteral("No cost database is loaded."));
    m_dbDir = DBRegistry->GetDatabaseDir();
    m_gmtDir = DBRegistry->GetGMTDir();
    // A regeneration of the replacement items that a kill cut short is finished first.
    orv::IgnoringFailures([this] { RepairUnfinishedRegeneration(m_dbDir); });
    // The order matters from here: openTables binds the date control that build creates, and
    // fillLookups reads tables that openTables opens into boxes that build made.
    build();
    openTables();
    fillLookups();
    loadPublications();

    // The loaded outline, shown through the model.
    m_model = new TCostDbTreeModel(this);
    m_model->Reset();
    Outline1->setModel(m_model);
    Outline1->expand(m_model->IndexOf(1));
    m_expandedDepth = 1;
    // Tree index 1 is the database caption and the items start at 2, so the first item is chosen
    // when there is one and the caption when the catalogue is empty.
    SelectRow(CostDbOutline->ItemCount() >= 2 ? 2 : 1);
    connect(Outline1, &QTreeView::clicked, this, [this] { orv::Quietly([&] { Outline1Click(); }); });

    const TDBHeader *h = CostDbOutline->Header();
    // When IsGMTWritable() holds, the structure and the common fields are locked and the prices in
    // the scope page stay editable. Otherwise the whole catalogue can be edited, and the event
    // filter that provides dragging and the right click is installed on the outline.
    m_locked = DBRegistry->IsGMTWritable();
    if (m_locked)
        lockStructure();
    else
        Outline1->viewport()->installEventFilter(this);
    setWindowTitle(QStringLiteral("Maintain - ") + h->DatabaseName + QStringLiteral(" - ") + h->GMTName);
    m_contents = h->DatabaseKind == QLatin1String("CONTENTS");
    if (ReplacementPageApplies(m_dbDir, h->DatabaseKind)) {
        // The page gets a function rather than an index, because the selection changes while the
        // page lives and it has to ask for the current one.
        Replacement = new TReplacementPage(m_dbDir, [this] { return SelectedIndex(); }, PageControl1);
        PageControl1->addTab(Replacement, QStringLiteral("Replacement"));
    }
    // Row click steps for the first row (without the selection's posts).
    if (findRepsRow(selectedNode()) && fieldInt(m_reps, "GSpecID") == 0)
        writeRepsField("GSpecID", 1);
    m_previous = SelectedIndex();
    SetEdits(1, true);
    m_scope = 1;
    PageControl1->setCurrentIndex(0);
    CBMold->show();
    DisableSystemClose(this);
}

// Covers a dialog destroyed without passing through done(). CloseEditor does its work once, so the
// call does nothing after a normal close.
TDBEditor::~TDBEditor()
{
    CloseEditor();
}

// Creates the controls and connects them; no table is touched yet. The connections mostly go
// through orv::Quietly, since the handlers use calls that may abort them midway. Signals matter
// here: `toggled` also fires when the program sets a box, while `clicked`, `activated` and
// `textEdited` come from the user alone.
void TDBEditor::build()
{
    setObjectName(QStringLiteral("DBEditor"));
    setWindowTitle(QStringLiteral("Maintain Line Items"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    SBAdd = AddToolButton(bar, "SBAdd", QStringLiteral("Add Line Item"));
    SBDelete = AddToolButton(bar, "SBDelete", QStringLiteral("Delete Line Item"));
    SBCopy = AddToolButton(bar, "SBCopy", QStringLiteral("Copy Line Item"));
    SBSearch = AddToolButton(bar, "SBSearch", QStringLiteral("Search For Line Item"));
    SBExpand = AddToolButton(bar, "SBExpand", QStringLiteral("Expand Level"));
    SBCollapse = AddToolButton(bar, "SBCollapse", QStringLiteral("Collapse Level"));
    SBExit = AddToolButton(bar, "SBExit", QStringLiteral("Exit"));
    SBAddPub = AddToolButton(bar, "SBAddPub", QStringLiteral("Add Publication"));
    SBCopyScope = AddToolButton(bar, "SBCopyScope", QStringLiteral("Copy Scope"));
    SBPasteScope = AddToolButton(bar, "SBPasteScope", QStringLiteral("Paste Scope"));
    SBMaterial = AddToolButton(bar, "SBMaterial", QStringLiteral("+/- Percent of Materials"), QStringLiteral("M"));
    SBLabor = AddToolButton(bar, "SBLabor", QStringLiteral("+/- Percent of Labor"), QStringLiteral("L"));
    SBPrint = AddToolButton(bar, "SBPrint", QStringLiteral("Print Preview"));
    SBTitle = AddToolButton(bar, "SBTitle", QStringLiteral("Change Title"));
    SBHelp = AddToolButton(bar, "SBHelp", QStringLiteral("Help on Maintaining Line Items"));
    auto *countCaption = new QLabel(QStringLiteral("Item Count:"), bar);
    bar->addWidget(countCaption);
    LItemCount = new QLabel(bar);
    LItemCount->setObjectName(QStringLiteral("LItemCount"));
    bar->addWidget(LItemCount);
    layout->addWidget(bar);

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    auto *outline = new TDbOutlineView(split);
    Outline1 = outline;
    Outline1->setObjectName(QStringLiteral("Outline1"));
    Outline1->header()->hide();
    Outline1->setUniformRowHeights(true);
    Outline1->setRootIsDecorated(true);
    Outline1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Outline1->setSelectionMode(QAbstractItemView::SingleSelection);
    ScrollTimer = new QTimer(this);
    ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    ScrollTimer->setInterval(10);
    connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    // Common items.
    PCommon = new QGroupBox(right);
    PCommon->setObjectName(QStringLiteral("PCommon"));
    auto *common = new QGridLayout(PCommon);
    auto *scopes = new QHBoxLayout;
    scopes->addWidget(new QLabel(QStringLiteral("Scopes:"), PCommon));
    for (int n = 1; n <= 9; ++n) {
        // The scope arrays are indexed by the scope number itself, 1 to 9, so the same n serves
        // the check box, the button, the recap line and the bit in the Scopes field.
        CBScope[size_t(n)] = checkBox(PCommon, QStringLiteral("CBScope%1").arg(n).toLatin1().constData(), QString::number(n));
        scopes->addWidget(CBScope[size_t(n)]);
        connect(CBScope[size_t(n)], &QCheckBox::toggled, this,
                [this, n](bool on) { orv::Quietly([&] { ScopeCheckClick(n, on); }); });
    }
    common->addLayout(scopes, 0, 0, 1, 4);
    EDescription = NamedLineEdit(PCommon, "EDescription");
    EDescription->setMaxLength(kNameLength);
    CBUOM = comboBox(PCommon, "CBUOM");
    DEUpdated = new orv::controls::TXXDateDBEdit(PCommon);
    DEUpdated->setObjectName(QStringLiteral("DEUpdated"));
    DEUpdated->SetHelpContext(GetHelpTopic(QStringLiteral("Calendar")));
    common->addWidget(new QLabel(QStringLiteral("Description"), PCommon), 1, 0);
    common->addWidget(EDescription, 1, 1, 1, 3);
    common->addWidget(new QLabel(QStringLiteral("Unit of Measure"), PCommon), 2, 0);
    common->addWidget(CBUOM, 2, 1);
    common->addWidget(new QLabel(QStringLiteral("Last Updated"), PCommon), 2, 2);
    common->addWidget(DEUpdated, 2, 3);
    auto *options = new QHBoxLayout;
    CBPrintL1 = checkBox(PCommon, "CBPrintL1", QStringLiteral("Print L1"));
    CBPrintL2 = checkBox(PCommon, "CBPrintL2", QStringLiteral("Print L2"));
    CBResidential = checkBox(PCommon, "CBResidential", QStringLiteral("Residential"));
    CBCommercial = checkBox(PCommon, "CBCommercial", QStringLiteral("Commercial"));
    CBMold = checkBox(PCommon, "CBMold", QStringLiteral("Mold Item"));
    for (QCheckBox *box : {CBPrintL1, CBPrintL2, CBResidential, CBCommercial, CBMold}) {
        options->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { orv::Quietly([&] { OptionCheckClick(box, on); }); });
    }
    common->addLayout(options, 3, 0, 1, 4);
    CBGSpec = comboBox(PCommon, "CBGSpec");
    IGSpec = new QLabel(PCommon);
    IGSpec->setObjectName(QStringLiteral("IGSpec"));
    IGSpec->setFixedSize(96, 72);
    IGSpec->setScaledContents(true);
    common->addWidget(new QLabel(QStringLiteral("Graphic Specification"), PCommon), 4, 0);
    common->addWidget(CBGSpec, 4, 1, 1, 2);
    common->addWidget(IGSpec, 4, 3);
    rightLayout->addWidget(PCommon);

    // Page "Standard".
    PageControl1 = new QTabWidget(right);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TSStandard"));
    PageControl1->addTab(page, QStringLiteral("Standard"));
    auto *pageLayout = new QVBoxLayout(page);
    LCaption = new QLabel(page);
    LCaption->setObjectName(QStringLiteral("LCaption"));
    LCaption->setAutoFillBackground(true);
    pageLayout->addWidget(LCaption);
    auto *buttons = new QWidget(page);
    buttons->setObjectName(QStringLiteral("PScopeButtons"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    for (int n = 1; n <= 9; ++n) {
        BScope[size_t(n)] = new QPushButton(QString::number(n), buttons);
        BScope[size_t(n)]->setObjectName(QStringLiteral("BScope%1").arg(n));
        buttonRow->addWidget(BScope[size_t(n)], 1);
        connect(BScope[size_t(n)], &QPushButton::clicked, this, [this, n] { orv::Quietly([&] { ScopeButtonClick(n); }); });
    }
    BGS = new QPushButton(QStringLiteral("GS"), buttons);
    BGS->setObjectName(QStringLiteral("BGS"));
    buttonRow->addWidget(BGS);
    pageLayout->addWidget(buttons);

    PScope = new QWidget(page);
    PScope->setObjectName(QStringLiteral("PScope"));
    auto *grid = new QGridLayout(PScope);
    grid->setContentsMargins(0, 0, 0, 0);
    CBTrade = comboBox(PScope, "CBTrade");
    CBSubtrade = comboBox(PScope, "CBSubtrade");
    EWaste = NamedLineEdit(PScope, "EWaste");
    CBCrew = comboBox(PScope, "CBCrew", true);
    CBCrew->lineEdit()->setMaxLength(kCrewLength);
    EUMH = NamedLineEdit(PScope, "EUMH");
    ELabor = NamedLineEdit(PScope, "ELabor");
    EEquipment = NamedLineEdit(PScope, "EEquipment");
    EMaterial = NamedLineEdit(PScope, "EMaterial");
    EUnitCost = NamedLineEdit(PScope, "EUnitCost");
    EUnitCost->setReadOnly(true);
    CBPub = comboBox(PScope, "CBPub", true);
    CBPub->lineEdit()->setMaxLength(50);
    EPage = NamedLineEdit(PScope, "EPage");
    EPage->setMaxLength(8);
    EItem = NamedLineEdit(PScope, "EItem");
    EItem->setMaxLength(16);
    EMake = NamedLineEdit(PScope, "EMake");
    EMake->setMaxLength(30);
    EModel = NamedLineEdit(PScope, "EModel");
    EModel->setMaxLength(30);
    CBFlood = comboBox(PScope, "CBFlood");
    CBRecoverable = checkBox(PScope, "CBRecoverable", QStringLiteral("Recoverable"));
    CBFixMaterial = checkBox(PScope, "CBFixMaterial", QStringLiteral("Fixed Material Cost"));
    CBFixLabor = checkBox(PScope, "CBFixLabor", QStringLiteral("Fixed Labor Cost"));
    CBFixEquipment = checkBox(PScope, "CBFixEquipment", QStringLiteral("Fixed Equipment Cost"));
    const std::pair<const char *, QWidget *> rows[] = {
        {"Trade", CBTrade},      {"Subtrade", CBSubtrade}, {"Waste %", EWaste},       {"Crew", CBCrew},
        {"Unit Man Hrs.", EUMH}, {"Labor", ELabor},        {"Equipment", EEquipment}, {"Materials", EMaterial},
        {"Unit Cost", EUnitCost}, {"Publication", CBPub},  {"Page #", EPage},         {"Item #", EItem},
        {"Make", EMake},         {"Model", EModel},        {"Flood Flag", CBFlood},
    };
    int r = 0;
    for (const auto &[caption, control] : rows) {
        grid->addWidget(new QLabel(QLatin1String(caption), PScope), r / 2, (r % 2) * 2);
        // Two caption and control pairs share a grid row. Entry 5, "Labor", lands in row 5 / 2 = 2
        // with its caption in column 2 and its control in column 3.
        grid->addWidget(control, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    auto *flags = new QHBoxLayout;
    for (QCheckBox *box : {CBRecoverable, CBFixMaterial, CBFixLabor, CBFixEquipment})
        flags->addWidget(box);
    // After the loop r is 15, so the flags go to row 15 / 2 + 1 = 8, just below row 7 that holds
    // the last single entry. Adding a caption to the table moves them along.
    grid->addLayout(flags, r / 2 + 1, 0, 1, 4);
    pageLayout->addWidget(PScope);
    MTSpec = new QPlainTextEdit(page);
    MTSpec->setObjectName(QStringLiteral("MTSpec"));
    // A plain text edit has no signal for finished editing, so the dialog watches for the loss of
    // focus in eventFilter and writes the specification there.
    MTSpec->installEventFilter(this);
    pageLayout->addWidget(MTSpec, 1);
    GBRecap = new QGroupBox(QStringLiteral("Unit Cost Recap"), page);
    GBRecap->setObjectName(QStringLiteral("GBRecap"));
    auto *recap = new QGridLayout(GBRecap);
    for (int n = 1; n <= 9; ++n) {
        LRecap[size_t(n)] = new QLabel(GBRecap);
        LRecap[size_t(n)]->setObjectName(QStringLiteral("LRecap%1").arg(n));
        // Fills the recap down the columns: scope 5 goes to row 4 % 3 = 1 and column 4 / 3 = 1,
        // under scope 4.
        recap->addWidget(LRecap[size_t(n)], (n - 1) % 3, (n - 1) / 3);
    }
    pageLayout->addWidget(GBRecap);
    rightLayout->addWidget(PageControl1, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    ResizeScaled(this, 1000, 700);

    // Toolbar.
    const auto quietly = [this](void (TDBEditor::*handler)()) {
        // The returned lambda keeps its own copy of the member pointer, because the signal arrives
        // long after build and its locals are gone.
        return [this, handler] { orv::Quietly([&] { (this->*handler)(); }); };
    };
    connect(SBAdd, &QToolButton::clicked, this, quietly(&TDBEditor::AddClick));
    connect(SBDelete, &QToolButton::clicked, this, quietly(&TDBEditor::DeleteClick));
    connect(SBCopy, &QToolButton::clicked, this, quietly(&TDBEditor::CopyClick));
    connect(SBSearch, &QToolButton::clicked, this, quietly(&TDBEditor::SearchClick));
    connect(SBExpand, &QToolButton::clicked, this, quietly(&TDBEditor::ExpandClick));
    connect(SBCollapse, &QToolButton::clicked, this, quietly(&TDBEditor::CollapseClick));
    // accept() ends in the virtual done(), so leaving by this button goes through CloseEditor like
    // the dialog's other ways of closing.
    connect(SBExit, &QToolButton::clicked, this, &QDialog::accept);
    connect(SBAddPub, &QToolButton::clicked, this, quietly(&TDBEditor::AddPubClick));
    connect(SBCopyScope, &QToolButton::clicked, this, quietly(&TDBEditor::CopyScopeClick));
    connect(SBPasteScope, &QToolButton::clicked, this, quietly(&TDBEditor::PasteScopeClick));
    connect(SBMaterial, &QToolButton::clicked, this, [this] { orv::Quietly([&] { PercentClick(false); }); });
    connect(SBLabor, &QToolButton::clicked, this, [this] { orv::Quietly([&] { PercentClick(true); }); });
    connect(SBPrint, &QToolButton::clicked, this, quietly(&TDBEditor::PrintPreviewClick));
    connect(SBTitle, &QToolButton::clicked, this, quietly(&TDBEditor::ChangeTitleClick));
    connect(SBHelp, &QToolButton::clicked, this,
            [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Maintain Line Item KVW"))); });
    connect(BGS, &QPushButton::clicked, this, quietly(&TDBEditor::GSClick));

    // Common items.
    connect(EDescription, &QLineEdit::editingFinished, this, quietly(&TDBEditor::DescriptionExit));
    connect(CBUOM, &QComboBox::activated, this, [this] {
        orv::Quietly([&] {
            // The table comes first and the node second, so a write that aborts leaves the
            // outline's copy in agreement with the old row.
            writeRepsField("UOM", CBUOM->currentData());
            if (TDBRepair *node = selectedNode())
                node->UOM = quint8(CBUOM->currentData().toInt());
            SetEdits(m_scope, false);
        });
    });
    connect(CBGSpec, &QComboBox::activated, this, [this] {
        orv::Quietly([&] {
            writeRepsField("GSpecID", CBGSpec->currentData());
            if (TDBRepair *node = selectedNode())
                node->GSpecID = CBGSpec->currentData().toInt();
            showGSpecPicture();
        });
    });

    // The scope's row.
    const auto edited = [this](QLineEdit *edit, const char *field) {
        // Both captured pointers outlive build: the edit belongs to the dialog and the field name
        // is a string literal. An emptied box clears the field, as writeItemField does for empty
        // text.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            orv::Quietly([&] { writeItemField(field, edit->text()); });
        });
    };
    edited(EPage, "Page");
    edited(EItem, "Item");
    edited(EMake, "Make");
    edited(EModel, "Model");
    const auto amount = [this](QLineEdit *edit, const char *field) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            orv::Quietly([&] {
                double value = 0;
                // Just an amount the user typed is stored. The box shows a rounded value, so
                // writing it back on each visit would wear down a finer stored one. SetEdits then
                // runs in either case, which also puts the stored amount back over text that is
                // not a number.
                if (edit->isModified() && parseAmount(edit->text(), value))
                    writeItemField(field, value);
                SetEdits(m_scope, false);
            });
        });
    };
    amount(EUMH, "UMH");
    amount(EEquipment, "Equipment");
    amount(EMaterial, "Material");
    connect(ELabor, &QLineEdit::editingFinished, this, quietly(&TDBEditor::LaborExit));
    connect(EWaste, &QLineEdit::textEdited, this, quietly(&TDBEditor::WasteChange));
    connect(CBCrew->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // The crew can be typed or picked, so both this handler and the `activated` one below
        // store it. The new crew brings another hourly rate, and SetEdits recalculates labor and
        // unit cost from it.
        orv::Quietly([&] {
            writeItemField("Crew", CBCrew->currentText().left(kCrewLength));
            SetEdits(m_scope, false);
        });
    });
    connect(CBCrew, &QComboBox::activated, this, [this] {
        orv::Quietly([&] {
            writeItemField("Crew", CBCrew->currentText().left(kCrewLength));
            SetEdits(m_scope, false);
        });
    });
    connect(CBPub, &QComboBox::activated, this, [this] { orv::Quietly([&] { writeItemField("Book", CBPub->currentText()); }); });
    connect(CBPub->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { orv::Quietly([&] { writeItemField("Book", CBPub->currentText()); }); });
    connect(CBTrade, &QComboBox::activated, this, [this] {
        orv::Quietly([&] {
            writeItemField("Trade", CBTrade->currentData());
            // The subtrades belong to one trade, so the list is rebuilt for the new trade. This
            // changes the list alone; the stored Subtrade is written when the user picks an entry.
            fillSubtrades(CBTrade->currentData().toInt());
        });
    });
    connect(CBSubtrade, &QComboBox::activated, this,
            [this] { orv::Quietly([&] { writeItemField("Subtrade", CBSubtrade->currentData()); }); });
    connect(CBFlood, &QComboBox::activated, this, [this] {
        orv::Quietly([&] {
            writeItemField("FloodID", CBFlood->currentData());
            SetEdits(m_scope, false);
        });
    });
    // These boxes use `clicked`, which setChecked does not emit, so SetEdits can fill them without
    // the m_filling guard that the scope and option boxes need.
    connect(CBRecoverable, &QCheckBox::clicked, this, [this](bool on) { orv::Quietly([&] { RecoverableClick(on); }); });
    const std::pair<QCheckBox *, const char *> fixes[] = {
        {CBFixMaterial, "FixMaterial"}, {CBFixLabor, "FixLabor"}, {CBFixEquipment, "FixEquipment"}};
    // The name goes into the lambda as a plain variable: clang refuses to capture a
    // structured binding.
    for (const auto &fix : fixes) {
        const char *field = fix.second;
        connect(fix.first, &QCheckBox::clicked, this, [this, field](bool on) { orv::Quietly([&] { writeItemField(field, on); }); });
    }
}

// Opens what the dialog works on. The first two tables are the shared ones of the loaded database
// and are not owned here; the rest belong to the dialog. A table that fails to open stops the
// dialog, with the exception of the search index.
void TDBEditor::openTables()
{
    m_reps = CostRepsTable;
    m_items = CostItemsTable;
    AbortIfFailed(SafeOpen(m_reps, kMsg));
    AbortIfFailed(SafeOpen(m_items, kMsg));
    // The date control edits the current record of m_reps directly. What the user types there
    // stays pending in that record until it is posted, which is why many handlers post m_reps
    // before they move on.
    m_repsSource = new orv::dataui::DataSource(m_reps, this);
    DEUpdated->SetDataSource(m_repsSource);
    DEUpdated->SetDataField(QStringLiteral("ORVANEUpdate"));
    // Second cursors on the same two tables. They let the recap and the copying read other rows
    // while m_items and m_reps stay on the row being shown or written.
    m_items2 = std::make_unique<Table>(m_gmtDir, QStringLiteral("Items.db"));
    m_reps2 = std::make_unique<Table>(m_dbDir, QStringLiteral("Reps.db"));
    m_uom = std::make_unique<Table>(m_dbDir, QStringLiteral("uom.db"));
    m_flood = std::make_unique<Table>(m_dbDir, QStringLiteral("flood.db"));
    m_trades = std::make_unique<Table>(m_dbDir, QStringLiteral("trades.db"));
    m_subtrades = std::make_unique<Table>(m_dbDir, QStringLiteral("subtrade.db"));
    m_gspecs = std::make_unique<Table>(m_dbDir, QStringLiteral("gspecs.db"));
    m_crews = std::make_unique<Table>(m_gmtDir, QStringLiteral("crews.db"));
    for (Table *t : {m_items2.get(), m_reps2.get(), m_uom.get(), m_flood.get(), m_trades.get(), m_subtrades.get(),
                     m_gspecs.get(), m_crews.get()})
        AbortIfFailed(SafeOpen(t, kMsg));
    // The search index is made by the load; the editor only holds it open.
    m_search = std::make_unique<Table>(m_dbDir, QStringLiteral("dbsearch.db"));
    // The index may not exist yet, and a failure to open it is not passed to AbortIfFailed: the
    // dialog works without it.
    if (m_search->exists())
        SafeOpen(m_search.get(), kMsg);
}

void TDBEditor::fillLookups()
{
    for (m_uom->first(); !m_uom->eof(); m_uom->next())
        CBUOM->addItem(fieldText(m_uom.get(), "Name"), fieldInt(m_uom.get(), "Code"));
    for (m_flood->first(); !m_flood->eof(); m_flood->next())
        CBFlood->addItem(fieldText(m_flood.get(), "Name"), fieldInt(m_flood.get(), "FloodID"));
    for (m_trades->first(); !m_trades->eof(); m_trades->next())
        CBTrade->addItem(fieldText(m_trades.get(), "Name"), fieldInt(m_trades.get(), "Trade"));
    for (m_crews->first(); !m_crews->eof(); m_crews->next())
        CBCrew->addItem(fieldText(m_crews.get(), "Craftcode"));
    fillGSpecs();
}

void TDBEditor::fillGSpecs()
{
    const QSignalBlocker block(CBGSpec);
    CBGSpec->clear();
    for (m_gspecs->first(); !m_gspecs->eof(); m_gspecs->next())
        CBGSpec->addItem(fieldText(m_gspecs.get(), "Description"), fieldInt(m_gspecs.get(), "UniqueTransaction"));
}

// Lists the subtrades of one trade by limiting the table to that key. The range is cancelled
// afterwards so that it does not restrict the next use of the table. A trade without subtrades
// leaves the list empty.
void TDBEditor::fillSubtrades(int trade)
{
    const QSignalBlocker block(CBSubtrade);
    CBSubtrade->clear();
    m_subtrades->setRange({trade}, {trade});
    for (m_subtrades->first(); !m_subtrades->eof(); m_subtrades->next())
        CBSubtrade->addItem(fieldText(m_subtrades.get(), "Name"), fieldInt(m_subtrades.get(), "Subtrade"));
    m_subtrades->cancelRange();
}

void TDBEditor::loadPublications()
{
    // A missing list is a normal start with no publications: the box stays empty and m_pubsDamaged
    // is not set, so savePublications creates the file at closing.
    QFile file(ResolvePath(m_gmtDir, QStringLiteral("pubs.txt")));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_pubsDamaged = true;
        orv::Messages().messageDlg(QStringLiteral("The publication list pubs.txt cannot be read: ") + file.errorString(),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    // Reads one byte more than the limit of 4 MB. Getting that extra byte shows that the file is
    // too large without reading all of it.
    const QByteArray bytes = file.read(4 * 1024 * 1024 + 1);
    // A text of names: a NUL, text that is not UTF-8 or Latin-1 text, or a file of many
    // megabytes is not a publication list. It is left as it is and not written back.
    auto toText = QStringDecoder(QStringDecoder::Utf8);
    QString text = toText(bytes);
    // Bytes that are not valid UTF-8 are taken as Latin-1, in which each byte is a character, so
    // this second reading cannot fail. Saving writes UTF-8, so such a list changes its encoding at
    // the next close.
    if (toText.hasError())
        text = QString::fromLatin1(bytes);
    if (bytes.size() > 4 * 1024 * 1024 || bytes.contains('\0')) {
        m_pubsDamaged = true;
        orv::Messages().messageDlg(QStringLiteral("The publication list pubs.txt is damaged and is left unchanged."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            CBPub->addItem(line);
    }
}

QStringList TDBEditor::Publications() const
{
    // The combo box is the list of publications in memory. What AddPubClick adds to it is found
    // here when the list is saved.
    QStringList list;
    for (int i = 0; i < CBPub->count(); ++i)
        list << CBPub->itemText(i);
    return list;
}

void TDBEditor::savePublications()
{
    // A list that could not be read was not loaded into the box, so writing the box back would
    // replace the user's file with an incomplete list.
    if (m_pubsDamaged)
        return;
    const QString path = QFile::exists(ResolvePath(m_gmtDir, QStringLiteral("pubs.txt")))
                             ? ResolvePath(m_gmtDir, QStringLiteral("pubs.txt"))
                             : QDir(m_gmtDir).filePath(QStringLiteral("pubs.txt"));
    // QSaveFile writes beside the target and replaces it in commit(), so an interrupted or failed
    // save leaves the earlier list in place. Its errors may therefore appear as late as the commit
    // and are reported there too.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        orv::Messages().messageDlg(QStringLiteral("The publication list cannot be saved: ") + file.errorString(),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    for (const QString &pub : Publications())
        file.write((pub + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        orv::Messages().messageDlg(QStringLiteral("The publication list cannot be saved: ") + file.errorString(),
                                   orv::MsgDlgType::Error, orv::mbOK);
}

// Disables what changes the catalogue itself. The scope buttons, the price fields and the percent
// buttons stay usable. The structural handlers test m_locked again, so they do not depend on the
// buttons alone.
void TDBEditor::lockStructure()
{
    PCommon->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{SBAdd, SBDelete, SBCopy, SBSearch, SBCopyScope, SBPasteScope,
                                                       SBTitle, BGS})
        w->setEnabled(false);
}

// ---------------------------------------------------------------- rows and scopes

int TDBEditor::SelectedIndex() const
{
    return TCostDbTreeModel::TreeIndexOf(Outline1->currentIndex());
}

// Moves the selection without the steps of a click: setCurrentIndex does not emit `clicked`.
// Callers that want the edits to follow call Outline1Click afterwards. An index outside the
// outline leaves the selection as it is.
void TDBEditor::SelectRow(int treeIndex)
{
    const QModelIndex i = m_model->IndexOf(treeIndex);
    if (!i.isValid())
        return;
    Outline1->setCurrentIndex(i);
    Outline1->scrollTo(i);
}

TDBRepair *TDBEditor::selectedNode() const
{
    return CostDbOutline ? CostDbOutline->Repair(SelectedIndex()) : nullptr;
}

// Puts m_reps on the row of a node, using the sort key Order. A node's Order must therefore match
// its row at all times, which is why reKey changes both together and restores both on failure. A
// null node or a closed table gives false.
bool TDBEditor::findRepsRow(const TDBRepair *node)
{
    return node && m_reps->active() && m_reps->findKey({node->Order});
}

// Prices are keyed by the item's Unique and the scope number. Unique does not change when items
// move or get new sort keys, so Items.db needs no update for that.
bool TDBEditor::findItemRow(int scope)
{
    const TDBRepair *node = selectedNode();
    return node && m_items->findKey({node->Unique, scope});
}

// Changes one field of the selected item's Reps.db row in a complete step of find, edit and post.
// The find comes first each time because other code moves the cursor of this shared table. Without
// a row nothing is written.
void TDBEditor::writeRepsField(const char *field, const QVariant &value)
{
    if (!findRepsRow(selectedNode()))
        return;
    AbortIfFailed(SafeEdit(m_reps, kMsg));
    m_reps->fieldByName(QLatin1String(field))->setValue(value);
    SafePostOrAbort(m_reps, kMsg);
}

// Changes one field of the price row for the selected item and the current scope m_scope. When the
// scope has no row, nothing happens; rows are created by ScopeCheckClick, not here.
void TDBEditor::writeItemField(const char *field, const QVariant &value)
{
    if (!findItemRow(m_scope))
        return;
    AbortIfFailed(SafeEdit(m_items, kMsg));
    orv::db::Field *f = m_items->fieldByName(QLatin1String(field));
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Empty text is stored as an empty field rather than as a string, and text longer than an
        // alpha field is cut to the field's size.
        if (text.isEmpty())
            f->clear();
        else
            // Only text fields have a length; a memo's size is not a limit on its text.
            f->setAsString(f->dataType() == orv::db::FieldType::Alpha && f->size() > 0 ? text.left(f->size()) : text);
    } else {
        f->setValue(value);
    }
    SafePostOrAbort(m_items, kMsg);
}

// Writes the specification if the user changed it. The mark is taken off before the write, so a
// write that sets off another flush, for instance through a focus change, does not store the text
// twice.
void TDBEditor::flushSpec()
{
    if (!MTSpec->document()->isModified())
        return;
    MTSpec->document()->setModified(false);
    writeItemField("Tspec", MTSpec->toPlainText());
}

void TDBEditor::Outline1Click()
{
    flushSpec();
    AbortIfFailed(SafePost(m_reps, kMsg));
    AbortIfFailed(SafePost(m_items, kMsg));
    // The row being left is refreshed because its text may have changed while it was edited. The
    // bounds are needed since m_previous is an index and may be stale: DeleteClick sets it to -1,
    // and the caption at 1 is skipped.
    if (m_previous > 1 && m_previous <= CostDbOutline->ItemCount())
        m_model->TextChanged(m_previous);
    SetEdits(m_scope, true);
    m_previous = SelectedIndex();
    if (findRepsRow(selectedNode()) && fieldInt(m_reps, "GSpecID") == 0)
        writeRepsField("GSpecID", 1);
}

void TDBEditor::updateCountLabel()
{
    LItemCount->setText(QStringLiteral("Items: ") + QString::number(m_reps->recordCount()) + QStringLiteral("  Scopes: ") +
                        QString::number(m_items->recordCount()));
}

void TDBEditor::updateCaptionLine()
{
    const TDBRepair *node = selectedNode();
    // A scope counts as applicable when its price row exists in Items.db; the scope bit in Reps.db
    // is not asked here. This also moves m_items to that row.
    const bool applicable = node && findItemRow(m_scope);
    QPalette pal = LCaption->palette();
    if (applicable) {
        QString caption;
        GetScopeItemCaption(node, m_scope, node->TreeIndex, caption);
        LCaption->setText(caption);
        pal.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::HighlightedText));
    } else {
        LCaption->setText(QStringLiteral("SCOPE %1 NOT APPLICABLE").arg(m_scope));
        pal.setColor(QPalette::Window, palette().color(QPalette::Inactive, QPalette::Window).darker(115));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    }
    LCaption->setPalette(pal);
}

void TDBEditor::showApplicable(bool applicable, int scope)
{
    Q_UNUSED(scope);
    PScope->setEnabled(applicable);
    MTSpec->setEnabled(applicable);
    GBRecap->setEnabled(applicable);
    updateCaptionLine();
}

void TDBEditor::showGSpecPicture()
{
    // The picture starts out empty, so an item without a graphic, or one whose graphic is not
    // found, clears the label rather than keeping the previous item's picture.
    QPixmap picture;
    const int id = CBGSpec->currentData().toInt();
    if (id > 0 && m_gspecs->active() && m_gspecs->findKey({id}))
        picture.loadFromData(m_gspecs->fieldByName(QStringLiteral("ImageData"))->value().toByteArray());
    IGSpec->setPixmap(picture);
}

void TDBEditor::SetEdits(int scope, bool refreshChecks)
{
    // While a row is dragged the selection follows the pointer, and reading the tables for each
    // row passed would be wasted work. Outline1EndDrag clears the flag and then fills the edits
    // once.
    if (m_dragging)
        return;
    // Shows the selected item and the given scope, and makes that scope the current one. Callers
    // pass refreshChecks as true when the item may have changed and false when the check boxes
    // already show the right state.
    updateCountLabel();
    TDBRepair *node = selectedNode();
    int scopes = 0, options = 0;
    const bool hasRow = findRepsRow(node);
    if (hasRow) {
        scopes = fieldInt(m_reps, "Scopes");
        options = fieldInt(m_reps, "Options");
        EDescription->setText(fieldText(m_reps, "Name"));
        selectData(CBUOM, fieldInt(m_reps, "UOM"));
        selectData(CBGSpec, fieldInt(m_reps, "GSpecID"));
    } else {
        EDescription->clear();
        selectData(CBUOM, QVariant());
        selectData(CBGSpec, QVariant());
    }
    showGSpecPicture();
    if (refreshChecks) {
        // setChecked emits `toggled`, which would reach ScopeCheckClick and OptionCheckClick and
        // write to the tables, even deleting price rows. The flag makes both return at once, and
        // the guard resets it even if the filling is cut short.
        const QScopedValueRollback<bool> guard(m_filling, true);
        for (int n = 1; n <= 9; ++n)
            CBScope[size_t(n)]->setChecked((scopes & (1 << n)) != 0);
        CBPrintL1->setChecked(options & kPrintL1);
        CBPrintL2->setChecked(options & kPrintL2);
        CBCommercial->setChecked(options & kCommercial);
        CBResidential->setChecked(options & kResidential);
        CBMold->setChecked(options & kMold);
    }
    // A pending change belongs to the row the cursor is on, so it is posted before the cursor
    // moves to another scope.
    AbortIfFailed(SafePost(m_items, kMsg));
    const bool found = findItemRow(scope);
    // From here on writeItemField goes to this scope. It is set after the post above, and also
    // when the scope has no row, so that the caption can name the scope as not applicable.
    m_scope = scope;
    showApplicable(found, scope);

    const auto text = [&](const char *field) { return found ? fieldText(m_items, field) : QString(); };
    const auto number = [&](const char *field) { return found ? fieldFloat(m_items, field) : 0.0; };
    const int trade = found ? fieldInt(m_items, "Trade") : 0;
    const int subtrade = found ? fieldInt(m_items, "Subtrade") : 0;
    const QString crew = text("Crew").left(kCrewLength);
    const double umh = number("UMH"), material = number("Material"), equipment = number("Equipment");
    const double waste = number("Waste");
    const int itemOptions = found ? fieldInt(m_items, "Options") : 0;
    const int flood = found ? fieldInt(m_items, "FloodID") : 0;
    const bool fixMaterial = found && m_items->fieldByName(QStringLiteral("FixMaterial"))->asBoolean();
    const bool fixLabor = found && m_items->fieldByName(QStringLiteral("FixLabor"))->asBoolean();
    const bool fixEquipment = found && m_items->fieldByName(QStringLiteral("FixEquipment"))->asBoolean();
    const QString book = text("Book");
    {
        const QSignalBlocker block(CBPub);
        // A publication missing from the list gives index -1, which would leave the editable box
        // empty, so its text is set as well. The crew box below is filled in the same two steps.
        CBPub->setCurrentIndex(CBPub->findText(book));
        CBPub->setEditText(book);
    }
    EPage->setText(text("Page"));
    EItem->setText(text("Item"));
    EMake->setText(text("Make"));
    EModel->setText(text("Model"));
    {
        const QSignalBlocker block(MTSpec);
        MTSpec->setPlainText(text("Tspec"));
        MTSpec->document()->setModified(false);
    }
    selectData(CBTrade, found ? QVariant(trade) : QVariant());
    fillSubtrades(trade);
    selectData(CBSubtrade, found ? QVariant(subtrade) : QVariant());
    selectData(CBFlood, found ? QVariant(flood) : QVariant());
    {
        const QSignalBlocker block(CBCrew);
        CBCrew->setCurrentIndex(CBCrew->findText(crew));
        CBCrew->setEditText(crew);
    }
    EUMH->setText(found ? QString::number(umh, 'f', 5) : QString());
    EEquipment->setText(found ? moneyText(equipment) : QString());
    EMaterial->setText(found ? moneyText(material) : QString());
    // Waste is stored as a fraction and shown as a percentage: 0.075 appears as 7.50. It is not
    // part of the unit cost computed below.
    EWaste->setText(QString::asprintf("%5.2f", waste * 100));
    CBRecoverable->setChecked((itemOptions & kRecoverable) != 0);
    CBFixMaterial->setChecked(fixMaterial);
    CBFixLabor->setChecked(fixLabor);
    CBFixEquipment->setChecked(fixEquipment);

    m_crewRate = GetCrewRate(crew);
    // Labor is not stored; it follows from the man-hours and the crew's rate. With 0.5 hours at
    // 41.50 labor is 20.75, and with 2.50 material and 0.10 equipment the unit cost is 23.35. The
    // rate is kept in m_crewRate because LaborExit divides by it.
    const double labor = RoundPlaces(umh * m_crewRate, 2);
    ELabor->setText(QStringLiteral("$ ") + moneyText(labor));
    ELabor->setModified(false);
    EUnitCost->setText(QStringLiteral("$ ") + moneyText(RoundPlaces(material + (equipment + labor), 2)));

    // The recap of every scope, read on a second cursor.
    for (int n = 1; n <= 9; ++n) {
        double cost = 0;
        // A scope without a price row shows 0.00. Labor is rounded before the sum, just as above,
        // so the line of the current scope agrees with the unit cost box to the cent. The bold
        // type comes from the scope bits.
        if (node && m_items2->findKey({node->Unique, n})) {
            const double rate = GetCrewRate(fieldText(m_items2.get(), "Crew").left(kCrewLength));
            cost = RoundPlaces(RoundPlaces(fieldFloat(m_items2.get(), "UMH") * rate, 2) +
                                   fieldFloat(m_items2.get(), "Material") + fieldFloat(m_items2.get(), "Equipment"),
                               2);
        }
        QLabel *line = LRecap[size_t(n)];
        QFont font = line->font();
        font.setBold((scopes & (1 << n)) != 0);
        line->setFont(font);
        line->setText(QStringLiteral("%1: $ ").arg(n) + moneyText(cost));
    }
}

// Switches to another scope of the same item. The specification has to be written before SetEdits
// changes m_scope, or the text would go to the new scope's row.
void TDBEditor::ScopeButtonClick(int scope)
{
    flushSpec();
    AbortIfFailed(SafePost(m_reps, kMsg));
    SetEdits(scope, false);
}

// Ticking a scope creates its price row and unticking deletes the row with its prices, without
// asking. The row and the bit in Scopes change together, because SetEdits judges a scope by its
// row while the recap's bold type uses the bit.
void TDBEditor::ScopeCheckClick(int scope, bool checked)
{
    if (m_filling)
        return;
    TDBRepair *node = selectedNode();
    if (!findRepsRow(node))
        return;
    int scopes = fieldInt(m_reps, "Scopes");
    // Typed specification text is written while the row it belongs to still exists, before the
    // current scope's row can be deleted below.
    flushSpec();
    if (checked) {
        scopes |= 1 << scope;
        // An existing row is kept with its prices; a new one is appended just when there is none.
        // The flags and options get explicit values so that a new row does not start with empty
        // fields.
        if (!m_items->findKey({node->Unique, scope})) {
            AbortIfFailed(SafeAppend(m_items, kMsg));
            m_items->fieldByName(QStringLiteral("Unique"))->setAsInteger(node->Unique);
            m_items->fieldByName(QStringLiteral("Scope"))->setAsInteger(scope);
            m_items->fieldByName(QStringLiteral("Options"))->setAsInteger(0);
            m_items->fieldByName(QStringLiteral("FloodID"))->setAsInteger(0);
            for (const char *f : {"FixLabor", "FixMaterial", "FixEquipment"})
                m_items->fieldByName(QLatin1String(f))->setValue(false);
            SafePostOrAbort(m_items, kMsg);
        }
    } else {
        scopes &= ~(1 << scope);
        if (m_items->findKey({node->Unique, scope}))
            AbortIfFailed(SafeDelete(m_items, kMsg));
    }
    writeRepsField("Scopes", scopes);
    // The node holds the bits in its own form with the kAnyScope bit, so it gets the converted
    // value and not the one written to the table.
    node->Scopes = memoryScopes(scopes);
    SetEdits(m_scope, false);
}

void TDBEditor::OptionCheckClick(QCheckBox *box, bool checked)
{
    if (m_filling)
        return;
    TDBRepair *node = selectedNode();
    if (!findRepsRow(node))
        return;
    const int bit = box == CBPrintL1     ? kPrintL1
                    : box == CBPrintL2   ? kPrintL2
                    : box == CBCommercial ? kCommercial
                    : box == CBResidential ? kResidential
                                           : kMold;
    int options = fieldInt(m_reps, "Options");
    // Changes the one bit and leaves the others as read from the row: with options 0x000A, ticking
    // the mold box gives 0x010A and unticking it gives 0x000A again.
    options = checked ? (options | bit) : (options & ~bit);
    writeRepsField("Options", options);
    node->Options = quint16(options);
    updateCaptionLine();
}

void TDBEditor::RecoverableClick(bool checked)
{
    writeItemField("Options", checked ? kRecoverable : 0);
}

void TDBEditor::LaborExit()
{
    // Labor changes through the man-hours, and only when the user typed a new amount: the
    // rounded amount shown would otherwise move the man-hours on every visit.
    if (ELabor->isModified()) {
        double labor = 0;
        // Labor has no field of its own, so the amount is turned back into hours: 42.00 at a rate
        // of 35.00 stores 1.2 man-hours. Without a rate this is impossible; the entry is dropped
        // and SetEdits below shows the old amount again.
        if (parseAmount(ELabor->text(), labor) && m_crewRate > 0)
            writeItemField("UMH", labor / m_crewRate);
    }
    SetEdits(m_scope, false);
}

void TDBEditor::WasteChange()
{
    // Runs on each keystroke and stores what is there so far: "7.5" becomes 0.075, and an empty or
    // unreadable text becomes 0. SetEdits is not called, because it would reformat the box while
    // the user is still typing.
    double waste = 0;
    if (!TryTextToFloat(EWaste->text(), waste))
        waste = 0;
    writeItemField("Waste", waste / 100);
}

void TDBEditor::DescriptionExit()
{
    TDBRepair *node = selectedNode();
    if (!node || !EDescription->isModified())
        return;
    const QString name = EDescription->text().left(kNameLength);
    writeRepsField("Name", name);
    // An item whose title equals its name has no title of its own, so in memory the title follows
    // the new name. The comparison has to come before Name is changed.
    if (node->Title == node->Name)
        node->Title = name;
    node->Name = name;
    m_model->TextChanged(node->TreeIndex);
    updateCaptionLine();
}

// Raises or lowers one price of the current scope by a percentage, for labor or for material.
// Labor has no stored amount, so its change is applied to the man-hours.
void TDBEditor::PercentClick(bool labor)
{
    if (!findItemRow(m_scope))
        return;
    QString text = QStringLiteral("5.0");
    if (!orv::Messages().inputQuery(labor ? QStringLiteral("Labor By %") : QStringLiteral("Material By %"),
                                    QStringLiteral("Enter +/- % Change"), text))
        return;
    double p = 0;
    if (!TryTextToFloat(text, p)) {
        orv::Messages().messageDlg(QStringLiteral("Bad number, try again"), orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    AbortIfFailed(SafeEdit(m_items, kMsg));
    orv::db::Field *f = m_items->fieldByName(labor ? QStringLiteral("UMH") : QStringLiteral("Material"));
    // An entry of 5 gives the factor 1.05, so material of 40.00 becomes 42.00, and -10 turns 2.00
    // into 1.80. Hours keep four decimal places because a small rounding there is multiplied by
    // the crew's rate.
    f->setAsFloat(RoundPlaces((p / 100 + 1) * f->asFloat(), labor ? 4 : 2));
    SafePostOrAbort(m_items, kMsg);
    SetEdits(m_scope, true);
}

void TDBEditor::CopyScopeClick()
{
    // Takes the current scope's values as text, in the order of the field list below. The
    // specification is flushed first so that text just typed is copied too. A scope without a row
    // fills the clipboard with empty strings.
    flushSpec();
    const bool found = findItemRow(m_scope);
    m_scopeClipboard.clear();
    for (const char *f : {"Trade", "Subtrade", "Material", "Equipment", "UMH", "Waste", "Crew", "Item", "Book", "Page",
                          "Make", "Model", "FloodID"})
        m_scopeClipboard << (found ? fieldValue(m_items, f).toString() : QString());
    m_specClipboard = found ? fieldText(m_items, "Tspec") : QString();
}

void TDBEditor::PasteScopeClick()
{
    if (!PScope->isEnabled() || !findItemRow(m_scope)) {
        orv::Messages().messageDlg(QStringLiteral("First Make Scope Applicable"), orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    // The clipboard holds values without names, so this list must have the same fields in the same
    // order as the one in CopyScopeClick. A field added to one and not the other would put the
    // later values into the wrong fields.
    const char *fields[] = {"Trade", "Subtrade", "Material", "Equipment", "UMH", "Waste", "Crew",
                            "Item",  "Book",     "Page",     "Make",      "Model", "FloodID"};
    AbortIfFailed(SafeEdit(m_items, kMsg));
    for (size_t i = 0; i < std::size(fields); ++i) {
        orv::db::Field *f = m_items->fieldByName(QLatin1String(fields[i]));
        const QString value = i < size_t(m_scopeClipboard.size()) ? m_scopeClipboard[qsizetype(i)] : QString();
        // An empty value clears the field instead of leaving the old one, so the target ends up
        // like the source in the listed fields. Pasting before anything was copied empties them.
        if (value.isEmpty())
            f->clear();
        else
            f->setAsString(value);
    }
    orv::db::Field *spec = m_items->fieldByName(QStringLiteral("Tspec"));
    if (m_specClipboard.isEmpty())
        spec->clear();
    else
        spec->setAsString(m_specClipboard);
    SafePostOrAbort(m_items, kMsg);
    SetEdits(m_scope, true);
}

// ---------------------------------------------------------------- structure

std::unique_ptr<TDBRepair> TDBEditor::appendRepsRow(int level)
{
    TDBHeader *h = CostDbOutline->Header();
    // New keys come from the header's highest numbers. This gives the row a free key at the end of
    // the table, whatever its place in the outline; reKey later turns the outline's sequence into
    // the keys and fills in Parent.
    const double order = h->HighestOrder + 1;
    const int unique = h->HighestUnique + 1;
    AbortIfFailed(SafeAppend(m_reps, kMsg));
    const std::pair<const char *, QVariant> values[] = {
        {"Order", order}, {"Unique", unique}, {"Level", level}, {"Parent", 0},
        {"Name", QStringLiteral("Untitled")}, {"UOM", 0}, {"Scopes", 0}, {"Options", 0}};
    for (const auto &[field, value] : values)
        m_reps->fieldByName(QLatin1String(field))->setValue(value);
    SafePostOrAbort(m_reps, kMsg);
    // The header moves on after the post has succeeded, so a row that could not be written uses up
    // no number.
    h->HighestOrder = order;
    h->HighestUnique = unique;
    auto node = std::make_unique<TDBRepair>();
    // Puts the cursor on the new row again, since the node fills itself from the table's current
    // row.
    if (!m_reps->findKey({order}))
        orv::SilentAbort();
    node->ReloadFromReps();
    return node;
}

void TDBEditor::AddClick()
{
    if (m_locked)
        return;
    const int selected = SelectedIndex();
    if (selected <= 1) {
        // On the database caption the new item goes last at level 1.
        auto node = appendRepsRow(1);
        // Marks that the outline no longer agrees with the stored keys, levels and parents.
        // CloseEditor runs reKey just when this is set.
        m_structureChanged = true;
        // The loaded item list takes the plain pointer before the node is moved into the model;
        // afterwards the unique_ptr here is empty.
        AddLoadedDbItem(node.get());
        SelectRow(m_model->AddChild(1, std::move(node)));
        Outline1Click();
        return;
    }
    const int answer = orv::Messages().messageDlg(QStringLiteral("Place at same level"), orv::MsgDlgType::Confirmation,
                                                  orv::mbYes | orv::mbNo | orv::mbCancel);
    if (answer == orv::mrCancel)
        return;
    // The outline counts the caption as level 1, so catalogue levels are one lower: a row at
    // outline level 4 is at catalogue level 3, where no child can be added and the new item is
    // placed at the same level.
    const int level = CostDbOutline->Level(selected) - 1;
    bool asChild = answer == orv::mrNo;
    if (asChild && level >= 3) {
        orv::Messages().messageDlg(QStringLiteral("At Level 3 - Cannot be a Child"), orv::MsgDlgType::Warning, orv::mbOK);
        asChild = false;
    }
    auto node = appendRepsRow(asChild ? level + 1 : level);
    m_structureChanged = true;
    AddLoadedDbItem(node.get());
    int at = 0;
    if (asChild) {
        at = m_model->AddChild(selected, std::move(node));
        Outline1->expand(m_model->IndexOf(selected));
    } else {
        at = m_model->InsertBefore(selected, std::move(node));
    }
    SelectRow(at);
    Outline1Click();
}

TDBRepair *TDBEditor::copyRow(TDBRepair *source, int parentIndex)
{
    // Copies one item with the prices of its scopes and appends the copy as a child of
    // parentIndex. The source is read through the second cursors while m_reps and m_items write
    // the new rows. Returns null when the source or the new row is not found.
    if (!m_reps2->findKey({source->Order}))
        return nullptr;
    TDBHeader *h = CostDbOutline->Header();
    const double order = h->HighestOrder + 1;
    const int unique = h->HighestUnique + 1;
    AbortIfFailed(SafeAppend(m_reps, kMsg));
    // The copy brings the source's keys along, so Order and Unique must be replaced after this
    // call and before the post, or the new row would carry the keys of an existing one.
    CopyRecordFields(m_reps2.get(), m_reps);
    m_reps->fieldByName(QStringLiteral("Order"))->setValue(order);
    m_reps->fieldByName(QStringLiteral("Unique"))->setValue(unique);
    m_reps->fieldByName(QStringLiteral("Name"))
        ->setAsString((fieldText(m_reps2.get(), "Name") + QStringLiteral(" (copy)")).left(kNameLength));
    SafePostOrAbort(m_reps, kMsg);
    h->HighestOrder = order;
    h->HighestUnique = unique;

    // Every scope's prices.
    std::vector<orv::db::Record> prices;
    // The prices are collected completely before the first append, so that adding rows does not
    // disturb the walk through the source's range.
    m_items2->setRange({source->Unique}, {source->Unique});
    for (m_items2->first(); !m_items2->eof(); m_items2->next()) {
        orv::db::Record r;
        for (int i = 0; i < m_items2->fieldCount(); ++i)
            r.push_back(m_items2->field(i)->value());
        prices.push_back(std::move(r));
    }
    m_items2->cancelRange();
    // Fields are copied by position, which works because both cursors are open on the same kind of
    // table. The item number alone is exchanged, so the scopes and prices stay the same.
    const int uniqueAt = m_items->fieldByName(QStringLiteral("Unique"))->index();
    for (const orv::db::Record &r : prices) {
        AbortIfFailed(SafeAppend(m_items, kMsg));
        for (int i = 0; i < int(r.size()) && i < m_items->fieldCount(); ++i)
            m_items->field(i)->setValue(i == uniqueAt ? QVariant(unique) : r[size_t(i)]);
        SafePostOrAbort(m_items, kMsg);
    }

    if (!m_reps->findKey({order}))
        return nullptr;
    auto node = std::make_unique<TDBRepair>();
    node->ReloadFromReps();
    TDBRepair *copy = node.get();
    AddLoadedDbItem(copy);
    m_model->AddChild(parentIndex, std::move(node));
    return copy;
}

TDBRepair *TDBEditor::copySubtree(TDBRepair *source, int parentIndex)
{
    // The children are gathered as pointers before anything is copied. Copying adds rows to the
    // outline, and tree indexes taken earlier could then point to other rows, while the nodes stay
    // the same.
    std::vector<TDBRepair *> children;
    for (int c = CostDbOutline->FirstChild(source->TreeIndex); c != 0; c = CostDbOutline->NextSibling(c))
        children.push_back(CostDbOutline->Repair(c));
    TDBRepair *copy = copyRow(source, parentIndex);
    if (!copy)
        return nullptr;
    // Each child goes below the new copy, whose TreeIndex is read again for each call. The
    // recursion ends at rows without children.
    for (TDBRepair *child : children)
        copySubtree(child, copy->TreeIndex);
    return copy;
}

void TDBEditor::CopyClick()
{
    if (m_locked)
        return;
    TDBRepair *source = selectedNode();
    if (!source)
        return;
    bool whole = false;
    if (CostDbOutline->ChildCount(source->TreeIndex) > 0)
        whole = orv::Messages().messageDlg(QStringLiteral("Copy Entire Tree ?"), orv::MsgDlgType::Confirmation,
                                           orv::mbYes | orv::mbNo) == orv::mrYes;
    // The copy is first appended at the end of the source's parent and then moved next to the
    // source as its sibling. For an item at the top level the parent is the caption row.
    const int parent = CostDbOutline->ParentIndex(source->TreeIndex);
    TDBRepair *copy = whole ? copySubtree(source, parent) : copyRow(source, parent);
    if (!copy)
        return;
    m_structureChanged = true;
    // Both indexes are read from the nodes at this point, since the copying has added rows since
    // the start.
    m_model->MoveSubtree(copy->TreeIndex, source->TreeIndex, false);
    SelectRow(copy->TreeIndex);
    Outline1Click();
}

void TDBEditor::DeleteClick()
{
    if (m_locked)
        return;
    const int selected = SelectedIndex();
    if (selected <= 1)
        return;
    if (orv::Messages().messageDlg(QStringLiteral("Delete All Levels of [") + CostDbOutline->Text(selected) +
                                       QStringLiteral("]"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    BusyCursor busy;
    flushSpec();
    AbortIfFailed(SafePost(m_reps, kMsg));
    AbortIfFailed(SafePost(m_items, kMsg));
    // A subtree fills consecutive tree indexes: an item at 5 with a subtree of 3 covers 5, 6 and
    // 7. The node pointers are collected for the table rows and the loaded item list before the
    // outline changes.
    const int size = CostDbOutline->SubtreeSize(selected);
    std::vector<TDBRepair *> nodes;
    for (int i = selected; i < selected + size; ++i)
        nodes.push_back(CostDbOutline->Repair(i));
    for (const TDBRepair *node : nodes) {
        if (!findRepsRow(node))
            continue;
        m_items->setRange({node->Unique}, {node->Unique});
        // Used as a scope guard and not as an owner: its deleter cancels the range on the shared
        // table, also when a delete aborts, so that later searches are not limited to this item.
        const std::unique_ptr<Table, void (*)(Table *)> range(m_items, [](Table *t) { t->cancelRange(); });
        // There is no next() in this loop, because deleting a row brings the following one under
        // the cursor. The loop ends when the item's range is empty.
        for (m_items->first(); !m_items->eof();)
            AbortIfFailed(SafeDelete(m_items, kMsg));
        AbortIfFailed(SafeDelete(m_reps, kMsg));
    }
    // The loaded item list drops its pointers while the nodes are still in the outline. Taking the
    // subtree out first could leave it with pointers to nodes that are gone.
    ForgetLoadedDbItems(nodes);
    m_model->TakeSubtree(selected);
    // The stored index counted rows that have shifted or vanished, so Outline1Click below must not
    // refresh a row by it.
    m_previous = -1;
    if (SelectedIndex() < 1)
        SelectRow(std::min(selected, CostDbOutline->ItemCount()));
    Outline1Click();
}

bool TDBEditor::moveAllowed(int source, int target, bool asChild) const
{
    // Tells whether the moved branch still fits into four outline levels. The depth counts the
    // levels of the branch including its top, so a row without children has depth 1.
    int depth = 1;
    if (CostDbOutline->ChildCount(source) > 0) {
        int deepest = 0;
        const int size = CostDbOutline->SubtreeSize(source);
        for (int i = source; i < source + size; ++i)
            deepest = std::max(deepest, CostDbOutline->Level(i));
        depth = deepest - CostDbOutline->Level(source) + 1;
    }
    // A branch of depth 2 dropped on a level 3 row shows both cases. As a child it would reach
    // level 5, and 3 + 2 is not below 5, so it is refused. At the same level it reaches level 4,
    // and 3 + 2 is below 6, so it is allowed.
    const int level = CostDbOutline->Level(target);
    return asChild ? level + depth < kDeepestOutlineLevel + 1 : level + depth < kDeepestOutlineLevel + 2;
}

void TDBEditor::Outline1MouseDown(int treeIndex)
{
    m_dragSource = treeIndex;
}

void TDBEditor::Outline1StartDrag()
{
    // The caption and an empty spot, with an index of 1 or less, cannot be dragged. Pending
    // changes are written now, while the selection is still on the row they belong to; the drag
    // moves the selection along.
    if (m_locked || m_dragSource <= 1)
        return;
    flushSpec();
    AbortIfFailed(SafePost(m_reps, kMsg));
    AbortIfFailed(SafePost(m_items, kMsg));
    m_dragging = true;
    // The data-aware parts of both tables rest while the row is dragged.
    PCommon->setEnabled(false);
    PageControl1->setEnabled(false);
}

void TDBEditor::Outline1DragDrop(int source, int target)
{
    if (m_locked || source <= 1 || target <= 1 || source == target || !CostDbOutline->IsValidIndex(source) ||
        !CostDbOutline->IsValidIndex(target))
        return;
    // The branch covers the indexes from source up to source plus its size, so a target inside
    // that span is one of its own descendants.
    if (target > source && target < source + CostDbOutline->SubtreeSize(source))
        return; // a row cannot go below itself
    bool asChild = false;
    // A target at the deepest level can have no children, so the question is skipped and the row
    // goes to the same level.
    if (CostDbOutline->Level(target) < kDeepestOutlineLevel)
        asChild = orv::Messages().messageDlg(QStringLiteral("Place at same level"), orv::MsgDlgType::Confirmation,
                                             orv::mbYes | orv::mbNo) == orv::mrNo;
    if (!moveAllowed(source, target, asChild)) {
        orv::Messages().messageDlg(QStringLiteral("Move Exceeds Level Maximum"), orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    // Moves the nodes in the outline alone. Reps.db still has the old order, level and parent
    // until reKey writes them at closing, for which m_structureChanged is set below.
    const int at = m_model->MoveSubtree(source, target, asChild);
    if (at == 0)
        return;
    m_structureChanged = true;
    if (asChild)
        Outline1->expand(m_model->IndexOf(CostDbOutline->ParentIndex(at)));
    SelectRow(at);
}

void TDBEditor::Outline1EndDrag()
{
    // The timer is stopped before the test of m_dragging, so it cannot go on scrolling whatever
    // state the drag was in.
    ScrollTimer->stop();
    m_scrollDirection = 0;
    if (!m_dragging)
        return;
    m_dragging = false;
    m_dragSource = -1;
    PCommon->setEnabled(!m_locked);
    PageControl1->setEnabled(true);
    // The release event is kept from the view, so no click follows a drop. The steps of a click
    // that are needed, the new m_previous and the filled edits, are done here.
    m_previous = SelectedIndex();
    SetEdits(m_scope, true);
}

void TDBEditor::ScrollTimerTimer()
{
    // Moves the selection by one visible row per tick in the direction set by the mouse move. At
    // the first or last row there is no next index and the selection stays.
    const QModelIndex current = Outline1->currentIndex();
    const QModelIndex next = m_scrollDirection < 0 ? Outline1->indexAbove(current) : Outline1->indexBelow(current);
    if (next.isValid()) {
        Outline1->setCurrentIndex(next);
        Outline1->scrollTo(next);
    }
}

bool TDBEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and goes on to the base class, so the text box handles its
    // loss of focus as usual.
    if (watched == MTSpec && event->type() == QEvent::FocusOut)
        orv::Quietly([&] { flushSpec(); });
    if (watched != Outline1->viewport() || m_locked)
        return QDialog::eventFilter(watched, event);
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return QDialog::eventFilter(watched, event);
    const QPoint pos = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_pressedAt = pos;
            Outline1MouseDown(TCostDbTreeModel::TreeIndexOf(Outline1->indexAt(pos)));
        } else if (mouse->button() == Qt::RightButton && Replacement) {
            const int treeIndex = TCostDbTreeModel::TreeIndexOf(Outline1->indexAt(pos));
            orv::Quietly([&] { Replacement->OutlineRightClick(treeIndex, Outline1->viewport()->mapToGlobal(pos)); });
            // The event ends here, so a right click opens the page's action without changing the
            // selected row.
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        // The drag starts once the pointer has moved the system's drag distance from the press.
        // Shorter moves go on to the view and remain an ordinary click. Returning m_dragging hides
        // the move from the view just when the drag really started.
        if (!m_dragging) {
            if ((pos - m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
                orv::Quietly([&] { Outline1StartDrag(); });
            return m_dragging;
        }
        // Above or below the outline the timer scrolls; over it the row under the pointer
        // is chosen (the caption row takes no drop).
        m_scrollDirection = pos.y() < 0 ? -1 : pos.y() >= Outline1->viewport()->height() ? 1 : 0;
        if (m_scrollDirection != 0) {
            if (!ScrollTimer->isActive())
                ScrollTimer->start();
        } else {
            ScrollTimer->stop();
            const QModelIndex under = Outline1->indexAt(pos);
            if (TCostDbTreeModel::TreeIndexOf(under) > 1)
                Outline1->setCurrentIndex(under);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragging && mouse->button() == Qt::LeftButton) {
            // The source is read before Outline1EndDrag resets it. The drop runs while m_dragging
            // is still set, and the ending has its own Quietly, so the panels are enabled again
            // even if the drop is aborted.
            const int source = m_dragSource;
            const int target = TCostDbTreeModel::TreeIndexOf(Outline1->indexAt(pos));
            orv::Quietly([&] { Outline1DragDrop(source, target); });
            orv::Quietly([&] { Outline1EndDrag(); });
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TDBEditor::expandRows(int depth, bool expand)
{
    // Expands or collapses the rows of one outline level that have children. The view is hidden
    // meanwhile and shown again after the wait form, which lives in the inner block, has gone.
    Outline1->hide();
    {
        TWaitForm wait;
        wait.SetCaption((expand ? QStringLiteral("Expanding Level ") : QStringLiteral("Collapsing Level ")) +
                        QString::number(depth) + QStringLiteral("..."));
        wait.SetStep(5);
        QModelIndexList rows;
        const int count = CostDbOutline->ItemCount();
        for (int i = 1; i <= count; ++i) {
            if (CostDbOutline->Level(i) == depth && CostDbOutline->ChildCount(i) > 0)
                rows << m_model->IndexOf(i);
            if (i % 1000 == 0)
                wait.SetProgress(i, count);
        }
        // The cast holds because build creates Outline1 as a TDbOutlineView; replacing the view
        // there with another class would break it.
        static_cast<TDbOutlineView *>(Outline1)->SetExpandedMany(rows, expand);
        wait.SetProgress(count, count);
    }
    Outline1->show();
}

void TDBEditor::ExpandClick()
{
    // m_expandedDepth is the deepest level opened so far and starts at 1, the caption. Two clicks
    // open levels 2 and 3; the next one expands everything, which also opens rows the user closed
    // by hand.
    if (m_expandedDepth > 2) {
        BusyCursor busy;
        Outline1->hide();
        Outline1->expandAll();
        Outline1->show();
        return;
    }
    ++m_expandedDepth;
    expandRows(m_expandedDepth, true);
}

void TDBEditor::CollapseClick()
{
    // Undoes the steps of ExpandClick from the deepest opened level upwards. At depth 1 it closes
    // everything and opens the caption again, so that the top level items stay visible.
    if (m_expandedDepth < 2) {
        BusyCursor busy;
        Outline1->hide();
        Outline1->collapseAll();
        Outline1->expand(m_model->IndexOf(1));
        Outline1->show();
        return;
    }
    expandRows(m_expandedDepth, false);
    --m_expandedDepth;
}

void TDBEditor::SearchClick()
{
    if (m_locked)
        return;
    QString text;
    if (!orv::Messages().inputQuery(QStringLiteral("Search"), QStringLiteral("Text To Search"), text))
        return;
    // Looks from the top for the first row whose whole text equals the entry, ignoring case; part
    // of a text is no match. Leading tabs belong to the row text and are removed first. When
    // nothing matches, the selection stays.
    const int count = CostDbOutline->ItemCount();
    for (int i = 1; i <= count; ++i) {
        QString row = CostDbOutline->Text(i);
        while (row.startsWith(QLatin1Char('\t')))
            row.remove(0, 1);
        if (row.compare(text, Qt::CaseInsensitive) == 0) {
            SelectRow(i);
            Outline1Click();
            return;
        }
    }
}

void TDBEditor::ChangeTitleClick()
{
    TDBRepair *node = selectedNode();
    if (m_locked || !findRepsRow(node))
        return;
    QString title = fieldText(m_reps, "Title");
    if (!orv::Messages().inputQuery(QStringLiteral("Change Title"), QStringLiteral("Enter New Title (MAX 30 Characters)"),
                                    title))
        return;
    title = title.left(kNameLength);
    writeRepsField("Title", title);
    // An empty title is stored as empty, but the node then uses the item's name.
    node->Title = title.isEmpty() ? node->Name : title;
}

void TDBEditor::AddPubClick()
{
    QString pub = QStringLiteral("untitled publication");
    if (orv::Messages().inputQuery(QStringLiteral("Add Publication"), QStringLiteral("Enter New Pub."), pub))
        CBPub->addItem(pub);
}

void TDBEditor::GSClick()
{
    TDBRepair *node = selectedNode();
    if (m_locked || !m_gspecs->active() || !findRepsRow(node))
        return;
    // Adds a graphic for the selected item and opens the imager on it. The row is posted first
    // because its number is assigned by the table, and both the item and the imager need that
    // number.
    AbortIfFailed(SafeAppend(m_gspecs.get(), kMsg));
    m_gspecs->fieldByName(QStringLiteral("Description"))->setAsString(node->Name.left(24));
    SafePostOrAbort(m_gspecs.get(), kMsg);
    const int id = int(m_gspecs->lastAutoinc());
    writeRepsField("GSpecID", id);
    node->GSpecID = id;
    {
        QDialog host(this);
        host.setObjectName(QStringLiteral("DigitalImager"));
        host.setWindowTitle(QStringLiteral("Digital Imager"));
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        TImager *imager = TImager::CreateForPhoto(&host, nullptr, id, QStringLiteral("gspecs.db"), m_dbDir);
        layout->addWidget(imager);
        orv::controls::ShowModal(host);
        // The document is closed while the host dialog still exists, since the imager is its child
        // and goes with it. A failure in closing does not keep the list below from being
        // refreshed.
        orv::IgnoringFailures([imager] { imager->CloseDocument(); });
    }
    // The new graphic is not in the list yet, so the list is filled again before the entry can be
    // selected by its number.
    fillGSpecs();
    selectData(CBGSpec, id);
    showGSpecPicture();
}

void TDBEditor::PrintPreviewClick()
{
    // The listing reads the tables, so what is typed but not yet posted goes first; its
    // dialog is modal, so the editor takes no input while it runs.
    flushSpec();
    AbortIfFailed(SafePost(m_reps, kMsg));
    AbortIfFailed(SafePost(m_items, kMsg));
    RunLineItemListing(this, m_dbDir, m_gmtDir);
}

// ---------------------------------------------------------------- closing

double TDBEditor::ReKeyBase(int outlineRows, double lowestOrder, double highestOrder)
{
    // Chooses a base so that the new keys 2 to outlineRows, added to it, meet no key still in use.
    // With 300 rows and a lowest key of 500 the base is 0 and the keys 2 to 300 lie below the old
    // ones. With 600 rows and keys 500 to 900 the base is 900 and the new keys run from 902 to
    // 1500.
    return outlineRows >= lowestOrder ? highestOrder : 0;
}

std::unique_ptr<Table> TDBEditor::openRepsExclusively()
{
    // The editor's two opens let go first (the closing closes them anyway); when the
    // exclusive open is refused, the editor's table opens again as it was.
    if (m_repsSource)
        m_repsSource->setDataSet(nullptr);
    if (m_reps2 && m_reps2->active())
        SafeClose(m_reps2.get(), kMsg);
    // An exclusive open needs all other opens of the table gone, the dialog's own included. On
    // success m_reps stays closed and the caller works with the returned table; on null m_reps is
    // open again and can be used instead.
    if (SafeClose(m_reps, kMsg)) { // failed
        if (!m_reps->active())
            m_reps->open();
        return nullptr;
    }
    auto table = std::make_unique<Table>(m_reps->databaseName(), m_reps->tableName());
    table->setExclusive(true);
    try {
        table->open();
        return table;
    } catch (const orv::EDatabaseError &) {
        m_reps->open();
        return nullptr;
    }
}

void TDBEditor::reKey()
{
    // Writes the outline's present sequence, levels and parents into Reps.db, as one batch. It
    // runs while the dialog closes, after the pending edits were posted, and the nodes are updated
    // along with their rows.
    const int rows = CostDbOutline->ItemCount();
    const TDBHeader *h = CostDbOutline->Header();
    const double base = ReKeyBase(rows, h->LowestOrder, h->HighestOrder);
    struct Kept {
        double order;
        int level, parent;
    };
    // Sized so that the tree index can be used directly; entries 0 and 1 stay unused because the
    // caption has no row. These are the values the nodes return to if the batch is undone.
    std::vector<Kept> kept(size_t(rows + 1));
    for (int n = 2; n <= rows; ++n) {
        const TDBRepair *r = CostDbOutline->Repair(n);
        kept[size_t(n)] = {r->Order, r->Level, r->Parent};
    }
    TWaitForm wait;
    wait.SetCaption(QStringLiteral("Re-Keying Database..."));
    wait.SetStep(1);
    // Every row takes its new key, or none does: a failure part-way (or a program that
    // dies) leaves the catalogue as it was. The rows are found by Unique, in an order that
    // the new keys do not change, and checked against the key the item holds.
    // Reps.db is taken exclusively for the walk when no one else has it open, which spares
    // a row lock per row; otherwise the editor's own (shared) table does it row by row.
    std::unique_ptr<Table> exclusive = openRepsExclusively();
    Table *reps = exclusive ? exclusive.get() : m_reps;
    // Searches by Unique from here on. The usual search by Order would run over the very key that
    // the loop is changing.
    reps->setIndexName(QStringLiteral("ByUnique"));
    reps->beginBatch();
    try {
        orv::db::Field *order = reps->fieldByName(QStringLiteral("Order"));
        orv::db::Field *level = reps->fieldByName(QStringLiteral("Level"));
        orv::db::Field *parent = reps->fieldByName(QStringLiteral("Parent"));
        int done = 0, percent = -1;
        std::vector<TRekeyedItem> rekeyed; // a contents database's items, for their mappings
        for (int n = rows; n >= 2; --n) {
            TDBRepair *node = CostDbOutline->Repair(n);
            if (reps->findKey({node->Unique}) && order->asFloat() == node->Order) {
                const int outlineLevel = CostDbOutline->Level(n);
                const TDBRepair *up = CostDbOutline->Repair(CostDbOutline->ParentIndex(n));
                AbortIfFailed(SafeEdit(reps, kMsg));
                // An item at outline level 2 hangs under the caption, which is no item, and so
                // gets parent 0. Deeper items store the Unique of the row above them, which stays
                // valid whatever Order that row receives.
                parent->setAsInteger(outlineLevel == 2 || !up ? 0 : up->Unique);
                level->setAsInteger(outlineLevel - 1);
                order->setAsFloat(base + n);
                SafePostOrAbort(reps, kMsg);
                node->Order = base + n;
                node->Level = outlineLevel - 1;
                node->Parent = parent->asInteger();
                if (m_contents)
                    rekeyed.push_back({node->Unique, outlineLevel - 1});
            }
            ++done;
            // done * 100 / (rows - 1) changes at most a hundred times or so, which keeps the wait
            // form from being redrawn for each row. The loop runs only with at least two rows, so
            // the divisor is 1 or more.
            if (done * 100 / (rows - 1) != percent) {
                percent = done * 100 / (rows - 1);
                wait.SetProgress(done, rows - 1);
            }
        }
        reps->commitBatch();
        reps->setIndexName(QString());
        // Only once the new levels are in: a re-key that is undone leaves the mappings too.
        if (!rekeyed.empty())
            CorrectMappingLevels(m_dbDir, rekeyed);
    } catch (const orv::Exception &e) {
        // The row being edited is cancelled before the batch is rolled back, and the index is
        // reset last. Each step ignores its own failure so that the nodes are restored below in
        // any case; otherwise their keys would no longer match the rows.
        orv::IgnoringFailures([reps] { reps->cancel(); });
        orv::IgnoringFailures([reps] { reps->rollbackBatch(); });
        orv::IgnoringFailures([reps] { reps->setIndexName(QString()); });
        for (int n = 2; n <= rows; ++n) {
            TDBRepair *r = CostDbOutline->Repair(n);
            r->Order = kept[size_t(n)].order;
            r->Level = kept[size_t(n)].level;
            r->Parent = kept[size_t(n)].parent;
        }
        if (!e.isSilent())
            orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
    }
}

void TDBEditor::CloseEditor()
{
    if (m_closed)
        return;
    // Set before the work begins, because done(), runEditor and the destructor may all come here
    // and the steps must not run twice. Each step ignores its own failures, so one that fails does
    // not keep the tables from being closed.
    m_closed = true;
    orv::IgnoringFailures([this] { orv::Quietly([this] { flushSpec(); }); });
    orv::IgnoringFailures([this] { savePublications(); });
    orv::IgnoringFailures([this] {
        Outline1->viewport()->removeEventFilter(this);
        // The model goes after the specification is flushed, since the flush finds its row through
        // the outline's selection. From here on there is no selection.
        Outline1->setModel(nullptr);
    });
    orv::IgnoringFailures([this] {
        if (m_reps)
            SafePost(m_reps, kMsg);
        if (m_items)
            SafePost(m_items, kMsg);
    });
    if (m_structureChanged && CostDbOutline && CostDbOutline->Header() && m_reps && m_reps->active())
        orv::IgnoringFailures([this] { reKey(); });
    // Comes after the re-keying, so that it works from the final keys and levels, and before the
    // tables are closed.
    orv::IgnoringFailures([this] { RegenerateReplacementOnClose(m_dbDir, Replacement && Replacement->MappingsChanged()); });
    orv::IgnoringFailures([this] {
        if (m_repsSource)
            m_repsSource->setDataSet(nullptr);
        for (Table *t : {m_search.get(), m_uom.get(), m_flood.get(), m_trades.get(), m_subtrades.get(), m_crews.get(),
                         m_gspecs.get(), m_items2.get(), m_reps2.get()})
            if (t && t->active())
                SafeClose(t, kMsg);
        // The test for an active table is needed because m_reps is already closed when reKey
        // worked on an exclusive open.
        if (m_reps && m_reps->active())
            SafeClose(m_reps, kMsg);
    });
    if (Replacement)
        orv::IgnoringFailures([this] { Replacement->ClearTree(); });
}

void TDBEditor::done(int result)
{
    // The closing work is done before the base class ends the modal loop, while the dialog and its
    // controls are still complete.
    CloseEditor();
    QDialog::done(result);
}

// ---------------------------------------------------------------- commands

namespace {

void runEditor(QWidget *owner, bool forEstimating)
{
    LoadDatabase(forEstimating);
    // Declared before the editor, so it is destroyed after it: the loaded database is cleared when
    // no editor uses its outline and tables any more, also when the editor's constructor throws.
    struct Clear {
        ~Clear() { orv::IgnoringFailures([] { ClearLoadedDb(); }); }
    } clear;
    TDBEditor editor(owner);
    orv::controls::ShowModal(editor);
    editor.CloseEditor();
}

} // namespace

void EditGMT(QWidget *owner)
{
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->Selected)
        return;
    // Insists on a writable GMT, the same condition that sets m_locked in the editor. A dialog
    // opened this way therefore edits prices and not the catalogue.
    if (!DBRegistry->IsGMTWritable()) {
        orv::Messages().messageDlg(QStringLiteral("Read-Only Global Mod Tables Cannot Be Edited."),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    runEditor(owner, true);
}

void EditLineItems(QWidget *owner)
{
    // Accepts a GMT of either kind and leaves it to the editor's constructor whether the structure
    // is locked. Cancelling the choice of a database ends the command.
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->Selected)
        return;
    runEditor(owner, false);
}
