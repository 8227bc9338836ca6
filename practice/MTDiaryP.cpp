/*
 * Gathers the diary items of the claims into a work table, shows them in a grid and prints them.
 * Opening the dialog draws a run number and fills the table once; later fills come from the
 * Compute button, each under a new number. A fill walks the claims, opens each claim's own diary
 * table in turn, and copies the rows that pass the range and completed tests. The work table is
 * shared between runs, so a filter on the run number must be in force whenever rows are read,
 * deleted or printed. Printing works from the rows already computed and does not search the claims
 * again.
 */
#include "practice/MTDiaryP.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "practice/PracticeGrid.h"
#include "printing/Mtprtq.h"
#include "reports/DiaryPrint.h"
#include "reports/ReportFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// The boxid whose claims stay out of the report; OpenReportClaims filters on it.
constexpr int kTrashBox = -400;
// One table for all runs under the data root. The IncNum field tells the runs apart, so nothing
// here may touch its rows without the filter that openRun sets.
const char *const kWorkTable = "MTDIARYP.DB";

QString shortDate(const QDate &d)
{
    return orv::controls::DateToText(d);
}

// The drawer names by drawer number, read once for a run.
QHash<int, QString> drawerNames()
{
    QHash<int, QString> names;
    // Read through a Table of its own, under the name CabinetTable uses, so that walking the
    // drawers does not move CabinetTable from its current row.
    Table boxes(QLatin1String(kDataRootAlias), CabinetTable ? CabinetTable->tableName() : QStringLiteral("Boxes.db"));
    boxes.setReadOnly(true);
    AbortIfFailed(SafeOpen(&boxes, kMsgId));
    SafeCloseScope closing(&boxes);
    for (boxes.first(); !boxes.eof(); boxes.next())
        names.insert(boxes.fieldByName(QStringLiteral("BoxID"))->asInteger(),
                     boxes.fieldByName(QStringLiteral("BoxName"))->asString());
    return names;
}

} // namespace

// The one test of whether a diary row belongs in the report; FilterClaimDiary runs it on the rows
// of each claim. A row without a due date fails every dated range and can only come in under the
// default case.
bool DiaryReportRangeTakes(int range, const QDate &date1, const QDate &date2, const QDate &due, bool completed,
                           bool showCompleted)
{
    // Tested ahead of the range, so a completed item is dropped even from the widest range unless
    // completed items are asked for.
    if (completed && !showCompleted)
        return false;
    switch (range) {
    case drDate1:
        return due.isValid() && due == date1;
    case drWeek:
        // Seven days, the first one included: with date1 on 3 March, items due 3 to 9 March pass
        // and one due 10 March does not.
        return due.isValid() && due >= date1 && due < date1.addDays(7);
    case drFromDate1:
        return due.isValid() && due >= date1;
    case drDate1ToDate2:
        return due.isValid() && due >= date1 && due <= date2;
    case drBeforeDate1:
        return due.isValid() && due <= date1;
    // Takes in the "All" choice and also -1, which a combo box gives when nothing is selected.
    default:
        return true;
    }
}

// The wording ends up in the LRange label, in the printed report and in its default name. A new
// range needs a case both here and in DiaryReportRangeTakes; without one it counts as "All" in
// both.
QString DiaryReportRangeText(int range, const QDate &date1, const QDate &date2)
{
    switch (range) {
    case drDate1:
        return shortDate(date1);
    case drWeek:
        return shortDate(date1) + QStringLiteral(" to ") + shortDate(date1.addDays(7));
    case drFromDate1:
        return shortDate(date1) + QStringLiteral(" on...");
    case drDate1ToDate2:
        return shortDate(date1) + QStringLiteral(" to ") + shortDate(date2);
    case drBeforeDate1:
        return QStringLiteral("before ") + shortDate(date1);
    default:
        return QStringLiteral("All");
    }
}

