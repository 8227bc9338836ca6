#include "foundation/SystemUpdate.h"

#include "foundation/DataRoot.h"
#include "foundation/DatabaseCheck.h"
#include "foundation/ParadoxTables.h"
#include "foundation/Restructure.h"
#include "foundation/Schemas.h"
#include "foundation/UpdateFieldLists.h"
#include "foundation/UpdateFixups.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Query.h"
#include "platform/db/ScratchFolder.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace {

std::function<void(const QString &)> &logViewer()
{
    static std::function<void(const QString &)> v;
    return v;
}

QString join(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// "Fields ( A B C)": the fields of a list, as the log names them.
QString fieldsText(const TableUpdate &update)
{
    QString text = QStringLiteral("Fields (");
    for (const TMyFieldType &f : update.addedFields)
        text += QLatin1Char(' ') + QLatin1String(f.name);
    return text + QLatin1Char(')');
}

const TableUpdate &updateOf(SchemaGroup group, const char *tableName)
{
    const TableUpdate *u = findTableUpdate(group, QLatin1String(tableName));
    Q_ASSERT(u);
    return *u;
}

// Gives `def` the layout of `update`: the fields named dropped (with `drop`), the added
// fields appended, and the widening made (with `widen`). False when it has that layout.
bool updatedLayout(orv::db::TableDef &def, const TableUpdate &update, bool drop, bool widen)
{
    bool changed = false;
    for (const char *dropped : drop ? update.droppedFields : std::span<const char *const>{}) {
        const int at = def.fieldIndex(QLatin1String(dropped));
        if (at < 0)
            continue;
        const QString field = def.fields[at].name;
        def.fields.removeAt(at);
        def.indexes.removeIf([&](const orv::db::IndexDef &index) { return index.fields.contains(field, Qt::CaseInsensitive); });
        changed = true;
    }
    for (const TMyFieldType &f : update.addedFields) {
        const QString name = QLatin1String(f.name);
        if (def.fieldIndex(name) >= 0)
            continue;
        orv::db::FieldDef added;
        added.name = name;
        added.type = f.type;
        added.size = f.size;
        def.fields.append(added);
        changed = true;
    }
    if (widen && update.widening) {
        const int at = def.fieldIndex(QLatin1String(update.widening->name));
        if (at >= 0 && def.fields[at].size < update.widening->size) {
            def.fields[at].size = update.widening->size;
            changed = true;
        }
    }
    return changed;
}

// The statements a step runs on the rows of a table in the same change as its new layout.
using SameFileSteps = std::function<void(orv::db::TableFileChange &)>;

// Gives the table of `update` in `folder` its new layout (see updatedLayout) and runs
// `steps` on its rows, all in one change of its file: one transaction, synced once. A
// table already in that layout is not locked. False, having changed nothing, when the
// table is missing or the layout change fails: the steps then run one by one and log
// what fails as they always have. A failure of `steps` (or of the commit) leaves the
// file as it was and passes to the caller.
bool restructureInOnePass(const QString &folder, const TableUpdate &update, bool drop, bool widen,
                          const SameFileSteps &steps = {})
{
    const QString name = QLatin1String(update.fileName);
    std::optional<orv::db::TableFileChange> change;
    try {
        if (!orv::db::tableExists(folder, name))
            return false;
        orv::db::TableDef def = orv::db::tableDefinition(folder, name);
        const bool changed = updatedLayout(def, update, drop, widen);
        if (!changed && !steps)
            return true;
        change.emplace(folder, name, changed);
        def = change->definition();
        if (updatedLayout(def, update, drop, widen))
            change->restructure(def);
    } catch (const std::exception &) {
        return false;
    }
    if (steps)
        steps(*change);
    change->commit();
    return true;
}

// The claim folders of a data root, in the order the walk takes them: the Inbox, the
// Trash, then every drawer's claims. Plain files of such names come too.
QStringList claimFolders(const QString &root)
{
    const auto entries = [](const QString &folder, const QString &mask) {
        QStringList out;
        const QDir dir(folder);
        for (const QString &name :
             dir.entryList({mask}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted))
            out << dir.filePath(name);
        return out;
    };
    QStringList out = entries(ResolvePath(root, QStringLiteral("Inbox")), QStringLiteral("*.kvw"));
    out += entries(ResolvePath(root, QStringLiteral("Trash")), QStringLiteral("*.kvw"));
    for (const QString &drawer : entries(ResolvePath(root, QStringLiteral("KVWUser")), QStringLiteral("*.kvd")))
        out += entries(drawer, QStringLiteral("*.kvw"));
    return out;
}

// The tables of a claim folder that the update changes, as copies in a hidden folder of
// its own ("stage"), and the folder's own tables held from before the copies are made
// until the changed copies have replaced them (as one unit): by their exclusive open
// locks, so that no dataset opens them, and by a write transaction on each, so that no
// statement writes them either. Another workstation's change is refused meanwhile (a
// statement that waited writes to no replaced file: the engine refuses writes to a file
// that has moved), never lost. A stage that a kill left is thrown away by the next run;
// nothing else reads it.
class StagedTables {
public:
    // Holds and copies each table of `copied` that the folder has, and holds each of
    // `replaced` (tables that the steps make anew in the stage). Throws, having changed
    // nothing, when a table is busy or cannot be copied.
    StagedTables(const QString &folder, const QStringList &copied, const QStringList &replaced)
        : m_folder(folder), m_stage(join(folder, QStringLiteral(".updating")))
    {
        QDir(m_stage).removeRecursively();
        if (!QDir().mkpath(m_stage))
            throw orv::EFileError(QStringLiteral("Cannot make the folder %1").arg(m_stage));
        m_scratch.emplace(m_stage);
        try {
            for (const QString &name : copied + replaced) {
                if (!orv::db::tableExists(folder, name))
                    continue;
                const QString path = orv::db::tablePath(folder, name);
                const QString file = QFileInfo(path).fileName();
                // Taking the file rolls back a change that a kill cut short, before its
                // bytes are copied.
                m_holds.push_back(std::make_unique<orv::db::TableFileHold>(folder, file));
                m_held << file;
                if (!copied.contains(name))
                    continue;
                orv::db::copyFileUnsynced(path, join(m_stage, file));
                m_copied << file;
            }
        } catch (...) {
            drop();
            throw;
        }
    }
    ~StagedTables() { drop(); }
    StagedTables(const StagedTables &) = delete;
    StagedTables &operator=(const StagedTables &) = delete;

    const QString &path() const { return m_stage; }
    // How the stage is named in texts, and the folder's name for it.
    QList<std::pair<QString, QString>> loggedAs() const
    {
        QList<std::pair<QString, QString>> out{{m_stage, m_folder}};
        const QString real = QFileInfo(m_stage).canonicalFilePath();
        if (!real.isEmpty() && real != m_stage)
            out.append({real, QFileInfo(m_folder).canonicalFilePath()});
        return out;
    }

    // The copies that the steps changed, and the files they made, replace the folder's
    // (one forced write for each, and four for the unit); the locks then go.
    void putInPlace()
    {
        m_scratch.reset();
        QStringList changed;
        const QDir stage(m_stage);
        for (const QString &file : stage.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (!m_copied.contains(file) || !sameBytes(stage.filePath(file), join(m_folder, file)))
                changed << file;
        if (!changed.isEmpty())
            orv::db::replaceFilesFrom(m_folder, m_stage, changed, m_held);
        drop();
    }

private:
    static bool sameBytes(const QString &a, const QString &b)
    {
        QFile x(a), y(b);
        if (x.size() != y.size() || !x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
            return false;
        while (!x.atEnd()) {
            const QByteArray bytes = x.read(1 << 16);
            if (bytes != y.read(1 << 16))
                return false;
        }
        return y.atEnd();
    }

    void drop()
    {
        m_scratch.reset();
        QDir(m_stage).removeRecursively();
        m_holds.clear();
    }

    QString m_folder, m_stage;
    std::optional<orv::db::ScratchFolder> m_scratch;
    std::vector<std::unique_ptr<orv::db::TableFileHold>> m_holds;
    QStringList m_held;   // the folder's tables held, by their file names there
    QStringList m_copied; // those of them copied into the stage
};

// Runs one entry point in the window: a fresh log, the work, then the log shown when
// anything was logged. The window is freed also when the work raises.
template <typename Work> void runInWindow(const QString &folder, Work &&work)
{
    TForm_Update form;
    form.StartLog(folder);
    form.MayClose = false;
    form.show();
    QCoreApplication::processEvents();
    work(form);
    form.MayClose = true;
    form.hide();
    form.ShowLogIfAny();
}

// The file whose presence asks for an update at the next start.
QString forceFile(const QString &root)
{
    return ResolvePath(root, QStringLiteral("Updates/force.txt"));
}

} // namespace

bool IsSystemUpdateNeeded(const QString &dataRoot)
{
    try {
        orv::db::Query q(ResolvePath(dataRoot, QStringLiteral("Empty")), QStringLiteral("SELECT DTIDiff FROM Estimate"));
        q.open();
        q.close();
    } catch (...) {
        return true;
    }
    return QFile::exists(forceFile(dataRoot));
}

QString FailureMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const orv::Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

void SetUpdateLogViewer(std::function<void(const QString &logPath)> viewer)
{
    logViewer() = std::move(viewer);
}

// ---------------------------------------------------------------- the window

TForm_Update::TForm_Update(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form_Update"));
    setWindowTitle(QStringLiteral("Updating System Files"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Update / Validation in progress.  Please wait.."), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    // The moving bar stands for the copy-files animation.
    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("Animate1"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setAutoFillBackground(true);
    m_status->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: green; }"));
    layout->addWidget(m_status);
    ResizeScaled(this, 420, 130);
}

TForm_Update::~TForm_Update() = default;

void TForm_Update::closeEvent(QCloseEvent *event)
{
    if (MayClose)
        event->accept();
    else
        event->ignore();
}

void TForm_Update::reject()
{
    if (MayClose)
        QDialog::reject();
}

void TForm_Update::StartLog(const QString &folder)
{
    LogPath = join(folder, QStringLiteral("errorlog.txt"));
    NothingLogged = true;
    QFile::remove(LogPath);
    QFile file(LogPath);
    if (file.open(QIODevice::WriteOnly))
        file.close();
}

void TForm_Update::record(const LogEntry &e)
{
    if (e.error && !isVisible())
        show();
    NothingLogged = false;
    QString entry;
    entry += QStringLiteral("( %1 , %2 )").arg(EntryNumber).arg(FolderNumber) + QString(46, QLatin1Char('-'))
             + QLatin1String("\r\n");
    entry += QStringLiteral("   Error       :\t") + e.title + QLatin1String("\r\n");
    entry += QStringLiteral("   E.Message   :\t") + e.message + QLatin1String("\r\n");
    entry += QStringLiteral("   File Name   :\t") + e.fileName + QLatin1String("\r\n");
    entry += QStringLiteral("   Date - Time :\t") + e.when.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" - ")
             + e.when.toString(QStringLiteral("h:mm:ss AP")) + QLatin1String("\r\n");
    entry += QStringLiteral("   DBCount     :\t") + QString::number(e.openTables) + QLatin1String("\r\n");
    entry += QString(57, QLatin1Char('-')) + QLatin1String("\r\n\r\n");
    QFile file(LogPath);
    if (file.open(QIODevice::Append))
        file.write(entry.toLatin1());
    ++EntryNumber;
    if (e.error)
        QCoreApplication::processEvents();
}

void TForm_Update::SetStatus(const QString &text)
{
    m_status->setText(text);
    QCoreApplication::processEvents();
}

QString TForm_Update::Status() const
{
    return m_status->text();
}

void TForm_Update::ShowLogIfAny() const
{
    if (NothingLogged || QFileInfo(LogPath).size() <= 0)
        return;
    if (logViewer())
        logViewer()(LogPath);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(LogPath));
}

// ---------------------------------------------------------------- the steps

UpdateSteps::UpdateSteps() = default;
UpdateSteps::~UpdateSteps() = default;

UpdateSteps::LogEntry UpdateSteps::entry(bool error, const QString &title, const QString &message,
                                         const QString &fileName) const
{
    const auto named = [&](QString text) {
        for (const auto &[stage, folder] : std::as_const(m_loggedAs))
            text.replace(stage, folder);
        return text;
    };
    return {error, named(title), named(message), named(fileName), QDateTime::currentDateTime(),
            orv::db::openTableFileCount()};
}

void UpdateSteps::LogError(const QString &title, const QString &message, const QString &fileName)
{
    FolderOK = false;
    record(entry(true, title, message, fileName));
}

void UpdateSteps::LogNote(const QString &title, const QString &message, const QString &fileName)
{
    record(entry(false, title, message, fileName));
}

bool UpdateSteps::TakeInParadoxTables(const QString &folder, SchemaGroup group)
{
    try {
        for (const orv::paradox::TakenIn &taken : ::TakeInParadoxTables(folder, group))
            LogNote(QStringLiteral("Paradox table converted"), orv::paradox::takenInText(taken), join(folder, taken.table));
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Paradox table not converted"), FailureMessage(e), folder);
        return false;
    }
    return true;
}

void UpdateSteps::AddFields(const QString &folder, const TableUpdate &update)
{
    const QString name = QLatin1String(update.fileName);
    if (!orv::db::tableExists(folder, name))
        return;
    const QString title = QStringLiteral("Error While Adding new item to Database (DBAddField)");
    // A table that has every field is not opened at all (most tables on a second run), and
    // one that lacks some is changed without being opened as a dataset around it.
    if (restructureInOnePass(folder, update, false, false))
        return;
    orv::db::Table table(folder, name);
    table.setExclusive(true);
    try {
        table.open();
    } catch (const std::exception &) {
        LogError(title, fieldsText(update), join(folder, name));
        return;
    }
    try {
        RestructureAddFields(table, update.addedFields);
    } catch (const std::exception &e) {
        LogError(title, fieldsText(update) + QLatin1String("\r\n") + FailureMessage(e), join(folder, name));
    }
    orv::IgnoringFailures([&] { table.close(); });
}

void UpdateSteps::widenField(const QString &folder, const TableUpdate &update)
{
    const QString name = QLatin1String(update.fileName);
    const QString fieldName = QLatin1String(update.widening->name);
    orv::db::Table table(folder, name);
    table.setExclusive(true);
    table.open();
    try {
        const orv::db::Field *field = table.findField(fieldName);
        if (field && field->size() < update.widening->size)
            RestructureChangeField(table, field, TMyFieldType{"", orv::db::FieldType::Unknown, update.widening->size});
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Error While Changing item to Database (DBChangeField)"),
                 QStringLiteral("Fields ( ") + fieldName + QStringLiteral(" )\r\n") + FailureMessage(e), join(folder, name));
    }
    orv::IgnoringFailures([&] { table.close(); });
}

void UpdateSteps::copyTemplateFiles(const QString &tableName, const QString &folder, const QString &templateBase)
{
    const QString source = ResolvePath(templateBase, QStringLiteral("Empty"));
    try {
        for (const QString &file : orv::db::filesByMask(source, tableName + QStringLiteral(".*"))) {
            const QString from = join(source, file);
            const QString to = join(folder, file);
            QFile::remove(to);
            if (!QFile::copy(from, to))
                throw orv::EFileError(QStringLiteral("Error Copying File: ") + from);
        }
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Failed to update %1.DB ").arg(tableName), FailureMessage(e),
                 join(folder, tableName + QStringLiteral(".db")));
    }
}

