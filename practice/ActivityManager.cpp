/*
 * Builds the two-page claim document, an activity log with running cost totals and a diary,
 * directly on the claim's own tables. The constructor opens the tables, seeds the ordering
 * counters, builds the widgets and finishes with the first totals; closeDocument stores the sums
 * in the claim record, then posts and closes the tables. Button, menu and double-click handlers
 * run through RunGuarded. Those for new and edited rows first append or edit the row, then lend
 * the table to a modal dialog, then refresh what depends on it: RecalcTotals for the log,
 * afterDiaryChange for the diary. m_rates caches the rates of the invoice row, so readRates has to
 * come before RecalcTotals whenever that row changes.
 */
#include "practice/ActivityManager.h"

#include "appcore/DocumentForms.h"
#include "claims/ClaimDialogs.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/IndicatorFocus.h"
#include "platform/db/Table.h"
#include "practice/ActivityLog.h"
#include "practice/ClaimDiary.h"
#include "practice/DiaryLibrary.h"
#include "practice/MTBill.h"
#include "practice/PracticeGrid.h"
#include "printing/Mtprtq.h"
#include "reports/ActLogPrint.h"
#include "reports/DiaryPrint.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// Takes the text from the current row, so the cursor must stand on one; the callers check isEmpty
// first.
QString firstLine(DataSet *rows)
{
    return FirstTextLine(rows->fieldByName(QStringLiteral("Description"))->asString());
}

// Checks the open before handing the table over, so the callers need no check of their own.
std::unique_ptr<Table> openTable(const QString &database, const QString &name)
{
    auto t = std::make_unique<Table>(database, name);
    AbortIfFailed(SafeOpen(t.get(), kMsgId));
    return t;
}

// The range of 1 to 10 also bounds what reaches ActivityRowPercent: QSpinBox pulls a stored
// preference outside it back to the nearest end.
QSpinBox *rowSpinner(QWidget *owner, const char *name)
{
    auto *s = new QSpinBox(owner);
    s->setObjectName(QLatin1String(name));
    s->setRange(1, 10);
    // Only the arrows change the size.
    for (auto *edit : s->findChildren<QLineEdit *>())
        edit->setReadOnly(true);
    return s;
}

// The log's descriptions show whole: each row in sight is fitted to its wrapped text, and
// the row size is the least height of a row. Only the rows in sight are measured, so that a
// long log opens and moves as quickly as a short one.
int textHeight(DataGrid *grid, int row)
{
    // The option is filled by hand because the delegate is asked directly, outside the view's own
    // painting. The wrap flag and the width of the rectangle set below work together: without
    // either, the hint would be that of unwrapped text.
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.widget = grid;
    option.font = grid->font();
    option.features |= QStyleOptionViewItem::WrapText;
    int height = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        // The width is the part that counts, since a narrower column breaks the text into more
        // lines.
        option.rect = QRect(0, 0, grid->columnWidth(column), grid->rowHeight(row));
        const QModelIndex index = grid->model()->index(row, column);
        // The tallest cell decides the row. With no columns the result stays 0 and the caller's
        // least height applies.
        height = std::max(height, grid->itemDelegateForIndex(index)->sizeHint(option, index).height());
    }
    return height;
}

// Works down from the top row in sight and stops once the heights fill the viewport. With a
// viewport of 300, a least height of 20 and texts of 120, 15 and 200, the rows become 120, 20 and
// 200; used is then 340 and the fourth row is not measured.
void fitRowsInSight(DataGrid *grid)
{
    QHeaderView *rows = grid->verticalHeader();
    const int least = rows->defaultSectionSize();
    const int count = grid->model()->rowCount();
    const int room = grid->viewport()->height();
    int used = 0;
    // rowAt gives -1 when no row lies at the top, as in an empty grid. That becomes row 0, and the
    // test against count then ends the loop at once.
    for (int row = std::max(0, grid->rowAt(0)); row < count && used < room; ++row) {
        const int height = std::max(least, textHeight(grid, row));
        // Rows that already fit are left alone, so repeating the fit changes nothing.
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
        used += height;
    }
}

} // namespace

// Turns a row size into a percentage of the normal height. Size 1 or less gives 100; from 2 on
// each step is worth 90, so 2 gives 180, 3 gives 270 and 10 gives 900.
int ActivityRowPercent(int size)
{
    return size <= 1 ? 100 : size == 2 ? 180 : size * 90;
}

