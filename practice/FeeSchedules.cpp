#include "practice/FeeSchedules.h"

#include "appcore/ProgInfo.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/IndicatorFocus.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "practice/PracticeGrid.h"
#include "practice/PracticePrint.h"
#include "practice/PracticeScreens.h"
#include "printing/Mtprtq.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::Table;
using orv::report::BoxAll;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
constexpr int kNameSize = 40; // `Schedule Name`

double r2(double value)
{
    return RoundPlaces(value, 2);
}

int scheduleNumber(orv::db::DataSet *list)
{
    return list->fieldByName(QStringLiteral("INDEX"))->asInteger();
}

QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
}

// Keeps the rows table to the rows of one schedule.
void filterToSchedule(Table *rows, int index)
{
    rows->setFilterRecord([index](orv::db::DataSet &row) {
        return int(row.fieldByName(QStringLiteral("Index"))->asFloat()) == index;
    });
    rows->setFiltered(true);
}

QPushButton *button(QWidget *owner, QBoxLayout *row, const char *name, const char *text, const char *hint = "")
{
    return AddScreenButton(owner, row, name, QLatin1String(text), QLatin1String(hint));
}

} // namespace

// ---------------------------------------------------------------- rules

double ComputeScheduledFee(int flag, double fee, double percent, double claimAmount)
{
    switch (flag) {
    case ffFee:
        return r2(fee);
    case ffPercent:
        return r2(r2(claimAmount) * percent / 100);
    case ffGreater:
        return std::max(r2(fee), r2(r2(claimAmount) * r2(percent) / 100));
    default:
        return 0;
    }
}

double ComputeScheduledFee(orv::db::DataSet *row, double claimAmount)
{
    if (!row || !row->active() || row->isEmpty())
        return 0;
    auto value = [row](const char *field) { return row->fieldByName(QLatin1String(field))->asFloat(); };
    return ComputeScheduledFee(int(value("Flag")), value("Fee"), value("Percent"), claimAmount);
}

QString UniqueScheduleName(const QString &listTable, const QString &name, int index)
{
    const QString base = name.trimmed().isEmpty() ? QStringLiteral("Untitled") : name;
    Table second(QLatin1String(kDataRootAlias), listTable);
    AbortIfFailed(SafeOpen(&second, kMsgId));
    SafeCloseScope closing(&second);
    QString candidate = base.left(kNameSize);
    for (int n = 1;; ++n) {
        if (!second.findKey({candidate}) || scheduleNumber(&second) == index)
            return candidate;
        const QString suffix = QStringLiteral(" ( %1 ) ").arg(n);
        // The suffix always stays whole, so that the name never matches another one.
        candidate = base.left(kNameSize - suffix.size()) + suffix;
    }
}

QString FeeDisplayText(int flag, const QString &feeText, const QString &percentText)
{
    switch (flag) {
    case ffPercent:
        return percentText + QLatin1Char('%');
    case ffGreater:
        return percentText + QStringLiteral("% or $") + feeText;
    default:
        return QLatin1Char('$') + feeText;
    }
}

void DeleteScheduleRows(Table *rows, int index)
{
    filterToSchedule(rows, index);
    const auto unfilter = qScopeGuard([rows] { rows->setFiltered(false); });
    while (!rows->isEmpty()) {
        rows->first();
        AbortIfFailed(SafeDelete(rows, kMsgId));
    }
}

// ---------------------------------------------------------------- Fee Information

TForm_MTSchEnt *TForm_MTSchEnt::CreateForSchedule(QWidget *owner, int scheduleIndex)
{
    return new TForm_MTSchEnt(owner, scheduleIndex);
}

