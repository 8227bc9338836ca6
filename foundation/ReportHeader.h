#pragma once
// The page header and footer that most printed claim documents carry: a framed block with
// the claim's key facts at the top of the page and, at the bottom, the brand name, two
// caption texts and (by preference) a bar code of the claim. Both draw on a page of the
// report canvas from the current claim row (FolderTable) and its phone book.
//
// The bar code is extended Code 39 (full ASCII): each character that plain Code 39 lacks
// is written as a pair of plain characters.

#include <QImage>
#include <QString>

#include <vector>

namespace orv::report {
class ReportCanvas;
}

// What the header and footer need from the program layer, registered at start-up. Until
// then the brand name is the product's company name, no brand has its own layout and
// there is no company logo.
struct ReportHeaderServices {
    QString (*brandName)() = nullptr;
    bool (*quenleyBrand)() = nullptr; // the installation's brand has a header of its own
    QImage (*companyLogo)() = nullptr; // a null image when there is none
};
void SetReportHeaderServices(const ReportHeaderServices &services);

// Draws the header at the top margin; afterwards the top margin lies below the header's
// frame and the bottom margin is 0.3 inch larger (room for the footer), and the position
// is at the home of the new margins. `dateText` is printed as the date of the report.
void PrintReportHeader(orv::report::ReportCanvas &report, const QString &dateText);
void PrintReportHeaderEx(orv::report::ReportCanvas &report, int unused, const QString &dateText);
// The current claim row's (FolderTable) field as printed: a date as "MM/DD/YYYY"; empty
// without an open claims table or such a field.
QString ClaimFieldText(const char *field);
// Draws the footer below the bottom margin line.
void PrintReportFooter(orv::report::ReportCanvas &report, const QString &rightText, const QString &leftText);
// Sets each margin that is not 0, raising a value below the printer's unprintable border
// to that border; false when any value had to be raised.
bool SetReportMargins(orv::report::ReportCanvas &report, double top, double bottom, double left, double right);

// ---- Code 39 ----

// The plain Code 39 characters of `text` in the extended (full ASCII) form; characters
// outside ASCII are dropped.
QString ExtendedCode39Text(const QString &text);
// The element widths of the bar code of plain Code 39 `text` with its start and stop
// characters, in narrow units: bar, space, bar, ... ending with a bar; a narrow space
// separates the characters. Characters that plain Code 39 lacks are dropped.
// A wide element is three narrow units.
std::vector<int> Code39Elements(const QString &text);
// The narrow element of the footer's bar code, in inches.
inline constexpr double kCode39NarrowWidth = 0.01;
// Prints the extended Code 39 bar code of `text` centred on `centerX`: bars `barHeight`
// high, `narrowWidth` the narrow element, and under them (when `readable`) the text in the
// current font. `bottom` is the bottom edge of the whole bar code, its text included.
void PrintExtendedCode39(orv::report::ReportCanvas &report, const QString &text, double centerX, double bottom,
                         double barHeight, double narrowWidth, bool readable);