TForm_MTDiaryP::TForm_MTDiaryP(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTDiaryP"));
    setWindowTitle(QStringLiteral("Diary Report Printing"));
    auto *layout = new QVBoxLayout(this);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *top = new QHBoxLayout(TopPanel);
    SB_Done = AddScreenButton(this, top, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QString());
    SB_Print = AddScreenButton(this, top, "SB_Print", QStringLiteral("Print"), QStringLiteral("Print Diary Report"));
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Today:"), TopPanel));
    LToday = new QLabel(TopPanel);
    LToday->setObjectName(QStringLiteral("LToday"));
    top->addWidget(LToday);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Print Range :"), TopPanel));
    LRange = new QLabel(TopPanel);
    LRange->setObjectName(QStringLiteral("LRange"));
    top->addWidget(LRange, 1);
    layout->addWidget(TopPanel);

    MTDiaryP = std::make_unique<Table>(QLatin1String(kDataRootAlias), QLatin1String(kWorkTable));
    DS_DiaryP = new DataSource(this);
    // The form keeps ownership through the unique_ptr; the data source is only handed the raw
    // pointer.
    DS_DiaryP->setDataSet(MTDiaryP.get());
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setShowIndicator(true);
    wwDBGrid1->setDataSource(DS_DiaryP);
    auto completed = makeColumn(QStringLiteral("Completed"), QStringLiteral("Completed"), 9);
    completed.checkBox = true;
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("Due Date"), QStringLiteral("Due Date"), 10),
                           makeColumn(QStringLiteral("BoxName"), QStringLiteral("Drawer"), 13),
                           makeColumn(QStringLiteral("ClaimNumber"), QStringLiteral("Our File#"), 14),
                           makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 20),
                           makeColumn(QStringLiteral("Insured"), QStringLiteral("Insured"), 15), completed,
                           makeColumn(QStringLiteral("Completed Date"), QStringLiteral("Completed Date"), 12)});
    wwDBGrid1->horizontalHeader()->setSectionsMovable(false);
    wwDBGrid1->setWordWrap(true);
    layout->addWidget(wwDBGrid1, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottom = new QHBoxLayout(BottomPanel);
    auto *rangeBox = new QVBoxLayout;
    rangeBox->addWidget(new QLabel(QStringLiteral("Date(s) to be printed"), BottomPanel));
    CBRange = new QComboBox(BottomPanel);
    CBRange->setObjectName(QStringLiteral("CBRange"));
    // The item's index is used directly as the range value, so the order of these texts must stay
    // that of the dr constants.
    CBRange->addItems({QStringLiteral("Date 1"), QStringLiteral("Week starting from Date 1"),
                       QStringLiteral("From Date1 on.."), QStringLiteral("From Date1 to Date2"),
                       QStringLiteral("Before Date1"), QStringLiteral("All")});
    rangeBox->addWidget(CBRange);
    bottom->addLayout(rangeBox);
    // Builds one date box with its down and up arrows and starts it at today. The arrows go back
    // through the two reference parameters, the box as the result.
    const auto dateBox = [this, bottom](const char *name, const char *caption, QPushButton *&down,
                                        QPushButton *&up, const char *downName, const char *upName) {
        auto *box = new orv::controls::TMagicDateEdit(BottomPanel);
        box->setObjectName(QLatin1String(name));
        box->SetCaption(QLatin1String(caption));
        box->SetHelpContext(ScreenHelpTopic(QStringLiteral("Calendar")));
        box->SetText(shortDate(QDate::currentDate()));
        down = new QPushButton(QStringLiteral("\u25bc"), BottomPanel);
        down->setObjectName(QLatin1String(downName));
        up = new QPushButton(QStringLiteral("\u25b2"), BottomPanel);
        up->setObjectName(QLatin1String(upName));
        for (QPushButton *b : {down, up}) {
            // Push buttons in a QDialog are autoDefault, so Enter typed in a date box could
            // otherwise press an arrow and shift the date.
            b->setAutoDefault(false);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        bottom->addWidget(box);
        bottom->addWidget(down);
        bottom->addWidget(up);
        return box;
    };
    Date1 = dateBox("Date1", "Date 1", SB_Date1Down, SB_Date1Up, "SB_Date1Down", "SB_Date1Up");
    Date2 = dateBox("Date2", "Date 2", SB_Date2Down, SB_Date2Up, "SB_Date2Down", "SB_Date2Up");
    CBShowCompleted = new QCheckBox(QStringLiteral("Show Completed Items"), BottomPanel);
    CBShowCompleted->setObjectName(QStringLiteral("CBShowCompleted"));
    bottom->addWidget(CBShowCompleted);
    bottom->addStretch();
    SB_Compute = AddScreenButton(this, bottom, "SB_Compute", QStringLiteral("Compute"),
                                 QStringLiteral("Compute Diary Report"));
    layout->addWidget(BottomPanel);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) { ReportSystem1Print(r); };

    // The signals are not connected yet, so this does not reach CBRangeChange; the direct call
    // below hides the second date for the starting choice.
    CBRange->setCurrentIndex(drAll);
    m_rangeText = QStringLiteral("All");
    LRange->setText(m_rangeText);
    LToday->setText(shortDate(QDate::currentDate()));
    CBRangeChange();
    // The number must be drawn before openRun, which writes it into the filter.
    m_run = GetGAutoInc(2);
    openRun();
    m_helpTopic = SetScreenHelp(this, SB_Help, QStringLiteral("Diary Report Print"));

    // Compute is enabled when the settings may no longer match the rows shown. Dates, range and
    // check box all lead to this, the range by way of CBRangeChange.
    const auto enableCompute = [this] { SB_Compute->setEnabled(true); };
    connect(Date1, &orv::controls::TMagicDateEdit::OnChange, this, enableCompute);
    connect(Date2, &orv::controls::TMagicDateEdit::OnChange, this, enableCompute);
    connect(CBShowCompleted, &QCheckBox::toggled, this, enableCompute);
    connect(CBRange, &QComboBox::currentIndexChanged, this, [this] { CBRangeChange(); });
    // Moves a date box by whole days. A text that is no date counts as today, so with today at 5
    // May the down arrow gives 4 May. The connections below each keep a copy of this local lambda.
    const auto step = [this](orv::controls::TMagicDateEdit *box, int days) {
        RunGuarded([box, days] {
            QDate d;
            try {
                d = orv::controls::TextToDate(box->Text());
            } catch (const orv::Exception &) {
                d = QDate::currentDate();
            }
            box->SetText(shortDate(d.addDays(days)));
        });
        SB_Compute->setEnabled(true);
    };
    connect(SB_Date1Down, &QPushButton::clicked, this, [step, this] { step(Date1, -1); });
    connect(SB_Date1Up, &QPushButton::clicked, this, [step, this] { step(Date1, 1); });
    connect(SB_Date2Down, &QPushButton::clicked, this, [step, this] { step(Date2, -1); });
    connect(SB_Date2Up, &QPushButton::clicked, this, [step, this] { step(Date2, 1); });
    OnClickGuarded(SB_Compute, this, [this] { SB_ComputeClick(); });
    OnClickGuarded(SB_Print, this, [this] { SB_PrintClick(); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    resize(900, 560);
}

TForm_MTDiaryP::~TForm_MTDiaryP()
{
    // This run's rows go; the whole table is emptied too, of rows that runs which ended
    // without closing left, but only when no other dialog or workstation has it open.
    try {
        if (MTDiaryP->active())
            deleteRunRows();
    } catch (const orv::Exception &e) {
        // A failed delete has said why (silently aborted) or says it here.
        if (!e.isSilent())
            orv::Messages().messageDlg(QStringLiteral("Unable to Empty Diary Item Table") + QStringLiteral("\n\r") +
                                           e.message(),
                                       orv::MsgDlgType::Error, orv::mbOK, 0);
    }
    // The dialog's own table has to be closed first, or the exclusive open below would fail
    // because of it. The result is not passed to AbortIfFailed, since an exception that leaves a
    // destructor ends the program.
    SafeClose(MTDiaryP.get(), kMsgId);
    bool alone = false;
    try {
        // Opening exclusively is the test for other users. The object lives only inside this
        // block, so it is gone before the table is emptied.
        Table check{QLatin1String(kDataRootAlias), QLatin1String(kWorkTable)};
        check.setExclusive(true);
        check.open();
        alone = true;
    } catch (const orv::Exception &) {
        // Another one has it open: its rows are its own.
    }
    if (!alone)
        return;
    try {
        orv::db::emptyTable(QLatin1String(kDataRootAlias), QLatin1String(kWorkTable));
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(QStringLiteral("Unable to Empty Diary Item Table") + QStringLiteral("\n\r") +
                                       e.message(),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
    }
}

// Opens the work table on the rows of m_run alone. It is called with the table closed, and m_run
// must already hold the new number.
void TForm_MTDiaryP::openRun()
{
    MTDiaryP->setFilter(QStringLiteral("(IncNum = %1)").arg(m_run));
    MTDiaryP->setFiltered(true);
    AbortIfFailed(SafeOpen(MTDiaryP.get(), kMsgId));
    AbortIfFailed(SafeSetIndex(MTDiaryP.get(), QStringLiteral("duedate"), kMsgId));
}

void TForm_MTDiaryP::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
    // Show events come again when a window is hidden and shown, while the search should run by
    // itself only the first time. The flag is set before the search, so a show event arriving
    // during it starts no second one.
    if (m_shown)
        return;
    m_shown = true;
    SB_Compute->setEnabled(false);
    // An exception must not pass out of a Qt event handler, so a failed search is caught here.
    RunGuarded([this] { ComputeDiaryReport(); });
    fitDescriptionColumn();
}

void TForm_MTDiaryP::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitDescriptionColumn();
}

// Gives the Description column the room the other columns leave; called after the first fill and
// on each resize.
void TForm_MTDiaryP::fitDescriptionColumn()
{
    auto *model = wwDBGrid1->gridModel();
    const int description = model->columnOfField(QStringLiteral("Description"));
    if (description < 0)
        return;
    // The grid's width less the indicator column, the six other columns and 32 pixels.
    int width = wwDBGrid1->width() - wwDBGrid1->verticalHeader()->width();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Compared in upper case, so the case in which the model spells a field name does not
        // matter.
        const QString name = model->columnFieldName(c).toUpper();
        if (name == QLatin1String("DUE DATE") || name == QLatin1String("BOXNAME") ||
            name == QLatin1String("CLAIMNUMBER") || name == QLatin1String("INSURED") ||
            name == QLatin1String("COMPLETED") || name == QLatin1String("COMPLETED DATE"))
            width -= wwDBGrid1->columnWidth(c);
    }
    width -= 32;
    // A grid 900 wide with an indicator of 20 and other columns of 580 leaves 268 after the 32 are
    // taken off. At 20 or less the column keeps the width it has.
    if (width > 20)
        wwDBGrid1->setColumnWidth(description, width);
}

