/*
 * Makes, keeps and frees the objects that the estimate screens share as globals, and fills the
 * item grids from the cost-database tree. Setup must run before a screen uses the tables, the tree
 * or the logo; shut-down saves the recent claims and then frees the objects. A grid row carries
 * the index of its tree node, so its row objects hold only for the tree they were built from.
 * Other code reaches the recent claims, marked items and video preference through the registered
 * services.
 */
#include "estimate/EstimatingEnvironment.h"

#include "estimate/ClaimFigures.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingUtilities.h"
#include "estimate/LineItemValues.h"
#include "appcore/Edition.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/UserPrefs.h"
#include "foundation/waitloaddb.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <utility>

std::array<TMRUClaim, 3> MRUClaims;
int VideoPref = 0;
QString GraphicsDir;
orv::db::Table *EstimateTable = nullptr;
orv::db::Table *ValueTable = nullptr;
QPixmap *CompanyLogo = nullptr;
bool DbOperationBusy = false;
std::vector<TCutBufferData> CutBuffer;

namespace {

orv::db::Table *claimTable(QObject *owner, const char *name, const QString &tableName = QString())
{
    auto *t = new orv::db::Table(owner);
    t->setObjectName(QLatin1String(name));
    if (!tableName.isEmpty())
        t->setTableName(tableName);
    return t;
}

// A failure is shown and then passed on, so setup stops before the item tree is made and the logo
// is loaded.
void makeTables(QObject *mainWindow)
{
    try {
        CostRepsTable = claimTable(mainWindow, "CostRepsTable");
        CostItemsTable = claimTable(mainWindow, "CostItemsTable", QStringLiteral("Items.db"));
        CostGSpecsTable = claimTable(mainWindow, "CostGSpecsTable", QStringLiteral("Gspecs.db"));
        CostCrewsTable = claimTable(mainWindow, "CostCrewsTable", QStringLiteral("Crews.db"));
        CostScopesTable = claimTable(mainWindow, "CostScopesTable");
        EstimateTable = claimTable(mainWindow, "EstimateTable");
        RepairsTable = claimTable(mainWindow, "RepairsTable");
        ValueTable = claimTable(mainWindow, "ValueTable");
    } catch (...) {
        orv::Messages().messageDlg(QStringLiteral("Repair Database Error"), orv::MsgDlgType::Error, orv::mbOK);
        throw;
    }
}

// The marked items as the shared routines below see them.
std::vector<MarkedDbItem> markedItems()
{
    std::vector<MarkedDbItem> out;
    out.reserve(MarkedDbItems.size());
    for (const TDBRepair *node : MarkedDbItems) {
        MarkedDbItem item;
        item.id = node->Unique;
        item.markCount = node->UsageTotal;
        // Usage is read from index 1 while scopes starts at 0, so Usage[1] fills scopes[0]. Counts
        // are reduced to used or not: 3 gives true, 0 gives false.
        for (size_t scope = 1; scope <= item.scopes.size(); ++scope)
            item.scopes[scope - 1] = node->Usage[scope] > 0;
        out.push_back(item);
    }
    return out;
}

// A wait window for the grid routines when asked for.
std::unique_ptr<TWaitForm> gridWait(bool show, const char *caption)
{
    // Null means no window, so the grid routines test for it before each progress step. The
    // returned pointer owns the window, which goes away when the calling routine ends.
    if (!show)
        return nullptr;
    auto wait = std::make_unique<TWaitForm>();
    wait->SetCaption(QLatin1String(caption));
    wait->SetStep(5);
    wait->SetProgress(0, 100);
    return wait;
}

// A logo that exists but cannot be read is said, and the headers go without it.
QPixmap *loadLogo(const QString &file, const QString &failure)
{
    auto *logo = new QPixmap;
    if (!logo->load(file)) {
        orv::Messages().messageDlg(failure, orv::MsgDlgType::Error, orv::mbOK);
        delete logo;
        return nullptr;
    }
    return logo;
}


} // namespace

