/*
 * Builds the report tables in the base fixture's root and folder directories, keeps three of them
 * open as members, and gives tests short ways to write and read rows. SetUp runs the base fixture
 * first, creates the tables and then opens them. Test bodies store reports with addReport, run the
 * code under test, and compare results through reportField and plainText. That code works on the
 * same tables through its own table objects, so stored rows are refreshed before they are looked
 * at.
 */
#pragma once
// A data root with the report-field catalogue, the template tables and a claim whose folder
// holds REPORT.DB; the claim is current in FolderTable.

#include "foundation/DataRoot.h"
#include "foundation/TemplateTables.h"
#include "platform/db/Field.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/Rtf.h"
#include "reports/ReportFieldCatalogue.h"
#include "reports/tests/ReportFieldFixture.h"

#include <QTextCursor>
#include <QTextDocument>

namespace orv::test {

class ReportScreensFixture : public ReportFieldFixture {
protected:
    orv::db::Table reports, groups, templates;

    void SetUp() override
    {
        ReportFieldFixture::SetUp();
        makeClaimTable(root, "RPTFIELD.DB", SchemaGroup::Root);
        makeClaimTable(root, "RFGROUPS.DB", SchemaGroup::Root);
        FillReportFieldCatalogue(root);
        makeClaimTable(root, "RPTTMPGR.DB", SchemaGroup::Root);
        makeClaimTable(root, "RPTTMPL2.DB", SchemaGroup::Root);
        makeClaimTable(folder, "REPORT.DB");
        // The claim's lock journal.
        orv::db::createTable(folder, QStringLiteral("suplocks.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Empty, QStringLiteral("suplocks.db"))));
        FolderTable = &claims;
        open(reports, folder, "REPORT.DB");
        open(groups, root, "RPTTMPGR.DB");
        open(templates, root, "RPTTMPL2.DB");
        // No index is given, so the table assigns it and the append order matters:
        // ReportTemplatesTest expects "User Templates" to come out as kUserTemplatesGroup.
        for (auto [name, allowDelete, orvaneOnly] : {std::tuple{"Ungrouped Templates", true, false},
                                                     std::tuple{"User Templates", false, false},
                                                     std::tuple{"Standard Templates", false, true}})
            appendRow(groups, {{"Group Name", name}, {"Allow Delete", allowDelete}, {"Orvane Only", orvaneOnly}});
    }

    // The tables close and FolderTable is cleared before the base cleans up, so no global pointer
    // into this fixture outlives it.
    void TearDown() override
    {
        reports.close();
        groups.close();
        templates.close();
        FolderTable = nullptr;
        ReportFieldFixture::TearDown();
    }

    static void open(orv::db::Table &t, const QString &folder, const char *name)
    {
        t.setDatabaseName(folder);
        t.setTableName(QLatin1String(name));
        t.open();
    }

    // A report document: text, a merge field and more text.
    static QByteArray letter(const QString &fieldCode = QStringLiteral("FileNumber"), const QString &fieldName = QStringLiteral("Our File Number"))
    {
        // With the default arguments the body reads "File [[Our File Number]] closed."; merged
        // with the fixture's claim it reads "File F-100 closed."
        orv::richtext::RichDocument doc;
        QTextCursor cursor(doc.body());
        cursor.insertText(QStringLiteral("File "));
        orv::richtext::RichDocument::insertMergeField(cursor, fieldCode, orv::richtext::RichDocument::placeholderText(fieldName));
        cursor.insertText(QStringLiteral(" closed."));
        return orv::richtext::WriteRtf(doc);
    }

    // Page sizes are in inches: Tm 1.75 is 2520 twips. The pairs in more are applied last, so a
    // test can override any default.
    void addReport(int id, const QByteArray &rtf, std::initializer_list<std::pair<const char *, QVariant>> more = {})
    {
        reports.append();
        reports.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
        reports.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Report %1").arg(id));
        reports.fieldByName(QStringLiteral("Report"))->setAsBytes(rtf);
        reports.fieldByName(QStringLiteral("New Report"))->setAsBoolean(false);
        for (auto [f, v] : {std::pair{"Pw", 8.5}, std::pair{"Ph", 11.0}, std::pair{"Lm", 1.0}, std::pair{"Rm", 1.0},
                            std::pair{"Tm", 1.75}, std::pair{"Bm", 1.0}})
            reports.fieldByName(QLatin1String(f))->setAsFloat(v);
        for (const auto &[name, value] : more)
            reports.fieldByName(QLatin1String(name))->setValue(value);
        reports.post();
    }

    // A missing id fails the test without stopping it. The row found stays current, and callers
    // may read further fields from it.
    QByteArray reportField(int id, const char *field)
    {
        reports.refresh();
        EXPECT_TRUE(reports.findKey({id}));
        return reports.fieldByName(QLatin1String(field))->asBytes();
    }

    // Lets reports be compared by what they say, since RTF bytes can differ after a rewrite.
    static QString plainText(const QByteArray &rtf)
    {
        orv::richtext::RichDocument doc;
        orv::richtext::ReadRtf(rtf, doc);
        return doc.body()->toPlainText();
    }
};

} // namespace orv::test
