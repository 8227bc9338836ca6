/*
 * Makes a new data root: its folders, empty tables, first rows, sounds and other support files,
 * and on request a first user, demo databases and the DBAlias.ini entry that points to it.
 * MakeNewDataRoot checks its input before it creates the folder, and from then on an Undo object
 * removes the work unless the end is reached. Tables must exist before their rows are seeded, and
 * DBAlias.ini comes last, so that it is not pointed at a root that failed halfway. AddDataRootUser
 * and WriteDBAliasIni can also be called on their own.
 */
#include "foundation/MakeDataRoot.h"

#include "foundation/AreaScreenFiles.h"
#include "foundation/SettingsFiles.h"
#include "foundation/XmlPackageFiles.h"
#include "foundation/QuerySounds.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "foundation/UserPasswords.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Makes `folder` and the folders above it; the system's reason when it cannot.
QString makeFolder(const QString &folder)
{
    std::error_code ec;
    // The error_code form reports a failure by value instead of throwing, so the caller can put
    // the reason in its own message.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), ec);
    if (ec)
        return QString::fromStdString(ec.message());
    // Success is judged by the result on disk as well: the path must now be a folder, whatever the
    // call reported.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("it is not a folder");
    return {};
}

// Writes and removes a small file in `folder`; the reason when that fails.
QString probeWrite(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral(".orvane-setup-probe")));
    // QFile buffers what is written, so the flush is needed to make the system take the five
    // bytes; otherwise a full disk might not show here.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate) || probe.write("probe") != 5 || !probe.flush()) {
        // The reason is read before close and remove, which can replace the error text.
        const QString reason = probe.errorString();
        probe.close();
        probe.remove();
        return reason;
    }
    probe.close();
    // A folder where files can be made but not deleted counts as a failure too.
    if (!probe.remove())
        return probe.errorString();
    return {};
}

// Every claim of what was made, removed again when making fails.
class Undo {
public:
    // Must be made before the first thing goes into the folder. `folderIsNew` decides whether the
    // folder itself is removed or only emptied.
    Undo(QString folder, bool folderIsNew)
        : m_folder(std::move(folder)), m_folderIsNew(folderIsNew)
    {}
    void done() { m_done = true; }
    // Runs on every way out, also while an exception unwinds. Removal failures are ignored, so the
    // first error stays the one reported.
    ~Undo()
    {
        if (m_done)
            return;
        QDir dir(m_folder);
        // Only the data root folder is removed; folders above it that had to be made remain.
        if (m_folderIsNew) {
            dir.removeRecursively();
            return;
        }
        // The folder was empty before: remove what is in it now.
        for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // isDir follows links, so a link to a folder looks like a folder. Removing just the
            // link keeps the contents of its target from being deleted.
            if (fi.isDir() && !fi.isSymLink())
                QDir(fi.filePath()).removeRecursively();
            else
                QFile::remove(fi.filePath());
        }
    }

private:
    QString m_folder;
    bool m_folderIsNew;
    bool m_done = false;
};

void makeSchemaTables(const QString &folder, SchemaGroup group)
{
    for (const TableSchema *schema : schemasOf(group))
        orv::db::createTable(folder, QLatin1String(schema->fileName), currentLayout(group, *schema));
    // Comes after the loop because the user table must have been created first. Both the root and
    // NewSetup are made with this group, so both get the protection.
    if (group == SchemaGroup::Root)
        ProtectUserTable(folder);
}

void makeTemplateTables(const QString &folder, TemplatePlace place)
{
    for (const TemplateTable *t : templateTablesOf(place))
        orv::db::createTable(folder, QLatin1String(t->schema.fileName), templateLayout(*t));
}

// The one row of a new counter table, every counter at its first value; a second
// workstation drawing the very first number then edits that row instead of appending one.
void seedCounterRow(const QString &folder)
{
    orv::db::Table counters(folder, QStringLiteral("AUTOINCS.DB"));
    counters.open();
    counters.append();
    // Every field of the table is set, so the seeding holds only while the table has nothing but
    // counters.
    for (int i = 0; i < counters.fieldCount(); ++i)
        counters.field(i)->setAsInteger(kFirstCounterValue);
    counters.post();
    counters.close();
}