void KVWSetupPropertyEnvironment(QObject *mainWindow)
{
    GraphicsDir = ResolvePath(DataRoot(), QStringLiteral("GRAPHICS"));
    ClearMRUClaims();
    makeTables(mainWindow);
    // The loaded and marked items and the cut buffer are emptied along with the old tree, so that
    // no entry carries over to the new one.
    orv::FreeIgnoringFailures(CostDbOutline);
    CostDbOutline = new TCostDbOutline;
    LoadedDbItems.clear();
    LoadedDbCount = 0;
    MarkedDbItems.clear();
    CutBuffer.clear();
    DbOperationBusy = false;
    orv::FreeIgnoringFailures(CompanyLogo);
    switch (InstallationBrand) {
    case BrandQuenley:
        CompanyLogo = loadLogo(QDir(GraphicsDir).filePath(QStringLiteral("QnlLogo.Bmp")),
                               QStringLiteral("Could not load Logo"));
        break;
    case BrandNemra: {
        const QString logo = QStringLiteral(":/") + GetResourceDllName() + QStringLiteral("/Nemra_Logo_BMP.png");
        if (QFile::exists(logo))
            CompanyLogo = new QPixmap(logo);
        break;
    }
    default: {
        // A missing file is silent here; only one that exists but fails to load gives a message.
        const QString logo = ResolvePath(GraphicsDir, QStringLiteral("CL.dat"));
        if (QFile::exists(logo))
            CompanyLogo = loadLogo(logo, QStringLiteral("Could not load Company Logo"));
        break;
    }
    }
}

void KVWShutDownPropertyEnvironment()
{
    // Each step is guarded on its own, so that one failure does not keep the later ones from
    // running.
    orv::IgnoringFailures([] { SaveMRUClaims(); });
    orv::IgnoringFailures([] { ClearLoadedDb(); });
    // The list holds the addresses of the globals, so the call works on the pointers themselves.
    // The main window owns the tables, so this has to run while it still exists.
    for (orv::db::Table **t : {&CostRepsTable, &CostItemsTable, &CostGSpecsTable, &CostCrewsTable, &CostScopesTable,
                               &EstimateTable, &RepairsTable, &ValueTable})
        orv::FreeIgnoringFailures(*t);
    orv::FreeIgnoringFailures(CostDbOutline);
    orv::FreeIgnoringFailures(CurrentEstimate);
    MarkedDbItems.clear();
    CutBuffer.clear();
    orv::FreeIgnoringFailures(CompanyLogo);
}

void AddToCutBuffer(int unique, int scope, int treeIndex, double walls, double height, double areaHeight,
                    double rawUnits)
{
    CutBuffer.push_back(TCutBufferData{unique, scope, treeIndex, walls, height, areaHeight, rawUnits});
}

void ClearCutBuffer()
{
    CutBuffer.clear();
}

std::optional<TTreePtr> TStringGrid::RowObject(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    if (!cell)
        return std::nullopt;
    const QVariant object = cell->data(Qt::UserRole);
    // A cleared row keeps its cell with an invalid QVariant, which does not convert and so reads
    // as no object. A row built without a node does have an object, with NodeIndex -1.
    if (!object.canConvert<TTreePtr>())
        return std::nullopt;
    return object.value<TTreePtr>();
}

void TStringGrid::SetRowObject(int row, std::optional<TTreePtr> object)
{
    QTableWidgetItem *cell = item(row, 0);
    if (!cell) {
        // Clearing a row without a cell makes none; a new cell belongs to the grid once it is set.
        if (!object)
            return;
        cell = new QTableWidgetItem;
        setItem(row, 0, cell);
    }
    cell->setData(Qt::UserRole, object ? QVariant::fromValue(*object) : QVariant());
}

