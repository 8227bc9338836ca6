// The scope sheet's layout details: the wait panel, the preview list's colours and
// popup, the sizes that follow the window, and what closing gives back.
#include "scope/Fpvss.h"

#include "foundation/HigherServices.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using orv::Quietly;

// Runs after PreviewGrid, pnClientClient and PNew have been made, since it uses all three without
// a check. What it creates is parented to the sheet or to a child of it, so Qt deletes it together
// with the sheet.
void TScopeSheet::buildLayoutParts()
{
    // The wait panel that a running macro shows.
    FP_Prog = new QWidget(this);
    FP_Prog->setObjectName(QStringLiteral("FP_Prog"));
    auto *wait = new QVBoxLayout(FP_Prog);
    auto *caption = new QLabel(QStringLiteral("Loading Database..."), FP_Prog);
    caption->setAlignment(Qt::AlignCenter);
    wait->addWidget(caption);
    FP_Prog->hide();

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Override1 = PopupMenu2->addAction(QStringLiteral("Override"));
    Override1->setObjectName(QStringLiteral("Override1"));
    connect(Override1, &QAction::triggered, this, [this] { Override1Click(); });
    Delete2 = PopupMenu2->addAction(QStringLiteral("Delete"));
    Delete2->setObjectName(QStringLiteral("Delete2"));
    // The delete is wrapped in Quietly here because the handler is called bare; Override1Click
    // does its own wrapping.
    connect(Delete2, &QAction::triggered, this, [this] { Quietly([&] { Delete2Click(); }); });

    PreviewGrid->setCellColorHook([this](const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &) {
        PreviewGridCalcCellColors(cell, text, background);
    });
    // A new top row schedules a repaint of the whole viewport, so rows that were already on screen
    // are coloured anew too.
    connect(PreviewGrid, &orv::dataui::DataGrid::topRowChanged, PreviewGrid->viewport(), qOverload<>(&QWidget::update));
    PreviewGrid->installEventFilter(this);
    // Enter belongs to the sheet's keys, never to a default button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // A push button in a QDialog is auto-default unless told otherwise. Only buttons that
        // exist at this point are reached; one added later needs the same two calls.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    pnClientClient->installEventFilter(this);
    PNew->installEventFilter(this);
}

void TScopeSheet::Override1Click()
{
    if (!VssItemTable2->active() || VssItemTable2->isEmpty())
        return;
    const auto &screen = ScopeSheetScreens().overrideForm;
    Quietly([&] {
        // The screen edits RepairsTable's current row: the line chosen on the sheet.
        QVariantList key;
        // The order of these names must match the field list given to locate below, because the
        // key values are paired with the fields by position.
        for (const char *name : {"Unique", "Area", "Scope"})
            key << VssItemTable2->fieldByName(QLatin1String(name))->value();
        // A pending edit is posted before RepairsTable is refreshed and searched, so it is not
        // left open while the override screen works.
        if (vssItemTable->active() && vssItemTable->state() != orv::db::DataSetState::Browse)
            vssItemTable->post();
        if (!RepairsTable->active())
            RepairsTable->open();
        RepairsTable->refresh();
        // A line that is no longer found ends the action before the screen opens, and nothing is
        // totalled or redrawn.
        if (!RepairsTable->locate(QStringLiteral("Unique;Area;Scope"), key))
            return;
        screen(this, 0, QString());
        UpdateTotals();
        refreshLineItems();
        RefreshScopeSheet(true, true);
    });
}

void TScopeSheet::SetPreviewNameCaption(bool contents)
{
    // The columns are changed in a local list, so the new title reaches the grid only through
    // setColumns. The column is found by field name, not by position.
    QList<orv::dataui::GridColumn> columns = PreviewGrid->gridModel()->columns();
    for (orv::dataui::GridColumn &c : columns)
        if (c.fieldName == QLatin1String("Name"))
            c.title = contents ? QStringLiteral("Contents Item Description") : QStringLiteral("Repair Item Detail");
    PreviewGrid->setColumns(columns);
}

void TScopeSheet::PreviewGridCalcCellColors(const orv::dataui::GridCell &cell, QColor &text, QColor &background)
{
    // The selected cells keep the grid's highlight; the rest are banded.
    if (cell.selected)
        return;
    text = Qt::black;
    // Row 0 is yellow, row 1 white, row 2 yellow again.
    background = cell.row % 2 == 0 ? QColor(Qt::yellow) : QColor(Qt::white);
}

void TScopeSheet::PreviewGridRightClick(const QPoint &pos)
{
    if (!VssItemTable2->active() || VssItemTable2->isEmpty())
        return;
    orv::dataui::DataGridModel *rows = PreviewGrid->gridModel();
    // With nothing selected, the current row is selected first, so the menu has a line to act on.
    if (rows->selectedCount() == 0 && PreviewGrid->currentIndex().isValid())
        rows->selectRow(PreviewGrid->currentIndex().row());
    // Override edits one line, so it is offered for exactly one selected row; Delete stays
    // available for several.
    Override1->setEnabled(rows->selectedCount() == 1);
    PopupMenu2->popup(PreviewGrid->viewport()->mapToGlobal(pos));
}

void TScopeSheet::FormClose()
{
    ClosePictures();
    PreviewGrid->gridModel()->clearSelection();
    BBDone->setFocus();
    CloseNoticeTables();
    // Failures of the table and panel steps are swallowed so that GiveBackOutline is still
    // reached.
    if (m_orderTable)
        orv::IgnoringFailures([&] { m_orderTable->close(); });
    orv::IgnoringFailures([&] { FP_Prog->hide(); });
    GiveBackOutline();
}

// Hiding the sheet from code counts as closing it and runs FormClose each time; only hides that
// come from the window system are passed over.
void TScopeSheet::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Minimising is no closing.
    if (!event->spontaneous())
        FormClose();
}

void TScopeSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TScopeSheet::FormResize()
{
    // A sheet 800 pixels wide gives a panel of 792; the lower bound keeps a very narrow sheet from
    // asking for a negative width.
    FP_Prog->setFixedWidth(std::max(0, width() - 8));
}

void TScopeSheet::pnClientClientResize()
{
    if (!pnClientClient->isVisible())
        return;
    const int amount = TGrid->columnWidth(1);
    const int margin = 6;
    // The inner bound prevents a division by zero, the outer one counts at least one row. A
    // viewport of 200 with rows of 24 shows 8.
    const int shown = std::max(1, TGrid->viewport()->height() / std::max(1, TGrid->verticalHeader()->defaultSectionSize()));
    // When the rows do not all fit, 20 pixels are kept free for the scroll bar.
    const int rest = TGrid->width() - amount - margin - (TGrid->rowCount() > shown ? 20 : 0);
    // Column 0 grows to 250 at most and column 2 takes the excess. With a grid of 400, an amount
    // column of 80 and no scroll bar, rest is 314, giving 250, 80 and 70. With a grid of 300, rest
    // is 214, giving 214, 80 and 6.
    if (rest < 250) {
        TGrid->setColumnWidth(0, std::max(0, rest));
        TGrid->setColumnWidth(2, margin);
    } else {
        TGrid->setColumnWidth(0, 250);
        TGrid->setColumnWidth(2, margin + rest - 250);
    }
}

void TScopeSheet::pnMainBottomResize()
{
    // The description takes what the other columns leave.
    const int chars = PreviewGrid->widthForPixels(PreviewGrid->viewport()->width() - 27) - 54;
    PreviewGrid->setColumnWidth(2, PreviewGrid->pixelsForWidth(std::max(10, chars)));
}
