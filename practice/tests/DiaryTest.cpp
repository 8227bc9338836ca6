/*
 * Tests the diary of one claim: adding, editing, completing, deleting and printing items, and the
 * library they can be taken from. Stored items lie in MTDIARYS.DB, where Sub Index 0 marks a
 * single item and another number ties it to a group in MTDIARYL.DB; sending them copies them into
 * the claim's MTDIARY.DB. Rows are usually stored before open() shows the claim. A modal runner
 * then has to be in place before the click that opens a dialog, because its lambda does the user's
 * part. diary() finally reads the claim's table afresh.
 */
#include "practice/ActivityManager.h"

#include "controls/ModalRunner.h"
#include "claims/ClaimDialogs.h"
#include "controls/XxDBDate.h"
#include "platform/dataui/DataGrid.h"
#include "practice/ActivityRows.h"
#include "practice/ClaimDiary.h"
#include "practice/DiaryLibrary.h"
#include "practice/tests/ActivityFixture.h"
#include "printing/tests/PreviewText.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using orv::db::Table;

class DiaryTest : public ActivityFixture {
public:
    // The claim starts without a date of loss, so tests that need one set this value themselves.
    inline static const QDate kLoss{2024, 2, 20};

    // A stored item of the list `subIndex`.
    void addStored(int subIndex, const char *startDay, double days, const char *description)
    {
        // A separate Table, closed on return, puts the row on disk without going through a form.
        Table t(root, QStringLiteral("MTDIARYS.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Sub Index"))->setAsInteger(subIndex);
        t.fieldByName(QStringLiteral("Start Day"))->setAsString(QLatin1String(startDay));
        t.fieldByName(QStringLiteral("Number of Days"))->setAsFloat(days);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(description));
        t.post();
    }
    int addGroup(const char *name)
    {
        Table t(root, QStringLiteral("MTDIARYL.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(name));
        t.post();
        // Sub Index is not set here: the table supplies it when the row is posted, so it can be
        // read only after post().
        return t.fieldByName(QStringLiteral("Sub Index"))->asInteger();
    }
    // Leaves start day and start date empty, so such an item shows in diary() with nothing before
    // the dots, as in "Existing@40 ..2024-02-20".
    void addDiary(const QDate &due, double secIndex, const char *description, bool completed = false)
    {
        Table t(claimDir, QStringLiteral("MTDIARY.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Due Date"))->setAsDate(due);
        t.fieldByName(QStringLiteral("SecIndex"))->setAsFloat(secIndex);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(description));
        t.fieldByName(QStringLiteral("Completed"))->setAsBoolean(completed);
        if (completed)
            t.fieldByName(QStringLiteral("Completed Date"))->setAsDate(due);
        t.post();
    }
    // "description@SecIndex start..due" in the diary's order.
    QStringList diary()
    {
        Table t(claimDir, QStringLiteral("MTDIARY.DB"));
        t.open();
        // The due date decides the order, not SecIndex, and an item without a due date comes
        // first.
        t.setIndexName(QStringLiteral("duedate"));
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1@%2 %3..%4")
                       .arg(t.fieldByName(QStringLiteral("Description"))->asString())
                       .arg(t.fieldByName(QStringLiteral("SecIndex"))->asFloat())
                       .arg(t.fieldByName(QStringLiteral("Start Date"))->asDate().toString(Qt::ISODate))
                       .arg(t.fieldByName(QStringLiteral("Due Date"))->asDate().toString(Qt::ISODate));
        return out;
    }
    void open() { openDocument(1); }
    static QString iso(const QDate &d) { return d.toString(Qt::ISODate); }
};

