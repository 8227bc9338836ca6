/*
 * These tests cover a grid that shows each record as a copy of a panel of controls. The real panel
 * lies over the current record's row, and the other visible rows are painted from their own
 * records. Moving in the table moves the panel, while scrolling by the user moves the current
 * record. Keys reach the grid through HandleFormKey(), which sets the key to 0 when it takes it.
 * The fixture builds the table, panel and grid, and starts on the first record.
 */
#include "controls/DBShadow.h"
#include "controls/taDBMRO.h"

#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::controls;

namespace {

// A scope sheet's contents grid over 20 line items, with a record panel of 105 pixels.
struct ContentsSheet {
    explicit ContentsSheet(TBorderStyle border = bsNone, int rows = 20)
    {
        table.addField(QStringLiteral("Name"), db::FieldType::Alpha, 40);
        table.addField(QStringLiteral("Qty"), db::FieldType::Number);
        table.addField(QStringLiteral("Serial"), db::FieldType::Alpha, 20);
        table.addField(QStringLiteral("Notes"), db::FieldType::Memo);
        table.open();
        for (int i = 1; i <= rows; ++i) {
            // Each record is posted before the next append. The move back to the first record
            // afterwards gives every test the same start, Item 1.
            table.append();
            table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Item %1").arg(i));
            table.fieldByName(QStringLiteral("Qty"))->setAsFloat(i);
            table.fieldByName(QStringLiteral("Serial"))->setAsString(QStringLiteral("S-%1").arg(i));
            table.post();
        }
        table.first();
        source.setDataSet(&table);

        form.resize(600, 500);
        panel = new QFrame(&form);
        panel->setObjectName(QStringLiteral("ContentsMRO"));
        panel->resize(250, 105);
        name = new TDBShadowEdit(panel);
        name->setObjectName(QStringLiteral("ecmake"));
        name->setGeometry(2, 2, 150, 21);
        name->SetShadowText(QStringLiteral("Enter Make"));
        name->SetDataSource(&source);
        name->SetDataField(QStringLiteral("Name"));
        qty = new QLineEdit(panel);
        qty->setGeometry(160, 2, 60, 21);
        dataui::linkLineEdit(qty, &source, QStringLiteral("Qty"));
        serial = new QPlainTextEdit(panel);
        // Neither memo is linked to the source, and apart from their place they differ only in
        // this property. With 15 the grid's MemoText() returns the Serial text, with 16 it returns
        // nothing.
        serial->setProperty("Tag", 15);
        serial->setGeometry(2, 30, 100, 40);
        untagged = new QPlainTextEdit(panel);
        untagged->setProperty("Tag", 16);
        untagged->setGeometry(110, 30, 100, 40);

        grid = new TtaDBMRO(&form);
        grid->setObjectName(QStringLiteral("MRO"));
        // The height of 330 is deliberately no multiple of the panel's 105, so the grid has
        // something to trim.
        grid->setGeometry(10, 10, 300, 330);
        grid->SetBorderStyle(border);
        grid->SetRecordPanel(panel);
        grid->SetDataSource(&source);
        form.show();
    }
    QString currentName() const { return table.fieldByName(QStringLiteral("Name"))->asString(); }
    // Passes the key by reference and returns what is left of it: 0 if the grid took it, otherwise
    // the same key.
    int handle(QWidget *control, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        grid->HandleFormKey(control, key, mods);
        return key;
    }
    // Where the grid shows `row`, in the form's coordinates.
    QPoint rowTopLeft(int row) const
    {
        // The panel is a child of the form, so its pos() is in form coordinates; the row's
        // viewport coordinates are mapped to match.
        return grid->viewport()->mapTo(&form, grid->visualRect(grid->gridModel()->index(row, 0)).topLeft());
    }