// The order of the steps matters: the data sources and the counters need open tables, the signal
// connections need the widgets, and the totals need both the labels and the rates.
TForm_ToDO::TForm_ToDO(QWidget *owner) : TOrvaneReportForm(owner)
{
    setObjectName(QStringLiteral("TForm_ToDO"));
    setWindowTitle(QStringLiteral("Activity Manager"));
    const QString claimDir = GetClaimDir();
    const QString root = QLatin1String(kDataRootAlias);

    // 1. The invoice row, made when missing, kept in edit while the document is open.
    Table_Inv = std::make_unique<Table>();
    OpenClaimInvoice(*Table_Inv, claimDir);
    Table_Inv->first();
    // The rates dialog writes straight into this row, so the row has to be in edit whenever
    // RatesClick opens it; RatesClick restores that state after its own post.
    AbortIfFailed(SafeEdit(Table_Inv.get(), kMsgId));
    // 2. The log and the diary of the claim, the library of the data root.
    for (const char *mask : {"mtts.*", "mtdiary.*"})
        CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
    // Must follow the copying above, which provides for a claim folder that has no log or diary
    // yet.
    Table_TS = openTable(claimDir, QStringLiteral("MTTS.DB"));
    Table_Action = openTable(root, QStringLiteral("MTACTION.DB"));
    Table_Diary = openTable(claimDir, QStringLiteral("MTDIARY.DB"));
    Table_DiaryS = openTable(root, QStringLiteral("MTDIARYS.DB"));
    Table_DiaryL = openTable(root, QStringLiteral("MTDIARYL.DB"));
    // The index decides the order of the rows in the grid. It is set before first(), so that the
    // cursor starts at the top of that order.
    AbortIfFailed(SafeSetIndex(Table_TS.get(), QStringLiteral("MtDate"), kMsgId));
    AbortIfFailed(SafeSetIndex(Table_Diary.get(), QStringLiteral("duedate"), kMsgId));
    Table_TS->first();
    Table_Diary->first();
    // 3. The ordering counters.
    SeedActivitySecIndex(LargestSecIndex(Table_TS.get()));
    // Like the log's counter, this starts from the largest SecIndex already in the table, so that
    // numbers handed out for new or moved rows carry on from there.
    SeedDiarySecIndex(LargestSecIndex(Table_Diary.get()));
    DS_TS = new DataSource(Table_TS.get(), this);
    DS_Diary = new DataSource(Table_Diary.get(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // Page "ACTIVITY LOG".
    auto *act = new QWidget(PageControl1);
    act->setObjectName(QStringLiteral("TabActivity"));
    auto *al = new QVBoxLayout(act);
    auto *ab = new QHBoxLayout;
    SB_ActEdit = AddScreenButton(act, ab, "SB_ActEdit", QStringLiteral("Edit"), QStringLiteral("Edit Activity"));
    SB_ActRecall = AddScreenButton(act, ab, "SB_ActRecall", QStringLiteral("Recall"),
                                   QStringLiteral("Add Activity From Stored Activities List"));
    SB_ActNew = AddScreenButton(act, ab, "SB_ActNew", QStringLiteral("New"), QStringLiteral("New Activity"));
    SB_ActDelete = AddScreenButton(act, ab, "SB_ActDelete", QStringLiteral("Delete"), QStringLiteral("Delete Activity"));
    SB_ActStore = AddScreenButton(act, ab, "SB_ActStore", QStringLiteral("Store"),
                                  QStringLiteral("Save Activity To Stored Activities List"));
    SB_ActDates = AddScreenButton(act, ab, "SB_ActDates", QStringLiteral("Dates"), QStringLiteral("Important Dates"));
    SB_ActRates = AddScreenButton(act, ab, "SB_ActRates", QStringLiteral("Rates"), QStringLiteral("Enter Rates"));
    SB_ActPrint = AddScreenButton(act, ab, "SB_ActPrint", QStringLiteral("Print"), QStringLiteral("Print Activity"));
    ab->addStretch();
    SB_ActHelp = AddScreenButton(act, ab, "SB_ActHelp", QStringLiteral("Help"), QStringLiteral("Help"));
    al->addLayout(ab);
    al->addWidget(new QLabel(QStringLiteral("Activity Log"), act));
    auto *middle = new QHBoxLayout;
    DBGrid_Act = new DataGrid(act);
    DBGrid_Act->setObjectName(QStringLiteral("DBGrid_Act"));
    DBGrid_Act->setDataSource(DS_TS);
    // The description's width of 90 is only a start: SizeColumns replaces it before the
    // constructor ends.
    DBGrid_Act->setColumns({makeColumn(QStringLiteral("Date"), QStringLiteral("Date"), 10),
                            makeColumn(QStringLiteral("Description"), QStringLiteral("Description of Activity"), 90)});
    DBGrid_Act->setReadOnly(true);
    DBGrid_Act->setRowSelect(true);
    DBGrid_Act->setMultiSelect(true);
    DBGrid_Act->setTitleClickSorts(false);
    DBGrid_Act->setWordWrap(true);
    middle->addWidget(DBGrid_Act, 1);
    auto *totals = new QGroupBox(QStringLiteral("Current Totals"), act);
    totals->setObjectName(QStringLiteral("GB_Totals"));
    auto *tg = new QGridLayout(totals);
    auto label = [totals](const char *name) {
        auto *l = new QLabel(totals);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    int row = 0;
    // The row number advances in the last statement, so caption, count and amount share one row.
    // Lines that are plain money, such as Phone or Tolls, pass nullptr for the count and leave the
    // middle column empty.
    auto line = [&](const char *caption, QLabel *count, QLabel *amount) {
        tg->addWidget(new QLabel(QLatin1String(caption), totals), row, 0);
        if (count)
            tg->addWidget(count, row, 1);
        tg->addWidget(amount, row++, 2);
    };
    LHours = label("LHours");
    LHoursCost = label("LHoursCost");
    LMiles = label("LMiles");
    LMilesCost = label("LMilesCost");
    LPhotos = label("LPhotos");
    LPhotosCost = label("LPhotosCost");
    LPhone = label("LPhone");
    LTolls = label("LTolls");
    LParking = label("LParking");
    LReports = label("LReports");
    LOther = label("LOther");
    LInvoiceTotal = label("LInvoiceTotal");
    line("Hours:", LHours, LHoursCost);
    line("Miles:", LMiles, LMilesCost);
    line("Photos:", LPhotos, LPhotosCost);
    line("Phone:", nullptr, LPhone);
    line("Tolls:", nullptr, LTolls);
    line("Parking:", nullptr, LParking);
    line("Official Reports:", nullptr, LReports);
    line("Other:", nullptr, LOther);
    line("INVOICE TOTAL", nullptr, LInvoiceTotal);
    // Here row stands one past the last line, so the stretch takes the free space below the totals
    // instead of spreading the lines apart.
    tg->setRowStretch(row, 1);
    middle->addWidget(totals);
    al->addLayout(middle, 1);
    auto *abottom = new QHBoxLayout;
    abottom->addWidget(new QLabel(QStringLiteral("Row Size"), act));
    SE_ActRows = rowSpinner(act, "SE_ActRows");
    abottom->addWidget(SE_ActRows);
    SB_ActUp = AddScreenButton(act, abottom, "SB_ActUp", QStringLiteral("\u2191"), QStringLiteral("Move Up"));
    SB_ActDown = AddScreenButton(act, abottom, "SB_ActDown", QStringLiteral("\u2193"), QStringLiteral("Move Down"));
    CB_PrintComments = new QCheckBox(QStringLiteral("Print All Selected Additional Comments"), act);
    CB_PrintComments->setObjectName(QStringLiteral("CB_PrintComments"));
    CB_PrintComments->setChecked(true);
    CB_2Col = new QCheckBox(QStringLiteral("Only Print Dates and Activity Descriptions (2 Column Report)"), act);
    CB_2Col->setObjectName(QStringLiteral("CB_2Col"));
    abottom->addWidget(CB_PrintComments);
    abottom->addWidget(CB_2Col);
    abottom->addStretch();
    al->addLayout(abottom);
    PageControl1->addTab(act, QStringLiteral("ACTIVITY LOG"));

    // Page "CLAIM DIARY".
    auto *dia = new QWidget(PageControl1);
    dia->setObjectName(QStringLiteral("TabDiary"));
    auto *dl = new QVBoxLayout(dia);
    auto *db = new QHBoxLayout;
    SB_DiaNew = AddScreenButton(dia, db, "SB_DiaNew", QStringLiteral("New"), QStringLiteral("Add New Diary Item"));
    SB_DiaEdit = AddScreenButton(dia, db, "SB_DiaEdit", QStringLiteral("Edit"), QStringLiteral("Edit Diary Item"));
    SB_DiaSglAdd = AddScreenButton(dia, db, "SB_DiaSglAdd", QStringLiteral("Sgl-Add"),
                                   QStringLiteral("Add Diary Item from Single Item Diary List"));
    SB_DiaDelete = AddScreenButton(dia, db, "SB_DiaDelete", QStringLiteral("Delete"), QStringLiteral("Delete Diary Item"));
    SB_DiaGrpAdd = AddScreenButton(dia, db, "SB_DiaGrpAdd", QStringLiteral("Grp-Add"),
                                   QStringLiteral("Add Diary Items from Group List"));
    SB_DiaDates = AddScreenButton(dia, db, "SB_DiaDates", QStringLiteral("Dates"), QStringLiteral("Important Dates"));
    SB_DiaPrint = AddScreenButton(dia, db, "SB_DiaPrint", QStringLiteral("Print"), QStringLiteral("Print Claim Diary"));
    db->addStretch();
    SB_DiaHelp = AddScreenButton(dia, db, "SB_DiaHelp", QStringLiteral("Help"), QStringLiteral("Help"));
    dl->addLayout(db);
    dl->addWidget(new QLabel(QStringLiteral("Diary"), dia));
    DBGrid_Diary = new DataGrid(dia);
    DBGrid_Diary->setObjectName(QStringLiteral("DBGrid_Diary"));
    DBGrid_Diary->setDataSource(DS_Diary);
    auto completed = makeColumn(QStringLiteral("Completed"), QStringLiteral("Completed"), 9);
    completed.checkBox = true;
    DBGrid_Diary->setColumns({makeColumn(QStringLiteral("Due Date"), QStringLiteral("Due Date"), 10),
                              makeColumn(QStringLiteral("Description"), QStringLiteral("Description of Diary Item"), 21),
                              completed, makeColumn(QStringLiteral("Completed Date"), QStringLiteral("Date"), 10)});
    DBGrid_Diary->setReadOnly(true);
    DBGrid_Diary->setShowIndicator(true);
    DBGrid_Diary->setRowSelect(true);
    DBGrid_Diary->setMultiSelect(true);
    DBGrid_Diary->setTitleClickSorts(false);
    // The filter goes on the viewport and not on the grid, because in a Qt item view the viewport
    // is the widget that receives the mouse events. eventFilter compares against the same widget.
    DBGrid_Diary->viewport()->installEventFilter(this);
    dl->addWidget(DBGrid_Diary, 1);
    auto *dbottom = new QHBoxLayout;
    dbottom->addWidget(new QLabel(QStringLiteral("Row Size"), dia));
    SE_DiaryRows = rowSpinner(dia, "SE_DiaryRows");
    dbottom->addWidget(SE_DiaryRows);
    SB_DiaUp = AddScreenButton(dia, dbottom, "SB_DiaUp", QStringLiteral("\u2191"), QStringLiteral("Move Up"));
    SB_DiaDown = AddScreenButton(dia, dbottom, "SB_DiaDown", QStringLiteral("\u2193"), QStringLiteral("Move Down"));
    dbottom->addStretch();
    dl->addLayout(dbottom);
    PageControl1->addTab(dia, QStringLiteral("CLAIM DIARY"));

    // Pop-up menus of both grids: Edit, Delete.
    auto popup = [this](DataGrid *grid, void (TForm_ToDO::*edit)(), void (TForm_ToDO::*remove)()) {
        // With this policy Qt builds the pop-up from the grid's own actions, so adding them to the
        // grid is enough.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *e = new QAction(QStringLiteral("Edit"), grid);
        auto *d = new QAction(QStringLiteral("Delete"), grid);
        grid->addAction(e);
        grid->addAction(d);
        // The member pointers are captured by value, since popup has long returned when the action
        // is triggered.
        connect(e, &QAction::triggered, this, [this, edit] { RunGuarded([this, edit] { (this->*edit)(); }); });
        connect(d, &QAction::triggered, this, [this, remove] { RunGuarded([this, remove] { (this->*remove)(); }); });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, edit] { RunGuarded([this, edit] { (this->*edit)(); }); });
    };
    popup(DBGrid_Act, &TForm_ToDO::ActEditClick, &TForm_ToDO::ActDeleteClick);
    popup(DBGrid_Diary, &TForm_ToDO::DiaEditClick, &TForm_ToDO::DiaDeleteClick);
    auto on = [this](QPushButton *b, void (TForm_ToDO::*handler)()) {
        // Each handler is called inside RunGuarded, so that a handler cut short by AbortIfFailed
        // ends there and does not carry the failure into Qt's event dispatch.
        connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(SB_ActEdit, &TForm_ToDO::ActEditClick);
    on(SB_ActRecall, &TForm_ToDO::ActRecallClick);
    on(SB_ActNew, &TForm_ToDO::ActNewClick);
    on(SB_ActDelete, &TForm_ToDO::ActDeleteClick);
    on(SB_ActStore, &TForm_ToDO::ActStoreClick);
    on(SB_ActDates, &TForm_ToDO::DatesClick);
    on(SB_ActRates, &TForm_ToDO::RatesClick);
    on(SB_ActPrint, &TForm_ToDO::PrintClick);
    on(SB_DiaNew, &TForm_ToDO::DiaNewClick);
    on(SB_DiaEdit, &TForm_ToDO::DiaEditClick);
    on(SB_DiaSglAdd, &TForm_ToDO::DiaSglAddClick);
    on(SB_DiaDelete, &TForm_ToDO::DiaDeleteClick);
    on(SB_DiaGrpAdd, &TForm_ToDO::DiaGrpAddClick);
    on(SB_DiaDates, &TForm_ToDO::DatesClick);
    on(SB_DiaPrint, &TForm_ToDO::PrintClick);
    connect(SB_ActUp, &QPushButton::clicked, this, [this] { RunGuarded([this] { MoveRowUp(Table_TS.get(), QStringLiteral("Date")); }); });
    // Moving down is given the counter as well, as it may need a fresh SecIndex; moving up works
    // without one.
    connect(SB_ActDown, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { MoveRowDown(Table_TS.get(), QStringLiteral("Date"), NextActivitySecIndex); });
    });
    connect(SB_DiaUp, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { MoveRowUp(Table_Diary.get(), QStringLiteral("Due Date")); });
    });
    connect(SB_DiaDown, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { MoveRowDown(Table_Diary.get(), QStringLiteral("Due Date"), NextDiarySecIndex); });
    });
    // Fitting waits until the changes of one event are done.
    m_rowFitting = new QTimer(this);
    // Starting a timer that is already running only restarts it, so a burst of model signals ends
    // in a single fit after the pending events.
    m_rowFitting->setSingleShot(true);
    m_rowFitting->setInterval(0);
    connect(m_rowFitting, &QTimer::timeout, this, [this] { fitRowsInSight(DBGrid_Act); });
    const auto refit = [this] { m_rowFitting->start(); };
    auto *actModel = DBGrid_Act->model();
    connect(actModel, &QAbstractItemModel::modelReset, this, refit);
    connect(actModel, &QAbstractItemModel::dataChanged, this, refit);
    connect(actModel, &QAbstractItemModel::rowsInserted, this, refit);
    connect(actModel, &QAbstractItemModel::rowsRemoved, this, refit);
    connect(actModel, &QAbstractItemModel::layoutChanged, this, refit);
    // Rows scrolled into sight have not been measured yet, because a fit stops at the bottom of
    // the viewport.
    connect(DBGrid_Act, &DataGrid::topRowChanged, this, refit);
    // A different column width changes where the text wraps, so the heights have to be taken
    // again.
    connect(DBGrid_Act->horizontalHeader(), &QHeaderView::sectionResized, this, refit);
    // The percentage is set before the refit because the row size is the floor below which
    // fitRowsInSight lets no row shrink.
    connect(SE_ActRows, &QSpinBox::valueChanged, this, [this, refit](int v) {
        DBGrid_Act->setRowHeightPercent(ActivityRowPercent(v));
        refit();
    });
    // Diary rows are not fitted to their text, so the new percentage is all that is needed here.
    connect(SE_DiaryRows, &QSpinBox::valueChanged, this,
            [this](int v) { DBGrid_Diary->setRowHeightPercent(ActivityRowPercent(v)); });
    for (DataGrid *grid : {DBGrid_Act, DBGrid_Diary})
        orv::dataui::IndicatorFollowsFocus(grid);
    // The topic is read at the moment of the click, so both buttons follow the value that
    // pageChanged last set.
    for (QPushButton *help : {SB_ActHelp, SB_DiaHelp})
        connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

    ReportSystem1 = new TDBReportSystem(this);
    // Stays hidden: it supplies the printing of the log and holds the print options that
    // PrintClick copies into it.
    m_timeSheet = new TForm_ActLogPrint(this);
    m_timeSheet->hide();
    // Chooses what to print by the page on show when the report asks for it, index 0 being the
    // activity log.
    ReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) {
        if (PageControl1->currentIndex() == 0) {
            m_timeSheet->Print(r);
        } else {
            // The grid is detached and the row remembered before the table goes to the printout,
            // so that the user finds the same row current afterwards. The bookmark is tested
            // first, since going to one that is no longer valid would fail.
            Table_Diary->disableControls();
            const orv::db::Bookmark at = Table_Diary->bookmark();
            PrintClaimDiary(r, Table_Diary.get(), FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString());
            if (Table_Diary->bookmarkValid(at))
                Table_Diary->gotoBookmark(at);
            Table_Diary->enableControls();
        }
    };

    // 4. to 8.
    SizeColumns(true);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Act Help KVW"));
    setProperty("HelpContext", m_helpTopic);
    SE_ActRows->setValue(ReadUserPrefInt(QStringLiteral("ActLog-RowHeight"), 1));
    SE_DiaryRows->setValue(ReadUserPrefInt(QStringLiteral("ClaimDiary-RowHeight"), 1));
    // Set explicitly although the spinners are already connected: QSpinBox signals only a change,
    // so a stored size of 1, the value it already has, would never reach the grid.
    DBGrid_Act->setRowHeightPercent(ActivityRowPercent(SE_ActRows->value()));
    DBGrid_Diary->setRowHeightPercent(ActivityRowPercent(SE_DiaryRows->value()));
    // The rates come first because the totals are priced with m_rates.
    readRates();
    RecalcTotals();
}

