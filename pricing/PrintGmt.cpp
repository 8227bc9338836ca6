/*
 * Prints a price database as a book of unit costs with an optional index, or as a list of costs
 * that differ from the source GMT. BB_PrintClick records the section and scopes, then starts the
 * report, which calls startPage for page frames and ReportSystem1Print for the body. Costs come
 * from two TGmtPriceList objects, one for the selected GMT and one for its source; they hold
 * unfactored prices, so Factors can change between prints without a reload. m_section tells
 * startPage which headings to draw and must be set before a page begins.
 */
#include "pricing/PrintGmt.h"

#include "appcore/ProgInfo.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "pricing/PricingCommon.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using orv::report::BoxAll;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
// Equal to kCostColumns, so each scope that can be ticked has a column of its own.
constexpr int kMaxScopes = 6;
constexpr int kCostColumns = 6;
constexpr int kTabMargin = 2;
constexpr int kShade = 10;
constexpr double kCostWidth = 0.74;
constexpr double kUnitsWidth = 0.5;
// Costs that differ by less than this count as equal, so the small residue of floating-point sums
// is not reported as an override.
constexpr double kDifference = 0.001;
const char *const kGroup = "PrintGMT";
const char *const kOwner = "ORVANE";
const QString kBlankCost = QStringLiteral("        ");

const char *const kBuildingWords[9] = {"Remove", "Replace", "R/R", "Repair", "Re-install",
                                       "Clean",  "Finish",  "Minimum", "Item"};
const char *const kContentsWords[9] = {"High",  "Average", "Low",    "Repair", "Heavy Cln.",
                                       "Clean", "Refinish", "Allow.", "Item"};

QPushButton *button(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QCheckBox *checkBox(QWidget *owner, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, owner);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A factor as the header shows it: cut to a whole number.
QString whole(double value)
{
    return QString::number(qint64(std::trunc(value)));
}

// The values arrive as material, labor, equipment, but labor is printed first: {100, 95.7, 102}
// gives ": 95(L), 100(M), 102(E)".
QString componentsText(const std::array<double, 3> &values)
{
    return QStringLiteral(": ") + whole(values[1]) + QStringLiteral("(L), ") + whole(values[0]) +
           QStringLiteral("(M), ") + whole(values[2]) + QStringLiteral("(E)");
}

QString unitText(int uom)
{
    return uom >= 0 && uom < int(UOMNames.size()) ? UOMNames[size_t(uom)] : QString();
}

// Each tab starts where the previous one ended, so the order of the calls after clearTabs defines
// a row's columns from left to right.
void tab(ReportCanvas &r, Justify justify, double width, bool boxed = true, int shade = 0)
{
    r.setTab(ReportCanvas::kAfterPrevious, justify, width, kTabMargin, boxed ? BoxAll : orv::report::BoxNone, shade);
}

void useFont(ReportCanvas &r, bool bold)
{
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(bold);
}

double bodyWidth(const ReportCanvas &r)
{
    return r.pageWidth() - r.leftMargin() - r.rightMargin();
}

// A missing column ends the load with an exception that names the file, because an index of -1
// would otherwise be used to address the record.
int fieldAt(const orv::db::Table &table, const char *name, const QString &file)
{
    const int at = table.definition().fieldIndex(QLatin1String(name));
    if (at < 0)
        throw orv::Exception(file + QStringLiteral(" has no field ") + QLatin1String(name) +
                             QStringLiteral(": the GMT's prices cannot be read."));
    return at;
}

// Every row of a table, read in one go; a table that cannot be opened ends silently after
// the safe open's message.
std::vector<orv::db::Record> readAll(orv::db::Table &table)
{
    AbortIfFailed(SafeOpen(&table, kMsgId));
    SafeCloseScope closer(&table);
    return table.recordsAt(0, table.recordCount());
}

} // namespace

// ---------------------------------------------------------------- prices

