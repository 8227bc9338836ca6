/*
 * Lets the user edit quantities and unit costs of the repair rows behind one merged summary line,
 * that is one item and scope over a set of areas. The constructor prepares the table, its filter
 * and the grid but opens nothing. The first show runs FormShow, which opens the table, and done or
 * else the destructor runs FormClose, which posts a pending edit and closes it. Leaving a grid
 * column recomputes the row's RCV, and a post first passes through SplitUnitCost. m_shown and
 * m_closed record how far this has come, so that a finished closing is not repeated.
 */
#include "settlement/GSRepItems.h"

#include "appcore/Edition.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
constexpr int kMsgId = 999;

struct SumColumn {
    const char *field;
    const char *title;
    Qt::Alignment align;
    bool editable;
    int width;
};
const SumColumn kColumns[] = {
    {"Quantity", "Quantity", Qt::AlignRight, true, 41},
    {"UOM", "Units", Qt::AlignHCenter, false, 29},
    {"AreaName", "Area Name", Qt::AlignLeft, false, 97},
    {"Name", "Repair Item Detail", Qt::AlignLeft, false, 196},
    {"UCTotal", "Unit Cost", Qt::AlignRight, true, 71},
    {"RCV", "RCV", Qt::AlignRight, true, 63},
};
} // namespace

std::unique_ptr<TForm_SumRepItems> TForm_SumRepItems::CreateForRepair(QWidget *owner, const TKVWRepair &repair,
                                                                      AreaNameLookup areaName)
{
    return std::unique_ptr<TForm_SumRepItems>(new TForm_SumRepItems(owner, repair, std::move(areaName)));
}

TForm_SumRepItems::TForm_SumRepItems(QWidget *owner, const TKVWRepair &repair, AreaNameLookup areaName)
    : QDialog(owner), m_repair(repair), m_areaIds(repair.AreaIds)
{
    setObjectName(QStringLiteral("Form_SumRepItems"));
    setWindowTitle(QStringLiteral("Area Line Item Summary"));
    ResizeScaled(this, 541, 369);
    const bool contractor = CurrentEdition() == Edition::Contractor;
    RepItems = std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("Repairs"));
    // The area's name as the repair summary's tree shows it.
    RepItems->addCalculatedField(QStringLiteral("AreaName"), orv::db::FieldType::Alpha, 90);
    // The lookup is moved into the handler and called whenever a row is calculated, so whatever it
    // refers to has to live as long as the table is in use. Without a lookup the name stays blank.
    RepItems->onCalcFields = [areaName = std::move(areaName)](orv::db::DataSet &d) {
        d.fieldByName(QStringLiteral("AreaName"))
            ->setAsString(areaName ? areaName(d.fieldByName(QStringLiteral("Area"))->asInteger()) : QString());
    };
    // "3;7;" gives areas 3 and 7. Skipping the empty part after the last semicolon matters, as
    // toInt would turn it into 0 and let rows of area 0 through.
    QSet<int> areas;
    for (const QString &id : m_areaIds.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        areas.insert(id.toInt());
    // Copied so that the filter holds its own values and does not depend on the caller's repair
    // staying alive.
    const int unique = repair.Unique;
    const int scope = repair.Scope;
    RepItems->setFilterRecord([areas, unique, scope](orv::db::DataSet &d) {
        return d.fieldByName(QStringLiteral("Unique"))->asInteger() == unique &&
               d.fieldByName(QStringLiteral("Scope"))->asInteger() == scope &&
               areas.contains(d.fieldByName(QStringLiteral("Area"))->asInteger());
    });
    RepItems->beforePost = [](orv::db::DataSet &d) { SplitUnitCost(&d); };
    RepItems->afterInsert = [](orv::db::DataSet &d) {
        // Rows cannot be added here: the new row is dropped by moving to the last one.
        d.cancel();
        d.last();
    };
    DSourceRepairs = new orv::dataui::DataSource(RepItems.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Box);
    Panel2->setMinimumHeight(28);
    Label1 = new QLabel(QStringLiteral("Estimate Item:"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    top->addWidget(Panel2, 1);
    BitBtn1 = new QPushButton(QStringLiteral("Done"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(bold);
    top->addWidget(BitBtn1);
    layout->addLayout(top);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    DBGrid1 = new orv::dataui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DSourceRepairs);
    DBGrid1->setTitleClickSorts(false);
    QList<orv::dataui::GridColumn> columns;
    for (const SumColumn &c : kColumns) {
        QString title = QLatin1String(c.title);
        if (contractor && QLatin1String(c.field) == QLatin1String("Name"))
            title = QStringLiteral("Line Item Detail");
        if (contractor && QLatin1String(c.field) == QLatin1String("RCV"))
            title = QStringLiteral("Estimate");
        orv::dataui::GridColumn column =
            orv::dataui::makeColumn(QLatin1String(c.field), title, DBGrid1->widthForPixels(c.width));
        column.alignment = c.align | Qt::AlignVCenter;
        column.readOnly = !c.editable;
        if (QLatin1String(c.field) == QLatin1String("Quantity"))
            column.displayFormat = QStringLiteral("0.00");
        columns << column;
    }
    DBGrid1->setColumns(columns);
    layout->addWidget(DBGrid1, 1);
    // Recalculates when the current cell changes column. A move up or down within a column does
    // not, and neither does the first selection, which has no previous cell.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                if (before.isValid() && now.column() != before.column())
                    orv::Quietly([this] { DBGrid1ColExit(); });
            });
}

TForm_SumRepItems::~TForm_SumRepItems()
{
    // Covers a dialog destroyed without passing through done. An exception must not leave a
    // destructor, so a failed post or close is dropped here.
    if (m_shown && !m_closed)
        orv::IgnoringFailures([this] { FormClose(); });
}

void TForm_SumRepItems::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        orv::Quietly([this] { FormShow(); });
}