// The party rows of the claim template's phone book, one per slot.
void seedPhoneBookSlots(const QString &folder)
{
    static const char *const kRoleFields[] = {"Carrier", "Agent",   "AdjCompany", "Adjuster", "Contractor",
                                              "MT Bool", "Mortgagee", "Other"};
    orv::db::Table book(folder, QStringLiteral("LOCALPB.DB"));
    book.open();
    for (const PhoneBookSlot &slot : kPhoneBookSlots) {
        book.append();
        book.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(slot.mtIndex);
        // Compares the text, not the pointers. A slot whose role field is "Agent" gets true in
        // Agent and false in the other seven fields.
        for (const char *role : kRoleFields)
            book.fieldByName(QLatin1String(role))->setAsBoolean(qstrcmp(role, slot.roleField) == 0);
        book.post();
    }
    book.close();
}

// The claim template's three billing lines (services, expenses, retainage), each marked as
// never billed until the invoice first fills it.
void seedBillingLines(const QString &folder)
{
    orv::db::Table bill(folder, QStringLiteral("MTBILL.DB"));
    bill.open();
    for (int index = 0; index < 3; ++index) {
        bill.append();
        // The rows get the indexes 0, 1 and 2, in the order services, expenses, retainage.
        bill.fieldByName(QStringLiteral("Index"))->setAsFloat(index);
        bill.fieldByName(QStringLiteral("Invoiced"))->setAsFloat(-999);
        bill.post();
    }
    bill.close();
}

} // namespace

QStringList DataRootFolders()
{
    // MakeNewDataRoot fills NewSetup, Empty and Help under these same spellings. Where file names
    // are case-sensitive, a spelling changed only here would leave its tables without a folder.
    return {QStringLiteral("KVWUSER"), QStringLiteral("Inbox"),   QStringLiteral("Trash"),
            QStringLiteral("Empty"),   QStringLiteral("NewSetup"), QStringLiteral("Network"),
            QStringLiteral("GGMT"),    QStringLiteral("Updates"),  QStringLiteral("GRAPHICS"),
            QStringLiteral("Help")};
}

bool IsDataRoot(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // Either table is enough, in any spelling of its name, so an incomplete root with just a
    // "claims.db" is recognised too.
    for (const char *name : {"CLAIMS.DB", "CONTROL.DB"})
        if (!orv::db::findEntryNoCase(folder, QLatin1String(name)).isEmpty())
            return true;
    return false;
}

