/*
 * Looks for doubtful line items in one estimate and lists them in a printed audit, or just answers
 * whether there are any. selectLineItems joins the items to their areas, and the Select methods
 * filter that list; RunChecks holds one copy in m_runItems so that its tests share a single read.
 * The Collect methods compare items with group tables of the cost database and leave their results
 * in member vectors, which callers read and then release. For printing, FormShow selects the cost
 * database and drops checks that do not apply, Btn_PrintClick starts the report system, and its
 * callbacks print the ticked sections.
 */
#include "settlement/Est_Checks.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "estimate/AreaTable.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/Kvwdata.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <cmath>
#include <map>

using orv::report::BoxAll;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {
constexpr int kMsgId = 999;

double R1(double v)
{
    return RoundPlaces(v, 1);
}
double R2(double v)
{
    return RoundPlaces(v, 2);
}

QString qty1(double v)
{
    return QString::number(v, 'f', 1);
}

// A table of the report: column titles, widths (inches) and the alignment of the values.
struct Column {
    QString title;
    double width;
    Justify justify;
};

void setColumns(ReportCanvas &report, const std::vector<Column> &cols, bool header, int boxLines = BoxAll)
{
    // Each tab is placed after the previous one, so the old set must go first or the new columns
    // would be added to it.
    report.clearTabs();
    for (const Column &c : cols)
        report.setTab(ReportCanvas::kAfterPrevious, header ? Justify::Center : c.justify, c.width, 2, boxLines,
                      header ? 10 : 0);
}

void printSectionTitle(ReportCanvas &report, const QStringList &lines)
{
    report.setFont({});
    report.setFontSize(14);
    report.setBold(true);
    report.adjustLine();
    for (const QString &line : lines) {
        report.printCenter(line, report.pageWidth() / 2);
        report.newLine();
    }
    report.setFont({});
    report.adjustLine();
}

void printHeaderRow(ReportCanvas &report, const std::vector<Column> &cols)
{
    setColumns(report, cols, true);
    report.setBold(true);
    for (const Column &c : cols)
        report.printTab(c.title);
    report.newLine();
    report.setBold(false);
}

// Prints a section: its title, then "No Line Items Detected" or the header row and the
// rows, with the title and the header row again on every page the rows reach. A row is
// one or more lines of cells.
void printSection(ReportCanvas &report, const QStringList &title, const std::vector<Column> &cols,
                  const std::vector<Column> &continuedCols, const std::vector<std::vector<QStringList>> &rows)
{
    printSectionTitle(report, title);
    if (rows.empty()) {
        report.setBold(true);
        report.printCenter(QStringLiteral("No Line Items Detected"), report.pageWidth() / 2);
        report.newLine();
        report.setFont({});
        report.newLine();
        return;
    }
    printHeaderRow(report, cols);
    for (const std::vector<QStringList> &row : rows) {
        const int lines = int(row.size());
        for (int l = 0; l < lines; ++l) {
            // A one-line row gets all four sides. A two-line row gets the top on its first line
            // and the bottom on its second, so the pair reads as one box.
            int box = BoxLeft | BoxRight;
            if (l == 0)
                box |= BoxTop;
            if (l == lines - 1)
                box |= BoxBottom;
            setColumns(report, cols, false, box);
            for (const QString &cell : row[l])
                report.printTab(cell);
            report.newLine();
        }
        // The test runs after a whole row, so the lines of a row stay together as long as it has
        // at most three; the longest rows built here have two. The last row is left out so that no
        // page starts with a title and no rows beneath it.
        if (report.linesLeft() < 3 && &row != &rows.back()) {
            report.newPage();
            printSectionTitle(report, title);
            // Only the titles may differ in continuedCols: the cells below are still laid out with
            // cols, so the widths have to agree.
            printHeaderRow(report, continuedCols.empty() ? cols : continuedCols);
        }
    }
    report.clearTabs();
    report.newLine();
}

double pageW(const ReportCanvas &report)
{
    // The margins are those in force at the call, so this must run after ReportSystem1PrintHeader
    // has set them. A page 8.5 wide with margins of 0.5 gives 7.5.
    return report.pageWidth() - report.leftMargin() - report.rightMargin();
}

std::vector<Column> itemColumns(const ReportCanvas &report, int check)
{
    const double W = pageW(report);
    const Column area{QStringLiteral("Area Name"), 1, Justify::Left};
    const Column qty{QStringLiteral("Quantity"), 0.75, Justify::Right};
    const Column uom{QStringLiteral("UOM"), 0.4, Justify::Center};
    const Column uc{QStringLiteral("Unit Cost"), 0.75, Justify::Right};
    const Column rcv{QStringLiteral("RCV"), 0.75, Justify::Right};
    const Column dep{QStringLiteral("Dep"), 0.75, Justify::Right};
    // The Repair column takes what the fixed columns leave. By default these add up to 1 + 0.75 +
    // 0.4 + 0.75 + 0.75 = 3.65; Dep makes it 4.4 and ACV 5.15. A width of 7.5 thus leaves 3.85,
    // 3.1 and 2.35. The column order must match the cells built in printItemSection, where check 4
    // puts Dep before RCV and check 5 puts it after.
    switch (check) {
    case 4:
        return {area, {QStringLiteral("Repair"), W - 4.4, Justify::Left}, qty, uom, uc, dep, rcv};
    case 5:
        return {area, {QStringLiteral("Repair"), W - 5.15, Justify::Left}, qty, uom, uc, rcv, dep,
                {QStringLiteral("ACV"), 0.75, Justify::Right}};
    default:
        return {area, {QStringLiteral("Repair"), W - 3.65, Justify::Left}, qty, uom, uc, rcv};
    }
}

std::vector<Column> groupColumns(const ReportCanvas &report)
{
    const double W = pageW(report);
    return {{QStringLiteral("Area Name"), 1, Justify::Center},
            {QStringLiteral("Item Description"), W - 4.4, Justify::Left},
            {QStringLiteral("Quantity"), 1, Justify::Right},
            {QStringLiteral("UOM"), 0.4, Justify::Center},
            {QStringLiteral("Unit Cost"), 1, Justify::Right},
            {QStringLiteral("RCV"), 1, Justify::Right}};
}

QStringList groupItemCells(const QString &area, const QString &prefix, const TGroupItem &i)
{
    return {area, prefix + i.Name, qty1(i.Quantity), i.UOM, FormatMoneyText(i.UcTotal), FormatMoneyText(i.RCV)};
}

// The line items of one area as checks 7 and 8 select them.
struct AreaItem {
    int UID, Scope;
    QString Name, UOM;
    double Quantity, UCTotal, RCV;
};

} // namespace