void UpdateSteps::claimsTableStep(const QString &folder, bool claimFolder)
{
    const TableUpdate &claims = updateOf(claimFolder ? SchemaGroup::Claim : SchemaGroup::Root, "Claims.db");
    // The fields that are no longer used go in the same change as the new ones, and the
    // versions are reset in it too.
    if (FolderOK) {
        try {
            if (restructureInOnePass(folder, claims, true, false,
                                     [](orv::db::TableFileChange &change) { ResetClaimsVersion(change); }))
                return;
        } catch (const std::exception &e) {
            LogError(ResetClaimsVersionFailure(), FailureMessage(e), join(folder, QLatin1String(claims.fileName)));
            return;
        }
    }
    // The fields that are no longer used go in one change; failures are of no concern.
    if (FolderOK) {
        orv::IgnoringFailures([&] {
            QStringList dropped;
            for (const char *name : claims.droppedFields)
                dropped << QLatin1String(name);
            orv::db::Table table(folder, QLatin1String(claims.fileName));
            table.setExclusive(true);
            table.open();
            RestructureDropFields(table, dropped);
            table.close();
        });
    }
    if (FolderOK)
        AddFields(folder, claims);
    if (FolderOK)
        ResetClaimsVersion(*this, folder);
}

void UpdateSteps::printGroupIndexes(const QString &folder)
{
    const QString name = QStringLiteral("PGT.db");
    try {
        orv::db::TableDef def = orv::db::tableDefinition(folder, name);
        bool changed = false;
        if (!def.primaryIndex() && def.fieldIndex(QStringLiteral("PGTID")) >= 0) {
            orv::db::IndexDef primary;
            primary.fields = {QStringLiteral("PGTID")};
            primary.primary = primary.unique = true;
            def.indexes.prepend(primary);
            changed = true;
        }
        if (!def.index(QStringLiteral("DescrIndex")) && def.fieldIndex(QStringLiteral("Description")) >= 0) {
            orv::db::IndexDef descr;
            descr.name = QStringLiteral("DescrIndex");
            descr.fields = {QStringLiteral("Description")};
            descr.caseInsensitive = true;
            def.indexes.append(descr);
            changed = true;
        }
        if (changed)
            orv::db::restructureTable(folder, name, def);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Failed Updating GPrint Tables"), FailureMessage(e), join(folder, name));
    }
}