    // Members are destroyed in reverse order: first the form with the grid and all controls, then
    // the source, then the table they read from.
    db::MemTable table;
    dataui::DataSource source;
    QWidget form;
    QFrame *panel = nullptr;
    TDBShadowEdit *name = nullptr;
    QLineEdit *qty = nullptr;
    QPlainTextEdit *serial = nullptr;
    QPlainTextEdit *untagged = nullptr;
    TtaDBMRO *grid = nullptr;
};

TEST(TtaDBMRO, HeightKeepsWholeRows)
{
    struct Case {
        TBorderStyle border;
        int height;
        int client;
    };
    // 330 pixels hold three whole rows of 105, so the client area shrinks to 315. The single
    // border adds 4 pixels outside it, which gives 319.
    for (const Case c : {Case{bsNone, 315, 315}, Case{bsSingle, 319, 315}}) {
        ContentsSheet s(c.border);
        EXPECT_EQ(s.grid->height(), c.height);
        EXPECT_EQ(s.grid->viewport()->height(), c.client);
        EXPECT_EQ(s.grid->VisibleRowCount(), 3);
    }
}

TEST(TtaDBMRO, OneColumnAsWideAsThePanel)
{
    ContentsSheet s;
    EXPECT_EQ(s.grid->DisplayedField(), 0);
    EXPECT_TRUE(s.table.fieldByName(QStringLiteral("Name"))->visible());
    EXPECT_FALSE(s.table.fieldByName(QStringLiteral("Qty"))->visible());
    EXPECT_FALSE(s.table.fieldByName(QStringLiteral("Notes"))->visible());
    EXPECT_EQ(s.grid->gridModel()->columnCount(), 1);
    const int digit = s.grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The panel's width is fitted to whole digits plus 4 pixels. With digits 7 pixels wide, 249
    // would pass (245 = 35 × 7), but the 250 set by the fixture would not.
    EXPECT_EQ((s.panel->width() - 4) % digit, 0);
    EXPECT_EQ(s.grid->columnWidth(0), s.panel->width());
    EXPECT_EQ(s.grid->viewport()->width(), s.panel->width());
    EXPECT_EQ(s.panel->x(), s.grid->x());
}

TEST(TtaDBMRO, LivePanelSitsOnTheCurrentRecord)
{
    ContentsSheet s;
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(0));
    // Rows count from 0, so the second record belongs to row 1.
    s.table.next();
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(1));
    EXPECT_EQ(s.name->text(), QStringLiteral("Item 2"));
    // The user's scrolling takes the record along: the first row shown becomes current.
    s.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page is the three visible rows, so the view now starts at row 3, which holds Item 4.
    EXPECT_EQ(s.grid->rowAt(0), 3);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 4"));
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(3));
    EXPECT_TRUE(s.panel->isVisible());
    // Scrolling back up leaves the record on the last row shown.
    s.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // One step up shows rows 2 to 4. Row 3 is still in view, so the record need not move.
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 4"));
    s.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page up from row 2 stops at the top and shows rows 0 to 2. Row 3 has dropped out below, so
    // the nearest row still shown, row 2 with Item 3, becomes current.
    EXPECT_EQ(s.grid->rowAt(0), 0);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 3"));
    // Rows scrolled by the program do not move the record; the panel waits out of sight.
    s.grid->verticalScrollBar()->setValue(10);
    // Unlike triggerAction(), setValue() emits no actionTriggered signal, so the two ways of
    // scrolling can be told apart.
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 3"));
    EXPECT_FALSE(s.panel->isVisible());
    // Record numbers count from 1, so record 12 is row 11. Moving to it scrolls it into view and
    // brings the panel back.
    s.table.setRecNo(12);
    EXPECT_TRUE(s.panel->isVisible());
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(11));
    // A deletion far down keeps the record after it current.
    s.grid->SetOptions(s.grid->Options() & ~dgConfirmDelete);
    // HandleFormKey() changes its key argument, so it needs a variable and not a constant.
    int key = Qt::Key_Delete;
    s.grid->HandleFormKey(s.name, key, Qt::ControlModifier);
    // Item 12 is gone and Item 13 moves up into row 11, so the panel stays on the same row.
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 13"));
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(11));
}

