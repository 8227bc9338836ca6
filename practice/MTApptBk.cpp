/*
 * Runs the appointment book and its entry dialog over one MTAPPT.DB table. The book turns the view
 * choice and calendar dates into a filter on the current user's rows and a matching caption, then
 * lists, deletes, clears or prints what passes. For New and Edit it puts its own table into insert
 * or edit state and lends it to the entry dialog, whose editors write straight into that pending
 * record. The dialog fills in the end time, checks the day for overlaps, and then posts or cancels
 * the record itself. The view caption set by the last filtering is reused for the report's name
 * and page header, so the paper matches the list.
 */
#include "practice/MTApptBk.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "practice/PracticeGrid.h"
#include "practice/PracticePrint.h"
#include "printing/Mtprtq.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::FieldLink;
using orv::dataui::makeColumn;
using orv::db::DataSet;
using orv::db::Table;
using orv::report::ReportCanvas;

namespace {

// Message id handed to the Safe* table calls below.
constexpr int kMsgId = 999;

// The position in this list selects the numbered field pair: entry n, counted from one, shows
// "APhone n" and "AExt n". Reordering the captions would therefore relabel numbers that are
// already stored.
const char *const kPhoneLocations[] = {"Work 1", "Work 2", "Business Fax", "Pager", "Cellular", "Home Phone"};
// The combo index is used directly as the view value, so these captions must stay in the order of
// the av* constants.
const char *const kViews[] = {"Date 1", "Week starting from Date 1", "From Date1 on..", "From Date1 to Date2", "All"};

QString dateText(const QDate &d)
{
    return orv::controls::DateToText(d);
}

// A date as the filter texts write it.
QString filterDate(const QDate &d)
{
    // The format is fixed and does not follow the locale, so the filter text is the same on every
    // machine. The quotes are part of the filter syntax. An invalid date gives just the two
    // quotes.
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString field(DataSet *d, const char *name)
{
    return d->fieldByName(QLatin1String(name))->asString();
}

} // namespace

// Adds a length in decimal hours to a start time, using whole minutes: 9:00 with 1.5 gives 1 hour
// and 30 minutes, so 10:30. QTime wraps at midnight, so 23:30 with 1 gives 00:30.
QTime AppointmentEndTime(const QTime &start, double lengthHours)
{
    // The finite test comes first because NaN would pass both range comparisons, and converting it
    // to int is undefined. Zero is allowed and makes the end equal the start; 24 and above is
    // refused.
    if (!std::isfinite(lengthHours) || lengthHours < 0 || lengthHours >= 24)
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid length of time").arg(lengthHours));
    const int hours = int(lengthHours);
    // The small addend makes up for binary fractions before the cast truncates. For 2.3 hours the
    // remainder times 60 is slightly below 18, which would be cut to 17; with the addend it gives
    // 18.
    const int minutes = int((lengthHours - hours) * 60 + 1e-9);
    return start.addSecs(hours * 3600 + minutes * 60);
}

// Ranges that only touch do not conflict: 9:00-10:00 and 10:00-11:00 fail both strict comparisons,
// while 9:00-10:00 and 9:30-9:45 pass them. The equality test is there for zero-length
// appointments: two at 9:00-9:00 would not overlap by the strict comparisons, yet count as a
// conflict.
bool AppointmentsConflict(const QTime &start, const QTime &end, const QTime &otherStart, const QTime &otherEnd)
{
    return (start == otherStart && end == otherEnd) || (start < otherEnd && otherStart < end);
}

// Each view starts from the user restriction and narrows it by date, so no view shows another
// user's appointments. date2 is read only by the "Date1 to Date2" view; the other callers may pass
// anything there.
QString AppointmentViewFilter(int view, const QDate &date1, const QDate &date2, int userId)
{
    QString f = QStringLiteral("(UserID = %1)").arg(userId);
    switch (view) {
    case avDate1:
        return f + QStringLiteral(" and (ADate = ") + filterDate(date1) + QLatin1Char(')');
    case avWeek:
        // The upper bound is exclusive: a week starting on the 1st takes in the 1st to the 7th and
        // leaves out the 8th.
        return f + QStringLiteral(" and (ADate >= ") + filterDate(date1) + QStringLiteral(") and (ADate < ")
               + filterDate(date1.addDays(7)) + QLatin1Char(')');
    case avFromDate1:
        return f + QStringLiteral(" and (ADate >= ") + filterDate(date1) + QLatin1Char(')');
    case avDate1ToDate2:
        return f + QStringLiteral(" and (ADate >= ") + filterDate(date1) + QStringLiteral(") and (ADate <= ")
               + filterDate(date2) + QLatin1Char(')');
    // The "All" view, and an index outside the list such as -1 for no selection, keep only the
    // user restriction.
    default:
        return f;
    }
}

QString AppointmentViewText(int view, const QDate &date1, const QDate &date2)
{
    switch (view) {
    case avDate1:
        return dateText(date1);
    case avWeek:
        return dateText(date1) + QStringLiteral(" to ") + dateText(date1.addDays(7));
    case avFromDate1:
        return dateText(date1) + QStringLiteral(" on...");
    case avDate1ToDate2:
        return dateText(date1) + QStringLiteral(" to ") + dateText(date2);
    default:
        return QStringLiteral("All");
    }
}

// ---------------------------------------------------------------- Appointment Entry

TForm_Appt::TForm_Appt(QWidget *owner, DataSet *appointments)
    : QDialog(owner), m_appt(appointments), m_source(new DataSource(appointments, this))
{
    // The dataset belongs to the caller and must outlive the dialog. The caller also has to put it
    // into insert or edit state before the dialog is shown, because the linked editors and the
    // methods below write to its current record.
    setObjectName(QStringLiteral("Form_Appt"));
    setWindowTitle(QStringLiteral("Appointment Entry"));
    auto *grid = new QGridLayout(this);
    // Stacks a label above its editor inside one grid cell, so the label stays with the editor
    // whatever column span is used.
    auto caption = [&](const QString &text, QWidget *w, int row, int col, int span = 1) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(text, box));
        l->addWidget(w);
        grid->addWidget(box, row, col, 1, span);
    };
    // Creates the line edit and ties it to a field of the shared record. The link becomes a child
    // object of the edit, which is how later code finds it again with findChild.
    auto edit = [&](QLineEdit *&e, const char *name, const char *fieldName) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        orv::dataui::linkLineEdit(e, m_source, QLatin1String(fieldName));
    };

    // The contacts with a last name, for the drop-down.
    m_contacts = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
    // A failed open ends the construction here, before anything reads the contacts.
    AbortIfFailed(SafeOpen(m_contacts.get(), kMsgId));
    // Index and filter have to be set before the rows are read, and must not change while the
    // dialog lives: a row number in the drop-down is later used as a distance from the first
    // record of this table.
    m_contacts->setIndexName(QStringLiteral("LastName"));
    m_contacts->setFilter(QStringLiteral("[Last Name] <> ''"));
    m_contacts->setFiltered(true);
    Contacts = new QStandardItemModel(0, 3, this);
    Contacts->setHorizontalHeaderLabels({QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Company")});
    for (m_contacts->first(); !m_contacts->eof(); m_contacts->next())
        Contacts->appendRow({new QStandardItem(field(m_contacts.get(), "Last Name")),
                             new QStandardItem(field(m_contacts.get(), "First Name")),
                             new QStandardItem(field(m_contacts.get(), "Company"))});
    LULastName = new QComboBox(this);
    LULastName->setObjectName(QStringLiteral("LULastName"));
    LULastName->setEditable(true);
    // Typed names must not be added to the list, since an extra item would shift the row numbers
    // away from the records of the contacts table.
    LULastName->setInsertPolicy(QComboBox::NoInsert);
    auto *view = new QTableView(LULastName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    LULastName->setModel(Contacts);
    LULastName->setView(view);
    // Setting the model makes the combo select its first row. Clearing that before the field is
    // linked keeps the first contact from appearing as the chosen one.
    LULastName->setCurrentIndex(-1);
    orv::dataui::linkComboBox(LULastName, m_source, QStringLiteral("ALast Name"));
    caption(QStringLiteral("Last Name"), LULastName, 0, 0);
    connect(LULastName, &QComboBox::activated, this, [this](int row) { RunGuarded([&] { LULastNameCloseUp(row); }); });

    edit(EFirstName, "EFirstName", "AFirst Name");
    caption(QStringLiteral("First Name"), EFirstName, 0, 1);
    edit(EMI, "EMI", "AMiddle Init");
    caption(QStringLiteral("MI"), EMI, 0, 2);
    DDate = new orv::controls::TXXDateDBEdit(this);
    DDate->setObjectName(QStringLiteral("DDate"));
    DDate->SetDataSource(m_source);
    DDate->SetDataField(QStringLiteral("ADate"));
    DDate->SetHelpContext(ScreenHelpTopic(QStringLiteral("Calendar")));
    caption(QStringLiteral("Date of Appt."), DDate, 1, 0);
    edit(ETime, "ETime", "ATime");
    caption(QStringLiteral("Start Time"), ETime, 1, 1);
    edit(ELength, "ELength", "AAllocated Time");
    caption(QStringLiteral("Length (Hrs)"), ELength, 1, 2);
    edit(ETimeEnd, "ETimeEnd", "ATime End");
    caption(QStringLiteral("End Time"), ETimeEnd, 1, 3);
    // Leaving either the start time or the length recalculates the end time. The links exist only
    // once edit() has run for both editors, so this has to come after those calls.
    for (QLineEdit *e : {ETime, ELength})
        connect(e->findChild<FieldLink *>(), &FieldLink::exited, this, [this] { RunGuarded([this] { ETimeExit(); }); });
    MWhere = new QPlainTextEdit(this);
    MWhere->setObjectName(QStringLiteral("MWhere"));
    orv::dataui::linkMemo(MWhere, m_source, QStringLiteral("AWhere"));
    caption(QStringLiteral("Where"), MWhere, 2, 0, 2);
    MWhat = new QPlainTextEdit(this);
    MWhat->setObjectName(QStringLiteral("MWhat"));
    orv::dataui::linkMemo(MWhat, m_source, QStringLiteral("AWhat"));
    caption(QStringLiteral("What about"), MWhat, 2, 2, 2);

    CBPhoneLoc = new QComboBox(this);
    CBPhoneLoc->setObjectName(QStringLiteral("CBPhoneLoc"));
    for (const char *loc : kPhoneLocations)
        CBPhoneLoc->addItem(QLatin1String(loc));
    edit(EPhone, "EPhone", "APhone 1");
    edit(EExt, "EExt", "AExt 1");
    caption(QStringLiteral("Contact Phone Numbers"), CBPhoneLoc, 3, 0);
    caption(QString(), EPhone, 3, 1);
    caption(QStringLiteral("Ext"), EExt, 3, 2);
    // Connected after the items are added, so filling the combo does not trigger a relink. The
    // editors already start on "APhone 1" and "AExt 1", which match the combo's first entry.
    connect(CBPhoneLoc, &QComboBox::currentIndexChanged, this, [this] { PhoneLocationChange(); });

    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, buttons, name, text, hint);
    };
    button(SB_Done, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    button(SB_Cancel, "SB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Abort Changes"));
    button(SB_Help, "SB_Help", QStringLiteral("Help"), QString());
    grid->addLayout(buttons, 4, 0, 1, 4);
    connect(SB_Done, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_DoneClick(); }); });
    connect(SB_Cancel, &QPushButton::clicked, this, [this] { SB_CancelClick(); });
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Appointment Entry"));
    connect(SB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    setProperty("HelpContext", m_helpTopic);
}