void UpdateSteps::UpdateClaimFolder(const QString &label, const QString &folder, const QString &templateBase,
                                    bool masterCopy)
{
    // Tables of an older installation come in before anything reads them.
    if (!TakeInParadoxTables(folder, SchemaGroup::Claim))
        return;
    const QString addFieldTitle = QStringLiteral("Error While Adding new item to Database (DBAddField)");
    // A replacement of the folder's tables that a kill cut short is completed first.
    try {
        orv::db::finishFileReplacement(folder);
    } catch (const std::exception &e) {
        LogError(addFieldTitle, FailureMessage(e), folder);
        return;
    }
    // The folder is listed once for the many look-ups of its tables below, and each of its
    // files is opened and its layout read once for the many steps on it.
    orv::db::FolderListingScope listing;
    orv::db::KeepTableFilesOpen keepOpen;

    // A folder whose tables someone else holds open is left as it is, not half-updated.
    for (const TableUpdate &u : tableUpdates(SchemaGroup::Claim)) {
        if (!orv::db::tableExists(folder, QLatin1String(u.fileName)))
            continue;
        if (orv::db::NetLocks::instance().tableInUse(orv::db::tablePath(folder, QLatin1String(u.fileName)))) {
            LogError(addFieldTitle, fieldsText(u), join(folder, QLatin1String(u.fileName)));
            return;
        }
    }

    // The steps change copies of the tables, which then replace the folder's changed
    // tables as one unit: a few forced writes for the folder instead of several for each
    // table, and a kill leaves every table as it was or as the update made it.
    const bool hadMaster = orv::db::tableExists(folder, QStringLiteral("Master.db")),
               hadSubEst = orv::db::tableExists(folder, QStringLiteral("SubEst.db"));
    QStringList copied{QStringLiteral("MTInv.db"), QStringLiteral("MTTS.db")};
    for (const TableUpdate &u : tableUpdates(SchemaGroup::Claim))
        copied << QLatin1String(u.fileName);
    QStringList replaced;
    if (hadMaster && masterCopy)
        replaced << QStringLiteral("Master.db");
    if (!QFileInfo(folder).isDir()) {
        // No folder (a file of a claim folder's name): the steps say what they miss.
        SetStatus(label + QStringLiteral(" - ") + folder);
        updateClaimTables(folder, templateBase, masterCopy, hadMaster, hadSubEst);
        return;
    }
    std::optional<StagedTables> staged;
    try {
        staged.emplace(folder, copied, replaced);
    } catch (const std::exception &e) {
        LogError(addFieldTitle, FailureMessage(e), folder);
        return;
    }
    SetStatus(label + QStringLiteral(" - ") + folder);
    const auto putInPlace = [&] {
        m_loggedAs.clear();
        staged->putInPlace();
    };
    m_loggedAs = staged->loggedAs();
    try {
        updateClaimTables(staged->path(), templateBase, masterCopy, hadMaster, hadSubEst);
    } catch (...) {
        // What the steps finished before the failure stays, as it would in place.
        orv::IgnoringFailures(putInPlace);
        throw;
    }
    try {
        putInPlace();
    } catch (const std::exception &e) {
        LogError(addFieldTitle, FailureMessage(e), folder);
    }
}

