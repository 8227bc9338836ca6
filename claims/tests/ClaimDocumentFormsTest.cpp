/*
 * Tests the notebook, attachment and history pages on real table files in a claim folder. A test
 * appends its rows, builds a page, drives the widgets or click handlers, and compares labels,
 * messages and stored fields. Edits are read back after the page has been destroyed, so a page
 * must have written them by then. Notebook and attachment pages also rename the current node of a
 * shared tree, and the attachment tests replace the program that opens documents with a recorder.
 */
#include "claims/ClaimDocumentForms.h"

#include "appcore/DocumentForms.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Adds the tables the pages work on and a tree whose current item stands for the open document.
// The pages receive a pointer to this tree, so it has to outlive them.
class ClaimDocumentFormsTest : public ClaimFolderFixture {
public:
    QTreeWidget tree;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // A failed copy is fatal here, and GoogleTest then skips the test body, so no page is
        // tried without its table.
        for (const char *mask : {"books.*", "attachdoc.*", "history.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        // The tree owns the node, so nothing deletes it here. Its text shows later whether a page
        // has renamed it.
        auto *node = new QTreeWidgetItem(&tree, {QStringLiteral("Old title")});
        tree.setCurrentItem(node);
    }

    QString readField(const QString &table, int id, const QString &field)
    {
        orv::db::Table t(claimDir, table);
        t.open();
        return t.findKey({id}) ? t.fieldByName(field)->asString() : QStringLiteral("<none>");
    }
};

// ---- notebook ----

TEST_F(ClaimDocumentFormsTest, NotebookEditsItsRowAndNamesTheTreeNode)
{
    // Two rows are needed to show that the page goes to id 1002 and leaves 1001 untouched.
    appendRow(claimDir, QStringLiteral("Books.db"),
              {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("First")}, {"BookData", QStringLiteral("a")}});
    appendRow(claimDir, QStringLiteral("Books.db"),
              {{"UniqueTransaction", 1002}, {"Description", QStringLiteral("Second")}, {"BookData", QStringLiteral("b")}});
    {
        // The surrounding block destroys the page before the table is read, which is the point by
        // which title and memo must be stored.
        std::unique_ptr<TNotepad> page(TNotepad::CreateForNotebook(nullptr, &tree, QStringLiteral("books.db"), 1002, claimDir));
        auto *title = page->findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
        auto *memo = page->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"));
        EXPECT_EQ(title->text(), "Second");
        EXPECT_EQ(memo->toPlainText(), "b");
        EXPECT_EQ(page->windowTitle(), "Second");
        // setText raises textChanged but not textEdited, so the node and the window title have to
        // follow without any typing by a user.
        title->setText(QStringLiteral("Roof notes"));
        EXPECT_EQ(tree.currentItem()->text(0), "Roof notes");
        EXPECT_EQ(page->windowTitle(), "Roof notes");
        // An empty title leaves the node's name.
        title->setText(QString());
        EXPECT_EQ(tree.currentItem()->text(0), "Roof notes");
        title->setText(QStringLiteral("Roof"));
        // Qt emits textEdited only for changes made by the user, so the test raises it by hand to
        // make the new title count as typed.
        Q_EMIT title->textEdited(title->text());
        memo->setPlainText(QStringLiteral("Shingles missing"));
    }
    EXPECT_EQ(readField(QStringLiteral("Books.db"), 1002, QStringLiteral("Description")), "Roof");
    EXPECT_EQ(readField(QStringLiteral("Books.db"), 1002, QStringLiteral("BookData")), "Shingles missing");
    EXPECT_EQ(readField(QStringLiteral("Books.db"), 1001, QStringLiteral("BookData")), "a");
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimDocumentFormsTest, MissingNotebookOpensEmptyAndReadOnly)
{
    appendRow(claimDir, QStringLiteral("Books.db"),
              {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("Other")}, {"BookData", QStringLiteral("keep")}});
    {
        // Id 1009 has no row. The page is still created, but it reports the id, says found() is
        // false and becomes read-only.
        std::unique_ptr<TNotepad> page(TNotepad::CreateForNotebook(nullptr, &tree, QStringLiteral("books.db"), 1009, claimDir));
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Can not find notebook 1009")});
        EXPECT_FALSE(page->found());
        EXPECT_TRUE(page->bReadOnly());
        EXPECT_TRUE(page->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"))->toPlainText().isEmpty());
        EXPECT_TRUE(page->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text().isEmpty());
    }
    // Destroying the empty page must not write its blank boxes into the one row that exists, or
    // "keep" would be lost. The node keeps its name too, although the title box is empty.
    EXPECT_EQ(readField(QStringLiteral("Books.db"), 1001, QStringLiteral("BookData")), "keep");
    EXPECT_EQ(tree.currentItem()->text(0), "Old title");
}

