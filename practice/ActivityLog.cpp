/*
 * Runs three dialogs on activity rows: one edits a row of an activity log, one edits a stored
 * activity, and one lists the stored activities and copies chosen ones into a log. The controls
 * are tied to fields through a DataSource, so a detail dialog expects its data set to be in Edit
 * or Insert state already; Done posts the row and any other way of closing cancels it. The
 * listing's mode decides where its data comes from: in mode 0 the data sets are supplied from
 * outside, in modes 1 and 2 it opens the stored activities itself.
 */
#include "practice/ActivityLog.h"

#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/PracticeGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The order is shared with kBoxCaptions, kActivityAmountFields, the boxes arrays in both dialogs
// and the amounts in Recalculate. Moving an entry in one of them alone would put a number under
// the wrong caption or into the wrong part of the cost.
const char *const kBoxNames[8] = {"EHours", "EMiles", "EPhotos", "EPhone", "ETolls", "EParking", "EReports", "EOther"};
const char *const kBoxCaptions[8] = {"Hours", "Miles", "Photos", "Phone", "Tolls", "Parking", "Reports", "Other"};

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// The object name, the caption and the field are given separately because they can differ:
// CB_PrintNotes is tied to the field "Print in Notes". The owner deletes the box.
QCheckBox *check(QWidget *owner, const char *name, const char *text, DataSource *source, const char *field)
{
    auto *c = new QCheckBox(QLatin1String(text), owner);
    c->setObjectName(QLatin1String(name));
    orv::dataui::linkCheckBox(c, source, QLatin1String(field));
    return c;
}

// The eight boxes in a grid of two columns; returns them in field order.
void addNumberBoxes(QWidget *owner, QGridLayout *grid, int firstRow, DataSource *source, QLineEdit **boxes[8])
{
    // The array holds the addresses of the dialog's members, so creating a box here also sets its
    // member. Box 5, Parking, goes to row firstRow + 2, with its label in column 2 and its edit in
    // column 3. Box 2, Photos, takes whole numbers only.
    for (int i = 0; i < 8; ++i) {
        *boxes[i] = ActivityNumberBox(owner, kBoxNames[i], source, kActivityAmountFields[i], i == 2);
        grid->addWidget(new QLabel(QLatin1String(kBoxCaptions[i]), owner), firstRow + i / 2, (i % 2) * 2);
        grid->addWidget(*boxes[i], firstRow + i / 2, (i % 2) * 2 + 1);
    }
}

// Starts a new log row and fills in its defaults. The row is left in Insert state, so it must
// still be posted or cancelled by the dialog.
void appendLogRow(orv::db::DataSet *log)
{
    AbortIfFailed(SafeAppend(log, kMsgId));
    // Billable follows the user's preference and is ticked when no preference has been stored.
    log->fieldByName(QStringLiteral("Billable"))->setAsBoolean(ReadUserPrefBool(QStringLiteral("R-Billable"), true));
    log->fieldByName(QStringLiteral("Date"))->setAsDate(QDate::currentDate());
    log->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(NextActivitySecIndex());
}

} // namespace

// Makes a number box tied to a field; both detail dialogs get their eight boxes from here through
// addNumberBoxes. The edit belongs to `owner`, and the validator belongs to the edit.
QLineEdit *ActivityNumberBox(QWidget *owner, const char *name, DataSource *source, const char *field, bool wholeOnly)
{
    auto *e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    orv::dataui::linkLineEdit(e, source, QLatin1String(field));
    e->setMaxLength(13);
    // The decimal picture accepts "", "12", "12.", ".5" and "12.34" but not "12.345", and neither
    // picture accepts a minus sign. The whole-number picture takes digits alone, so a point can't
    // be typed.
    const QRegularExpression picture(wholeOnly ? QStringLiteral("\\d*") : QStringLiteral("\\d*(\\.\\d{0,2})?"));
    e->setValidator(new QRegularExpressionValidator(picture, e));
    return e;
}