void TForm_MTDiaryP::CBRangeChange()
{
    // Only the range between two dates uses the second date, so its box and arrows are hidden for
    // the others.
    const bool two = CBRange->currentIndex() == drDate1ToDate2;
    for (QWidget *w : {static_cast<QWidget *>(Date2), static_cast<QWidget *>(SB_Date2Down),
                       static_cast<QWidget *>(SB_Date2Up)})
        w->setVisible(two);
    SB_Compute->setEnabled(true);
}

void TForm_MTDiaryP::DateChanged()
{
    SB_Compute->setEnabled(true);
}

// Works on whole panels. Qt keeps a child's own disabled state, so a Compute button switched off
// by itself stays off when its panel is enabled again.
void TForm_MTDiaryP::setControlsEnabled(bool enabled)
{
    TopPanel->setEnabled(enabled);
    BottomPanel->setEnabled(enabled);
    wwDBGrid1->setEnabled(enabled);
}

// Deletes whatever the filter lets through, which is this run's rows. The table must be open with
// that filter on; unfiltered, the loop would empty it of other runs' rows too.
void TForm_MTDiaryP::deleteRunRows()
{
    Table *t = MTDiaryP.get();
    orv::db::BulkWrite batch(*t);
    // Goes back to the first row after each delete and ends when the filtered view is empty, so it
    // does not depend on where a delete leaves the cursor.
    for (t->first(); !t->isEmpty(); t->first()) {
        AbortIfFailed(SafeDelete(t, kMsgId));
        batch.rowDone();
    }
}

