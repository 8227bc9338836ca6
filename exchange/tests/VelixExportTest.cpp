/*
 * Runs the dialog in export mode against a claim built on disk and checks the package it leaves:
 * XML document, zip, style files, pictures and status text. The fixture fills the claim, phone
 * book, estimate, areas and line items; a test may then alter a few rows, press OK through
 * exportPackage and read the result back by XPath. The rows are chosen so that their figures
 * agree, and the expected texts depend on them. The first test also needs the programs xmllint and
 * unzip.
 */
#include "exchange/tests/VelixFixture.h"
#include "foundation/MessageRoutines.h"

#include "appcore/NewDocumentRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/XmlPackageFiles.h"

#include <QProcess>

namespace {

using orv::test::VelixTest;

// The tree of an exported package, element by element in the order written.
const char kPackageSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:complexType name="contact"><xs:sequence>
    <xs:element name="FIRSTNAME" type="xs:string"/><xs:element name="MIDDLENAME" type="xs:string"/>
    <xs:element name="LASTNAME" type="xs:string"/>
    <xs:element name="WORKPHONE" type="xs:string" minOccurs="0"/><xs:element name="HOMEPHONE" type="xs:string" minOccurs="0"/>
  </xs:sequence></xs:complexType>
  <xs:complexType name="address"><xs:sequence>
    <xs:element name="LINE1" type="xs:string"/><xs:element name="CITY" type="xs:string"/>
    <xs:element name="STATE" type="xs:string"/><xs:element name="ZIP" type="xs:string"/>
    <xs:element name="COUNTRY" type="xs:string"/>
  </xs:sequence></xs:complexType>
  <xs:complexType name="measurement"><xs:sequence>
    <xs:element name="MEASUREMENT" type="xs:string"/>
    <xs:element name="UNITDESCRIPTION" type="xs:string" minOccurs="0"/>
    <xs:element name="DESCRIPTION" type="xs:string"/>
    <xs:element name="COMMENT" type="xs:string" minOccurs="0"/>
  </xs:sequence></xs:complexType>
  <xs:complexType name="missingWall"><xs:sequence>
    <xs:element name="NUMBER" type="xs:string"/><xs:element name="DESCRIPTION" type="xs:string"/>
    <xs:element name="ROOMMEASUREMENT" type="measurement" maxOccurs="unbounded"/>
  </xs:sequence></xs:complexType>
  <xs:simpleType name="amount"><xs:restriction base="xs:string"><xs:pattern value="-?[0-9]+(\.[0-9]+)?"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="yesNo"><xs:restriction base="xs:string"><xs:enumeration value="Y"/><xs:enumeration value="N"/></xs:restriction></xs:simpleType>
  <xs:element name="VELIXDATA"><xs:complexType><xs:sequence>
    <xs:element name="ASSIGNMENTID" type="xs:string"/>
    <xs:element name="ASSIGNMENT"><xs:complexType><xs:sequence>
      <xs:element name="INSURED"><xs:complexType><xs:sequence>
        <xs:element name="CONTACT" type="contact"/><xs:element name="ADDRESS" type="address"/>
        <xs:element name="COMPANYNAME" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="LOSS"><xs:complexType><xs:sequence>
        <xs:element name="ADDRESS" type="address"/><xs:element name="LOSSDATE" type="xs:string"/>
        <xs:element name="LOSSTYPE" type="xs:string"/><xs:element name="DESCRIPTION" type="xs:string"/>
        <xs:element name="COMMENTS" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="CARRIER"><xs:complexType><xs:sequence>
        <xs:element name="CARRIERID" type="xs:string"/><xs:element name="COMPANYNAME" type="xs:string"/>
        <xs:element name="DIVISION" type="xs:string"/><xs:element name="OFFICENAME" type="xs:string"/>
        <xs:element name="POLICYNUMBER" type="xs:string"/><xs:element name="CLAIMNUMBER" type="xs:string"/>
        <xs:element name="DEDUCTIBLE" type="xs:string"/><xs:element name="FILENUMBER" type="xs:string"/>
        <xs:element name="CLAIMHANDLER"><xs:complexType><xs:sequence><xs:element name="CONTACT" type="contact"/></xs:sequence></xs:complexType></xs:element>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="CONTRACTOR"><xs:complexType><xs:sequence>
        <xs:element name="CONTRACTORID" type="xs:string"/><xs:element name="COMPANYNAME" type="xs:string"/>
        <xs:element name="FILENUMBER" type="xs:string"/><xs:element name="CONTACT" type="contact"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="STATUS" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="TYPE" type="xs:string"/><xs:element name="DESCRIPTION" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:sequence></xs:complexType></xs:element>
    <xs:element name="ESTIMATE"><xs:complexType><xs:sequence>
      <xs:element name="GENERAL"><xs:complexType><xs:sequence>
        <xs:element name="ESTIMATEID" type="xs:string"/><xs:element name="REVISIONNUMBER" type="xs:string"/>
        <xs:element name="INSUREDNAME" type="xs:string"/><xs:element name="INSUREDADDR1" type="xs:string"/>
        <xs:element name="INSUREDADDR2" type="xs:string"/><xs:element name="INSUREDHOMEPHONE" type="xs:string"/>
        <xs:element name="INSUREDWORKPHONE" type="xs:string"/><xs:element name="PROPADDR1" type="xs:string"/>
        <xs:element name="PROPADDR2" type="xs:string"/><xs:element name="CLAIMNUMBER" type="xs:string"/>
        <xs:element name="POLICYNUMBER" type="xs:string"/><xs:element name="DEDUCTIBLE" type="xs:string"/>
        <xs:element name="LOSSDATE" type="xs:string"/><xs:element name="ASSIGNMENTRECEIVEDDATE" type="xs:string"/>
        <xs:element name="FIRSTINSPECTIONDATE" type="xs:string"/><xs:element name="FINALESTIMATEDATE" type="xs:string"/>
        <xs:element name="FINISHDATE" type="xs:string"/><xs:element name="PRICELISTUSED" type="xs:string"/>
        <xs:element name="ESTIMATORNAME" type="xs:string"/><xs:element name="OVERHEADPERCENT" type="xs:string"/>
        <xs:element name="PROFITPERCENT" type="xs:string"/><xs:element name="SALESTAXMATERIALPERCENT" type="xs:string"/>
        <xs:element name="SALESTAXEQUIPMENTPERCENT" type="xs:string"/><xs:element name="SALESTAXLABORPERCENT" type="xs:string"/>
        <xs:element name="COMMENTS" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="ROOM" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="ROOMINFO"><xs:complexType><xs:sequence>
          <xs:element name="NUMBER" type="xs:string"/><xs:element name="DESCRIPTION" type="xs:string"/>
          <xs:element name="ROOMMEASUREMENT" type="measurement" minOccurs="0" maxOccurs="unbounded"/>
        </xs:sequence></xs:complexType></xs:element>
        <xs:choice minOccurs="0" maxOccurs="unbounded">
          <xs:element name="SUBROOMINFO"><xs:complexType><xs:sequence>
            <xs:element name="NUMBER" type="xs:string"/><xs:element name="DESCRIPTION" type="xs:string"/>
            <xs:element name="COMMENT" type="xs:string"/>
            <xs:element name="ROOMMEASUREMENT" type="measurement" maxOccurs="unbounded"/>
            <xs:element name="MISSINGWALLINFO" type="missingWall" minOccurs="0"/>
          </xs:sequence></xs:complexType></xs:element>
          <xs:element name="MISSINGWALLINFO" type="missingWall"/>
        </xs:choice>
        <xs:element name="ROOMDETAIL" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:sequence>
          <xs:element name="DIVISIONCODE" type="xs:string"/><xs:element name="ITEMCODE" type="xs:string"/>
          <xs:element name="ACTIONCODE" type="xs:string"/><xs:element name="UNITMEASUREMENT" type="xs:string"/>
          <xs:element name="DESCRIPTION" type="xs:string"/><xs:element name="QUANTITY" type="amount"/>
          <xs:element name="UNITAMOUNT" type="amount"/><xs:element name="DEPRECIATION" type="amount"/>
          <xs:element name="MISCAMOUNT" type="amount"/><xs:element name="TOTALAMOUNT" type="amount"/>
          <xs:element name="MATERIALTAXABLE" type="yesNo"/><xs:element name="EQUIPMENTTAXABLE" type="yesNo"/>
          <xs:element name="LABORTAXABLE" type="yesNo"/><xs:element name="ALLOWOP" type="yesNo"/>
          <xs:element name="UNITMATERIALAMOUNT" type="amount"/><xs:element name="UNITEQUIPMENTAMOUNT" type="amount"/>
          <xs:element name="UNITMANHOURS" type="amount"/><xs:element name="LABORRATE" type="amount"/>
          <xs:element name="LABORBURDEN" type="amount"/><xs:element name="LABORFRINGE" type="amount"/>
          <xs:element name="COMMENTS" type="xs:string"/>
        </xs:sequence></xs:complexType></xs:element>
        <xs:element name="ROOMTOTALS"><xs:complexType><xs:sequence>
          <xs:element name="DESCRIPTION" type="xs:string"/><xs:element name="AMOUNT" type="amount"/>
          <xs:element name="PERCENT" type="amount"/>
        </xs:sequence></xs:complexType></xs:element>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="SUMMARY" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="TYPE" type="xs:string" fixed="EST_TOTALS"/><xs:element name="DESCRIPTION" type="xs:string"/>
        <xs:element name="AMOUNT" type="amount"/>
      </xs:sequence></xs:complexType></xs:element>
      <xs:element name="PHOTO" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="FILETYPE" type="xs:string" fixed="JPEG"/><xs:element name="CAPTION" type="xs:string"/>
        <xs:element name="DESCRIPTION" type="xs:string"/><xs:element name="FILENAME" type="xs:string"/>
        <xs:element name="ROOMNUMBER" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:sequence></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)";

