/*
 * Drives the blank photo sheet form and its report against a claim folder on disk, then checks
 * what they leave behind. The fixture prepares the folder and the global hooks, and one helper
 * writes entries straight into the table, bypassing the form. The form tests click the form's
 * handlers inside a block, so that the form is destroyed before a second helper reopens the table
 * and reads the rows back. The print test sends the report to a print file and inspects its page
 * text and line drawing. Hooks and command services are process-wide, so teardown clears them
 * after each test.
 */
#include "photos/BlankPhotoSheets.h"

#include "appcore/ClaimCommandServices.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ProductHooks.h"
#include "photos/Imager.h"
#include "platform/report/PageStore.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"

namespace {

using orv::report::Op;

class BlankPhotoSheetsTest : public ClaimFolderFixture {
public:
    void SetUp() override
    {
        // The base class must run first, because the lines below already use the folders it
        // provides.
        ClaimFolderFixture::SetUp();
        QDir(root).mkpath(QStringLiteral("GRAPHICS"));
        // Not a decodable bitmap: the tests check at most that image data is present, never what
        // it shows.
        orv::test::writeFile(ResolvePath(root, QStringLiteral("GRAPHICS/MTBlank.bmp")), QByteArray("BM placeholder", 14));
        setClaimCounters(1000);
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("localpb.*")));
        // The hooks are positional. The last one's "2.6" is what the print test expects to find on
        // the page as "PHOTO-1/2.6".
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
    }
    void TearDown() override
    {
        // Undoes the registration made by the last test, so that it does not carry over into
        // others.
        SetClaimCommandServices({});
        SetProductHooks({});
        ClaimFolderFixture::TearDown();
    }

    // (order, date, comment) of the entries in table order.
    std::vector<std::tuple<QVariant, QDate, QString>> entries()
    {
        orv::db::Table t(claimDir, QStringLiteral("BlkPhoto.db"));
        t.open();
        std::vector<std::tuple<QVariant, QDate, QString>> out;
        for (t.first(); !t.eof(); t.next())
            out.emplace_back(t.fieldByName("Order")->value(), t.fieldByName("Date")->asDate(),
                             t.fieldByName("Comment")->asString());
        return out;
    }

    // Can be called repeatedly: the tests rely on the component copy keeping entries that are
    // already there. A failed assertion leaves only this helper, and the calling test carries on.
    // An invalid date or an empty comment is not written, so the field stays unset.
    void addEntry(double order, const QString &comment, const QDate &date = QDate(2026, 2, 3))
    {
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("BlkPhoto.*")));
        orv::db::Table t(claimDir, QStringLiteral("BlkPhoto.db"));
        t.open();
        t.append();
        t.fieldByName("Order")->setValue(order);
        t.fieldByName("UniqueTransaction")->setAsInteger(int(5000 + order));
        t.fieldByName("Description")->setAsString(comment);
        t.fieldByName("TakenBy")->setAsString(QStringLiteral("Insured"));
        if (date.isValid())
            t.fieldByName("Date")->setValue(date);
        if (!comment.isEmpty())
            t.fieldByName("Comment")->setAsString(comment);
        t.post();
    }
};

TEST_F(BlankPhotoSheetsTest, ANewClaimStartsWithOneEntryOfTodayAndNewPhotoFollowsItByTen)
{
    {
        TForm_BlkPhoto form(nullptr, claimDir);
        ASSERT_EQ(form.table()->recordCount(), 1);
        // The starting entry has no order at all, yet the next photo gets 10, so the missing order
        // counts as 0 in the step of ten.
        EXPECT_TRUE(form.table()->fieldByName("Order")->isNull());
        EXPECT_EQ(form.table()->fieldByName("Date")->asDate(), QDate::currentDate());
        EXPECT_EQ(form.table()->fieldByName("Description")->asString(), "Untitled Image #1");
        EXPECT_FALSE(form.table()->fieldByName("ImageData")->asBytes().isEmpty());
        form.NewPhotoClick();
    }
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<0>(rows[1]).toDouble(), 10);
    EXPECT_EQ(std::get<1>(rows[1]), QDate::currentDate());
}

TEST_F(BlankPhotoSheetsTest, NewPhotoBetweenEntriesHalvesTheGapAndKeepsAnEmptyDateEmpty)
{
    addEntry(10, QStringLiteral("first"), QDate());
    addEntry(20, QStringLiteral("second"));
    {
        TForm_BlkPhoto form(nullptr, claimDir);
        form.table()->first();
        form.NewPhotoClick(); // 15
        // Goes back to the first entry, whose successor is now 15 rather than 20, so the next
        // order is (10 + 15) / 2 = 12.5.
        form.table()->locate(QStringLiteral("Order"), {10.0});
        form.NewPhotoClick(); // 12.5
    }
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 4u);
    const double expected[] = {10, 12.5, 15, 20};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(std::get<0>(rows[i]).toDouble(), expected[i]) << i;
    // This row was inserted after the entry at 10, which has no date. An unset date must carry
    // over as unset, not as the zero day of a numeric date.
    EXPECT_FALSE(std::get<1>(rows[1]).isValid()); // not 30 December 1899
}