void TForm_MTDiaryP::SB_ComputeClick()
{
    setControlsEnabled(false);
    // Also runs when a step below throws, so a failed compute does not leave the dialog locked.
    const auto enable = qScopeGuard([this] { setControlsEnabled(true); });
    BusyCursor busy;
    // The old rows must go while the filter still holds the old number. With run 41 replaced by 42
    // first, the rows of 41 would be out of reach of this delete.
    deleteRunRows();
    AbortIfFailed(SafeClose(MTDiaryP.get(), kMsgId));
    m_run = GetGAutoInc(2);
    openRun();
    ComputeDiaryReport();
    // Comes last on purpose: if the search throws, Compute stays enabled and can be pressed again.
    SB_Compute->setEnabled(false);
}

// Prepares both tables for the walk and returns whether any claim is left after the filter. The
// diary gets only its table name here; its folder differs by claim and is set in scanDiaries.
bool TForm_MTDiaryP::OpenReportClaims(Table &claims, Table &diary)
{
    claims.setDatabaseName(FolderTable ? FolderTable->databaseName() : QLatin1String(kDataRootAlias));
    claims.setTableName(FolderTable ? FolderTable->tableName() : QStringLiteral("Claims.db"));
    claims.setReadOnly(true);
    AbortIfFailed(SafeOpen(&claims, kMsgId));
    claims.setFilter(QStringLiteral("boxid <> %1").arg(kTrashBox));
    claims.setFiltered(true);
    diary.setTableName(QStringLiteral("MTDiary.DB"));
    diary.setReadOnly(true);
    return !claims.isEmpty();
}