TForm_Appt::~TForm_Appt()
{
    // The close can raise an abort, and an exception leaving a destructor would end the program,
    // so it runs under the guard.
    RunGuarded([this] { AbortIfFailed(SafeClose(m_contacts.get(), kMsgId)); });
}

void TForm_Appt::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

// Qt calls this for the Escape key. Sending it through Cancel makes sure the pending record is
// cancelled too, rather than the dialog closing over a record still being edited.
void TForm_Appt::reject()
{
    SB_CancelClick();
}

// Points the one visible phone and extension editor at another field pair instead of keeping six
// pairs on screen. "Cellular" has index 4, so it shows "APhone 5" and "AExt 5".
void TForm_Appt::PhoneLocationChange()
{
    const QString n = QString::number(CBPhoneLoc->currentIndex() + 1);
    EPhone->findChild<FieldLink *>()->setFieldName(QStringLiteral("APhone ") + n);
    EExt->findChild<FieldLink *>()->setFieldName(QStringLiteral("AExt ") + n);
}

void TForm_Appt::LULastNameCloseUp(int row)
{
    // The row can be out of range when the combo holds typed text that matches no contact.
    if (row < 0 || row >= Contacts->rowCount())
        return;
    const QString before = field(m_appt, "ALast Name");
    const QString last = Contacts->item(row, 0)->text();
    const QString first = Contacts->item(row, 1)->text();
    // Picking the contact already entered changes nothing, so the user is not asked and edited
    // phone numbers stay as they are.
    if (last == before && first == field(m_appt, "AFirst Name"))
        return;
    // With a name already present, the other fields may hold the user's own entries, so they are
    // overwritten only after a Yes. Any other answer takes over the last name alone. An empty last
    // name skips the question.
    if (!before.isEmpty()
        && !AnsweredYes(QStringLiteral("Populate all Fields with [") + last + QStringLiteral(", ") + first
                        + QLatin1Char(']'))) {
        m_appt->fieldByName(QStringLiteral("ALast Name"))->setAsString(last);
        return;
    }
    UpdateAppt(row);
}

