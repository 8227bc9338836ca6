// New, deleted and restored GMTs and the GMTs delivered with updates, with recorded
// messages and answered dialogs.
#include "pricing/Dbarc.h"
#include "pricing/Dbpick.h"
#include "pricing/GmtRoutines.h"
#include "pricing/tests/GmtFixture.h"

#include "areas/Listsave.h"
#include "areas/MTCom1.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CurrentUser.h"
#include "platform/db/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orv::test {
namespace {

// Drives the GMT routines without a user: message boxes and name inputs go through the recorder in
// messages, and modal dialogs are answered by the runner installed in SetUp. A test queues its
// answers first, calls a routine, then checks the recorded texts, the registry's names and the
// folders on disk.
class GmtRoutinesTest : public GmtTest {
protected:
    // What the modal dialogs do: the database pick, the restore list, the release notes.
    std::deque<std::pair<QString, QString>> picks; // database, GMT; empty database = Cancel
    // The default takes the first entry, so a test with a single archive needs no setup.
    int restoreChoice = 0;                         // index in the list, -1 = Cancel
    // The runner appends at each restore dialog and does not clear the list, so a test that opens
    // the dialog twice finds the entries of both in it.
    QStringList restoreEntries;
    QStringList notesShown;
    QStringList notesCaptions;

    void SetUp() override
    {
        GmtTest::SetUp();
        CurrentUserName = QStringLiteral("Adjuster One");
        // The runner stands in for showing a dialog. It recognises the form by its type, fills it
        // in, and its return value becomes the dialog's result.
        orv::controls::SetModalRunner([this](QDialog &dialog) -> int {
            if (auto *pick = qobject_cast<TDBPickForm *>(&dialog)) {
                // An empty queue also means Cancel, but it must not be popped: pop_front on an
                // empty deque is undefined.
                if (picks.empty() || picks.front().first.isEmpty()) {
                    if (!picks.empty())
                        picks.pop_front();
                    return QDialog::Rejected;
                }
                // In a combo box that is not editable, setCurrentText selects an entry with
                // exactly this text and otherwise leaves the selection alone, so a misspelt name
                // in a test picks something else without an error.
                pick->CBDB->setCurrentText(picks.front().first);
                pick->CBGMT->setCurrentText(picks.front().second);
                picks.pop_front();
                return QDialog::Accepted;
            }
            if (auto *list = qobject_cast<TListSaveForm *>(&dialog)) {
                // These checks have to be EXPECT: ASSERT returns without a value, which a lambda
                // returning int does not allow.
                EXPECT_EQ(list->windowTitle(), QStringLiteral("GMT Restore"));
                EXPECT_EQ(list->Message1->text(), QStringLiteral("Choose The GMT To Restore"));
                EXPECT_EQ(list->Message2->text(), QStringLiteral("From the list below."));
                for (int i = 0; i < list->cb->count(); ++i)
                    restoreEntries << list->cb->itemText(i);
                // Comes after the entries are recorded, so a cancelled dialog can still be checked
                // for what it offered.
                if (restoreChoice < 0)
                    return QDialog::Rejected;
                list->cb->setCurrentIndex(restoreChoice);
                return QDialog::Accepted;
            }
            if (auto *notes = qobject_cast<TMTCom1 *>(&dialog)) {
                notesCaptions << notes->windowTitle();
                notesShown << notes->Memo1->toPlainText();
                return QDialog::Accepted;
            }
            // A dialog of another type counts as cancelled, so a routine that opens one
            // unexpectedly does not wait for a user.
            return QDialog::Rejected;
        });
    }

    void TearDown() override
    {
        // The user name is a global and would otherwise carry over into the next test.
        CurrentUserName.clear();
        GmtTest::TearDown();
    }

    QStringList gmtNames(const QString &database)
    {
        // The rescan comes first so that the names reflect the folders as the routine under test
        // has just left them.
        registry->Rescan();
        QStringList names;
        registry->GetGMTNames(names, database);
        return names;
    }

