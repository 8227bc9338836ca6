/*
 * Builds the handheld price tables from the installed databases through three independent actions,
 * one per button. The database conversion gathers every building and contents database into Rows,
 * adds units and location factors, and then writes the tables to SystemFolder. The GMT conversion
 * uses two other lists in Rows, which it empties before and after, and writes the GMT table before
 * it starts on the items. The third action copies a control file and fills in the default GMTs.
 * All three depend on DBRegistry or on the folders set in FormCreate, and the window changes the
 * registry's list flags while it is open.
 */
#include "handheld/ExportDBsToPDA.h"

#include "handheld/HandheldPriceTables.h"
#include "handheld/MainPDA.h"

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

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

// The name is the lookup key for GetDefaultGMTName. The folder text has to be upper case, because
// ConvertStandardGMTs compares it with an upper-cased path. A row without a control file key needs
// no fallback GMT either, as only Button1Click reads that column.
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
    // The pointers are borrowed from the registry, so they hold only as long as its lists stay
    // unchanged. Without a registry the result is empty and the callers' loops do nothing.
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

    // The flags have to be saved before the window is shown, because FillDatabaseList overwrites
    // them. The destructor puts these values back.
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
    // A folder that cannot be created only brings a warning, and the window still opens. The
    // closing "/" is cut off for the message but stays in the members, since file names are
    // appended to them directly.
    for (const QString &folder : {OutputFolder, SystemFolder})
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            warn(QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder.chopped(1))));
}

void TForm_ExportToPDA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps the focus where it is and the list from being refilled.
    if (!event->spontaneous()) {
        BB_Done->setFocus();
        FormShow();
    }
}

void TForm_ExportToPDA::FormShow()
{
    FillDatabaseList();
}

