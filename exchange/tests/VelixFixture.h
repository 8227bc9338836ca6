/*
 * Sets up the ground that the import and export tests of the dialog share. VelixTest extends the
 * pricing fixture with location factors, two claim rows and a filtered list that is reached
 * through FolderTable. Import tests write a document, run the dialog once on it, and look at the
 * claim table and the inbox folder. A derived class that overrides SetUp or TearDown has to call
 * the versions here.
 */
#pragma once
// A data root with the building cost database "ORVANE Commercial/Residential" (GMT
// "Standard", the default of GMTNames.ini), its location factors, one claim in a drawer
// shown through a filtered claim list, and an assignment document to import.
#include "exchange/VelixDlg.h"
#include "foundation/Schemas.h"
#include "pricing/tests/PricingFixture.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv::test {

// A complete assignment of the network; tests change it by replacing texts.
inline QByteArray sampleAssignment()
{
    // A raw string keeps the text as it stands, so a test that replaces part of it must match the
    // exact spelling, line breaks and indentation included. The LOSS address has no COUNTRY,
    // unlike the insured's.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<VELIXDATA>
  <ASSIGNMENTID>ASG-7781</ASSIGNMENTID>
  <ASSIGNMENT>
    <INSURED>
      <CONTACT><FIRSTNAME>Maria</FIRSTNAME><MIDDLENAME>Louise</MIDDLENAME><LASTNAME>Okafor</LASTNAME>
        <WORKPHONE>(555)201-3344</WORKPHONE><HOMEPHONE>(555)201-9988</HOMEPHONE></CONTACT>
      <ADDRESS><LINE1>12 Birch Lane</LINE1><CITY>Dover</CITY><STATE>DE</STATE><ZIP>19901</ZIP><COUNTRY>Kent</COUNTRY></ADDRESS>
      <COMPANYNAME>Okafor Bakery</COMPANYNAME>
    </INSURED>
    <LOSS>
      <ADDRESS><LINE1>40 Mill Road</LINE1><CITY>Dover</CITY><STATE>DE</STATE><ZIP>19904</ZIP></ADDRESS>
      <LOSSDATE>03/14/2024</LOSSDATE><LOSSTYPE>Wind</LOSSTYPE><DESCRIPTION>Roof damage &amp; water</DESCRIPTION>
      <COMMENTS>Tarp in place</COMMENTS>
    </LOSS>
    <CARRIER>
      <CARRIERID>C-55</CARRIERID><COMPANYNAME>Harbor Mutual</COMPANYNAME><DIVISION>East</DIVISION>
      <POLICYNUMBER>HP-1002</POLICYNUMBER><CLAIMNUMBER>A123</CLAIMNUMBER><FILENUMBER>77</FILENUMBER>
      <DEDUCTIBLE>500</DEDUCTIBLE>
      <CLAIMHANDLER><CONTACT><FIRSTNAME>Sam</FIRSTNAME><MIDDLENAME>Theo</MIDDLENAME><LASTNAME>Reyes</LASTNAME></CONTACT></CLAIMHANDLER>
    </CARRIER>
    <CONTRACTOR>
      <CONTRACTORID>K-9</CONTRACTORID><COMPANYNAME>Quick Fix Builders</COMPANYNAME><FILENUMBER>QF-31</FILENUMBER>
      <CONTACT><WORKPHONE>(555)400-1000</WORKPHONE><FAXNUMBER>(555)400-1001</FAXNUMBER><EMAIL>office@qfb.example</EMAIL></CONTACT>
    </CONTRACTOR>
  </ASSIGNMENT>
  <ESTIMATE>
    <GENERAL><ESTIMATEID>EST-42</ESTIMATEID></GENERAL>
    <STATUS><TYPE>Assigned</TYPE><DESCRIPTION>First status</DESCRIPTION></STATUS>
    <STATUS><TYPE>Contacted</TYPE><DESCRIPTION>Second status</DESCRIPTION></STATUS>
  </ESTIMATE>
</VELIXDATA>
)";
}

class VelixTest : public PricingTest {
protected:
    // Owned here, while FolderTable holds a bare pointer to it between SetUp and TearDown.
    std::unique_ptr<orv::db::Table> claims;
    QString gmtDir;

