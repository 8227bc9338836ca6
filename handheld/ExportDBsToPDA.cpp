#include "handheld/ExportDBsToPDA.h"

#include "handheld/HandheldPriceTables.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

const StandardPDADatabase StandardPDADatabases[8] = {
    {"ORVANE Commercial/Residential", "DB.0", "0", "Pellworth Book Company (PWB) July, 2004"},
    {"ORVANE ADJUSTER 4.1 Compatability", "DB.2", "2", "Pellworth Book Company (PWB) 1998"},
    {"Veltrum Commercial/Residential", "DB.3", nullptr, nullptr},
    {"Veltrum Commercial", "DB.8", nullptr, nullptr},
    {"ORVANE Mobile Home Database", "DB.4", "4", "ORVANE January, 2001"},
    {"ORVANE Commercial (Heavy)", "DB.5", "5", "Pellworth Book Company (PWB) July, 2004"},
    {"ORVANE Personal Property", "DB.1", "1", "2004 Price Guide"},
    {"ORVANE Manufactured Home/Mobile Home Database", "DB.6", "6", "ORVANE April, 2004"},
};

namespace {

// The database whose units and location factors the handheld gets, and the GMT it falls
// back on.
const char *const kUnitsDatabase = "Orvane Commercial/Residential";
const char *const kUnitsDefaultGMT = "Pellworth Book Company (PWB) January, 2001";

void warn(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK);
}

// The databases of the building list (kind 0) or of the contents list (kind 1).
std::vector<TKVWDatabase *> databasesOf(int kind)
{
    std::vector<TKVWDatabase *> list;
    if (!DBRegistry)
        return list;
    if (kind == 0)
        for (const auto &db : DBRegistry->BuildingList)
            list.push_back(db.get());
    else
        for (const auto &db : DBRegistry->ContentsList)
            list.push_back(db.get());
    return list;
}

} // namespace