TEST(TtaDBMRO, PaintsTheVisibleRowsFromTheirRecords)
{
    ContentsSheet s;
    QStringList names;
    QStringList serials;
    // Called for each control of each painted row. ControlText() and MemoText() must return that
    // row's data here, even though the table's current record is still the first.
    s.grid->OnDrawControl = [&](QObject *, QWidget *control, const QRect &, QPainter &) {
        if (control == s.name)
            names << s.grid->ControlText(control);
        else if (control == s.serial)
            serials << s.grid->MemoText(control);
        else if (control == s.untagged)
            serials << s.grid->MemoText(control);
    };
    // grab() renders the viewport before it returns, so both lists are complete on the next line.
    s.grid->viewport()->grab();
    // The current row is the live panel's; only the other two visible rows are painted.
    EXPECT_EQ(names, (QStringList{"Item 2", "Item 3"}));
    // The entries alternate between the two memos: serial text first, then the empty text of the
    // other one.
    EXPECT_EQ(serials, (QStringList{"S-2", "", "S-3", ""}));

    // The painters draw without errors into a picture of one row.
    s.grid->OnDrawControl = nullptr;
    QImage image(s.panel->size(), QImage::Format_ARGB32);
    QPainter p(&image);
    s.grid->PaintRow(p, 4, image.rect());
    // Painting has to be finished before the image's pixels are read.
    p.end();
    // The controls end at 70 pixels down, so this point near the lower right corner shows bare
    // background.
    EXPECT_EQ(image.pixelColor(s.panel->width() - 2, s.panel->height() - 2), s.grid->BackgroundColor());
}

