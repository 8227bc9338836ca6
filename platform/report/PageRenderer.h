#pragma once
// Replays recorded drawings on a QPainter: the common ground of every output that draws
// (PDF here; the preview, the printer and the image formats replay pages the same way).

#include "platform/report/PageStore.h"

#include <QPageLayout>

class QPainter;

namespace orv::report {

// Paints `drawing` (whose indices refer to `resources`) with the painter's coordinates in
// device pixels: a point of (x, y) inches lands on (origin + (x, y) * pixelsPerInch).
void paintDrawing(QPainter &painter, const Drawing &drawing, const DrawingResources &resources,
                  double pixelsPerInch, const QPointF &origin = QPointF());

// Paints page `index` of the store with its top-left corner at the painter's origin.
void paintPage(QPainter &painter, const PageStore &store, int index, double pixelsPerInch);

// The paper of a page: its size (a page without one is Letter) without margins, landscape
// when it is wider than high.
QPageLayout pageLayout(const Page &page);

// Writes the store as a PDF file, one PDF page per page, texts as text. Throws EFileError
// when the file cannot be written.
void writePdf(const PageStore &store, const QString &fileName, const QString &title = QString());

} // namespace orv::report