// Result of one external program. An exit code of -1 stands for a run that did not end normally,
// so it fails a comparison with 0 just as a reported error does.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends or the patient wait runs out. A program that cannot be started
// also makes waitForFinished return false, so both cases give the default ToolRun with -1 and no
// output.
ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    // xmllint reports validation errors on standard error; merging the channels puts them into
    // output, where the failing assertion can print them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(orv::test::kPatientWaitMs))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Builds one exportable claim on claim 1 of the base fixture. Estimate 7 is named by the areas,
// line items and trades, and an area's UniqueTransaction is named by Area in the sections and line
// items, so these keys must change together.
class VelixExportTest : public VelixTest {
protected:
    QString xmlDir;

    // The base class must run first, since it provides root and the claims list. The claim folder
    // is filled before its phone book is edited, and addAreas comes last because its rows refer to
    // the estimate opened here.
    void SetUp() override
    {
        VelixTest::SetUp();
        WriteXmlPackageFiles(root);
        xmlDir = ResolvePath(root, QStringLiteral("XML"));
        claimDir = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/1.KVD/C1.KVW");
        // This copy has to precede phoneBookRole, which opens LocalPB.db in the claim folder
        // without creating it.
        orv::test::copyFolder(ResolvePath(root, QStringLiteral("Empty")), claimDir);
        // Files named estimate.* that came with the copy are removed, so nothing of them mixes
        // with the estimate opened below.
        for (const QString &f : QDir(claimDir).entryList({QStringLiteral("estimate.*")}, QDir::Files))
            QFile::remove(QDir(claimDir).filePath(f));
        // The base fixture leaves the list on claim 2, while claimDir belongs to claim 1. Without
        // this move the edit below would change the wrong row.
        claims->locate(QStringLiteral("ClaimID"), {1});
        // The claim number is split at the hyphen on export: A123-77 becomes CLAIMNUMBER A123 and
        // FILENUMBER 77. The ampersand in the description needs escaping in the XML. The two zip
        // codes differ, so a mix-up of insured and loss address would show.
        orv::test::editRow(*claims, {{"ClaimNumber", "A123-77"},
                                     {"AssignmentID", "ASG-1"},
                                     {"Primary Ins First Name", "Maria"},
                                     {"Primary Ins Initial", "L"},
                                     {"Primary Ins Last Name", "Okafor"},
                                     {"Primary Ins City", "Dover"},
                                     {"Primary Ins State", "DE"},
                                     {"Primary Ins Zip", "19901"},
                                     {"LStreet", "40 Mill Road"},
                                     {"LCity", "Dover"},
                                     {"LState", "DE"},
                                     {"LZip", "19904"},
                                     {"DateOfLoss", QDate(2024, 3, 14)},
                                     {"PolicyNumber", "HP-1002"},
                                     {"UsersClaimName", "QF-31"},
                                     {"CDescription", "Roof & water"}});
        phoneBookRole("Carrier", {{"ContactID", "C-55"}, {"Company", "Harbor Mutual"}, {"Branch", "East"}});
        phoneBookRole("Contractor", {{"ContactID", "K-9"}, {"Company", "Quick Fix"}, {"First Name", "Lee"}, {"Last Name", "Ng"}});
        // Key 7 is the EstimateID used in addAreas. RCV 1000 is the sum of the three line items
        // there, 330 + 70 + 600, and the deductible of 250 leaves the 750 that SummaryRows expects
        // first.
        openEstimate({{"UniqueTransaction", 7},
                      {"EstimateType", 2},
                      {"OrigEstType", 2},
                      {"VelixID", "EST-42"},
                      {"DatabaseName", "ORVANE Commercial/Residential"},
                      {"GMTName", "Standard"},
                      {"RCV", 1000.0},
                      {"UserDeductible", 250.0},
                      {"ORDeductible", true}});
        addAreas();
    }