void TForm_Appt::UpdateAppt(int row)
{
    // The drop-down lists the contacts in the table's order.
    m_contacts->first();
    // moveBy counts from the first record, so row 0 stays there and row 3 lands on the fourth
    // contact, the same one as in the drop-down.
    m_contacts->moveBy(row);
    // Copies the field value itself rather than its display text, so a null in the contact arrives
    // as a null in the appointment.
    const auto copy = [this](const QString &to, const QString &from) {
        m_appt->fieldByName(to)->setValue(m_contacts->fieldByName(from)->value());
    };
    copy(QStringLiteral("ALast Name"), QStringLiteral("Last Name"));
    copy(QStringLiteral("AFirst Name"), QStringLiteral("First Name"));
    copy(QStringLiteral("AMiddle Init"), QStringLiteral("MI"));
    copy(QStringLiteral("ASalute"), QStringLiteral("Salute"));
    // All six pairs are copied, not just the one on screen, because the phone combo can switch to
    // any of them later.
    for (int i = 1; i <= 6; ++i) {
        copy(QStringLiteral("APhone %1").arg(i), QStringLiteral("Phone %1").arg(i));
        copy(QStringLiteral("AExt %1").arg(i), QStringLiteral("Ext %1").arg(i));
    }
}

// Derives the end time from the record, not from the editors, so their text must already have been
// written to the fields. An empty length is stored as 0, making the end equal the start. Without a
// start time the end is cleared, so no stale value is left. A length out of range raises
// EConvertError and leaves the old end time.
void TForm_Appt::ETimeExit()
{
    orv::db::Field *length = m_appt->fieldByName(QStringLiteral("AAllocated Time"));
    if (length->isNull())
        length->setAsFloat(0);
    orv::db::Field *start = m_appt->fieldByName(QStringLiteral("ATime"));
    orv::db::Field *end = m_appt->fieldByName(QStringLiteral("ATime End"));
    if (start->isNull()) {
        end->clear();
        return;
    }
    end->setValue(AppointmentEndTime(start->value().toTime(), length->asFloat()));
}

