/*
 * Fills the data root's "XML" folder with texts compiled into the program and a logo drawn in
 * memory. Both public functions first get the folder from packageFolder, which makes it when
 * needed, and then hand each file to writeIfMissing, so they can run in any order and again on a
 * filled folder. The styled files form a chain by name: the XML template names the transform, and
 * the transform names the style sheet and the logo. Renaming one of them means changing the text
 * that refers to it as well.
 */
#include "foundation/XmlPackageFiles.h"

#include "platform/core/Errors.h"
#include "platform/db/Session.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

const char kPlainTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELIXDATA/>\n";

// The stylesheet instruction has to stand before the root element. Its href is a bare name, so a
// viewer looks for orvane.xsl in the folder of the XML file itself.
const char kStyledTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<?xml-stylesheet type=\"text/xsl\" href=\"orvane.xsl\"?>\n"
                               "<VELIXDATA/>\n";

// The class "amount" is the one that kTransform puts on its number cells; renaming it here alone
// would leave quantities and sums aligned to the left.
const char kStyleSheet[] = "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; }\n"
                           "h1 { font-size: 14pt; color: #003399; }\n"
                           "h2 { font-size: 11pt; color: #003399; border-bottom: 1px solid #003399; }\n"
                           "table { border-collapse: collapse; width: 100%; }\n"
                           "th { background: #dde4f0; text-align: left; }\n"
                           "td, th { padding: 2px 4px; border: 1px solid #c0c8d8; }\n"
                           "td.amount { text-align: right; }\n";

// The text starts right behind the opening bracket because an XML declaration must be the very
// first thing in a file; a line break before it would make the transform unreadable. The template
// matches the root element VELIXDATA of both XML templates, and an element absent from the data
// simply yields empty text.
const char kTransform[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/VELIXDATA">
    <html>
      <head><title>Estimate <xsl:value-of select="ESTIMATE/GENERAL/CLAIMNUMBER"/></title>
        <link rel="stylesheet" type="text/css" href="orvane.css"/></head>
      <body>
        <img src="orvane.jpg" alt=""/>
        <h1>Estimate for <xsl:value-of select="ESTIMATE/GENERAL/INSUREDNAME"/></h1>
        <p>Claim <xsl:value-of select="ESTIMATE/GENERAL/CLAIMNUMBER"/>,
           policy <xsl:value-of select="ESTIMATE/GENERAL/POLICYNUMBER"/>,
           loss of <xsl:value-of select="ESTIMATE/GENERAL/LOSSDATE"/></p>
        <p><xsl:value-of select="ESTIMATE/GENERAL/PROPADDR1"/><br/><xsl:value-of select="ESTIMATE/GENERAL/PROPADDR2"/></p>
        <xsl:for-each select="ESTIMATE/ROOM">
          <h2><xsl:value-of select="ROOMINFO/DESCRIPTION"/></h2>
          <table>
            <tr><th>Item</th><th>Quantity</th><th>Unit</th><th>Unit cost</th><th>Total</th></tr>
            <xsl:for-each select="ROOMDETAIL">
              <tr><td><xsl:value-of select="DESCRIPTION"/></td>
                <td class="amount"><xsl:value-of select="QUANTITY"/></td>
                <td><xsl:value-of select="UNITMEASUREMENT"/></td>
                <td class="amount"><xsl:value-of select="UNITAMOUNT"/></td>
                <td class="amount"><xsl:value-of select="TOTALAMOUNT"/></td></tr>
            </xsl:for-each>
            <tr><th colspan="4"><xsl:value-of select="ROOMTOTALS/DESCRIPTION"/></th>
              <td class="amount"><xsl:value-of select="ROOMTOTALS/AMOUNT"/></td></tr>
          </table>
        </xsl:for-each>
        <h2>Summary</h2>
        <table>
          <xsl:for-each select="ESTIMATE/SUMMARY">
            <tr><td><xsl:value-of select="DESCRIPTION"/></td><td class="amount"><xsl:value-of select="AMOUNT"/></td></tr>
          </xsl:for-each>
        </table>
        <xsl:for-each select="ESTIMATE/PHOTO">
          <p><img src="{FILENAME}" alt="{DESCRIPTION}"/><br/><xsl:value-of select="CAPTION"/></p>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
)";

// The style's logo: a blue band with a lighter stripe, drawn pixel by pixel (the set-up
// program runs without a windowing system, so no fonts are at hand).
QByteArray logoJpeg()
{
    QImage logo(240, 48, QImage::Format_RGB32);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            // Rows 20 to 27 are the stripe: 8 of the 48 rows, with 20 rows of band above and 20
            // below.
            const bool stripe = y >= 20 && y < 28;
            // The band's blue rises from left to right in whole steps: 153 at x = 0, and at x =
            // 239 it is 153 + 19120 / 240 = 153 + 79 = 232, which stays below the limit of 255.
            logo.setPixel(x, y, stripe ? qRgb(220, 228, 245) : qRgb(0, 51, 153 + x * 80 / logo.width()));
        }
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which therefore has to be declared before it and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "JPG", 90);
    return bytes;
}