    // Finds the first phone book row whose boolean field named by role is set, and edits the given
    // fields in it. The flag is itself a field, so a caller can switch it off. FAIL ends just this
    // function; when SetUp is the caller, GoogleTest then skips the test body.
    void phoneBookRole(const char *role, orv::test::FieldValues values)
    {
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        for (book.first(); !book.eof(); book.next())
            if (book.fieldByName(QLatin1String(role))->asBoolean()) {
                orv::test::editRow(book, values);
                return;
            }
        FAIL() << "no " << role << " row";
    }

    // Writes a kitchen below a floor group, a roof on its own and one area of another estimate.
    // Level 2 places the kitchen under the level 1 group before it.
    void addAreas()
    {
        EnsureEstimateTables(claimDir);
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        areas.open();
        // A group gives no ROOM element of its own; its description becomes the prefix in "First
        // Floor : Kitchen".
        orv::test::appendRow(areas, {{"UniqueTransaction", 1}, {"EstimateID", 7}, {"OrderID", 1}, {"Level", 1}, {"IsGroup", true},
                                     {"Description", "First Floor"}});
        // The figures follow from a room of 12 by 10 by 8 feet: floor 12 x 10 = 120, perimeter 2 x
        // (12 + 10) = 44, walls 44 x 8 = 352.
        orv::test::appendRow(areas, {{"UniqueTransaction", 2}, {"EstimateID", 7}, {"OrderID", 2}, {"Level", 2},
                                     {"Description", "Kitchen"}, {"FloorSQFT", 120.0}, {"WallSQFT", 352.0},
                                     {"LowerPerimeter", 44.0}, {"UpperPerimeter", 44.0}, {"CeilingSQFT", 120.0}});
        // With 10 percent waste, 20.5 squares become 20.5 x 1.1 = 22.55, the figure the export
        // prints and the shingles item uses as its quantity.
        orv::test::appendRow(areas, {{"UniqueTransaction", 3}, {"EstimateID", 7}, {"OrderID", 3}, {"Level", 1}, {"IsRoof", true},
                                     {"Description", "Main Roof"}, {"RoofingSquares", 20.5}, {"RoofingWaste", 10.0}});
        // Belongs to estimate 99 and must not reach the package; a test asks for ROOM[3] and
        // expects nothing.
        orv::test::appendRow(areas, {{"UniqueTransaction", 4}, {"EstimateID", 99}, {"OrderID", 4}, {"Level", 1},
                                     {"Description", "Other estimate"}});
        orv::db::Table roofs(claimDir, QStringLiteral("Roofs.db"));
        roofs.open();
        orv::test::appendRow(roofs, {{"Sequence", 1}, {"OrderID", 1}, {"Area", 2}, {"SectionType", 100}, {"Description", "Kitchen"},
                                     {"M1", 12.0}, {"M2", 10.0}, {"M3", 8.0}});
        // M1 is the number of doors here, not a side: the export shows the row as "Door (2)".
        orv::test::appendRow(roofs, {{"Sequence", 2}, {"OrderID", 2}, {"Area", 2}, {"SectionType", 104}, {"Description", "Door"},
                                     {"M1", 2.0}, {"M2", 3.0}, {"M3", 6.67}});
        // This section becomes a SUBROOMINFO inside the kitchen. M4 returns as the 2.5 in the
        // first measurement of the MISSINGWALLINFO nested in it.
        orv::test::appendRow(roofs, {{"Sequence", 3}, {"OrderID", 3}, {"Area", 2}, {"SectionType", 102}, {"Description", "Pantry"},
                                     {"M1", 2.0}, {"M2", 4.0}, {"M3", 8.0}, {"M4", 2.5}, {"M5", 6.67}});
        // 30.5 by 20 feet is 610 square feet, or 6.1 squares of 100. The half foot exercises the
        // change to feet and inches, 30' 6.0".
        orv::test::appendRow(roofs, {{"Sequence", 4}, {"OrderID", 4}, {"Area", 3}, {"SectionType", 1}, {"Description", "Front"},
                                     {"M1", 30.5}, {"M2", 20.0}, {"RoofingSquares", 6.1}});
        orv::db::Table items(claimDir, QStringLiteral("Repairs.db"));
        items.open();
        // Walls 75 means 75 percent of the kitchen's 352 square feet, so the quantity is 264, and
        // 264 x 1.25 gives the RCV of 330. UCLabor 1.0 divided by DBUCUMH 0.04 is the expected
        // LABORRATE of 25.00. Trade 1 and SubTrade 2 join into DIVISIONCODE 1.2.
        orv::test::appendRow(items, {{"Estimate", 7}, {"Unique", 1001}, {"Area", 2}, {"OrderPicked", 1}, {"Scope", 2},
                                     {"Name", "Paint walls"}, {"UOM", "SF"}, {"UOMCode", 3}, {"Walls", 75.0}, {"Height", 8.0},
                                     {"Quantity", 264.0}, {"UCTotal", 1.25}, {"RCV", 330.0}, {"Trade", 1}, {"SubTrade", 2},
                                     {"UCLabor", 1.0}, {"DBUCUMH", 0.04}, {"PrintNotes", true}, {"Notes", "Two coats"}});
        // No wall share or height is set, so the description is exported without a part in
        // brackets. Its 70 and the 330 above make the room total of 400.
        orv::test::appendRow(items, {{"Estimate", 7}, {"Unique", 1002}, {"Area", 2}, {"OrderPicked", 2}, {"Scope", 1},
                                     {"Name", "Remove cabinet"}, {"UOM", "EA"}, {"UOMCode", 7}, {"Quantity", 1.0}, {"RCV", 70.0},
                                     {"Trade", 1}, {"SubTrade", 1}});
        orv::test::appendRow(items, {{"Estimate", 7}, {"Unique", 1003}, {"Area", 3}, {"OrderPicked", 1}, {"Scope", 2},
                                     {"Name", "Shingles"}, {"UOM", "SQ"}, {"UOMCode", 7}, {"Quantity", 22.55}, {"RCV", 600.0},
                                     {"Trade", 2}, {"SubTrade", 1}});
        orv::db::Table trades(claimDir, QStringLiteral("Trades.db"));
        trades.open();
        // Takes trade 1, subtrade 2 out of overhead and profit. The paint item matches and gets
        // ALLOWOP N; the cabinet item has the same trade but subtrade 1 and keeps Y, so both keys
        // have to be compared.
        orv::test::appendRow(trades, {{"EstimateID", 7}, {"Trade", 1}, {"Subtrade", 2}, {"IsExcluded", true}});
    }