TForm_MTSchEnt::TForm_MTSchEnt(QWidget *owner, int scheduleIndex) : QDialog(owner), m_schedule(scheduleIndex)
{
    setObjectName(QStringLiteral("Form_MTSchEnt"));
    setWindowTitle(QStringLiteral("Fee Information"));
    DS_Row = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto edit = [this](const char *name, const char *field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        orv::dataui::linkLineEdit(e, DS_Row, QLatin1String(field));
        return e;
    };
    ERange = edit("ERange", "Range");
    grid->addWidget(new QLabel(QStringLiteral("Range"), this), 0, 0);
    grid->addWidget(ERange, 0, 1);
    layout->addLayout(grid);
    auto *radios = new QHBoxLayout;
    auto radio = [this, radios](const char *name, const char *text) {
        auto *r = new QRadioButton(QLatin1String(text), this);
        r->setObjectName(QLatin1String(name));
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { radioClick(); });
        return r;
    };
    RB_Percent = radio("RB_Percent", "Percent");
    RB_Fee = radio("RB_Fee", "Fee");
    RB_Both = radio("RB_Both", "Fee or Percent");
    RB_Fee->setChecked(true);
    layout->addLayout(radios);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const char *name, std::initializer_list<std::pair<const char *, QLineEdit *>> boxes) {
        auto *w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(w);
        int row = 0;
        for (const auto &[caption, box] : boxes) {
            g->addWidget(new QLabel(QLatin1String(caption), w), row, 0);
            g->addWidget(box, row++, 1);
        }
        PageControl1->addWidget(w);
    };
    EFee = edit("EFee", "Fee");
    EPercent = edit("EPercent", "Percent");
    EFeeBoth = edit("EFeeBoth", "Fee");
    EPercentBoth = edit("EPercentBoth", "Percent");
    page("Fee", {{"Fee", EFee}});
    page("Percent", {{"Percent", EPercent}});
    page("Both", {{"Fee", EFeeBoth}, {"Percent", EPercentBoth}});
    layout->addWidget(PageControl1);

    auto *buttons = new QHBoxLayout;
    BB_Done = button(this, buttons, "BB_Done", "Done");
    BB_Cancel = button(this, buttons, "BB_Cancel", "Cancel");
    BB_Another = button(this, buttons, "BB_Another", "Another");
    BB_Help = button(this, buttons, "BB_Help", "Help");
    layout->addLayout(buttons);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Schedule Fee Information"));
    setProperty("HelpContext", m_helpTopic);
    connect(BB_Done, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_DoneClick(); }); });
    connect(BB_Another, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_AnotherClick(); }); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_CancelClick(); }); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    radioClick();
}

TForm_MTSchEnt::~TForm_MTSchEnt() = default;

void TForm_MTSchEnt::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    if (orv::db::DataSet *row = DS_Row->dataSet(); row && row->active()) {
        switch (int(row->fieldByName(QStringLiteral("Flag"))->asFloat())) {
        case ffPercent:
            RB_Percent->setChecked(true);
            break;
        case ffGreater:
            RB_Both->setChecked(true);
            break;
        default:
            RB_Fee->setChecked(true);
        }
    }
    radioClick();
    QDialog::showEvent(event);
}

void TForm_MTSchEnt::radioClick()
{
    PageControl1->setCurrentIndex(RB_Fee->isChecked() ? 0 : RB_Percent->isChecked() ? 1 : 2);
}

void TForm_MTSchEnt::storeRule()
{
    orv::db::DataSet *row = DS_Row->dataSet();
    AbortIfFailed(SafeEdit(row, kMsgId));
    // What a box still holds goes into the row first.
    for (QLineEdit *box : {ERange, EFee, EPercent, EFeeBoth, EPercentBoth})
        if (auto *link = box->findChild<orv::dataui::FieldLink *>(); link && link->modified())
            link->updateRecord();
    const int flag = RB_Fee->isChecked() ? ffFee : RB_Percent->isChecked() ? ffPercent : ffGreater;
    const QString fee = FloatToText(1, 2, row->fieldByName(QStringLiteral("Fee"))->asFloat());
    const QString percent = QString::number(row->fieldByName(QStringLiteral("Percent"))->asFloat(), 'g', 12);
    row->fieldByName(QStringLiteral("Flag"))->setAsFloat(flag);
    row->fieldByName(QStringLiteral("Display"))->setAsString(FeeDisplayText(flag, fee, percent));
    row->fieldByName(QStringLiteral("Index"))->setAsFloat(m_schedule);
}