// ---------------------------------------------------------------- Activity Log Detail

TForm_TS::~TForm_TS()
{
    // The controls' links let go of the source while the controls still stand.
    delete DS_TS;
}

// Builds the controls around DS_TS, which has no data set yet. Whoever opens the dialog must
// attach one with a row in Edit or Insert state before showing it, since Done and Another use it
// without a null check.
TForm_TS::TForm_TS(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_TS"));
    setWindowTitle(QStringLiteral("Activity Log Detail"));
    // Created before the controls because each linked control below is handed this source.
    DS_TS = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    DBDate = new orv::controls::TXXDateDBEdit(this);
    DBDate->setObjectName(QStringLiteral("DBDate"));
    DBDate->SetDataSource(DS_TS);
    DBDate->SetDataField(QStringLiteral("Date"));
    DBDate->SetHelpContext(ScreenHelpTopic(QStringLiteral("Calendar")));
    grid->addWidget(new QLabel(QStringLiteral("Activity Date"), this), 0, 0);
    grid->addWidget(DBDate, 0, 1);
    DBMemoDescription = AddSpelledMemo(this, grid, 1, "Description of Activity", "DBMemoDescription", "SB_Spell1", DS_TS,
                                       "Description", SB_Spell1);
    DBMemoComments = AddSpelledMemo(this, grid, 2, "Additional Comments", "DBMemoComments", "SB_Spell2", DS_TS,
                                    "Comments", SB_Spell2);
    layout->addLayout(grid);
    auto *checks = new QHBoxLayout;
    CB_Billable = check(this, "CB_Billable", "Billable", DS_TS, "Billable");
    CB_Paid = check(this, "CB_Paid", "Paid", DS_TS, "Paid");
    CB_PrintNotes = check(this, "CB_PrintNotes", "Print Additional Comments with Activity Log", DS_TS, "Print in Notes");
    for (QCheckBox *c : {CB_Billable, CB_Paid, CB_PrintNotes})
        checks->addWidget(c);
    layout->addLayout(checks);
    auto *numbers = new QGridLayout;
    // The same list serves twice: addNumberBoxes fills the members through it, and the loop
    // further down connects their signals. The loop must come after the filling, as the members
    // don't point to boxes until then.
    QLineEdit **boxes[8] = {&EHours, &EMiles, &EPhotos, &EPhone, &ETolls, &EParking, &EReports, &EOther};
    addNumberBoxes(this, numbers, 0, DS_TS, boxes);
    layout->addLayout(numbers);
    auto *cost = new QHBoxLayout;
    cost->addWidget(new QLabel(QStringLiteral("Total Cost Of This Activity:"), this));
    LTotalCost = new QLabel(this);
    LTotalCost->setObjectName(QStringLiteral("LTotalCost"));
    orv::dataui::linkLabel(LTotalCost, DS_TS, QStringLiteral("Total cost"));
    // Not tied to a field: boxChanged sets its text and Recalculate clears it.
    LCalculating = new QLabel(this);
    LCalculating->setObjectName(QStringLiteral("LCalculating"));
    cost->addWidget(LTotalCost);
    cost->addWidget(LCalculating);
    cost->addStretch();
    layout->addLayout(cost);
    auto *buttons = new QHBoxLayout;
    BB_Done = AddScreenButton(this, buttons, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    BB_Help = AddScreenButton(this, buttons, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help On Activity Log"));
    BB_Another = AddScreenButton(this, buttons, "BB_Another", QStringLiteral("Another"),
                                 QStringLiteral("Add Another Activity To Activity Log"));
    BB_Cancel = AddScreenButton(this, buttons, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Abort Changes"));
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    // A single shot that is started again on each change, so the total is worked out one second
    // after the last keystroke and not on each one.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    for (QLineEdit **box : boxes) {
        // textChanged also reports text set by code, so such a change starts the countdown as
        // well. Leaving a box or pressing Enter in it doesn't wait for the timer but recalculates
        // at once.
        connect(*box, &QLineEdit::textChanged, this, [this] { boxChanged(); });
        connect(*box, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { Recalculate(); }); });
    }
    OnClickGuarded(BB_Done, this, [this] { BB_DoneClick(); });
    OnClickGuarded(BB_Another, this, [this] { BB_AnotherClick(); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { BB_CancelClick(); });
    SetScreenHelp(this, BB_Help, QStringLiteral("Act Log Detail KVW"));
    ResizeScaled(this, 560, 460);
}

void TForm_TS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    DBDate->setFocus();
    // Brings the total into line with the amounts and the rates as soon as the dialog appears. For
    // a row that isn't being edited this changes nothing.
    RunGuarded([this] { Recalculate(); });
}