void TGmtPriceList::Load(const QString &gmtDir)
{
    // Emptying first and setting m_loaded last means that a failed load leaves the list marked as
    // not loaded, whatever rows it had already taken in.
    m_items.clear();
    m_crewRates.clear();
    m_loaded = false;
    {
        orv::db::Table items(gmtDir, QStringLiteral("Items.db"));
        const QString file = QDir(gmtDir).filePath(QStringLiteral("Items.db"));
        AbortIfFailed(SafeOpen(&items, kMsgId));
        SafeCloseScope closer(&items);
        const int unique = fieldAt(items, "Unique", file), scope = fieldAt(items, "Scope", file),
                  material = fieldAt(items, "Material", file), equipment = fieldAt(items, "Equipment", file),
                  umh = fieldAt(items, "UMH", file), crew = fieldAt(items, "Crew", file),
                  fixMaterial = fieldAt(items, "FixMaterial", file), fixLabor = fieldAt(items, "FixLabor", file),
                  fixEquipment = fieldAt(items, "FixEquipment", file);
        const int count = items.recordCount();
        m_items.reserve(size_t(count));
        constexpr int kBlock = 5000;
        // Reading in blocks keeps at most 5000 raw records in memory: 12000 rows are read from 0,
        // 5000 and 10000. An empty block ends the loop even if the table had announced more rows.
        for (int from = 0; from < count; from += kBlock) {
            const std::vector<orv::db::Record> rows = items.recordsAt(from, kBlock);
            if (rows.empty())
                break;
            for (const orv::db::Record &r : rows) {
                const int s = r[size_t(scope)].toInt();
                // Scopes run from 1 to 9, as in the two word tables; rows with another number are
                // left out, and UnitCost then finds nothing for them.
                if (s < 1 || s > 9)
                    continue;
                Price p;
                p.material = r[size_t(material)].toDouble();
                p.equipment = r[size_t(equipment)].toDouble();
                p.umh = r[size_t(umh)].toDouble();
                p.crew = r[size_t(crew)].toString();
                p.fixMaterial = r[size_t(fixMaterial)].toBool();
                p.fixLabor = r[size_t(fixLabor)].toBool();
                p.fixEquipment = r[size_t(fixEquipment)].toBool();
                m_items.emplace(key(r[size_t(unique)].toInt(), s), std::move(p));
            }
        }
    }
    orv::db::Table crews(gmtDir, QStringLiteral("CREWS.DB"));
    const QString file = QDir(gmtDir).filePath(QStringLiteral("CREWS.DB"));
    AbortIfFailed(SafeOpen(&crews, kMsgId));
    SafeCloseScope closer(&crews);
    const int code = fieldAt(crews, "Craftcode", file), rate = fieldAt(crews, "CostPerManhour", file);
    for (const orv::db::Record &r : crews.recordsAt(0, crews.recordCount()))
        m_crewRates.emplace(r[size_t(code)].toString(), r[size_t(rate)].toDouble());
    m_loaded = true;
}

// Factors are fractions, 1.05 for 105 percent. Each component is rounded before the sum, and a
// fixed component ignores its factor. An unknown item costs 0; an unknown crew only makes labor 0.
double TGmtPriceList::UnitCost(int unique, int scope, double materialFactor, double laborFactor,
                               double equipmentFactor) const
{
    const auto it = m_items.find(key(unique, scope));
    if (it == m_items.end())
        return 0;
    const Price &p = it->second;
    const auto crew = m_crewRates.find(p.crew);
    const double rate = crew == m_crewRates.end() ? 0 : crew->second;
    const double material = p.fixMaterial ? RoundMoney(p.material) : RoundMoney(p.material * materialFactor);
    const double equipment = p.fixEquipment ? RoundMoney(p.equipment) : RoundMoney(p.equipment * equipmentFactor);
    // The factored rate is rounded before it is multiplied by umh. With rounding to cents, a rate
    // of 33.33 and a factor of 1.05 become 35.00, and a umh of 1.5 gives 52.50; rounding only at
    // the end would give 52.49.
    const double labor = p.fixLabor ? RoundMoney(rate * p.umh) : RoundMoney(p.umh * RoundMoney(rate * laborFactor));
    return material + equipment + labor;
}

// ---------------------------------------------------------------- the dialog

TForm_PrintGMT::TForm_PrintGMT(QWidget *parent) : QDialog(parent)
{
    build();
    FormCreate();
}

TForm_PrintGMT::~TForm_PrintGMT()
{
    FormClose();
}

