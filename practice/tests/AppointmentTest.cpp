/*
 * Checks the appointment book from its time arithmetic up to its printed page. The first tests
 * cover the end time and the overlap rule on their own; the others write rows to MTAPPT.DB, open
 * the book and compare its list, its questions and its report. The entry dialog works on the
 * book's own data set, so a test can set fields there and have the dialog check them. Dates start
 * from a fixed Monday, except where the program itself compares with today.
 */
#include "practice/MTApptBk.h"

#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "practice/tests/PracticeFixture.h"
#include "printing/tests/PreviewText.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

using orv::db::Table;

namespace {

// Expects 24-hour text with two digits for the hour, such as "09:00"; QTime gives an invalid time
// for text that does not fit, and no error.
QTime t(const char *text)
{
    return QTime::fromString(QLatin1String(text), QStringLiteral("HH:mm"));
}

} // namespace

TEST(AppointmentTimes, EndIsTheStartPlusTheWholeHoursAndMinutesOfTheLength)
{
    struct Case {
        const char *start;
        double length;
        const char *end;
    } cases[] = {
        {"09:00", 1.5, "10:30"}, {"09:00", 0.75, "09:45"}, {"09:00", 0, "09:00"},
        {"13:10", 2.26, "15:25"}, // 0.26 h is 15.6 minutes: whole minutes only
        {"23:00", 2, "01:00"},
    };
    // The length is in hours, so 0.75 is 45 minutes. The result is a time of day without a date:
    // 23:00 plus 2 hours wraps to 01:00.
    for (const Case &c : cases)
        EXPECT_EQ(AppointmentEndTime(t(c.start), c.length), t(c.end)) << c.start << " " << c.length;
    // The valid lengths run from 0, accepted above, to just under 24; a full day is already
    // refused.
    for (double bad : {-0.5, 24.0, 30.0})
        EXPECT_THROW(AppointmentEndTime(t("09:00"), bad), orv::EConvertError) << bad;
}

TEST(AppointmentTimes, OverlapsConflictWheneverEachStartsBeforeTheOtherEnds)
{
    struct Case {
        const char *s, *e, *s2, *e2;
        bool conflict;
    } cases[] = {
        {"10:00", "11:00", "09:30", "10:30", true},  // starts inside
        {"09:00", "12:00", "10:00", "11:00", true},  // encloses
        {"10:15", "10:45", "10:00", "11:00", true},  // inside
        {"10:00", "12:00", "10:00", "11:00", true},  // same start, ends later
        {"09:00", "11:00", "10:00", "11:00", true},  // same end, starts earlier
        {"10:00", "11:00", "10:00", "11:00", true},  // identical
        {"10:00", "10:00", "10:00", "10:00", true},  // identical, no length
        {"11:00", "12:00", "10:00", "11:00", false}, // follows
        {"08:00", "09:00", "09:00", "10:00", false}, // precedes
    };
    // An end that equals the other's start is no conflict, which allows appointments back to back.
    // Two identical ones without length need a case of their own, since 10:00 < 10:00 is false and
    // the rule in the test's name would let them pass.
    for (const Case &c : cases)
        EXPECT_EQ(AppointmentsConflict(t(c.s), t(c.e), t(c.s2), t(c.e2)), c.conflict) << c.s << "-" << c.e << " " << c.s2;
}

class AppointmentTest : public PracticeFixture {
public:
    std::unique_ptr<TForm_MTApptBk> book;
    QDate monday{2026, 1, 5};