void TForm_TS::boxChanged()
{
    // start() on a running timer begins the second anew, which is what holds the calculation back
    // while the user is typing.
    Timer1->start();
    LCalculating->setText(QStringLiteral("Calculating"));
}

void TForm_TS::Timer1Timer()
{
    // Keeps the timer from entering Recalculate a second time should it fire while a calculation
    // is still under way.
    if (m_inRecalc)
        return;
    RunGuarded([this] { Recalculate(); });
}

// Works out the total from the eight boxes and writes it to the row's "Total cost" field, from
// which the linked label LTotalCost takes it. It runs from the timer, on leaving a box, when the
// dialog is shown and before a row is checked.
void TForm_TS::Recalculate()
{
    m_inRecalc = true;
    // Runs on the early return and on an exception as well. Otherwise m_inRecalc could stay set,
    // which would block the timer's calculations, and the label would go on saying "Calculating".
    // Stopping the timer drops a countdown that this calculation has made needless.
    const auto after = qScopeGuard([this] {
        m_inRecalc = false;
        LCalculating->clear();
        Timer1->stop();
    });
    orv::db::DataSet *log = DS_TS->dataSet();
    // Field values can be set only while the row is being edited or inserted, so in other states
    // the stored total is left alone.
    if (!log || (log->state() != orv::db::DataSetState::Edit && log->state() != orv::db::DataSetState::Insert))
        return;
    // The texts are read straight from the boxes and not from the fields, because what was just
    // typed may not have reached the row yet.
    const QLineEdit *boxes[8] = {EHours, EMiles, EPhotos, EPhone, ETolls, EParking, EReports, EOther};
    ActivityAmounts amounts{};
    for (int i = 0; i < 8; ++i)
        amounts[size_t(i)] = ParseMoneyRounded(boxes[i]->text(), 2);
    log->fieldByName(QStringLiteral("Total cost"))->setAsString(FloatToText(1, 2, ActivityCost(amounts, Rates)));
}

// Prepares the row for posting and tells whether it may be posted; the user has been told the
// reason when it returns false. Done and Another both go through it. The row stays in its editing
// state either way, so the user can correct it and try again.
bool TForm_TS::checked()
{
    // Must come first: it moves the text of the control still being edited into the row, and the
    // checks below read the row's fields and not the controls.
    CommitFieldLinks(this);
    Recalculate();
    orv::db::DataSet *log = DS_TS->dataSet();
    // A description of blanks alone counts as missing, because it is trimmed before the test.
    if (log->fieldByName(QStringLiteral("Description"))->asString().trimmed().isEmpty()) {
        information(QStringLiteral("Activities must have a Description."));
        return false;
    }
    if (log->fieldByName(QStringLiteral("Date"))->isNull()) {
        information(QStringLiteral("Activities must have a Date."));
        return false;
    }
    return true;
}

// Posts the current row and goes on with a new one in the same dialog. m_finished stays false, so
// a later Cancel drops just the newest row; the rows posted on the way remain in the log.
void TForm_TS::BB_AnotherClick()
{
    if (!checked())
        return;
    orv::db::DataSet *log = DS_TS->dataSet();
    AbortIfFailed(SafePost(log, kMsgId));
    appendLogRow(log);
    DBMemoDescription->setFocus();
}

