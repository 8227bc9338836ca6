/*
 * Turns stored diary templates and typed entries into a claim's diary rows, each with a start date
 * and a due date a number of days later. A table ties each named start day to a claim date; today
 * stands in when the claim has none, and the user is told. The detail dialog settles the base date
 * in DueDate, and DueDate1 writes it and the due date into the row, with the global DiaryBaseDate
 * carrying the value between them. The two picker dialogs read stored rows and pass them to
 * PostStoredDiaryItems. Callers attach the data sets to the dialogs' sources first.
 */
#include "practice/ClaimDiary.h"

#include "areas/MTCom1.h"
#include "claims/ClaimDialogs.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/ActivityRows.h"
#include "practice/DiaryLibrary.h"
#include "practice/PracticeGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// Ties a start day's name, as stored in the rows, to the claim column that supplies its date and
// to the warning shown when that column is empty.
struct StartDay {
    const char *name;
    const char *claimField;
    const char *missing;
};
// The names are compared exactly with the text in stored rows and with kDiaryStartDays, so a
// changed spelling here makes existing rows fall through to the "Manual" handling.
const StartDay kStartDays[] = {
    {"Date of Loss", "DateOfLoss", "No Date of Loss has been entered! Today's date has been used until the date is entered"},
    {"Date Recieved", "DReceived", "No Date Received has been entered! Today's date has been used until the date is entered"},
    {"Date Assigned", "DAssigned", "No Date Assigned has been entered! Today's date has been used until the date is entered"},
    {"Date Contacted", "DContacted",
     "No Date Contacted has been entered! Today's date has been used until the date is entered"},
    {"Date Inspected", "DInspected",
     "No Date Inspected has been entered! Today's date has been used until the date is entered"},
    {"Date Closed", "DClosed", "No Date Closed has been entered! Today's date has been used until the date is enetered"},
};
// Has no entry in kStartDays because no claim date backs it. In the detail dialog the start date
// then comes from the row itself.
const QString kManual = QStringLiteral("Manual");
// Used when several rows were posted at once, where PostStoredDiaryItems reports just the first
// start day without a date.
const QString kOneMissing =
    QStringLiteral("One of the dates was not entered! Today's date has been used until the date is entered");

// Returns null for "Manual" as well as for an empty or unknown name; callers that must tell these
// apart compare with kManual themselves.
const StartDay *findStartDay(const QString &name)
{
    for (const StartDay &d : kStartDays)
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

void warn(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK);
}

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// The claim's date for a start day; null when the claim has none.
QDate claimDate(const StartDay &day)
{
    // Without an open claim table the answer is a null date, which callers treat just like a date
    // not yet entered.
    if (!FolderTable || !FolderTable->active())
        return QDate();
    const orv::db::Field *f = FolderTable->findField(QLatin1String(day.claimField));
    return f && !f->isNull() ? f->asDate() : QDate();
}

// Shortens the current row's description to one line so that it fits into a question to the user.
QString memoText(DataSet *rows)
{
    return FirstTextLine(rows->fieldByName(QStringLiteral("Description"))->asString());
}

} // namespace

// The choices of the start day box, in display order. The first six must match the names in
// kStartDays; a choice missing there would be handled as "Manual".
const char *const kDiaryStartDays[7] = {"Date of Loss",   "Date Recieved",  "Date Assigned", "Date Contacted",
                                        "Date Inspected", "Date Closed",    "Manual"};

// One value shared by the whole program, not one per dialog. TForm_Diary sets it afresh when
// shown, and DueDate must have settled it before DueDate1 copies it into a row with a named start
// day.
QDate DiaryBaseDate;

// Gives an empty string for "Manual" and for unknown names, since neither has a claim column.
QString DiaryClaimDateField(const QString &startDay)
{
    const StartDay *d = findStartDay(startDay);
    return d ? QLatin1String(d->claimField) : QString();
}

QString DiaryMissingDateMessage(const QString &startDay)
{
    const StartDay *d = findStartDay(startDay);
    return d ? QLatin1String(d->missing) : QString();
}

