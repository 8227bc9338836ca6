/*
 * Checks that the hint label of an edit or memo shows while the box is empty and goes away once it
 * holds text, whether that text is typed, set by a call or taken from the bound record. Each test
 * builds its own in-memory table with one posted record and joins a control to it through the data
 * source. A zero in the numeric field counts as empty, while in the text field it is ordinary
 * text.
 */
#include "controls/DBShadow.h"

#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::controls;

namespace {

// One contents record: an age of 0 and no notes.
struct ContentsRecord {
    ContentsRecord()
    {
        table.addField(QStringLiteral("Age"), db::FieldType::Long);
        table.addField(QStringLiteral("Notes"), db::FieldType::Memo);
        table.addField(QStringLiteral("Make"), db::FieldType::Alpha, 30);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("Age"))->setAsInteger(0);
        table.post();
        source.setDataSet(&table);
    }
    // Members are destroyed in reverse order: the form goes first with the controls it owns, then
    // the source, then the table, so no control outlives its data.
    db::MemTable table;
    dataui::DataSource source;
    QWidget form;
};

// The form is never shown, so isVisible() would be false throughout; isVisibleTo() tells whether
// the label would appear if its parent did.
bool hintShown(const QLabel *hint)
{
    return hint->isVisibleTo(hint->parentWidget());
}

TEST(TDBShadowMemo, HintWhileEmpty)
{
    ContentsRecord r;
    auto *notes = new TDBShadowMemo(&r.form);
    notes->SetDataSource(&r.source);
    notes->SetDataField(QStringLiteral("Notes"));
    notes->SetShadowText(QStringLiteral("Enter Comments/Notes"));
    QLabel *hint = notes->ShadowLabel();
    EXPECT_TRUE(hintShown(hint));
    EXPECT_EQ(hint->text(), QStringLiteral("Enter Comments/Notes"));
    EXPECT_FALSE(hint->isEnabled()); // drawn grey
    QTest::keyClick(notes, Qt::Key_A);
    EXPECT_FALSE(hintShown(hint));
    QTest::keyClick(notes, Qt::Key_Backspace);
    EXPECT_TRUE(hintShown(hint));
    // A new hint text while the memo holds text shows only once it is empty.
    notes->setPlainText(QStringLiteral("Water damage"));
    notes->SetShadowText(QStringLiteral("Other"));
    EXPECT_FALSE(hintShown(hint));
    notes->clear();
    EXPECT_TRUE(hintShown(hint));
    EXPECT_EQ(hint->text(), QStringLiteral("Other"));
}

TEST(TDBShadowEdit, ZeroNumberShowsAsEmptyWithHint)
{
    ContentsRecord r;
    auto *age = new TDBShadowEdit(&r.form);
    age->SetDataSource(&r.source);
    age->SetDataField(QStringLiteral("Age"));
    age->SetShadowText(QStringLiteral("Age"));
    EXPECT_EQ(age->text(), QString());
    EXPECT_TRUE(hintShown(age->ShadowLabel()));
    EXPECT_EQ(age->ShadowLabel()->text(), QStringLiteral("Age"));
    QTest::keyClick(age, Qt::Key_1);
    EXPECT_EQ(age->text(), QStringLiteral("1"));
    EXPECT_FALSE(hintShown(age->ShadowLabel()));
    // Without this the typed zero would follow the 1 and make "10", not a lone zero.
    age->clear();
    QTest::keyClick(age, Qt::Key_0); // a lone zero empties the box at once
    EXPECT_EQ(age->text(), QString());
    EXPECT_TRUE(hintShown(age->ShadowLabel()));
    // A record with an age shows it.
    r.table.append();
    r.table.fieldByName(QStringLiteral("Age"))->setAsInteger(7);
    r.table.post();
    EXPECT_EQ(age->text(), QStringLiteral("7"));
    EXPECT_FALSE(hintShown(age->ShadowLabel()));
}

TEST(TDBShadowEdit, TextFieldAndClosedDataSetFollowTheText)
{
    ContentsRecord r;
    auto *make = new TDBShadowEdit(&r.form);
    // The hint is set before the binding here and after it in the other tests, so both orders are
    // covered.
    make->SetShadowText(QStringLiteral("Enter Make"));
    make->SetDataSource(&r.source);
    make->SetDataField(QStringLiteral("Make"));
    EXPECT_TRUE(hintShown(make->ShadowLabel()));
    r.table.edit();
    r.table.fieldByName(QStringLiteral("Make"))->setAsString(QStringLiteral("0"));
    EXPECT_EQ(make->text(), QStringLiteral("0")); // a zero text is a text here
    EXPECT_FALSE(hintShown(make->ShadowLabel()));
    // Drops the unposted "0", so the table is closed with no edit pending.
    r.table.cancel();
    r.table.close();
    make->setText(QStringLiteral("0"));
    EXPECT_FALSE(hintShown(make->ShadowLabel()));
    make->setText(QString());
    EXPECT_TRUE(hintShown(make->ShadowLabel()));
}

} // namespace
