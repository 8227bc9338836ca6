#include "practice/MTAdHoc.h"

#include "appcore/ProgInfo.h"
#include "areas/Listsave.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "foundation/WindowRoutines.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "practice/PracticeGrid.h"
#include "printing/Mtprtq.h"
#include "reports/ReportFields.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::DataSet;
using orv::db::MemTable;
using orv::db::Query;
using orv::db::Table;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
constexpr int kInbox = -200;
constexpr int kTrash = -400;
// The working groups lie above the stored range; the global counter keeps them apart
// between workstations.
constexpr int kWorkingGroupBase = 1000000;

// The lock of a working group: one byte per group in the lock file of the data root's
// working groups, so that every workstation sees which groups open forms hold. Not
// locked when another form holds the group.
orv::FileLock workingGroupLock(int group)
{
    const QString groups = QDir(DataRoot()).filePath(QStringLiteral("MTADHOCD.GROUPS"));
    return orv::FileLock::tryLock(orv::db::NetLocks::instance().lockFileFor(groups), orv::FileLock::Mode::Exclusive,
                                  group, 1);
}

const char *const kSortCaptions[] = {"Adjusting Company", "Adjuster",     "Agency",        "Carrier",
                                     "Claim Index",       "Date of Loss", "Date Received", "File Number",
                                     "Insured Name",      "Order Created", "Policy Number", "Loss ZipCode"};
const char *const kSortFields[] = {"AdjCompany;AdjCompanyBranch;AdjCompanyPhone",
                                   "AdjLastName;AdjFirstName;AdjInitial;AdjSSN",
                                   "Agency;AgencyBranch;AgencyPhone",
                                   "Carrier;CarrierBranch;CarrierPhone",
                                   "UsersClaimName",
                                   "DateOfLoss",
                                   "DReceived",
                                   "ClaimNumber",
                                   "Primary Ins Last Name;Primary Ins First Name;Primary Ins Initial",
                                   "ClaimID",
                                   "PolicyNumber",
                                   "LZip"};
constexpr int kOrderCreated = 9;

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

double screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

QString text(const DataSet *d, const char *field)
{
    return d->fieldByName(QLatin1String(field))->asString();
}

Justify justifyOf(int code)
{
    switch (code) {
    case 0:
        return Justify::Center;
    case 2:
        return Justify::Right;
    case 3:
        return Justify::Block;
    default:
        return Justify::Left;
    }
}

bool isCurrency(const QString &type)
{
    return type.toUpper() == QLatin1String("CURRENCY");
}

// A working column as the printout reads it.
struct PrintColumn {
    TReportField field;
    QString title;
    double width = 0;
    int justify = 1;
    int shade = 0;
    bool runTotal = false, runAvg = false;
    bool currency = false;
};

} // namespace

const QStringList &AdHocSortCaptions()
{
    static const QStringList captions = [] {
        QStringList l;
        for (const char *c : kSortCaptions)
            l << QLatin1String(c);
        return l;
    }();
    return captions;
}

QString AdHocSortFields(int first, int second)
{
    QString fields = QLatin1String(kSortFields[std::clamp(first, 0, 11)]);
    if (second > 0 && second <= 12)
        fields += QLatin1Char(';') + QLatin1String(kSortFields[second - 1]);
    return fields;
}

double AdHocColumnWidth(double titleInches, const QString &fieldType)
{
    double w = round2(titleInches + 0.15);
    const QString type = fieldType.toUpper();
    if (type == QLatin1String("CURRENCY"))
        w = std::max(w, 1.18);
    else if (type == QLatin1String("DATE"))
        w = std::max(w, 0.72);
    return w;
}

double AdHocMinimumWidth(const QString &title, const QString &fieldType)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    font.setBold(true);
    return AdHocColumnWidth(QFontMetricsF(font).horizontalAdvance(title) / screenDpi(), fieldType);
}

QString AdHocOrganisationName()
{
    return orv::IniFile(WorkstationSettingsFile())
        .readString(QStringLiteral("Installation"), QStringLiteral("OrganisationName"), QString());
}

QString AdHocMakerNameLine()
{
    return orv::IniFile(WorkstationSettingsFile())
        .readString(QStringLiteral("Installation"), QStringLiteral("MakerNameLine"), GetCompanyName());
}