TEST(TtaDBMRO, CtrlDeleteAsksFirst)
{
    ContentsSheet s;
    ScopedMessageRecorder messages;
    // Answers only the first question. The second deletion finds no prepared answer and goes ahead
    // as if OK had been chosen.
    messages->pushAnswer(mrCancel);
    // The key counts as taken even though the user cancels, so it does not go on to the edit and
    // delete text there.
    EXPECT_EQ(s.handle(s.name, Qt::Key_Delete, Qt::ControlModifier), 0);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Delete Record")});
    EXPECT_EQ(messages->shown().front().buttons, MsgDlgButtons(mbOK | mbCancel));
    EXPECT_EQ(s.table.recordCount(), 20);

    EXPECT_EQ(s.handle(s.name, Qt::Key_Delete, Qt::ControlModifier), 0); // OK
    EXPECT_EQ(s.table.recordCount(), 19);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 2"));

    s.grid->SetOptions(s.grid->Options() & ~dgConfirmDelete);
    // Drops the earlier questions, so the empty list below proves that this deletion asked
    // nothing.
    messages->clear();
    s.handle(s.name, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(s.table.recordCount(), 18);
    EXPECT_TRUE(messages->texts().isEmpty());

    // A read-only grid deletes nothing, but the key is still taken.
    s.grid->SetReadOnly(true);
    EXPECT_EQ(s.handle(s.name, Qt::Key_Delete, Qt::ControlModifier), 0);
    EXPECT_EQ(s.table.recordCount(), 18);
    // Keys of controls outside the panel, and other modifiers, pass through.
    QLineEdit outside(&s.form);
    EXPECT_EQ(s.handle(&outside, Qt::Key_Delete, Qt::ControlModifier), int(Qt::Key_Delete));
    EXPECT_EQ(s.handle(s.name, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier), int(Qt::Key_Delete));
    EXPECT_EQ(s.handle(s.name, Qt::Key_Delete), int(Qt::Key_Delete));
}

TEST(TtaDBMRO, RecordKeys)
{
    ContentsSheet s;
    // Page Down moves by the three visible rows, from Item 1 to Item 4, even though an edit in the
    // panel has the key.
    EXPECT_EQ(s.handle(s.qty, Qt::Key_PageDown), 0);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 4"));
    s.handle(s.qty, Qt::Key_PageUp);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 1"));
    s.handle(s.qty, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 20"));
    s.handle(s.qty, Qt::Key_Up);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 19"));
    s.handle(s.qty, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 1"));
    s.handle(s.qty, Qt::Key_Down);
    EXPECT_EQ(s.currentName(), QStringLiteral("Item 2"));
    EXPECT_EQ(s.handle(s.qty, Qt::Key_End), int(Qt::Key_End)); // End alone is the edit's

    // Insert appends only when the grid allows it.
    s.handle(s.qty, Qt::Key_Insert);
    EXPECT_EQ(s.table.state(), db::DataSetState::Browse);
    s.grid->SetKeyOptions(dgAllowInsert);
    s.handle(s.qty, Qt::Key_Insert);
    EXPECT_EQ(s.table.state(), db::DataSetState::Insert);
    // Down on the untouched new record at the end keeps it; Up cancels it.
    s.handle(s.qty, Qt::Key_Down);
    // A Down that posted or appended here would leave empty records behind, so the untouched one
    // simply stays open.
    EXPECT_EQ(s.table.state(), db::DataSetState::Insert);
    s.handle(s.qty, Qt::Key_Up);
    EXPECT_EQ(s.table.state(), db::DataSetState::Browse);
    // The cancelled record was never stored, so the count is still 20.
    EXPECT_EQ(s.table.recordCount(), 20);
    // A changed new record is posted by Insert before the next one starts.
    s.handle(s.qty, Qt::Key_Insert);
    s.table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Item 21"));
    s.handle(s.qty, Qt::Key_Insert);
    // 21 includes the posted Item 21 but not the record now being inserted.
    EXPECT_EQ(s.table.recordCount(), 21);
    EXPECT_EQ(s.table.state(), db::DataSetState::Insert);
}

TEST(TtaDBMRO, ClickOnAPaintedRowReachesTheLiveControl)
{
    // Runs once with mroMouseClick on and once with it off. Both runs move the record and focus
    // the live control; only the first passes the click itself on.
    for (const bool forward : {true, false}) {
        ContentsSheet s;
        if (!forward)
            s.grid->SetFlags(s.grid->Flags() & ~mroMouseClick);
        s.form.activateWindow();
        // The focus check further down holds only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s.form));
        const QRect row1 = s.grid->visualRect(s.grid->gridModel()->index(1, 0));
        // The target lies on the painted copy of the name edit: the row's corner, plus the
        // control's place in the panel, plus a few pixels to get inside it.
        const QPoint at = row1.topLeft() + s.name->geometry().topLeft() + QPoint(12, 10);
        QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Runs the event loop briefly, so work that was queued by the click is done before the
        // checks.
        QTest::qWait(10);
        EXPECT_EQ(s.currentName(), QStringLiteral("Item 2"));
        EXPECT_EQ(s.panel->pos(), s.rowTopLeft(1));
        EXPECT_TRUE(s.name->hasFocus());
        // The forwarded click put the caret where the user clicked, not at the end.
        if (forward)
            EXPECT_LT(s.name->cursorPosition(), s.name->text().size());
        else
            EXPECT_EQ(s.name->cursorPosition(), s.name->text().size());
    }
}

TEST(TtaDBMRO, TitlePanelFollowsTheTitlesOption)
{
    ContentsSheet s;
    auto *title = new QFrame(&s.form);
    title->resize(250, 30);
    // With automatic height off, the header takes its 30 pixels from the title panel.
    s.grid->SetAutoTitleHeight(false);
    s.grid->SetTitlePanel(title);
    EXPECT_FALSE(title->isVisible());
    s.grid->SetOptions(s.grid->Options() | dgTitles);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->y(), s.grid->y());
    EXPECT_EQ(s.grid->horizontalHeader()->height(), 30);
    EXPECT_EQ(s.panel->pos(), s.rowTopLeft(0));
    // The title pushes row 0 down by its own height, and the live panel has to follow or it would
    // cover the title.
    EXPECT_EQ(s.panel->y(), s.grid->y() + 30);
    s.grid->SetOptions(s.grid->Options() & ~dgTitles);
    EXPECT_FALSE(title->isVisible());
}

} // namespace