TEST_F(DiaryTest, StartDatesOfEachStartDay)
{
    // With this the claim has two of its dates, loss and received. The other four are absent and
    // must be replaced by today.
    FolderTable->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(kLoss);
    const QDate today = QDate::currentDate();
    // A claim date that is absent gives today and sets the flag. "Manual" gives today without the
    // flag, since nothing is missing, and an empty or unknown word gives a null date, also without
    // it. The words must match the stored spelling exactly.
    const struct {
        const char *day;
        QDate start;
        bool missing;
    } cases[] = {
        {"Date of Loss", kLoss, false},     {"Date Recieved", kReceived, false}, {"Date Assigned", today, true},
        {"Date Contacted", today, true},    {"Date Inspected", today, true},     {"Date Closed", today, true},
        {"Manual", today, false},           {"", QDate(), false},                {"Someday", QDate(), false},
    };
    for (const auto &c : cases) {
        // Reset for each case, so a true left by the case before cannot pass for a new result.
        bool missing = false;
        EXPECT_EQ(PostedDiaryStartDate(QLatin1String(c.day), missing), c.start) << c.day;
        EXPECT_EQ(missing, c.missing) << c.day;
    }
    EXPECT_EQ(DiaryMissingDateMessage(QStringLiteral("Date Closed")),
              "No Date Closed has been entered! Today's date has been used until the date is enetered");
    // The stored word and the word shown differ here: "Date Recieved" is the key, and the message
    // says "Date Received".
    EXPECT_EQ(DiaryMissingDateMessage(QStringLiteral("Date Recieved")),
              "No Date Received has been entered! Today's date has been used until the date is entered");
}

TEST_F(DiaryTest, SingleItemsPostInListOrderWithOneCombinedMessage)
{
    // The largest SecIndex is 40, and single items continue from it in steps of five: 45, 50 and
    // 55.
    addDiary(kLoss, 40, "Existing");
    addStored(0, "Date Recieved", 10, "Call insured");
    addStored(0, "Date Closed", 2, "Close file");
    addStored(0, "", 3, "No start");
    // Belongs to group 5, so the single item dialog must not offer it; hence the three records
    // counted below.
    addStored(5, "Manual", 1, "In a group");
    open();
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &add = dynamic_cast<TForm_MTDAddS &>(d);
        EXPECT_TRUE(add.SB_Done->isVisibleTo(&add));
        EXPECT_EQ(add.DS_List->dataSet()->recordCount(), 3);
        for (int row = 0; row < 3; ++row)
            add.DBGrid1->gridModel()->selectRow(row);
        // The answer is queued first, since the question comes up inside the click on Send.
        rec->pushAnswer(orv::mrYes);
        add.SB_Send->click();
        add.SB_Done->click();
        return d.result();
    });
    form->SB_DiaSglAdd->click();
    // The received date 2024-03-05 plus 10 days is due on 2024-03-15. The claim has no closing
    // date, so "Close file" starts today and is due two days later.
    const QString today = iso(QDate::currentDate());
    // The item without a start day keeps an empty start and due date (and sorts first).
    EXPECT_EQ(diary(), QStringList({"No start@55 ..", "Existing@40 ..2024-02-20", "Call insured@45 2024-03-05..2024-03-15",
                                    QStringLiteral("Close file@50 %1..%2").arg(today, iso(QDate::currentDate().addDays(2)))}))
        << diary().join('|').toStdString();
    EXPECT_TRUE(rec->texts().contains("Add Selected Activities to Dairy?"));
    // When several items are sent, one general warning stands for them, and the message that names
    // "Date Closed" must not appear.
    EXPECT_EQ(rec->texts().last(), "One of the dates was not entered! Today's date has been used until the date is entered");
    EXPECT_FALSE(rec->texts().contains(DiaryMissingDateMessage(QStringLiteral("Date Closed"))));
    // The single item list is not filtered any more.
    EXPECT_FALSE(form->Table_DiaryS->filtered());
}