// ---------------------------------------------------------------- the rules

QString MissingDimensionText(int sectionType, bool isVaulted, const double (&m)[5])
{
    // Each text stands at the index of the measure it tests, so texts[0] goes with M1 and texts[4]
    // with M5. A section type not listed here yields no text and so no finding.
    struct Rule {
        int type;
        const char *texts[5]; // null: the measure is not tested
    };
    static const Rule rules[] = {
        {100, {"Length is Zero", "Width is Zero", "Height is Zero", nullptr, nullptr}},
        {101, {"Offset Depth is Zero", "Offset Width is Zero", "Offset Height is Zero", nullptr, nullptr}},
        {102,
         {"Closet Depth is Zero", "Closet Width is Zero", "Closet Height is Zero", "Closet Opening Width is Zero",
          "Closet Opening Height is Zero"}},
        {103, {nullptr, "Window Width is Zero", "Window Height is Zero", nullptr, nullptr}},
        {104, {nullptr, "Door Width is Zero", "Door Height is Zero", nullptr, nullptr}},
        {105, {"Opening Width is Zero", "Opening Height is Zero", nullptr, nullptr, nullptr}},
        {106, {"Wing Wall Length is Zero", "Wing Wall Height is Zero", nullptr, nullptr, nullptr}},
        {107,
         {"Custom Floor SqFt is Zero", "Custom Wall SqFt is Zero", "Custom Ceiling SqFt is Zero",
          "Custom Lower Perimeter is Zero", "Custom Upper Perimeter is Zero"}},
    };
    QStringList texts;
    for (const Rule &r : rules) {
        if (r.type != sectionType)
            continue;
        // For type 100 with measures 12, 0 and 0 this gives "Width is Zero, Height is Zero". The
        // comparison is with exactly 0, so a tiny or negative measure gives no text.
        for (int i = 0; i < 5; ++i)
            if (r.texts[i] && m[i] == 0)
                texts << QLatin1String(r.texts[i]);
        // For type 100 the fourth and fifth measures have no text in the table, because they count
        // only when the section is vaulted. A peak location of 15 against a length of 12 is
        // reported; 12 against 12 is not.
        if (sectionType == 100 && isVaulted) {
            if (m[3] == 0)
                texts << QStringLiteral("Vault Length is Zero");
            if (m[4] > m[0])
                texts << QStringLiteral("Vault Peak Loc is greater than Length");
        }
    }
    return texts.join(QStringLiteral(", "));
}

// Recomputes an item's quantity from its area's measures, unit code, wall share, height and waste,
// for comparison with the stored one. An empty result means that the unit code has no rule, which
// differs from a computed 0. For code 2 with a floor of 120.04, a share of 100 and waste of 10,
// the floor rounds to 120.0, the share gives 120.00 and waste brings it to 132.0.
std::optional<double> ComputedQuantity(const TAuditItem &i)
{
    // Scope 8 counts as one, whatever the unit; neither area nor waste enters.
    if (i.Scope == 8)
        return 1.0;
    const double W = i.Walls / 100;
    const double H = i.AreaHeight, h = i.Height, V = i.VaultHeight;
    // k is the part of the wall height that the item covers. Without an area height it is 0, which
    // avoids a division by zero and makes the plain wall area 0 too.
    const double k = H > 0 ? h / H : 0;
    const double A = R1(i.WallSQFT);
    double F;
    // A vault no higher than the wall is treated as a plain wall, which also guarantees that g, a
    // divisor further down, is above 0.
    if (!i.IsVaulted || !(V > H)) {
        // Plain walls scale with height: a wall area of 400, with an item height of 4 under walls
        // of 8, gives 200.
        F = A * k;
    } else {
        const double g = V - H;
        // G is the wall area attributed to the height above H. With H 8, V 12, length 20 and width
        // 10 it is 4 * 30 = 120, so a wall area of 500 leaves 380, and an item height of 4 takes
        // half of that, 190.
        const double G = g * (i.Length + i.Width);
        if (!(h > H)) {
            F = (A - G) * k;
        } else if (h >= V) {
            F = A;
        } else {
            const double w = V - h;
            F = A - G + g * i.Width + (i.Length / g) * w * w;
        }
    }
    double B;
    // The cases differ in where they round and in whether the share W applies, so similar ones
    // cannot simply be merged. Codes 1 and 11 divide by 9 and round to one place before W is
    // applied, while code 10 rounds the finished product to two places. Codes 6 and 23 do not use
    // W.
    switch (i.UOMCode) {
    case 0:
    case 47:
    case 48:
    case 49:
    case 50:
        B = R2(W * R1(i.LowerPerimeter));
        break;
    case 1:
        B = R2(W * R1(i.FloorSQFT / 9));
        break;
    case 2:
        B = R2(W * R1(i.FloorSQFT));
        break;
    case 4:
        B = R2(W * R1(i.CeilingSQFT));
        break;
    case 6:
        B = R1(i.RoofingSquares);
        break;
    case 11:
        B = R2(W * R1(i.CeilingSQFT / 9));
        break;
    case 21:
        B = R2(W * R1(i.UpperPerimeter));
        break;
    case 23:
        B = R1(i.RoofingSquares) * 100;
        break;
    case 3:
        B = R2(W * F);
        break;
    case 10:
        B = R2(W * F / 9);
        break;
    case 24: {
        // Rounded up to whole units after a first rounding to one place: 410 / 25 = 16.4 becomes
        // 17, while 401 / 25 = 16.04 is already 16.0 and stays 16. The 1e-9 margin ignores
        // floating-point residue. Waste is applied later, so the final quantity can have a
        // fraction again.
        B = R1(F * W / 25);
        const double whole = std::floor(B);
        if (B - whole > 1e-9)
            B = whole + 1;
        break;
    }
    case 31:
        B = R2(F * W + R1(i.CeilingSQFT));
        break;
    case 58:
        B = R2(F * W / 100);
        break;
    default:
        return std::nullopt;
    }
    return R1(B * (1 + i.Waste / 100));
}