void TForm_TS::BB_DoneClick()
{
    if (!checked())
        return;
    AbortIfFailed(SafePost(DS_TS->dataSet(), kMsgId));
    // Set after the post and before accept(), because accept() leads to done(), which cancels the
    // row unless this flag is set.
    m_finished = true;
    accept();
}

void TForm_TS::BB_CancelClick()
{
    // Ends in done() with m_finished still false, and that is where the pending row is cancelled.
    reject();
}

// accept() and reject() both end here, and so does the Escape key, which QDialog turns into
// reject(). That makes it the one place to deal with an unfinished row.
void TForm_TS::done(int result)
{
    // Any close but Done drops the pending row.
    if (!m_finished && DS_TS->dataSet())
        SafeCancel(DS_TS->dataSet(), kMsgId);
    // A countdown still running must not call Recalculate once the dialog has closed and the row
    // is no longer its own.
    Timer1->stop();
    QDialog::done(result);
}

// ---------------------------------------------------------------- Stored Activity Details

TForm_ActDet::~TForm_ActDet()
{
    // The controls' links let go of the source while the controls still stand.
    delete DS_Action;
}

// The smaller sister of the log's detail dialog: a stored activity has no date and no total here,
// so there is no timer and no recalculation. The data set is attached by TForm_action::openDetail.
TForm_ActDet::TForm_ActDet(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_ActDet"));
    setWindowTitle(QStringLiteral("Stored Activity Details"));
    DS_Action = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    DBMemoDescription = AddSpelledMemo(this, grid, 0, "Description of Activity", "DBMemoDescription", "SB_Spell1",
                                       DS_Action, "Description", SB_Spell1);
    CB_Billable = check(this, "CB_Billable", "Billable", DS_Action, "Billable");
    grid->addWidget(CB_Billable, 1, 1);
    QLineEdit **boxes[8] = {&EHours, &EMiles, &EPhotos, &EPhone, &ETolls, &EParking, &EReports, &EOther};
    // The boxes start at row 2 because the description and the Billable box take rows 0 and 1 of
    // the same grid.
    addNumberBoxes(this, grid, 2, DS_Action, boxes);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    BB_Done = AddScreenButton(this, buttons, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    BB_Help = AddScreenButton(this, buttons, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    BB_Another = AddScreenButton(this, buttons, "BB_Another", QStringLiteral("Another"),
                                 QStringLiteral("Add Another Stored Activity To List"));
    BB_Cancel = AddScreenButton(this, buttons, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Abort Changes"));
    layout->addLayout(buttons);
    OnClickGuarded(BB_Done, this, [this] { BB_DoneClick(); });
    OnClickGuarded(BB_Another, this, [this] { BB_AnotherClick(); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    SetScreenHelp(this, BB_Help, QStringLiteral("Act Action Detail"));
    ResizeScaled(this, 520, 340);
}

void TForm_ActDet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    DBMemoDescription->setFocus();
}

// Saves the stored activity and opens an empty one in the same dialog. Unlike the log's version it
// sets no defaults in the new row. Activities posted this way stay even if the last one is
// cancelled.
void TForm_ActDet::BB_AnotherClick()
{
    // Without this the check would read the description as it was before the latest typing.
    CommitFieldLinks(this);
    orv::db::DataSet *actions = DS_Action->dataSet();
    if (actions->fieldByName(QStringLiteral("Description"))->asString().trimmed().isEmpty()) {
        information(QStringLiteral("Activities must have a Description."));
        return;
    }
    AbortIfFailed(SafePost(actions, kMsgId));
    AbortIfFailed(SafeAppend(actions, kMsgId));
    DBMemoDescription->setFocus();
}

// Follows the same order as in the log's dialog: commit the controls, check, post, set the flag,
// close. A missing description keeps the dialog open with the row unposted.
void TForm_ActDet::BB_DoneClick()
{
    CommitFieldLinks(this);
    orv::db::DataSet *actions = DS_Action->dataSet();
    if (actions->fieldByName(QStringLiteral("Description"))->asString().trimmed().isEmpty()) {
        information(QStringLiteral("Activities must have a Description."));
        return;
    }
    AbortIfFailed(SafePost(actions, kMsgId));
    m_finished = true;
    accept();
}

void TForm_ActDet::done(int result)
{
    // A row that was appended or put in Edit state by the listing is given up here unless Done has
    // posted it, so the listing needs no clean-up of its own after the dialog.
    if (!m_finished && DS_Action->dataSet())
        SafeCancel(DS_Action->dataSet(), kMsgId);
    QDialog::done(result);
}

// ---------------------------------------------------------------- Stored Activity Listing

TForm_action *TForm_action::CreateWithMode(QWidget *owner, int mode)
{
    // The caller gets ownership even though `owner` becomes the Qt parent. Deleting the dialog
    // first is fine, as a QObject takes itself off its parent's list when it is destroyed.
    return new TForm_action(owner, mode);
}

// Mode 0 opens no tables and relies on data sets attached to DS_Action and DS_Log from outside.
// Mode 1 opens the stored activities, the drawers and the claims and lets the user pick the claim
// to send to. Mode 2 opens the stored activities alone and can't send. The claim panel is shown in
// mode 1 only.
TForm_action::TForm_action(QWidget *owner, int mode) : QDialog(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("Form_action"));
    setWindowTitle(QStringLiteral("Stored Activity Listing"));
    setMinimumWidth(317);
    DS_Action = new DataSource(this);
    DS_Log = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SB_AAPost = AddScreenButton(this, top, "SB_AAPost", QStringLiteral("Send"),
                                QStringLiteral("Send Selected Stored Activities to Activity Log"));
    SB_AADone = AddScreenButton(this, top, "SB_AADone", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    SB_AANew = AddScreenButton(this, top, "SB_AANew", QStringLiteral("New"), QStringLiteral("New Stored Activity"));
    SB_AAEdit = AddScreenButton(this, top, "SB_AAEdit", QStringLiteral("Edit"), QStringLiteral("Edit Stored Activity"));
    SB_AADelete = AddScreenButton(this, top, "SB_AADelete", QStringLiteral("Delete"),
                                  QStringLiteral("Delete Stored Activities"));
    top->addStretch();
    SB_AAHelp = AddScreenButton(this, top, "SB_AAHelp", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);

    Panel_Claim = new QWidget(this);
    Panel_Claim->setObjectName(QStringLiteral("Panel_Claim"));
    auto *claimRow = new QHBoxLayout(Panel_Claim);
    claimRow->setContentsMargins(0, 0, 0, 0);
    CB_Drawer = new QComboBox(Panel_Claim);
    CB_Drawer->setObjectName(QStringLiteral("CB_Drawer"));
    CB_Claim = new QComboBox(Panel_Claim);
    CB_Claim->setObjectName(QStringLiteral("CB_Claim"));
    claimRow->addWidget(new QLabel(QStringLiteral("Drawer"), Panel_Claim));
    claimRow->addWidget(CB_Drawer, 1);
    claimRow->addWidget(new QLabel(QStringLiteral("Claim"), Panel_Claim));
    claimRow->addWidget(CB_Claim, 1);
    layout->addWidget(Panel_Claim);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Action);
    DBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 64)});
    SetUpPracticeGrid(DBGrid1, this, [this] { SB_AAEditClick(); }, [this] { SB_AADeleteClick(); }, m_rowPercent);
    // Comes after SetUpPracticeGrid so that no cell colouring set up there stays in force for this
    // list.
    DBGrid1->setCellColorHook({});
    layout->addWidget(DBGrid1, 1);

    if (mode != 0) {
        // Held in members and not in locals, because the grid reads through DS_Action for as long
        // as the dialog lives.
        m_actions = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTACTION.DB"));
        AbortIfFailed(SafeOpen(m_actions.get(), kMsgId));
        DS_Action->setDataSet(m_actions.get());
    }
    if (mode == 1) {
        m_drawers = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("Boxes.db"));
        AbortIfFailed(SafeOpen(m_drawers.get(), kMsgId));
        m_claims = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"));
        AbortIfFailed(SafeOpen(m_claims.get(), kMsgId));
        // This index decides the order in which CB_DrawerChange lists the claims of a drawer.
        AbortIfFailed(SafeSetIndex(m_claims.get(), QStringLiteral("File Number"), kMsgId));
        // The name is what the user sees; the BoxID goes along as the item's data and is what
        // CB_DrawerChange filters by.
        for (m_drawers->first(); !m_drawers->eof(); m_drawers->next())
            CB_Drawer->addItem(m_drawers->fieldByName(QStringLiteral("BoxName"))->asString(),
                               m_drawers->fieldByName(QStringLiteral("BoxID"))->asInteger());
        // A table as the drop-down's view shows the four columns of a claim side by side, where
        // the standard list would show just one.
        auto *view = new QTableView(CB_Claim);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        CB_Claim->setModel(new QStandardItemModel(0, 4, CB_Claim));
        CB_Claim->setView(view);
        // Connected after the drawers are added, because adding the first one already changes the
        // current index. The claims are then filled once by the direct call below, which also
        // covers the case of no drawers at all.
        connect(CB_Drawer, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { CB_DrawerChange(); }); });
        CB_DrawerChange();
    } else {
        // Without a claim to choose the panel takes no room, and its boxes can't get the focus by
        // keyboard or mouse.
        Panel_Claim->setFixedHeight(0);
        Panel_Claim->hide();
        CB_Drawer->setFocusPolicy(Qt::NoFocus);
        CB_Claim->setFocusPolicy(Qt::NoFocus);
    }

    OnClickGuarded(SB_AAPost, this, [this] { SB_AAPostClick(); });
    connect(SB_AADone, &QPushButton::clicked, this, [this] { accept(); });
    OnClickGuarded(SB_AANew, this, [this] { SB_AANewClick(); });
    OnClickGuarded(SB_AAEdit, this, [this] { SB_AAEditClick(); });
    OnClickGuarded(SB_AADelete, this, [this] { SB_AADeleteClick(); });
    // A double click stands for Send, so it does nothing where ShowStoredActivities has hidden
    // that button.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (SB_AAPost->isVisible())
            RunGuarded([this] { SB_AAPostClick(); });
    });
    SetScreenHelp(this, SB_AAHelp, QStringLiteral("Act Action"));
    ResizeScaled(this, 520, 400);
}