TEST_F(DiaryTest, OneSingleItemShowsItsOwnWarning)
{
    // The description has two lines so that the question can be seen to quote just the first.
    addStored(0, "Date Closed", 0, "Close file\nmore");
    open();
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &add = dynamic_cast<TForm_MTDAddS &>(d);
        rec->pushAnswer(orv::mrYes);
        // No row is selected, so Send takes the current item. For one item the warning names the
        // missing date instead of using the general text.
        add.SB_Send->click();
        return 0;
    });
    form->SB_DiaSglAdd->click();
    EXPECT_TRUE(rec->texts().contains("Add \"Close file\" to Diary?"));
    EXPECT_EQ(rec->texts().last(), DiaryMissingDateMessage(QStringLiteral("Date Closed")));
    EXPECT_EQ(diary().size(), 1);
}

TEST_F(DiaryTest, AGroupPostsAfterTheLargestPlusTen)
{
    // A group starts at the largest SecIndex plus ten and goes on in fives: 40 leads to 50, 55 and
    // 60. A single item would have started at 45.
    addDiary(kLoss, 40, "Existing");
    const int group = addGroup("New claim");
    addStored(group, "Date Recieved", 2.5, "First");
    addStored(group, "Manual", 1, "Second");
    addStored(group, "Date Inspected", 3, "Third");
    // Not part of the group. The four rows counted at the end are the existing item and the three
    // of the group.
    addStored(0, "Manual", 1, "Single");
    open();
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &add = dynamic_cast<TForm_MTDAddG &>(d);
        // No keeps the dialog and adds nothing.
        rec->pushAnswer(orv::mrNo);
        add.SB_Send->click();
        // diary() opens its own table, so it shows what is stored while the dialog is still open.
        EXPECT_EQ(diary().size(), 1);
        rec->pushAnswer(orv::mrYes);
        add.SB_Send->click();
        return d.result();
    });
    form->SB_DiaGrpAdd->click();
    const QDate today = QDate::currentDate();
    const QStringList rows = diary();
    ASSERT_EQ(rows.size(), 4) << rows.join('|').toStdString();
    // Days rounded to a whole number, halves to even: 2.5 gives 2.
    EXPECT_TRUE(rows.contains("First@50 2024-03-05..2024-03-07")) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Second@55 %1..%2").arg(iso(today), iso(today.addDays(1)))));
    // The claim has no inspection date, so the third item starts today, and this alone brings up
    // the general warning.
    EXPECT_TRUE(rows.contains(QStringLiteral("Third@60 %1..%2").arg(iso(today), iso(today.addDays(3)))));
    EXPECT_TRUE(rec->texts().contains("Add the selected Group to Diary?"));
    EXPECT_EQ(rec->texts().last(), "One of the dates was not entered! Today's date has been used until the date is entered");
}