TForm_ExportToPDA::TForm_ExportToPDA(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_ExportToPDA"));
    setWindowTitle(QStringLiteral("Export DB's to PDA DB format"));
    Label1 = new QLabel(QStringLiteral("List of Databases to convert to PDA format."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LB_DBNames = new QListWidget(this);
    LB_DBNames->setObjectName(QStringLiteral("LB_DBNames"));
    LB_DBNames->setSelectionMode(QAbstractItemView::NoSelection);
    Btn_ConvertDB = new QPushButton(QStringLiteral("Convert DB's for PDA"), this);
    Btn_ConvertDB->setObjectName(QStringLiteral("Btn_ConvertDB"));
    Btn_ConvertGMTs = new QPushButton(QStringLiteral("Convert GMT's for PDA"), this);
    Btn_ConvertGMTs->setObjectName(QStringLiteral("Btn_ConvertGMTs"));
    Button1 = new QPushButton(QStringLiteral("Update Control.ini"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BB_Done = new QPushButton(QStringLiteral("Done"), this);
    BB_Done->setObjectName(QStringLiteral("BB_Done"));
    BB_Done->setToolTip(QStringLiteral("Close Form and Exit"));
    BB_Help = new QPushButton(QStringLiteral("Help"), this);
    BB_Help->setObjectName(QStringLiteral("BB_Help"));
    BB_Help->setToolTip(QStringLiteral("Help"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LB_DBNames);
    auto *convert = new QHBoxLayout;
    convert->addWidget(Btn_ConvertDB);
    convert->addWidget(Btn_ConvertGMTs);
    convert->addWidget(Button1);
    layout->addLayout(convert);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BB_Done);
    buttons->addWidget(BB_Help);
    layout->addLayout(buttons);
    ResizeScaled(this, 460, 320);

    connect(Btn_ConvertDB, &QPushButton::clicked, this, &TForm_ExportToPDA::Btn_ConvertDBClick);
    connect(Btn_ConvertGMTs, &QPushButton::clicked, this, &TForm_ExportToPDA::Btn_ConvertGMTsClick);
    connect(Button1, &QPushButton::clicked, this, &TForm_ExportToPDA::Button1Click);
    connect(BB_Done, &QPushButton::clicked, this, &TForm_ExportToPDA::BB_DoneClick);
    BB_Done->setFocus();

    if (DBRegistry) {
        m_showBuilding = DBRegistry->ShowBuilding;
        m_showContents = DBRegistry->ShowContents;
    }
    FormCreate();
}

TForm_ExportToPDA::~TForm_ExportToPDA()
{
    if (DBRegistry) {
        DBRegistry->ShowBuilding = m_showBuilding;
        DBRegistry->ShowContents = m_showContents;
    }
}

void TForm_ExportToPDA::FormCreate()
{
    const QString root = DataRoot();
    OutputFolder = ResolvePath(root, QStringLiteral("NewPDAData")) + QLatin1Char('/');
    SystemFolder = ResolvePath(root, QStringLiteral("NewPDAData/PDASystem")) + QLatin1Char('/');
    for (const QString &folder : {OutputFolder, SystemFolder})
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            warn(QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder.chopped(1))));
}

void TForm_ExportToPDA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_ExportToPDA::FormShow()
{
    FillDatabaseList();
}

void TForm_ExportToPDA::FillDatabaseList()
{
    LB_DBNames->clear();
    if (!DBRegistry)
        return;
    if (EstimateTable && EstimateTable->active() && !EstimateTable->eof()) {
        const int kind = EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger();
        DBRegistry->ShowBuilding = kind == 2 || kind == 8;
        DBRegistry->ShowContents = kind == 9;
    } else if (CurrentEdition() == Edition::Contractor) {
        DBRegistry->ShowBuilding = false;
        DBRegistry->ShowContents = true;
    }
    QStringList names;
    DBRegistry->GetDatabaseNames(names);
    LB_DBNames->addItems(names);
}

// ---------------------------------------------------------------- the database conversion

void TForm_ExportToPDA::Btn_ConvertDBClick()
{
    ConvertDatabases();
}

void TForm_ExportToPDA::ConvertDatabases()
{
    DBNames.clear();
    Categories.clear();
    Scopes.clear();
    Trades.clear();
    SubTrades.clear();
    Items.clear();
    CatID = 1;
    RepID = 1;
    if (!DBRegistry)
        return;
    for (int kind = 0; kind < 2; ++kind) {
        const int count = int(databasesOf(kind).size());
        for (int i = 0; i < count; ++i)
            ConvertDatabase(i, kind);
    }

    TForm_WaitAnim *busy = ShowWaitAnim(QStringLiteral("Writing the converted databases to disk"), aviCopyFiles);
    const QString oldDatabase = DBRegistry->GetDatabaseName();
    const QString oldGMT = DBRegistry->GetGMTName();
    const QString unitsDatabase = QLatin1String(kUnitsDatabase);
    QString unitsGMT = GetDefaultGMTName(unitsDatabase);
    if (unitsGMT.isEmpty())
        unitsGMT = QLatin1String(kUnitsDefaultGMT);
    HandheldRows uomRows, locFRows;
    bool standardTables = DBRegistry->Select(unitsDatabase, unitsGMT);
    if (standardTables) {
        const QString databaseDir = DBRegistry->GetDatabaseDir();
        const QString gmtDir = DBRegistry->GetGMTDir();
        orv::db::Table uom(databaseDir, QStringLiteral("UOM.db"));
        const bool fiveDigit = orv::db::tableExists(gmtDir, QStringLiteral("locfacs5.db"));
        orv::db::Table locfacs(gmtDir, fiveDigit ? QStringLiteral("locfacs5.db") : QStringLiteral("locfacs.db"));
        standardTables = !SafeOpen(&uom, 999) && !SafeOpen(&locfacs, 999);
        if (standardTables) {
            int unique = 0;
            for (uom.first(); !uom.eof(); uom.next())
                uomRows.push_back({++unique, uom.fieldByName(QStringLiteral("Code"))->asInteger(),
                                   uom.fieldByName(QStringLiteral("Label"))->asString(),
                                   uom.fieldByName(QStringLiteral("Name"))->asString(),
                                   uom.fieldByName(QStringLiteral("ShowUser"))->asBoolean() ? QStringLiteral("Y")
                                                                                            : QStringLiteral("N")});
            const auto f = [&](const char *name) { return locfacs.fieldByName(QLatin1String(name)); };
            for (locfacs.first(); !locfacs.eof(); locfacs.next())
                locFRows.push_back({f("UniqueTransaction")->asInteger(), f("City")->asString(), f("StateAbb")->asString(),
                                    f("Zip")->asString(), f("Average")->asFloat(), f("Labor")->asFloat(),
                                    f("Material")->asFloat(), f("Equipment")->asFloat()});
        }
        SafeClose(&uom, 999);
        SafeClose(&locfacs, 999);
    }
    DBRegistry->Select(oldDatabase, oldGMT);
    if (oldDatabase.isEmpty())
        DBRegistry->ClearSelection();
    ProcessCodeBase(uomRows, locFRows, standardTables);
    CloseWaitAnim(busy);
    if (!standardTables)
        warn(QStringLiteral("The units of measure and the location factors come from the database \"%1\" with the GMT "
                             "\"%2\", which is not installed. CB_UOM and CB_LocF were not written.")
                 .arg(unitsDatabase, unitsGMT));
}

void TForm_ExportToPDA::ConvertDatabase(int index, int kind)
{
    const std::vector<TKVWDatabase *> list = databasesOf(kind);
    if (index < 0 || index >= int(list.size()))
        return;
    const TKVWDatabase &db = *list[size_t(index)];
    const int dbId = DatabaseDBID(db.Path);
    DBNames.push_back({db.Name, dbId, kind});

    orv::db::Table repairs(db.Path, QStringLiteral("REPS.DB"));
    if (SafeOpen(&repairs, 999))
        return;
    TWaitForm progress;
    progress.SetCaption((kind == 0 ? QStringLiteral("Converting Building database: ")
                                   : QStringLiteral("Converting Contents database: "))
                        + db.Name);
    progress.SetMessage(DBRegistry->GetGMTName());
    progress.SetStep(5);
    progress.SetProgress(0, 100);

    orv::db::Field *level = repairs.fieldByName(QStringLiteral("Level"));
    orv::db::Field *parent = repairs.fieldByName(QStringLiteral("Parent"));
    orv::db::Field *scopes = repairs.fieldByName(QStringLiteral("Scopes"));
    orv::db::Field *unique = repairs.fieldByName(QStringLiteral("Unique"));
    orv::db::Field *name = repairs.fieldByName(QStringLiteral("Name"));
    orv::db::Field *uom = repairs.fieldByName(QStringLiteral("UOM"));
    orv::db::Field *floodId = repairs.fieldByName(QStringLiteral("FloodID"));
    orv::db::Field *options = repairs.fieldByName(QStringLiteral("Options"));
    const auto isCategory = [&] { return level->asInteger() == 1 && parent->asInteger() == 0 && scopes->asInteger() == 0; };
    // The item rows of the category from the current row on, up to the next category.
    const auto convertCategoryItems = [&] {
        while (!repairs.eof()) {
            const int s = scopes->asInteger();
            const int p = parent->asInteger();
            if ((s != 0 && p >= 0) || (s >= 0 && p != 0)) {
                Items.push_back({dbId, CatID, RepID++, unique->asInteger(), level->asInteger(), name->asString(), p,
                                 uom->asInteger(), s, floodId->asInteger(), options->asInteger()});
            } else if (isCategory()) {
                return;
            }
            repairs.next();
        }
    };
    const int count = repairs.recordCount();
    int seen = 0;
    repairs.first();
    while (!repairs.eof()) {
        if (!isCategory()) {
            repairs.next();
            ++seen;
            continue;
        }
        Categories.push_back({dbId, CatID, name->asString(), unique->asInteger()});
        repairs.next();
        convertCategoryItems();
        seen = repairs.eof() ? count : repairs.recNo();
        progress.SetProgress(seen, count);
        if (repairs.eof())
            break;
        ++CatID;
    }

    const auto readAll = [&](const char *table, auto row) {
        orv::db::Table t(db.Path, QLatin1String(table));
        if (SafeOpen(&t, 999))
            return;
        for (t.first(); !t.eof(); t.next())
            row(t);
        SafeClose(&t, 999);
    };
    readAll("Scopes.DB", [&](orv::db::Table &t) {
        Scopes.push_back({dbId, t.fieldByName(QStringLiteral("ScopeIndex"))->asInteger(),
                          t.fieldByName(QStringLiteral("Description"))->asString(),
                          t.fieldByName(QStringLiteral("Screen"))->asString()});
    });
    readAll("Trades.DB", [&](orv::db::Table &t) {
        Trades.push_back({dbId, t.fieldByName(QStringLiteral("Trade"))->asInteger(), t.fieldByName(QStringLiteral("Name"))->asString()});
    });
    readAll("SubTrade.DB", [&](orv::db::Table &t) {
        SubTrades.push_back({dbId, t.fieldByName(QStringLiteral("Trade"))->asInteger(),
                             t.fieldByName(QStringLiteral("SubTrade"))->asInteger(),
                             t.fieldByName(QStringLiteral("Name"))->asString()});
    });
    SafeClose(&repairs, 999);
}

bool TForm_ExportToPDA::ProcessCodeBase(const HandheldRows &uomRows, const HandheldRows &locFRows, bool standardTables)
{
    const QString warning = QStringLiteral("Codebase not initialized in ProcessCodeBase");
    HandheldRows names = DBNames;
    for (std::vector<QVariant> &row : names)
        row[2] = row[2].toInt() + 1;
    const std::pair<const HandheldTableLayout *, const HandheldRows *> tables[] = {
        {&DBNamesTable(), &names}, {&CatTable(), &Categories},      {&ScopesTable(), &Scopes},
        {&TradesTable(), &Trades}, {&SubTradesTable(), &SubTrades}, {&RepsTable(), &Items},
        {&UOMTable(), &uomRows},   {&LocFTable(), &locFRows},
    };
    for (const auto &[layout, rows] : tables) {
        if (!standardTables && (layout == &UOMTable() || layout == &LocFTable()))
            continue;
        if (!WriteHandheldTable(SystemFolder, *layout, *rows, warning))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the GMT conversion

void TForm_ExportToPDA::Btn_ConvertGMTsClick()
{
    const BusyCursor busy;
    GMTs.clear();
    GMTItems.clear();
    CollectAllGMTs();
    ProcessGMTCodeBase();
    for (int kind = 0; kind < 2; ++kind)
        ConvertStandardGMTs(kind, int(databasesOf(kind).size()));
    ProcessGMTItemsCodeBase();
    GMTs.clear();
    GMTItems.clear();
}

void TForm_ExportToPDA::CollectAllGMTs()
{
    if (DBRegistry)
        GMTs = GMTsRows(*DBRegistry);
}

void TForm_ExportToPDA::ConvertStandardGMTs(int kind, int databaseCount)
{
    const std::vector<TKVWDatabase *> list = databasesOf(kind);
    try {
        for (const StandardPDADatabase &standard : StandardPDADatabases) {
            const QString gmtName = GetDefaultGMTName(QLatin1String(standard.name));
            // The database's own folder, as a whole name in the path.
            const QString folderPart = QLatin1Char('/') + QLatin1String(standard.folderText) + QLatin1Char('/');
            bool found = false;
            for (int i = 0; i < databaseCount && i < int(list.size()) && !found; ++i) {
                for (const auto &gmt : list[size_t(i)]->GMTs) {
                    if ((gmt->Path.toUpper() + QLatin1Char('/')).contains(folderPart) && gmt->Name == gmtName) {
                        ConvertGMTItems(DatabaseDBID(list[size_t(i)]->Path), gmt->Path);
                        found = true;
                        break;
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const orv::Exception *>(&e);
        orv::Messages().showMessage(QString::fromLatin1(typeid(e).name()) + QStringLiteral("\n\r")
                                    + (error ? error->message() : QString::fromLocal8Bit(e.what())));
    }
}

void TForm_ExportToPDA::ConvertGMTItems(int databaseId, const QString &gmtFolder)
{
    try {
        orv::db::Table items(gmtFolder, QStringLiteral("Items.db"));
        items.setFiltered(false);
        if (SafeOpen(&items, 999))
            return;
        const SafeCloseScope closer(&items);
        const auto f = [&](const char *name) { return items.fieldByName(QLatin1String(name)); };
        orv::db::Field *unique = f("Unique"), *scope = f("Scope"), *trade = f("Trade"), *subtrade = f("Subtrade"),
                       *waste = f("Waste"), *floodId = f("FloodID");
        for (items.first(); !items.eof(); items.next())
            GMTItems.push_back({databaseId, unique->asInteger(), scope->asInteger(), trade->asInteger(),
                                subtrade->asInteger(), waste->asFloat(), floodId->asInteger()});
    } catch (const std::exception &) {
        // A GMT whose items cannot be read adds none.
    }
}

bool TForm_ExportToPDA::ProcessGMTCodeBase()
{
    return WriteHandheldTable(SystemFolder, GMTsTable(), GMTs, QStringLiteral("Codebase not initialized in ProcessGMTCodeBase"));
}

bool TForm_ExportToPDA::ProcessGMTItemsCodeBase()
{
    return WriteHandheldTable(SystemFolder, GMTItemsTable(), GMTItems,
                              QStringLiteral("Codebase not initialized in ProcessGMTItemsCodeBase"));
}

// ---------------------------------------------------------------- the control file

void TForm_ExportToPDA::Button1Click()
{
    const QString target = OutputFolder + QStringLiteral("Control.ini");
    CopyFileOrRaise(ResolvePath(DataRoot(), QStringLiteral("PDA/Binaries/Control.ini")), target);
    orv::IniFile ini(target);
    ini.writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), QStringLiteral("1"));
    for (const char *key : {"0", "1", "2", "4", "5", "6"}) {
        for (const StandardPDADatabase &standard : StandardPDADatabases) {
            if (!standard.gmtDefaultsKey || qstrcmp(standard.gmtDefaultsKey, key) != 0)
                continue;
            QString gmt = GetDefaultGMTName(QLatin1String(standard.name));
            if (gmt.isEmpty())
                gmt = QLatin1String(standard.defaultGMT);
            ini.writeString(QStringLiteral("GMT Defaults"), QLatin1String(key), gmt);
        }
    }
}

void TForm_ExportToPDA::BB_DoneClick()
{
    accept();
}

void RegisterHandheldScreens()
{
    RegisterExchangeWindow(QStringLiteral("TForm_ExportToPDA"), [](QWidget *owner) {
        TForm_ExportToPDA form(owner);
        orv::controls::ShowModal(form);
        return TExchangeWindowResult{};
    });
}
