#include "foundation/XmlPackageFiles.h"

#include "platform/core/Errors.h"
#include "platform/db/Session.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

const char kPlainTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELIXDATA/>\n";

const char kStyledTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<?xml-stylesheet type=\"text/xsl\" href=\"orvane.xsl\"?>\n"
                               "<VELIXDATA/>\n";

const char kStyleSheet[] = "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #000; }\n"
                           "h1 { font-size: 14pt; color: #003399; }\n"
                           "h2 { font-size: 11pt; color: #003399; border-bottom: 1px solid #003399; }\n"
                           "table { border-collapse: collapse; width: 100%; }\n"
                           "th { background: #dde4f0; text-align: left; }\n"
                           "td, th { padding: 2px 4px; border: 1px solid #c0c8d8; }\n"
                           "td.amount { text-align: right; }\n";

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

QByteArray logoJpeg()
{
    QImage logo(240, 48, QImage::Format_RGB32);
    logo.fill(QColor(0, 51, 153));
    {
        QPainter p(&logo);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(26);
        font.setBold(true);
        p.setFont(font);
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("ORVANE"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "JPG", 90);
    return bytes;
}

void writeIfMissing(const QDir &dir, const char *name, const QByteArray &bytes)
{
    if (!orv::db::findEntryNoCase(dir.path(), QLatin1String(name)).isEmpty())
        return;
    QFile file(dir.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw orv::EFileError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

void WriteXmlPackageFiles(const QString &dataRoot)
{
    QString folder = orv::db::findEntryNoCase(dataRoot, QStringLiteral("XML"));
    if (folder.isEmpty())
        folder = QDir(dataRoot).filePath(QStringLiteral("XML"));
    if (!QDir().mkpath(folder))
        throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.").arg(folder));
    const QDir dir(folder);
    writeIfMissing(dir, "NONE.XML", kPlainTemplate);
    writeIfMissing(dir, "ORVANE.XML", kStyledTemplate);
    writeIfMissing(dir, "orvane.css", kStyleSheet);
    writeIfMissing(dir, "orvane.xsl", kTransform);
    writeIfMissing(dir, "orvane.jpg", logoJpeg());
}