void TForm_MTSchEnt::BB_DoneClick()
{
    // The form closes even when the row cannot be saved.
    const auto close = qScopeGuard([this] { done(orv::mrOk); });
    (RB_Fee->isChecked() ? RB_Fee : RB_Percent->isChecked() ? RB_Percent : RB_Both)->setFocus();
    storeRule();
    AbortIfFailed(SafePost(DS_Row->dataSet(), kMsgId));
}

void TForm_MTSchEnt::BB_AnotherClick()
{
    storeRule();
    AbortIfFailed(SafePost(DS_Row->dataSet(), kMsgId));
    AbortIfFailed(SafeAppend(DS_Row->dataSet(), kMsgId));
    ERange->setFocus();
}

void TForm_MTSchEnt::BB_CancelClick()
{
    const auto close = qScopeGuard([this] { done(orv::mrCancel); });
    AbortIfFailed(SafeCancel(DS_Row->dataSet(), kMsgId));
}

// ---------------------------------------------------------------- Schedule

TForm_MtSchDat *TForm_MtSchDat::CreateForSchedule(QWidget *owner, int scheduleIndex, const QString &rowsTable)
{
    return new TForm_MtSchDat(owner, scheduleIndex, rowsTable);
}

TForm_MtSchDat::TForm_MtSchDat(QWidget *owner, int scheduleIndex, const QString &rowsTable)
    : QDialog(owner), m_schedule(scheduleIndex)
{
    setObjectName(QStringLiteral("Form_MtSchDat"));
    setWindowTitle(QStringLiteral("Schedule"));
    RowsTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), rowsTable);
    AbortIfFailed(SafeOpen(RowsTable.get(), kMsgId));
    filterToSchedule(RowsTable.get(), scheduleIndex);
    RowsTable->first();
    DS_List = new DataSource(this);
    DS_Rows = new DataSource(RowsTable.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BB_New = button(this, top, "BB_New", "New");
    BB_Edit = button(this, top, "BB_Edit", "Edit");
    BB_Delete = button(this, top, "BB_Delete", "Delete");
    BB_Print = button(this, top, "BB_Print", "Print");
    top->addStretch();
    BB_Help = button(this, top, "BB_Help", "Help");
    BB_Done = button(this, top, "BB_Done", "Done");
    layout->addLayout(top);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name of Schedule"), this));
    EName = new QLineEdit(this);
    EName->setObjectName(QStringLiteral("EName"));
    EName->setMaxLength(kNameSize);
    orv::dataui::linkLineEdit(EName, DS_List, QStringLiteral("Schedule Name"));
    nameRow->addWidget(EName, 1);
    layout->addLayout(nameRow);
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Rows);
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("Range"), QStringLiteral("Range"), 48),
                           makeColumn(QStringLiteral("Display"), QStringLiteral("Fee"), 25)});
    SetUpPracticeGrid(wwDBGrid1, this, [this] { BB_EditClick(); }, [this] { BB_DeleteClick(); }, m_rowPercent);
    layout->addWidget(wwDBGrid1, 1);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };

    m_helpTopic = ScreenHelpTopic(QStringLiteral("Schedule"));
    setProperty("HelpContext", m_helpTopic);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { BB_EditClick(); }); });
    connect(BB_New, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_NewClick(); }); });
    connect(BB_Edit, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_EditClick(); }); });
    connect(BB_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_DeleteClick(); }); });
    connect(BB_Print, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_PrintClick(); }); });
    connect(BB_Done, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_DoneClick(); }); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    resize(560, 420);
}

TForm_MtSchDat::~TForm_MtSchDat()
{
    RunGuarded([this] { AbortIfFailed(SafeClose(RowsTable.get(), kMsgId)); });
}

void TForm_MtSchDat::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

void TForm_MtSchDat::openEntry()
{
    std::unique_ptr<TForm_MTSchEnt> entry(TForm_MTSchEnt::CreateForSchedule(this, m_schedule));
    entry->DS_Row->setDataSet(RowsTable.get());
    orv::controls::ShowModal(*entry);
    // A row left unsaved by a window closed another way does not stay half made.
    if (IsInEditMode(RowsTable.get()))
        AbortIfFailed(SafeCancel(RowsTable.get(), kMsgId));
}