TEST_F(DiaryTest, DetailDoneAndAnotherChecksAndTheCompletionBox)
{
    open();
    const QDate today = QDate::currentDate();
    orv::controls::ScopedModalRunner runner([this, today](QDialog &d) {
        auto &detail = dynamic_cast<TForm_Diary &>(d);
        d.show();
        orv::db::DataSet *row = detail.DS_Diary->dataSet();
        // A new item: "Manual", today as start date.
        EXPECT_EQ(detail.CB_StartDay->currentText(), "Manual");
        EXPECT_EQ(row->fieldByName(QStringLiteral("Start Date"))->asDate(), today);
        // Without a description Done is refused and the dialog stays open, so the same dialog can
        // be filled in afterwards.
        detail.BB_Done->click();
        EXPECT_EQ(rec->texts().last(), "Diary Items have a Description.");
        detail.DBMemoDescription->setPlainText(QStringLiteral("Call adjuster"));
        PracticeFixture::typeIn(detail.EDays, QStringLiteral("7"));
        // Checking the box stamps today as completion date, and unchecking it empties the field
        // again.
        detail.CB_Completed->click();
        EXPECT_EQ(row->fieldByName(QStringLiteral("Completed Date"))->asDate(), today);
        detail.CB_Completed->click();
        EXPECT_TRUE(row->fieldByName(QStringLiteral("Completed Date"))->isNull());
        // Posts the first item, which got key 5 in the empty diary, and starts a new one in the
        // same dialog with key 10.
        detail.BB_Another->click();
        // The next item starts on today with the next key.
        EXPECT_DOUBLE_EQ(row->fieldByName(QStringLiteral("SecIndex"))->asFloat(), 10);
        // A new item comes with today filled in, so the date has to be cleared to reach the second
        // check.
        row->fieldByName(QStringLiteral("Start Date"))->clear();
        detail.DBMemoDescription->setPlainText(QStringLiteral("Second"));
        detail.BB_Done->click();
        EXPECT_EQ(rec->texts().last(), "Diary Items have a Start Date.");
        row->fieldByName(QStringLiteral("Start Date"))->setAsDate(today);
        detail.BB_Done->click();
        return d.result();
    });
    form->SB_DiaNew->click();
    // "Second" has the larger key but is due today, so it stands before the item due in seven
    // days. The single arg() fills both places of %1.
    EXPECT_EQ(diary(), QStringList({QStringLiteral("Second@10 %1..%1").arg(iso(today)),
                                    QStringLiteral("Call adjuster@5 %1..%2").arg(iso(today), iso(today.addDays(7)))}))
        << diary().join('|').toStdString();
}

TEST_F(DiaryTest, AClaimDateStartDayWarnsAndFollowsTheClaim)
{
    open();
    const QDate today = QDate::currentDate();
    orv::controls::ScopedModalRunner runner([this, today](QDialog &d) {
        auto &detail = dynamic_cast<TForm_Diary &>(d);
        d.show();
        detail.DBMemoDescription->setPlainText(QStringLiteral("Follow loss"));
        PracticeFixture::typeIn(detail.EDays, QStringLiteral("3"));
        detail.CB_StartDay->setCurrentIndex(0);
        // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the
        // signal is sent by hand to make the dialog react to the new start day.
        Q_EMIT detail.CB_StartDay->activated(0);
        EXPECT_EQ(rec->texts().last(), DiaryMissingDateMessage(QStringLiteral("Date of Loss")));
        // The claim has no date of loss yet, so the three days are counted from today.
        EXPECT_EQ(detail.DS_Diary->dataSet()->fieldByName(QStringLiteral("Due Date"))->asDate(), today.addDays(3));
        detail.BB_Done->click();
        return d.result();
    });
    form->SB_DiaNew->click();
    // Once the claim's dates give it a date of loss, the item moves with it.
    orv::controls::ScopedModalRunner dates([](QDialog &d) {
        auto &info = dynamic_cast<TPropertyInfo &>(d);
        info.LocalClaimSource->dataSet()->fieldByName(QStringLiteral("DateOfLoss"))->setAsDate(kLoss);
        info.DoneClick();
        return d.result();
    });
    form->SB_DiaDates->click();
    // The new date of loss becomes the start, and the three days are counted again from it:
    // 2024-02-20 gives 2024-02-23. The key stays 5.
    EXPECT_EQ(diary(), QStringList({"Follow loss@5 2024-02-20..2024-02-23"})) << diary().join('|').toStdString();
}