// Has three outcomes. A named day gives the claim's date, or today with `missing` set. "Manual"
// gives today without setting `missing`, as nothing was left out. Other text, the empty string
// included, gives a null date, which leaves the posted item undated.
QDate PostedDiaryStartDate(const QString &startDay, bool &missing)
{
    missing = false;
    if (const StartDay *d = findStartDay(startDay)) {
        const QDate date = claimDate(*d);
        if (date.isValid())
            return date;
        missing = true;
        return QDate::currentDate();
    }
    return startDay == kManual ? QDate::currentDate() : QDate();
}

qint64 DiaryDays(double days)
{
    return qint64(std::nearbyint(days));
}

// Copies stored rows into the diary and returns the first start day whose claim date was missing,
// or an empty string. Keys rise by 5 from `firstKey`, so three rows from 25 get 25, 30 and 35. The
// cursor of `stored` is moved, and after a posted row `diary` is left in edit state on it.
QString PostStoredDiaryItems(DataSet *stored, const QList<orv::db::Bookmark> &picked, DataSet *diary, double firstKey,
                             bool roundDays)
{
    QList<orv::db::Bookmark> rows = picked;
    // An empty selection means the current row, so a caller that wants nothing posted must not
    // call with an empty list.
    if (rows.isEmpty())
        rows << stored->bookmark();
    QString missingDay;
    double key = firstKey;
    for (const orv::db::Bookmark &b : rows) {
        // A bookmark that no longer leads to a row is passed over before the key advances, so it
        // leaves no gap in the numbering.
        if (!stored->bookmarkValid(b))
            continue;
        stored->gotoBookmark(b);
        AbortIfFailed(SafeAppend(diary, kMsgId));
        diary->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(key);
        key += 5;
        const QString startDay = stored->fieldByName(QStringLiteral("Start Day"))->asString();
        diary->fieldByName(QStringLiteral("Start Day"))->setAsString(startDay);
        double days = stored->fieldByName(QStringLiteral("Number of Days"))->asFloat();
        // Decides only what is stored in the number of days. The due date below is rounded either
        // way: 2.4 days unrounded stays 2.4 in the row, yet falls due 2 days after the start.
        if (roundDays)
            days = double(DiaryDays(days));
        diary->fieldByName(QStringLiteral("Number of Days"))->setAsFloat(days);
        for (const char *field : {"Description", "Comments"})
            diary->fieldByName(QLatin1String(field))->setAsString(stored->fieldByName(QLatin1String(field))->asString());
        bool missing = false;
        const QDate start = PostedDiaryStartDate(startDay, missing);
        // Keeps the first missing day only; later ones do not replace it.
        if (missing && missingDay.isEmpty())
            missingDay = startDay;
        // Without a start day the item keeps an empty start and due date.
        if (start.isValid()) {
            diary->fieldByName(QStringLiteral("Start Date"))->setAsDate(start);
            diary->fieldByName(QStringLiteral("Due Date"))->setAsDate(start.addDays(DiaryDays(days)));
        }
        AbortIfFailed(SafePost(diary, kMsgId));
        // Posting ends the edit, so the row is reopened to leave the diary editable for whoever
        // uses it next.
        AbortIfFailed(SafeEdit(diary, kMsgId));
    }
    return missingDay;
}

// ---------------------------------------------------------------- Diary Item Detail

TForm_Diary::~TForm_Diary()
{
    // The controls' links let go of the source while the controls still stand.
    delete DS_Diary;
}