void UpdateSteps::updateClaimTables(const QString &folder, const QString &templateBase, bool masterCopy,
                                    bool hadMaster, bool hadSubEst)
{
    orv::db::FolderListingScope listing;
    const auto has = [&](const char *name) { return orv::db::tableExists(folder, QLatin1String(name)); };
    const bool hadRepairs = has("Repairs.db"), hadEstimate = has("Estimate.db"), hadAreas = has("Areas.db"),
               hadRoofs = has("Roofs.db"), hadAddons = has("Addons.db"), hadForm = has("Form.db"),
               hadHistory = has("History.db"), hadReport = has("Report.db"), hadStruValu = has("StruValu.db");
    const auto claimUpdate = [](const char *name) -> const TableUpdate & { return updateOf(SchemaGroup::Claim, name); };
    AddFields(folder, claimUpdate("LocalPB.db"));
    if (FolderOK)
        AddRoleRows(*this, folder);
    for (const char *name : {"MTInv.db", "MTTS.db"}) {
        if (!FolderOK)
            break;
        orv::IgnoringFailures([&] {
            // A table that has its built-in layout already would only be written again.
            const TableSchema *schema = findSchema(SchemaGroup::Claim, QLatin1String(name));
            if (schema && orv::db::tableExists(folder, QLatin1String(name))
                && orv::db::tableDefToJson(orv::db::tableDefinition(folder, QLatin1String(name)))
                       == orv::db::tableDefToJson(currentLayout(SchemaGroup::Claim, *schema)))
                return;
            orv::db::Table table(folder, QLatin1String(name));
            MakeClaimTable(table, false);
        });
    }
    claimsTableStep(folder, true);
    // The estimates come before their line items: the items are recalculated by the
    // sales-tax methods that the estimates' change sets.
    SalesTaxDone salesTax;
    std::optional<std::vector<ContentsEstimate>> contents;
    if (hadEstimate) {
        const TableUpdate &estimate = claimUpdate("Estimate.db");
        // The new fields, the wider field, the look for estimates that need a break-out
        // label and the sales-tax methods in one change.
        std::optional<bool> mayNeedLabel;
        bool changed = false;
        if (FolderOK) {
            try {
                changed = restructureInOnePass(folder, estimate, false, true, [&](orv::db::TableFileChange &change) {
                    orv::IgnoringFailures([&] { mayNeedLabel = EstimatesMayNeedBreakOutLabel(change); });
                    contents = SetSalesTaxMethods(change);
                });
                salesTax.methodsSet = changed;
            } catch (const std::exception &e) {
                changed = true;
                contents.reset();
                LogError(SalesTaxMethodFailure(), FailureMessage(e), join(folder, QLatin1String(estimate.fileName)));
            }
        }
        if (!changed) {
            contents.reset();
            if (FolderOK)
                AddFields(folder, estimate);
            widenField(folder, estimate);
        }
        if (FolderOK)
            UpdateClmBreakOutType(*this, folder, mayNeedLabel);
    }
    if (hadRepairs && FolderOK) {
        // The new fields and the line items' recalculation in one change, where the
        // items can be recalculated straight on the file.
        const TableUpdate &repairs = claimUpdate("Repairs.db");
        SameFileSteps recalculate;
        if (contents)
            recalculate = [&](orv::db::TableFileChange &change) {
                salesTax.itemsRecalculated = RecalculateContentsItems(change, *contents);
            };
        bool changed = false;
        try {
            changed = restructureInOnePass(folder, repairs, false, false, recalculate);
        } catch (const std::exception &e) {
            changed = true;
            salesTax.itemsRecalculated = false;
            LogError(LineItemRecalculationFailure(), FailureMessage(e), join(folder, QLatin1String(repairs.fileName)));
        }
        if (!changed)
            AddFields(folder, repairs);
    }
    if (hadAreas && FolderOK)
        AddFields(folder, claimUpdate("Areas.db"));
    if (hadRoofs && FolderOK)
        AddFields(folder, claimUpdate("Roofs.db"));
    if (hadAddons && FolderOK)
        AddFields(folder, claimUpdate("Addons.db"));
    if (hadForm && FolderOK) {
        // The version goes in the same change as the new fields; its failure ends the folder.
        if (!restructureInOnePass(folder, claimUpdate("Form.db"), false, false,
                                  [](orv::db::TableFileChange &change) { FixFormVersion(change); })) {
            AddFields(folder, claimUpdate("Form.db"));
            FixFormVersion(folder);
        }
    }
    if (hadMaster && masterCopy)
        copyTemplateFiles(QStringLiteral("Master"), folder, templateBase);
    if (!hadSubEst)
        copyTemplateFiles(QStringLiteral("SubEst"), folder, templateBase);
    if (!hadHistory)
        copyTemplateFiles(QStringLiteral("History"), folder, templateBase);
    if ((hadMaster && masterCopy) || !hadSubEst || !hadHistory)
        listing.forget(); // the copies came under the template's names
    if (FolderOK)
        AddFields(folder, claimUpdate("History.db"));
    if (hadReport && FolderOK)
        AddFields(folder, claimUpdate("Report.db"));
    if (hadStruValu && FolderOK)
        AddFields(folder, claimUpdate("StruValu.db"));
    if (FolderOK)
        FixSalesTaxMethod(*this, folder, salesTax);
}