TEST_F(DiaryTest, SglSaveStoresTheItemInTheSingleItemList)
{
    open();
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        auto &detail = dynamic_cast<TForm_Diary &>(d);
        d.show();
        // Saving to the single item list makes the same description check as Done.
        detail.BB_SglSave->click();
        EXPECT_EQ(rec->texts().last(), "Diary Items have a Description.");
        detail.DBMemoDescription->setPlainText(QStringLiteral("Reusable"));
        PracticeFixture::typeIn(detail.EDays, QStringLiteral("4"));
        // No activated() is sent here, so the dialog gives no warning, yet the save below must
        // still take the start day from the box.
        detail.CB_StartDay->setCurrentIndex(detail.CB_StartDay->findText("Date Closed"));
        rec->pushAnswer(orv::mrYes);
        detail.BB_SglSave->click();
        EXPECT_TRUE(rec->texts().contains("Add to Single Item Diary List?"));
        // Cancel drops the claim item, while the copy in the single item list has already been
        // stored and stays.
        detail.BB_Cancel->click();
        return d.result();
    });
    form->SB_DiaNew->click();
    // The claim item itself is not saved by the command.
    EXPECT_TRUE(diary().isEmpty());
    Table single(root, QStringLiteral("MTDIARYS.DB"));
    single.open();
    ASSERT_EQ(single.recordCount(), 1);
    EXPECT_EQ(single.fieldByName(QStringLiteral("Description"))->asString(), "Reusable");
    EXPECT_EQ(single.fieldByName(QStringLiteral("Start Day"))->asString(), "Date Closed");
    EXPECT_DOUBLE_EQ(single.fieldByName(QStringLiteral("Number of Days"))->asFloat(), 4);
    // Sub Index 0 is what makes the row a single item rather than part of a group.
    EXPECT_EQ(single.fieldByName(QStringLiteral("Sub Index"))->asInteger(), 0);
}

TEST_F(DiaryTest, AnUnknownStartDayIsTakenAsManual)
{
    {
        // Written by hand because addDiary() sets no start day. The block closes the table before
        // the document opens, and neither key nor due date is filled in.
        Table t(claimDir, QStringLiteral("MTDIARY.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Start Day"))->setAsString(QStringLiteral("Whenever"));
        t.fieldByName(QStringLiteral("Start Date"))->setAsDate(kLoss);
        t.fieldByName(QStringLiteral("Number of Days"))->setAsFloat(4);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Odd"));
        t.post();
    }
    open();
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &detail = dynamic_cast<TForm_Diary &>(d);
        d.show();
        EXPECT_EQ(detail.CB_StartDay->currentText(), "Manual");
        // A start date can be edited by hand when the start day is "Manual", so the unknown word
        // must leave the field enabled.
        EXPECT_TRUE(detail.DBStartDate->isEnabled());
        detail.BB_Done->click();
        return d.result();
    });
    form->SB_DiaEdit->click();
    // Done works out the missing due date: 2024-02-20 plus 4 days is 2024-02-24. The key was never
    // set and reads as 0.
    EXPECT_EQ(diary(), QStringList({"Odd@0 2024-02-20..2024-02-24"})) << diary().join('|').toStdString();
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(DiaryTest, TheCompletionStampOnMouseRelease)
{
    addDiary(kLoss, 5, "Roof");
    open();
    auto release = [this] {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        // Sent to the viewport, because an item view in Qt takes its mouse events there and not on
        // the frame around it.
        QApplication::sendEvent(form->DBGrid_Diary->viewport(), &up);
    };
    // The form's own table is needed here: the changes below are in its edit buffer and are not
    // posted, so diary() would not show them.
    orv::db::Table *d = form->Table_Diary.get();
    // In browse state nothing happens.
    release();
    EXPECT_TRUE(d->fieldByName(QStringLiteral("Completed Date"))->isNull());
    d->edit();
    d->fieldByName(QStringLiteral("Completed"))->setAsBoolean(true);
    release();
    EXPECT_EQ(d->fieldByName(QStringLiteral("Completed Date"))->asDate(), QDate::currentDate());
    // The stamp fills the field but must not post the row; the user is still editing it.
    EXPECT_EQ(d->state(), orv::db::DataSetState::Edit);
    d->fieldByName(QStringLiteral("Completed"))->setAsBoolean(false);
    release();
    EXPECT_TRUE(d->fieldByName(QStringLiteral("Completed Date"))->isNull());
}