TForm_MTAdHoc::TForm_MTAdHoc(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTAdHoc"));
    setWindowTitle(QStringLiteral("Management Report Generator"));
    const QString root = QLatin1String(kDataRootAlias);
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    SB_Done = AddScreenButton(this, tools, "SB_Done", QStringLiteral("Done"),
                              QStringLiteral("Close Management Report Generator Dialog"));
    SB_Clear = AddScreenButton(this, tools, "SB_Clear", QStringLiteral("Clear List"), QStringLiteral("Clear Fields List"));
    SB_Store = AddScreenButton(this, tools, "SB_Store", QStringLiteral("Store"),
                               QStringLiteral("Store Report in Mini-Database"));
    SB_Print = AddScreenButton(this, tools, "SB_Print", QStringLiteral("Print"), QStringLiteral("Generate Current Report"));
    SB_SetFilter = AddScreenButton(this, tools, "SB_SetFilter", QStringLiteral("Set Filter"),
                                   QStringLiteral("Set Report Filters"));
    SB_ClearFilter = AddScreenButton(this, tools, "SB_ClearFilter", QStringLiteral("Clear Filter"),
                                     QStringLiteral("Clear Report Filters"));
    SB_Recall = AddScreenButton(this, tools, "SB_Recall", QStringLiteral("Recall"), QStringLiteral("Recall Stored Report"));
    SB_Delete = AddScreenButton(this, tools, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Stored Report"));
    SB_Help = AddScreenButton(this, tools, "SB_Help", QStringLiteral("Help"),
                              QStringLiteral("Help On Managment Report Generator"));
    tools->addStretch();
    layout->addLayout(tools);

    // The catalogue, the drawers and the columns.
    m_groups = std::make_unique<Table>(root, QStringLiteral("RFGROUPS.DB"));
    m_groups->setReadOnly(true);
    m_fields = std::make_unique<Query>(root, QStringLiteral("SELECT *  FROM RptField\nWHERE (qwtgroup = :param1)\n"
                                                            "AND (InKVW = True) AND (FieldKind <> 4)\nORDER BY qwtorder"));
    m_drawers = std::make_unique<Table>(root, CabinetTable ? CabinetTable->tableName() : QStringLiteral("Boxes.db"));
    m_drawers->setReadOnly(true);
    m_columns = std::make_unique<Table>(root, QStringLiteral("MTADHOCD.DB"));
    m_claimQuery = std::make_unique<Query>();
    m_claimQuery->setDatabaseName(root);
    m_claimList = std::make_unique<MemTable>();

    auto *lists = new QHBoxLayout;
    const auto listBox = [this, lists](const char *caption, const char *name, DataSource *&source, DataSet *rows,
                                       const char *field, bool multi) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(QLatin1String(caption), this));
        source = new DataSource(this);
        source->setDataSet(rows);
        auto *grid = new DataGrid(this);
        grid->setObjectName(QLatin1String(name));
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setMultiSelect(multi);
        grid->setTitleClickSorts(false);
        grid->setDataSource(source);
        grid->setColumns({makeColumn(QLatin1String(field), QStringLiteral("Name"), 28)});
        box->addWidget(grid, 1);
        lists->addLayout(box, 1);
        return grid;
    };
    GroupGrid = listBox("Available Groups", "GroupGrid", m_groupSource, m_groups.get(), "GroupName", false);
    FieldGrid = listBox("Available Fields", "FieldGrid", m_fieldSource, m_fields.get(), "FieldName", true);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    SB_Add = AddScreenButton(this, moves, "SB_Add", QStringLiteral("Add Current Field(s)"),
                             QStringLiteral("Add to current report"));
    SB_Remove = AddScreenButton(this, moves, "SB_Remove", QStringLiteral("Remove"),
                                QStringLiteral("Remove from current report"));
    SB_Up = AddScreenButton(this, moves, "SB_Up", QStringLiteral("Up"), QStringLiteral("Move field up in report"));
    SB_Down = AddScreenButton(this, moves, "SB_Down", QStringLiteral("Down"), QStringLiteral("Move field down in report"));
    moves->addStretch();
    lists->addLayout(moves);
    ColumnGrid = listBox("Fields In Report (Columns)", "ColumnGrid", m_columnSource, m_columns.get(), "FieldName", true);
    layout->addLayout(lists, 1);

    auto *lower = new QHBoxLayout;
    auto *settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("Name of Report"), this), 0, 0);
    EReportName = new QLineEdit(QStringLiteral("AdHoc Report"), this);
    EReportName->setObjectName(QStringLiteral("EReportName"));
    EReportName->setMaxLength(30);
    settings->addWidget(EReportName, 0, 1, 1, 3);
    settings->addWidget(new QLabel(QStringLiteral("Sort By..."), this), 1, 0);
    settings->addWidget(new QLabel(QStringLiteral("1st:"), this), 1, 1);
    CBSort1 = new QComboBox(this);
    CBSort1->setObjectName(QStringLiteral("CBSort1"));
    CBSort1->addItems(AdHocSortCaptions());
    settings->addWidget(CBSort1, 1, 2);
    settings->addWidget(new QLabel(QStringLiteral("2nd:"), this), 2, 1);
    CBSort2 = new QComboBox(this);
    CBSort2->setObjectName(QStringLiteral("CBSort2"));
    CBSort2->addItem(QString());
    CBSort2->addItems(AdHocSortCaptions());
    settings->addWidget(CBSort2, 2, 2);
    settings->addWidget(new QLabel(QStringLiteral("Drawer:"), this), 3, 0);
    auto *radios = new QHBoxLayout;
    m_selectionButtons = new QButtonGroup(this);
    const auto radio = [this, radios](const char *name, const char *caption, int id) {
        auto *b = new QRadioButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        m_selectionButtons->addButton(b, id);
        radios->addWidget(b);
        return b;
    };
    RBAll = radio("RBAll", "All", asAll);
    RBInbox = radio("RBInbox", "Inbox", asInbox);
    RBDrawer = radio("RBDrawer", "Drawer", asDrawer);
    RBTrash = radio("RBTrash", "Trash", asTrash);
    settings->addLayout(radios, 3, 1, 1, 3);
    LUDrawer = new QComboBox(this);
    LUDrawer->setObjectName(QStringLiteral("LUDrawer"));
    settings->addWidget(LUDrawer, 4, 1, 1, 3);
    LStatus = new QLabel(QStringLiteral("No Query Active"), this);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    QFont bold = LStatus->font();
    bold.setBold(true);
    LStatus->setFont(bold);
    settings->addWidget(LStatus, 5, 1, 1, 3);
    lower->addLayout(settings, 1);

    GBProperties = new QGroupBox(QStringLiteral(" Column Properties"), this);
    GBProperties->setObjectName(QStringLiteral("GBProperties"));
    auto *props = new QGridLayout(GBProperties);
    const auto edit = [this, props](const char *caption, const char *name, int row, QLabel **label = nullptr) {
        auto *l = new QLabel(QLatin1String(caption), GBProperties);
        props->addWidget(l, row, 0);
        auto *e = new QLineEdit(GBProperties);
        e->setObjectName(QLatin1String(name));
        props->addWidget(e, row, 1);
        if (label)
            *label = l;
        return e;
    };
    EFieldName = edit("Field Name", "EFieldName", 0);
    EFieldName->setReadOnly(true);
    EColTitle = edit("Column Title", "EColTitle", 1);
    EColTitle->setMaxLength(30);
    EShade = edit("Shade %", "EShade", 2);
    EWidth = edit("Column Width", "EWidth", 3, &LWidth);
    LWidth->setObjectName(QStringLiteral("LWidth"));
    props->addWidget(new QLabel(QStringLiteral("Justify"), GBProperties), 4, 0);
    CBJustify = new QComboBox(GBProperties);
    CBJustify->setObjectName(QStringLiteral("CBJustify"));
    CBJustify->addItems({QStringLiteral("Center"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Block")});
    props->addWidget(CBJustify, 4, 1);
    CBRunTotal = new QCheckBox(QStringLiteral("Run Totals"), GBProperties);
    CBRunTotal->setObjectName(QStringLiteral("CBRunTotal"));
    CBRunAvg = new QCheckBox(QStringLiteral("Run Average"), GBProperties);
    CBRunAvg->setObjectName(QStringLiteral("CBRunAvg"));
    props->addWidget(CBRunTotal, 5, 0);
    props->addWidget(CBRunAvg, 5, 1);
    LInfo = new QLabel(QStringLiteral("Info. Only"), GBProperties);
    LInfo->setObjectName(QStringLiteral("LInfo"));
    props->addWidget(LInfo, 6, 0, 1, 2);
    lower->addWidget(GBProperties, 1);
    layout->addLayout(lower);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->TitleSetup = QStringLiteral("Report Setup");
    ReportSystem1->TitleStatus = QStringLiteral("Report Status");
    ReportSystem1->TitlePreview = QStringLiteral("Report Preview");
    ReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    ReportSystem1->JobDataField = QStringLiteral("MTName");
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };

    m_helpTopic = SetScreenHelp(this, SB_Help, QStringLiteral("Mangmnt Rep Gen KVW"));

    // This form's working group, held while the form is open.
    m_group = kWorkingGroupBase + GetGAutoInc(2);
    m_groupLock = workingGroupLock(m_group);
    RunGuarded([this] { sweepWorkingGroups(); });
    m_groups->setFilter(QStringLiteral("(InKVW = True)"));
    m_groups->setFiltered(true);
    AbortIfFailed(SafeOpen(m_groups.get(), kMsgId));
    m_columns->setFilter(QStringLiteral("(GroupNum = %1)").arg(m_group));
    m_columns->setFiltered(true);
    AbortIfFailed(SafeOpen(m_columns.get(), kMsgId));
    loadDrawers();
    m_loading = true;
    CBSort1->setCurrentIndex(kOrderCreated);
    CBSort2->setCurrentIndex(0);
    m_groups->first();
    GroupChange();
    RBDrawer->setChecked(true);
    SelectionChange(asDrawer);
    showColumn();
    m_loading = false;
    m_modified = false;

    const auto changed = [this] {
        if (!m_loading)
            m_modified = true;
    };
    connect(m_groups.get(), &DataSet::dataSetScrolled, this, [this] { RunGuarded([this] { GroupChange(); }); });
    connect(m_columns.get(), &DataSet::dataSetScrolled, this, [this] { showColumn(); });
    connect(EReportName, &QLineEdit::textEdited, this, changed);
    for (QComboBox *sort : {CBSort1, CBSort2})
        connect(sort, &QComboBox::currentIndexChanged, this, [this, changed] {
            changed();
            if (!m_loading)
                RunGuarded([this] { BuildClaimList(); });
        });
    connect(m_selectionButtons, &QButtonGroup::idClicked, this, [this, changed](int id) {
        changed();
        RunGuarded([this, id] { SelectionChange(id); });
    });
    connect(LUDrawer, &QComboBox::activated, this, [this, changed] {
        changed();
        RunGuarded([this] { BuildClaimList(); });
    });
    connect(EColTitle, &QLineEdit::textEdited, this, [this](const QString &t) {
        RunGuarded([this, &t] {
            setColumnValue("ColTitle", t);
            UpdateWidthHint(false);
        });
    });
    connect(EShade, &QLineEdit::textEdited, this, [this](const QString &t) {
        bool ok = false;
        const int shade = t.toInt(&ok);
        if (ok)
            RunGuarded([this, shade] { setColumnValue("Shade", std::clamp(shade, 0, 100)); });
    });
    connect(EWidth, &QLineEdit::textEdited, this, [this](const QString &t) {
        bool ok = false;
        const double w = t.toDouble(&ok);
        if (ok && w > 0)
            RunGuarded([this, w] { setColumnValue("DisplayWidth", w); });
    });
    connect(EWidth, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { UpdateWidthHint(true); }); });
    connect(CBJustify, &QComboBox::activated, this, [this](int i) { RunGuarded([this, i] { setColumnValue("Justify", i); }); });
    connect(CBRunTotal, &QCheckBox::clicked, this, [this](bool on) { RunGuarded([this, on] { setColumnValue("RunTotal", on); }); });
    connect(CBRunAvg, &QCheckBox::clicked, this, [this](bool on) { RunGuarded([this, on] { setColumnValue("RunAvg", on); }); });

    OnClickGuarded(SB_Add, this, [this] { AddFieldsClick(); });
    OnClickGuarded(SB_Remove, this, [this] { RemoveFieldsClick(); });
    OnClickGuarded(SB_Up, this, [this] { MoveUpClick(); });
    OnClickGuarded(SB_Down, this, [this] { MoveDownClick(); });
    OnClickGuarded(SB_Clear, this, [this] { ClearListClick(); });
    OnClickGuarded(SB_Store, this, [this] { StoreClick(); });
    OnClickGuarded(SB_Recall, this, [this] { RecallClick(); });
    OnClickGuarded(SB_Delete, this, [this] { DeleteClick(); });
    OnClickGuarded(SB_SetFilter, this, [this] { SetFilterClick(); });
    OnClickGuarded(SB_ClearFilter, this, [this] { ClearFilterClick(); });
    OnClickGuarded(SB_Print, this, [this] { PrintClick(); });
    OnClickGuarded(SB_Done, this, [this] {
        commitEdits();
        done(orv::mrOk);
    });
    resize(980, 640);
}

