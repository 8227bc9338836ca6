/*
 * Turns the current claim into the header lines of a printed report. ReadStandardHeaderData
 * gathers the claim's and phone book's values into a plain struct, one of the line functions joins
 * them into tab-separated rows, and a layout function writes the rows as a boxed block or beside
 * the logo. InsertStandardReportHeader runs the whole chain from the current claim and settings,
 * while InsertStandardHeader works on values handed to it and reads no global state. The number of
 * tabs in a row and the tab stops of the layout belong together, so a change to one needs a look
 * at the other.
 */
#include "reports/StandardReportHeader.h"

#include "appcore/Edition.h"
#include "controls/DateText.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/Field.h"
#include "platform/richtext/RichDocument.h"

#include <QBuffer>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace orv::richtext;

namespace {

const QString kTab = QStringLiteral("\t");

// Gives an empty string when there is no folder table, when it is not open or when it lacks the
// column, so a missing value leaves a gap in the header instead of stopping the print.
QString claimText(const char *field)
{
    if (!FolderTable || !FolderTable->active())
        return {};
    orv::db::Field *f = FolderTable->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// A phone-book value of a role; a claim without that role shows nothing there.
QString phoneBook(const char *role, const char *field, int line = 0)
{
    try {
        return GetClaimPhoneBookField(QLatin1String(role), QLatin1String(field), line);
    } catch (const orv::Exception &) {
        // Only orv::Exception is turned into an empty value; another exception type would still
        // reach the caller.
        return {};
    }
}

QString phoneBookName(const char *role)
{
    try {
        return GetClaimPhoneBookName(QLatin1String(role));
    } catch (const orv::Exception &) {
        return {};
    }
}

// Builds "Dallas, TX 75001". With an empty city the text starts with the comma, and then the whole
// line is dropped, state and zip included.
QString cityText(const QString &city, const QString &state, const QString &zip)
{
    const QString text = city + QStringLiteral(", ") + state + QStringLiteral(" ") + zip;
    return text.startsWith(QLatin1Char(',')) ? QString() : text;
}

QString line(std::initializer_list<QString> pieces)
{
    QString out;
    for (const QString &p : pieces)
        out += p;
    return out;
}

QTextCharFormat arial(double points)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(points);
    f.setForeground(Qt::black);
    return f;
}

// Positions come in twips (1440 to the inch, so 1080 is 0.75 inch) and are converted to the pixels
// that the text layout works in.
QList<QTextOption::Tab> tabs(std::initializer_list<int> twips)
{
    QList<QTextOption::Tab> out;
    for (int t : twips)
        out.push_back(QTextOption::Tab(twipsToPixels(t), QTextOption::LeftTab));
    return out;
}

// With `first` true the cursor already stands in an empty block, which takes the first line; with
// false even the first line opens a new block. The cursor is passed by reference and ends behind
// the last line, so several calls in a row append to each other.
void writeLines(QTextCursor &cursor, const QStringList &lines, const QTextBlockFormat &block, const QTextCharFormat &chr, bool first)
{
    for (const QString &l : lines) {
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, chr);
        first = false;
        cursor.insertText(l, chr);
    }
}

// Places a borderless table of one row at the start of the page header, ahead of text that is
// already there: the logo in the left cell, the lines in the right one.
void insertLogoLayout(RichDocument &document, const QImage &logo, const QStringList &lines, double points, std::initializer_list<int> tabTwips)
{
    QTextCursor cursor(document.header());
    cursor.movePosition(QTextCursor::Start);
    const int textWidth = document.page().textWidth();
    constexpr int kLogoCell = 1584; // 1.1 inch
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    // The text column takes what the logo column leaves, but at least 1440 twips. A text width of
    // 9360 leaves 9360 - 1584 = 7776; a width of 2000 would leave 416 and is raised to 1440.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, twipsToPixels(kLogoCell)),
                                      QTextLength(QTextLength::FixedLength, twipsToPixels(std::max(textWidth - kLogoCell, 1440)))});
    QTextTable *table = cursor.insertTable(1, 2, format);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    QTextCursor logoCursor = table->cellAt(0, 0).firstCursorPosition();
    // The picture is 36 twips narrower than its cell (1584 - 1548), so it fits in the fixed
    // column.
    constexpr int kLogoSide = 1548; // 1.075 inch
    RichDocument::insertPicture(logoCursor, png, PictureKind::Png, QSizeF(kLogoSide, kLogoSide));
    QTextCursor text = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat block;
    block.setTabPositions(tabs(tabTwips));
    // A new cell already holds one empty block. Passing true fills that block; false would leave a
    // blank line above the text.
    writeLines(text, lines, block, arial(points), true);
}