void TForm_Appt::SB_DoneClick()
{
    // The editor being typed in may not have stored its text yet. Writing all changed links first
    // lets the checks below see what is on the screen.
    for (FieldLink *link : findChildren<FieldLink *>())
        if (link->modified())
            link->updateRecord();
    // Must follow the write above and precede the conflict check, which compares the stored end
    // time.
    ETimeExit();
    EMI->setFocus();
    if (m_appt->fieldByName(QStringLiteral("ATime"))->isNull()) {
        orv::Messages().messageDlg(QStringLiteral("Appoinments must have a Start Time."), orv::MsgDlgType::Information,
                                   orv::mbOK);
        return;
    }
    if (m_appt->fieldByName(QStringLiteral("ADate"))->isNull()) {
        orv::Messages().messageDlg(QStringLiteral("Appoinments must have a Date."), orv::MsgDlgType::Information,
                                   orv::mbOK);
        return;
    }
    // True means the user chose Retry: the dialog stays open and the record stays unposted so that
    // the times can be changed.
    if (Conflict())
        return;
    AbortIfFailed(SafePost(m_appt, kMsgId));
    done(orv::mrOk);
}

void TForm_Appt::SB_CancelClick()
{
    // The form closes even when the cancel fails.
    const auto close = qScopeGuard([this] { done(orv::mrCancel); });
    RunGuarded([this] { AbortIfFailed(SafeCancel(m_appt, kMsgId)); });
}