    QString ggmt() const { return QDir(root).filePath(QStringLiteral("GGMT")); }
    // Name filters ignore case and entryList sorts by name unless told otherwise, so results can
    // be compared with a fixed list. A missing GGMT folder gives an empty list.
    QStringList archives() const { return QDir(ggmt()).entryList({QStringLiteral("*.GMT")}, QDir::Files); }

    // Archives a GMT into `path` through the dialog.
    void archiveTo(const QString &database, const QString &gmt, const QString &path)
    {
        // Tests rename a GMT by writing its ID table directly; without the rescan the dialog would
        // still work with the earlier name.
        registry->Rescan();
        TDBArcDialog d(nullptr, nullptr, true);
        d.EArcName->setText(path);
        d.CBDB->setCurrentIndex(d.CBDB->findText(database));
        // Called by hand between the two selections, so that the GMT is looked up in the list of
        // the database just chosen.
        d.CBDBChange();
        d.CBGMT->setCurrentIndex(d.CBGMT->findText(gmt));
        d.ArchiveBtnClick();
        // ASSERT leaves this helper but not the calling test, which runs on and fails at its own
        // checks.
        ASSERT_TRUE(d.Succeeded) << messages->texts().join('|').toStdString();
    }
};

TEST_F(GmtRoutinesTest, NewGmtAsksUntilTheNameIsUsable)
{
    // Four names are queued but only two picks. The blank name and the one containing the brand,
    // in whatever case, are refused before a database is asked for; whether Second is taken can be
    // told only after the pick, so Second and Mine use one pick each.
    messages->pushInput(QString());
    messages->pushInput(QStringLiteral("my Orvane prices"));
    messages->pushInput(QStringLiteral("Second"));
    messages->pushInput(QStringLiteral("Mine"));
    picks = {{kBuilding, QStringLiteral("Second")}, {kBuilding, QStringLiteral("Second")}};
    AddModificationTable();
    EXPECT_EQ(messages->texts(), (QStringList{"GMT Table Name Cannot Be Blank!", "'ORVANE' Cannot Be In The Name!",
                                              "Name 'Second' is already used, please choose another name."}));
    // The building database starts with folders 0, 1 and 2, so the copy lands in number 3.
    const QString made = QDir(building).filePath(QStringLiteral("GMT.3"));
    EXPECT_EQ(idField(made, "Name"), QStringLiteral("Mine"));
    EXPECT_EQ(idField(made, "Parent"), kBuilding);
    EXPECT_EQ(idField(made, "Owner"), QStringLiteral("Adjuster One"));
    EXPECT_EQ(idField(made, "ReadOnly"), QStringLiteral("False"));
    // ID_ORIG.DB names the GMT the copy was taken from, while the new name stands in the copy's
    // own ID table.
    orv::db::Table orig(made, QStringLiteral("ID_ORIG.DB"));
    orig.open();
    EXPECT_EQ(orig.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Second"));
    orig.close();
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Mine")));

    // The same name under another database is accepted; a copy of a copy keeps the
    // GMT it was first copied from.
    messages->clear();
    messages->pushInput(QStringLiteral("Mine"));
    picks = {{kOther, QStringLiteral("A")}};
    AddModificationTable();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(gmtNames(kOther).contains(QStringLiteral("Mine")));
    messages->pushInput(QStringLiteral("Copy of mine"));
    picks = {{kBuilding, QStringLiteral("Mine")}};
    AddModificationTable();
    // GMT.3 is now taken by Mine, so this copy is number 4. Its origin reads Second and not Mine,
    // because the origin is carried along from the GMT being copied.
    orv::db::Table second(QDir(building).filePath(QStringLiteral("GMT.4")), QStringLiteral("ID_ORIG.DB"));
    second.open();
    EXPECT_EQ(second.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Second"));
}

TEST_F(GmtRoutinesTest, NewGmtEndsOnCancel)
{
    // No value means the name input was cancelled and ends the routine silently; an empty string
    // would be a blank name and bring a message.
    messages->pushInput(std::nullopt);
    AddModificationTable();
    messages->pushInput(QStringLiteral("Fine"));
    // The second way out: the name is accepted and the database pick is cancelled.
    picks = {{QString(), QString()}};
    AddModificationTable();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(gmtNames(kBuilding).size(), 3);
}

TEST_F(GmtRoutinesTest, TheNewFolderIsTheFirstFreeNumber)
{
    // Leaves a gap between folders 0 and 2. The first call fills it with 1; the second skips 1,
    // now claimed, and 2, which still exists, and gives 3.
    ASSERT_TRUE(QDir(QDir(building).filePath(QStringLiteral("gmt.1"))).removeRecursively());
    // GetNewGMTFolderName takes no arguments, so the database it numbers for has to be selected
    // beforehand.
    ASSERT_TRUE(registry->Select(kBuilding, QStringLiteral("Standard")));
    EXPECT_EQ(GetNewGMTFolderName(), QStringLiteral("GMT.1"));
    // The name is claimed: the next call moves on.
    EXPECT_EQ(GetNewGMTFolderName(), QStringLiteral("GMT.3"));
}

TEST_F(GmtRoutinesTest, AFailedCopyLeavesNothingListed)
{
    // A file with a table's extension but no table in it makes the copy of Third fail.
    writeFile(QDir(building).filePath(QStringLiteral("gmt.2/junk.db")), "not a table");
    messages->pushInput(QStringLiteral("Broken"));
    picks = {{kBuilding, QStringLiteral("Third")}};
    AddModificationTable();
    ASSERT_EQ(messages->texts().size(), 1);
    // The message begins with the reason for the failure, so just its fixed ending is compared.
    EXPECT_TRUE(messages->texts()[0].endsWith("\r\nCopy GMT Failed, Call ORVANE®.")) << messages->texts()[0].toStdString();
    // GMT.3 would have been the target folder; a half-made copy left there would take up the
    // number and could be listed as a GMT.
    EXPECT_FALSE(QFileInfo::exists(QDir(building).filePath(QStringLiteral("GMT.3"))));
    EXPECT_FALSE(gmtNames(kBuilding).contains(QStringLiteral("Broken")));
}

TEST_F(GmtRoutinesTest, DeleteArchivesThenRemoves)
{
    // A standard GMT is refused.
    setIdField(QDir(building).filePath(QStringLiteral("gmt.0")), "Owner", QStringLiteral("ORVANE"));
    // The owner was written straight to the ID table. The refusal comes right after the pick: its
    // text is the sole message, so no confirmation was asked.
    registry->Rescan();
    picks = {{kBuilding, QStringLiteral("Standard")}};
    DeleteCurrentGMT();
    EXPECT_EQ(messages->texts(), QStringList{"Cannot Delete Standard Global Mod Tables."});

    messages->clear();
    picks = {{kBuilding, QStringLiteral("Second")}};
    DeleteCurrentGMT();
    // This is the confirmation. No answer is queued for it, and the deletion goes ahead.
    EXPECT_EQ(messages->texts(), QStringList{"Delete [" + kBuilding + " - Second]"});
    EXPECT_FALSE(QFileInfo::exists(QDir(building).filePath(QStringLiteral("gmt.1"))))
        << QDir(QDir(building).filePath(QStringLiteral("gmt.1"))).entryList(QDir::AllEntries | QDir::Hidden).join(',').toStdString()
        << messages->texts().join('|').toStdString();
    EXPECT_FALSE(gmtNames(kBuilding).contains(QStringLiteral("Second")));
    ASSERT_EQ(archives().size(), 1);
    // The busy flag is global and has to be down again after the routine, on the failing path as
    // well.
    EXPECT_FALSE(DbOperationBusy);

    // ... and comes back with Restore GMT; the archive goes.
    messages->clear();
    // restoreChoice is still 0, which takes the one archive just made by the deletion.
    RestoreGMT();
    EXPECT_EQ(restoreEntries, QStringList{kBuilding + " - Second"});
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Second")));
    EXPECT_TRUE(archives().isEmpty());
    // Whatever was unpacked or built in the private folder on the way must be gone afterwards.
    EXPECT_TRUE(QDir(privateDir).isEmpty());
}

TEST_F(GmtRoutinesTest, DeleteKeepsTheGmtWhenItCannotBeArchived)
{
    const QString third = QDir(building).filePath(QStringLiteral("gmt.2"));
    {
        orv::db::Table items(third, QStringLiteral("ITEMS.DB"));
        // The open table stands for another user on the network. It is released at the end of the
        // block, so the second half of the test fails for a different reason.
        items.open();
        picks = {{kBuilding, QStringLiteral("Third")}};
        DeleteCurrentGMT();
        // The confirmation was recorded before this message, hence last().
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Table In Use On The Network, Try Again later: ITEMS.DB"));
    }
    EXPECT_TRUE(QFileInfo(QDir(third).filePath(QStringLiteral("ITEMS.DB"))).isFile());

    // A GGMT that is not a folder: no archive, the GMT stays.
    QDir(ggmt()).removeRecursively();
    // A plain file with the folder's name keeps the archive folder from being created.
    writeFile(ggmt(), "a file");
    messages->clear();
    picks = {{kBuilding, QStringLiteral("Third")}};
    DeleteCurrentGMT();
    // The confirmation and then the failure. The archive comes before the removal, so a failure
    // here must cost nothing.
    ASSERT_EQ(messages->texts().size(), 2);
    EXPECT_TRUE(messages->texts()[1].startsWith("Path Not Found [")) << messages->texts()[1].toStdString();
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Third")));
    EXPECT_FALSE(DbOperationBusy);
}

TEST_F(GmtRoutinesTest, RestoreListsOnlyInstalledDatabasesAndKeepsTheArchiveUnlessRestored)
{
    RestoreGMT();
    EXPECT_EQ(messages->texts(), QStringList{"Nothing Found To Restore"});

    QDir().mkpath(ggmt());
    const QString third = QDir(building).filePath(QStringLiteral("gmt.2"));
    archiveTo(kBuilding, QStringLiteral("Third"), QDir(ggmt()).filePath(QStringLiteral("1.GMT")));
    // The archive takes over the ID table as it stands, so 2.GMT names a database that is not
    // installed. The parent is put back afterwards, because the GMT itself is used again below.
    setIdField(third, "Parent", QStringLiteral("Gone Database"));
    archiveTo(kBuilding, QStringLiteral("Third"), QDir(ggmt()).filePath(QStringLiteral("2.GMT")));
    setIdField(third, "Parent", kBuilding);
    writeFile(QDir(ggmt()).filePath(QStringLiteral("3.GMT")), "not an archive");

    // Cancel keeps everything.
    messages->clear();
    restoreChoice = -1;
    RestoreGMT();
    // Of the three files, 1.GMT alone is offered: 2.GMT has no database here and 3.GMT cannot be
    // read. Neither is deleted for that.
    EXPECT_EQ(restoreEntries, QStringList{kBuilding + " - Third"});
    EXPECT_EQ(archives().size(), 3);

    // A restore that fails keeps its archive.
    {
        orv::db::Table items(third, QStringLiteral("ITEMS.DB"));
        items.open();
        restoreChoice = 0;
        // Third is still installed, unlike in the delete test, so a Yes is queued for the restore
        // over it. The open table then stops the restore.
        messages->pushAnswer(orv::mrYes);
        RestoreGMT();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Table In Use On The Network, Try Again later: ITEMS.DB"));
        EXPECT_EQ(archives().size(), 3);
    }
    messages->pushAnswer(orv::mrYes);
    RestoreGMT();
    // With the table closed the same choice succeeds and removes its own archive, leaving the two
    // that were not offered.
    EXPECT_EQ(archives(), (QStringList{"2.GMT", "3.GMT"}));
}

TEST_F(GmtRoutinesTest, ADeclinedUpdateIsDroppedAfterItsNotes)
{
    // The archive of a database this system lacks: the dialog says so, and the archive
    // and its notes go as after an installation.
    const QString updates = QDir(root).filePath(QStringLiteral("Updates"));
    QDir().mkpath(updates);
    const QString third = QDir(building).filePath(QStringLiteral("gmt.2"));
    // Written before archiving, so that the delivered archive carries the unknown parent.
    setIdField(third, "Parent", QStringLiteral("Gone Database"));
    archiveTo(kBuilding, QStringLiteral("Third"), QDir(updates).filePath(QStringLiteral("a.GMT")));
    writeFile(QDir(updates).filePath(QStringLiteral("a.txt")), "Notes of A");
    ImportUpdateGMTs();
    EXPECT_EQ(messages->texts(), QStringList{"Database Not Found On This System, Cannot Associate GMT"});
    // Notes belong to an archive by base name: a.txt goes with a.GMT.
    EXPECT_EQ(notesShown, QStringList{"Notes of A"});
    EXPECT_TRUE(QDir(updates).isEmpty());
}

TEST_F(GmtRoutinesTest, UpdatesAreInstalledInOrderWithTheirNotes)
{
    const QString updates = QDir(root).filePath(QStringLiteral("Updates"));
    QDir().mkpath(updates);
    const QString third = QDir(building).filePath(QStringLiteral("gmt.2"));
    // One GMT serves as the source of four deliveries: it is renamed before each archive, and
    // archiveTo rescans to find it under the new name.
    setIdField(third, "Name", QStringLiteral("Delivered A"));
    archiveTo(kBuilding, QStringLiteral("Delivered A"), QDir(updates).filePath(QStringLiteral("a.GMT")));
    setIdField(third, "Name", QStringLiteral("Delivered B"));
    // The lower-case extension must be picked up like the others.
    archiveTo(kBuilding, QStringLiteral("Delivered B"), QDir(updates).filePath(QStringLiteral("b.gmt")));
    setIdField(third, "Name", QStringLiteral("Delivered C"));
    archiveTo(kBuilding, QStringLiteral("Delivered C"), QDir(updates).filePath(QStringLiteral("c.GMT")));
    setIdField(third, "Name", QStringLiteral("Delivered D"));
    archiveTo(kBuilding, QStringLiteral("Delivered D"), QDir(updates).filePath(QStringLiteral("d.GMT")));
    // Without this the source itself would still be called Delivered D, and the check below that D
    // was not installed would fail.
    setIdField(third, "Name", QStringLiteral("Third"));
    writeFile(QDir(updates).filePath(QStringLiteral("a.txt")), "Notes of A");
    writeFile(QDir(updates).filePath(QStringLiteral("b.txt")), "Notes of B");
    writeFile(QDir(updates).filePath(QStringLiteral("d.txt")), "Notes of D");

    ImportUpdateGMTs();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    EXPECT_EQ(notesShown, (QStringList{"Notes of A", "Notes of B"}));
    EXPECT_EQ(notesCaptions, (QStringList{"Add New GMT", "Add New GMT"}));
    // c has no notes: it is installed and the pick-up stops there; d waits.
    const QStringList names = gmtNames(kBuilding);
    for (const char *n : {"Delivered A", "Delivered B", "Delivered C"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    EXPECT_FALSE(names.contains(QStringLiteral("Delivered D")));
    // An installed archive is removed together with its notes, so a, b and c are gone while d
    // keeps both files for a later run.
    EXPECT_EQ(QDir(updates).entryList(QDir::Files), (QStringList{"d.GMT", "d.txt"}));
}

TEST_F(GmtRoutinesTest, AnUpdateThatFailsStaysAndIsNamedOncePerRun)
{
    const QString updates = QDir(root).filePath(QStringLiteral("Updates"));
    QDir().mkpath(updates);
    writeFile(QDir(updates).filePath(QStringLiteral("bad.GMT")), "not an archive");
    writeFile(QDir(updates).filePath(QStringLiteral("bad.txt")), "Notes");
    ImportUpdateGMTs();
    // The archive is still there, so the second call meets it again, but the failure has already
    // been reported and stays silent.
    ImportUpdateGMTs();
    const QStringList texts = messages->texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].contains(QDir(updates).filePath(QStringLiteral("bad.GMT")))) << texts[0].toStdString();
    EXPECT_EQ(QDir(updates).entryList(QDir::Files), (QStringList{"bad.GMT", "bad.txt"}));
    // The notes announce an installed GMT, so a failed one must not show them.
    EXPECT_TRUE(notesShown.isEmpty());
}

} // namespace
} // namespace orv::test
