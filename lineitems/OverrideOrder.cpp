// "Print P.O.": the one-page order form of a Dataware contents item (the current line
// item): who gave the replacement information, where to buy the replacement, and the lost
// item beside its replacement with the list price and the price to pay.
#include "lineitems/Override.h"
#include "lineitems/OverrideSupport.h"

#include "appcore/ProgInfo.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/ReportHeader.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/IniFile.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/core/Errors.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

#include <QDate>
#include <QDir>
#include <QLocale>

using orv::db::DataSet;
using orv::report::BoxAll;
using orv::report::BoxNone;
using orv::report::Justify;
using orv::report::ReportCanvas;

using namespace orv::lineitems;

namespace {

// The default QLocale supplies the currency symbol, separators and decimals, so the form follows
// the workstation's regional settings.
QString money(double v)
{
    return QLocale().toCurrencyString(v);
}
// The description printed as one paragraph per line, without control characters.
QString cleanMemo(QString s)
{
    // A tab is not in this list and stays in the text.
    for (QChar c : {QChar(u'\n'), QChar(u'\v'), QChar(u'\f'), QChar(u'\r')})
        s.remove(c);
    return s;
}

// Given as a tab's position, this value puts the column directly after the previous one, so a row
// is described by its left edge and the widths of its columns.
constexpr double kNaN = ReportCanvas::kAfterPrevious;

} // namespace

// Each text falls back to the default beside it when its key is absent from the OrderForm section.
// ReportSystem1Print calls this for every print instead of keeping the result.
TOrderFormTexts OrderFormTexts()
{
    const orv::IniFile ini = WorkstationSettings();
    const QString section = QStringLiteral("OrderForm");
    // Keys and defaults pass through QLatin1String, so they have to stay within Latin-1; a curly
    // apostrophe in a UTF-8 source would print as several wrong characters.
    auto read = [&](const char *key, const char *def) {
        return ini.readString(section, QLatin1String(key), QLatin1String(def));
    };
    TOrderFormTexts t;
    t.datawareAddress = read("DatawareAddress", "1200 Commerce Parkway, Suite 400");
    t.datawareCity = read("DatawareCity", "Columbus, OH 43215");
    t.datawarePhone = read("DatawarePhone", "(800) 555-0142");
    t.defaultSourceName = read("DefaultSourceName", "Preferred Replacement Center");
    t.defaultSourcePhone = read("DefaultSourcePhone", "(800) 555-0199");
    t.copyright = read("Copyright", "Replacement data copyright (c) 2001 Dataware Technologies, L.L.C. All rights reserved.");
    return t;
}

// The number is cut by position, so p1 has to hold ten bare digits: "6145550142" with extension
// "12" gives "(614) 555-0142 Ext: 12". QString::mid returns an empty string past the end, so a
// short number leaves gaps instead of failing, and digits after the tenth are dropped.
QString OrderFormPhone(const QString &p1, const QString &ext)
{
    QString phone = QLatin1Char('(') + p1.mid(0, 3) + QStringLiteral(") ") + p1.mid(3, 3) + QLatin1Char('-') + p1.mid(6, 4);
    if (!ext.isEmpty())
        phone += QStringLiteral(" Ext: ") + ext;
    return phone;
}