void TForm_MtSchDat::BB_NewClick()
{
    AbortIfFailed(SafeAppend(RowsTable.get(), kMsgId));
    openEntry();
}

void TForm_MtSchDat::BB_EditClick()
{
    if (RowsTable->isEmpty())
        return;
    AbortIfFailed(SafeEdit(RowsTable.get(), kMsgId));
    openEntry();
}

void TForm_MtSchDat::BB_DeleteClick()
{
    const QString range =
        RowsTable->isEmpty() ? QString() : firstLine(RowsTable->fieldByName(QStringLiteral("Range"))->asString());
    DeletePracticeRows(wwDBGrid1, range, QStringLiteral("Schedule"));
}

void TForm_MtSchDat::BB_DoneClick()
{
    const auto close = qScopeGuard([this] { done(orv::mrOk); });
    orv::db::DataSet *list = DS_List->dataSet();
    if (!list || !list->active() || list->isEmpty())
        return;
    AbortIfFailed(SafeEdit(list, kMsgId));
    orv::db::Field *name = list->fieldByName(QStringLiteral("Schedule Name"));
    name->setAsString(EName->text());
    const auto *table = dynamic_cast<Table *>(list);
    name->setAsString(UniqueScheduleName(table ? table->tableName() : QStringLiteral("MTSchIdx.db"), name->asString(),
                                         scheduleNumber(list)));
    AbortIfFailed(SafePost(list, kMsgId));
}

QString TForm_MtSchDat::scheduleName() const
{
    orv::db::DataSet *list = DS_List->dataSet();
    return list && list->active() ? list->fieldByName(QStringLiteral("Schedule Name"))->asString() : EName->text();
}

void TForm_MtSchDat::BB_PrintClick()
{
    const QString name = scheduleName();
    ReportSystem1->DefaultName = QStringLiteral("FeeSch - ") + name;
    RowsTable->disableControls();
    const auto enable = qScopeGuard([this] { RowsTable->enableControls(); });
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_MtSchDat::newPage(ReportCanvas &r)
{
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    r.setBottomMargin(r.bottomMargin() + 0.3);
    PrintReportFooter(r, QStringLiteral("Fee Schedule"), QStringLiteral("FeeSch-1/") + GetVersionString());
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(12);
    r.setBold(false);
}

void TForm_MtSchDat::headerRow(ReportCanvas &r)
{
    const double width = r.pageWidth() - r.leftMargin() - r.rightMargin();
    r.clearTabs();
    r.setTab(r.leftMargin() + 1, Justify::Left, width - 3.5, 3, BoxAll, 30);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.5, 3, BoxAll, 30);
    r.newLine();
    r.printTab(QStringLiteral("Range"));
    r.printTab(QStringLiteral("Fee"));
    r.clearTabs();
    r.setTab(r.leftMargin() + 1, Justify::Left, width - 3.5, 3, BoxAll);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.5, 3, BoxAll);
}

void TForm_MtSchDat::ReportSystem1Print(ReportCanvas &r)
{
    r.setAutoPageBreak(false);
    newPage(r);
    const double left = r.leftMargin();
    const double top = r.topMargin();
    const double right = r.pageWidth() - r.rightMargin();
    const double width = right - left;
    r.setPen(Qt::black);
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, top, right, top + 0.5);
    r.clearTabs();
    r.setTab(left, Justify::Left, 1.6);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, width - 2.9);
    r.home();
    r.newLine();
    const QString name = scheduleName();
    r.printTab(QStringLiteral("Fee Schedule name"));
    r.printTab(QStringLiteral(": ") + name);
    r.newLine();
    r.printTab(QStringLiteral("Date Printed"));
    r.printTab(QStringLiteral(": ") + TodayText());
    r.setLineTop(top + 0.9);
    headerRow(r);
    RowsTable->first();
    if (RowsTable->eof()) {
        r.newLine();
        r.drawTabCells();
        return;
    }
    for (; !RowsTable->eof(); RowsTable->next()) {
        if (r.yPos() > r.pageHeight() - r.bottomMargin() - 1) {
            r.newPage();
            newPage(r);
            r.setLineTop(r.topMargin());
            headerRow(r);
        }
        r.newLine();
        r.printTab(RowsTable->fieldByName(QStringLiteral("Range"))->asString());
        r.printTab(RowsTable->fieldByName(QStringLiteral("Display"))->asString());
    }
}