TForm_action::~TForm_action()
{
    // Closes whatever this mode opened; tables it didn't need are null and skipped. Data sets
    // attached from outside aren't in these members and stay open for their owner.
    for (auto *table : {&m_claims, &m_drawers, &m_actions})
        if (*table)
            SafeClose(table->get(), kMsgId);
}

void TForm_action::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TForm_action::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The columns are copied, changed and handed back, since setColumns takes the whole list. A
    // grid 500 pixels wide gives a column width of 78.
    auto columns = DBGrid1->gridModel()->columns();
    if (!columns.isEmpty()) {
        columns[0].width = int(std::lround(DBGrid1->width() * 0.156));
        DBGrid1->setColumns(columns);
    }
}

// Fills the claim box with the claims of the chosen drawer. It leaves the claims table filtered to
// that drawer, and ChosenClaimDir later goes back to the chosen row in it.
void TForm_action::CB_DrawerChange()
{
    if (!m_claims)
        return;
    auto *model = static_cast<QStandardItemModel *>(CB_Claim->model());
    // clear() removes the headers along with the rows, so the labels have to be set again on each
    // change of drawer.
    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("Our File #"), QStringLiteral("Insured"), QStringLiteral("Policy #"),
                                      QStringLiteral("Co. Claim #")});
    // With no drawer selected the data is invalid and toInt() gives 0. For a drawer with BoxID 7
    // the filter reads "boxid = 7".
    const int boxId = CB_Drawer->currentData().toInt();
    m_claims->setFilter(QStringLiteral("boxid = ") + QString::number(boxId));
    m_claims->setFiltered(true);
    for (m_claims->first(); !m_claims->eof(); m_claims->next()) {
        QList<QStandardItem *> row;
        for (const char *field : {"ClaimNumber", "Primary Ins Last Name", "PolicyNumber", "UsersClaimName"})
            row << new QStandardItem(m_claims->fieldByName(QLatin1String(field))->asString());
        // The first cell carries the row's bookmark in its default data role, the same one that
        // ChosenClaimDir reads. This ties the list entry to its table row without relying on the
        // file number being unique.
        row[0]->setData(QVariant::fromValue(m_claims->bookmark().row));
        model->appendRow(row);
    }
    if (model->rowCount() == 0) {
        // A box that can't be edited shows nothing but its items, so it is made editable to carry
        // the notice. No item is added, so the notice can't be taken for a claim.
        CB_Claim->setEditable(true);
        CB_Claim->setEditText(QStringLiteral("Drawer Empty"));
    } else {
        CB_Claim->setEditable(false);
        CB_Claim->setCurrentIndex(0);
    }
}