    // Call this before the export. The two images differ in size, so the exported file can be told
    // apart without comparing pixels.
    void addPhotos()
    {
        EnsureImageTable(claimDir);
        orv::db::Table images(claimDir, QStringLiteral("image.db"));
        images.open();
        // A row with key 0 is expected to be left out, and it must not use up the name pic1.jpg.
        orv::test::appendRow(images, {{"UniqueTransaction", 0}, {"Description", "Draft"},
                                      {"ImageData", orv::test::pngBytes(8, 8, Qt::red)}});
        // The Comment, not the Description, turns up as CAPTION, and its angle brackets have to be
        // escaped on the way.
        orv::test::appendRow(images, {{"UniqueTransaction", 5}, {"Description", "Roof"}, {"Comment", "Hail <marks>"},
                                      {"ImageData", orv::test::pngBytes(16, 12, Qt::blue)}});
    }

    // Hides the Outcome of VelixTest, which has a detail text as well. import() still returns the
    // base's type, so the test that calls both uses auto.
    struct Outcome {
        QString status;
        bool accepted = false;
    };
    // Runs one export as a user would, in a new dialog, so that nothing carries over between calls
    // but files and shared tables. Style 0 gives a package without a style sheet; style 1 adds the
    // css, jpg and xsl files that the first test lists.
    Outcome exportPackage(const QString &name, int style = 0)
    {
        TVelixDlg dlg(nullptr);
        dlg.ImportMode = false;
        dlg.show();
        dlg.ComboBox1->setCurrentIndex(style);
        dlg.Edit1->setText(name);
        // click() runs the connected slot before it returns, so the label and the result can be
        // read straight away.
        dlg.OKBtn->click();
        return {dlg.Label2->text(), dlg.result() == QDialog::Accepted};
    }