void BuildVirtualScopeSheet(TStringGrid *grid, const TCostDbOutline *outline, int nodeIndex, bool showProgress)
{
    const std::unique_ptr<TWaitForm> wait = gridWait(showProgress, "Building Virtual Scope Sheet");
    const TDBHeader *header = outline->Header();
    // With FixedRows 1, a Level1Count of 5 and only 3 children, the grid gets 6 rows: rows 1 to 3
    // hold child indexes, rows 4 and 5 hold -1. Children beyond the count get no row, and a root
    // without a header gives 0 rows.
    const int rows = nodeIndex == 1 ? (header ? header->Level1Count : 0) : outline->ChildCount(nodeIndex);
    grid->setRowCount(rows + grid->FixedRows);
    int child = outline->FirstChild(nodeIndex);
    for (int row = grid->FixedRows; row < grid->rowCount(); ++row) {
        QTableWidgetItem *cell = grid->item(row, 0);
        if (!cell) {
            cell = new QTableWidgetItem;
            grid->setItem(row, 0, cell);
        }
        cell->setText(QStringLiteral(" "));
        grid->SetRowObject(row, TTreePtr{child > 0 ? child : -1});
        if (child > 0)
            child = outline->NextSibling(child);
        if (wait)
            wait->SetProgress(row, grid->rowCount());
    }
}

void DestroyVirtualScopeSheet(TStringGrid *grid, bool showProgress)
{
    const std::unique_ptr<TWaitForm> wait = gridWait(showProgress, "Destroying Virtual Scope Sheet");
    for (int row = 0; row < grid->rowCount(); ++row) {
        grid->SetRowObject(row, std::nullopt);
        if (wait)
            wait->SetProgress(row, grid->rowCount());
    }
    grid->clearSelection();
    // currentColumn is -1 when no cell is current, so it is raised to 0.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, std::max(0, grid->currentColumn()));
}

// Entries are matched by key, not by name. From A, B, C, adding C gives C, A, B, and adding a new
// D gives D, A, B, so that C drops out.
void AddMRUClaim(const QString &claimName, int claimKey)
{
    if (claimKey == MRUClaims[0].ClaimKey)
        return;
    if (claimKey == MRUClaims[1].ClaimKey) {
        std::swap(MRUClaims[0], MRUClaims[1]);
        return;
    }
    if (claimKey == MRUClaims[2].ClaimKey) {
        const TMRUClaim third = MRUClaims[2];
        MRUClaims[2] = MRUClaims[1];
        MRUClaims[1] = MRUClaims[0];
        MRUClaims[0] = third;
        return;
    }
    MRUClaims[2] = MRUClaims[1];
    MRUClaims[1] = MRUClaims[0];
    MRUClaims[0] = TMRUClaim{claimName.left(kMRUClaimNameLength), claimKey};
}

void ClearMRUClaims()
{
    MRUClaims.fill(TMRUClaim{});
}

void SaveMRUClaims()
{
    // Entry i - 1 goes under number i, so the most recent claim is MRU1. Empty entries are written
    // too, with key -1, so that older stored values do not survive.
    for (int i = 3; i >= 1; --i) {
        const TMRUClaim &entry = MRUClaims[size_t(i - 1)];
        const QString n = QString::number(i);
        WriteUserPrefString(QStringLiteral("MRU") + n + QStringLiteral("Name"), entry.ClaimName);
        WriteUserPrefString(QStringLiteral("MRU") + n + QStringLiteral("Key"), QString::number(entry.ClaimKey));
    }
}

void RegisterEstimatingServices()
{
    // Starting from the services already registered keeps the members not set here.
    EstimatingServices services = GetEstimatingServices();
    services.addMRUClaim = &AddMRUClaim;
    services.setVideoPref = [](int value) { VideoPref = value; };
    services.resourceDllName = &GetResourceDllName;
    services.markedDbItems = &markedItems;
    SetEstimatingServices(services);
}
