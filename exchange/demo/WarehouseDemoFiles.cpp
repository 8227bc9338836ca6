// Writes what the demonstration warehouse (scripts/test-warehouse.sh) answers with: the
// empty answer to the message command file, two new messages about the sample claim for
// the first login, a search answer listing the sample claims, and the archive of the
// sample claim of a data root for its download.
//
//   orv_warehouse_demo_files WORK_FOLDER [DATA_ROOT]

#include "appcore/Edition.h"
#include "claims/ClaimArchive.h"
#include "foundation/DataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"
#include "platform/net/KRTFTPCommands.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

using orv::db::FieldType;
using orv::db::MemTable;

// The edition is fixed for this program and does not depend on its arguments or on the data root.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    // The paths lead into subfolders such as kva_queue, and opening a file does not create its
    // folder, so that is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write counts as a failure just like a failed open. The exception ends the run
    // through the handler in main.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw orv::Exception(QStringLiteral("Cannot write ") + path);
}

// Returns the table as bytes, with the flags choosing whether field definitions, rows and blobs go
// in. It moves the caller's cursor to the first row, so the row where filling stopped does not
// matter.
QByteArray save(MemTable &t, int flags)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    t.first();
    orv::db::saveTableText(t, out, flags);
    return out.data();
}

// A command file with the Download command of these messages, as the warehouse sends it.
QByteArray downloadAnswer()
{
    // Two tables are nested here: the messages are saved to bytes, and those bytes become the
    // Command field of a single row in a command table. Fields are all added before open, and rows
    // after it.
    MemTable messages;
    for (const char *f : {"UMessageId", "ClaimUId", "SRVParentMessageId", "SRVParentReplyMessageId"})
        messages.addField(QLatin1String(f), FieldType::Long);
    for (const char *f : {"From", "To"})
        messages.addField(QLatin1String(f), FieldType::Alpha, 60);
    for (const char *f : {"Sent", "Received"})
        messages.addField(QLatin1String(f), FieldType::Timestamp);
    messages.addField(QStringLiteral("Subject"), FieldType::Alpha, 128);
    messages.addField(QStringLiteral("Message"), FieldType::Memo);
    messages.addField(QStringLiteral("IsUrgent"), FieldType::Logical);
    messages.addField(QStringLiteral("IsFlagged"), FieldType::Logical);
    messages.addField(QStringLiteral("ReplyBy"), FieldType::Timestamp);
    messages.open();
    // Taken once, so both messages carry the same sent time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A parent of 0 marks the start of a thread. Message 9102 names 9101 as its parent and so
    // becomes the reply to it.
    struct {
        int id, parent;
        const char *subject, *text;
        bool urgent;
    } rows[] = {{9101, 0, "Supplement approved", "The supplement for the roof is approved.", false},
                {9102, 9101, "RE: Supplement approved", "Please upload the revised estimate today.", true}};
    for (const auto &r : rows) {
        messages.append();
        messages.fieldByName(QStringLiteral("UMessageId"))->setAsInteger(r.id);
        // The same claim id as the first row of the search answer and the first archive written in
        // main; the three have to change together.
        messages.fieldByName(QStringLiteral("ClaimUId"))->setAsInteger(5001);
        messages.fieldByName(QStringLiteral("SRVParentMessageId"))->setAsInteger(r.parent);
        messages.fieldByName(QStringLiteral("SRVParentReplyMessageId"))->setAsInteger(r.parent);
        messages.fieldByName(QStringLiteral("From"))->setAsString(QStringLiteral("Claims Office"));
        messages.fieldByName(QStringLiteral("To"))->setAsString(QStringLiteral("Adjuster"));
        // Drops the zone but keeps the UTC clock time, the form in which message times are stored.
        // Received and ReplyBy are left unset.
        messages.fieldByName(QStringLiteral("Sent"))->setAsDateTime(QDateTime(now.date(), now.time()));
        messages.fieldByName(QStringLiteral("Subject"))->setAsString(QLatin1String(r.subject));
        messages.fieldByName(QStringLiteral("Message"))->setAsString(QLatin1String(r.text));
        messages.fieldByName(QStringLiteral("IsUrgent"))->setAsBoolean(r.urgent);
        messages.fieldByName(QStringLiteral("IsFlagged"))->setAsBoolean(false);
        messages.post();
    }
    auto commands = orv::net::TKRTSetupCommand::CreateCommandTable();
    commands->append();
    commands->fieldByName(QStringLiteral("CommandName"))->setAsString(QStringLiteral("Download"));
    commands->fieldByName(QStringLiteral("CommandType"))->setAsString(orv::net::CommandTypeName(orv::net::ctTkbmMemTable));
    // The inner table is saved with its field definitions, so the bytes describe their own
    // columns.
    commands->fieldByName(QStringLiteral("Command"))->setAsBytes(save(messages, orv::db::mtfSaveDef | orv::db::mtfSaveData | orv::db::mtfSaveBlobs));
    commands->post();
    // The outer table goes out without definitions, as the empty answers do, so its reader must
    // already know the columns that CreateCommandTable makes.
    return save(*commands, orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
}

QByteArray container(MemTable &t)
{
    // The hook stays set on the caller's table after the save, so later saves of that table would
    // use it too.
    t.onCompressSave = orv::lzh::CompressLHC;
    return save(t, orv::db::mtfSaveDef | orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program's own name, so a size below 2 means that no work folder
    // was given. Exit code 2 marks wrong usage, and 1 a failure while writing.
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: orv_warehouse_demo_files WORK_FOLDER [DATA_ROOT]\n";
        return 2;
    }
    const QDir work(args.at(1));
    try {
        // A command table without rows serves as the answer that holds no commands; it is saved
        // twice, once as the general answer and once as the first in the queue.
        auto empty = orv::net::TKRTSetupCommand::CreateCommandTable();
        write(work.filePath(QStringLiteral("kva_empty.bin")), save(*empty, orv::db::mtfSaveData | orv::db::mtfSaveBlobs));
        // The first login: nothing to the flag trigger, the messages to the download trigger.
        write(work.filePath(QStringLiteral("kva_queue/0001.bin")), save(*empty, orv::db::mtfSaveData | orv::db::mtfSaveBlobs));
        write(work.filePath(QStringLiteral("kva_queue/0002.bin")), downloadAnswer());

        MemTable count;
        count.addField(QStringLiteral("Cnt"), FieldType::Long);
        count.open();
        count.append();
        // Has to equal the number of rows put into the claim list below, which is two.
        count.fieldByName(QStringLiteral("Cnt"))->setAsInteger(2);
        count.post();
        write(work.filePath(QStringLiteral("virtual/MGR/MGR.MGR")), container(count));
        MemTable found;
        for (const char *f : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "ClaimUID", "EmployeeUID", "Claim_Version"})
            found.addField(QLatin1String(f), FieldType::Long);
        for (const char *f : {"Adj_LastName", "ClaimNumber", "Prim_ins_lastname", "PolicyNumber", "UsersClaimName"})
            found.addField(QLatin1String(f), FieldType::Alpha, 40);
        found.addField(QStringLiteral("DateofLoss"), FieldType::Date);
        found.open();
        // The two claims differ in id, number and version; the remaining fields are the same or
        // derived, such as the policy number POL-5001 from id 5001.
        for (const auto &[id, number, version] : {std::tuple{5001, "SAMPLE-0001", 0}, std::tuple{5002, "SAMPLE-0002", 1}}) {
            found.append();
            for (const char *f : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID"})
                found.fieldByName(QLatin1String(f))->setAsInteger(1);
            found.fieldByName(QStringLiteral("ClaimUID"))->setAsInteger(id);
            found.fieldByName(QStringLiteral("Claim_Version"))->setAsInteger(version);
            found.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QLatin1String(number));
            found.fieldByName(QStringLiteral("Adj_LastName"))->setAsString(QStringLiteral("Adjuster"));
            found.fieldByName(QStringLiteral("Prim_ins_lastname"))->setAsString(QStringLiteral("Sample"));
            found.fieldByName(QStringLiteral("PolicyNumber"))->setAsString(QStringLiteral("POL-%1").arg(id));
            // Counted back from the day of the run, so the loss is 20 days old whenever the files
            // are generated.
            found.fieldByName(QStringLiteral("DateofLoss"))->setAsDate(QDate::currentDate().addDays(-20));
            found.post();
        }
        write(work.filePath(QStringLiteral("virtual/MGR/CLMLST.MGR")), container(found));

        // The sample claim as the warehouse keeps it, under both server ids.
        if (args.size() > 2) {
            const QString root = args.at(2);
            // The alias is pointed at the given root before GetAliasDir is called and the claims
            // table is opened.
            orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
            GetAliasDir(QStringLiteral("none"));
            orv::db::Table claims(root, QStringLiteral("Claims.db"));
            claims.open();
            // The search leaves the cursor on the sample claim, and AddClaim below is handed the
            // table rather than a claim number. Without a match no archive is written, and the
            // program still ends with 0.
            if (claims.locate(QStringLiteral("ClaimNumber"), {QStringLiteral("SAMPLE-0001")})) {
                for (int id : {5001, 5002}) {
                    // The five ones match the company, region, office, department and employee ids
                    // of the search answer, and the claim id follows, as in 1_1_1_1_1_5001.KVZ.
                    // Both archives are filled from the same row, SAMPLE-0001.
                    const QString archive = work.filePath(QStringLiteral("virtual/KVM/1_1_1_1_1_%1.KVZ").arg(id));
                    QDir().mkpath(QFileInfo(archive).path());
                    TClaimArchiveWriter::Options options;
                    options.catalogue = QStringLiteral("Arcs");
                    options.paradoxCatalogue = true;
                    // Each id gets a writer of its own, with the folder made beforehand and Commit
                    // called after the claim is added.
                    TClaimArchiveWriter writer(archive, options);
                    writer.AddClaim(&claims);
                    writer.Commit();
                }
            }
        }
    } catch (const orv::Exception &e) {
        // Files written before the failure stay in the work folder, so after exit code 1 the set
        // may be incomplete.
        QTextStream(stderr) << "orv_warehouse_demo_files: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