    QString packageFile(const QString &name, const QString &file) const
    {
        return QDir(xmlDir).filePath(name + QLatin1Char('/') + file);
    }

    // Loads the XML of a finished package. ASSERT cannot be used in a function that returns a
    // value, so a failed load is recorded and the caller still gets a document, not a null
    // pointer.
    std::unique_ptr<orv::xml::Document> exported(const QString &name)
    {
        auto doc = std::make_unique<orv::xml::Document>();
        EXPECT_EQ(doc->loadFile(packageFile(name, name + QStringLiteral(".xml"))), orv::xml::Document::Load::Ok);
        return doc;
    }
    // A path that matches nothing gives an empty string, so an expected empty text does not tell a
    // missing element from an empty one.
    static QString at(orv::xml::Document &doc, const char *path) { return doc.xpathText(QLatin1String(path)); }

    // Lists directories and leaves out files such as the templates, so a folder left by a failed
    // export shows up as an extra entry.
    QStringList xmlFolderEntries() const
    {
        return QDir(xmlDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// Checks a package with a style and a photo by means of separate programs: xmllint for the
// structure and unzip for the archive.
TEST_F(VelixExportTest, AStyledPackageValidatesAndZipsItsFilesByName)
{
    addPhotos();
    const auto outcome = exportPackage(QStringLiteral("Okafor"), 1);
    ASSERT_TRUE(outcome.accepted) << outcome.status.toStdString();
    EXPECT_EQ(outcome.status, QStringLiteral("Export Successful. Packaging Zip File"));

    const QString schema = dir.file(QStringLiteral("package.xsd"));
    orv::test::writeFile(schema, kPackageSchema);
    // The schema fixes the order of the elements as well as their presence. Amounts must match a
    // bare number pattern, so a text padded with spaces would be refused in QUANTITY, though it
    // passes in MEASUREMENT, which is a plain string.
    const ToolRun lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema,
                                                             packageFile(QStringLiteral("Okafor"), QStringLiteral("Okafor.xml"))});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();

    const QString zip = packageFile(QStringLiteral("Okafor"), QStringLiteral("Okafor.zip"));
    // The status bar says where the package was written.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("XML package exported to ") + zip);
    // -t reads the entries back and checks their CRC, which a mere listing would not do.
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}).exitCode, 0);
    const ToolRun list = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    QStringList names = list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorting makes the check independent of the order in the archive. Capitals sort before small
    // letters, which is why the XML file stands first in the expected list.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Okafor.xml"), QStringLiteral("orvane.css"), QStringLiteral("orvane.jpg"),
                                  QStringLiteral("orvane.xsl"), QStringLiteral("pic1.jpg")}));
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), zip}).exitCode, 0);
    // Only the finished package is left in the XML folder.
    EXPECT_EQ(xmlFolderEntries(), QStringList{QStringLiteral("Okafor")});

    const auto held = exported(QStringLiteral("Okafor"));
    orv::xml::Document &doc = *held;
    EXPECT_EQ(at(doc, "/VELIXDATA/ESTIMATE/PHOTO/FILENAME"), QStringLiteral("pic1.jpg"));
    EXPECT_EQ(at(doc, "/VELIXDATA/ESTIMATE/PHOTO/CAPTION"), QStringLiteral("Hail <marks>"));
    EXPECT_EQ(at(doc, "count(/VELIXDATA/ESTIMATE/PHOTO)"), QString());
    // 16 by 12 is the size of the image with key 5; the draft is 8 by 8.
    EXPECT_EQ(QImage(packageFile(QStringLiteral("Okafor"), QStringLiteral("pic1.jpg"))).size(), QSize(16, 12));
    EXPECT_FALSE(QFileInfo::exists(packageFile(QStringLiteral("Okafor"), QStringLiteral("pic2.jpg"))));
}