void MakeNewDataRoot(const NewDataRoot &root)
{
    if (root.folder.trimmed().isEmpty())
        throw orv::Exception(QStringLiteral("No folder was given for the data root."));
    // Made absolute and tidied once, so everything below uses one form: with the current folder
    // /srv/app, "../data" becomes "/srv/data".
    const QString folder = QDir::cleanPath(QDir(root.folder).absolutePath());
    const QFileInfo info(folder);

    // Everything is checked before anything is made.
    bool folderIsNew = false;
    if (info.exists() && !info.isDir())
        throw orv::Exception(
            QStringLiteral("\"%1\" is a file, not a folder. The data root needs a folder of its own.").arg(shown(folder)));
    if (info.isDir()) {
        // Tested before the emptiness check, since a data root is not empty either and would
        // otherwise get the less telling message.
        if (IsDataRoot(folder))
            throw orv::Exception(QStringLiteral("\"%1\" already holds a data root. Nothing was changed; "
                                                "give a new or empty folder to make another one.")
                                     .arg(shown(folder)));
        // Hidden and system entries count as well. Undo deletes everything in a folder that
        // existed before, so this check is what keeps it from deleting files that were already
        // there.
        if (!QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            throw orv::Exception(QStringLiteral("\"%1\" is not empty. Nothing was changed; "
                                                "give a new or empty folder for the data root.")
                                     .arg(shown(folder)));
    } else {
        folderIsNew = true;
    }
    // The first user is optional: with name and password both empty none is made, but one without
    // the other is refused.
    if (!root.userName.isEmpty() || !root.password.isEmpty()) {
        if (root.userName.trimmed().isEmpty())
            throw orv::Exception(QStringLiteral("The first user needs a name."));
        // A name of 50 characters passes and one of 51 does not. AddDataRootUser has the same
        // limit, but would find out only after all the tables were made.
        if (root.userName.trimmed().size() > 50)
            throw orv::Exception(QStringLiteral("The user name is longer than 50 characters."));
        if (root.password.isEmpty())
            throw orv::Exception(QStringLiteral("The first user needs a password; none is built in."));
    }
    // An empty program folder means that no DBAlias.ini is written, and then no key is needed.
    if (!root.programDir.isEmpty()) {
        if (root.aliasKey.isEmpty())
            throw orv::Exception(QStringLiteral("No key was given for DBAlias.ini."));
        if (!QFileInfo(root.programDir).isDir())
            throw orv::Exception(QStringLiteral("The folder \"%1\" does not exist; DBAlias.ini cannot "
                                                "be written there.")
                                     .arg(shown(root.programDir)));
        // The file itself is written as the last step, so the probe finds an unwritable folder
        // before any work is done.
        const QString reason = probeWrite(root.programDir);
        if (!reason.isEmpty())
            throw orv::Exception(QStringLiteral("DBAlias.ini cannot be written in the folder \"%1\": %2.")
                                     .arg(shown(root.programDir), reason));
    }

    if (const QString reason = makeFolder(folder); !reason.isEmpty())
        throw orv::Exception(QStringLiteral("The folder \"%1\" cannot be made: %2.").arg(shown(folder), reason));
    // From here on, any exception that leaves the function also removes what was made. It stands
    // before the probe so that a new folder that cannot be written is removed again.
    Undo undo(folder, folderIsNew);
    if (const QString reason = probeWrite(folder); !reason.isEmpty())
        throw orv::Exception(QStringLiteral("The folder \"%1\" cannot be written: %2.").arg(shown(folder), reason));

    try {
        QDir dir(folder);
        for (const QString &sub : DataRootFolders())
            if (const QString reason = makeFolder(dir.filePath(sub)); !reason.isEmpty())
                throw orv::Exception(QStringLiteral("The folder \"%1\" cannot be made: %2.").arg(shown(dir.filePath(sub)), reason));

        // The root and NewSetup get the same set of tables, while Empty gets the claim tables that
        // serve as the template for claims.
        makeSchemaTables(folder, SchemaGroup::Root);
        makeTemplateTables(folder, TemplatePlace::Root);
        makeSchemaTables(dir.filePath(QStringLiteral("NewSetup")), SchemaGroup::Root);
        makeTemplateTables(dir.filePath(QStringLiteral("NewSetup")), TemplatePlace::Root);
        makeSchemaTables(dir.filePath(QStringLiteral("Empty")), SchemaGroup::Claim);
        makeTemplateTables(dir.filePath(QStringLiteral("Empty")), TemplatePlace::Empty);
        // All three places have their own counter table, and each needs its first row. The tables
        // were created just above; the seeding opens them and does not make them.
        for (const QString &counters : {folder, dir.filePath(QStringLiteral("NewSetup")), dir.filePath(QStringLiteral("Empty"))})
            seedCounterRow(counters);
        seedPhoneBookSlots(dir.filePath(QStringLiteral("Empty")));
        seedBillingLines(dir.filePath(QStringLiteral("Empty")));
        makeTemplateTables(dir.filePath(QStringLiteral("Help")), TemplatePlace::Help);

        // The argument of value_or is evaluated in any case, so random constants are drawn even
        // when the caller supplied some, and are then dropped.
        SetScramblerConstants(folder, root.scrambler.value_or(RandomScramblerConstants()));
        // Testing the name is enough here: a password without a name was refused above.
        if (!root.userName.isEmpty())
            AddDataRootUser(folder, root.userName, root.password, 10);
        if (root.demoCostDatabase) {
            MakeDemoCostDatabase(folder);
            MakeDemoContentsDatabase(folder);
        }
        WriteAreaScreenFiles(folder);
        WriteXmlPackageFiles(folder);
        WriteQuerySounds(folder, true);
        // If this write fails, the finished root is undone as well, so the caller gets either both
        // or an error.
        if (!root.programDir.isEmpty())
            WriteDBAliasIni(root.programDir, root.aliasKey, folder);
    } catch (const orv::Exception &e) {
        // Both texts go into one arg call, which fills the places in a single pass; a path that
        // contains "%2" is therefore not filled in by mistake. Throwing from here still runs Undo.
        throw orv::Exception(QStringLiteral("The data root in \"%1\" could not be made: %2").arg(shown(folder), e.message()));
    }
    // Must stay the last statement: once it is called, the destructor leaves everything in place.
    undo.done();
}

void AddDataRootUser(const QString &dataRoot, const QString &userName, const QString &password, int accessLevel)
{
    // Names are stored trimmed and in upper case, so " Smith " becomes "SMITH" and a later "smith"
    // is found as a duplicate. The length is checked on this stored form.
    const QString name = userName.trimmed().toUpper();
    if (name.isEmpty())
        throw orv::Exception(QStringLiteral("The user needs a name."));
    if (name.size() > 50)
        throw orv::Exception(QStringLiteral("The user name is longer than 50 characters."));
    if (password.isEmpty())
        throw orv::Exception(QStringLiteral("The user needs a password; none is built in."));

    orv::db::Table users(dataRoot, QStringLiteral("CONTROL.DB"));
    users.open();
    // The lookup goes by the table's key and needs the table open. It comes before append, so a
    // duplicate leaves the table unchanged.
    if (users.findKey({name})) {
        users.close();
        throw orv::Exception(QStringLiteral("The user \"%1\" is already there.").arg(name));
    }
    users.append();
    users.fieldByName(QStringLiteral("UserName"))->setAsString(name);
    // The table receives the result of HashUserPassword, not the password as typed.
    users.fieldByName(QStringLiteral("Password"))->setAsString(HashUserPassword(password));
    users.fieldByName(QStringLiteral("AccessLevel"))->setAsInteger(accessLevel);
    users.post();
    users.close();
}

namespace {

bool isUsersConfigFolder(const QString &folder)
{
    try {
        return QDir(folder) == QDir(orv::UserConfigFolder());
    } catch (const orv::EFileError &) {
        // When the user's configuration folder cannot be determined, the folder counts as a
        // different one, and WriteDBAliasIni skips the copying step.
        return false;
    }
}

} // namespace

void WriteDBAliasIni(const QString &programDir, const QString &key, const QString &dataRoot)
{
    const QString file = QDir(programDir).filePath(QStringLiteral("DBAlias.ini"));
    try {
        // A user's first own file starts as a copy of the one read until now (the system's
        // or the program's), so that the other edition's data root stays where it was.
        if (!QFileInfo::exists(file) && isUsersConfigFolder(programDir)) {
            const QString readUntilNow = SettingsFilePath(QStringLiteral("DBAlias.ini"));
            // When there is no earlier file, nothing is copied, and the new one starts with just
            // the entry written below.
            if (QFileInfo(readUntilNow).isFile()) {
                QFile from(readUntilNow);
                // Going on without the copy would leave a file with only this entry, and the other
                // entries would no longer be read, so an unreadable source stops the write.
                if (!from.open(QIODevice::ReadOnly))
                    throw orv::EFileError(QStringLiteral("%1 cannot be read").arg(shown(readUntilNow)));
                orv::WriteFileReplacing(file, from.readAll(), orv::kInstallationFile);
            }
        }
        // Sets one key of the section and leaves the other editions' keys alone. The path is
        // stored absolute, so it does not depend on the folder a program is started in.
        orv::IniFile(file).writeString(QStringLiteral("BDEAlias"), key,
                                       QDir::cleanPath(QDir(dataRoot).absolutePath()));
    } catch (const orv::Exception &e) {
        throw orv::Exception(QStringLiteral("DBAlias.ini cannot be written in \"%1\": %2").arg(shown(programDir), e.message()));
    }
}