TForm_ToDO::~TForm_ToDO()
{
    // An exception leaving a destructor would end the program, so a failure while closing has to
    // stop inside RunGuarded.
    RunGuarded([this] { closeDocument(); });
}

// May be called more than once; m_closed is set before the work, so a close that failed halfway is
// not started again by the destructor. The claim's totals come first because they are summed from
// the log, which must still be open.
void TForm_ToDO::closeDocument()
{
    if (m_closed)
        return;
    m_closed = true;
    // Without an open claim record there is nowhere to put the totals, so that step is skipped and
    // the rest of the closing still runs.
    if (FolderTable && FolderTable->active())
        StoreClaimActivityTotals();
    WriteUserPrefString(QStringLiteral("ActLog-RowHeight"), QString::number(SE_ActRows->value()));
    WriteUserPrefString(QStringLiteral("ClaimDiary-RowHeight"), QString::number(SE_DiaryRows->value()));
    // The results of the posts and closes are not checked, so a table that reports a failure does
    // not keep the others from being closed.
    Table *tables[] = {Table_TS.get(), Table_Action.get(), Table_Diary.get(), Table_DiaryS.get(), Table_DiaryL.get()};
    for (Table *t : tables)
        SafePost(t, kMsgId);
    for (Table *t : tables)
        SafeClose(t, kMsgId);
    // The invoice row has been held in edit since the document opened; this writes whatever is
    // still pending in it.
    SafePost(Table_Inv.get(), kMsgId);
    SafeClose(Table_Inv.get(), kMsgId);
}