// Compares single texts of an unstyled package with the rows written by SetUp.
TEST_F(VelixExportTest, TheClaimRoomsAndLineItemsAsWritten)
{
    ASSERT_TRUE(exportPackage(QStringLiteral("p")).accepted);
    EXPECT_FALSE(QFileInfo::exists(packageFile(QStringLiteral("p"), QStringLiteral("orvane.css"))));
    const auto held = exported(QStringLiteral("p"));
    orv::xml::Document &doc = *held;
    struct Case {
        const char *path;
        const char *expected;
    };
    // Some values are copied from a row, some joined from several, such as "First Floor :
    // Kitchen", and some computed, such as LABORRATE 1.0 / 0.04 = 25.00. XPath counts from 1. The
    // spaces in front of 22.55 are part of the expected text. The last line expects no third room,
    // which rules out the group row and the area of estimate 99.
    const Case cases[] = {
        {"/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMNUMBER", "A123"},
        {"/VELIXDATA/ASSIGNMENT/CARRIER/FILENUMBER", "77"},
        {"/VELIXDATA/ASSIGNMENT/CARRIER/COMPANYNAME", "Harbor Mutual"},
        {"/VELIXDATA/ASSIGNMENT/CARRIER/OFFICENAME", "East"},
        {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/FILENUMBER", "QF-31"},
        {"/VELIXDATA/ESTIMATE/GENERAL/ESTIMATEID", "EST-42"},
        {"/VELIXDATA/ESTIMATE/GENERAL/INSUREDNAME", "Maria L. Okafor"},
        {"/VELIXDATA/ESTIMATE/GENERAL/PROPADDR2", "Dover, DE 19904"},
        {"/VELIXDATA/ESTIMATE/GENERAL/ESTIMATORNAME", "Lee Ng"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMINFO/DESCRIPTION", "First Floor : Kitchen"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMINFO/ROOMMEASUREMENT[1]/DESCRIPTION", "Length"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMINFO/ROOMMEASUREMENT[4]/MEASUREMENT", "44.00"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/MISSINGWALLINFO[2]/DESCRIPTION", "Door (2)"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/SUBROOMINFO/COMMENT", "KVA Closet"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/SUBROOMINFO/MISSINGWALLINFO/ROOMMEASUREMENT[1]/MEASUREMENT", "2.5"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/DESCRIPTION", "Paint walls (75.0% / 8.0')"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/DIVISIONCODE", "1.2"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/QUANTITY", "264.0"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/ALLOWOP", "N"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/LABORRATE", "25.00"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[1]/COMMENTS", "Two coats"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[2]/ALLOWOP", "Y"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMDETAIL[2]/DESCRIPTION", "Remove cabinet"},
        {"/VELIXDATA/ESTIMATE/ROOM[1]/ROOMTOTALS/AMOUNT", "400.00"},
        {"/VELIXDATA/ESTIMATE/ROOM[2]/ROOMINFO/DESCRIPTION", "Main Roof"},
        {"/VELIXDATA/ESTIMATE/ROOM[2]/ROOMINFO/ROOMMEASUREMENT[1]/COMMENT", "Rectangle: 30' 6.0\" x 20'"},
        {"/VELIXDATA/ESTIMATE/ROOM[2]/ROOMINFO/ROOMMEASUREMENT[2]/MEASUREMENT", "     22.55"},
        {"/VELIXDATA/ESTIMATE/ROOM[2]/ROOMINFO/ROOMMEASUREMENT[2]/COMMENT", "     22.55 SQ (20.50 with 10.00% waste)"},
        {"/VELIXDATA/ESTIMATE/ROOM[3]/ROOMINFO/DESCRIPTION", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(at(doc, c.path), QString::fromUtf8(c.expected)) << c.path;
}

// Checks which summary lines appear, in which order and with what amounts, as the estimate row
// changes.
TEST_F(VelixExportTest, SummaryRows)
{
    struct Case {
        const char *what;
        // Fields to change in the estimate row before the export; an empty list leaves the row as
        // it is.
        orv::test::FieldValues estimate;
        QStringList rows; // description=amount
    };
    // First case: 1000 - 250 = 750. Second: 1000 + 50 + 50 = 1100, plus tax 40 is 1140, minus
    // salvage 15 and deductible 250 is 875. Third: the deductible of 5000 exceeds the total, so
    // that part stops at zero, and the protected 120 is added afterwards. Lines for a zero amount
    // or a switched-off option are left out.
    const Case cases[] = {
        {"no overhead and profit, deductible",
         {},
         {"Repair Item Totals=1000.00", "Estimate Grand Totals=1000.00", "Policy Deductible=250.00",
          "BUILDING FINAL TOTALS=750.00"}},
        {"overhead and profit with an excluded trade, tax, salvage",
         {{"O_RCV", 50.0}, {"P_RCV", 50.0}, {"IsOpVariable", true}, {"O_Percent", 10.0}, {"P_Percent", 10.0}, {"ST_RCV", 40.0},
          {"ORSalvage", true}, {"UserSalvage", 15.0}},
         {"Repair Item Totals=1000.00", "General Contractor's Overhead (10.0%)=50.00", "General Contractor's Profit (10.0%)=50.00",
          "Estimate Totals With OHP=1100.00", "Applicable Sales Tax=40.00", "Estimate Grand Totals=1140.00", "Less Salvage=15.00",
          "Policy Deductible=250.00", "BUILDING FINAL TOTALS=875.00"}},
        {"deductible above the total, removal protection",
         {{"O_RCV", 0.0}, {"P_RCV", 0.0}, {"ST_RCV", 0.0}, {"ORSalvage", false}, {"UserDeductible", 5000.0},
          {"RemovalProtection", 120.0}},
         {"Repair Item Totals=1000.00", "Estimate Grand Totals=1000.00", "Policy Deductible=5000.00",
          "Non-Deductible Items=120.00", "BUILDING FINAL TOTALS=120.00"}},
    };
    // Gives each case its own package name, because a name whose folder exists is refused.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The edits pile up on one row, so a case inherits what the one before it set. That is why
        // the third puts O_RCV, P_RCV and ST_RCV back to zero; O_Percent stays at 10, yet no
        // overhead line is expected.
        orv::test::editRow(*EstimateTable, c.estimate);
        const QString name = QStringLiteral("s%1").arg(n++);
        ASSERT_TRUE(exportPackage(name).accepted);
        const auto held = exported(name);
    orv::xml::Document &doc = *held;
        QStringList rows;
        // Reads rows until a description comes back empty, which marks the end. Comparing the
        // whole list also catches extra and misplaced rows.
        for (int i = 1;; ++i) {
            const QString base = QStringLiteral("/VELIXDATA/ESTIMATE/SUMMARY[%1]/").arg(i);
            const QString d = doc.xpathText(base + QStringLiteral("DESCRIPTION"));
            if (d.isEmpty())
                break;
            rows << d + QLatin1Char('=') + doc.xpathText(base + QStringLiteral("AMOUNT"));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// With no hyphen the whole claim number goes to CLAIMNUMBER and FILENUMBER stays empty, where
// A123-77 would give A123 and 77.
TEST_F(VelixExportTest, AClaimNumberWithoutAHyphenHasNoFileNumber)
{
    orv::test::editRow(*claims, {{"ClaimNumber", "B55"}});
    ASSERT_TRUE(exportPackage(QStringLiteral("plain")).accepted);
    const auto held = exported(QStringLiteral("plain"));
    EXPECT_EQ(at(*held, "/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMNUMBER"), QStringLiteral("B55"));
    EXPECT_EQ(at(*held, "/VELIXDATA/ASSIGNMENT/CARRIER/FILENUMBER"), QString());
    EXPECT_EQ(at(*held, "/VELIXDATA/ESTIMATE/GENERAL/CLAIMNUMBER"), QStringLiteral("B55"));
}

// Sends a claim out and back in, so both directions have to agree on the elements, the date format
// and the claim number: A123-77 leaves as two elements and must return as one text.
TEST_F(VelixExportTest, AnExportedAssignmentImportsAsTheSameClaim)
{
    orv::test::editRow(*claims, {{"Primary Ins Initial", ""}});
    ASSERT_TRUE(exportPackage(QStringLiteral("back")).accepted);
    const auto outcome = import(packageFile(QStringLiteral("back"), QStringLiteral("back.xml")));
    ASSERT_TRUE(outcome.accepted) << outcome.status.toStdString();
    // A second table object without a filter is needed, because claims shows BoxID 1 and the
    // imported claim is stored under BoxID -200.
    orv::db::Table all(root, QStringLiteral("Claims.db"));
    all.open();
    ASSERT_TRUE(all.locate(QStringLiteral("BoxID"), {-200}));
    // Puts the shared list on the exported claim, so the comparison does not depend on where the
    // import left it.
    claims->locate(QStringLiteral("ClaimID"), {1});
    for (const char *field : {"ClaimNumber", "AssignmentID", "Primary Ins First Name", "Primary Ins Last Name", "LStreet", "LCity",
                              "LState", "LZip", "DateOfLoss", "PolicyNumber", "UsersClaimName", "CDescription"})
        EXPECT_EQ(all.fieldByName(QLatin1String(field))->asString(), claims->fieldByName(QLatin1String(field))->asString())
            << field;
}

TEST_F(VelixExportTest, RefusedNamesAndTemplates)
{
    QDir().mkpath(QDir(xmlDir).filePath(QStringLiteral("Taken")));
    struct Case {
        const char *name;
        const char *status;
    };
    // An empty name gets the same message as one already in use. Separators and ".." are refused
    // because they would lead out of the XML folder or into a deeper one.
    const Case cases[] = {
        {"", "Error:  Output File Already Exists.\n\rPlease enter a different file name."},
        {"Taken", "Error:  Output File Already Exists.\n\rPlease enter a different file name."},
        {"../outside", "Error:  Invalid Package Name.\n\rPlease enter a name without \"/\", \"\\\" or \"..\"."},
        {"sub/name", "Error:  Invalid Package Name.\n\rPlease enter a name without \"/\", \"\\\" or \"..\"."},
        {"..", "Error:  Invalid Package Name.\n\rPlease enter a name without \"/\", \"\\\" or \"..\"."},
    };
    for (const Case &c : cases) {
        const auto outcome = exportPackage(QLatin1String(c.name));
        EXPECT_EQ(outcome.status, QLatin1String(c.status)) << c.name;
        EXPECT_FALSE(outcome.accepted);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("outside"))));
    // Style 0 takes NONE.XML as its template. First it is missing, then it is present with an
    // unclosed root element, and the two give different messages.
    QFile::remove(QDir(xmlDir).filePath(QStringLiteral("NONE.XML")));
    EXPECT_EQ(exportPackage(QStringLiteral("x")).status, QStringLiteral("Error:  No template file found.\n\rPlease call ORVANE support."));
    orv::test::writeFile(QDir(xmlDir).filePath(QStringLiteral("NONE.XML")), "<VELIXDATA>");
    EXPECT_EQ(exportPackage(QStringLiteral("x")).status, QStringLiteral("Error:  Invalid Document."));
    // The name x was tried twice without leaving a folder; the one directory is the one made at
    // the start.
    EXPECT_EQ(xmlFolderEntries(), QStringList{QStringLiteral("Taken")});
}

// The export works with the shared RepairsTable, so a failure half-way must undo two things: the
// package folder, and the table's index, range, open state and record.
TEST_F(VelixExportTest, AFailedExportLeavesNoFolderAndGivesTheSharedTablesBack)
{
    // The shared line-item table as the estimate screens leave it.
    RepairsTable->setDatabaseName(claimDir);
    RepairsTable->setTableName(QStringLiteral("Repairs.db"));
    RepairsTable->open();
    RepairsTable->first();
    // Moving to the second record matters: a table that was merely reopened would stand on the
    // first, and the check of the position would pass by chance.
    RepairsTable->next();
    const int position = RepairsTable->recNo();
    // A section whose measure no feet-and-inches text can hold ends the rooms part-way.
    {
        orv::db::Table roofs(claimDir, QStringLiteral("Roofs.db"));
        roofs.open();
        orv::test::appendRow(roofs, {{"Sequence", 9}, {"OrderID", 9}, {"Area", 3}, {"SectionType", 1}, {"M1", 1e13}});
    }
    const auto outcome = exportPackage(QStringLiteral("broken"));
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.status.startsWith(QStringLiteral("Error:  "))) << outcome.status.toStdString();
    EXPECT_TRUE(xmlFolderEntries().isEmpty()) << xmlFolderEntries().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(RepairsTable->active());
    // An index or range left behind would change which line items the estimate screens see, and in
    // what order.
    EXPECT_TRUE(RepairsTable->indexName().isEmpty());
    EXPECT_FALSE(RepairsTable->hasRange());
    EXPECT_EQ(RepairsTable->recNo(), position);

    // Without a carrier in the phone book.
    {
        // Removes the row appended above, which is the last in the table. If it stayed, the next
        // export would fail on that section and not on the carrier.
        orv::db::Table roofs(claimDir, QStringLiteral("Roofs.db"));
        roofs.open();
        roofs.last();
        roofs.deleteRecord();
    }
    // Clears the flag on the row that holds it. That row cannot be found by Carrier afterwards,
    // which is why the flag is set again through the MT Bool field.
    phoneBookRole("Carrier", {{"Carrier", false}});
    EXPECT_EQ(exportPackage(QStringLiteral("broken")).status, QStringLiteral("Error:  Invalid Phone Book Field - Carrier"));
    EXPECT_TRUE(xmlFolderEntries().isEmpty());
    // The name is free for the next try.
    phoneBookRole("MT Bool", {{"Carrier", true}});
    // The same name failed twice before, so success here shows that neither attempt left its
    // folder in the way.
    EXPECT_TRUE(exportPackage(QStringLiteral("broken")).accepted);
}

} // namespace