// Looks for the first overlapping appointment of the same day and lets the user decide. Retry
// returns true and stops the save; Ignore returns false, and later overlaps are not asked about.
// The search uses a separate read-only table, because moving the book's own table would leave the
// record being edited, and its filter may hide part of the day.
bool TForm_Appt::Conflict()
{
    const QVariant index = m_appt->fieldByName(QStringLiteral("AIndex"))->value();
    const QDate date = m_appt->fieldByName(QStringLiteral("ADate"))->value().toDate();
    const QTime start = m_appt->fieldByName(QStringLiteral("ATime"))->value().toTime();
    const QTime end = m_appt->fieldByName(QStringLiteral("ATime End"))->value().toTime();
    // Every appointment of the user on that day.
    Table others(QLatin1String(kDataRootAlias), QStringLiteral("MTAPPT.DB"));
    others.setReadOnly(true);
    others.setFilter(AppointmentViewFilter(avDate1, date, date, CurrentUserID));
    others.setFiltered(true);
    AbortIfFailed(SafeOpen(&others, kMsgId));
    const auto close = qScopeGuard([&others] { SafeClose(&others, kMsgId); });
    for (others.first(); !others.eof(); others.next()) {
        // An edited appointment is already stored and would otherwise conflict with itself. When
        // the record has no index yet, there is nothing to skip.
        if (!index.isNull() && others.fieldByName(QStringLiteral("AIndex"))->value() == index)
            continue;
        const QTime otherStart = others.fieldByName(QStringLiteral("ATime"))->value().toTime();
        const QTime otherEnd = others.fieldByName(QStringLiteral("ATime End"))->value().toTime();
        if (!AppointmentsConflict(start, end, otherStart, otherEnd))
            continue;
        const QString text = QStringLiteral("This appointment would conflict with your apointment with ")
                             + field(&others, "ALast Name") + QStringLiteral(" , ") + field(&others, "AFirst Name")
                             + QStringLiteral(" from ") + field(&others, "ATime") + QStringLiteral(" to ")
                             + field(&others, "ATime End") + QStringLiteral(" .");
        return orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbRetry | orv::mbIgnore) == orv::mrRetry;
    }
    return false;
}

// ---------------------------------------------------------------- the book