void writeIfMissing(const QDir &dir, const char *name, const QByteArray &bytes)
{
    // The name is looked up without regard to case, so an office's own "Orvane.CSS" counts as
    // orvane.css and no second file appears beside it on a file system that tells the two apart.
    if (!orv::db::findEntryNoCase(dir.path(), QLatin1String(name)).isEmpty())
        return;
    QFile file(dir.filePath(QLatin1String(name)));
    // QFile holds written bytes back in its own buffer, so a full disk may show only at the flush.
    // Without that step the error would come up in the destructor, where nobody sees it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw orv::EFileError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(file.fileName(), file.errorString()));
}

QDir packageFolder(const QString &dataRoot)
{
    // A folder that exists as "xml" or "Xml" is used under its own spelling; the upper-case name
    // serves for a new folder.
    QString folder = orv::db::findEntryNoCase(dataRoot, QStringLiteral("XML"));
    if (folder.isEmpty())
        folder = QDir(dataRoot).filePath(QStringLiteral("XML"));
    // mkpath also succeeds when the folder is there already, so the found and the new folder take
    // the same way.
    if (!QDir().mkpath(folder))
        throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.").arg(folder));
    return QDir(folder);
}

// Sample input with the same VELIXDATA root as the templates. Here too the XML declaration must
// follow the opening bracket directly.
const char kDemoAssignment[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<VELIXDATA>
  <ASSIGNMENTID>SAMPLE-ASG-1</ASSIGNMENTID>
  <ASSIGNMENT>
    <INSURED>
      <CONTACT><FIRSTNAME>Sam</FIRSTNAME><MIDDLENAME>Q</MIDDLENAME><LASTNAME>Sample (demonstration data)</LASTNAME>
        <HOMEPHONE>(555)010-4000</HOMEPHONE></CONTACT>
      <ADDRESS><LINE1>7 Oak Street</LINE1><CITY>Springfield</CITY><STATE>IL</STATE><ZIP>62701</ZIP></ADDRESS>
    </INSURED>
    <LOSS>
      <ADDRESS><LINE1>7 Oak Street</LINE1><CITY>Springfield</CITY><STATE>IL</STATE><ZIP>62701</ZIP></ADDRESS>
      <LOSSDATE>03/14/2026</LOSSDATE><LOSSTYPE>Wind</LOSSTYPE><DESCRIPTION>Shingles lost in a storm</DESCRIPTION>
      <COMMENTS>Sample assignment for trying the XML import</COMMENTS>
    </LOSS>
    <CARRIER>
      <CARRIERID>SAMPLE-C1</CARRIERID><COMPANYNAME>Sample Mutual Insurance (sample data)</COMPANYNAME><DIVISION>Claims</DIVISION>
      <POLICYNUMBER>SP-100</POLICYNUMBER><CLAIMNUMBER>SAMPLE-XML</CLAIMNUMBER><FILENUMBER>1</FILENUMBER>
      <DEDUCTIBLE>500</DEDUCTIBLE>
      <CLAIMHANDLER><CONTACT><FIRSTNAME>Pat</FIRSTNAME><LASTNAME>Example</LASTNAME></CONTACT></CLAIMHANDLER>
    </CARRIER>
    <CONTRACTOR>
      <CONTRACTORID>SAMPLE-K1</CONTRACTORID><COMPANYNAME>Sample Restoration Co.</COMPANYNAME><FILENUMBER>SR-1</FILENUMBER>
      <CONTACT><WORKPHONE>(555)010-3000</WORKPHONE></CONTACT>
    </CONTRACTOR>
  </ASSIGNMENT>
  <ESTIMATE>
    <GENERAL><ESTIMATEID>SAMPLE-EST-1</ESTIMATEID></GENERAL>
    <STATUS><TYPE>Assigned</TYPE><DESCRIPTION>Sample status</DESCRIPTION></STATUS>
  </ESTIMATE>
</VELIXDATA>
)";

} // namespace

void WriteDemoAssignment(const QString &dataRoot)
{
    writeIfMissing(packageFolder(dataRoot), "SampleAssignment.xml", kDemoAssignment);
}

void WriteXmlPackageFiles(const QString &dataRoot)
{
    // The folder is looked up once for all five files. When one of them throws, those written
    // before it stay, and a later call passes over them.
    const QDir dir = packageFolder(dataRoot);
    writeIfMissing(dir, "NONE.XML", kPlainTemplate);
    writeIfMissing(dir, "ORVANE.XML", kStyledTemplate);
    writeIfMissing(dir, "orvane.css", kStyleSheet);
    writeIfMissing(dir, "orvane.xsl", kTransform);
    writeIfMissing(dir, "orvane.jpg", logoJpeg());
}
