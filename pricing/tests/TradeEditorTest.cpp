/*
 * Drives the trade and subtrade editor over the cost database in the fixture's db.1 folder, by
 * sending key and focus events to its grids and writing fields directly. Tests of saved subtrades
 * close the editor's tables first and then read Subtrade.db through a separate table, so they see
 * the file and not the editor's buffers. The other two look at the message of a registry rescan
 * and at the dialogs that EditTrades runs.
 */
#include "pricing/Dbpick.h"
#include "pricing/TradeEditor.h"
#include "pricing/tests/PricingFixture.h"

#include "platform/dataui/DataGrid.h"

#include <QKeyEvent>
#include <QApplication>

namespace orv::test {
namespace {

class TradeEditorTest : public PricingTest {
protected:
    QString dbDir() const { return QDir(root).filePath(QStringLiteral("db.1")); }

    // Gives (Trade, Subtrade) pairs in the table's own order. Call it after CloseTables, or a row
    // still being edited is not yet in the file.
    std::vector<std::pair<int, int>> subtradeKeys()
    {
        orv::db::Table t(dbDir(), QStringLiteral("Subtrade.db"));
        t.open();
        std::vector<std::pair<int, int>> keys;
        for (t.first(); !t.eof(); t.next())
            keys.emplace_back(t.fieldByName(QStringLiteral("Trade"))->asInteger(),
                              t.fieldByName(QStringLiteral("Subtrade"))->asInteger());
        return keys;
    }

    // The rows go in through the editor's own dataset, so it has them without reopening; the name
    // follows the number, so 4 becomes "Trade 4".
    void addTrades(TFTradeTableEditor &editor, std::initializer_list<int> trades)
    {
        for (int trade : trades)
            appendRow(*editor.Trades(), {{"Trade", trade}, {"Name", QStringLiteral("Trade %1").arg(trade)}});
    }
};

TEST_F(TradeEditorTest, ANewSubtradeTakesTheSelectedTrade)
{
    TFTradeTableEditor editor(nullptr, dbDir());
    ASSERT_TRUE(editor.Trades()->active());
    addTrades(editor, {4, 5, 6});
    // Trade 5 is neither the first nor the last one added, so a subtrade that took either end of
    // the table would not give {5, 3}.
    ASSERT_TRUE(editor.Trades()->locate(QStringLiteral("Trade"), {5}));
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(editor.SubtradeGrid, &insert);
    ASSERT_EQ(editor.Subtrades()->state(), orv::db::DataSetState::Insert);
    editor.Subtrades()->fieldByName(QStringLiteral("Subtrade"))->setAsInteger(3);
    editor.Subtrades()->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Trim"));
    // The test never posts the new row itself: closing the tables has to save it.
    EXPECT_TRUE(editor.CloseTables());
    EXPECT_EQ(subtradeKeys(), (std::vector<std::pair<int, int>>{{5, 3}}));
}

TEST_F(TradeEditorTest, AnUnchangedNewRowIsDroppedWhenTheGridIsLeft)
{
    TFTradeTableEditor editor(nullptr, dbDir());
    addTrades(editor, {1});
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(editor.SubtradeGrid, &insert);
    // No field was set after Insert, so leaving the grid must drop the row and not save a blank
    // one.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(editor.SubtradeGrid, &out);
    EXPECT_EQ(editor.Subtrades()->state(), orv::db::DataSetState::Browse);
    EXPECT_TRUE(editor.CloseTables());
    EXPECT_TRUE(subtradeKeys().empty());
}

TEST_F(TradeEditorTest, DeletingATradeAsksAndLeavesItsSubtrades)
{
    TFTradeTableEditor editor(nullptr, dbDir());
    addTrades(editor, {2});
    appendRow(*editor.Subtrades(), {{"Trade", 2}, {"Subtrade", 1}, {"Name", "A"}});
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    // The answer is queued before the key is sent, because the question comes up inside sendEvent.
    messages->pushAnswer(orv::mrCancel);
    QApplication::sendEvent(editor.TradeGrid, &del);
    EXPECT_EQ(editor.Trades()->recordCount(), 1);
    messages->pushAnswer(orv::mrOk);
    QApplication::sendEvent(editor.TradeGrid, &del);
    EXPECT_EQ(editor.Trades()->recordCount(), 0);
    EXPECT_EQ(messages->texts().count(QStringLiteral("Delete record?")), 2);
    EXPECT_TRUE(editor.CloseTables());
    // Nothing cascades: subtrade {2, 1} stays although trade 2 is gone.
    EXPECT_EQ(subtradeKeys(), (std::vector<std::pair<int, int>>{{2, 1}}));
}

TEST_F(TradeEditorTest, TradeTwentyFiveIsSavedAndReportedAtTheNextRescan)
{
    {
        TFTradeTableEditor editor(nullptr, dbDir());
        addTrades(editor, {25});
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(editor.SubtradeGrid, &insert);
        editor.Subtrades()->fieldByName(QStringLiteral("Subtrade"))->setAsInteger(1);
        EXPECT_TRUE(editor.CloseTables());
    }
    // Cleared once the editor is closed, so the first text checked below comes from the rescan.
    messages->clear();
    DBRegistry->Rescan();
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().first().startsWith(
        QStringLiteral("Trade/Subtrade Totaller Limit Exceeded by ORVANE Commercial/Residential.")));
}

TEST_F(TradeEditorTest, EditTradesOpensTheChosenDatabaseAndDoesNothingOnCancel)
{
    QString seenFolder;
    // Takes the place of the modal loop: the picker is accepted while seenFolder is empty and
    // rejected afterwards.
    orv::controls::SetModalRunner([&](QDialog &dialog) {
        if (qobject_cast<TDBPickForm *>(&dialog))
            return int(seenFolder.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        if (auto *editor = qobject_cast<TFTradeTableEditor *>(&dialog)) {
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("Trade / Subtrade Editor"));
            seenFolder = editor->Trades()->databaseName();
        }
        return int(QDialog::Accepted);
    });
    EditTrades(nullptr);
    EXPECT_EQ(QDir(seenFolder), QDir(DBRegistry->GetDatabaseDir()));
    // The marker makes the runner reject the picker, and an editor that opened all the same would
    // overwrite it.
    seenFolder = QStringLiteral("x");
    EditTrades(nullptr); // cancelled: no editor
    EXPECT_EQ(seenFolder, QStringLiteral("x"));
}

} // namespace
} // namespace orv::test