// Appends to the end of the page header: a thin 2 point row, the lines, another thin row, all with
// the box border, and then one plain row that ends the box and keeps it apart from what follows.
void insertBoxedBlock(RichDocument &document, const QStringList &lines, double points)
{
    QTextCursor cursor(document.header());
    cursor.movePosition(QTextCursor::End);
    const int textWidth = document.page().textWidth();
    QTextBlockFormat boxed;
    boxed.setProperty(kBorderSides, int(BorderBox));
    boxed.setProperty(kBorderWidth, 15);
    // The two right-hand stops are measured back from the right margin, so the right column moves
    // with the page width: a text width of 9360 gives stops at 1224, 4752 and 6768.
    boxed.setTabPositions(tabs({1224, textWidth - 4608, textWidth - 2592}));
    // Must be read before the first write. An empty header still has one block, which the top row
    // reuses; otherwise the box starts in a new block below the existing text.
    const bool empty = document.header()->isEmpty();
    writeLines(cursor, {kTab}, boxed, arial(2), empty);
    writeLines(cursor, lines, boxed, arial(points), false);
    writeLines(cursor, {kTab}, boxed, arial(2), false);
    writeLines(cursor, {kTab}, QTextBlockFormat(), arial(10), false);
}

} // namespace

StandardHeaderData ReadStandardHeaderData(int headerChoice)
{
    StandardHeaderData d;
    d.insured = GetClaimPartyName(1, false);
    d.claimant = GetClaimPartyName(4, false);
    const QDate loss = FolderTable && FolderTable->active() && FolderTable->findField(QStringLiteral("Dateofloss"))
                           ? FolderTable->fieldByName(QStringLiteral("Dateofloss"))->asDate()
                           : QDate();
    d.dateOfLoss = loss.isValid() ? orv::controls::DateToText(loss) : QString();
    // Keeps only the first line of the street, because each header row is a single paragraph: "12
    // Oak St\r\nUnit 4" becomes "12 Oak St".
    d.street = claimText("Lstreet").section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    d.lossCityLine = FormatCityStateZip(claimText("lCity"), claimText("lstate"), claimText("lzip"));
    d.lossCityText = cityText(claimText("lCity"), claimText("lstate"), claimText("lzip"));
    d.policyNumber = claimText("PolicyNumber");
    d.claimNumberShown = claimText("UsersClaimName");
    d.ourFileNumber = claimText("ClaimNumber");
    d.carrier = claimText("Carrier");
    d.carrierAddress = phoneBook("Carrier", "Address 2");
    d.carrierCity = FormatCityStateZip(phoneBook("Carrier", "City 2"), phoneBook("Carrier", "State 2"), phoneBook("Carrier", "Zip 2"));
    // Choice 0 copies the carrier, 1 takes the adjusting company and 2 the adjuster in person;
    // another value leaves the three company fields empty. The carrier fields must be filled
    // before this point, since case 0 copies them.
    switch (headerChoice) {
    case 0:
        d.company = d.carrier;
        d.companyAddress = d.carrierAddress;
        d.companyCity = d.carrierCity;
        break;
    case 1:
        d.company = claimText("ADJCompany");
        d.companyAddress = phoneBook("AdjCompany", "Address 2");
        d.companyCity = FormatCityStateZip(phoneBook("AdjCompany", "City 2"), phoneBook("AdjCompany", "State 2"),
                                           phoneBook("AdjCompany", "Zip 2"));
        break;
    case 2:
        d.company = claimText("ADJFirstName") + QStringLiteral(" ") + claimText("ADJLastName");
        d.companyAddress = phoneBook("Adjuster", "Address 2");
        d.companyCity = FormatCityStateZip(phoneBook("Adjuster", "City 2"), phoneBook("Adjuster", "State 2"),
                                           phoneBook("Adjuster", "Zip 2"));
        break;
    default:
        break;
    }
    d.adjusterName = phoneBookName("Adjuster");
    d.estimatorName = phoneBookName("MT Bool");
    d.adjusterCompany = phoneBook("Adjuster", "Company");
    d.adjusterAddress = phoneBook("Adjuster", "Address 2");
    d.adjusterCityText = cityText(phoneBook("Adjuster", "City 2"), phoneBook("Adjuster", "State 2"), phoneBook("Adjuster", "Zip 2"));
    d.adjusterPhone1 = phoneBook("Adjuster", "Phone 1");
    d.adjusterPhone3 = phoneBook("Adjuster", "Phone 3");
    d.adjusterPhone5 = phoneBook("Adjuster", "Phone 5");
    d.adjusterEmail = phoneBook("Adjuster", "Email");
    d.today = orv::controls::DateToText(QDate::currentDate());
    return d;
}