// Builds the controls on a source that has no data set yet; handlers test editing() so that they
// do nothing until one is attached and in edit or insert state.
TForm_Diary::TForm_Diary(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_Diary"));
    setWindowTitle(QStringLiteral("Diary Item Detail"));
    DS_Diary = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const int calendar = ScreenHelpTopic(QStringLiteral("Calendar"));
    auto date = [this, calendar](const char *name, const char *field) {
        auto *box = new orv::controls::TXXDateDBEdit(this);
        box->setObjectName(QLatin1String(name));
        box->SetDataSource(DS_Diary);
        box->SetDataField(QLatin1String(field));
        box->SetHelpContext(calendar);
        return box;
    };
    CB_StartDay = new QComboBox(this);
    CB_StartDay->setObjectName(QStringLiteral("CB_StartDay"));
    for (const char *day : kDiaryStartDays)
        CB_StartDay->addItem(QLatin1String(day));
    DBStartDate = date("DBStartDate", "Start Date");
    DBStartDate->setFocusPolicy(Qt::NoFocus);
    DBStartDate->SetTabStop(false);
    EDays = new QLineEdit(this);
    EDays->setObjectName(QStringLiteral("EDays"));
    orv::dataui::FieldLink *daysLink = orv::dataui::linkLineEdit(EDays, DS_Diary, QStringLiteral("Number of Days"));
    EDueDate = new QLineEdit(this);
    EDueDate->setObjectName(QStringLiteral("EDueDate"));
    orv::dataui::linkLineEdit(EDueDate, DS_Diary, QStringLiteral("Due Date"));
    // The due date is always calculated from start and days, so the user can't type into it.
    EDueDate->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Start Day"), this), 0, 0);
    grid->addWidget(CB_StartDay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 0, 2);
    grid->addWidget(DBStartDate, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Diary Days"), this), 1, 0);
    grid->addWidget(EDays, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Due Date"), this), 1, 2);
    grid->addWidget(EDueDate, 1, 3);
    DBMemoDescription = AddSpelledMemo(this, grid, 2, "Activity Description", "DBMemoDescription", "SB_Spell1", DS_Diary,
                                       "Description", SB_Spell1);
    DBMemoComments = AddSpelledMemo(this, grid, 3, "Activity Comments", "DBMemoComments", "SB_Spell2", DS_Diary,
                                    "Comments", SB_Spell2);
    DBCompletedDate = date("DBCompletedDate", "Completed Date");
    CB_Completed = new QCheckBox(QStringLiteral("Completed"), this);
    CB_Completed->setObjectName(QStringLiteral("CB_Completed"));
    orv::dataui::linkCheckBox(CB_Completed, DS_Diary, QStringLiteral("Completed"));
    grid->addWidget(new QLabel(QStringLiteral("Date Completed"), this), 4, 0);
    grid->addWidget(DBCompletedDate, 4, 1);
    grid->addWidget(CB_Completed, 4, 2);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    BB_Done = AddScreenButton(this, buttons, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    BB_Cancel = AddScreenButton(this, buttons, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    BB_Another = AddScreenButton(this, buttons, "BB_Another", QStringLiteral("Another"),
                                 QStringLiteral("Add Another Item To Claim Diary"));
    BB_Help = AddScreenButton(this, buttons, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    BB_SglSave = AddScreenButton(this, buttons, "BB_SglSave", QStringLiteral("Sgl-Save"),
                                 QStringLiteral("Save Diary Item to AutoDIARY Single item List"));
    BB_Dates = AddScreenButton(this, buttons, "BB_Dates", QStringLiteral("Dates"), QStringLiteral("Important Dates"));
    layout->addLayout(buttons);

    // This box has no field link, so the choice is written to the row by hand before DueDate reads
    // it back. The activated signal comes from the user's choice only; showStartDay can set the
    // index without starting this.
    connect(CB_StartDay, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            if (editing())
                DS_Diary->dataSet()->fieldByName(QStringLiteral("Start Day"))->setAsString(CB_StartDay->currentText());
            DueDate();
        });
    });
    // Leaving the date or the days box needs only the recalculation. Going through DueDate instead
    // would repeat the missing-date warning at each exit.
    connect(DBStartDate->fieldLink(), &orv::dataui::FieldLink::exited, this, [this] { RunGuarded([this] { DueDate1(); }); });
    connect(daysLink, &orv::dataui::FieldLink::exited, this, [this] { RunGuarded([this] { DueDate1(); }); });
    connect(CB_Completed, &QCheckBox::clicked, this, [this] { RunGuarded([this] { CB_CompletedClick(); }); });
    OnClickGuarded(BB_Done, this, [this] { BB_DoneClick(); });
    OnClickGuarded(BB_Another, this, [this] { BB_AnotherClick(); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { BB_CancelClick(); });
    OnClickGuarded(BB_SglSave, this, [this] { BB_SglSaveClick(); });
    OnClickGuarded(BB_Dates, this, [this] { BB_DatesClick(); });
    SetScreenHelp(this, BB_Help, QStringLiteral("Claim Diary Item Detail"));
    ResizeScaled(this, 560, 420);
}

// True while the row accepts changes. Setting a field outside edit or insert state would fail, so
// the date and completion methods test this first.
bool TForm_Diary::editing() const
{
    const DataSet *d = DS_Diary->dataSet();
    return d && (d->state() == orv::db::DataSetState::Edit || d->state() == orv::db::DataSetState::Insert);
}

QString TForm_Diary::startDay() const
{
    // A start day that is empty or not one of the seven is taken as "Manual".
    const QString day = DS_Diary->dataSet()->fieldByName(QStringLiteral("Start Day"))->asString();
    return findStartDay(day) ? day : kManual;
}

// Must be called whenever the form moves to another row, because the box does not follow the data
// set by itself. startDay() yields one of the seven choices, so the text is found.
void TForm_Diary::showStartDay()
{
    CB_StartDay->setCurrentIndex(CB_StartDay->findText(startDay()));
}

void TForm_Diary::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    RunGuarded([this] {
        showStartDay();
        if (!editing())
            return;
        orv::db::Field *start = DS_Diary->dataSet()->fieldByName(QStringLiteral("Start Date"));
        if (!start->isNull()) {
            DiaryBaseDate = start->asDate();
        } else {
            // Filling an empty start date before DueDate runs means a manual item gets a due date
            // straight away instead of having it cleared.
            DiaryBaseDate = QDate::currentDate();
            start->setAsDate(DiaryBaseDate);
        }
        DueDate();
        DueDate1();
    });
}

// Chooses the base date from the start day, locks or opens the start date box to match, then lets
// DueDate1 do the sum. A "Date of Loss" of 10 June with 10 days gives a start of 10 June and a due
// date of 20 June. It may show a warning, so it runs on showing the form, on a new start day and
// after the Dates dialog.
void TForm_Diary::DueDate()
{
    if (!editing())
        return;
    // What the boxes hold counts, as when the focus left them.
    CommitFieldLinks(this);
    const QString day = startDay();
    // Locked and grey by default, since a named start day dictates the date; only the manual path
    // further down opens the box again.
    DBStartDate->setEnabled(false);
    DBStartDate->SetEditBoxColor(Qt::gray);
    if (const StartDay *d = findStartDay(day)) {
        const QDate date = claimDate(*d);
        if (date.isValid()) {
            DiaryBaseDate = date;
        } else {
            DiaryBaseDate = QDate::currentDate();
            warn(QLatin1String(d->missing));
        }
        DueDate1();
        return;
    }
    DataSet *diary = DS_Diary->dataSet();
    orv::db::Field *start = diary->fieldByName(QStringLiteral("Start Date"));
    DBStartDate->setEnabled(true);
    DBStartDate->SetEditBoxColor(Qt::black);
    if (!start->isNull()) {
        DiaryBaseDate = start->asDate();
        DueDate1();
    } else {
        // A manual item without a start date has nothing to count from, so a due date left from an
        // earlier start day is removed.
        diary->fieldByName(QStringLiteral("Due Date"))->clear();
    }
}

// Recalculates the due date from DiaryBaseDate without consulting the claim or warning the user.
// The boxes are committed first so that days just typed are counted.
void TForm_Diary::DueDate1()
{
    if (!editing())
        return;
    CommitFieldLinks(this);
    DataSet *diary = DS_Diary->dataSet();
    orv::db::Field *start = diary->fieldByName(QStringLiteral("Start Date"));
    // The direction of the copy depends on the start day. A named day overwrites the row's start
    // date with the base date; for "Manual" the row's date is the master and replaces the base.
    if (startDay() != kManual)
        start->setAsDate(DiaryBaseDate);
    else
        DiaryBaseDate = start->asDate();
    if (!DiaryBaseDate.isValid())
        return;
    const double days = diary->fieldByName(QStringLiteral("Number of Days"))->asFloat();
    diary->fieldByName(QStringLiteral("Due Date"))->setAsDate(DiaryBaseDate.addDays(DiaryDays(days)));
}

// Ticking stamps today as the completion date, replacing a date already there; unticking clears
// it. The date box can be edited only while the tick is set.
void TForm_Diary::CB_CompletedClick()
{
    if (!editing())
        return;
    DataSet *diary = DS_Diary->dataSet();
    const bool ticked = CB_Completed->isChecked();
    diary->fieldByName(QStringLiteral("Completed"))->setAsBoolean(ticked);
    if (ticked)
        diary->fieldByName(QStringLiteral("Completed Date"))->setAsDate(QDate::currentDate());
    else
        diary->fieldByName(QStringLiteral("Completed Date"))->clear();
    DBCompletedDate->setEnabled(ticked);
}

void TForm_Diary::commit()
{
    // Moving the focus takes it out of the box being edited, so that its exit handling runs before
    // the remaining links are committed.
    CB_Completed->setFocus();
    CommitFieldLinks(this);
}

// Tells the user about the first thing lacking and returns false. `needStart` is false for saving
// to the single item list, because a stored item holds a start day and a number of days but no
// start date. A description of blanks counts as empty.
bool TForm_Diary::checked(bool needStart)
{
    DataSet *diary = DS_Diary->dataSet();
    if (needStart && diary->fieldByName(QStringLiteral("Start Date"))->isNull()) {
        information(QStringLiteral("Diary Items have a Start Date."));
        return false;
    }
    if (diary->fieldByName(QStringLiteral("Description"))->asString().trimmed().isEmpty()) {
        information(QStringLiteral("Diary Items have a Description."));
        return false;
    }
    return true;
}

void TForm_Diary::BB_DoneClick()
{
    commit();
    if (!checked(true))
        return;
    DataSet *diary = DS_Diary->dataSet();
    // Tells done() to keep the row; without it, closing the dialog would cancel the edit.
    m_finished = true;
    // The Safe calls return true on failure. The row is posted, then reopened because DueDate1
    // does nothing outside edit state, and the recalculated dates are posted by the second
    // SafePost.
    const bool failed = SafePost(diary, kMsgId) || SafeEdit(diary, kMsgId);
    if (!failed) {
        DueDate1();
        SafePost(diary, kMsgId);
    }
    accept();
}

// Posts the current item and starts a new one in the same dialog. The posted item stays even if
// the user cancels afterwards, because the cancel in done() reaches only the row still being
// edited.
void TForm_Diary::BB_AnotherClick()
{
    commit();
    if (!checked(true))
        return;
    DataSet *diary = DS_Diary->dataSet();
    AbortIfFailed(SafePost(diary, kMsgId));
    AbortIfFailed(SafeAppend(diary, kMsgId));
    // The new row starts from today, not from the base date of the item just posted.
    DiaryBaseDate = QDate::currentDate();
    diary->fieldByName(QStringLiteral("Start Date"))->setAsDate(DiaryBaseDate);
    diary->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(NextDiarySecIndex());
    DBStartDate->setEnabled(true);
    DBStartDate->SetEditBoxColor(Qt::black);
    showStartDay();
    DueDate1();
}

void TForm_Diary::BB_CancelClick()
{
    reject();
}

// Accept, reject and Escape all pass through here, so it is the one place that drops an unfinished
// row. An appended row that was never posted disappears with it.
void TForm_Diary::done(int result)
{
    if (!m_finished && DS_Diary->dataSet())
        SafeCancel(DS_Diary->dataSet(), kMsgId);
    QDialog::done(result);
}

// Saves the item as a template for later use. The values come from the boxes, and neither start
// nor due date is stored, as those are worked out when the template is posted to a claim.
void TForm_Diary::BB_SglSaveClick()
{
    commit();
    if (!checked(false))
        return;
    if (!AnsweredYes(QStringLiteral("Add to Single Item Diary List?")))
        return;
    Table single(QLatin1String(kDataRootAlias), QStringLiteral("MTDIARYS.DB"));
    AbortIfFailed(SafeOpen(&single, kMsgId));
    // Declared after the table, so it is destroyed first and can still close it when the method is
    // left early.
    SafeCloseScope closing(&single);
    AbortIfFailed(SafeAppend(&single, kMsgId));
    // Sub Index 0 marks the single item list; openDetail passes the same 0 for its items.
    single.fieldByName(QStringLiteral("Sub Index"))->setAsInteger(0);
    single.fieldByName(QStringLiteral("Start Day"))->setAsString(CB_StartDay->currentText());
    // A blank days box counts as 0 rather than being handed to the number conversion.
    single.fieldByName(QStringLiteral("Number of Days"))->setAsFloat(TextToFloat(EDays->text().trimmed().isEmpty()
                                                                                     ? QStringLiteral("0")
                                                                                     : EDays->text()));
    single.fieldByName(QStringLiteral("Description"))->setAsString(DBMemoDescription->toPlainText());
    single.fieldByName(QStringLiteral("Comments"))->setAsString(DBMemoComments->toPlainText());
    AbortIfFailed(SafePost(&single, kMsgId));
}

void TForm_Diary::BB_DatesClick()
{
    {
        TPropertyInfo dates(this);
        dates.setLocalClaimSource(FolderTable);
        orv::controls::ShowModal(dates);
    }
    // The claim's dates may have changed in the dialog, so the base date is read again. The inner
    // block has destroyed the dialog by then.
    DueDate();
}

// ---------------------------------------------------------------- Add Single Item

TForm_MTDAddS::TForm_MTDAddS(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTDAddS"));
    setWindowTitle(QStringLiteral("Add Single Item"));
    DS_Diary = new DataSource(this);
    DS_List = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SB_Send = AddScreenButton(this, top, "SB_Send", QStringLiteral("Send"), QStringLiteral("Post Selected Items to Claim Diary"));
    SB_Done = AddScreenButton(this, top, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    SB_Delete = AddScreenButton(this, top, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Selected AutoActivites"));
    SB_Edit = AddScreenButton(this, top, "SB_Edit", QStringLiteral("Edit"), QStringLiteral("Edit Current AutoActivity"));
    SB_New = AddScreenButton(this, top, "SB_New", QStringLiteral("New"), QStringLiteral("Add New AutoActivity"));
    top->addStretch();
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_List);
    DBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 66)});
    SetUpPracticeGrid(DBGrid1, this, [this] { SB_EditClick(); }, [this] { SB_DeleteClick(); }, m_rowPercent);
    DBGrid1->setShowIndicator(true);
    layout->addWidget(DBGrid1, 1);
    SB_Done->setVisible(false);
    OnClickGuarded(SB_Send, this, [this] { SB_SendClick(); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { accept(); });
    OnClickGuarded(SB_Delete, this, [this] { SB_DeleteClick(); });
    OnClickGuarded(SB_Edit, this, [this] { SB_EditClick(); });
    OnClickGuarded(SB_New, this, [this] { SB_NewClick(); });
    SetScreenHelp(this, SB_Help, QStringLiteral("Claim Activity Add Single"));
    ResizeScaled(this, 520, 360);
}

// Posts either the selection or the current row. With one row selected or none, the question names
// the current row and an empty list is passed, which makes PostStoredDiaryItems take that row.
void TForm_MTDAddS::SB_SendClick()
{
    DataSet *list = DS_List->dataSet();
    DataSet *diary = DS_Diary->dataSet();
    if (!list || !diary || list->isEmpty())
        return;
    const QList<orv::db::Bookmark> picked = DBGrid1->gridModel()->selectedBookmarks();
    const bool several = picked.size() > 1;
    const QString question = several ? QStringLiteral("Add Selected Activities to Dairy?")
                                     : QStringLiteral("Add \"") + memoText(list) + QStringLiteral("\" to Diary?");
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Information, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    // New items go after the existing ones: with a largest key of 20 they get 25, 30 and so on.
    // The days are copied unrounded.
    const double largest = LargestSecIndex(diary);
    const QString missingDay =
        PostStoredDiaryItems(list, several ? picked : QList<orv::db::Bookmark>{}, diary, largest + 5, false);
    if (missingDay.isEmpty())
        return;
    // A single item can name its missing date; for several, the general text is used because only
    // the first missing day is known.
    warn(several ? kOneMissing : DiaryMissingDateMessage(missingDay));
}

// Shows the detail dialog on the list's own data set, so it works on the current row. Callers must
// already have put that row into insert or edit state.
void TForm_MTDAddS::openDetail()
{
    std::unique_ptr<TForm_DiaryD> detail(TForm_DiaryD::CreateForGroup(this, 0));
    detail->DS_Item->setDataSet(DS_List->dataSet());
    orv::controls::ShowModal(*detail);
}

void TForm_MTDAddS::SB_NewClick()
{
    AbortIfFailed(SafeAppend(DS_List->dataSet(), kMsgId));
    openDetail();
}

void TForm_MTDAddS::SB_EditClick()
{
    DataSet *list = DS_List->dataSet();
    if (!list || list->isEmpty())
        return;
    AbortIfFailed(SafeEdit(list, kMsgId));
    openDetail();
}

void TForm_MTDAddS::SB_DeleteClick()
{
    DataSet *list = DS_List->dataSet();
    if (!list)
        return;
    // The description is read only when there is a row to read it from.
    DeletePracticeRows(DBGrid1, list->isEmpty() ? QString() : memoText(list), QStringLiteral("Single Item List"));
}

// ---------------------------------------------------------------- Add a Group

TForm_MTDAddG::TForm_MTDAddG(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTDAddG"));
    setWindowTitle(QStringLiteral("Add a Group"));
    DS_Diary = new DataSource(this);
    DS_Groups = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SB_Send = AddScreenButton(this, top, "SB_Send", QStringLiteral("Send"), QStringLiteral("Post Selected Group to Claim Diary"));
    SB_Cancel = AddScreenButton(this, top, "SB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Close Without Adding"));
    top->addStretch();
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Groups);
    DBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 66)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    // One group is sent at a time, so the grid's current row alone decides which.
    DBGrid1->setMultiSelect(false);
    layout->addWidget(DBGrid1, 1);
    OnClickGuarded(SB_Send, this, [this] { SB_SendClick(); });
    connect(SB_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    SetScreenHelp(this, SB_Help, QStringLiteral("Claim Activity Add Group"));
    ResizeScaled(this, 520, 360);
}