// ---------------------------------------------------------------- the form

TFrm_Est_Check::TFrm_Est_Check(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Est_Check"));
    setWindowTitle(QStringLiteral("Estimate Checks"));
    Label1 = new QLabel(QStringLiteral("Electronic Audit"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    f.setPointSize(12);
    Label1->setFont(f);
    PlaceScaled(Label1, 10, 6, 380, 24);
    // The boxes get no position here: FormShow places those that stay once it has decided which
    // apply. All start ticked, so a user who changes nothing prints every check that applies.
    auto box = [this](const char *name, const char *caption) {
        auto *b = new QCheckBox(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(true);
        return b;
    };
    CB_Miss_Dim = box("CB_Miss_Dim", "Scan Estimate for Missing Area Dimensions");
    CB_Zero_Quant = box("CB_Zero_Quant", "Scan Estimate for Zero Quantities");
    CB_Zero_UC = box("CB_Zero_UC", "Scan Estimate for Zero Unit Cost Items");
    CB_Zero_Dep = box("CB_Zero_Dep", "Scan Estimtate for Zero Depreciation Items");
    CB_Items_over_XXXk = box("CB_Items_over_XXXk", "Scan Estimate for Items RCV Value over $2,500.00");
    CB_Excessive_Quant = box("CB_Excessive_Quant", "Scan Estimate for Excessive Quantities");
    CB_RepOverlap = box("CB_RepOverlap", "Scan Estimate for Repair Overlap");
    Btn_Print = new QPushButton(QStringLiteral("Print"), this);
    Btn_Print->setObjectName(QStringLiteral("Btn_Print"));
    Btn_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(Btn_Print, &QPushButton::clicked, this, &TFrm_Est_Check::Btn_PrintClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFrm_Est_Check::Btn_CancelClick);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    ReportSystem1->TitleSetup = QStringLiteral("Output Options"); // its other texts are the defaults
    ReportSystem1->Report.setOrientation(QPageLayout::Portrait);
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };
    ReportSystem1->Report.onPrintHeader = [this](ReportCanvas &r) { ReportSystem1PrintHeader(r); };
    ReportSystem1->Report.onPrintFooter = [this](ReportCanvas &r) { ReportSystem1PrintFooter(r); };
    setFixedWidth(ScaleX(400));
}

TFrm_Est_Check::~TFrm_Est_Check() = default;

int TFrm_Est_Check::estimateId() const
{
    // Without an open estimate the id is 0, and the queries that take it as their parameter then
    // look for estimate 0 instead of failing here.
    if (!EstimateTable || !EstimateTable->active())
        return 0;
    return EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
}

QString TFrm_Est_Check::costDatabaseDir() const
{
    return DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
}

bool TFrm_Est_Check::referenceTableExists(const QString &name) const
{
    const QString dir = costDatabaseDir();
    return !dir.isEmpty() && orv::db::tableExists(dir, name);
}

std::vector<TAuditItem> TFrm_Est_Check::selectLineItems() const
{
    // While RunChecks is active this returns a copy of its list, so a caller may filter the result
    // without changing what the next check sees. Otherwise each call reads the tables anew.
    if (m_runItems)
        return *m_runItems;
    std::vector<TAuditItem> rows;
    const QString claimDir = GetClaimDir();
    if (!orv::db::tableExists(claimDir, QStringLiteral("Repairs.db"))
        || !orv::db::tableExists(claimDir, QStringLiteral("Areas.db")))
        return rows;
    // Both tables have a Height, so the area's comes back as AreaHeight and the item's keeps its
    // name. The inner join leaves out items whose area or estimate row does not exist. The sort
    // order survives the later filtering and is the order of the printed rows.
    orv::db::Query Query1(claimDir,
                          QStringLiteral(
                              "SELECT R.\"Unique\" AS RUnique, R.Scope, R.Area, R.Name, R.Waste, R.Quantity, R.Height, "
                              "R.Walls, R.UCTotal, R.RCV, R.Depreciation, R.ACV, R.UOM, R.UOMCode, R.Trade, "
                              "A.Description AS AreaName, A.WallSQFT, A.FloorSQFT, A.CeilingSQFT, A.UpperPerimeter, "
                              "A.LowerPerimeter, A.RoofingSquares, A.Height AS AreaHeight, A.Length, A.Width, "
                              "A.IsVaulted, A.VaultHeight "
                              "FROM Repairs R, Areas A, Estimate E "
                              "WHERE R.Area = A.UniqueTransaction AND R.Estimate = E.UniqueTransaction "
                              "AND E.UniqueTransaction = :EstID "
                              "ORDER BY E.Description, A.Description, R.LastTreeIndex"));
    Query1.setParam(QStringLiteral("EstID"), estimateId());
    Query1.open();
    auto f = [&Query1](const char *name) { return Query1.fieldByName(QLatin1String(name)); };
    for (Query1.first(); !Query1.eof(); Query1.next()) {
        TAuditItem i;
        i.Unique = f("RUnique")->asInteger();
        i.Scope = f("Scope")->asInteger();
        i.Area = f("Area")->asInteger();
        i.Name = f("Name")->asString();
        i.Waste = f("Waste")->asFloat();
        i.Quantity = f("Quantity")->asFloat();
        i.Height = f("Height")->asFloat();
        i.Walls = f("Walls")->asFloat();
        i.UCTotal = f("UCTotal")->asFloat();
        i.RCV = f("RCV")->asFloat();
        i.Depreciation = f("Depreciation")->asFloat();
        i.ACV = f("ACV")->asFloat();
        i.UOM = f("UOM")->asString();
        i.UOMCode = f("UOMCode")->asInteger();
        i.Trade = f("Trade")->asInteger();
        i.AreaName = f("AreaName")->asString();
        i.WallSQFT = f("WallSQFT")->asFloat();
        i.FloorSQFT = f("FloorSQFT")->asFloat();
        i.CeilingSQFT = f("CeilingSQFT")->asFloat();
        i.UpperPerimeter = f("UpperPerimeter")->asFloat();
        i.LowerPerimeter = f("LowerPerimeter")->asFloat();
        i.RoofingSquares = f("RoofingSquares")->asFloat();
        i.AreaHeight = f("AreaHeight")->asFloat();
        i.Length = f("Length")->asFloat();
        i.Width = f("Width")->asFloat();
        i.IsVaulted = f("IsVaulted")->asBoolean();
        i.VaultHeight = f("VaultHeight")->asFloat();
        rows.push_back(std::move(i));
    }
    Query1.close();
    return rows;
}

std::vector<TMissingDimension> TFrm_Est_Check::SelectMissingDimensions() const
{
    std::vector<TMissingDimension> rows;
    const QString claimDir = GetClaimDir();
    if (!orv::db::tableExists(claimDir, QStringLiteral("Roofs.db"))
        || !orv::db::tableExists(claimDir, QStringLiteral("Areas.db")))
        return rows;
    orv::db::Query Query1(claimDir, QStringLiteral("SELECT A.Description AS AreaName, O.Description AS CompName, "
                                                   "O.SectionType, O.IsVaulted, O.M1, O.M2, O.M3, O.M4, O.M5 "
                                                   "FROM Roofs O, Areas A, Estimate E "
                                                   "WHERE O.Area = A.UniqueTransaction "
                                                   "AND A.EstimateID = E.UniqueTransaction "
                                                   "AND E.UniqueTransaction = :EstID "
                                                   "ORDER BY E.Description, A.Description"));
    Query1.setParam(QStringLiteral("EstID"), estimateId());
    Query1.open();
    for (Query1.first(); !Query1.eof(); Query1.next()) {
        double m[5];
        for (int i = 0; i < 5; ++i)
            m[i] = Query1.fieldByName(QStringLiteral("M%1").arg(i + 1))->asFloat();
        const QString text = MissingDimensionText(Query1.fieldByName(QStringLiteral("SectionType"))->asInteger(),
                                                  Query1.fieldByName(QStringLiteral("IsVaulted"))->asBoolean(), m);
        if (!text.isEmpty())
            rows.push_back({Query1.fieldByName(QStringLiteral("AreaName"))->asString(),
                            Query1.fieldByName(QStringLiteral("CompName"))->asString(), text});
    }
    Query1.close();
    return rows;
}

namespace {
// Takes the list by value and erases in place, so the caller's list is untouched and the remaining
// rows keep their order.
template <typename Pred>
std::vector<TAuditItem> keep(std::vector<TAuditItem> rows, Pred pred)
{
    std::erase_if(rows, [&pred](const TAuditItem &i) { return !pred(i); });
    return rows;
}
} // namespace

std::vector<TAuditItem> TFrm_Est_Check::SelectZeroQuantities() const
{
    // The test is below 0.01 rather than equal to 0, so residue such as 0.004 counts as zero, and
    // so does a negative quantity.
    return keep(selectLineItems(), [](const TAuditItem &i) { return i.Quantity < 0.01; });
}

std::vector<TAuditItem> TFrm_Est_Check::SelectZeroUnitCosts() const
{
    return keep(selectLineItems(), [](const TAuditItem &i) { return i.UCTotal < 0.01; });
}

std::set<std::pair<int, int>> TFrm_Est_Check::depAuditExemptions() const
{
    // The key is the item number with its scope: an item accepted in one scope is still tested in
    // another.
    std::set<std::pair<int, int>> exempt;
    orv::db::Table Table1(costDatabaseDir(), QStringLiteral("DepAudit.db"));
    // SafeOpen and SafeClose return true on failure, which AbortIfFailed acts on, so a table that
    // cannot be opened does not pass for an empty list.
    AbortIfFailed(SafeOpen(&Table1, kMsgId));
    for (Table1.first(); !Table1.eof(); Table1.next())
        exempt.insert({Table1.fieldByName(QStringLiteral("RUnique"))->asInteger(),
                       Table1.fieldByName(QStringLiteral("RScope"))->asInteger()});
    AbortIfFailed(SafeClose(&Table1, kMsgId));
    return exempt;
}

std::vector<TAuditItem> TFrm_Est_Check::SelectZeroDepreciation() const
{
    // Without the cost database's list of accepted items nothing counts.
    if (!referenceTableExists(QStringLiteral("DepAudit.db")))
        return {};
    const std::set<std::pair<int, int>> exempt = depAuditExemptions();
    return keep(selectLineItems(), [&exempt](const TAuditItem &i) {
        // An item has to be of scope 2, 3, 7 or 9, or have a number from 100000 to 199999 in any
        // scope. Of these, trades 1 and 17 are left out, as are the pairs in the exemption list:
        // with 5008 and 2 listed there, item 5008 is skipped in scope 2 but can be reported in
        // scope 3.
        const bool depreciable = i.Scope == 2 || i.Scope == 3 || i.Scope == 7 || i.Scope == 9
                                 || (i.Unique >= 100000 && i.Unique < 200000);
        return depreciable && i.Depreciation < 0.01 && i.Trade != 1 && i.Trade != 17
               && !exempt.contains({i.Unique, i.Scope});
    });
}

std::vector<TAuditItem> TFrm_Est_Check::SelectHighValueItems() const
{
    // The limit itself counts: 2500.00 is listed and 2499.99 is not.
    return keep(selectLineItems(), [](const TAuditItem &i) { return i.RCV >= 2500.00; });
}

std::vector<TAuditItem> TFrm_Est_Check::SelectComputedQuantityDifferences(bool *hadRows) const
{
    std::vector<TAuditItem> kbm_OL_1 = selectLineItems();
    // Recorded before the filtering, so that a caller can tell an estimate without line items from
    // one whose quantities all agree.
    if (hadRows)
        *hadRows = !kbm_OL_1.empty();
    std::erase_if(kbm_OL_1, [](TAuditItem &i) {
        const std::optional<double> e = ComputedQuantity(i);
        // Items without a rule for their unit are dropped together with those that agree. A stored
        // 210 against a computed 200 stays, and its cquant of 200 feeds the Computed and % Diff
        // columns.
        if (!e || std::fabs(*e - i.Quantity) < 0.01)
            return true;
        i.cquant = *e;
        return false;
    });
    return kbm_OL_1;
}

std::vector<std::pair<int, QString>> TFrm_Est_Check::openAreas() const
{
    std::vector<std::pair<int, QString>> areas;
    orv::db::Table Table1(GetClaimDir(), QStringLiteral("Areas.db"));
    Table1.setFilter(QStringLiteral("(EstimateId = %1)").arg(estimateId()));
    Table1.setFiltered(true);
    AbortIfFailed(SafeOpen(&Table1, kMsgId));
    for (Table1.first(); !Table1.eof(); Table1.next())
        areas.emplace_back(Table1.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(),
                           Table1.fieldByName(QStringLiteral("Description"))->asString());
    AbortIfFailed(SafeClose(&Table1, kMsgId));
    return areas;
}

namespace {
// The estimate's line items by area, as checks 7 and 8 select them (one read for all
// groups and areas).
std::map<int, std::vector<AreaItem>> itemsByArea(int estimateId)
{
    std::map<int, std::vector<AreaItem>> byArea;
    orv::db::Query Query1(GetClaimDir(),
                          QStringLiteral("SELECT \"Unique\" AS UID, Scope, Name, Quantity, Area, Estimate, UOM, "
                                         "UCTotal, RCV FROM Repairs WHERE Estimate = :EstID "
                                         "ORDER BY Area, LastTreeIndex"));
    Query1.setParam(QStringLiteral("EstID"), estimateId);
    Query1.open();
    for (Query1.first(); !Query1.eof(); Query1.next())
        byArea[Query1.fieldByName(QStringLiteral("Area"))->asInteger()].push_back(
            {Query1.fieldByName(QStringLiteral("UID"))->asInteger(), Query1.fieldByName(QStringLiteral("Scope"))->asInteger(),
             Query1.fieldByName(QStringLiteral("Name"))->asString(), Query1.fieldByName(QStringLiteral("UOM"))->asString(),
             Query1.fieldByName(QStringLiteral("Quantity"))->asFloat(),
             Query1.fieldByName(QStringLiteral("UCTotal"))->asFloat(), Query1.fieldByName(QStringLiteral("RCV"))->asFloat()});
    Query1.close();
    return byArea;
}

TGroupItem groupItem(int areaId, int group, const AreaItem &i)
{
    return {areaId, group, i.Name, i.UID, i.Quantity, i.Scope, i.UOM, i.UCTotal, i.RCV};
}

// The rows of a group table by group id: the unique number and the scope of each item.
std::multimap<int, std::pair<int, int>> readGroups(orv::db::Table &items, bool withScope)
{
    // A multimap, since one group can have many items. Without withScope the Scope field is not
    // touched, as Excess_Items.DB is created without one, and 0 stands in its place.
    std::multimap<int, std::pair<int, int>> groups;
    for (items.first(); !items.eof(); items.next())
        groups.emplace(items.fieldByName(QStringLiteral("MacroID"))->asInteger(),
                       std::make_pair(items.fieldByName(QStringLiteral("UID"))->asInteger(),
                                      withScope ? items.fieldByName(QStringLiteral("Scope"))->asInteger() : 0));
    return groups;
}
} // namespace

// Finds, area by area, the items above the limit of their group. False means that the check did
// not run to its end: no names table, no areas, or an error already shown to the user. True with
// empty vectors means that it ran and found nothing.
bool TFrm_Est_Check::CollectExcessQuantities()
{
    ReleaseWorkingTables();
    if (!referenceTableExists(QStringLiteral("Excess_Names.DB")))
        return false;
    const std::vector<std::pair<int, QString>> areas = openAreas();
    if (areas.empty())
        return false;
    orv::db::Table Tbl_OL_Names(costDatabaseDir(), QStringLiteral("Excess_Names.DB"));
    orv::db::Table Tbl_OL_Items(costDatabaseDir(), QStringLiteral("Excess_Items.DB"));
    AbortIfFailed(SafeOpen(&Tbl_OL_Names, kMsgId));
    // The names table is already open here, so it is closed before the abort; AbortIfFailed alone
    // would leave without doing so.
    if (SafeOpen(&Tbl_OL_Items, kMsgId)) {
        SafeClose(&Tbl_OL_Names, kMsgId);
        orv::SilentAbort();
    }
    try {
        const std::multimap<int, std::pair<int, int>> groups = readGroups(Tbl_OL_Items, false);
        const std::map<int, std::vector<AreaItem>> byArea = itemsByArea(estimateId());
        for (Tbl_OL_Names.first(); !Tbl_OL_Names.eof(); Tbl_OL_Names.next()) {
            const int macroId = Tbl_OL_Names.fieldByName(QStringLiteral("MacroID"))->asInteger();
            const QString macroName = Tbl_OL_Names.fieldByName(QStringLiteral("MacroName"))->asString();
            const double numOver = Tbl_OL_Names.fieldByName(QStringLiteral("NumOver"))->asFloat();
            const auto [from, to] = groups.equal_range(macroId);
            if (from == to)
                continue;
            for (const auto &[areaId, areaName] : areas) {
                const auto it = byArea.find(areaId);
                if (it == byArea.end())
                    continue;
                std::vector<TGroupItem> found;
                // Each item is held against the limit by itself, not summed over the area: with a
                // limit of 300, an item of 300.5 is reported, while one of exactly 300 or two of
                // 200 are not.
                for (const AreaItem &i : it->second)
                    for (auto g = from; g != to; ++g)
                        if (g->second.first == i.UID && i.Quantity > numOver)
                            found.push_back(groupItem(areaId, macroId, i));
                if (found.empty())
                    continue;
                ExcessGroupAreas.push_back({areaName, areaId, macroName, macroId});
                ExcessItems.insert(ExcessItems.end(), found.begin(), found.end());
            }
        }
    } catch (const orv::Exception &e) {
        // The vectors may be partly filled at this point; the false result makes
        // PrintExcessiveQuantities release them unprinted.
        orv::WarnUser(e.message());
        SafeClose(&Tbl_OL_Items, kMsgId);
        SafeClose(&Tbl_OL_Names, kMsgId);
        return false;
    }
    // The first result is kept until after the second close, and that close stands left of the ||,
    // so both tables are closed even when the first close fails.
    const bool failed = SafeClose(&Tbl_OL_Items, kMsgId);
    AbortIfFailed(SafeClose(&Tbl_OL_Names, kMsgId) || failed);
    return true;
}

// Finds the areas that hold items of both groups of a pair. Unlike CollectExcessQuantities it does
// not test whether its tables exist: RunChecks asks for OverLapN.DB first, and FormShow drops the
// check box without it. A new caller has to do the same, or the failed open ends in an abort.
bool TFrm_Est_Check::CollectOverlaps()
{
    ReleaseWorkingTables();
    const std::vector<std::pair<int, QString>> areas = openAreas();
    if (areas.empty())
        return false;
    orv::db::Table Tbl_OL_Names(costDatabaseDir(), QStringLiteral("OverLapN.DB"));
    orv::db::Table Tbl_OL_Items(costDatabaseDir(), QStringLiteral("OverLapS.DB"));
    AbortIfFailed(SafeOpen(&Tbl_OL_Names, kMsgId));
    if (SafeOpen(&Tbl_OL_Items, kMsgId)) {
        SafeClose(&Tbl_OL_Names, kMsgId);
        orv::SilentAbort();
    }
    const std::multimap<int, std::pair<int, int>> groups = readGroups(Tbl_OL_Items, true);
    const std::map<int, std::vector<AreaItem>> byArea = itemsByArea(estimateId());
    // An item belongs to a group when both number and scope agree. With item 1001 listed in scope
    // 3 for group 11, the same item in scope 2 does not match.
    auto join = [&groups](int areaId, int group, const std::vector<AreaItem> &items) {
        std::vector<TGroupItem> found;
        const auto [from, to] = groups.equal_range(group);
        for (const AreaItem &i : items)
            for (auto g = from; g != to; ++g)
                if (g->second.first == i.UID && g->second.second == i.Scope)
                    found.push_back(groupItem(areaId, group, i));
        return found;
    };
    for (Tbl_OL_Names.first(); !Tbl_OL_Names.eof(); Tbl_OL_Names.next()) {
        const int uid1 = Tbl_OL_Names.fieldByName(QStringLiteral("UID_1"))->asInteger();
        const int uid2 = Tbl_OL_Names.fieldByName(QStringLiteral("UID_2"))->asInteger();
        for (const auto &[areaId, areaName] : areas) {
            const auto it = byArea.find(areaId);
            if (it == byArea.end())
                continue;
            std::vector<TGroupItem> first = join(areaId, uid1, it->second);
            // A pair is recorded only when both sides have items in the same area; one side alone
            // is no conflict, so nothing is stored for it.
            if (first.empty())
                continue;
            std::vector<TGroupItem> second = join(areaId, uid2, it->second);
            if (second.empty())
                continue;
            OverlapPairs.push_back({areaName, areaId, Tbl_OL_Names.fieldByName(QStringLiteral("Name_1"))->asString(),
                                    uid1, Tbl_OL_Names.fieldByName(QStringLiteral("Name_2"))->asString(), uid2});
            OverlapItems1.insert(OverlapItems1.end(), first.begin(), first.end());
            OverlapItems2.insert(OverlapItems2.end(), second.begin(), second.end());
        }
    }
    const bool failed = SafeClose(&Tbl_OL_Items, kMsgId);
    AbortIfFailed(SafeClose(&Tbl_OL_Names, kMsgId) || failed);
    return true;
}

// Run at the start of both Collect methods as well as after use, so findings of an earlier run
// cannot mix with the next.
void TFrm_Est_Check::ReleaseWorkingTables()
{
    ExcessGroupAreas.clear();
    ExcessItems.clear();
    OverlapPairs.clear();
    OverlapItems1.clear();
    OverlapItems2.clear();
}

bool TFrm_Est_Check::HasOverlaps()
{
    CollectOverlaps();
    const bool found = !OverlapPairs.empty();
    ReleaseWorkingTables();
    return found;
}

bool TFrm_Est_Check::RunChecks()
{
    // Checks 2 to 6 select from the same line items: they are read once for the run.
    m_runItems = selectLineItems();
    // The guard empties m_runItems on each way out, the early returns and exceptions included. A
    // list left behind would be handed to a later print in place of the current rows.
    struct Release {
        std::optional<std::vector<TAuditItem>> &items;
        ~Release() { items.reset(); }
    } release{m_runItems};
    // The tests stop at the first finding, since only a yes or no is returned. When
    // IsNotContentsEstimate is false just three of them apply, and those for missing dimensions,
    // depreciation, high values and overlaps are skipped.
    if (!IsNotContentsEstimate())
        return HasZeroQuantities() || HasZeroUnitCosts() || HasComputedQuantityDifferences();
    const bool contractor = CurrentEdition() == Edition::Contractor;
    if (HasMissingDimensions() || HasZeroQuantities() || HasZeroUnitCosts()
        || (!contractor && HasUnexemptZeroDepreciation()) || HasHighValueItems() || HasComputedQuantityDifferences())
        return true;
    return referenceTableExists(QStringLiteral("OverLapN.DB")) && HasOverlaps();
}

// ---------------------------------------------------------------- the dialog

void TFrm_Est_Check::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Passing it on would run FormShow again and, with AutoPreview, start a second
    // report.
    if (!event->spontaneous())
        FormShow();
}

void TFrm_Est_Check::FormShow()
{
    // Must precede the tests below: referenceTableExists looks in the folder of the database
    // selected here.
    if (DBRegistry && EstimateTable && EstimateTable->active())
        DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                           EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    // Unticking matters as much as hiding, because ReportSystem1Print looks at the tick alone and
    // would print a hidden but ticked check.
    auto drop = [](QCheckBox *b) {
        b->setChecked(false);
        b->setVisible(false);
    };
    if (IsNotContentsEstimate()) {
        if (!referenceTableExists(QStringLiteral("OverLapN.DB")))
            drop(CB_RepOverlap);
    } else {
        drop(CB_Miss_Dim);
        drop(CB_Zero_Dep);
        drop(CB_RepOverlap);
    }
    if (CurrentEdition() == Edition::Contractor)
        drop(CB_Zero_Dep);
    // Hidden boxes take no room. With all seven shown, top runs from 34 to 188, the buttons stand
    // at 208 and the height is 255; with four shown, the buttons stand at 142 and the height is
    // 189.
    int top = 34;
    for (QCheckBox *b : {CB_Miss_Dim, CB_Zero_Quant, CB_Zero_UC, CB_Zero_Dep, CB_Items_over_XXXk, CB_Excessive_Quant,
                         CB_RepOverlap}) {
        if (b->isHidden())
            continue;
        PlaceScaled(b, 16, top, 370, 20);
        top += 22;
    }
    top += 20;
    PlaceScaled(Btn_Print, 100, top, 90, 27);
    PlaceScaled(Btn_Cancel, 210, top, 90, 27);
    setFixedHeight(ScaleY(top + 27 + 20));
    if (AutoPreview) {
        orv::IniFile ini(PrtDefltsIniPath());
        ini.writeInteger(CurrentUserName, QStringLiteral("PrintDefault_Output"), pdoPreview);
        // The zero timer lets the show event finish and starts the report from the event loop; the
        // report would otherwise run inside FormShow.
        QTimer::singleShot(0, this, &TFrm_Est_Check::Btn_PrintClick);
    }
}

void TFrm_Est_Check::Btn_PrintClick()
{
    // The footer callback counts the pages up, so each run must start again from 1.
    PageNumber = 1;
    if (AutoPreview) {
        ReportSystem1->AllowSetup = false;
        ReportSystem1->DefaultDest = TReportDest::Preview;
    }
    // Sets AllowSetup back however the report ends, an exception included, so that it does not
    // stay off after an automatic preview.
    struct SetupBack {
        TDBReportSystem *system;
        ~SetupBack() { system->AllowSetup = true; }
    } setupBack{ReportSystem1};
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
    accept();
}

void TFrm_Est_Check::Btn_CancelClick()
{
    reject();
}

void TFrm_Est_Check::ReportSystem1PrintHeader(ReportCanvas &report)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeader(report, GetEstimateDateText(EstimateTable));
}