TEST_F(ClaimDocumentFormsTest, TheClaimsDocumentFormsAreRegistered)
{
    // Forms are looked up by class name, so these strings have to match the registered ones
    // exactly.
    RegisterClaimDocumentForms();
    for (const char *cls : {"TNotepad", "TAttachFiles", "TForm_History"})
        EXPECT_TRUE(IsDocumentFormRegistered(QLatin1String(cls))) << cls;
}

// ---- attachments ----

class AttachmentsTest : public ClaimDocumentFormsTest {
public:
    QString tempDir;
    // The opener in force before the test. It has to come back in TearDown, because the
    // replacement captures this fixture object and would otherwise point to a destroyed one.
    TAttachFiles::DocumentOpener previousOpener;
    // Paths handed to the opener, in call order. A path is noted even when the opener then reports
    // failure.
    QStringList opened;
    // Set to false to act as a system that has no program for the file type.
    bool openerSucceeds = true;

    void SetUp() override
    {
        ClaimDocumentFormsTest::SetUp();
        tempDir = GetTempDir();
        previousOpener = TAttachFiles::SetDocumentOpener([this](const QString &path) {
            opened << path;
            return openerSucceeds;
        });
    }
    void TearDown() override
    {
        TAttachFiles::SetDocumentOpener(previousOpener);
        ClaimDocumentFormsTest::TearDown();
    }
    // Any folders in name must exist already, since QFile does not create them. The file is
    // closed, and so flushed, when f goes out of scope.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(AttachmentsTest, AttachViewAndSaveKeepTheBytesAndTheBareName)
{
    appendRow(claimDir, QStringLiteral("ATTACHDOC.DB"),
              {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("Untitled Attachment #1")}});
    // The explicit length of 10 keeps the zero byte (5 + 1 + 4). Without it the array would end
    // after "sheet" and the test would not show that binary content survives.
    const QByteArray bytes("sheet\0data", 10);
    QDir().mkpath(dir.file(QStringLiteral("in/sub")));
    const QString source = writeFile(QStringLiteral("in/sub/report.final.xls"), bytes);
    {
        std::unique_ptr<TAttachFiles> page(
            TAttachFiles::CreateForAttachment(nullptr, &tree, 1001, QStringLiteral("ATTACHDOC.DB"), claimDir));
        EXPECT_EQ(page->windowTitle(), "Attached Document");
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("SizeLabel"))->text(), "0 bytes");
        // The file dialog takes its answer from this queue, so the name must be there before the
        // click that opens the dialog.
        rec->pushFileName(source);
        page->AttachDocumentClick();
        EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text(), "report.final.xls");
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("SizeLabel"))->text(), "10 bytes");
        EXPECT_EQ(tree.currentItem()->text(0), "report.final.xls");
        EXPECT_EQ(rec->shown().back().caption, "Open Data File");

        // Viewing writes a read-only copy, the next free "_n" name when taken.
        QFile::remove(QDir(tempDir).filePath(QStringLiteral("report.final.xls")));
        // A leftover copy under either name would shift the numbering. With both gone, the first
        // view gets report.final.xls and the second report.final_0.xls: the number goes before the
        // last dot only.
        QFile::remove(QDir(tempDir).filePath(QStringLiteral("report.final_0.xls")));
        page->ViewDocumentClick();
        page->ViewDocumentClick();
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened[0], QDir(tempDir).filePath(QStringLiteral("report.final.xls")));
        EXPECT_EQ(opened[1], QDir(tempDir).filePath(QStringLiteral("report.final_0.xls")));
        QFile copy(opened[1]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
        EXPECT_FALSE(QFileInfo(opened[1]).permissions() & QFileDevice::WriteOwner);
        // Attachments hold claim data: nobody but the user reads the copy.
        EXPECT_FALSE(QFileInfo(opened[1]).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

        const QString target = dir.file(QStringLiteral("out.xls"));
        rec->pushFileName(target);
        page->SaveDocumentClick();
        EXPECT_EQ(rec->shown().back().caption, "Save Data File");
        // The dialog proposes the stored name, while the bytes go to the name the user picks, here
        // out.xls.
        EXPECT_TRUE(rec->shown().back().text.endsWith(QStringLiteral("/report.final.xls")));
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), bytes);
        for (const QString &p : opened) {
            // The copies are read-only, and some platforms refuse to delete such a file until it
            // is writable again.
            QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(p);
        }
    }
    // Attaching replaced the description with the bare file name, and this confirms that the new
    // name was stored along with the page's other edits.
    EXPECT_EQ(readField(QStringLiteral("ATTACHDOC.DB"), 1001, QStringLiteral("Description")), "report.final.xls");
}