// Refreshes the cached rates from the invoice row, each rounded to two decimals. It changes
// nothing on screen, so RecalcTotals has to follow.
void TForm_ToDO::readRates()
{
    auto rate = [this](const char *field) {
        return ParseMoneyRounded(Table_Inv->fieldByName(QLatin1String(field))->asString(), 2);
    };
    m_rates.hourly = rate("Hourly");
    m_rates.mileage = rate("Mileage");
    m_rates.photo = rate("Photo");
}

void TForm_ToDO::ShowActivityTotals(const ActivityAmounts &sums)
{
    const ActivityTotalsTexts t = ComputeActivityTotalsTexts(sums, m_rates);
    // The position is the only link between a label and its figure: entry 0 of both arrays is
    // hours, 1 miles and 2 photos, and the costs then go on in the order of the activity amounts.
    // Swapping two labels would show one sum under the other's caption.
    QLabel *counts[3] = {LHours, LMiles, LPhotos};
    QLabel *costs[8] = {LHoursCost, LMilesCost, LPhotosCost, LPhone, LTolls, LParking, LReports, LOther};
    for (int i = 0; i < 3; ++i)
        counts[i]->setText(t.counts[size_t(i)]);
    for (int i = 0; i < 8; ++i)
        costs[i]->setText(t.costs[size_t(i)]);
    LInvoiceTotal->setText(t.total);
}