void TFrm_Est_Check::ReportSystem1PrintFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QStringLiteral("Page: %1").arg(PageNumber),
                      QStringLiteral("Estimate Audit-1/") + GetVersionString());
    ++PageNumber;
}

void TFrm_Est_Check::ReportSystem1Print(ReportCanvas &report)
{
    report.setFont({});
    report.setFontSize(20);
    report.setBold(true);
    report.adjustLine();
    const QString description =
        EstimateTable && EstimateTable->active() ? EstimateTable->fieldByName(QStringLiteral("Description"))->asString()
                                                 : QString();
    report.printCenter(description + QStringLiteral(" Electronic Audit"), report.pageWidth() / 2);
    report.newLine();
    report.setFont({});
    report.adjustLine();
    report.newLine();
    report.newLine();
    if (CB_Miss_Dim->isChecked())
        PrintMissingDimensions(report);
    if (CB_Zero_Quant->isChecked())
        PrintZeroQuantities(report);
    if (CB_Zero_UC->isChecked())
        PrintZeroUnitCosts(report);
    if (CB_Zero_Dep->isChecked())
        PrintZeroDepreciation(report);
    if (CB_Items_over_XXXk->isChecked())
        PrintHighValueItems(report);
    // One box governs two listings: the comparison with computed quantities and the group limits
    // of the cost database.
    if (CB_Excessive_Quant->isChecked()) {
        PrintComputedQuantityDifferences(report);
        PrintExcessiveQuantities(report);
    }
    if (CB_RepOverlap->isChecked())
        PrintOverlaps(report);
}