void TForm_PrintGMT::build()
{
    setObjectName(QStringLiteral("Form_PrintGMT"));
    setWindowTitle(QStringLiteral("Print Database Listing"));
    ResizeScaled(this, 350, 342);
    auto *layout = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    BB_Print = button(this, "BB_Print", QStringLiteral("Print"), QStringLiteral("Print Database Listing"));
    BB_Location = button(this, "BB_Location", QStringLiteral("Location"), QStringLiteral("Change Location Factors"));
    BB_Help = button(this, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help on Database Listing Print"));
    BB_Done = button(this, "BB_Done", QStringLiteral("Done"), QStringLiteral("Close Dialog"));
    BB_Done->setDefault(true);
    for (QPushButton *b : {BB_Print, BB_Location, BB_Help, BB_Done})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    GB1 = new QGroupBox(QStringLiteral("Levels To Include"), this);
    GB1->setObjectName(QStringLiteral("GB1"));
    auto *levels = new QVBoxLayout(GB1);
    CB1 = checkBox(GB1, "CB1", QStringLiteral("Level 1"));
    CB2 = checkBox(GB1, "CB2", QStringLiteral("Level 2"));
    CB3 = checkBox(GB1, "CB3", QStringLiteral("Level 3"));
    for (QCheckBox *b : {CB1, CB2, CB3})
        levels->addWidget(b);
    // These ticks are set before the signals are connected below, so CB1Click does not run for
    // them. Level 3 is disabled by hand to agree with the rule that it needs level 2.
    CB1->setChecked(true);
    CB3->setEnabled(false);
    left->addWidget(GB1);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Select All"), QStringLiteral("Select All Levels to Include"));
    left->addWidget(BitBtn1);
    CBIndex = checkBox(this, "CBIndex", QStringLiteral("Include Index Of Categories"));
    CBIndex->setChecked(true);
    left->addWidget(CBIndex);
    left->addStretch();
    middle->addLayout(left);

    GroupBox1 = new QGroupBox(QStringLiteral("Scopes to Print ( Up to Six )"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *scopes = new QVBoxLayout(GroupBox1);
    scopes->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        QCheckBox *b = checkBox(GroupBox1, "", QStringLiteral("%1 - ").arg(i + 1));
        b->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        CheckBoxes[size_t(i)] = b;
        scopes->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, b](bool checked) { CheckBoxClick(b, checked); });
    }
    middle->addWidget(GroupBox1);
    layout->addLayout(middle);

    CB_Blank = checkBox(this, "CB_Blank", QStringLiteral("Print Blanks Instead Of Costs"));
    CBox_CostOverrides = checkBox(this, "CBox_CostOverrides", QStringLiteral("Mark Cost Overrides"));
    CBox_PrintJustOverrides = checkBox(this, "CBox_PrintJustOverrides", QStringLiteral("Only Print Cost Overrides "));
    Label1 = new QLabel(QStringLiteral("All Levels and All Scopes"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QWidget *w : std::initializer_list<QWidget *>{CBox_CostOverrides, CBox_PrintJustOverrides, Label1})
        w->setEnabled(false);
    layout->addWidget(CB_Blank);
    layout->addWidget(CBox_CostOverrides);
    auto *just = new QHBoxLayout;
    just->addWidget(CBox_PrintJustOverrides);
    just->addWidget(Label1);
    layout->addLayout(just);

    // Hidden helpers: the tree mirrors m_indexItems, the list mirrors m_picked, and SE1 holds the
    // number of ticked scopes that CheckBoxClick tests.
    GMTTree = new QTreeWidget(this);
    GMTTree->setObjectName(QStringLiteral("GMTTree"));
    GMTTree->hide();
    Picked = new QListWidget(this);
    Picked->setObjectName(QStringLiteral("Picked"));
    Picked->hide();
    SE1 = new QSpinBox(this);
    SE1->setObjectName(QStringLiteral("SE1"));
    SE1->setRange(0, 9);
    SE1->hide();

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    // This also runs for the pages that the body starts through newPage, so tabs and fonts set by
    // the body do not outlast a page break.
    ReportSystem1->Report.onNewPage = [this](ReportCanvas &r) { startPage(r); };
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };

    for (QCheckBox *b : {CB1, CB2, CB3})
        connect(b, &QCheckBox::toggled, this, &TForm_PrintGMT::CB1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_PrintGMT::BitBtn1Click);
    connect(CB_Blank, &QCheckBox::toggled, this, &TForm_PrintGMT::CB_BlankClick);
    connect(CBox_PrintJustOverrides, &QCheckBox::toggled, this, &TForm_PrintGMT::CBox_PrintJustOverridesClick);
    connect(BB_Location, &QPushButton::clicked, this, &TForm_PrintGMT::BB_LocationClick);
    connect(BB_Print, &QPushButton::clicked, this, &TForm_PrintGMT::BB_PrintClick);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_PrintGMT::BB_HelpClick);
    // Done goes through reject and so through the overridden done, which releases the loaded data.
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_PrintGMT::FormCreate()
{
    Factors = TRootFactors::Read(QLatin1String(kGroup));
    orv::db::Table scopes(DBRegistry ? DBRegistry->GetDatabaseDir() : QString(), QStringLiteral("Scopes.db"));
    const std::vector<orv::db::Record> rows = readAll(scopes);
    // The column is looked up after readAll has closed the table, so this relies on definition()
    // staying readable. Without the column the boxes keep the bare number captions from build.
    const int screen = scopes.definition().fieldIndex(QStringLiteral("Screen"));
    // The nine boxes take the first nine rows in table order.
    for (size_t i = 0; i < rows.size() && i < CheckBoxes.size(); ++i)
        if (screen >= 0)
            CheckBoxes[i]->setText(QStringLiteral("%1 - ").arg(i + 1) + rows[i][size_t(screen)].toString());
    m_helpContext = GetHelpTopic(QStringLiteral("Printing_a_cost_book"));
}