TForm_MTApptBk::TForm_MTApptBk(QWidget *owner) : QDialog(owner)
{
    // The table, grid, calendars and labels are all created before the first filter() call, which
    // uses every one of them.
    setObjectName(QStringLiteral("Form_MTApptBk"));
    setWindowTitle(QStringLiteral("Appointment Book"));
    ApptTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTAPPT.DB"));
    AbortIfFailed(SafeOpen(ApptTable.get(), kMsgId));
    // Sets the order of the rows both in the grid and on the printed pages, since both walk this
    // table.
    ApptTable->setIndexName(QStringLiteral("Date/Time"));
    DS_Appt = new DataSource(ApptTable.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    CBView = new QComboBox(this);
    CBView->setObjectName(QStringLiteral("CBView"));
    for (const char *v : kViews)
        CBView->addItem(QLatin1String(v));
    CBView->setCurrentIndex(avAll);
    top->addWidget(new QLabel(QStringLiteral("Date(s) Displayed"), this));
    top->addWidget(CBView);
    top->addStretch();
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, top, name, text, hint);
    };
    button(SB_NewAppt, "SB_NewAppt", QStringLiteral("New"), QStringLiteral("New Appointment"));
    button(SB_EditAppt, "SB_EditAppt", QStringLiteral("Edit"), QStringLiteral("Edit Appointment"));
    button(SB_DeleteAppt, "SB_DeleteAppt", QStringLiteral("Delete"), QStringLiteral("Delete Appointment"));
    button(SpeedButton4, "SpeedButton4", QStringLiteral("Print"), QString());
    button(SpeedButton3, "SpeedButton3", QStringLiteral("Clear"), QStringLiteral("Clear all  Appointments before today"));
    button(SB_Help, "SB_Help", QStringLiteral("Help"), QString());
    button(SB_Done, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    layout->addLayout(top);

    auto *dates = new QHBoxLayout;
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar2 = new QCalendarWidget(this);
    Calendar2->setObjectName(QStringLiteral("Calendar2"));
    dates->addWidget(Calendar1);
    dates->addWidget(Calendar2);
    auto *texts = new QVBoxLayout;
    LDisplay = new QLabel(this);
    LDisplay->setObjectName(QStringLiteral("LDisplay"));
    LToday = new QLabel(this);
    LToday->setObjectName(QStringLiteral("LToday"));
    auto *displayRow = new QHBoxLayout;
    displayRow->addWidget(new QLabel(QStringLiteral("Dates Displayed :"), this));
    displayRow->addWidget(LDisplay, 1);
    auto *todayRow = new QHBoxLayout;
    todayRow->addWidget(new QLabel(QStringLiteral("Today's Date:"), this));
    todayRow->addWidget(LToday, 1);
    texts->addLayout(displayRow);
    texts->addLayout(todayRow);
    texts->addStretch();
    dates->addLayout(texts, 1);
    layout->addLayout(dates);

    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Appt);
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("ADate"), QStringLiteral("Date"), 10),
                           makeColumn(QStringLiteral("ALast Name"), QStringLiteral("Last Name"), 15),
                           makeColumn(QStringLiteral("AFirst Name"), QStringLiteral("First Name"), 15),
                           makeColumn(QStringLiteral("ATime"), QStringLiteral("Start Time"), 11),
                           makeColumn(QStringLiteral("ATime End"), QStringLiteral("End Time"), 11),
                           makeColumn(QStringLiteral("AWhat"), QStringLiteral("What About"), 20),
                           makeColumn(QStringLiteral("AWhere"), QStringLiteral("Where"), 22),
                           makeColumn(QStringLiteral("APhone 1"), QStringLiteral("Work Phone"), 14),
                           makeColumn(QStringLiteral("AExt 1"), QStringLiteral("Ext"), 5)});
    PopupMenu1 = SetUpPracticeGrid(wwDBGrid1, this, [this] { SB_EditApptClick(); }, [this] { SB_DeleteApptClick(); },
                                   m_rowPercent);
    layout->addWidget(wwDBGrid1, 1);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };

    m_helpTopic = ScreenHelpTopic(QStringLiteral("Appoint Book"));
    setProperty("HelpContext", m_helpTopic);
    // Runs before the signals are connected, so the list is filtered once while the form is built.
    // From then on each change of view or date filters again.
    filter();

    const auto refilter = [this] { RunGuarded([this] { filter(); }); };
    connect(CBView, &QComboBox::currentIndexChanged, this, refilter);
    connect(Calendar1, &QCalendarWidget::clicked, this, refilter);
    connect(Calendar2, &QCalendarWidget::clicked, this, refilter);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SB_EditApptClick(); }); });
    connect(SB_NewAppt, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_NewApptClick(); }); });
    connect(SB_EditAppt, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_EditApptClick(); }); });
    connect(SB_DeleteAppt, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_DeleteApptClick(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton4Click(); }); });
    connect(SB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    resize(900, 600);
}

TForm_MTApptBk::~TForm_MTApptBk()
{
    RunGuarded([this] { AbortIfFailed(SafeClose(ApptTable.get(), kMsgId)); });
}

void TForm_MTApptBk::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

// Applies the chosen view to the table, the caption and the calendars together. The filter is
// switched off while its text changes and then on again, after which the list starts at its first
// row. The first calendar is hidden only for "All"; the second shows only when a range needs an
// end date.
void TForm_MTApptBk::filter()
{
    if (!ApptTable->active())
        return;
    const int view = CBView->currentIndex();
    const QDate d1 = Calendar1->selectedDate(), d2 = Calendar2->selectedDate();
    ApptTable->setFiltered(false);
    ApptTable->setFilter(AppointmentViewFilter(view, d1, d2, CurrentUserID));
    ApptTable->setFiltered(true);
    ApptTable->first();
    m_display = AppointmentViewText(view, d1, d2);
    LDisplay->setText(m_display);
    LToday->setText(TodayText());
    Calendar1->setVisible(view != avAll);
    Calendar2->setVisible(view == avDate1ToDate2);
}