TEST_F(BlankPhotoSheetsTest, DeleteNeverTheLastAndMovesSwapTheOrder)
{
    addEntry(10, QStringLiteral("a"));
    {
        TForm_BlkPhoto form(nullptr, claimDir);
        // With a single entry the delete is refused, so the count stays at 1.
        form.DeletePhotoClick();
        EXPECT_EQ(form.table()->recordCount(), 1);
    }
    addEntry(20, QStringLiteral("b"));
    addEntry(30, QStringLiteral("c"));
    {
        TForm_BlkPhoto form(nullptr, claimDir);
        form.table()->last();
        // Turns a, b, c into a, c, b, and the cursor stays on the entry that moved.
        form.MoveUpClick();
        EXPECT_EQ(form.table()->fieldByName("Comment")->asString(), "c");
        form.table()->first();
        form.MoveUpClick(); // at the top: nothing
        // The cursor is still on "a", so c and b remain, in that order.
        form.DeletePhotoClick();
    }
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<2>(rows[0]), "c");
    EXPECT_EQ(std::get<2>(rows[1]), "b");
}

TEST_F(BlankPhotoSheetsTest, ThreeEntriesPrintOnTwoPagesUnderTheClaimsJobName)
{
    addEntry(10, QStringLiteral("North wall"));
    addEntry(20, QString());
    addEntry(30, QStringLiteral("Attic"));
    TMTPrtImgForm printer(QStringLiteral("BlkPhoto.db"), claimDir);
    TDBReportSystem system;
    printer.PrepareReport(system);
    EXPECT_EQ(system.DefaultName, "F-1 - Photos");
    // Stands in for the setup dialog: it directs the output to a file, and returning true lets the
    // run go ahead.
    const QString file = dir.file(QStringLiteral("photos.KVP"));
    system.setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    system.ExecuteForUser(QStringLiteral("ADJ"), 1);
    const auto pages = std::make_shared<orv::report::PageStore>(orv::report::loadPrintFile(file));
    ASSERT_EQ(pages->pageCount(), 2);
    const QString page1 = orv::report::pagesAsText(*pages, orv::report::PageRange(QStringLiteral("1")));
    const QString page2 = orv::report::pagesAsText(*pages, orv::report::PageRange(QStringLiteral("2")));
    EXPECT_TRUE(page1.contains(QStringLiteral("page 1")));
    EXPECT_TRUE(page1.contains(QStringLiteral("PHOTO-1/2.6")));
    EXPECT_TRUE(page1.contains(QStringLiteral("North wall")));
    // The entry's default date, 3 February 2026, printed as month, day and two-digit year.
    EXPECT_TRUE(page1.contains(QStringLiteral(": 2/3/26")));
    EXPECT_TRUE(page2.contains(QStringLiteral("page 2")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Attic")));
    EXPECT_TRUE(page2.contains(QStringLiteral(": 3")));
    // The frames' top-left corners: upper and lower on page 1, upper on page 2; the entry
    // without comment has nine ruled lines.
    auto corners = [&](int page) {
        // Collected in drawing order, not sorted, so the indexes checked below depend on each
        // frame's top edge being drawn before its bottom edge.
        std::vector<double> tops;
        int rules = 0;
        for (const orv::report::Command &c : pages->pages[size_t(page)].drawing.commands) {
            if (c.op != Op::Line)
                continue;
            const double x1 = orv::report::toInches(c.v[0]), y1 = orv::report::toInches(c.v[1]);
            const double x2 = orv::report::toInches(c.v[2]), y2 = orv::report::toInches(c.v[3]);
            // A horizontal line from 0.5 to 1.5 inches is the left corner mark of a frame edge, so
            // each frame adds two.
            if (qAbs(x1 - 0.5) < 1e-3 && qAbs(x2 - 1.5) < 1e-3 && qAbs(y1 - y2) < 1e-3)
                tops.push_back(y1);
            if (qAbs(x1 - 6.6) < 0.02 && qAbs(y1 - y2) < 1e-3 && x2 > 7.5)
                ++rules;
        }
        return std::pair{tops, rules};
    };
    // Indexes count from 0 here, while the page ranges above count from 1.
    const auto [tops1, rules1] = corners(0);
    const auto [tops2, rules2] = corners(1);
    ASSERT_EQ(tops1.size(), 4u); // top and bottom edges of two frames
    EXPECT_NEAR(tops1[0], 1.9, 1e-3);
    // Index 2 is the lower frame's top edge, 4.25 inches below the upper one's at 1.9.
    EXPECT_NEAR(tops1[2], 6.15, 1e-3);
    ASSERT_EQ(tops2.size(), 2u);
    EXPECT_NEAR(tops2[0], 1.9, 1e-3);
    // The nine lines belong to the entry at 20, which has no comment. Page 2 holds only "Attic",
    // so it has none.
    EXPECT_EQ(rules1, 9);
    EXPECT_EQ(rules2, 0);
}

TEST_F(BlankPhotoSheetsTest, RegisteredForTheClaimCommand)
{
    RegisterPhotoScreens();
    EXPECT_TRUE(bool(GetClaimCommandServices().printBlankPhotoSheet));
}

} // namespace