TForm_MTAdHoc::~TForm_MTAdHoc()
{
    // The working group goes with the form.
    RunGuarded([this] {
        if (m_columns->active())
            deleteGroupRows(QStringLiteral("MTADHOCD.DB"), m_group);
    });
    SafeClose(m_columns.get(), kMsgId);
    SafeClose(m_groups.get(), kMsgId);
    SafeClose(m_drawers.get(), kMsgId);
    m_filter.clear();
    m_totals.clear();
}

orv::db::DataSet *TForm_MTAdHoc::Fields() const
{
    return m_fields.get();
}

void TForm_MTAdHoc::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

void TForm_MTAdHoc::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return; // Tab does nothing on this form
    QDialog::keyPressEvent(event);
}

bool TForm_MTAdHoc::focusNextPrevChild(bool next)
{
    Q_UNUSED(next);
    return true; // the focus stays where it is
}

void TForm_MTAdHoc::done(int result)
{
    RunGuarded([this] {
        const bool nothing = LStatus->text() == QLatin1String("No Query Active") && m_columnCount == 0;
        if (m_modified && !nothing &&
            AnsweredYes(QStringLiteral("If you have not previously SAVED the currently formatted management report "
                                       "would you like to SAVE it now?")))
            StoreClick();
    });
    QDialog::done(result);
}