// ---------------------------------------------------------------- the listings

void TFrm_Est_Check::PrintMissingDimensions(ReportCanvas &report)
{
    const double W = pageW(report);
    const std::vector<Column> cols{{QStringLiteral("Area Name"), 1, Justify::Left},
                                   {QStringLiteral("Component Name"), 1.5, Justify::Left},
                                   {QStringLiteral("Description"), W - 2.5, Justify::Left}};
    std::vector<Column> continued = cols;
    continued[1].title = QStringLiteral("Area Component Name");
    std::vector<std::vector<QStringList>> rows;
    for (const TMissingDimension &m : SelectMissingDimensions())
        rows.push_back({{m.AreaName, m.ComponentName, m.Description}});
    printSection(report, {QStringLiteral("Missing Area Dimensions")}, cols, continued, rows);
}

void TFrm_Est_Check::printItemSection(ReportCanvas &report, int check, const std::vector<TAuditItem> &items)
{
    // Indexed by check number; the two empty entries keep 2 to 5 in place, and callers must stay
    // within that range.
    static const char *const titles[] = {"", "", "Zero Quantities", "Zero Unit Cost", "Zero Depreciation",
                                         "Items over $2500.00"};
    std::vector<std::vector<QStringList>> rows;
    for (const TAuditItem &i : items) {
        // The first five cells are common to these checks. The money cells after them follow the
        // column order of itemColumns, so a change in one needs the same change in the other.
        QStringList cells{i.AreaName, i.Name, qty1(i.Quantity), i.UOM, FormatMoneyText(i.UCTotal)};
        if (check == 4)
            cells << FormatMoneyText(i.Depreciation) << FormatMoneyText(i.RCV);
        else if (check == 5)
            cells << FormatMoneyText(i.RCV) << FormatMoneyText(i.Depreciation) << FormatMoneyText(i.ACV);
        else
            cells << FormatMoneyText(i.RCV);
        rows.push_back({cells});
    }
    printSection(report, {QLatin1String(titles[check])}, itemColumns(report, check), {}, rows);
}