void UpdateSteps::UpdateRootTables(const QString &folder)
{
    if (!TakeInParadoxTables(folder, SchemaGroup::Root))
        return;
    orv::db::FolderListingScope listing;
    orv::db::KeepTableFilesOpen keepOpen;
    const auto rootUpdate = [](const char *name) -> const TableUpdate & { return updateOf(SchemaGroup::Root, name); };
    AddFields(folder, rootUpdate("MTADDS.DB"));
    claimsTableStep(folder, false);
    if (FolderOK) {
        AddFields(folder, rootUpdate("Custom.db"));
        if (FolderOK)
            FixCustomCategory(*this, folder);
    }
    if (FolderOK)
        AddFields(folder, rootUpdate("MTADDONS.DB"));
    if (FolderOK)
        printGroupIndexes(folder);
    if (FolderOK)
        AddFields(folder, rootUpdate("Messages.db"));
}

// ---------------------------------------------------------------- entry points

namespace {

// Runs the steps of one item of the walk; an error that escapes them ends that item only.
template <typename Steps> void walkItem(Steps &&steps)
{
    try {
        steps();
    } catch (const std::exception &) {
    }
}

void dropEstimatorIndex(const QString &root)
{
    orv::IgnoringFailures([&] {
        const QString name = QStringLiteral("claims.db");
        if (!orv::db::tableExists(root, name))
            return;
        orv::db::TableDef def = orv::db::tableDefinition(root, name);
        if (def.indexes.removeIf([](const orv::db::IndexDef &i) {
                return i.name.compare(QLatin1String("Estimator"), Qt::CaseInsensitive) == 0;
            }))
            orv::db::restructureTable(root, name, def);
    });
}

// The steps of one claim folder on a thread of the walk's own: its log entries wait in
// `entries` for the window, which writes them in the walk's order.
class FolderOnItsOwnThread final : public UpdateSteps {
public:
    std::vector<LogEntry> entries;