TEST_F(DiaryTest, DeleteAsksFirst)
{
    // The question has to quote the first line only, so the description gets a second one.
    addDiary(kLoss, 5, "Inspect roof\nwith ladder");
    open();
    rec->pushAnswer(orv::mrNo);
    form->SB_DiaDelete->click();
    EXPECT_EQ(diary().size(), 1);
    EXPECT_TRUE(rec->texts().contains("Delete \"Inspect roof\" from Claim Diary?"));
    rec->pushAnswer(orv::mrYes);
    form->SB_DiaDelete->click();
    EXPECT_TRUE(diary().isEmpty());
}

// ---- the library ----

TEST_F(DiaryTest, DeletingAGroupDeletesItsItemsOnly)
{
    const int keep = addGroup("Keep");
    const int drop = addGroup("Drop");
    addStored(keep, "Manual", 1, "k1");
    // Two items in the group to be dropped, one in the other group and one single item, so
    // deleting too much or too little would show.
    addStored(drop, "Manual", 1, "d1");
    addStored(drop, "Manual", 1, "d2");
    addStored(0, "Manual", 1, "s1");
    std::unique_ptr<TForm_MTDiaryM> m(
        TForm_MTDiaryM::CreateWithTables(nullptr, QStringLiteral("mtdiaryl.db"), QStringLiteral("mtdiarys.db")));
    // Delete works on the current group, so the cursor has to stand on "Drop" first.
    ASSERT_TRUE(m->Groups->locate(QStringLiteral("Description"), {QStringLiteral("Drop")}));
    rec->pushAnswer(orv::mrYes);
    m->SB_Delete->click();
    EXPECT_TRUE(rec->texts().contains("Delete \"Drop\" from Group List?"));
    // The library is closed before the tables are read, so the check sees what it left on disk.
    m.reset();
    Table items(root, QStringLiteral("MTDIARYS.DB"));
    items.open();
    QStringList left;
    for (items.first(); !items.eof(); items.next())
        left << items.fieldByName(QStringLiteral("Description"))->asString();
    // "s1" was added last but comes first, because the table is ordered by Sub Index and single
    // items have 0.
    EXPECT_EQ(left, QStringList({"s1", "k1"})) << left.join('|').toStdString();
    Table groups(root, QStringLiteral("MTDIARYL.DB"));
    groups.open();
    EXPECT_EQ(groups.recordCount(), 1);
}

TEST_F(DiaryTest, ANewGroupWithAnEmptyNameStaysAndDaysAreCopiedRounded)
{
    addStored(0, "Manual", 2.6, "Single");
    std::unique_ptr<TForm_MTDiaryM> m(
        TForm_MTDiaryM::CreateWithTables(nullptr, QStringLiteral("mtdiaryl.db"), QStringLiteral("mtdiarys.db")));
    // The same lambda runs for both dialogs, one inside the other: the click on Sgl-Add in the
    // group dialog opens the single item list and calls it again. The pointer cast gives null for
    // the second dialog, which leads on to the lower half.
    orv::controls::ScopedModalRunner runner([this](QDialog &d) {
        if (auto *group = dynamic_cast<TForm_DiaryG *>(&d)) {
            // Sgl-Add: the single item list sends its item into the group.
            group->SB_SglAdd->click();
            // The sent item must be in the group at once, while its dialog is still open.
            EXPECT_EQ(group->Items->recordCount(), 1);
            group->SB_Done->click();
            return d.result();
        }
        auto &single = dynamic_cast<TForm_MTDiaryS &>(d);
        rec->pushAnswer(orv::mrYes);
        single.SB_Send->click();
        EXPECT_TRUE(rec->texts().contains("Add \"Single\" to Group?"));
        single.SB_Done->click();
        return d.result();
    });
    m->SB_New->click();
    m.reset();
    Table groups(root, QStringLiteral("MTDIARYL.DB"));
    groups.open();
    ASSERT_EQ(groups.recordCount(), 1);
    EXPECT_EQ(groups.fieldByName(QStringLiteral("Description"))->asString(), "");
    const int group = groups.fieldByName(QStringLiteral("Sub Index"))->asInteger();
    Table items(root, QStringLiteral("MTDIARYS.DB"));
    items.open();
    ASSERT_EQ(items.recordCount(), 2);
    // The group's number is above 0, so its copy is the last row and the single item the first.
    // The copy has 2.6 days rounded to 3, and the original keeps 2.6.
    items.last();
    EXPECT_EQ(items.fieldByName(QStringLiteral("Sub Index"))->asInteger(), group);
    EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("Number of Days"))->asFloat(), 3);
    items.first();
    EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("Number of Days"))->asFloat(), 2.6);
}