void TFrm_Est_Check::PrintZeroQuantities(ReportCanvas &report)
{
    printItemSection(report, 2, SelectZeroQuantities());
}

void TFrm_Est_Check::PrintZeroUnitCosts(ReportCanvas &report)
{
    printItemSection(report, 3, SelectZeroUnitCosts());
}

void TFrm_Est_Check::PrintZeroDepreciation(ReportCanvas &report)
{
    printItemSection(report, 4, SelectZeroDepreciation());
}

void TFrm_Est_Check::PrintHighValueItems(ReportCanvas &report)
{
    printItemSection(report, 5, SelectHighValueItems());
}

void TFrm_Est_Check::PrintComputedQuantityDifferences(ReportCanvas &report)
{
    const double W = pageW(report);
    const std::vector<Column> cols{{QStringLiteral("Area Name"), 1, Justify::Center},
                                   {QStringLiteral("Repair"), W - 5, Justify::Left},
                                   {QStringLiteral("Quantity"), 1, Justify::Right},
                                   {QStringLiteral("UOM"), 0.4, Justify::Center},
                                   {QStringLiteral("Area %"), 0.6, Justify::Right},
                                   {QStringLiteral("Height"), 0.5, Justify::Right},
                                   {QStringLiteral("Computed"), 1, Justify::Right},
                                   {QStringLiteral("% Diff"), 0.5, Justify::Right}};
    std::vector<std::vector<QStringList>> rows;
    for (const TAuditItem &i : SelectComputedQuantityDifferences()) {
        // This is the stored quantity as a percentage of the computed one, not the gap between
        // them: 210 against 200 shows 105.0. A computed 0 shows 0 instead of dividing by it.
        const double percent = i.cquant > 0 ? i.Quantity / i.cquant * 100 : 0;
        rows.push_back({{i.AreaName, i.Name, qty1(i.Quantity), i.UOM, QString::number(qRound(i.Walls)),
                         InHeightUOMs(i.UOMCode) ? qty1(i.Height) : QString(), qty1(i.cquant), qty1(percent)}});
    }
    printSection(report, {QStringLiteral("Line Item Quantity Differs"), QStringLiteral("From System Computed")}, cols,
                 {}, rows);
}