    void SetStatus(const QString &) override {} // the window says which folder it waits for

protected:
    void record(const LogEntry &entry) override { entries.push_back(entry); }
};

// How many claim folders are updated at once. A folder's update is short work on small
// files, much of it in the kernel and waiting for the disk: folders on threads of their
// own overlap it.
int folderThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// The claim folders of a data root, each updated as UpdateClaimFolder does and several at
// once: every folder is a unit of its own, whose tables no other folder's steps touch.
// The window shows the folders in the walk's order, numbers them, and writes each one's
// log entries when it is done, as if they had been updated one after the other.
void updateClaimFolders(TForm_Update &form, const QString &root, const QStringList &folders)
{
    struct Job {
        FolderOnItsOwnThread steps;
        std::promise<void> finished;
    };
    std::vector<Job> jobs(size_t(folders.size()));
    std::vector<std::future<void>> done;
    for (Job &job : jobs)
        done.push_back(job.finished.get_future());
    // Each thread takes the next folder of the walk that no thread has taken.
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    const auto work = [&] {
        const orv::AskOnProgramThread asking;
        for (size_t i = next++; i < jobs.size() && !stop; i = next++) {
            Job &job = jobs[i];
            try {
                job.steps.EstimateTable = std::make_unique<orv::db::Table>();
                walkItem([&] { job.steps.UpdateClaimFolder(QString(), folders[qsizetype(i)], root, true); });
                job.steps.EstimateTable.reset();
                job.finished.set_value();
            } catch (...) {
                // Ends the walk, as it would have on the window's own thread.
                job.steps.EstimateTable.reset();
                job.finished.set_exception(std::current_exception());
            }
        }
        --running;
    };
    std::vector<std::thread> threads;
    // However the walk ends, the folders under way end first and no later one is begun;
    // the window answers meanwhile, and so do the questions the folders' steps ask.
    const auto endThreads = qScopeGuard([&] {
        stop = true;
        while (running > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        for (std::thread &thread : threads)
            thread.join();
    });
    for (int t = folderThreads(); t > 0; --t) {
        ++running;
        try {
            threads.emplace_back(work);
        } catch (...) {
            --running;
            if (threads.empty())
                throw; // no thread at all: the walk ends here
            break;
        }
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        form.FolderOK = true;
        form.SetStatus(QStringLiteral("( %1 ) Updating - %2").arg(form.FolderNumber).arg(folders[qsizetype(i)]));
        while (done[i].wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            QCoreApplication::processEvents();
        for (const UpdateSteps::LogEntry &entry : jobs[i].steps.entries)
            form.record(entry);
        done[i].get(); // what escaped the folder's steps ends the walk
        jobs[i].steps.entries.clear();
        ++form.FolderNumber;
    }
}

void walkDataRoot(TForm_Update &form, const QString &root)
{
    form.FolderNumber = 1;
    form.EntryNumber = 1;
    const QString newSetup = ResolvePath(root, QStringLiteral("NewSetup"));
    form.FolderOK = true;
    form.SetStatus(QStringLiteral("Updating - ") + newSetup);
    walkItem([&] { form.UpdateRootTables(newSetup); });

    const QString empty = ResolvePath(root, QStringLiteral("Empty"));
    form.FolderOK = true;
    walkItem([&] { form.UpdateClaimFolder(QStringLiteral("Updating"), empty, root, false); });

    updateClaimFolders(form, root, claimFolders(root));

    form.FolderOK = true;
    form.SetStatus(QStringLiteral("Updating - ") + root);
    form.UpdateRootTables(root);
    dropEstimatorIndex(root);
}

// The fix-ups of the data root's own data, each announced before it runs.
void dataRootFixups(TForm_Update &form, const QString &root, bool drawerOwners)
{
    form.SetStatus(QStringLiteral("Adding Template Groups"));
    // Delivered template sets may come as Paradox tables; one that cannot be converted
    // is logged and waits in "Updates" (it is not a table the merge can read).
    form.FolderOK = true;
    form.TakeInParadoxTables(ResolvePath(root, QStringLiteral("Updates")), SchemaGroup::Root);
    AddTemplateGroups(root);
    form.SetStatus(QStringLiteral("Fixing Template Groups"));
    FixOrphanedTemplates(root);
    if (drawerOwners) {
        form.SetStatus(QStringLiteral("Running CFix"));
        FixDrawerOwners(form, root);
    }
    form.SetStatus(QStringLiteral("Removing Blanks"));
    RemoveBlankContactNames(form, root);
}

void markUpdateUnfinished(const QString &root)
{
    const QString force = forceFile(root);
    if (QFile::exists(force))
        return;
    const QString updates = QFileInfo(force).absolutePath();
    QDir().mkpath(updates);
    QFile file(force);
    if (!file.open(QIODevice::WriteOnly))
        return; // a data root that cannot be written is not updated either
    file.close();
    orv::db::syncFolder(updates);
}

} // namespace

int RunSystemUpdate(const QString &folder, bool singleFolder)
{
    runInWindow(folder, [&](TForm_Update &form) {
        form.EstimateTable = std::make_unique<orv::db::Table>();
        if (singleFolder) {
            form.FolderNumber = 1;
            form.EntryNumber = 1;
            form.FolderOK = true;
            // Missing template tables come from the data root's "Empty" template, which
            // a claim folder has none of.
            const QString base = DataRoot().isEmpty() ? folder : DataRoot();
            walkItem([&] { form.UpdateClaimFolder(QStringLiteral("Updating"), folder, base, false); });
        } else {
            // The "Empty" template, which tells whether an update is needed, is brought up
            // to date before the claims: until the walk has ended the data root asks for
            // an update by the force file, or a run cut short would leave the claims after
            // the kill as they were for good.
            markUpdateUnfinished(folder);
            walkDataRoot(form, folder);
            dataRootFixups(form, folder, true);
            QFile::remove(forceFile(folder));
        }
        form.EstimateTable.reset();
    });
    return 0;
}

int RunAuxFileValidation(const QString &dataRoot)
{
    runInWindow(dataRoot, [&](TForm_Update &form) {
        form.SetStatus(QStringLiteral("Validating Auxiliary Files"));
        BusyCursor busy;
        dataRootFixups(form, dataRoot, false);
    });
    return 0;
}

bool RunDatabaseCheck(const QString &dataRoot)
{
    bool sound = false;
    try {
        runInWindow(dataRoot, [&](TForm_Update &form) {
            sound = CheckDatabaseFolder(form, dataRoot);
            for (const QString &folder : claimFolders(dataRoot))
                RepairAreaCounters(form, folder);
        });
    } catch (const std::exception &e) {
        orv::Messages().showMessage(FailureMessage(e));
        return false;
    }
    return sound;
}