// ---------------------------------------------------------------- Maintain Schedules

TForm_MTSchIdx *TForm_MTSchIdx::CreateWithTables(QWidget *owner, const QString &rowsTable, const QString &listTable)
{
    return new TForm_MTSchIdx(owner, rowsTable, listTable);
}

TForm_MTSchIdx::TForm_MTSchIdx(QWidget *owner, const QString &rowsTable, const QString &listTable)
    : QDialog(owner), m_rowsTable(rowsTable)
{
    setObjectName(QStringLiteral("Form_MTSchIdx"));
    setWindowTitle(QStringLiteral("Maintain Schedules"));
    ListTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), listTable);
    AbortIfFailed(SafeOpen(ListTable.get(), kMsgId));
    DS_List = new DataSource(ListTable.get(), this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BB_New = button(this, top, "BB_New", "New");
    BB_Edit = button(this, top, "BB_Edit", "Edit");
    BB_Delete = button(this, top, "BB_Delete", "Delete");
    top->addStretch();
    BB_Help = button(this, top, "BB_Help", "Help");
    BB_Done = button(this, top, "BB_Done", "Done");
    layout->addLayout(top);
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_List);
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("Schedule Name"), QStringLiteral("Schedule Name"), 67)});
    SetUpPracticeGrid(wwDBGrid1, this, [this] { BB_EditClick(); }, [this] { BB_DeleteClick(); }, m_rowPercent);
    orv::dataui::IndicatorFollowsFocus(wwDBGrid1);
    layout->addWidget(wwDBGrid1, 1);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Schedule Maintain"));
    setProperty("HelpContext", m_helpTopic);
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { BB_EditClick(); }); });
    connect(BB_New, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_NewClick(); }); });
    connect(BB_Edit, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_EditClick(); }); });
    connect(BB_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_DeleteClick(); }); });
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    resize(560, 420);
}

TForm_MTSchIdx::~TForm_MTSchIdx()
{
    RunGuarded([this] { AbortIfFailed(SafeClose(ListTable.get(), kMsgId)); });
}

void TForm_MTSchIdx::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

void TForm_MTSchIdx::openSchedule()
{
    std::unique_ptr<TForm_MtSchDat> schedule(
        TForm_MtSchDat::CreateForSchedule(this, scheduleNumber(ListTable.get()), m_rowsTable));
    schedule->DS_List->setDataSet(ListTable.get());
    orv::controls::ShowModal(*schedule);
}

void TForm_MTSchIdx::BB_NewClick()
{
    AbortIfFailed(SafeAppend(ListTable.get(), kMsgId));
    // The new schedule needs its number before its rows can point at it.
    SafePostOrAbort(ListTable.get(), kMsgId);
    AbortIfFailed(SafeEdit(ListTable.get(), kMsgId));
    openSchedule();
}

void TForm_MTSchIdx::BB_EditClick()
{
    if (ListTable->isEmpty())
        return;
    AbortIfFailed(SafeEdit(ListTable.get(), kMsgId));
    openSchedule();
}

void TForm_MTSchIdx::BB_DeleteClick()
{
    const QString name =
        ListTable->isEmpty() ? QString() : firstLine(ListTable->fieldByName(QStringLiteral("Schedule Name"))->asString());
    // The rows table is opened once, at the first schedule deleted, for all of them.
    std::unique_ptr<Table> rows;
    DeletePracticeRows(wwDBGrid1, name, QStringLiteral("Schedule List"), QStringLiteral("Delete selected Schedules from list?"),
                       [this, &rows] {
                           if (!rows) {
                               rows = std::make_unique<Table>(QLatin1String(kDataRootAlias), m_rowsTable);
                               AbortIfFailed(SafeOpen(rows.get(), kMsgId));
                           }
                           DeleteScheduleRows(rows.get(), scheduleNumber(ListTable.get()));
                       });
    if (rows)
        AbortIfFailed(SafeClose(rows.get(), kMsgId));
}