// Sums the table again from its rows instead of adjusting the old figures, so it is right after
// any kind of change. The grid is detached meanwhile and does not follow the cursor through the
// log.
void TForm_ToDO::RecalcTotals()
{
    Table_TS->disableControls();
    const ActivityAmounts sums = SumBillableActivity(Table_TS.get());
    Table_TS->enableControls();
    ShowActivityTotals(sums);
}

// Stores the plain sums, not the costs: with 2.5 billable hours at a rate of 80, "Total Hours"
// receives the 2.5 and the rate plays no part. The field names must keep the order of the entries
// in ActivityAmounts. FolderTable has to be open, which closeDocument checks.
void TForm_ToDO::StoreClaimActivityTotals()
{
    const ActivityAmounts sums = SumBillableActivity(Table_TS.get());
    const char *const fields[8] = {"Total Hours",  "Total Miles",   "Total Photos",  "Total Phone Bill",
                                   "Total Tolls",  "Total Parking", "Total Reports", "Total Other"};
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (int i = 0; i < 8; ++i)
        FolderTable->fieldByName(QLatin1String(fields[i]))->setAsString(FloatToText(1, 2, sums[size_t(i)]));
    AbortIfFailed(SafePost(FolderTable, kMsgId));
}

// Expects Table_TS to be in edit or append already. The dialog works on that row itself but gets
// its own copy of the rates, and the caller recalculates once it has closed.
void TForm_ToDO::showActivityDetail()
{
    TForm_TS detail(this);
    detail.DS_TS->setDataSet(Table_TS.get());
    detail.Rates = m_rates;
    orv::controls::ShowModal(detail);
}