// Gives the folder of the claim chosen in the box, or an empty string when there is none; the
// caller treats empty as "no claim selected". Though const, it moves the claims table to the
// chosen row.
QString TForm_action::ChosenClaimDir() const
{
    if (!m_claims || CB_Claim->currentIndex() < 0 || m_claims->isEmpty())
        return QString();
    // The cast holds because the constructor gives the box this kind of model whenever m_claims
    // exists, and the check above has made sure that it does.
    const QVariant row = static_cast<QStandardItemModel *>(CB_Claim->model())->item(CB_Claim->currentIndex(), 0)->data();
    if (!row.isValid())
        return QString();
    m_claims->gotoBookmark(orv::db::Bookmark{row.toLongLong()});
    // The two folder fields are joined first, so a ClaimDir of "A" and a ClaimSubDir of "B" are
    // looked up as "A/B" below the data root.
    const QString dir = ResolvePath(GetAliasDir(QLatin1String(kDataRootAlias)),
                                    m_claims->fieldByName(QStringLiteral("ClaimDir"))->asString() + QLatin1Char('/') +
                                        m_claims->fieldByName(QStringLiteral("ClaimSubDir"))->asString());
    // A claim row whose folder names lie outside the data root sends nowhere.
    return IsClaimStoragePath(dir) ? dir : QString();
}