// Each full row has three tabs, one for each tab stop of the layouts: left label, left value,
// right label, right value, as in " INSURED", tab, ": Smith", tab, "POLICY NUMBER", tab, ": 77". A
// row whose left label is blank continues the entry above it.
QStringList StandardHeaderLines(const StandardHeaderData &d, bool contractor)
{
    const QString c = QStringLiteral(": ");
    // Tested before the claimant, so the contractor form keeps its six rows and names no claimant.
    // It shows the carrier fields directly, whatever the header choice put into the company
    // fields.
    if (contractor) {
        return {line({" INSURED", kTab, c, d.insured, kTab, "DATE OF REPORT", kTab, c, d.today}),
                line({" LOCATION", kTab, c, d.street, kTab, "DATE OF LOSS", kTab, c, d.dateOfLoss}),
                line({" ", kTab, c, d.lossCityLine, kTab, "POLICY NUMBER", kTab, c, d.policyNumber}),
                line({" COMPANY", kTab, c, d.carrier, kTab, "CLAIM NUMBER", kTab, c, d.claimNumberShown}),
                line({" ", kTab, c, d.carrierAddress, kTab, "OUR FILE NUMBER", kTab, c, d.ourFileNumber}),
                line({" ", kTab, c, d.carrierCity, kTab, "ESTIMATOR NAME", kTab, c, d.estimatorName})};
    }
    // The claimant pushes the left column down by one row, which makes seven; the right column has
    // just six entries, so the last row has no right half.
    if (!d.claimant.isEmpty()) {
        return {line({" INSURED", kTab, c, d.insured, kTab, "DATE OF REPORT", kTab, c, d.today}),
                line({" CLAIMANT", kTab, c, d.claimant, kTab, "DATE OF LOSS", kTab, c, d.dateOfLoss}),
                line({" LOCATION", kTab, c, d.street, kTab, "POLICY NUMBER", kTab, c, d.policyNumber}),
                line({" ", kTab, c, d.lossCityLine, kTab, "CLAIM NUMBER", kTab, c, d.claimNumberShown}),
                line({" COMPANY", kTab, c, d.company, kTab, "OUR FILE NUMBER", kTab, c, d.ourFileNumber}),
                line({" ", kTab, c, d.companyAddress, kTab, "ADJUSTER NAME", kTab, c, d.adjusterName}),
                line({" ", kTab, c, d.companyCity})};
    }
    return {line({" INSURED", kTab, c, d.insured, kTab, "DATE OF REPORT", kTab, c, d.today}),
            line({" LOCATION", kTab, c, d.street, kTab, "DATE OF LOSS", kTab, c, d.dateOfLoss}),
            line({" ", kTab, c, d.lossCityLine, kTab, "POLICY NUMBER", kTab, c, d.policyNumber}),
            line({" COMPANY", kTab, c, d.company, kTab, "CLAIM NUMBER", kTab, c, d.claimNumberShown}),
            line({" ", kTab, c, d.companyAddress, kTab, "OUR FILE NUMBER", kTab, c, d.ourFileNumber}),
            line({" ", kTab, c, d.companyCity, kTab, "ADJUSTER NAME", kTab, c, d.adjusterName})};
}