void TForm_ToDO::ActEditClick()
{
    // An empty log has no row to put in edit, so the click does nothing.
    if (Table_TS->isEmpty())
        return;
    AbortIfFailed(SafeEdit(Table_TS.get(), kMsgId));
    showActivityDetail();
    RecalcTotals();
}

void TForm_ToDO::ActRecallClick()
{
    {
        // In mode 0 the list opens no tables of its own, so both data sources must be bound before
        // it is shown. The inner block destroys the list before the log is posted.
        std::unique_ptr<TForm_action> list(TForm_action::CreateWithMode(this, 0));
        list->DS_Action->setDataSet(Table_Action.get());
        list->DS_Log->setDataSet(Table_TS.get());
        orv::controls::ShowModal(*list);
    }
    // A row the list left pending is written first, then the sums are taken.
    SafePost(Table_TS.get(), kMsgId);
    RecalcTotals();
}

void TForm_ToDO::ActNewClick()
{
    AbortIfFailed(SafeAppend(Table_TS.get(), kMsgId));
    // The defaults go in before the dialog opens, so the user sees them and can change them.
    // Billable follows the user's preference and is true when none has been stored.
    Table_TS->fieldByName(QStringLiteral("Billable"))->setAsBoolean(ReadUserPrefBool(QStringLiteral("R-Billable"), true));
    Table_TS->fieldByName(QStringLiteral("Date"))->setAsDate(QDate::currentDate());
    Table_TS->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(NextActivitySecIndex());
    showActivityDetail();
    RecalcTotals();
}

void TForm_ToDO::ActDeleteClick()
{
    // Runs on every way out, also after the early return or a deletion that broke off halfway, so
    // the totals match the rows that remain. It has its own RunGuarded because it runs in a
    // destructor, from which no exception may escape.
    const auto totals = qScopeGuard([this] { RunGuarded([this] { RecalcTotals(); }); });
    if (Table_TS->isEmpty())
        return;
    DeletePracticeRows(DBGrid_Act, firstLine(Table_TS.get()), QStringLiteral("Activity Log"));
}