void TForm_MTApptBk::SB_NewApptClick()
{
    TForm_Appt entry(this, ApptTable.get());
    AbortIfFailed(SafeAppend(ApptTable.get(), kMsgId));
    // The new row must carry the user's id, since both the book's filter and the conflict check
    // select by it.
    ApptTable->fieldByName(QStringLiteral("UserID"))->setAsInteger(CurrentUserID);
    orv::controls::ShowModal(entry);
    // If the dialog ended without posting or cancelling, the unfinished row is discarded here so
    // that the table does not stay in insert state.
    if (IsInEditMode(ApptTable.get()))
        AbortIfFailed(SafeCancel(ApptTable.get(), kMsgId));
}

void TForm_MTApptBk::SB_EditApptClick()
{
    // With no row there is nothing to put into edit state.
    if (ApptTable->isEmpty())
        return;
    // The edit state has to be in place before the dialog opens, because its editors write to this
    // same record.
    AbortIfFailed(SafeEdit(ApptTable.get(), kMsgId));
    TForm_Appt entry(this, ApptTable.get());
    orv::controls::ShowModal(entry);
    AbortIfFailed(SafePost(ApptTable.get(), kMsgId));
}

void TForm_MTApptBk::SB_DeleteApptClick()
{
    Table *a = ApptTable.get();
    // Describes the current row by date, time and last name. An empty list has no current row to
    // read, so the text stays empty.
    const QString what = a->isEmpty() ? QString()
                                      : field(a, "ADate") + QLatin1Char(' ') + field(a, "ATime") + QLatin1Char(' ')
                                            + field(a, "ALast Name");
    DeletePracticeRows(wwDBGrid1, what, QStringLiteral("Appointment Book"));
}

// Swaps the view filter for one that leaves only this user's rows dated before today, then deletes
// until nothing is left. Today's appointments stay, as do those of other users.
void TForm_MTApptBk::SpeedButton3Click()
{
    if (!AnsweredYes(QStringLiteral("Delete all Appointments before todays date?")))
        return;
    ApptTable->setFiltered(false);
    ApptTable->setFilter(QStringLiteral("(UserID = %1) and (ADate < %2)").arg(CurrentUserID).arg(filterDate(QDate::currentDate())));
    ApptTable->setFiltered(true);
    // Brings back the chosen view on every way out, including an abort after a failed deletion.
    const auto reapply = qScopeGuard([this] { filter(); });
    // Goes back to the first row each time, since every deletion shrinks the filtered set. The
    // loop ends only when the set is empty, so a failed deletion has to abort; otherwise it would
    // try the same row forever.
    for (ApptTable->first(); !ApptTable->isEmpty(); ApptTable->first())
        AbortIfFailed(SafeDelete(ApptTable.get(), kMsgId));
}