void TForm_MTAdHoc::loadDrawers()
{
    AbortIfFailed(SafeOpen(m_drawers.get(), kMsgId));
    LUDrawer->clear();
    std::vector<std::pair<QString, int>> drawers;
    for (m_drawers->first(); !m_drawers->eof(); m_drawers->next()) {
        const int id = m_drawers->fieldByName(QStringLiteral("BoxID"))->asInteger();
        if (id != kInbox && id != kTrash)
            drawers.emplace_back(text(m_drawers.get(), "BoxName"), id);
    }
    std::sort(drawers.begin(), drawers.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    for (const auto &[name, id] : drawers)
        LUDrawer->addItem(name, id);
}

void TForm_MTAdHoc::GroupChange()
{
    if (!m_groups->active())
        return;
    m_fields->close();
    m_fields->setParam(QStringLiteral("param1"),
                       m_groups->isEmpty() ? 0 : m_groups->fieldByName(QStringLiteral("QWTGroup"))->asInteger());
    AbortIfFailed(SafeOpen(m_fields.get(), kMsgId));
}

QString TForm_MTAdHoc::SelectionText() const
{
    switch (m_selection) {
    case asAll:
        return QStringLiteral("All Drawers");
    case asInbox:
        return QStringLiteral("Inbox Files");
    case asTrash:
        return QStringLiteral("Trash Files");
    default:
        return LUDrawer->currentText();
    }
}

void TForm_MTAdHoc::SelectionChange(int selection)
{
    m_selection = selection;
    if (selection == asDrawer) {
        LUDrawer->setEnabled(true);
        if (LUDrawer->currentIndex() < 0 && LUDrawer->count() > 0) {
            // The current drawer, or the first.
            const int current = CabinetTable && CabinetTable->active() && !CabinetTable->isEmpty()
                                    ? CabinetTable->fieldByName(QStringLiteral("BoxID"))->asInteger()
                                    : 0;
            const int at = LUDrawer->findData(current);
            LUDrawer->setCurrentIndex(at >= 0 ? at : 0);
        }
    } else {
        LUDrawer->setCurrentIndex(-1);
        LUDrawer->setPlaceholderText(SelectionText());
        LUDrawer->setEnabled(false);
    }
    if (auto *b = m_selectionButtons->button(selection))
        b->setChecked(true);
    BuildClaimList();
}

void TForm_MTAdHoc::BuildClaimList()
{
    m_claimQuery->close();
    QString sql = QStringLiteral("Select * from Claims");
    m_claimQuery->clearParams();
    switch (m_selection) {
    case asInbox:
        sql += QStringLiteral("\nWhere claims.\"BoxID\" = -200");
        break;
    case asTrash:
        sql += QStringLiteral("\nWhere claims.\"BoxID\" = -400");
        break;
    case asDrawer:
        // The drawer's number as a value, never spliced into the text.
        sql += QStringLiteral("\nWhere claims.\"BoxID\" = :boxid");
        m_claimQuery->setParam(QStringLiteral("boxid"), LUDrawer->currentIndex() >= 0 ? LUDrawer->currentData().toInt() : 0);
        break;
    default:
        break;
    }
    m_claimQuery->setSql(sql);
    m_filter.applyTo(*m_claimQuery);
    AbortIfFailed(SafeOpen(m_claimQuery.get(), kMsgId));
    m_claimList->close();
    m_claimList->loadFromDataSet(*m_claimQuery, true);
    m_claimList->sortOn(AdHocSortFields(CBSort1->currentIndex(), CBSort2->currentIndex()), true);
    m_claimList->first();
    m_claimQuery->first();
}

int TForm_MTAdHoc::SortCode() const
{
    return AdHocSortCode(CBSort1->currentIndex(), CBSort2->currentIndex());
}

void TForm_MTAdHoc::commitEdits()
{
    CBSort1->setFocus();
    EReportName->setFocus();
}

void TForm_MTAdHoc::setStatus()
{
    LStatus->setText(m_filter.active() ? QStringLiteral("Query Active !") : QStringLiteral("No Query Active"));
}

void TForm_MTAdHoc::columnsChanged()
{
    m_columnCount = m_columns->recordCount();
    GBProperties->setEnabled(m_columnCount > 0);
    showColumn();
}

void TForm_MTAdHoc::showColumn()
{
    const bool any = m_columns->active() && !m_columns->isEmpty();
    const QSignalBlocker b1(EColTitle), b2(EShade), b3(EWidth), b4(CBJustify);
    if (!any) {
        for (QLineEdit *e : {EFieldName, EColTitle, EShade, EWidth})
            e->clear();
        CBRunTotal->setChecked(false);
        CBRunAvg->setChecked(false);
        LWidth->setText(QStringLiteral("Column Width"));
        LWidth->setStyleSheet(QStringLiteral("color: black"));
        GBProperties->setEnabled(false);
        return;
    }
    Table *c = m_columns.get();
    EFieldName->setText(text(c, "DatabaseField"));
    EColTitle->setText(text(c, "ColTitle"));
    EShade->setText(QString::number(c->fieldByName(QStringLiteral("Shade"))->asInteger()));
    EWidth->setText(QString::number(c->fieldByName(QStringLiteral("DisplayWidth"))->asFloat(), 'f', 2));
    CBJustify->setCurrentIndex(std::clamp(c->fieldByName(QStringLiteral("Justify"))->asInteger(), 0, 3));
    CBRunTotal->setChecked(c->fieldByName(QStringLiteral("RunTotal"))->asBoolean());
    CBRunAvg->setChecked(c->fieldByName(QStringLiteral("RunAvg"))->asBoolean());
    const bool money = isCurrency(text(c, "DatabaseFieldType"));
    CBRunTotal->setEnabled(money);
    CBRunAvg->setEnabled(money);
    UpdateWidthHint(false);
}

void TForm_MTAdHoc::setColumnValue(const char *field, const QVariant &value)
{
    if (m_loading || !m_columns->active() || m_columns->isEmpty())
        return;
    AbortIfFailed(SafeEdit(m_columns.get(), kMsgId));
    m_columns->fieldByName(QLatin1String(field))->setValue(value);
    AbortIfFailed(SafePost(m_columns.get(), kMsgId));
    m_modified = true;
}

void TForm_MTAdHoc::UpdateWidthHint(bool leaving)
{
    if (!m_columns->active() || m_columns->isEmpty())
        return;
    const double minimum = AdHocMinimumWidth(EColTitle->text(), text(m_columns.get(), "DatabaseFieldType"));
    const double width = m_columns->fieldByName(QStringLiteral("DisplayWidth"))->asFloat();
    LWidth->setText(QStringLiteral("Column Width ") + QString::number(minimum, 'f', 2));
    LWidth->setStyleSheet(minimum > width + 1e-9 ? QStringLiteral("color: red") : QStringLiteral("color: black"));
    if (leaving && width + 1e-9 < minimum)
        orv::Messages().messageDlg(QStringLiteral("Column width is less then recommended minimum."),
                                   orv::MsgDlgType::Information, orv::mbOK, 0);
}

void TForm_MTAdHoc::AddFieldsClick()
{
    if (!m_fields->active() || m_fields->isEmpty())
        return;
    m_modified = true;
    QList<orv::db::Bookmark> picked = FieldGrid->gridModel()->selectedBookmarks();
    if (picked.isEmpty())
        picked << m_fields->bookmark();
    const QFontMetricsF canvasFont(QApplication::font());
    Table *c = m_columns.get();
    for (const orv::db::Bookmark &b : picked) {
        m_fields->gotoBookmark(b);
        double order = 10;
        if (!c->isEmpty()) {
            const double current = c->fieldByName(QStringLiteral("Order"))->asFloat();
            const orv::db::Bookmark at = c->bookmark();
            c->next();
            order = c->eof() ? current + 10 : (current + c->fieldByName(QStringLiteral("Order"))->asFloat()) / 2;
            c->gotoBookmark(at);
        }
        AbortIfFailed(SafeAppend(c, kMsgId));
        c->fieldByName(QStringLiteral("Order"))->setAsFloat(order);
        c->fieldByName(QStringLiteral("GroupNum"))->setAsInteger(m_group);
        for (const char *name : {"UniqueIndex", "FieldCode", "FieldName", "Database", "Table", "DatabaseField", "FieldKind",
                                 "DatabaseFieldType", "DatabaseFieldSize", "MemoFieldLine", "DisplayWidth", "Justify",
                                 "Record"})
            c->fieldByName(QLatin1String(name))->setValue(m_fields->fieldByName(QLatin1String(name))->value());
        const QString title = text(m_fields.get(), "FieldName");
        c->fieldByName(QStringLiteral("ColTitle"))->setAsString(title);
        const double width = AdHocColumnWidth(canvasFont.horizontalAdvance(title) / screenDpi(),
                                              text(m_fields.get(), "DatabaseFieldType"));
        c->fieldByName(QStringLiteral("DisplayWidth"))->setAsString(QString::number(width, 'f', 2));
        AbortIfFailed(SafePost(c, kMsgId));
    }
    columnsChanged();
}

void TForm_MTAdHoc::RemoveFieldsClick()
{
    if (m_columnCount == 0)
        return;
    m_modified = true;
    QList<orv::db::Bookmark> picked = ColumnGrid->gridModel()->selectedBookmarks();
    if (picked.isEmpty())
        picked << m_columns->bookmark();
    ColumnGrid->gridModel()->clearSelection();
    for (const orv::db::Bookmark &b : picked)
        if (m_columns->bookmarkValid(b)) {
            m_columns->gotoBookmark(b);
            AbortIfFailed(SafeDelete(m_columns.get(), kMsgId));
        }
    columnsChanged();
}

void TForm_MTAdHoc::ClearListClick()
{
    m_modified = true;
    ColumnGrid->gridModel()->clearSelection();
    for (m_columns->first(); !m_columns->isEmpty(); m_columns->first())
        AbortIfFailed(SafeDelete(m_columns.get(), kMsgId));
    columnsChanged();
}

void TForm_MTAdHoc::MoveUpClick()
{
    moveColumn(false);
}

void TForm_MTAdHoc::MoveDownClick()
{
    moveColumn(true);
}

void TForm_MTAdHoc::moveColumn(bool down)
{
    Table *c = m_columns.get();
    if (c->isEmpty())
        return;
    m_modified = true;
    const int id = c->fieldByName(QStringLiteral("MTUniqueIndex"))->asInteger();
    const double mine = c->fieldByName(QStringLiteral("Order"))->asFloat();
    if (down) {
        c->next();
        if (c->eof())
            return; // the last column
    } else {
        c->prior();
        if (c->bof() && c->fieldByName(QStringLiteral("MTUniqueIndex"))->asInteger() == id)
            return; // the first column
    }
    // The two columns swap their places; the moved one stays current.
    const double other = c->fieldByName(QStringLiteral("Order"))->asFloat();
    AbortIfFailed(SafeEdit(c, kMsgId));
    c->fieldByName(QStringLiteral("Order"))->setAsFloat(mine);
    AbortIfFailed(SafePost(c, kMsgId));
    c->locate(QStringLiteral("MTUniqueIndex"), {id});
    AbortIfFailed(SafeEdit(c, kMsgId));
    c->fieldByName(QStringLiteral("Order"))->setAsFloat(other);
    AbortIfFailed(SafePost(c, kMsgId));
    c->locate(QStringLiteral("MTUniqueIndex"), {id});
}

std::vector<orv::dataui::FilterFieldDescription> TForm_MTAdHoc::filterFields()
{
    std::vector<orv::dataui::FilterFieldDescription> out;
    Table catalogue(QLatin1String(kDataRootAlias), QStringLiteral("RPTFIELD.DB"));
    catalogue.setReadOnly(true);
    catalogue.setFilter(QStringLiteral("(InKVW = True)  and (FieldKind <> ") + QStringLiteral("4") + QStringLiteral(")"));
    catalogue.setFiltered(true);
    AbortIfFailed(SafeOpen(&catalogue, kMsgId));
    SafeCloseScope closing(&catalogue);
    QSet<QString> seen;
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        const QString field = text(&catalogue, "DatabaseField");
        // Only the claim fields that the claim query has.
        if (field.isEmpty() || !m_claimQuery->findField(field) || seen.contains(field.toUpper()))
            continue;
        seen.insert(field.toUpper());
        out.push_back({field, text(&catalogue, "FieldName")});
    }
    return out;
}