// Copies log rows into the shared list. The log's cursor moves along and ends on the last row
// copied.
void TForm_ToDO::ActStoreClick()
{
    if (Table_TS->isEmpty())
        return;
    auto *model = DBGrid_Act->gridModel();
    const QList<orv::db::Bookmark> picked = model->selectedBookmarks();
    const bool several = picked.size() > 1;
    if (!AnsweredYes(several ? QStringLiteral("Add Selected Activities to Stored ActivityList?")
                             : QStringLiteral("Add \"") + firstLine(Table_TS.get()) +
                                   QStringLiteral("\" to Stored Activity List?")))
        return;
    // The selection counts only when it holds more than one row. With one row selected or none,
    // the current row is stored, the same one whose text the question showed.
    const QList<orv::db::Bookmark> rows = several ? picked : QList<orv::db::Bookmark>{Table_TS->bookmark()};
    for (const orv::db::Bookmark &b : rows) {
        // A selected row that no longer exists is passed over and the others are still copied.
        if (!Table_TS->bookmarkValid(b))
            continue;
        Table_TS->gotoBookmark(b);
        AbortIfFailed(SafeAppend(Table_Action.get(), kMsgId));
        // Date and SecIndex are left out: they place a row within one claim's log, while a stored
        // activity is a pattern for any claim.
        for (const char *field : {"Billable", "Activity by", "Description"})
            Table_Action->fieldByName(QLatin1String(field))->setValue(Table_TS->fieldByName(QLatin1String(field))->value());
        for (const char *field : kActivityAmountFields)
            Table_Action->fieldByName(QLatin1String(field))->setValue(Table_TS->fieldByName(QLatin1String(field))->value());
        // Each copy is posted by itself, so a failure on a later row leaves the earlier ones
        // stored. The table then goes back into edit on the new row.
        AbortIfFailed(SafePost(Table_Action.get(), kMsgId));
        AbortIfFailed(SafeEdit(Table_Action.get(), kMsgId));
    }
}

void TForm_ToDO::RatesClick()
{
    {
        TForm_MTInvRat rates(this);
        rates.DS_Invoice->setDataSet(Table_Inv.get());
        orv::controls::ShowModal(rates);
    }
    // CopyInvoiceRatesToAdjuster is handed nothing from here, so the new rates must be written to
    // the invoice before it runs. Afterwards the row returns to edit, and only then are the cached
    // rates and the totals renewed.
    AbortIfFailed(SafePost(Table_Inv.get(), kMsgId));
    CopyInvoiceRatesToAdjuster();
    AbortIfFailed(SafeEdit(Table_Inv.get(), kMsgId));
    readRates();
    RecalcTotals();
}

// Serves the Dates button of both pages. A pending diary row is posted before the dialog opens,
// and a failed post stops the click there. Due dates may depend on the claim's dates, so the diary
// is brought up to date afterwards, whichever page is showing.
void TForm_ToDO::DatesClick()
{
    AbortIfFailed(SafePost(Table_Diary.get(), kMsgId));
    {
        TPropertyInfo dates(this);
        dates.setLocalClaimSource(FolderTable);
        orv::controls::ShowModal(dates);
    }
    afterDiaryChange();
}

// The order is fixed: the post makes a pending row part of the recalculation, and the refresh
// shows what RecalcDiaryDueDates, which is not given this open table, has changed.
void TForm_ToDO::afterDiaryChange()
{
    SafePost(Table_Diary.get(), kMsgId);
    RecalcDiaryDueDates();
    Table_Diary->refresh();
}

