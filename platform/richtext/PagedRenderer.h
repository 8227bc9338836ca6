#pragma once
// Puts a rich document on pages: the body laid into pages of the document's paper and
// margins, with the page header text at the top and the footer text at the bottom of each
// page. Each page is drawn at 600 dots per inch into the report engine's picture recorder
// and replayed on a report page, so that text stays text in preview, printer and PDF.

#include "platform/report/Picture.h"

#include <QList>

namespace orv::report {
class ReportCanvas;
}

namespace orv::richtext {

class RichDocument;

// The number of pages the body fills (at least 1); lays the body out for the page.
int PageCount(const RichDocument &document);
// Page `index` (from 0) as a picture of the paper's size.
orv::report::Picture RenderPage(const RichDocument &document, int index);

// Draws every page of the document on the report, starting a new report page before
// every page but the first. A page that fails shows its message followed by
// " ReportPrint RSOnPrint Error" and printing goes on with the next page.
void PrintDocumentPages(orv::report::ReportCanvas &report, const RichDocument &document);

} // namespace orv::richtext