    void TearDown() override
    {
        // The book goes first because it works on tables in the data that the base fixture then
        // takes down.
        book.reset();
        PracticeFixture::TearDown();
    }
    // A negative `user` stands for the signed-on user, looked up at the time of the call.
    void addAppt(const QDate &date, const char *start, const char *end, const char *last, int user = -1,
                 const char *where = "")
    {
        Table a(root, QStringLiteral("MTAPPT.DB"));
        a.open();
        orv::test::addRow(a, {{"UserID", user < 0 ? CurrentUserID : user},
                              {"ADate", date},
                              {"ATime", t(start)},
                              {"ATime End", t(end)},
                              {"ALast Name", QLatin1String(last)},
                              {"AFirst Name", QStringLiteral("F")},
                              {"AWhere", QLatin1String(where)}});
    }
    void open() { book = std::make_unique<TForm_MTApptBk>(nullptr); }
    // Walks the book's own data set, so the result is what its current view lets through. The
    // cursor is left at the end, and a test that needs a certain row has to move there again.
    QStringList listed()
    {
        QStringList out;
        Table *a = book->Appointments();
        for (a->first(); !a->eof(); a->next())
            out << text(a, "ALast Name");
        return out;
    }
    // The dates and the view are set before filter() so that it reads the new ones. Without a
    // valid `d2` the second calendar keeps its date.
    void view(int item, const QDate &d1, const QDate &d2 = QDate())
    {
        book->Calendar1->setSelectedDate(d1);
        if (d2.isValid())
            book->Calendar2->setSelectedDate(d2);
        book->CBView->setCurrentIndex(item);
        book->filter();
    }
};