void TForm_ToDO::PrintClick()
{
    // Taken once and used throughout, so BeginPrint and EndPrint stay paired even if another page
    // comes to the front while the report runs.
    const bool activity = PageControl1->currentIndex() == 0;
    m_timeSheet->CB_Print->setChecked(CB_PrintComments->isChecked());
    m_timeSheet->CB_2Col->setChecked(CB_2Col->isChecked());
    // What is pending in the log goes to the printout.
    AbortIfFailed(SafePost(Table_TS.get(), kMsgId));
    if (activity)
        m_timeSheet->BeginPrint();
    // Ends the printing on every way out, also when the report breaks off, and only when it was
    // begun.
    const auto end = qScopeGuard([this, activity] {
        if (activity)
            RunGuarded([this] { m_timeSheet->EndPrint(); });
    });
    // Claim number 1042, for instance, gives "1042 - Activity Log" or "1042 - Claim Diary",
    // depending on the page.
    ReportSystem1->DefaultName = FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString() +
                                 (activity ? QStringLiteral(" - Activity Log") : QStringLiteral(" - Claim Diary"));
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Expects the diary row to be in edit or append. The inner block destroys the dialog, and with it
// the data source bound to the table, before afterDiaryChange refreshes the rows.
void TForm_ToDO::showDiaryDetail()
{
    {
        TForm_Diary detail(this);
        detail.DS_Diary->setDataSet(Table_Diary.get());
        orv::controls::ShowModal(detail);
    }
    afterDiaryChange();
}

void TForm_ToDO::DiaNewClick()
{
    AbortIfFailed(SafeAppend(Table_Diary.get(), kMsgId));
    // The order number is the only default set here; the rest of the row is left to the dialog.
    Table_Diary->fieldByName(QStringLiteral("SecIndex"))->setAsFloat(NextDiarySecIndex());
    showDiaryDetail();
}

void TForm_ToDO::DiaEditClick()
{
    if (Table_Diary->isEmpty())
        return;
    AbortIfFailed(SafeEdit(Table_Diary.get(), kMsgId));
    showDiaryDetail();
}

void TForm_ToDO::DiaSglAddClick()
{
    FilterDiaryList(Table_DiaryS.get(), 0);
    // The table stays open as long as the document, so a filter left on would outlast this dialog.
    // The guard is declared before the dialog and therefore runs after it has been destroyed.
    const auto unfilter = qScopeGuard([this] { Table_DiaryS->setFiltered(false); });
    Table_DiaryS->first();
    TForm_MTDAddS add(this);
    add.DS_Diary->setDataSet(Table_Diary.get());
    add.DS_List->setDataSet(Table_DiaryS.get());
    add.SB_Done->setVisible(true);
    orv::controls::ShowModal(add);
    afterDiaryChange();
}

void TForm_ToDO::DiaDeleteClick()
{
    if (Table_Diary->isEmpty())
        return;
    // No totals hang on the diary, so unlike ActDeleteClick nothing is recalculated afterwards.
    DeletePracticeRows(DBGrid_Diary, firstLine(Table_Diary.get()), QStringLiteral("Claim Diary"));
}

void TForm_ToDO::DiaGrpAddClick()
{
    Table_DiaryL->first();
    TForm_MTDAddG add(this);
    add.DS_Groups->setDataSet(Table_DiaryL.get());
    add.DS_Diary->setDataSet(Table_Diary.get());
    orv::controls::ShowModal(add);
    afterDiaryChange();
}

// Keeps "Completed Date" in step with the tick: set gives today's date, cleared empties it. A
// table that is only being browsed is left untouched.
void TForm_ToDO::DiaryMouseUp()
{
    const auto state = Table_Diary->state();
    if (state != orv::db::DataSetState::Edit && state != orv::db::DataSetState::Insert)
        return;
    if (Table_Diary->fieldByName(QStringLiteral("Completed"))->asBoolean())
        Table_Diary->fieldByName(QStringLiteral("Completed Date"))->setAsDate(QDate::currentDate());
    else
        Table_Diary->fieldByName(QStringLiteral("Completed Date"))->clear();
    // The post writes tick and date together; the edit then restores the state that the check at
    // the top requires on the next release.
    AbortIfFailed(SafePost(Table_Diary.get(), kMsgId));
    AbortIfFailed(SafeEdit(Table_Diary.get(), kMsgId));
}

// Only watches the release. The event still goes on to the base class and the grid, which see it
// after DiaryMouseUp has run.
bool TForm_ToDO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid_Diary->viewport() && event->type() == QEvent::MouseButtonRelease)
        RunGuarded([this] { DiaryMouseUp(); });
    return TOrvaneReportForm::eventFilter(watched, event);
}

// Gives the description column 16.5 percent of the grid's width less a fixed amount. A log grid
// 1000 wide gets 165 - 10 = 155 the first time and 153 later; the diary gets 131, then 129. At a
// width of 60 the later log value would be 10 - 12, so the lower limit of 1 takes over.
void TForm_ToDO::SizeColumns(bool first)
{
    auto widen = [](DataGrid *grid, int less) {
        auto columns = grid->gridModel()->columns();
        if (columns.size() < 2)
            return;
        columns[1].width = std::max(1, int(std::lround(grid->width() * 0.165)) - less);
        grid->setColumns(columns);
    };
    widen(DBGrid_Act, first ? 10 : 12);
    widen(DBGrid_Diary, first ? 34 : 36);
}

void TForm_ToDO::pageChanged()
{
    // The property is kept equal to m_helpTopic, so the help buttons and anything that reads
    // HelpContext agree on the page being shown.
    m_helpTopic = ScreenHelpTopic(PageControl1->currentIndex() == 0 ? QStringLiteral("Act Help KVW")
                                                                      : QStringLiteral("Act HelpDiary KVW"));
    setProperty("HelpContext", m_helpTopic);
    SizeColumns(false);
}

void TForm_ToDO::resizeEvent(QResizeEvent *event)
{
    TOrvaneReportForm::resizeEvent(event);
    // The page has not changed here; the call is made for the column widths, which depend on the
    // grid's width.
    pageChanged();
    // More or fewer rows come into sight.
    m_rowFitting->start();
}

void TForm_ToDO::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // The widths set in the constructor were worked out before the layout had given the grids
    // their real size, so they are done again here.
    SizeColumns(false);
}

// Has to run before a document of this name is asked for. The form is created with the requester's
// owner as its parent, which then deletes it under Qt's rules.
void RegisterActivityManagerDocument()
{
    RegisterDocumentForm(QStringLiteral("TForm_ToDO"),
                         [](const DocumentFormRequest &r) -> TOrvaneReportForm * { return new TForm_ToDO(r.owner); });
}