void TForm_MTApptBk::SpeedButton4Click()
{
    m_page = 0;
    wwDBGrid1->hide();
    // The guards undo in reverse order: the table's controls are enabled first, then the grid is
    // shown again. Both happen even if printing raises an exception.
    const auto show = qScopeGuard([this] { wwDBGrid1->show(); });
    ReportSystem1->DefaultName = QStringLiteral("Appointments - ") + m_display;
    // Printing walks the whole table, and the linked controls should not follow each step.
    ApptTable->disableControls();
    const auto enable = qScopeGuard([this] { ApptTable->enableControls(); });
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_MTApptBk::PrintApptPageHeader(ReportCanvas &report)
{
    // The first header goes onto the page the report already has; only later calls start a new
    // one. The counter is raised below, when the page number is printed.
    if (m_page > 0)
        report.newPage();
    PracticePageHeader header;
    header.labels[0] = QStringLiteral("Appointments for");
    header.labels[1] = QStringLiteral("Date Printed");
    header.labels[2] = QStringLiteral("Dates Displayed");
    header.values[0] = CurrentUserNameText();
    header.values[1] = TodayText();
    header.values[2] = m_display;
    PrintPracticePageHeader(report, ++m_page, QStringLiteral("AB-1/"), header);
    const double left = report.leftMargin();
    const double printable = report.pageWidth() - left - report.rightMargin();
    // The fixed columns take 0.6 + 0.85 + 0.85 + 0.5 = 2.8, and the rest is shared by three equal
    // ones. With a printable width of 10, each gets 2.4. ReportSystem1Print repeats these sums for
    // its column positions, so both must change together.
    const double w = (printable - 2.8) / 3;
    const double widths[] = {0.6, 0.85, 0.85, w, w, printable - 2.8 - 2 * w, 0.5};
    const char *const titles[] = {"Date", "Start", "End", "With Whom", "Where", "What About", "Done"};
    report.setBold(true);
    double x = left;
    for (int i = 0; i < 7; ++i) {
        report.printXY(x, report.topMargin() + report.fontAscent(), QLatin1String(titles[i]));
        x += widths[i];
    }
    report.setBold(false);
    report.setFontSize(10);
    const double rule = report.topMargin() + 0.25;
    report.drawLine(left, rule, left + printable, rule);
    // Tells the caller where the body may start, just below the rule. ReportSystem1Print reads it
    // back after each header.
    report.setLineTop(rule + 0.02);
}

void TForm_MTApptBk::ReportSystem1Print(ReportCanvas &report)
{
    m_page = 0;
    // Page breaks are made by the loop below, so that every new page gets its header and column
    // titles.
    report.setAutoPageBreak(false);
    PrintApptPageHeader(report);
    const double left = report.leftMargin();
    const double printable = report.pageWidth() - left - report.rightMargin();
    const double w = (printable - 2.8) / 3;
    // Left edges of the seven columns, the running sums of the header's widths: 0.6, then 0.6 +
    // 0.85 = 1.45, then 1.45 + 0.85 = 2.3, with the three shared columns after that.
    const double x[] = {left, left + 0.6, left + 1.45, left + 2.3, left + 2.3 + w, left + 2.3 + 2 * w,
                        left + printable - 0.5};
    double y = report.lineTop();
    const double lh = report.fontLineHeight();
    for (ApptTable->first(); !ApptTable->eof(); ApptTable->next()) {
        y += lh;
        // Tested before anything of the row is printed, so a row starts on the new page as a
        // whole. The extra 1 above the bottom margin leaves room for the row's first lines.
        if (y > report.pageHeight() - report.bottomMargin() - 1) {
            PrintApptPageHeader(report);
            y = report.lineTop();
        }
        // Together with the step before the page test, a one-line row takes three line heights.
        // With a line height of 0.2, rows are 0.6 apart; the first row after a page break starts
        // 0.4 below the header.
        y += 2 * lh;
        const double base = y + report.fontAscent();
        DataSet *a = ApptTable.get();
        report.printXY(x[0], base, a->fieldByName(QStringLiteral("ADate"))->value().toDate().toString(QStringLiteral("MM/dd/yy")));
        report.printXY(x[1], base, a->fieldByName(QStringLiteral("ATime"))->value().toTime().toString(QStringLiteral("h:mm AP")));
        report.printXY(x[2], base, a->fieldByName(QStringLiteral("ATime End"))->value().toTime().toString(QStringLiteral("h:mm AP")));
        report.printXY(x[3], base, report.fitText(field(a, "AFirst Name") + QLatin1Char(' ') + field(a, "ALast Name")
                                                       + QLatin1Char(' ') + field(a, "AMiddle Init"),
                                                   w - 0.05));
        report.printXY(x[6], base, QStringLiteral("____"));
        // Tracks the tallest memo of the row. It starts at 1 because the date, times and name take
        // a line even when both memos are empty.
        int lines = 1;
        const char *const memos[] = {"AWhere", "AWhat"};
        // Each memo is wrapped 0.05 narrower than its column, which keeps a gap to the next one.
        const double memoWidth[] = {w - 0.05, printable - 2.8 - 2 * w - 0.05};
        for (int m = 0; m < 2; ++m) {
            const auto wrapped = report.wrap(field(a, memos[m]), memoWidth[m]);
            for (size_t i = 0; i < wrapped.size(); ++i)
                report.printXY(x[4 + m], base + double(i) * lh, wrapped[i].text);
            lines = std::max(lines, int(wrapped.size()));
        }
        // The first line is already counted in the row's spacing, so only the additional ones are
        // added: a memo of three lines pushes the next row down by two more line heights.
        y += (lines - 1) * lh;
    }
}