// The preference name of a column: the area name column is the `Area` field's.
QString TForm_SumRepItems::prefName(const QString &field)
{
    return QStringLiteral("GSRep-Grid-") + (field == QLatin1String("AreaName") ? QStringLiteral("Area") : field);
}

void TForm_SumRepItems::FormShow()
{
    // Set before the open, so a failed open is not tried again by the next show event, while done
    // still runs FormClose.
    m_shown = true;
    RepItems->setFiltered(true);
    AbortIfFailed(SafeOpen(RepItems.get(), kMsgId));
    RepItems->first();
    DBGrid1->setUpdatesEnabled(false);
    ApplyGridColumnPrefs(DBGrid1, prefName);
    DBGrid1->setUpdatesEnabled(true);
    RepItems->first();
    Label2->setText(RepItems->isEmpty() ? QString() : RepItems->fieldByName(QStringLiteral("Name"))->asString());
    Label1->adjustSize();
    Label2->adjustSize();
    // Centres both labels with a gap of 10: in a panel 400 wide, labels of 90 and 100 make a total
    // of 200, so Label1 starts at 100 and Label2 at 200.
    const int total = Label1->width() + Label2->width() + 10;
    const int left = Panel2->width() / 2 - total / 2;
    Label1->move(left, (Panel2->height() - Label1->height()) / 2);
    Label2->move(left + Label1->width() + 10, (Panel2->height() - Label2->height()) / 2);
}

// Works only on a row in edit with changed fields, so merely moving through the columns writes
// nothing. A quantity of 12 at a unit cost of 2.50 gives an RCV of 30.00, held in the edited row
// until it is posted.
void TForm_SumRepItems::DBGrid1ColExit()
{
    if (RepItems->state() != orv::db::DataSetState::Edit || !RepItems->modified())
        return;
    RepItems->fieldByName(QStringLiteral("RCV"))
        ->setAsFloat(RepItems->fieldByName(QStringLiteral("Quantity"))->asFloat() *
                     RepItems->fieldByName(QStringLiteral("UCTotal"))->asFloat());
}

void TForm_SumRepItems::done(int result)
{
    if (m_shown && !m_closed) {
        // Cleared only once FormClose has returned, so a failed post or close keeps the dialog
        // open instead of losing the edit.
        bool failed = true;
        orv::Quietly([&] {
            FormClose();
            failed = false;
        });
        if (failed)
            return;
    }
    QDialog::done(result);
}

void TForm_SumRepItems::FormClose()
{
    DBGrid1->setUpdatesEnabled(false);
    StoreGridColumnPrefs(DBGrid1, prefName);
    DBGrid1->setUpdatesEnabled(true);
    if (RepItems->state() == orv::db::DataSetState::Edit)
        AbortIfFailed(SafePost(RepItems.get(), kMsgId));
    AbortIfFailed(SafeClose(RepItems.get(), kMsgId));
    // Set last: after a failure the flag is still false, and the next attempt to leave runs the
    // whole method again.
    m_closed = true;
}