// The list is for information only: the conversion walks both registry lists itself, whatever is
// shown here. The flags are set before the names are fetched, and they keep their values when
// there is neither a current estimate nor a Contractor edition.
void TForm_ExportToPDA::FillDatabaseList()
{
    LB_DBNames->clear();
    if (!DBRegistry)
        return;
    if (EstimateTable && EstimateTable->active() && !EstimateTable->eof()) {
        const int kind = EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger();
        // Types 2 and 8 turn on the building databases and type 9 the contents databases. With
        // another type both flags end up false.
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
    // Starting from fresh rows keeps a second click from adding the same databases twice.
    Rows = HandheldPriceRows();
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
    // The selection must succeed first, because both folders passed to ReadUnitsAndFactors are
    // those of the selected database and GMT. If either step fails, the other tables are still
    // written and the user is told at the end.
    const bool withUnits = DBRegistry->Select(unitsDatabase, unitsGMT)
                           && ReadUnitsAndFactors(Rows, DBRegistry->GetDatabaseDir(), DBRegistry->GetGMTDir());
    // The units database was selected only for reading, so the user's selection is put back. An
    // empty old name means that nothing was selected, which ClearSelection restores.
    DBRegistry->Select(oldDatabase, oldGMT);
    if (oldDatabase.isEmpty())
        DBRegistry->ClearSelection();
    ProcessCodeBase(withUnits);
    CloseWaitAnim(busy);
    if (!withUnits)
        warn(QStringLiteral("The units of measure and the location factors come from the database \"%1\" with the GMT "
                             "\"%2\", which is not installed. CB_UOM and CB_LocF were not written.")
                 .arg(unitsDatabase, unitsGMT));
}

void TForm_ExportToPDA::ConvertDatabase(int index, int kind)
{
    // The list is fetched anew for each call, and an index outside it is ignored.
    const std::vector<TKVWDatabase *> list = databasesOf(kind);
    if (index < 0 || index >= int(list.size()))
        return;
    const TKVWDatabase &db = *list[size_t(index)];
    std::unique_ptr<TWaitForm> progress;
    // The progress window is created at the first progress report, so a database that reports none
    // shows no window. It is destroyed when this method returns, which gives each database its own
    // window and caption.
    ConvertDatabaseRows(Rows, db, kind, [&](int done, int total) {
        if (!progress) {
            progress = std::make_unique<TWaitForm>();
            progress->SetCaption((kind == 0 ? QStringLiteral("Converting Building database: ")
                                            : QStringLiteral("Converting Contents database: "))
                                 + db.Name);
            progress->SetMessage(DBRegistry->GetGMTName());
            progress->SetStep(5);
            progress->SetProgress(0, 100);
        }
        progress->SetProgress(done, total);
    });
}

bool TForm_ExportToPDA::ProcessCodeBase(bool withUnits)
{
    return WriteDatabaseTables(SystemFolder, Rows, withUnits);
}

// ---------------------------------------------------------------- the GMT conversion

void TForm_ExportToPDA::Btn_ConvertGMTsClick()
{
    const BusyCursor busy;
    Rows.GMTs.clear();
    Rows.GMTItems.clear();
    CollectAllGMTs();
    // This table needs only the rows of CollectAllGMTs, so it is written before the item data is
    // read. The items of both kinds are then gathered in one list and written once.
    ProcessGMTCodeBase();
    for (int kind = 0; kind < 2; ++kind)
        ConvertStandardGMTs(kind, int(databasesOf(kind).size()));
    ProcessGMTItemsCodeBase();
    Rows.GMTs.clear();
    Rows.GMTItems.clear();
}

void TForm_ExportToPDA::CollectAllGMTs()
{
    if (DBRegistry)
        Rows.GMTs = GMTsRows(*DBRegistry);
}

// For each standard database this looks for the installed GMT that bears its default name and lies
// in its folder, and reads the items of the first match. A standard database without a match in
// this kind is passed over silently.
void TForm_ExportToPDA::ConvertStandardGMTs(int kind, int databaseCount)
{
    const std::vector<TKVWDatabase *> list = databasesOf(kind);
    // The try block surrounds the whole loop, so an error ends the search for this kind. The
    // caller still goes on with the next kind and writes the items collected so far.
    try {
        for (const StandardPDADatabase &standard : StandardPDADatabases) {
            const QString gmtName = GetDefaultGMTName(QLatin1String(standard.name));
            // The database's own folder, as a whole name in the path.
            const QString folderPart = QLatin1Char('/') + QLatin1String(standard.folderText) + QLatin1Char('/');
            bool found = false;
            for (int i = 0; i < databaseCount && i < int(list.size()) && !found; ++i) {
                for (const auto &gmt : list[size_t(i)]->GMTs) {
                    // The slashes on both sides make the folder match as a whole name:
                    // "/data/db.1/x" becomes "/DATA/DB.1/X/" and contains "/DB.1/", while
                    // "/data/db.10/x" does not. The added final slash also lets a path match that
                    // ends in the folder itself.
                    if ((gmt->Path.toUpper() + QLatin1Char('/')).contains(folderPart) && gmt->Name == gmtName) {
                        ConvertGMTItems(DatabaseDBID(list[size_t(i)]->Path), gmt->Path);
                        // The break leaves only the loop over the GMTs; the flag is what stops the
                        // loop over the databases.
                        found = true;
                        break;
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const orv::Exception *>(&e);
        int status = 0;
        // The demangled name is allocated with malloc, hence std::free as the deleter. Only the
        // part after the last "::" is shown, so "orv::EConvertError" becomes "EConvertError"; if
        // demangling fails, the raw type name is used.
        const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                                &std::free);
        const QString className = status == 0 && name ? QString::fromLatin1(name.get()).section(QStringLiteral("::"), -1)
                                                      : QString::fromLatin1(typeid(e).name());
        orv::Messages().showMessage(className + QStringLiteral("\n\r")
                                    + (error ? error->message() : QString::fromLocal8Bit(e.what())));
    }
}

void TForm_ExportToPDA::ConvertGMTItems(int databaseId, const QString &gmtFolder)
{
    ReadGMTItems(Rows, databaseId, gmtFolder);
}

bool TForm_ExportToPDA::ProcessGMTCodeBase()
{
    return WriteHandheldTable(SystemFolder, GMTsTable(), Rows.GMTs, QStringLiteral("Codebase not initialized in ProcessGMTCodeBase"));
}

bool TForm_ExportToPDA::ProcessGMTItemsCodeBase()
{
    return WriteHandheldTable(SystemFolder, GMTItemsTable(), Rows.GMTItems,
                              QStringLiteral("Codebase not initialized in ProcessGMTItemsCodeBase"));
}

// ---------------------------------------------------------------- the control file

void TForm_ExportToPDA::Button1Click()
{
    const QString target = OutputFolder + QStringLiteral("Control.ini");
    // The copy comes first, since the entries below are written into the copied file and the
    // source keeps its content.
    CopyFileOrRaise(ResolvePath(DataRoot(), QStringLiteral("PDA/Binaries/Control.ini")), target);
    orv::IniFile ini(target);
    ini.writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), QStringLiteral("1"));
    // The keys are written in this order, whatever the order of the table. Key "1", for instance,
    // finds "ORVANE Personal Property" and gets its default GMT, or "2004 Price Guide" if
    // GetDefaultGMTName returns nothing. Rows without a key are skipped.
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
    RegisterHandheldTransferWindow();
    RegisterExchangeWindow(QStringLiteral("TForm_ExportToPDA"), [](QWidget *owner) {
        // The form lives on the stack for the length of the modal call, so its destructor has put
        // the registry's list flags back before the result is returned.
        TForm_ExportToPDA form(owner);
        orv::controls::ShowModal(form);
        return TExchangeWindowResult{};
    });
}