// Copies the picked activities into a log. In mode 1 that is the MTTS.DB of the chosen claim,
// opened for this one call; otherwise it is the data set attached to DS_Log. Nothing is copied
// until the user has said yes.
void TForm_action::SB_AAPostClick()
{
    if (m_mode == 2)
        return;
    orv::db::DataSet *actions = DS_Action->dataSet();
    if (!actions || actions->isEmpty())
        return;
    std::unique_ptr<Table> target;
    orv::db::DataSet *log = DS_Log->dataSet();
    if (m_mode == 1) {
        const QString dir = ChosenClaimDir();
        if (dir.isEmpty()) {
            orv::Messages().messageDlg(QStringLiteral("You must select a Claim to place the action(s) in."),
                                       orv::MsgDlgType::Warning, orv::mbOK);
            return;
        }
        // Comes before the table is opened, so that a claim without a log of its own can be given
        // an empty one first.
        CopyEmptyClaimComponent(dir, QStringLiteral("mtts.*"));
        target = std::make_unique<Table>(dir, QStringLiteral("MTTS.DB"));
        AbortIfFailed(SafeOpen(target.get(), kMsgId));
        log = target.get();
    }
    // Posts and closes the claim's table on each way out, a "No" to the question included.
    // `target` stays null when the log came from DS_Log, so that log is left open. Being declared
    // after `target`, the guard runs before the table is destroyed.
    const auto closeTarget = qScopeGuard([&target] {
        if (target) {
            SafePost(target.get(), kMsgId);
            SafeClose(target.get(), kMsgId);
        }
    });
    if (!log)
        return;
    // With two or more rows marked the question speaks of the selection and their bookmarks are
    // passed on. With one or none it quotes the current row's description, and an empty list is
    // passed instead.
    const QList<orv::db::Bookmark> picked = DBGrid1->gridModel()->selectedBookmarks();
    const QString question =
        picked.size() > 1
            ? QStringLiteral("Add Selected Activities to Activity Log?")
            : QStringLiteral("Add \"") + FirstTextLine(actions->fieldByName(QStringLiteral("Description"))->asString()) +
                  QStringLiteral("\" to Activity Log?");
    if (!AnsweredYes(question))
        return;
    SendStoredActivities(actions, picked.size() > 1 ? picked : QList<orv::db::Bookmark>{}, log);
}