TEST_F(AttachmentsTest, ViewingANameWithFoldersStaysInTheTemporaryFolder)
{
    // The copy is named after the part behind the last slash or backslash, so "..\\..\\win.ini"
    // gives win.ini. A description of ".." or one ending in a slash leaves no name, and viewing is
    // refused with a message.
    const struct {
        QString description;
        QString copyName; // empty: refused
    } cases[] = {
        {QStringLiteral("../../escape.txt"), QStringLiteral("escape.txt")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\win.ini"), QStringLiteral("win.ini")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("folder/"), QString()},
    };
    // Rows from earlier cases stay in the table, so each case needs an id of its own.
    int id = 1001;
    for (const auto &c : cases) {
        appendRow(claimDir, QStringLiteral("ATTACHDOC.DB"),
                  {{"UniqueTransaction", id}, {"Description", c.description}, {"DataFile", QByteArray("x")}});
        // Paths and messages are emptied together, so the counts of one below belong to the
        // current case alone.
        opened.clear();
        rec->clear();
        {
            std::unique_ptr<TAttachFiles> page(
                TAttachFiles::CreateForAttachment(nullptr, &tree, id, QStringLiteral("ATTACHDOC.DB"), claimDir));
            page->ViewDocumentClick();
        }
        if (c.copyName.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.description.toStdString();
            ASSERT_EQ(rec->texts().size(), 1);
            EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("is not a file name"))) << c.description.toStdString();
        } else {
            // The check is fatal because the next lines index opened[0], which must not happen on
            // an empty list.
            ASSERT_EQ(opened.size(), 1) << c.description.toStdString();
            EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QFileInfo(tempDir).absoluteFilePath());
            EXPECT_EQ(QFileInfo(opened[0]).fileName(), c.copyName);
            QFile::setPermissions(opened[0], QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(opened[0]);
        }
        ++id;
    }
}

TEST_F(AttachmentsTest, NoProgramForTheTypeIsSaidAndAMissingRowShowsNothing)
{
    appendRow(claimDir, QStringLiteral("ATTACHDOC.DB"),
              {{"UniqueTransaction", 1001}, {"Description", QStringLiteral("odd.zzq")}, {"DataFile", QByteArray("x")}});
    openerSucceeds = false;
    {
        std::unique_ptr<TAttachFiles> page(
            TAttachFiles::CreateForAttachment(nullptr, &tree, 1001, QStringLiteral("ATTACHDOC.DB"), claimDir));
        // The copy is written before the opener runs, so a failed launch leaves a file behind, and
        // the test removes it after checking the message.
        page->ViewDocumentClick();
        EXPECT_EQ(rec->texts().last(), "Could not find Associate Program to launch odd.zzq");
        QFile::setPermissions(opened[0], QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(opened[0]);
    }
    {
        std::unique_ptr<TAttachFiles> page(
            TAttachFiles::CreateForAttachment(nullptr, &tree, 1005, QStringLiteral("ATTACHDOC.DB"), claimDir));
        // An unknown id other than 0 adds nothing to work on: the page stays empty and read-only,
        // in contrast to id 0 below.
        EXPECT_FALSE(page->found());
        EXPECT_TRUE(page->bReadOnly());
        EXPECT_TRUE(page->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text().isEmpty());
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("SizeLabel"))->text(), "0 bytes");
    }
    // Record id 0 makes an "untitled" row.
    {
        std::unique_ptr<TAttachFiles> page(
            TAttachFiles::CreateForAttachment(nullptr, &tree, 0, QStringLiteral("ATTACHDOC.DB"), claimDir));
        EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text(), "untitled");
    }
}