void TForm_PrintGMT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events, for example when it is restored; FormShow is to
    // run for the first only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_PrintGMT::FormShow()
{
    DisableSystemClose(this);
    loadSourceTree();
    CB1->setFocus();
}

// Takes the source GMT's name from the first row of ID_ORIG.DB and loads that GMT's outline and
// prices for comparison. A step that fails returns early and leaves the override controls
// disabled, as build set them.
void TForm_PrintGMT::loadSourceTree()
{
    if (!DBRegistry || !DBRegistry->Selected)
        return;
    orv::db::Table orig(DBRegistry->GetGMTDir(), QStringLiteral("ID_ORIG.DB"));
    if (!orig.exists())
        return;
    // A source that cannot be named or found only leaves the marks out.
    QString sourceName;
    if (SafeOpen(&orig, kMsgId))
        return;
    {
        SafeCloseScope closer(&orig);
        orv::db::Field *name = orig.findField(QStringLiteral("Name"));
        orig.first();
        if (!name || orig.eof())
            return;
        sourceName = name->asString();
    }
    const QString owner = QLatin1String(kOwner);
    // A registry of its own selects the source, so the selection in the shared DBRegistry stays on
    // the GMT being printed.
    m_sourceRegistry = std::make_unique<TKVWDBRegistry>(DataRoot(), owner, owner, owner, owner);
    if (!m_sourceRegistry->Select(DBRegistry->GetDatabaseName(), sourceName)) {
        m_sourceRegistry.reset();
        return;
    }

    try {
        // The outline stays local until the prices are loaded too. A failure on the way therefore
        // leaves m_sourceTree empty, and SourceCost returns 0 without looking at a half-filled
        // m_source.
        auto tree = std::make_unique<TCostDbOutline>();
        orv::db::Table reps(m_sourceRegistry->GetDatabaseDir(), QStringLiteral("Reps.db"));
        AbortIfFailed(SafeOpen(&reps, kMsgId));
        SafeCloseScope closer(&reps);
        auto header = std::make_unique<TDBHeader>();
        // SetRoot takes over the header, so the plain pointer is kept for the caption built in
        // that same call and for FillCostDbTree after it.
        TDBHeader *h = header.get();
        h->DatabaseKind = m_sourceRegistry->SelectedKind;
        h->DatabaseName = m_sourceRegistry->GetDatabaseName();
        h->GMTName = m_sourceRegistry->GetGMTName();
        tree->SetRoot(h->DatabaseName + QStringLiteral(" - ") + h->GMTName, std::move(header));
        // Every item is loaded: the source side has no item limit of its own.
        FillCostDbTree(*tree, reps, true, h->DatabaseName, h->GMTName, *h, {});
        m_source.Load(m_sourceRegistry->GetGMTDir());
        m_sourceTree = std::move(tree);
    } catch (const orv::Exception &e) {
        m_sourceRegistry.reset();
        // A silent exception, as from AbortIfFailed after a safe open, has had its message
        // already; others, such as fieldAt's, still need theirs.
        if (!e.isSilent())
            orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{CBox_CostOverrides, CBox_PrintJustOverrides, Label1})
        w->setEnabled(true);
}

// Accepting, rejecting and Escape all arrive here, so the data is released before the base class
// hides the window.
void TForm_PrintGMT::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Runs from done and again from the destructor, so each step has to work on data that is already
// empty. m_listed is emptied as well; the next cost query loads it anew.
void TForm_PrintGMT::FormClose()
{
    // The private registry goes first, whatever befalls it.
    orv::IgnoringFailures([this] { m_sourceRegistry.reset(); });
    m_sourceTree.reset();
    m_source = TGmtPriceList();
    m_listed = TGmtPriceList();
    m_indexItems.clear();
    GMTTree->clear();
    Picked->clear();
    m_picked.clear();
}

// ---------------------------------------------------------------- rules between the controls

void TForm_PrintGMT::CB1Click()
{
    // Handles all three level boxes and keeps the rule that a level needs the one above it.
    // Clearing level 1 with all three ticked clears 2 and 3 as well. The blockers stop those
    // setChecked calls from entering this slot again.
    const QSignalBlocker b2(CB2), b3(CB3);
    if (CB1->isChecked()) {
        CB2->setEnabled(true);
        if (CB2->isChecked()) {
            CB3->setEnabled(true);
        } else {
            CB3->setEnabled(false);
            CB3->setChecked(false);
        }
    } else {
        for (QCheckBox *b : {CB2, CB3}) {
            b->setEnabled(false);
            b->setChecked(false);
        }
    }
}