    // The base class provides root, so its call stands first. The claim rows are written through a
    // separate table object, which is gone before the list is opened.
    void SetUp() override
    {
        PricingTest::SetUp();
        gmtDir = QDir(root).filePath(QStringLiteral("db.1/gmt.0"));
        setDefaultGmt(QStringLiteral("Orvane Commercial/Residential"), QStringLiteral("Standard"));
        {
            TableRows factors(gmtDir, "LOCFACS.DB");
            // Zip holds three digits, 199, the start of the 19901 and 19904 used in the sample
            // addresses.
            factors.add({{"State", "Delaware"}, {"City", "Dover"}, {"StateAbb", "DE"}, {"Material", 1.04},
                         {"Labor", 0.955}, {"Equipment", 1.0}, {"Zip", "199"}});
        }
        QDir().mkpath(ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/1.KVD/C1.KVW"));
        {
            orv::db::Table t(root, QStringLiteral("Claims.db"));
            t.open();
            appendRow(t, {{"ClaimId", 1}, {"BoxID", 1}, {"ClaimNumber", "F-1"}, {"Claimdir", "KVWUSER/1.KVD"},
                          {"ClaimSubdir", "C1.KVW"}});
            appendRow(t, {{"ClaimId", 2}, {"BoxID", 1}, {"ClaimNumber", "F-2"}, {"Claimdir", "KVWUSER/1.KVD"},
                          {"ClaimSubdir", "C2.KVW"}});
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        // Rows with another BoxID, such as the Inbox at -200, are hidden from this list but remain
        // in the file.
        claims->setFilter(QStringLiteral("(BoxID = 1)"));
        claims->setFiltered(true);
        // The list starts on the second claim, so a test that works on claim 1 must move there
        // first.
        claims->locate(QStringLiteral("ClaimID"), {2});
        FolderTable = claims.get();
    }

    // Clears the global pointer first, lets the base class clean up, and frees the table last.
    // Freeing it earlier would leave FolderTable pointing at a destroyed object.
    void TearDown() override
    {
        FolderTable = nullptr;
        PricingTest::TearDown();
        claims.reset();
    }

    // A five-digit location table beside the three-digit one.
    void addFiveDigitFactors(FieldValues row)
    {
        // The new table takes the layout of the three-digit one, so a row uses the same field
        // names. Call this after SetUp, which sets gmtDir.
        const TableSchema *s = findSchema(SchemaGroup::Gmt, QStringLiteral("LOCFACS.DB"));
        orv::db::createTable(gmtDir, QStringLiteral("locfacs5.db"), currentLayout(SchemaGroup::Gmt, *s));
        orv::db::Table t(gmtDir, QStringLiteral("locfacs5.db"));
        t.open();
        appendRow(t, row);
    }

    // Two documents in one test need different names if both are to be kept.
    QString writeAssignment(const QByteArray &xml, const QString &name = QStringLiteral("assignment.xml"))
    {
        const QString path = dir.file(name);
        writeFile(path, xml);
        return path;
    }

    // Runs the dialog in import mode on `path`: presses OK once and reports the status
    // line and whether the dialog accepted.
    struct Outcome {
        QString status, detail;
        bool accepted = false;
    };
    Outcome import(const QString &path)
    {
        TVelixDlg dlg(nullptr);
        dlg.ImportMode = true;
        dlg.show();
        dlg.Edit1->setText(path);
        dlg.OKBtn->click();
        return {dlg.Label2->text(), dlg.Label5->text(), dlg.result() == QDialog::Accepted};
    }

    // The claim folders of the data root's inbox.
    QStringList inboxFolders() const
    {
        return QDir(ResolvePath(root, QStringLiteral("inbox"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The claims of the Inbox, by their claim table rows.
    int inboxClaimCount() const
    {
        // Opens its own table without a filter, as claims would hide the rows counted here.
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (t.first(); !t.eof(); t.next())
            n += t.fieldByName(QStringLiteral("BoxID"))->asInteger() == -200;
        return n;
    }
};

} // namespace orv::test