void TFrm_Est_Check::PrintExcessiveQuantities(ReportCanvas &report)
{
    // False leaves the section out altogether, title included; a run that finds nothing still
    // prints the title with "No Line Items Detected".
    if (!CollectExcessQuantities()) {
        ReleaseWorkingTables();
        return;
    }
    std::vector<std::vector<QStringList>> rows;
    for (const TExcessGroupArea &g : ExcessGroupAreas)
        for (const TGroupItem &i : ExcessItems)
            if (i.Group == g.MacroID && i.AreaID == g.AreaID)
                rows.push_back({groupItemCells(g.AreaName, QString(), i)});
    ReleaseWorkingTables();
    printSection(report, {QStringLiteral("Possible Excessive Quantities")}, groupColumns(report), {}, rows);
}

void TFrm_Est_Check::PrintOverlaps(ReportCanvas &report)
{
    std::vector<std::vector<QStringList>> rows;
    // The result is not needed: without areas the vectors are empty, and the section then says
    // that no line items were detected.
    CollectOverlaps();
    for (const TOverlapPair &p : OverlapPairs)
        for (const TGroupItem &a : OverlapItems1) {
            if (a.Group != p.RUID1 || a.AreaID != p.AreaID)
                continue;
            // Each item of the first group is set against each of the second as one two-line row.
            // For a single pair in one area, two items on the first side and three on the second
            // give six rows.
            for (const TGroupItem &b : OverlapItems2)
                if (b.Group == p.RUID2 && b.AreaID == p.AreaID)
                    rows.push_back({groupItemCells(p.AreaName, QStringLiteral(" 1 - "), a),
                                    groupItemCells(QString(), QStringLiteral(" 2 - "), b)});
        }
    ReleaseWorkingTables();
    printSection(report, {QStringLiteral("Overlapped / Duplicated / Conflicting Line Items")}, groupColumns(report), {},
                 rows);
}