void TForm_PrintGMT::BitBtn1Click()
{
    const QSignalBlocker b1(CB1), b2(CB2), b3(CB3);
    for (QCheckBox *b : {CB1, CB2, CB3}) {
        b->setEnabled(true);
        b->setChecked(true);
    }
}

void TForm_PrintGMT::CheckBoxClick(QCheckBox *box, bool checked)
{
    // SE1 still holds the count before this click, while the box already shows its new tick. A
    // seventh tick finds 6 and is taken back with signals blocked, so that this slot does not run
    // again; the recount below then gives 6.
    if (checked && SE1->value() >= kMaxScopes) {
        {
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
        orv::Messages().messageDlg(QStringLiteral("Only six scopes will fit on the report."),
                                   orv::MsgDlgType::Information, orv::mbOK);
    }
    int count = 0;
    for (const QCheckBox *b : CheckBoxes)
        count += b->isChecked() ? 1 : 0;
    SE1->setValue(count);
}

void TForm_PrintGMT::CB_BlankClick()
{
    if (CB_Blank->isChecked()) {
        // A blank listing has no index. Ticking drops the index choice; unticking only enables the
        // box again and does not restore the tick.
        CBIndex->setEnabled(false);
        CBIndex->setChecked(false);
    } else {
        CBIndex->setEnabled(true);
    }
}

void TForm_PrintGMT::CBox_PrintJustOverridesClick()
{
    // The override list covers all levels and scopes and prints no index, so printOverrides reads
    // none of these controls.
    const bool enable = !CBox_PrintJustOverrides->isChecked();
    std::vector<QWidget *> controls = {CB1, CB2, CB3, GB1, GroupBox1, CBox_CostOverrides, CB_Blank, CBIndex};
    controls.insert(controls.end(), CheckBoxes.begin(), CheckBoxes.end());
    for (QWidget *w : controls)
        w->setEnabled(enable);
}

void TForm_PrintGMT::BB_LocationClick()
{
    const bool contents = EstimateIsOpen() && !IsNotContentsEstimate();
    // The screen works on the listing's own settings group; no estimate is handed over.
    EditRootFactors(this, QLatin1String(kGroup), contents, Factors, [](TForm_LocFacC &f) {
        // Choices 3 and 4 are closed off and 2 is preselected before the screen shows. Index 1 of
        // each label array is labor. Accepted percents go straight into Factors and take effect at
        // the next cost query.
        f.RB3->setEnabled(false);
        f.RB4->setEnabled(false);
        f.RB1->setEnabled(true);
        f.RB2->setEnabled(true);
        f.RB2->setChecked(true);
        for (auto *labels : {&f.LocationLabels, &f.MarkupLabels, &f.TotalLabels})
            (*labels)[1]->setText(QStringLiteral("Labor LF %"));
    });
}

void TForm_PrintGMT::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

// ---------------------------------------------------------------- costs

double TForm_PrintGMT::factor(int component) const
{
    // Percent to fraction: location 95 plus mark-up 10 is 105, which gives 1.05.
    return Factors.total(component) / 100;
}

double TForm_PrintGMT::ListedCost(int index, int scope)
{
    const TDBRepair *node = CostDbOutline ? CostDbOutline->Repair(index) : nullptr;
    if (!node)
        return 0;
    // Loads the prices at the first query, which is why this method is not const while SourceCost
    // is.
    if (!m_listed.IsLoaded() && DBRegistry)
        m_listed.Load(DBRegistry->GetGMTDir());
    return m_listed.UnitCost(node->Unique, scope, factor(0), factor(1), factor(2));
}

// The index comes from the listing's outline and is looked up in the source outline unchanged, so
// the two have to number their items alike. The listing's own factors are applied to the source
// prices, which keeps a location or mark-up percent by itself from looking like an override.
double TForm_PrintGMT::SourceCost(int index, int scope) const
{
    const TDBRepair *node = m_sourceTree ? m_sourceTree->Repair(index) : nullptr;
    if (!node)
        return 0;
    return m_source.UnitCost(node->Unique, scope, factor(0), factor(1), factor(2));
}

bool TForm_PrintGMT::contentsDatabase() const
{
    const TDBHeader *h = CostDbOutline ? CostDbOutline->Header() : nullptr;
    return h && h->DatabaseKind == QLatin1String("CONTENTS");
}

QString TForm_PrintGMT::scopeWord(int scope) const
{
    // Guards the array index. Scope 3 is "R/R" in a building database and "Low" in a contents one.
    if (scope < 1 || scope > 9)
        return QString();
    return QLatin1String((contentsDatabase() ? kContentsWords : kBuildingWords)[scope - 1]);
}

// ---------------------------------------------------------------- the report

void TForm_PrintGMT::BB_PrintClick()
{
    // Set before the report starts, since startPage reads it for the first page.
    m_section = CBox_PrintJustOverrides->isChecked() ? Section::Overrides : Section::Book;
    // The picked scopes head the columns from the first page on.
    Picked->clear();
    m_picked.clear();
    // Ticked scopes fill the columns from the left in ascending order: boxes 2, 5 and 9 give
    // columns 1 to 3, and the other three columns stay empty.
    for (int i = 0; i < 9 && int(m_picked.size()) < kMaxScopes; ++i)
        if (CheckBoxes[size_t(i)]->isChecked()) {
            m_picked.push_back(i + 1);
            Picked->addItem(QString::number(i + 1));
        }
    // Loading here means that a table that cannot be opened stops the print before the report
    // begins.
    if (!m_listed.IsLoaded() && DBRegistry)
        m_listed.Load(DBRegistry->GetGMTDir());
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_PrintGMT::ReportSystem1Print(ReportCanvas &r)
{
    if (m_section == Section::Overrides)
        printOverrides(r);
    else
        printPriceBook(r);
}

void TForm_PrintGMT::startPage(ReportCanvas &r)
{
    // Margins come first because the last line of this method lowered the top margin on the
    // previous page. Without the reset each header would be drawn further down than the one
    // before.
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    const int page = r.currentPage();
    PrintReportFooter(r, page == 1 ? QStringLiteral("Page 1") : QStringLiteral("page ") + QString::number(page),
                      QStringLiteral("GMT-1/") + GetVersionString());
    printPageHeader(r);
    const double width = bodyWidth(r);
    switch (m_section) {
    case Section::Book:
        useFont(r, true);
        r.clearTabs();
        // The fixed columns take 4.94, which is 0.5 for units plus six times 0.74. On a body 7.5
        // wide the description gets 2.56. printPriceBook has to use the same widths for its rows
        // to line up.
        tab(r, Justify::Center, width - 4.94);
        tab(r, Justify::Center, kUnitsWidth);
        for (int c = 0; c < kCostColumns; ++c)
            tab(r, Justify::Center, kCostWidth);
        r.printTab(QStringLiteral("Description"));
        r.printTab(QStringLiteral("Units"));
        for (int c = 0; c < kCostColumns; ++c)
            r.printTab(c < int(m_picked.size()) ? scopeWord(m_picked[size_t(c)]) : QString());
        r.newLine();
        break;
    case Section::Index:
        useFont(r, true);
        r.printCenter(QStringLiteral("I N D E X"), r.pageWidth() / 2);
        for (int i = 0; i < 3; ++i)
            r.newLine();
        break;
    case Section::Overrides:
        useFont(r, true);
        r.clearTabs();
        // Here the fixed columns take 3.5, which is 0.5 for units plus four times 0.75;
        // printOverrides repeats these widths.
        tab(r, Justify::Left, width - 3.5);
        tab(r, Justify::Center, kUnitsWidth);
        tab(r, Justify::Center, 0.75);
        for (int c = 0; c < 3; ++c)
            tab(r, Justify::Right, 0.75);
        for (const char *t : {"Description", "Units", "Scope", "GMT", "OrigGMT", "Diff"})
            r.printTab(QLatin1String(t));
        r.newLine();
        break;
    }
    useFont(r, false);
    // The body starts below the frame; the next page sets the margins afresh.
    r.setTopMargin(r.lineTop());
}

void TForm_PrintGMT::printPageHeader(ReportCanvas &r)
{
    const double left = r.leftMargin(), top = r.topMargin();
    const double width = bodyWidth(r);
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, top, r.pageWidth() - r.rightMargin(), top + 0.6);
    useFont(r, false);
    r.setLineHeightFromFont();
    r.home();
    r.clearTabs();
    // Label, value, label, value. The three fixed widths add up to 4.0, so the row fills the body
    // exactly, and the tabs are unboxed because the frame already surrounds them.
    for (double w : {1.1, width - 4.0, 1.15, 1.75})
        tab(r, Justify::Left, w, false);
    r.newLine();
    const TDBHeader *h = CostDbOutline ? CostDbOutline->Header() : nullptr;
    const QString dbName = h ? h->DatabaseName : QString(), gmtName = h ? h->GMTName : QString();
    r.printTab(QStringLiteral("Database Name"));
    r.printTab(QStringLiteral(": ") + dbName);
    r.printTab(QStringLiteral("Based On"));
    r.printTab(QStringLiteral(": ") + Factors.basis);
    r.newLine();
    r.printTab(QStringLiteral("Price Table"));
    r.printTab(QStringLiteral(": ") + gmtName);
    r.printTab(QStringLiteral("Location Factors"));
    r.printTab(componentsText(Factors.location));
    r.newLine();
    r.printTab(QStringLiteral("Date Printed"));
    r.printTab(QStringLiteral(": ") + GetEstimateDateText(nullptr));
    const bool markup = std::any_of(Factors.markup.begin(), Factors.markup.end(), [](double m) { return m != 0; });
    r.printTab(markup ? QStringLiteral("Mark-Up Factors") : QString());
    r.printTab(markup ? componentsText(Factors.markup) : QString());
    r.newLine();
    r.newLine();
}

void TForm_PrintGMT::ensureLine(ReportCanvas &r)
{
    // Call this before setting tabs and font for a row: newPage runs startPage, which replaces
    // both.
    if (r.linesLeft() < 1)
        r.newPage();
}

void TForm_PrintGMT::addIndexEntry(const QString &caption, int page, int level)
{
    m_indexItems.push_back(TGMTIndexItem{caption, page, level});
    auto *item = new QTreeWidgetItem(GMTTree, QStringList{caption});
    item->setData(0, Qt::UserRole, page);
    item->setData(0, Qt::UserRole + 1, level);
}

void TForm_PrintGMT::printPriceBook(ReportCanvas &r)
{
    // Each run collects its own index.
    m_indexItems.clear();
    GMTTree->clear();
    const bool blank = CB_Blank->isChecked();
    const bool mark = CBox_CostOverrides->isChecked() && CBox_CostOverrides->isEnabled() && HasSourceGMT();
    const std::array<bool, 4> levels = {false, CB1->isChecked(), CB2->isChecked(), CB3->isChecked()};
    const int count = CostDbOutline ? CostDbOutline->ItemCount() : 0;

    for (int index = 2; index <= count; ++index) {
        const TDBRepair *node = CostDbOutline->Repair(index);
        // The range test comes first because Level indexes the four-element array, whose entry 0
        // is a filler.
        if (!node || node->Level < 1 || node->Level > 3 || !levels[size_t(node->Level)])
            continue;
        ensureLine(r);
        const double width = bodyWidth(r);
        // Levels 2 and 3 begin with an empty cell and the description gives up the same width, so
        // costs stay under their headings. On a body 7.5 wide, level 3 has 0.5 for the indent and
        // 2.06 for the description.
        const double indent = node->Level == 2 ? 0.25 : node->Level == 3 ? 0.5 : 0;
        r.clearTabs();
        // An item without scopes is printed as a category heading, one shaded cell, and enters the
        // index if it has a name. Its page number is taken after ensureLine, so it is the page the
        // heading really stands on.
        if (node->Scopes == 0) {
            useFont(r, false);
            if (indent > 0)
                tab(r, Justify::Left, indent);
            tab(r, Justify::Center, width - indent, true, kShade);
            if (indent > 0)
                r.printTab(QString());
            r.printTab(node->Name);
            if (!node->Name.isEmpty())
                addIndexEntry(node->Name, r.currentPage(), node->Level);
        } else {
            useFont(r, false);
            if (indent > 0)
                tab(r, Justify::Left, indent);
            tab(r, Justify::Left, width - 4.94 - indent);
            tab(r, Justify::Center, kUnitsWidth);
            for (int c = 0; c < kCostColumns; ++c)
                tab(r, Justify::Right, kCostWidth);
            if (indent > 0)
                r.printTab(QString());
            r.printTab(node->Name);
            r.printTab(unitText(node->UOM));
            // There are three kinds of cell: a column without a picked scope stays empty, a blank
            // listing or a scope the item lacks prints spaces, and otherwise the cost is printed.
            for (int c = 0; c < kCostColumns; ++c) {
                if (c >= int(m_picked.size())) {
                    r.printTab(QString());
                    continue;
                }
                const int scope = m_picked[size_t(c)];
                if (blank || !node->HasScope(scope)) {
                    r.printTab(kBlankCost);
                    continue;
                }
                const double listed = ListedCost(index, scope);
                QString text = FormatMoneyText(listed);
                // 12.50 against 12.51 gets the star; two costs of 12.50 do not, even if their sums
                // differ in the last bits.
                if (mark && std::fabs(listed - SourceCost(index, scope)) >= kDifference)
                    text += QStringLiteral(" *");
                r.printTab(text);
            }
        }
        r.newLine();
    }
    // The index comes last because its page numbers are known only once the body has been printed.
    if (CBIndex->isChecked() && !blank)
        printIndex(r);
}

void TForm_PrintGMT::printIndex(ReportCanvas &r)
{
    // Set before newPage so that the page opens with the index title instead of the cost columns.
    m_section = Section::Index;
    r.newPage();
    int first = 0, second = 0, third = 0;
    for (const TGMTIndexItem &entry : m_indexItems) {
        ensureLine(r);
        QString number;
        double numberWidth = 0.5;
        // Each level raises its own counter and resets the deeper ones: entries of levels 1, 2, 2,
        // 3, 1 are numbered (1.0), (1.1), (1.2), (1.2.1), (2.0).
        if (entry.Level == 1) {
            ++first;
            second = third = 0;
            number = QStringLiteral("(%1.0) ").arg(first);
        } else if (entry.Level == 2) {
            ++second;
            third = 0;
            number = QStringLiteral("(%1.%2) ").arg(first).arg(second);
            numberWidth = 1.0;
        } else {
            ++third;
            number = QStringLiteral("(%1.%2.%3) ").arg(first).arg(second).arg(third);
            numberWidth = 1.5;
        }
        const double width = bodyWidth(r);
        r.clearTabs();
        // The number column grows by 0.5 per level and the caption shrinks by as much, so page
        // numbers start in one place, 2.0 before the right margin.
        r.setTab(r.leftMargin() + 1.0, Justify::Right, numberWidth, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, width - 3.0 - numberWidth, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2.0, kTabMargin);
        useFont(r, entry.Level == 1);
        r.printTab(number);
        useFont(r, false);
        r.printTab(entry.Caption);
        r.printTab(QString::number(entry.PageNumber));
        r.newLine();
    }
    m_indexItems.clear();
    GMTTree->clear();
    // Back to Book, so that a further run of the print callback does not head its pages as an
    // index.
    m_section = Section::Book;
}

void TForm_PrintGMT::printOverrides(ReportCanvas &r)
{
    // The catalogue's descriptions by item, where the search table has them.
    std::unordered_map<int, QString> descriptions;
    // The search table is optional; without it the outline's item names are printed. Where an item
    // has several rows, emplace keeps the first description.
    if (DBRegistry) {
        orv::db::Table search(DBRegistry->GetDatabaseDir(), QStringLiteral("DBSearch.DB"));
        if (search.exists()) {
            const std::vector<orv::db::Record> rows = readAll(search);
            const int description = search.definition().fieldIndex(QStringLiteral("Description"));
            const int unique = search.definition().fieldIndex(QStringLiteral("Unique"));
            if (description >= 0 && unique >= 0)
                for (const orv::db::Record &row : rows)
                    descriptions.emplace(row[size_t(unique)].toInt(), row[size_t(description)].toString());
        }
    }
    const int count = CostDbOutline ? CostDbOutline->ItemCount() : 0;
    for (int index = 2; index <= count; ++index) {
        const TDBRepair *node = CostDbOutline->Repair(index);
        if (!node)
            continue;
        const double width = bodyWidth(r);
        // Top-level categories are printed whether or not an override follows, and no costs are
        // compared for them.
        if (node->Level == 1 && node->Parent == 0 && node->Scopes == 0) {
            ensureLine(r);
            r.clearTabs();
            useFont(r, true);
            tab(r, Justify::Center, width, true, kShade);
            r.printTab(node->Name);
            r.newLine();
            continue;
        }
        for (int scope = 1; scope <= 9; ++scope) {
            // All nine scopes are compared, whatever is ticked. A scope without a price on either
            // side is 0 against 0 and is skipped; one that only the listing has, at 12.00, is
            // printed with a source cost of 0 and a difference of 12.00.
            const double listed = ListedCost(index, scope);
            const double source = SourceCost(index, scope);
            if (std::fabs(listed - source) < kDifference)
                continue;
            ensureLine(r);
            r.clearTabs();
            useFont(r, false);
            tab(r, Justify::Left, width - 3.5);
            tab(r, Justify::Center, kUnitsWidth);
            tab(r, Justify::Center, 0.75);
            for (int c = 0; c < 3; ++c)
                tab(r, Justify::Right, 0.75);
            const auto found = descriptions.find(node->Unique);
            r.printTab(found != descriptions.end() ? found->second : node->Name);
            r.printTab(unitText(node->UOM));
            r.printTab(scopeWord(scope));
            r.printTab(FormatMoneyText(listed));
            r.printTab(FormatMoneyText(source));
            r.printTab(FormatMoneyText(listed - source));
            r.newLine();
        }
    }
}