void TForm_MTAdHoc::SetFilterClick()
{
    commitEdits();
    orv::dataui::FilterDialog dialog(this, m_claimQuery.get(), filterFields(), m_filter);
    if (orv::controls::ShowModal(dialog) == QDialog::Accepted) {
        m_filter = dialog.filter();
        m_modified = true;
        m_filter.applyTo(*m_claimQuery);
        m_claimQuery->first();
    }
    setStatus();
}

void TForm_MTAdHoc::ClearFilterClick()
{
    commitEdits();
    m_filter.clear();
    m_filter.applyTo(*m_claimQuery);
    m_claimQuery->first();
    setStatus();
}

std::vector<TForm_MTAdHoc::Stored> TForm_MTAdHoc::storedReports()
{
    std::vector<Stored> out;
    Table headers(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCS.DB"));
    headers.setReadOnly(true);
    AbortIfFailed(SafeOpen(&headers, kMsgId));
    SafeCloseScope closing(&headers);
    headers.setRange({kFirstStoredGroup}, {kLastStoredGroup});
    for (headers.first(); !headers.eof(); headers.next())
        out.push_back({text(&headers, "SaveName"), headers.fieldByName(QStringLiteral("GroupNum"))->asInteger()});
    return out;
}

void TForm_MTAdHoc::sweepWorkingGroups()
{
    QList<int> groups;
    {
        Table t(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCD.DB"));
        t.setReadOnly(true);
        AbortIfFailed(SafeOpen(&t, kMsgId));
        SafeCloseScope closing(&t);
        const orv::db::Field *number = t.fieldByName(QStringLiteral("GroupNum"));
        for (t.first(); !t.eof(); t.next()) {
            const int group = number->asInteger();
            if (group >= kWorkingGroupBase && group != m_group && !groups.contains(group))
                groups << group;
        }
    }
    for (const int group : std::as_const(groups)) {
        // Free: no open form holds it. The lock keeps a new form from taking it meanwhile.
        const orv::FileLock held = workingGroupLock(group);
        if (held)
            deleteGroupRows(QStringLiteral("MTADHOCD.DB"), group);
    }
}

void TForm_MTAdHoc::deleteGroupRows(const QString &table, int group)
{
    Table t(QLatin1String(kDataRootAlias), table);
    t.setFilter(QStringLiteral("GroupNum = %1").arg(group));
    t.setFiltered(true);
    AbortIfFailed(SafeOpen(&t, kMsgId));
    SafeCloseScope closing(&t);
    for (t.first(); !t.isEmpty(); t.first())
        AbortIfFailed(SafeDelete(&t, kMsgId));
}

void TForm_MTAdHoc::copyColumns(int fromGroup, Table &target, int toGroup)
{
    Table source(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCD.DB"));
    source.setReadOnly(true);
    source.setFilter(QStringLiteral("GroupNum = %1").arg(fromGroup));
    source.setFiltered(true);
    AbortIfFailed(SafeOpen(&source, kMsgId));
    SafeCloseScope closing(&source);
    for (source.first(); !source.eof(); source.next()) {
        AbortIfFailed(SafeAppend(&target, kMsgId));
        for (orv::db::Field *f : source.fieldList())
            if (f->fieldName().compare(QLatin1String("MTUniqueIndex"), Qt::CaseInsensitive) != 0)
                target.fieldByName(f->fieldName())->setValue(f->value());
        target.fieldByName(QStringLiteral("GroupNum"))->setAsInteger(toGroup);
        AbortIfFailed(SafePost(&target, kMsgId));
    }
}

void TForm_MTAdHoc::saveGroup(int group)
{
    deleteGroupRows(QStringLiteral("MTADHOCD.DB"), group);
    {
        Table target(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCD.DB"));
        AbortIfFailed(SafeOpen(&target, kMsgId));
        SafeCloseScope closing(&target);
        copyColumns(m_group, target, group);
    }
    deleteGroupRows(QStringLiteral("MTADHOCF.DB"), group);
    Table filters(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCF.DB"));
    AbortIfFailed(SafeOpen(&filters, kMsgId));
    SafeCloseScope closing(&filters);
    for (const orv::dataui::FilterCondition &c : m_filter.conditions) {
        AbortIfFailed(SafeAppend(&filters, kMsgId));
        filters.fieldByName(QStringLiteral("GroupNum"))->setAsInteger(group);
        filters.fieldByName(QStringLiteral("FieldName"))->setAsString(c.fieldName);
        filters.fieldByName(QStringLiteral("DisplayLabel"))->setAsString(c.displayLabel);
        filters.fieldByName(QStringLiteral("Matchtype"))->setAsInteger(c.matchType);
        filters.fieldByName(QStringLiteral("FilterValue"))->setAsString(c.value);
        filters.fieldByName(QStringLiteral("MinValue"))->setAsString(c.minValue);
        filters.fieldByName(QStringLiteral("MaxValue"))->setAsString(c.maxValue);
        filters.fieldByName(QStringLiteral("CaseSensitive"))->setAsBoolean(c.caseSensitive);
        AbortIfFailed(SafePost(&filters, kMsgId));
    }
}

void TForm_MTAdHoc::loadGroup(int group)
{
    ColumnGrid->gridModel()->clearSelection();
    for (m_columns->first(); !m_columns->isEmpty(); m_columns->first())
        AbortIfFailed(SafeDelete(m_columns.get(), kMsgId));
    copyColumns(group, *m_columns, m_group);
    m_columns->first();
    m_filter.clear();
    Table filters(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCF.DB"));
    filters.setReadOnly(true);
    filters.setFilter(QStringLiteral("GroupNum = %1").arg(group));
    filters.setFiltered(true);
    AbortIfFailed(SafeOpen(&filters, kMsgId));
    SafeCloseScope closing(&filters);
    for (filters.first(); !filters.eof(); filters.next())
        m_filter.conditions.push_back({text(&filters, "FieldName"), text(&filters, "DisplayLabel"),
                                       filters.fieldByName(QStringLiteral("Matchtype"))->asInteger(),
                                       text(&filters, "FilterValue"), text(&filters, "MinValue"),
                                       text(&filters, "MaxValue"),
                                       filters.fieldByName(QStringLiteral("CaseSensitive"))->asBoolean()});
    m_filter.applyTo(*m_claimQuery);
    m_claimQuery->first();
    setStatus();
    columnsChanged();
}

void TForm_MTAdHoc::StoreClick()
{
    commitEdits();
    const std::vector<Stored> stored = storedReports();
    TListSaveForm list(this);
    list.setWindowTitle(QStringLiteral("Management Report Save"));
    list.cb->setEditable(true);
    list.cb->clear();
    for (const Stored &s : stored)
        list.cb->addItem(s.name, s.group);
    list.cb->setCurrentIndex(-1);
    list.cb->setEditText(EReportName->text());
    if (stored.empty()) {
        list.Message1->setText(QStringLiteral("Enter a New Name for this Management"));
        list.Message2->setText(QStringLiteral("Report."));
    } else {
        list.Message1->setText(QStringLiteral("Enter a Name for this Management"));
        list.Message2->setText(QStringLiteral("Report, or choose one from the list."));
    }
    if (orv::controls::ShowModal(list) != QDialog::Accepted)
        return;
    const QString name = list.cb->currentText();
    const int index = list.cb->currentIndex();
    Table headers(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCS.DB"));
    AbortIfFailed(SafeOpen(&headers, kMsgId));
    SafeCloseScope closing(&headers);
    const auto setSelection = [this, &headers] {
        headers.fieldByName(QStringLiteral("SortBy"))->setAsInteger(SortCode());
        headers.fieldByName(QStringLiteral("ReportName"))->setAsString(EReportName->text());
        headers.fieldByName(QStringLiteral("BoxType"))->setAsInteger(m_selection);
        headers.fieldByName(QStringLiteral("BoxName"))->setAsString(SelectionText());
        if (m_selection == asDrawer)
            headers.fieldByName(QStringLiteral("BoxID"))->setAsInteger(LUDrawer->currentData().toInt());
        else
            headers.fieldByName(QStringLiteral("BoxID"))->clear();
    };
    int group = 0;
    if (index >= 0 && list.cb->itemText(index) == name) {
        group = list.cb->itemData(index).toInt();
        if (!headers.locate(QStringLiteral("GroupNum"), {group}))
            return; // gone meanwhile
        AbortIfFailed(SafeEdit(&headers, kMsgId));
        setSelection();
        AbortIfFailed(SafePost(&headers, kMsgId));
    } else {
        if (name.trimmed().isEmpty()) {
            orv::Messages().messageDlg(QStringLiteral("Management Reports Must Be Named."), orv::MsgDlgType::Information,
                                       orv::mbOK, 0);
            return;
        }
        const auto append = [&] {
            AbortIfFailed(SafeAppend(&headers, kMsgId));
            headers.fieldByName(QStringLiteral("SaveName"))->setAsString(name.left(25));
            setSelection();
            AbortIfFailed(SafePost(&headers, kMsgId));
            return headers.fieldByName(QStringLiteral("GroupNum"))->asInteger();
        };
        group = append();
        if (group < kFirstStoredGroup) {
            // A table that never had its first row (the old shared working header): that
            // row stays a blank header, and the report takes the next number.
            AbortIfFailed(SafeEdit(&headers, kMsgId));
            headers.fieldByName(QStringLiteral("SaveName"))->clear();
            headers.fieldByName(QStringLiteral("ReportName"))->setAsString(QStringLiteral("AdHoc Report"));
            headers.fieldByName(QStringLiteral("SortBy"))->setAsInteger(0);
            AbortIfFailed(SafePost(&headers, kMsgId));
            group = append();
        }
    }
    saveGroup(group);
    m_modified = false;
}

int TForm_MTAdHoc::pickStored(const QString &caption, const QString &message)
{
    const std::vector<Stored> stored = storedReports();
    if (stored.empty())
        return 0;
    TListSaveForm list(this);
    list.setWindowTitle(caption);
    list.cb->setEditable(false);
    list.cb->clear();
    for (const Stored &s : stored)
        list.cb->addItem(s.name, s.group);
    list.cb->setCurrentIndex(0);
    list.Message1->setText(QString());
    list.Message2->setText(message);
    if (orv::controls::ShowModal(list) != QDialog::Accepted || list.cb->currentIndex() < 0)
        return 0;
    return list.cb->currentData().toInt();
}

void TForm_MTAdHoc::RecallClick()
{
    commitEdits();
    const int group = pickStored(QStringLiteral("Management Report Recall"),
                                 QStringLiteral("Choose an Management Report to Recall"));
    if (group == 0)
        return;
    Table headers(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCS.DB"));
    headers.setReadOnly(true);
    AbortIfFailed(SafeOpen(&headers, kMsgId));
    SafeCloseScope closing(&headers);
    if (!headers.locate(QStringLiteral("GroupNum"), {group}))
        return;
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    const int boxType = headers.fieldByName(QStringLiteral("BoxType"))->asInteger();
    if (boxType == asDrawer) {
        loadDrawers();
        const int at = LUDrawer->findText(text(&headers, "BoxName"), Qt::MatchFixedString);
        if (at < 0)
            orv::Messages().messageDlg(QStringLiteral("Saved drawer no longer exists."), orv::MsgDlgType::Information,
                                       orv::mbOK, 0);
        LUDrawer->setCurrentIndex(at >= 0 ? at : (LUDrawer->count() > 0 ? 0 : -1));
        m_selection = asDrawer;
        LUDrawer->setEnabled(true);
        RBDrawer->setChecked(true);
    } else {
        m_selection = std::clamp(boxType, 0, 2);
        m_selectionButtons->button(m_selection)->setChecked(true);
        LUDrawer->setCurrentIndex(-1);
        LUDrawer->setPlaceholderText(text(&headers, "BoxName"));
        LUDrawer->setEnabled(false);
    }
    EReportName->setText(text(&headers, "ReportName"));
    const int sort = headers.fieldByName(QStringLiteral("SortBy"))->asInteger();
    CBSort1->setCurrentIndex(sort % 256);
    CBSort2->setCurrentIndex(sort / 256);
    BuildClaimList();
    loadGroup(group);
    m_modified = false;
}

void TForm_MTAdHoc::DeleteClick()
{
    const int group = pickStored(QStringLiteral("Management Report Delete"),
                                 QStringLiteral("Choose an Management Report to Delete"));
    if (group == 0)
        return;
    Table headers(QLatin1String(kDataRootAlias), QStringLiteral("MTADHOCS.DB"));
    AbortIfFailed(SafeOpen(&headers, kMsgId));
    SafeCloseScope closing(&headers);
    if (!headers.locate(QStringLiteral("GroupNum"), {group}))
        return;
    if (!AnsweredYes(QStringLiteral("Delete [") + text(&headers, "SaveName") + QLatin1Char(']')))
        return;
    AbortIfFailed(SafeDelete(&headers, kMsgId));
    deleteGroupRows(QStringLiteral("MTADHOCD.DB"), group);
    deleteGroupRows(QStringLiteral("MTADHOCF.DB"), group);
}

void TForm_MTAdHoc::PrintClick()
{
    commitEdits();
    const bool modified = m_modified;
    const auto restore = qScopeGuard([this, modified] { m_modified = modified; });
    ReportSystem1->DefaultName = QStringLiteral("Mgr Report");
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_MTAdHoc::printPageHeader(ReportCanvas &r, bool continued, int claimCount)
{
    ++m_page;
    const double left = r.leftMargin(), top = r.topMargin();
    const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
    r.pushTabs();
    r.clearTabs();
    r.setTab(left, Justify::Left, 0.9);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w / 2 - 0.9);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.9);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w / 2 - 0.9);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(false);
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, top, left + w, top + 0.5);
    r.gotoXY(left, top + 0.2);
    r.setCurrentTab(0);
    r.printTab(QStringLiteral("Date:"));
    r.printTab(orv::controls::DateToText(QDate::currentDate()));
    r.printTab(QStringLiteral("Drawer:"));
    r.printTab(SelectionText());
    r.newLine();
    r.printTab(QStringLiteral("Source:"));
    r.printTab(AdHocOrganisationName());
    r.printTab(QStringLiteral("# Claims: "));
    r.printTab(QString::number(claimCount));
    r.setFontSize(15);
    r.setBold(true);
    r.gotoXY(left, top + 0.8);
    r.printCenter(EReportName->text() + (continued ? QStringLiteral(" (Cont.)") : QString()), r.pageWidth() / 2);
    // The footer, bold, just above the bottom margin line.
    const double bottom = r.pageHeight() - r.bottomMargin();
    r.setFontSize(6);
    r.printXY(left + 0.01, bottom - 0.25, QStringLiteral("Form MGMT-1/") + GetVersionString());
    r.printXY(left + 0.01, bottom - 0.15, AdHocMakerNameLine());
    r.setFontSize(10);
    r.gotoXY(left, bottom - 0.2);
    r.printCenter(AdHocOrganisationName(), r.pageWidth() / 2);
    r.printRight(QStringLiteral("Page: ") + QString::number(m_page), r.pageWidth() - r.rightMargin() - 0.01);
    r.setBold(false);
    r.setTopMargin(top + 1.0);
    r.setBottomMargin(r.bottomMargin() + 0.4);
    r.gotoXY(left, r.topMargin() + 0.2);
    r.popTabs();
}

void TForm_MTAdHoc::ReportSystem1Print(ReportCanvas &r)
{
    r.setAutoPageBreak(false);
    m_page = 0;
    m_totals.clear();
    bool totalsWanted = false;
    QSet<int> inQuery;
    for (m_claimQuery->first(); !m_claimQuery->eof(); m_claimQuery->next())
        inQuery.insert(m_claimQuery->fieldByName(QStringLiteral("Claimid"))->asInteger());
    const int claimCount = int(inQuery.size());

    std::vector<PrintColumn> columns;
    {
        const orv::db::Bookmark at = m_columns->bookmark();
        for (m_columns->first(); !m_columns->eof(); m_columns->next()) {
            PrintColumn c;
            c.field = ReadReportField(m_columns.get());
            c.title = text(m_columns.get(), "ColTitle");
            c.width = m_columns->fieldByName(QStringLiteral("DisplayWidth"))->asFloat();
            c.justify = m_columns->fieldByName(QStringLiteral("Justify"))->asInteger();
            c.shade = m_columns->fieldByName(QStringLiteral("Shade"))->asInteger();
            c.runTotal = m_columns->fieldByName(QStringLiteral("RunTotal"))->asBoolean();
            c.runAvg = m_columns->fieldByName(QStringLiteral("RunAvg"))->asBoolean();
            c.currency = isCurrency(c.field.DatabaseFieldType);
            columns.push_back(c);
        }
        if (m_columns->bookmarkValid(at))
            m_columns->gotoBookmark(at);
    }

    const auto margins = [&r] { SetReportMargins(r, 0.5, 0.5, 0.5, 0.5); };
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    margins();
    printPageHeader(r, false, claimCount);
    const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const auto newPage = [&](bool continued) {
        r.newPage();
        margins();
        printPageHeader(r, continued, claimCount);
    };

    std::vector<double> totals(columns.size(), 0.0);
    size_t next = 0;
    bool firstBand = true;
    while (next < columns.size()) {
        if (!firstBand)
            newPage(true);
        firstBand = false;
        // The band: columns while their widths stay below the usable width. A column
        // that alone reaches it is printed alone, cut to the usable width.
        std::vector<size_t> band;
        std::vector<double> widths;
        double sum = 0;
        for (size_t i = next; i < columns.size() && sum + columns[i].width < w; ++i) {
            band.push_back(i);
            widths.push_back(columns[i].width);
            sum += columns[i].width;
        }
        if (band.empty()) {
            band.push_back(next);
            widths.push_back(w - 0.01);
        }
        next = band.back() + 1;
        const auto heading = [&](bool reset) {
            r.clearTabs();
            r.setTab(r.leftMargin(), Justify::Left, 0);
            for (size_t k = 0; k < band.size(); ++k) {
                r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, widths[k], 2, orv::report::BoxAll, 10);
                if (reset)
                    totals[band[k]] = 0;
            }
            r.newLine();
            r.setBold(true);
            r.setCurrentTab(0);
            r.printTab(QString());
            for (size_t k : band)
                r.printTab(columns[k].title);
            r.setBold(false);
            r.clearTabs();
            r.setTab(r.leftMargin(), Justify::Left, 0);
            for (size_t k = 0; k < band.size(); ++k)
                r.setTab(ReportCanvas::kAfterPrevious, justifyOf(columns[band[k]].justify), widths[k], 2,
                         orv::report::BoxAll, columns[band[k]].shade);
        };
        heading(true);
        int rows = 0;
        TReportFieldSource source(m_claimList.get());
        for (m_claimList->first(); !m_claimList->eof(); m_claimList->next()) {
            if (!inQuery.contains(m_claimList->fieldByName(QStringLiteral("Claimid"))->asInteger()))
                continue;
            if (r.linesLeft() < 4) {
                newPage(true);
                heading(false);
            }
            if (rows % 64 == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            r.newLine();
            r.setCurrentTab(0);
            r.printTab(QString());
            for (size_t k : band) {
                const QString value = GetReportFieldValue(columns[k].field, source);
                if (columns[k].currency) {
                    double v = 0;
                    if (TryParseMoneyText(value, v))
                        totals[k] += v;
                }
                r.printTab(value);
            }
            ++rows;
        }
        for (size_t k : band) {
            const PrintColumn &c = columns[k];
            TADHocIndexItem item;
            item.title = c.title;
            if (c.runTotal) {
                totalsWanted = true;
                item.hasTotal = true;
                item.total = c.currency ? FormatMoneyText(totals[k]) : QString::number(totals[k]);
            }
            if (c.runAvg) {
                totalsWanted = true;
                item.hasAverage = true;
                const double avg = rows > 0 ? totals[k] / rows : 0.0;
                item.average = c.currency ? FormatMoneyText(avg) : QString::number(avg, 'f', 2);
            }
            m_totals.push_back(item);
        }
    }

    if (totalsWanted) {
        const auto summaryHeading = [&] {
            r.setBold(true);
            r.clearTabs();
            r.setTab(r.leftMargin(), Justify::Center, w, 2, orv::report::BoxAll, 10);
            r.newLine();
            r.setCurrentTab(0);
            r.printTab(QStringLiteral("Summary of Totals and Averages"));
            r.clearTabs();
            r.setTab(r.leftMargin(), Justify::Center, w - 3.0, 2, orv::report::BoxAll, 10);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.5, 2, orv::report::BoxAll, 10);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.5, 2, orv::report::BoxAll, 10);
            r.newLine();
            r.setCurrentTab(0);
            r.printTab(QStringLiteral("Field Name"));
            r.printTab(QStringLiteral("Total"));
            r.printTab(QStringLiteral("Average"));
            r.setBold(false);
            r.clearTabs();
            r.setTab(r.leftMargin(), Justify::Left, w - 3.0, 2, orv::report::BoxAll);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 2, orv::report::BoxAll);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 2, orv::report::BoxAll);
        };
        if (r.linesLeft() < 4 || r.linesLeft() < int(m_totals.size()) + 6)
            newPage(true);
        else
            r.newLine();
        summaryHeading();
        for (const TADHocIndexItem &item : m_totals) {
            if (!item.hasTotal && !item.hasAverage)
                continue;
            if (r.linesLeft() < 4) {
                newPage(true);
                summaryHeading();
            }
            r.newLine();
            r.setCurrentTab(0);
            r.printTab(item.title);
            r.printTab(item.total);
            r.printTab(item.average);
        }
    }
    m_totals.clear();
}