// ---------------------------------------------------------------- Stored Fee Schedules

TForm_SchPick::TForm_SchPick(QWidget *owner, double claimAmount) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_SchPick"));
    setWindowTitle(QStringLiteral("Stored Fee Schedules"));
    setSizeGripEnabled(true);
    ListTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTSchIdx.db"));
    RowsTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTSchDat.db"));
    AbortIfFailed(SafeOpen(ListTable.get(), kMsgId));
    AbortIfFailed(SafeOpen(RowsTable.get(), kMsgId));
    DS_Rows = new DataSource(RowsTable.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BB_Done = button(this, top, "BB_Done", "Done");
    BB_Cancel = button(this, top, "BB_Cancel", "Cancel");
    BB_Help = button(this, top, "BB_Help", "Help");
    BB_Done->setDefault(true);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Stored Fee Schedule Templates"), this));
    CBSchedule = new QComboBox(this);
    CBSchedule->setObjectName(QStringLiteral("CBSchedule"));
    layout->addWidget(CBSchedule);
    LClaimAmount = new QLabel(QStringLiteral("Claim Amount:  ") + FormatMoneyText(claimAmount), this);
    LClaimAmount->setObjectName(QStringLiteral("LClaimAmount"));
    layout->addWidget(LClaimAmount);
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Rows);
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("Range"), QStringLiteral("Range"), 42),
                           makeColumn(QStringLiteral("Display"), QStringLiteral("Fee"), 22)});
    wwDBGrid1->installEventFilter(this);
    layout->addWidget(wwDBGrid1, 1);
    const int topic = ScreenHelpTopic(QStringLiteral("Schedule Picker"));
    setProperty("HelpContext", topic);
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(BB_Help, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { done(orv::mrOk); });
    resize(480, 360);
    // The names in name order (the list's key), the first one chosen.
    for (ListTable->first(); !ListTable->eof(); ListTable->next())
        CBSchedule->addItem(ListTable->fieldByName(QStringLiteral("Schedule Name"))->asString(),
                            scheduleNumber(ListTable.get()));
    CBSchedule->setCurrentIndex(CBSchedule->count() > 0 ? 0 : -1);
    filterRows();
    connect(CBSchedule, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { CBScheduleChange(); }); });
}

TForm_SchPick::~TForm_SchPick()
{
    RunGuarded([this] {
        AbortIfFailed(SafeClose(RowsTable.get(), kMsgId));
        AbortIfFailed(SafeClose(ListTable.get(), kMsgId));
    });
}

bool TForm_SchPick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            done(orv::mrOk);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_SchPick::CBScheduleChange()
{
    filterRows();
}

void TForm_SchPick::filterRows()
{
    const int index = CBSchedule->currentIndex() < 0 ? -1 : CBSchedule->currentData().toInt();
    filterToSchedule(RowsTable.get(), index);
    RowsTable->first();
    wwDBGrid1->setEnabled(!RowsTable->isEmpty());
}

QString TForm_SchPick::ScheduleName() const
{
    return CBSchedule->currentText();
}

bool PickFeeSchedule(QWidget *owner, double claimAmount, QString &scheduleName, double &fee)
{
    scheduleName.clear();
    fee = 0;
    TForm_SchPick pick(owner, claimAmount);
    const int result = orv::controls::ShowModal(pick);
    scheduleName = pick.ScheduleName();
    fee = pick.RowsTable->isEmpty() ? 0 : ComputeScheduledFee(pick.RowsTable.get(), claimAmount);
    return result == orv::mrOk;
}

void ShowFeeSchedules(QWidget *owner)
{
    std::unique_ptr<TForm_MTSchIdx> form(
        TForm_MTSchIdx::CreateWithTables(owner, QStringLiteral("MTSchDat.db"), QStringLiteral("MTSchIdx.db")));
    orv::controls::ShowModal(*form);
}