// Posts all stored items of the chosen group. Answering No keeps the dialog open. A group without
// items closes it with nothing posted and no question asked.
void TForm_MTDAddG::SB_SendClick()
{
    DataSet *groups = DS_Groups->dataSet();
    DataSet *diary = DS_Diary->dataSet();
    if (!groups || !diary || groups->isEmpty())
        return;
    const int group = groups->fieldByName(QStringLiteral("Sub Index"))->asInteger();
    Table items(QLatin1String(kDataRootAlias), QStringLiteral("MTDIARYS.DB"));
    AbortIfFailed(SafeOpen(&items, kMsgId));
    SafeCloseScope closing(&items);
    // Compares the group number as a rounded whole number, because the column is read as floating
    // point here. `group` is captured by value, so the filter does not depend on the groups'
    // cursor.
    items.setFilterRecord([group](DataSet &row) {
        return int(std::lround(row.fieldByName(QStringLiteral("Sub Index"))->asFloat())) == group;
    });
    items.setFiltered(true);
    items.first();
    if (!items.isEmpty()) {
        if (orv::Messages().messageDlg(QStringLiteral("Add the selected Group to Diary?"), orv::MsgDlgType::Information,
                                       orv::mbYes | orv::mbNo) != orv::mrYes)
            return;
        QList<orv::db::Bookmark> all;
        // Bookmarks are collected up front because posting moves this table's cursor. The list
        // can't be empty here, so the current-row fallback of PostStoredDiaryItems does not apply.
        for (items.first(); !items.eof(); items.next())
            all << items.bookmark();
        const double largest = LargestSecIndex(diary);
        // Starts 10 above the largest key, so 20 gives 30, 35, 40. The days are rounded before
        // storing, unlike when single items are sent.
        if (!PostStoredDiaryItems(&items, all, diary, largest + 10, true).isEmpty())
            warn(kOneMissing);
    }
    accept();
}