// Limits an open diary to the wanted rows. Note that date2 comes before date1, here and in the
// scan methods; both are QDate, so the compiler will not notice a swap.
void TForm_MTDiaryP::FilterClaimDiary(Table &diary, int range, const QDate &date2, const QDate &date1)
{
    // The previous claim's condition is taken off first, so none is left in force if the table
    // turns out to be closed.
    diary.setFiltered(false);
    diary.setFilterRecord({});
    if (!diary.active())
        return;
    // The range is a condition on the values: no date goes into a filter text.
    const bool showCompleted = CBShowCompleted->isChecked();
    // The settings are captured by value, because the condition is still evaluated after this
    // method has returned.
    diary.setFilterRecord([range, date1, date2, showCompleted](DataSet &d) {
        return DiaryReportRangeTakes(range, date1, date2, d.fieldByName(QStringLiteral("Due Date"))->asDate(),
                                     d.fieldByName(QStringLiteral("Completed"))->asBoolean(), showCompleted);
    });
    diary.setFiltered(true);
    LToday->setText(shortDate(QDate::currentDate()));
    // Stored with the filter, so a later print names the range that was computed even if the combo
    // box has been changed since.
    m_rangeText = DiaryReportRangeText(range, date1, date2);
    LRange->setText(m_rangeText);
}

// Moves to the next matching diary row and returns false when the claims run out. Whether the
// diary is open is the only memory between calls: open means go on in this claim, closed means
// start the current one. If claim A has two matches, B no diary and C one, the calls stop at A1,
// A2 and C1, then return false.
bool TForm_MTDiaryP::scanDiaries(Table &claims, Table &diary, int range, const QDate &date2, const QDate &date1)
{
    while (!claims.eof()) {
        if (!diary.active()) {
            const QString folder = GetClaimDirOf(&claims);
            // A claim without a folder or without a diary table is normal and is passed over
            // before an open could fail.
            if (folder.isEmpty() || !orv::db::tableExists(folder, QStringLiteral("MTDiary.DB"))) {
                claims.next();
                continue;
            }
            diary.setDatabaseName(folder);
            AbortIfFailed(SafeOpen(&diary, kMsgId));
            FilterClaimDiary(diary, range, date2, date1);
            diary.first();
        } else {
            diary.next();
        }
        // Returns with the diary open and the claim unmoved, so the caller can read both rows and
        // the next call can resume here.
        if (!diary.eof())
            return true;
        // Each claim's table is closed, and its file let go, before the next claim.
        AbortIfFailed(SafeClose(&diary, kMsgId));
        claims.next();
    }
    return false;
}

bool TForm_MTDiaryP::FirstReportDiaryRow(Table &claims, Table &diary, int range, const QDate &date2,
                                         const QDate &date1)
{
    claims.first();
    // A diary still open would make the scan continue in it instead of starting with the first
    // claim.
    if (diary.active())
        AbortIfFailed(SafeClose(&diary, kMsgId));
    return scanDiaries(claims, diary, range, date2, date1);
}