// ---- history page ----

TEST_F(ClaimDocumentFormsTest, HistoryWithoutEstimatesShowsNoSupplements)
{
    // The page is given neither a folder nor an id, so it has to find the open claim through the
    // program's shared state.
    TForm_History page(nullptr);
    page.FormShow();
    EXPECT_EQ(page.windowTitle(), "KVW Claim History");
    for (const char *name : {"BuildingBox", "APSBox", "ContentsBox", "ALEBox"}) {
        auto *box = page.findChild<QGroupBox *>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        // The boxes use the same label names, so the search starts at the box. Starting at the
        // page would find one box's label for all four.
        EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("SupplementLabel"))->text(), "No Supplements");
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("Current%1").arg(row))->text(), "$0.00") << name;
            // The columns treat absence differently: current amounts fall back to zero, while the
            // original shows N/A because there is no earlier version to compare.
            EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("Original%1").arg(row))->text(), "N/A") << name;
        }
    }
    auto *grid = page.findChild<orv::dataui::DataGrid *>(QStringLiteral("DBGrid1"));
    // The history table was copied in SetUp, so the grid must have an open source even when there
    // are no estimates.
    EXPECT_TRUE(grid->dataSource()->active());
}

} // namespace

namespace {

TEST_F(ClaimDocumentFormsTest, HistoryWithTwoSupplementsShowsTheOriginalBesideTheCurrent)
{
    // SetUp of this class copies no estimate table, so a test that needs estimates brings its own.
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
    // ParentID links each version to the one before: 3 to 2, 2 to 1, and 1 to nothing. Row 3, of
    // type 2, is the current building estimate. Its two links back give "2 Supplements", and row 1
    // at the end of the chain is the original.
    const struct {
        int id, type, parent;
        double rcv;
    } rows[] = {{1, 1000, 0, 1000}, {2, 1000, 1, 2000}, {3, 2, 2, 3000}};
    for (const auto &r : rows)
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", r.id}, {"EstimateType", r.type}, {"ParentID", r.parent}, {"RCV", r.rcv},
                   {"Recoverable", r.rcv / 10}, {"Nonrecoverable", r.rcv / 20}, {"ACV", r.rcv * 0.85}});
    TForm_History page(nullptr);
    page.FormShow();
    auto *building = page.findChild<QGroupBox *>(QStringLiteral("BuildingBox"));
    EXPECT_EQ(building->findChild<QLabel *>(QStringLiteral("SupplementLabel"))->text(), "2 Supplements");
    // The second amount is recoverable plus nonrecoverable: 300 + 150 for the current version and
    // 100 + 50 for the original. The third is the ACV, 85 percent of the RCV.
    const char *current[] = {"$3,000.00", "$450.00", "$2,550.00"};
    const char *original[] = {"$1,000.00", "$150.00", "$850.00"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(building->findChild<QLabel *>(QStringLiteral("Current%1").arg(row))->text(), QLatin1String(current[row]));
        EXPECT_EQ(building->findChild<QLabel *>(QStringLiteral("Original%1").arg(row))->text(), QLatin1String(original[row]));
    }
    // The other types have no estimate.
    EXPECT_EQ(page.findChild<QGroupBox *>(QStringLiteral("ContentsBox"))
                  ->findChild<QLabel *>(QStringLiteral("SupplementLabel"))
                  ->text(),
              "No Supplements");
}

} // namespace
