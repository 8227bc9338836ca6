#include "reports/Form_Header.h"
#include "reports/tests/ReportScreensFixture.h"

#include "appcore/PreferenceServices.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/RichTextEditor.h"
#include "printing/EstimatePrint.h"
#include "reports/ReportForm02.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace orv::richtext;
using orv::report::ReportCanvas;

namespace {

constexpr double kHeaderHeight = 1469 / 1440.0;

class CustomHeader : public orv::test::ReportScreensFixture {
protected:
    orv::db::Table headers;
    orv::controls::ModalRunner savedModal;
    int savedUser = 0;

    void SetUp() override
    {
        ReportScreensFixture::SetUp();
        orv::test::makeClaimTable(root, "HEADER.DB", SchemaGroup::Root);
        open(headers, root, "HEADER.DB");
        savedUser = CurrentUserID;
        CurrentUserID = 7;
        savedModal = orv::controls::SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        orv::controls::SetModalRunner(savedModal);
        CurrentUserID = savedUser;
        headers.close();
        ReportScreensFixture::TearDown();
    }

    // A header of the user: "ACME " and the claim's file number as a merge field.
    void addHeader(int user, const QByteArray &rtf)
    {
        headers.append();
        headers.fieldByName(QStringLiteral("UserID"))->setAsInteger(user);
        headers.fieldByName(QStringLiteral("Contents"))->setAsBytes(rtf);
        headers.post();
    }
    static QByteArray headerWithField()
    {
        RichDocument doc;
        doc.setPage(CustomHeaderPage());
        QTextCursor cursor(doc.body());
        cursor.insertText(QStringLiteral("ACME "));
        RichDocument::insertMergeField(cursor, QStringLiteral("FileNumber"), RichDocument::placeholderText(QStringLiteral("Our File Number")));
        return WriteRtf(doc);
    }
    int rowsOf(int user)
    {
        headers.refresh();
        int n = 0;
        for (headers.first(); !headers.eof(); headers.next())
            n += headers.fieldByName(QStringLiteral("UserID"))->asInteger() == user;
        return n;
    }
    QByteArray contentsOf(int user)
    {
        headers.refresh();
        EXPECT_TRUE(headers.findKey({user}));
        return headers.fieldByName(QStringLiteral("Contents"))->asBytes();
    }
    // Prints one letter page whose body runs `body`; the page's dump.
    static QString printLetter(const std::function<void(ReportCanvas &)> &body, int pages = 1)
    {
        ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        report.setMargins(0.5, 0.5, 0.5, 0.5);
        report.onPrint = [&](ReportCanvas &r) {
            for (int i = 0; i < pages; ++i) {
                if (i)
                    r.newPage();
                body(r);
            }
        };
        report.execute();
        return orv::report::textDump(report.pageStore());
    }
    // The x of the first text command that holds `text`.
    static double textX(const QString &dump, const QString &text)
    {
        const QRegularExpression line(QStringLiteral("text L ([0-9.]+) ([0-9.]+) \"[^\"]*") + QRegularExpression::escape(text));
        const QRegularExpressionMatch m = line.match(dump);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

// A user without a header gets an empty one, also in print mode: the printed header is
// empty and the top margin still grows by the header's 1.02 in and 0.05 in.
TEST_F(CustomHeader, AUserWithoutARowGetsAnEmptyOneAlsoInPrintMode)
{
    addHeader(3, headerWithField()); // another user's
    double top = 0;
    printLetter([&](ReportCanvas &r) {
        TForm_Header form(nullptr, true);
        top = form.PrintOnReport(r);
    });
    EXPECT_NEAR(top, 0.5 + kHeaderHeight + 0.05, 1e-9);
    EXPECT_EQ(rowsOf(7), 1);
    EXPECT_EQ(rowsOf(3), 1);
    EXPECT_TRUE(plainText(contentsOf(7)).isEmpty());

    TForm_Header editor(nullptr, false);
    EXPECT_EQ(editor.document().page(), CustomHeaderPage());
    EXPECT_EQ(rowsOf(7), 1); // the row made in print mode is the user's header now
}

// On a letter page the 7.25 in header starts 0.625 in from the left edge, 0.02 in below
// the top margin; its merge fields print the claim's values in black while the stored
// header keeps its fields.
TEST_F(CustomHeader, PrintsMergedOnALetterPageAndKeepsItsFields)
{
    addHeader(7, headerWithField());
    const QByteArray stored = contentsOf(7);
    const QString dump = printLetter([](ReportCanvas &r) { TForm_Header(nullptr, true).PrintOnReport(r); });
    const double x = textX(dump, QStringLiteral("ACME"));
    EXPECT_GE(x, 0.625) << dump.toStdString();
    EXPECT_LT(x, 0.7);
    EXPECT_TRUE(dump.contains(QStringLiteral("F-100"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("[[Our File Number]]")));
    EXPECT_EQ(plainText(contentsOf(7)), plainText(stored));
    EXPECT_TRUE(plainText(contentsOf(7)).contains(QStringLiteral("[[Our File Number]]")));
}

// The editor closes while the header fits its page; a second page may only hold empty
// paragraphs.
TEST_F(CustomHeader, ClosesOnlyWhileTheHeaderFitsOneInch)
{
    THeaderEditorDialog dialog;
    TForm_Header *form = dialog.Form;
    messages->clear(); // the help topic table is not in this data root
    RichDocument &doc = form->document();
    QTextCursor cursor(doc.body());
    cursor.insertText(QStringLiteral("Line"));
    EXPECT_TRUE(form->CanClose());
    // Empty paragraphs until the body spills onto a second page.
    while (PageCount(doc) < 2)
        cursor.insertBlock();
    EXPECT_TRUE(form->CanClose());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    // Text on the second page: refused with the notice, and the dialog stays open.
    cursor.insertText(QStringLiteral("Too tall"));
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Please note that your header can only be one inch tall.")));
    EXPECT_EQ(form->NoticeLabel->text(), messages->texts().last());
    // Mended: the dialog closes.
    cursor.select(QTextCursor::Document);
    cursor.insertText(QStringLiteral("Short"));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // Print mode closes whatever the size.
    EXPECT_TRUE(TForm_Header(nullptr, true).CanClose());
}

// A stored header that cannot be read prints as an empty header (the space still taken),
// is shown read-only and is never written over.
TEST_F(CustomHeader, ADamagedHeaderPrintsEmptyAndIsKept)
{
    const QByteArray damaged("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ACME");
    addHeader(7, damaged);
    double top = 0;
    printLetter([&](ReportCanvas &r) { top = TForm_Header(nullptr, true).PrintOnReport(r); });
    EXPECT_NEAR(top, 0.5 + kHeaderHeight + 0.05, 1e-9);
    {
        TForm_Header editor(nullptr, false);
        EXPECT_TRUE(editor.unreadable());
        EXPECT_TRUE(editor.DBWP1->isReadOnly());
        editor.document().setModified(true);
    }
    EXPECT_EQ(contentsOf(7), damaged);
}

TEST_F(CustomHeader, DeleteTemplateLeavesTheUserAnEmptyHeader)
{
    addHeader(7, headerWithField());
    {
        TForm_Header form(nullptr, false);
        EXPECT_FALSE(form.document().body()->toPlainText().isEmpty());
        form.DeleteTemplateClick();
        EXPECT_TRUE(form.document().body()->toPlainText().isEmpty());
    }
    EXPECT_EQ(rowsOf(7), 1);
    EXPECT_TRUE(plainText(contentsOf(7)).isEmpty());
}

TEST_F(CustomHeader, EditsAreStoredWhenTheEditorCloses)
{
    {
        TForm_Header form(nullptr, false);
        QTextCursor cursor(form.document().body());
        cursor.insertText(QStringLiteral("Adjusters Inc."));
        form.document().setModified(true);
    }
    EXPECT_EQ(plainText(contentsOf(7)), QStringLiteral("Adjusters Inc."));
}

// The estimate page header with "Header-Choice" 1 prints the user's header through the
// registered printer; the header is drawn once per run, so a header changed during a run
// shows in the next run only.
TEST_F(CustomHeader, TheEstimatePageHeaderPrintsTheUsersHeaderOncePerRun)
{
    RegisterCustomHeader();
    ASSERT_TRUE(PreferenceServicesRegistry().customHeaderEditor);
    WriteUserPrefString(QStringLiteral("Header-Choice"), QStringLiteral("1"));
    addHeader(7, headerWithField());
    double top = 0;
    const auto page = [&](ReportCanvas &r) {
        r.setMargins(0.5, 0.5, 0.5, 0.5); // as the estimate's page header sets them
        PrintEstimatePageHeader(r);
        top = r.topMargin();
        // The stored header changes during the run.
        headers.refresh();
        headers.findKey({7});
        headers.edit();
        RichDocument other;
        QTextCursor(other.body()).insertText(QStringLiteral("Changed"));
        headers.fieldByName(QStringLiteral("Contents"))->setAsBytes(WriteRtf(other));
        headers.post();
    };
    const QString first = printLetter(page, 3);
    EXPECT_NEAR(top, 0.5 + kHeaderHeight + 0.05, 1e-9);
    EXPECT_EQ(first.count(QStringLiteral("ACME")), 3) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Changed")));
    const QString second = printLetter(page, 1);
    EXPECT_TRUE(second.contains(QStringLiteral("Changed")));
    PreferenceServicesRegistry().customHeaderEditor = nullptr;
    CustomPageHeaderPrinter() = nullptr;
}

// The preferences' button opens the editor modally.
TEST_F(CustomHeader, ThePreferencesButtonOpensTheEditor)
{
    RegisterCustomHeader();
    QString shown;
    orv::controls::SetModalRunner([&](QDialog &d) {
        shown = d.windowTitle();
        EXPECT_NE(d.findChild<TForm_Header *>(QStringLiteral("Form_Header")), nullptr);
        return int(QDialog::Rejected);
    });
    PreferenceServicesRegistry().customHeaderEditor(nullptr, 0);
    EXPECT_EQ(shown, QStringLiteral("Estimate Pages Custom Header Template"));
    EXPECT_EQ(rowsOf(7), 1);
    PreferenceServicesRegistry().customHeaderEditor = nullptr;
    CustomPageHeaderPrinter() = nullptr;
}

} // namespace