bool TForm_MTDiaryP::NextReportDiaryRow(Table &claims, Table &diary, int range, const QDate &date2,
                                        const QDate &date1)
{
    return scanDiaries(claims, diary, range, date2, date1);
}

// Fills the work table for the current run from the settings in the bottom panel. The table must
// be open under m_run; earlier rows of the run are removed first, so a repeated fill does not
// double them.
void TForm_MTDiaryP::ComputeDiaryReport()
{
    TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Searching for Diary Items"), aviFindFolder);
    const auto closeWait = qScopeGuard([wait] { CloseWaitAnim(wait); });
    deleteRunRows();
    // The settings are read once, before the walk, so every row of a run is judged by the same
    // dates and range.
    const QDate date1 = orv::controls::TextToDate(Date1->Text());
    const QDate date2 = orv::controls::TextToDate(Date2->Text());
    const int range = CBRange->currentIndex();

    BusyCursor busy;
    Table claims, diary;
    const QHash<int, QString> drawers = drawerNames();
    Table *work = MTDiaryP.get();
    // Keeps the grid from following each appended row; the guard turns it on again on every way
    // out.
    work->disableControls();
    const auto enable = qScopeGuard([work] { work->enableControls(); });
    {
        // These scopes close both tables at the end of the inner block, also after an exception,
        // and before the work table is refreshed.
        SafeCloseScope closeClaims(&claims);
        SafeCloseScope closeDiary(&diary);
        // The first row is looked for only if there are claims. It is already in place when the
        // loop starts, hence the do-while with the move at its end.
        if (OpenReportClaims(claims, diary) && FirstReportDiaryRow(claims, diary, range, date2, date1)) {
            // Tens of thousands of rows: one durable post each would take far too long.
            orv::db::BulkWrite batch(*work);
            do {
                // CopyDiaryRowToReport
                AbortIfFailed(SafeAppend(work, kMsgId));
                const auto copy = [&](const char *to, DataSet &from, const char *field) {
                    work->fieldByName(QLatin1String(to))->setValue(from.fieldByName(QLatin1String(field))->value());
                };
                copy("Due Date", diary, "Due Date");
                // A drawer number missing from the list gives an empty name, and the row is still
                // reported.
                work->fieldByName(QStringLiteral("BoxName"))
                    ->setAsString(drawers.value(claims.fieldByName(QStringLiteral("boxid"))->asInteger()));
                copy("ClaimNumber", claims, "ClaimNumber");
                // Ties the row to this run. Without the number the filter would hide it from the
                // grid and the print, and deleteRunRows could not find it.
                work->fieldByName(QStringLiteral("IncNum"))->setAsInteger(m_run);
                copy("Description", diary, "Description");
                work->fieldByName(QStringLiteral("Completed"))
                    ->setAsBoolean(diary.fieldByName(QStringLiteral("Completed"))->asBoolean());
                copy("Completed Date", diary, "Completed Date");
                copy("Insured", claims, "Primary Ins Last Name");
                AbortIfFailed(SafePost(work, kMsgId));
                batch.rowDone();
            } while (NextReportDiaryRow(claims, diary, range, date2, date1));
        }
    }
    work->refresh();
    // Appending leaves the cursor away from the top, so the grid is put back on the first row.
    work->first();
}

// Runs the report through ReportSystem1, whose onPrint handler, set in the constructor, calls
// ReportSystem1Print. The grid is detached meanwhile, so it does not scroll along as the table is
// read.
void TForm_MTDiaryP::SB_PrintClick()
{
    ReportSystem1->DefaultName = QStringLiteral("Diary Report - ") + m_rangeText;
    MTDiaryP->disableControls();
    const auto enable = qScopeGuard([this] { MTDiaryP->enableControls(); });
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_MTDiaryP::ReportSystem1Print(orv::report::ReportCanvas &r)
{
    // Printing reads the same table the grid shows and moves its cursor; the bookmark brings the
    // user's row back, provided it is still valid.
    const orv::db::Bookmark at = MTDiaryP->bookmark();
    PrintDiaryReport(r, MTDiaryP.get(), m_rangeText);
    if (MTDiaryP->bookmarkValid(at))
        MTDiaryP->gotoBookmark(at);
}
