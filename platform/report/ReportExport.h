#pragma once
// The export formats of a finished report: HTML, RTF, JPEG, multi-page TIFF and plain
// text, beside the PDF writer of PageRenderer.h. Each writer replays the page store; the
// formats are listed with their display names so that a report system can offer them.

#include "platform/report/PageStore.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv::report {

// The pages to export, as a list such as "1,3-5" (pages counted from 1). The empty text
// selects every page. A text that is not such a list raises EConvertError.
class PageRange {
public:
    PageRange() = default;
    explicit PageRange(const QString &text);

    bool isAll() const { return m_spans.empty(); }
    bool contains(int page) const;
    // The indices (from 0) of the selected pages of a store of `pageCount` pages, in order.
    std::vector<int> indices(int pageCount) const;

private:
    std::vector<std::pair<int, int>> m_spans;
};

// Writes a whole export file at once: the old file stays until the new one is complete.
// Raises EFileError (naming the file as a `what` file) when it cannot be written.
void writeExportFile(const QString &fileName, const QByteArray &data, const char *what);

// The resolution in dots per inch that the image outputs rasterise at. It starts at the
// screen's resolution (96 without a screen); a TIFF export sets it to 120 and it stays
// there, so later image exports of the run use the same resolution.
int exportResolution();
void setExportResolution(int dotsPerInch);

// Page `index` drawn on white at `dotsPerInch`, as a 24-bit image.
QImage pageImage(const PageStore &store, int index, int dotsPerInch);

// One HTML file, each page a section of its own size: texts as positioned text, the
// figures beneath them as a picture of the page.
void writeHtml(const PageStore &store, const QString &fileName, const PageRange &range = {},
               const QString &title = QString());

// One RTF file, one page of the document per page: texts in frames at their positions,
// the figures as a picture behind them.
void writeRtf(const PageStore &store, const QString &fileName, const PageRange &range = {});

// One JPEG file per page at the export resolution and `quality` (libjpeg's scale, 0 to
// 100). A single page is written to `fileName`; several pages to the file name with
// "_<page>" before the extension. Returns the files written.
QStringList writeJpegPages(const PageStore &store, const QString &fileName, const PageRange &range = {},
                           int quality = 75);

// One TIFF file with an image per page: 24 bits per pixel, LZW, at 120 dots per inch
// (which becomes the export resolution). The file name's extension becomes ".tif"; the
// name written is returned. The wait window shows the page being built. A page that
// cannot be drawn is reported and left out; a file that cannot be written raises
// EFileError and leaves no file.
QString writeTiff(const PageStore &store, const QString &fileName, const PageRange &range = {});

// Plain text on a grid of 16 characters and 6 lines per inch: each text at the cell of
// its left edge and baseline, pages separated by form feeds.
inline constexpr int kTextColumnsPerInch = 16;
inline constexpr int kTextLinesPerInch = 6;
QString pagesAsText(const PageStore &store, const PageRange &range = {});
void writeText(const PageStore &store, const QString &fileName, const PageRange &range = {});

// The export formats a report system offers, by display name ("Adobe Acrobat Document
// (*.pdf)", ...), with their file patterns.
struct ExportFormat {
    QString displayName;
    QString extensions; // "*.pdf", "*.html;*.htm", ...
    std::function<void(const PageStore &, const QString &fileName, const PageRange &)> write;
};
const std::vector<ExportFormat> &exportFormats();
// The format of that display name, or null.
const ExportFormat *findExportFormat(const QString &displayName);

} // namespace orv::report