// The right column shows the adjuster's own company and address, so the header choice has no
// effect here. Where a right label is blank, two tabs follow each other to skip its column, and
// the last row starts with two tabs because its left half is empty.
QStringList QuenleyHeaderLines(const StandardHeaderData &d)
{
    const QString c = QStringLiteral(": ");
    return {line({" INSURED", kTab, c, d.insured, kTab, "COMPANY", kTab, c, d.adjusterCompany}),
            line({" LOCATION", kTab, c, d.street, kTab, kTab, c, d.adjusterAddress}),
            line({kTab, c, d.lossCityText, kTab, kTab, c, d.adjusterCityText}),
            line({"POLICY NUMBER", kTab, c, d.policyNumber, kTab, "ADJUSTER NAME", kTab, c, d.adjusterName}),
            line({"CLAIM NUMBER", kTab, c, d.claimNumberShown, kTab, "OFFICE TELEPHONE", kTab, c, d.adjusterPhone1}),
            line({"DATE OF LOSS", kTab, c, d.dateOfLoss, kTab, "CELL", kTab, c, d.adjusterPhone5}),
            line({"DATE OF REPORT", kTab, c, d.today, kTab, "FAX", kTab, c, d.adjusterPhone3}),
            line({kTab, kTab, "EMAIL", kTab, c, d.adjusterEmail})};
}

// Works on a copy in which the claimant is cleared and the company is the carrier, so the result
// is the six-row form that ends with the adjuster, in the contractor edition too.
QStringList TemplateHeaderLines(const StandardHeaderData &d)
{
    StandardHeaderData carrier = d;
    carrier.claimant.clear();
    carrier.company = d.carrier;
    carrier.companyAddress = d.carrierAddress;
    carrier.companyCity = d.carrierCity;
    return StandardHeaderLines(carrier, false);
}

bool InsertStandardHeader(RichDocument &document, const StandardHeaderData &data, bool standardHeader, const QImage &logo,
                          bool quenley, bool contractor, bool templateVariant)
{
    if (!standardHeader)
        return false;
    // Decided before the logo is looked at: the template variant prints the boxed block even when
    // a logo, the Quenley brand or the contractor edition is set.
    if (templateVariant) {
        insertBoxedBlock(document, TemplateHeaderLines(data), 10);
        return true;
    }
    if (logo.isNull()) {
        insertBoxedBlock(document, StandardHeaderLines(data, contractor), 9);
    } else if (quenley) {
        // The stops count within the text cell. The Quenley rows have long labels on the left,
        // such as "DATE OF REPORT", and get a first stop at 1710 instead of 1080.
        insertLogoLayout(document, logo, QuenleyHeaderLines(data), 8, {1710, 4320, 6120});
    } else {
        insertLogoLayout(document, logo, StandardHeaderLines(data, contractor), 9, {1080, 4320, 6048});
    }
    return true;
}

bool InsertStandardReportHeader(RichDocument &document, orv::db::DataSet *row, bool templateVariant)
{
    // A null row, a missing column or a false flag ends here, before claim data is read.
    orv::db::Field *flag = row ? row->findField(QStringLiteral("ORVANE Standard Header")) : nullptr;
    if (!flag || !flag->asBoolean())
        return false;
    const bool contractor = CurrentEdition() == Edition::Contractor;
    // The contractor edition ignores the user's preference and uses choice 0, the carrier;
    // elsewhere 0 is the default when no preference is stored.
    const StandardHeaderData data = ReadStandardHeaderData(contractor ? 0 : ReadUserPrefInt(QStringLiteral("Header-Choice-Address"), 0));
    // A missing logo object and an empty pixmap both become a null image, which selects the boxed
    // block.
    const QImage logo = CompanyLogo && !CompanyLogo->isNull() ? CompanyLogo->toImage() : QImage();
    return InsertStandardHeader(document, data, true, logo, InstallationBrand == BrandQuenley, contractor, templateVariant);
}