// Hands the job to a local report system that calls back into ReportSystem1Print for the drawing.
// MTFile and MTName are the fields it is given for the report data and the job name, and the
// suggested name ends with the model of the current line item.
void TOverrideForm::BBOrderClick()
{
    TDBReportSystem system(this);
    system.BLOBDataField = QStringLiteral("MTFile");
    system.JobDataField = QStringLiteral("MTName");
    system.DefaultName = QStringLiteral("Order Form - ") + text(RepairsTable, "Model");
    system.Report.onPrint = [this](ReportCanvas &canvas) { ReportSystem1Print(canvas); };
    system.ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Draws the form from top to bottom on a moving print position. Tabs, bold and font size persist
// on the canvas, so a part that changes them must restore them or the next part inherits them.
void TOverrideForm::ReportSystem1Print(ReportCanvas &r)
{
    const DataSet *line = RepairsTable;
    const TOrderFormTexts fixed = OrderFormTexts();
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    // Needs the margins set just above. A page 8.5 wide with side margins of 0.5 gives 7.5, the
    // width used in the examples below.
    UsableWidth = r.pageWidth() - (r.leftMargin() + r.rightMargin());
    PrintReportHeader(r, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    PrintReportFooter(r, QString(), QStringLiteral("DTI Order Form/") + GetVersionString());
    // Set after the header and footer are printed, so the body starts at a fixed height wherever
    // they left the print position.
    r.setYPos(r.topMargin() + 0.4);
    const double left = r.leftMargin();
    // Replaces the current tabs with one full-width tab, so the caller has to set its own columns
    // again afterwards.
    auto fullRow = [&](const QString &caption, bool boxed) {
        r.clearTabs();
        r.setTab(left, Justify::Left, UsableWidth, 5, boxed ? BoxAll : BoxNone);
        r.setBold(true);
        r.printTab(caption);
        r.setBold(false);
        r.newLine();
    };
    auto blank = [&](int n) {
        for (int i = 0; i < n; ++i)
            r.newLine();
    };
    // The second column takes what the first leaves: 1.0 and 6.5 of a width of 7.5.
    auto twoColumns = [&](double first) {
        r.clearTabs();
        r.setTab(left, Justify::Left, first, 5);
        r.setTab(kNaN, Justify::Left, UsableWidth - first, 5);
    };
    // Expects two tabs to be set. An empty first text must still be printed, because each printTab
    // moves on by one column; without it the address lines would start in the caption column.
    auto pair = [&](const QString &a, const QString &b) {
        r.printTab(a);
        r.printTab(b);
        r.newLine();
    };

    // 3. The information provider.
    fullRow(QStringLiteral("Replacement Information Provided By:"), true);
    blank(2);
    twoColumns(1.0);
    pair(QString(), QStringLiteral("DATAWARE Technologies, L.L.C."));
    pair(QString(), fixed.datawareAddress);
    pair(QString(), fixed.datawareCity);
    pair(QString(), fixed.datawarePhone);
    blank(2);

    // 4. The replacement source.
    fullRow(QStringLiteral("Your Replacement Source is:"), true);
    blank(2);
    twoColumns(1.0);
    const QString code = text(line, "VCode").trimmed();
    // The provider itself is the fallback source. It stays when the item has no vendor code, when
    // the code is not found and when the lookup fails.
    QString sourceName = QStringLiteral("DATAWARE Technologies, L.L.C."), sourcePhone = fixed.datawarePhone;
    if (code == QLatin1String("999")) {
        sourceName = fixed.defaultSourceName;
        sourcePhone = fixed.defaultSourcePhone;
    } else if (!code.isEmpty()) {
        const QString folder = QDir(GetAliasDir(QLatin1String(kDataRootAlias))).filePath(QStringLiteral("DataWare/Version.1"));
        // A missing folder or unreadable vendor table must not stop the order form, so a failure
        // here is swallowed and the fallback source is printed.
        orv::IgnoringFailures([&] {
            orv::db::Query vendors(folder, QStringLiteral("select * from Vendors where VCode = :VCode"));
            // Bound as a parameter, so a quote inside the code cannot break the statement.
            vendors.setParam(QStringLiteral("VCode"), code);
            vendors.open();
            if (!vendors.isEmpty()) {
                sourceName = text(&vendors, "VName");
                sourcePhone = OrderFormPhone(text(&vendors, "p1"), text(&vendors, "EXT").trimmed());
            }
        });
    }
    pair(QString(), sourceName);
    pair(QString(), sourcePhone);
    blank(1);

    // 5. The heading.
    r.setFontSize(14);
    r.setBold(true);
    // Centred on the usable area, not on the page: 0.5 + 7.5 / 2 = 4.25. The two agree only while
    // the side margins are equal.
    r.printCenter(QStringLiteral("ITEM REPLACEMENT INFORMATION"), left + UsableWidth / 2);
    r.newLine();
    r.setFontSize(10);
    r.setBold(false);
    blank(2);

    // 6. The description.
    twoColumns(1.0);
    r.setBold(true);
    r.printTab(QStringLiteral("Description:"));
    r.setBold(false);
    {
        orv::report::MemoBuffer memo(cleanMemo(text(line, "Name")));
        // Tabs count from 0 here, so the text wraps inside the second column, beside its caption.
        r.setMemoTabs(memo, 1, 1);
        r.printMemo(memo);
    }
    blank(1);

    // An empty full-width cell with only a top border draws the line that ends the table; both
    // branches below finish with it.
    auto closing = [&] {
        r.clearTabs();
        r.setTab(left, Justify::Left, UsableWidth, 5, orv::report::BoxTop);
        r.printTab(QString());
        r.newLine();
        blank(2);
    };
    const QString origModel = text(line, "OrigModel").trimmed();
    // The two caption columns take 1 each, which leaves (7.5 - 2) / 2 = 2.75 per value. Caption
    // and value together make 3.75, so they line up with the two halves of the heading row.
    const double valueWidth = (UsableWidth - 2) / 2;
    if (!origModel.isEmpty()) {
        // 7. The original beside the replacement.
        r.clearTabs();
        r.setTab(left, Justify::Left, UsableWidth / 2, 5, BoxAll);
        r.setTab(kNaN, Justify::Left, UsableWidth / 2, 5, BoxAll);
        r.setBold(true);
        pair(QStringLiteral("Original"), QStringLiteral("Replacement"));
        r.setBold(false);
        r.clearTabs();
        r.setTab(left, Justify::Left, 1, 5);
        r.setTab(kNaN, Justify::Left, valueWidth, 5);
        r.setTab(kNaN, Justify::Left, 1, 5);
        r.setTab(kNaN, Justify::Left, valueWidth, 5);
        // The flag makes only the right half bold, which lets the replacement's cost stand out.
        auto four = [&](const QString &a, const QString &b, const QString &c, const QString &d, bool boldLast) {
            r.printTab(a);
            r.printTab(b);
            r.setBold(boldLast);
            r.printTab(c);
            r.printTab(d);
            r.setBold(false);
            r.newLine();
        };
        four(QStringLiteral("Make:"), text(line, "Make"), QStringLiteral("Make:"), text(line, "Make"), false);
        four(QStringLiteral("Model #:"), origModel, QStringLiteral("Model #:"), text(line, "Model"), false);
        four(QStringLiteral("Year:"), text(line, "OrigYear"), QStringLiteral("MSRP:"), money(num(line, "MSRP")), false);
        // The cost has no counterpart on the left, so two empty cells carry the position over to
        // the right half.
        four(QString(), QString(), QStringLiteral("Your Cost:"), money(num(line, "UCMaterial")), true);
        const QString origFeatures = text(line, "OrigFeatures"), features = text(line, "Features");
        if (!origFeatures.isEmpty() || !features.isEmpty()) {
            r.clearTabs();
            r.setTab(left, Justify::Left, UsableWidth / 2, 5);
            r.setTab(kNaN, Justify::Left, UsableWidth / 2, 5);
            r.setBold(true);
            pair(QStringLiteral("Features"), QStringLiteral("Features"));
            r.setBold(false);
            // Wrapping 0.1 narrower than the column, 3.65 instead of 3.75, keeps the left text
            // from touching the right one.
            const double inner = UsableWidth / 2 - 0.1;
            const auto leftLines = r.wrap(origFeatures, inner);
            const auto rightLines = r.wrap(features, inner);
            // Both texts are wrapped beforehand because they print row by row. With 2 lines on the
            // left and 5 on the right there are 5 rows, and the left cell is empty in the last
            // three.
            const size_t rows = std::max(leftLines.size(), rightLines.size());
            for (size_t i = 0; i < rows; ++i)
                pair(i < leftLines.size() ? leftLines[i].text : QString(),
                     i < rightLines.size() ? rightLines[i].text : QString());
            if (rightLines.size() >= leftLines.size())
                blank(1);
        }
        closing();
    } else {
        // 8. The replacement alone.
        fullRow(QStringLiteral("Replacement"), true);
        // Must follow fullRow, which has just cleared the tabs.
        twoColumns(1.0);
        pair(QStringLiteral("Make:"), text(line, "Make"));
        pair(QStringLiteral("Model #:"), text(line, "Model"));
        pair(QStringLiteral("MSRP:"), money(num(line, "MSRP")));
        pair(QStringLiteral("Your Cost:"), money(num(line, "UCMaterial")));
        const QString features = text(line, "Features");
        if (!features.isEmpty()) {
            fullRow(QStringLiteral("Features"), false);
            r.clearTabs();
            r.setTab(left, Justify::Left, UsableWidth, 5);
            // With no second column to keep in step, the memo can wrap the features itself. Unlike
            // the description, they keep their line breaks.
            orv::report::MemoBuffer memo(features);
            r.setMemoTabs(memo, 0, 0);
            r.printMemo(memo);
        }
        closing();
    }

    // 9. The expiry line and the notice at the foot of the page.
    while (r.linesLeft() > 3)
        r.newLine();
    r.setFontSize(8);
    // The field is looked up by exactly this spelling. A missing field or empty date gives an
    // invalid QDate, which selects the general notice instead of a date.
    const QDate expires = line->findField(QStringLiteral("ExperationDate"))
                              ? line->findField(QStringLiteral("ExperationDate"))->value().toDate()
                              : QDate();
    r.printCenter(expires.isValid() ? QStringLiteral("All prices quoted are good until ") +
                                          QLocale().toString(expires, QLocale::ShortFormat) + QLatin1Char('.')
                                    : QStringLiteral("Prices subject to change without notice."),
                  left + UsableWidth / 2);
    r.newLine();
    r.printCenter(fixed.copyright, left + UsableWidth / 2);
    r.newLine();
}