// Edits the current row in a dialog that shares this list's data set. The caller must have put the
// row in Edit or Insert state first; by the time this returns, the dialog has either posted or
// cancelled it.
void TForm_action::openDetail()
{
    TForm_ActDet detail(this);
    detail.DS_Action->setDataSet(DS_Action->dataSet());
    orv::controls::ShowModal(detail);
}

void TForm_action::SB_AANewClick()
{
    // The empty row has to exist before the dialog opens, as its controls write into it. Cancel
    // takes it away again through TForm_ActDet::done.
    AbortIfFailed(SafeAppend(DS_Action->dataSet(), kMsgId));
    openDetail();
}

void TForm_action::SB_AAEditClick()
{
    orv::db::DataSet *actions = DS_Action->dataSet();
    // An empty table has no current row that could be put in Edit state.
    if (!actions || actions->isEmpty())
        return;
    AbortIfFailed(SafeEdit(actions, kMsgId));
    openDetail();
}

void TForm_action::SB_AADeleteClick()
{
    orv::db::DataSet *actions = DS_Action->dataSet();
    if (!actions)
        return;
    // The current row's description is read before the call, while that row still exists.
    DeletePracticeRows(DBGrid1, FirstTextLine(actions->fieldByName(QStringLiteral("Description"))->asString()),
                       QStringLiteral("Activity Log"));
}

// Shows the stored activities for upkeep alone, with no log to send them to. Mode 2 makes
// SB_AAPostClick return at once, and hiding the button also turns off sending by double click.
void ShowStoredActivities(QWidget *owner)
{
    std::unique_ptr<TForm_action> list(TForm_action::CreateWithMode(owner, 2));
    list->SB_AAPost->hide();
    // New, Edit and Delete take the first places of the button row.
    if (auto *row = qobject_cast<QBoxLayout *>(list->layout()->itemAt(0)->layout())) {
        // Item 0 of the dialog's layout is the button row because the constructor adds it first; a
        // layout put above it there would break this. Taking each button out and inserting it at
        // 0, 1 and 2 puts New, Edit and Delete ahead of Done.
        int at = 0;
        for (QPushButton *b : {list->SB_AANew, list->SB_AAEdit, list->SB_AADelete}) {
            row->removeWidget(b);
            row->insertWidget(at++, b);
        }
    }
    orv::controls::ShowModal(*list);
}

// Shows the stored activities with the drawer and claim boxes, so they can be sent to a claim that
// isn't open. The dialog is deleted on return, which also closes the three tables that mode 1
// opened.
void ShowGlobalActivities(QWidget *owner)
{
    std::unique_ptr<TForm_action> list(TForm_action::CreateWithMode(owner, 1));
    orv::controls::ShowModal(*list);
}