TEST_F(DiaryTest, StoredItemDetailNeedsNoField)
{
    Table items(root, QStringLiteral("MTDIARYS.DB"));
    items.open();
    // The table is declared before the dialog, so the dialog is destroyed first and its data
    // source does not outlive the data set. The dialog takes 7 as a plain number; no such group
    // exists here.
    std::unique_ptr<TForm_DiaryD> detail(TForm_DiaryD::CreateForGroup(nullptr, 7));
    detail->DS_Item->setDataSet(&items);
    items.append();
    // Posts the empty item and begins another, which Done then posts: two rows. Unlike the claim's
    // own items, stored ones may lack a description.
    detail->BB_Another->click();
    detail->BB_Done->click();
    EXPECT_TRUE(rec->texts().isEmpty());
    items.refresh();
    EXPECT_EQ(items.recordCount(), 2);
    items.first();
    // The test never sets Sub Index, so the 7 was put in by the dialog.
    EXPECT_EQ(items.fieldByName(QStringLiteral("Sub Index"))->asInteger(), 7);
}

// ---- the printout ----

TEST_F(DiaryTest, ClaimDiaryPrintout)
{
    open();
    // An empty diary still prints its page head, but no date heading, which is what "Date : " with
    // its spaces stands for.
    const QString empty = PreviewText(*form->ReportSystem1, [this] { form->SB_DiaPrint->click(); });
    EXPECT_TRUE(empty.contains("Diary Items for")) << empty.toStdString();
    EXPECT_TRUE(empty.contains(": F-1"));
    EXPECT_TRUE(empty.contains(": ADJ"));
    EXPECT_TRUE(empty.contains("File Number"));
    EXPECT_FALSE(empty.contains("Date : "));
    EXPECT_EQ(form->ReportSystem1->DefaultName, "F-1 - Claim Diary");
    // Closes the document before rows are added through a separate table; the document opened
    // below then starts from the new rows.
    form.reset();

    addDiary(QDate(2026, 3, 2), 5, "Call insured\nsecond line", true);
    // Shares its due date with the item before, so three items make two date headings.
    addDiary(QDate(2026, 3, 2), 10, "Order report");
    addDiary(QDate(2026, 3, 9), 5, "Re-inspect");
    open();
    const QString text = PreviewText(*form->ReportSystem1, [this] { form->SB_DiaPrint->click(); });
    EXPECT_EQ(text.count("Date : "), 2) << text.toStdString();
    // Day 1 is Monday in Qt's numbering, and 2 March 2026 is a Monday.
    EXPECT_TRUE(text.contains(QStringLiteral("Date : ") + QLocale().dayName(1) + QLatin1Char(' ')));
    EXPECT_TRUE(text.contains("Call insured"));
    EXPECT_FALSE(text.contains("second line"));
    EXPECT_TRUE(text.contains("Done"));
    EXPECT_TRUE(text.contains("____"));
    EXPECT_TRUE(text.contains("Date Done"));
    EXPECT_TRUE(text.contains("DIARY-1/"));
    EXPECT_LT(text.indexOf("Order report"), text.indexOf("Re-inspect"));
}
