/*
 * Drives the find, page layout and table dialogs of the report editor without a user. SetUp
 * installs a modal runner that passes each dialog to the test's fill callback and then reports it
 * as accepted. The callback sets widgets by object name, and the test checks the document, the
 * page setup or the recorded messages afterwards. A test must assign fill before it calls the
 * dialog function, because the runner works inside that call.
 */
#include "reports/ReportEditorDialogs.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "platform/richtext/RichTextEditor.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

class EditorDialogs : public ::testing::Test {
protected:
    orv::ScopedMessageRecorder messages;
    RichDocument doc;
    RichTextEditor editor;
    orv::controls::ModalRunner saved;
    std::function<void(QDialog &)> fill;

    void SetUp() override
    {
        editor.setRichDocument(&doc);
        saved = orv::controls::SetModalRunner([this](QDialog &d) {
            // Calling an empty std::function throws, so without a fill the dialog is accepted as
            // it opened.
            if (fill)
                fill(d);
            return int(QDialog::Accepted);
        });
    }
    // The installed runner captures this, so the previous one must be back before the fixture is
    // destroyed.
    void TearDown() override { orv::controls::SetModalRunner(saved); }
    template <class T>
    static T *child(QDialog &d, const char *name)
    {
        return d.findChild<T *>(QLatin1String(name));
    }
};

TEST_F(EditorDialogs, ReplaceAllChangesEveryMatchAndFindSaysWhenNothingIsThere)
{
    QTextCursor(doc.body()).insertText(QStringLiteral("roof and Roof and roof"));
    fill = [](QDialog &d) {
        child<QLineEdit>(d, "FindWhat")->setText(QStringLiteral("roof"));
        child<QLineEdit>(d, "ReplaceWith")->setText(QStringLiteral("wall"));
        child<QCheckBox>(d, "ReplaceAll")->setChecked(true);
        // Case matters here, so the capitalised "Roof" in the middle survives the replacement.
        child<QCheckBox>(d, "MatchCase")->setChecked(true);
    };
    FindText(nullptr, &editor, true);
    EXPECT_EQ(doc.body()->toPlainText(), QStringLiteral("wall and Roof and wall"));
    fill = [](QDialog &d) { child<QLineEdit>(d, "FindWhat")->setText(QStringLiteral("chimney")); };
    FindText(nullptr, &editor, false);
    EXPECT_EQ(messages->texts().last(), QStringLiteral("\"chimney\" was not found."));
}

TEST_F(EditorDialogs, PageInInchesAndAPageWithoutRoomIsRefused)
{
    PageSetup page;
    fill = [](QDialog &d) { child<QDoubleSpinBox>(d, "MarginTop")->setValue(1.75); };
    ASSERT_TRUE(EditPageLayout(nullptr, page));
    // 1.75 inches at 1,440 twips to the inch is 2,520.
    EXPECT_EQ(page.marginTop, 2520);
    fill = [](QDialog &d) { child<QDoubleSpinBox>(d, "MarginLeft")->setValue(8); };
    EXPECT_FALSE(EditPageLayout(nullptr, page));
    // The refused 8 inches would be 11,520 twips; the page keeps its 1,800, which is 1.25 inches.
    EXPECT_EQ(page.marginLeft, 1800);
}

TEST_F(EditorDialogs, InsertTableMakesTheRowsAndColumnsAcrossTheText)
{
    fill = [](QDialog &d) {
        child<QSpinBox>(d, "Rows")->setValue(3);
        child<QSpinBox>(d, "Columns")->setValue(4);
    };
    InsertTable(nullptr, &editor, doc.page());
    QTextTable *table = editor.textCursor().currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    // The column constraint is in pixels, so it is converted back to twips before comparing with a
    // quarter of the text width.
    EXPECT_EQ(pixelsToTwips(table->format().columnWidthConstraints()[0].rawValue()), doc.page().textWidth() / 4);
}

} // namespace
