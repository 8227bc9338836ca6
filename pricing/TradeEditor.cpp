/*
 * Edits the trades of one cost database and their subtrades in two linked grids. The trade table
 * is the master of the subtrade table on the field "Trade", so the right grid follows the row
 * selected on the left. A changed row is posted when the focus leaves its grid, and CloseTables
 * posts whatever is still pending before it closes the tables. EditTrades drives the whole: pick a
 * database, clear the loaded one, run the dialog, close the tables.
 */
#include "pricing/TradeEditor.h"

#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "pricing/Dbpick.h"
#include "pricing/PricingCommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::db::DataSetState;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The two grids differ only in object name, data source and number field. `parent` owns the grid,
// so the caller never deletes it.
DataGrid *tradeGrid(QWidget *parent, const char *name, DataSource *source, const QString &numberField)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setColumns({orv::dataui::makeColumn(numberField, numberField, 5),
                      orv::dataui::makeColumn(QStringLiteral("Name"), QStringLiteral("Name"), 40)});
    grid->setWordWrap(true);
    grid->setTitleClickSorts(false);
    return grid;
}

} // namespace

TFTradeTableEditor::TFTradeTableEditor(QWidget *parent, const QString &databaseFolder)
    : QDialog(parent),
      m_trades(std::make_unique<Table>(databaseFolder, QStringLiteral("Trades.db"))),
      m_subtrades(std::make_unique<Table>(databaseFolder, QStringLiteral("Subtrade.db")))
{
    setObjectName(QStringLiteral("FTradeTableEditor"));
    setWindowTitle(QStringLiteral("Trade / Subtrade Editor"));
    m_tradeSource = new DataSource(m_trades.get(), this);
    m_subtradeSource = new DataSource(m_subtrades.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    ExitBtn = AddToolButton(bar, "ExitBtn", QStringLiteral("Exit"), QStringLiteral("Exit"));
    PrintBtn = AddToolButton(bar, "PrintBtn", QStringLiteral("Print Trade Table Summary"), QStringLiteral("Print"));
    HelpBtn = AddToolButton(bar, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addWidget(bar);

    auto *grids = new QGridLayout;
    grids->addWidget(new QLabel(QStringLiteral("Major Trades"), this), 0, 0);
    grids->addWidget(new QLabel(QStringLiteral("Subtrades"), this), 0, 1);
    TradeGrid = tradeGrid(this, "TradeGrid", m_tradeSource, QStringLiteral("Trade"));
    SubtradeGrid = tradeGrid(this, "SubtradeGrid", m_subtradeSource, QStringLiteral("Subtrade"));
    grids->addWidget(TradeGrid, 1, 0);
    grids->addWidget(SubtradeGrid, 1, 1);
    layout->addLayout(grids, 1);
    ResizeScaled(this, 900, 500);

    connect(ExitBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QToolButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Trade Editor"))); });
    // The dialog sees the grids' focus and key events before the grids do; eventFilter relies on
    // that.
    TradeGrid->installEventFilter(this);
    SubtradeGrid->installEventFilter(this);

    // A new subtrade belongs to the trade selected on the left.
    m_subtrades->onNewRecord = [this](orv::db::DataSet &subtrades) {
        // With trade 7 selected, a new subtrade starts with Trade = 7. With no trade row there is
        // nothing to copy, and the field is left as it is.
        if (m_trades->active() && !m_trades->isEmpty())
            subtrades.fieldByName(QStringLiteral("Trade"))->setAsInteger(m_trades->fieldByName(QStringLiteral("Trade"))->asInteger());
    };

    SafeClose(m_subtrades.get(), kMsgId);
    SafeClose(m_trades.get(), kMsgId);
    // A failed open ends the constructor early, without the master link. The dialog still exists
    // then, which is why the other methods test active() before they touch a table.
    if (SafeOpen(m_trades.get(), kMsgId) || SafeOpen(m_subtrades.get(), kMsgId))
        return;
    m_subtrades->setMasterSource(m_trades.get(), QStringLiteral("Trade"));
}

TFTradeTableEditor::~TFTradeTableEditor() = default;

void TFTradeTableEditor::LeaveGrid(Table *table)
{
    // The focus can also leave a grid whose table never opened or is already closed.
    if (!table->active())
        return;
    // A new row the user left unchanged is dropped rather than stored blank.
    if (table->state() == DataSetState::Insert && !table->modified())
        SafeCancel(table, kMsgId);
    else
        SafePost(table, kMsgId);
}

bool TFTradeTableEditor::eventFilter(QObject *watched, QEvent *event)
{
    auto *grid = qobject_cast<DataGrid *>(watched);
    if (grid && (grid == TradeGrid || grid == SubtradeGrid)) {
        Table *table = grid == TradeGrid ? m_trades.get() : m_subtrades.get();
        // The focus widget is already the new one here. A cell editor inside the grid is its
        // descendant, so starting to edit a cell does not count as leaving.
        if (event->type() == QEvent::FocusOut && !grid->isAncestorOf(QApplication::focusWidget()))
            LeaveGrid(table);
        if (event->type() == QEvent::KeyPress && table->active()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Insert) {
                SafeAppend(table, kMsgId);
                return true;
            }
            // Delete without Ctrl goes on to the grid. Ctrl+Delete is consumed even on an empty
            // table, where no question is asked.
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                if (!table->isEmpty() &&
                    orv::Messages().messageDlg(QStringLiteral("Delete record?"), orv::MsgDlgType::Confirmation,
                                               orv::mbOK | orv::mbCancel) == orv::mrOk)
                    SafeDelete(table, kMsgId);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFTradeTableEditor::CloseTables()
{
    // Both posts come before either close: a row that cannot be stored leaves both tables open.
    for (Table *table : {m_trades.get(), m_subtrades.get()})
        if (table->active() && SafePost(table, kMsgId))
            return false;
    bool closed = !SafeClose(m_subtrades.get(), kMsgId);
    // The call stands left of &&, so the trades are closed even when closing the subtrades failed.
    closed = !SafeClose(m_trades.get(), kMsgId) && closed;
    return closed;
}

void TFTradeTableEditor::closeEvent(QCloseEvent *event)
{
    CloseTables();
    QDialog::closeEvent(event);
}

void EditTrades(QWidget *owner)
{
    // Cancel returns here, before ClearLoadedDb is reached.
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->DatabaseSelected)
        return;
    ClearLoadedDb();
    TFTradeTableEditor editor(owner, DBRegistry->GetDatabaseDir());
    orv::controls::ShowModal(editor);
    // Posts and closes however the dialog ended. After closeEvent has closed the tables, active()
    // is false and nothing is posted twice.
    editor.CloseTables();
}