TEST_F(AppointmentTest, ViewsListTheUsersAppointmentsOfTheirDates)
{
    addAppt(monday.addDays(-1), "09:00", "10:00", "Sun");
    addAppt(monday, "10:00", "11:00", "Mon10");
    // Added after the 10:00 row but expected before it, so the list has to order a day by time.
    addAppt(monday, "08:00", "09:00", "Mon8");
    addAppt(monday.addDays(6), "09:00", "10:00", "NextSun");
    addAppt(monday.addDays(7), "09:00", "10:00", "NextMon");
    addAppt(monday, "09:00", "10:00", "OtherUser", CurrentUserID + 1);
    open();
    EXPECT_EQ(book->CBView->currentText(), "All");
    EXPECT_EQ(listed(), QStringList({"Sun", "Mon8", "Mon10", "NextSun", "NextMon"}));
    EXPECT_EQ(book->LDisplay->text(), "All");
    EXPECT_TRUE(book->Calendar1->isHidden());

    struct Case {
        int view;
        QDate d2;
        QStringList expected;
        const char *display;
    } cases[] = {
        {avDate1, {}, {"Mon8", "Mon10"}, "01/05/2026"},
        {avWeek, {}, {"Mon8", "Mon10", "NextSun"}, "01/05/2026 to 01/12/2026"},
        {avFromDate1, {}, {"Mon8", "Mon10", "NextSun", "NextMon"}, "01/05/2026 on..."},
        {avDate1ToDate2, QDate(2026, 1, 11), {"Mon8", "Mon10", "NextSun"}, "01/05/2026 to 01/11/2026"},
    };
    // The week covers seven days from the first date: January 11 is listed and January 12 is not,
    // although the text names it as the end. The view between two dates does include its second
    // date.
    for (const Case &c : cases) {
        view(c.view, monday, c.d2);
        EXPECT_EQ(listed(), c.expected) << c.view;
        EXPECT_EQ(book->LDisplay->text(), QLatin1String(c.display)) << c.view;
        EXPECT_FALSE(book->Calendar1->isHidden());
        EXPECT_EQ(book->Calendar2->isHidden(), c.view != avDate1ToDate2);
    }
    EXPECT_EQ(book->LToday->text(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
}

TEST_F(AppointmentTest, ClearKeepsTodayAndOtherUsers)
{
    const QDate today = QDate::currentDate();
    addAppt(today, "09:00", "10:00", "Today");
    addAppt(today.addDays(-1), "09:00", "10:00", "Yesterday");
    addAppt(today.addDays(-1), "09:00", "10:00", "Theirs", CurrentUserID + 1);
    open();
    rec->pushAnswer(orv::mrYes);
    book->SpeedButton3->click();
    EXPECT_EQ(rec->texts(), QStringList({"Delete all Appointments before todays date?"}));
    EXPECT_EQ(listed(), QStringList({"Today"}));
    Table all(root, QStringLiteral("MTAPPT.DB"));
    all.open();
    // Counted in a table of its own, because the book shows only the user's rows. Today's
    // appointment and the other user's remain.
    EXPECT_EQ(all.recordCount(), 2);
}

TEST_F(AppointmentTest, DeleteQuotesTheAppointment)
{
    addAppt(monday, "09:00", "10:00", "Lee");
    open();
    rec->pushAnswer(orv::mrNo);
    book->SB_DeleteAppt->click();
    EXPECT_EQ(rec->texts(), QStringList({"Delete \"01/05/2026 9:00:00 AM Lee\" from Appointment Book?"}));
    EXPECT_EQ(listed(), QStringList({"Lee"}));
    rec->pushAnswer(orv::mrYes);
    book->SB_DeleteAppt->click();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(AppointmentTest, DoneComputesTheEndChecksAndWarnsOfConflicts)
{
    // Rows of the user before the day's: the check reads every row of that day.
    for (int i = 0; i < 105; ++i)
        addAppt(monday.addDays(-1 - i), "10:00", "11:00", "Old");
    addAppt(monday, "10:00", "11:00", "Busy");
    // This one spans all the times tried below, so a check that ignored the user would add
    // warnings to the expected list.
    addAppt(monday, "09:00", "17:00", "Theirs", CurrentUserID + 1);
    open();
    QString step;
    // The same callback serves New and Edit and tells them apart by `step`, which it holds by
    // reference; `step` must be set before each click.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto *entry = qobject_cast<TForm_Appt *>(&d);
        orv::db::DataSet *a = book->Appointments();
        if (step == "new") {
            entry->SB_DoneClick(); // no start time
            a->fieldByName(QStringLiteral("ATime"))->setValue(t("10:00"));
            a->fieldByName(QStringLiteral("AAllocated Time"))->clear();
            entry->SB_DoneClick(); // no date
            // Done has filled the blank length with 0 and worked out the end before it asked for
            // the date, so the end equals the start.
            EXPECT_EQ(text(a, "AAllocated Time"), "0");
            EXPECT_EQ(a->fieldByName(QStringLiteral("ATime End"))->value().toTime(), t("10:00"));
            a->fieldByName(QStringLiteral("ADate"))->setValue(monday);
            a->fieldByName(QStringLiteral("AAllocated Time"))->setAsFloat(2);
            a->fieldByName(QStringLiteral("ATime End"))->setValue(t("10:30")); // typed by hand
            rec->pushAnswer(orv::mrRetry);
            entry->SB_DoneClick();
            // The end is worked out again at each Done: 10:00 plus 2 hours replaces the 10:30
            // typed by hand.
            EXPECT_EQ(a->fieldByName(QStringLiteral("ATime End"))->value().toTime(), t("12:00"));
            EXPECT_EQ(d.result(), 0); // kept open
            // Retry goes back to the entry, while Ignore saves in spite of the conflict. The
            // warning is therefore expected twice.
            rec->pushAnswer(orv::mrIgnore);
            entry->SB_DoneClick();
        } else {
            a->fieldByName(QStringLiteral("ATime"))->setValue(t("11:00"));
            a->fieldByName(QStringLiteral("AAllocated Time"))->setAsFloat(1);
            entry->SB_DoneClick(); // touches Busy's end only: no conflict
        }
        return d.result();
    });
    step = "new";
    book->SB_NewAppt->click();
    EXPECT_EQ(rec->texts(),
              QStringList({"Appoinments must have a Start Time.", "Appoinments must have a Date.",
                           "This appointment would conflict with your apointment with Busy , F from 10:00:00 AM to "
                           "11:00:00 AM .",
                           "This appointment would conflict with your apointment with Busy , F from 10:00:00 AM to "
                           "11:00:00 AM ."}));
    view(avDate1, monday);
    EXPECT_EQ(listed().size(), 2);

    // Editing an appointment never conflicts with itself.
    rec->clear();
    step = "edit";
    Table *a = book->Appointments();
    // The new appointment was never given a last name, which is how it is told from "Busy". The
    // loop relies on that row being there.
    for (a->first(); !text(a, "ALast Name").isEmpty(); a->next()) {
    }
    // The stored time of this row, 10:00 to 12:00, overlaps its new time of 11:00 to 12:00, so the
    // check has to leave out the row being edited.
    book->SB_EditAppt->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(AppointmentTest, ChoosingAContactFillsTheDetailsAskingWhenANameWasThere)
{
    addContact({{"Last Name", "Cruz"}, {"First Name", "Ana"}, {"MI", "L"}, {"Salute", "Ms."}, {"Phone 1", "555-1"},
                {"Phone 6", "555-6"}, {"Phone 7", "555-7"}, {"Ext 2", "22"}});
    addContact({{"Company", "No Name Inc"}}); // no last name: not offered
    addAppt(monday, "09:00", "10:00", "Old");
    open();
    book->Appointments()->first();
    // The entry form writes into the book's current row, so that row must be in edit before a
    // contact is chosen.
    book->Appointments()->edit();
    book->Appointments()->fieldByName(QStringLiteral("ALast Name"))->clear();
    TForm_Appt entry(nullptr, book->Appointments());
    ASSERT_EQ(entry.Contacts->rowCount(), 1);
    EXPECT_EQ(entry.Contacts->item(0, 0)->text(), "Cruz");
    orv::db::DataSet *a = book->Appointments();
    // The argument is the contact's row in the list. With the last name blank there is nothing to
    // overwrite, so the fields are filled without a question.
    entry.LULastNameCloseUp(0);
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(text(a, "AFirst Name"), "Ana");
    EXPECT_EQ(text(a, "AMiddle Init"), "L");
    EXPECT_EQ(text(a, "ASalute"), "Ms.");
    EXPECT_EQ(text(a, "APhone 1"), "555-1");
    EXPECT_EQ(text(a, "APhone 6"), "555-6");
    EXPECT_EQ(text(a, "AExt 2"), "22");

    // A name was there: the question decides; No changes only the last name.
    a->fieldByName(QStringLiteral("ALast Name"))->setAsString(QStringLiteral("Old"));
    a->fieldByName(QStringLiteral("AFirst Name"))->setAsString(QStringLiteral("Kept"));
    rec->pushAnswer(orv::mrNo);
    entry.LULastNameCloseUp(0);
    EXPECT_EQ(rec->texts(), QStringList({"Populate all Fields with [Cruz, Ana]"}));
    EXPECT_EQ(text(a, "ALast Name"), "Cruz");
    EXPECT_EQ(text(a, "AFirst Name"), "Kept");
    a->fieldByName(QStringLiteral("ALast Name"))->setAsString(QStringLiteral("Old"));
    rec->pushAnswer(orv::mrYes);
    entry.LULastNameCloseUp(0);
    EXPECT_EQ(text(a, "AFirst Name"), "Ana");
    // Drops the pending edit, so that nothing of it is saved when the book is closed.
    a->cancel();
}

TEST_F(AppointmentTest, TheBookOfAWeekPrints)
{
    addAppt(monday, "09:00", "10:30", "Lee", -1, "Main St office");
    addAppt(monday.addDays(2), "13:00", "14:00", "Kim");
    // Nine days after the Monday, so outside the printed week; the report has to follow the view
    // chosen in the book.
    addAppt(monday.addDays(9), "13:00", "14:00", "Later");
    addAppt(monday, "09:00", "10:00", "Theirs", CurrentUserID + 1);
    open();
    view(avWeek, monday);
    const QString out = PreviewText(*book->ReportSystem1, [&] { book->SpeedButton4->click(); });
    EXPECT_EQ(book->ReportSystem1->DefaultName, "Appointments - 01/05/2026 to 01/12/2026");
    for (const char *s : {"Appointments for", ": ADJ", "Dates Displayed", ": 01/05/2026 to 01/12/2026", "With Whom",
                          "What About", "Done", "01/05/26", "9:00 AM", "10:30 AM", "F Lee", "Main St office",
                          "01/07/26", "F Kim", "____", "AB-1/", "page 1"})
        EXPECT_TRUE(out.contains(QLatin1String(s))) << s << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("Later"));
    EXPECT_FALSE(out.contains("Theirs"));
    EXPECT_LT(out.indexOf("F Lee"), out.indexOf("F Kim"));
    // count() includes overlapping matches, so a longer run of underscores would count more than
    // once. The 2 matches one blank of four for each printed appointment.
    EXPECT_EQ(out.count(QStringLiteral("____")), 2);
}
