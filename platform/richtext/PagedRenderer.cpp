/*
 * Draws pages of a rich document as pictures and plays them on a report. PrintDocumentPages asks
 * PageCount for the number of pages, which lays the body out for the paper again, then for each
 * index records a picture with RenderPage and replays it. The body is one tall layout in which the
 * pages lie below each other, and a page is a clipped window on it. Header and footer are separate
 * documents drawn again on each page. Rendering may change the layout of the document it is given,
 * although it takes it as const.
 */
#include "platform/richtext/PagedRenderer.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/PictureReplay.h"
#include "platform/report/ReportCanvas.h"
#include "platform/richtext/RichDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace orv::richtext {

namespace {

constexpr int kPrintDpi = 600;
// Where the header and footer texts stand when their margins are 0: a quarter inch in
// from the paper's edge, where every printer reaches.
constexpr int kEdgeTwips = 360;

// Paragraph borders: neighbouring paragraphs with the same sides share one box.
void drawBorders(QPainter &painter, QTextDocument *document, const QRectF &visible)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const double width = document->pageSize().width() > 0 ? document->pageSize().width() : document->textWidth();
    // Walks the whole document for each page, because a box can begin on an earlier page than the
    // visible one. Such a box is drawn at full size and cut by the caller's clip, so its top line
    // appears only where it begins and its bottom line only where it ends.
    QTextBlock block = document->begin();
    while (block.isValid()) {
        const int sides = block.blockFormat().intProperty(kBorderSides);
        if (!sides) {
            block = block.next();
            continue;
        }
        const QTextBlockFormat first = block.blockFormat();
        QRectF box = layout->blockBoundingRect(block);
        // A missing width property reads as 0; the minimum here and the half pixel at the pen keep
        // the line visible.
        int lineTwips = std::max(1, first.intProperty(kBorderWidth));
        QTextBlock next = block.next();
        // A list paragraph and an ordinary one do not share a box even when their sides are the
        // same.
        while (next.isValid() && next.blockFormat().intProperty(kBorderSides) == sides && !next.textList() == !block.textList()) {
            box = box.united(layout->blockBoundingRect(next));
            next = next.next();
        }
        // The sides follow the margins of the first paragraph, not the length of the text, so the
        // box spans the full column whatever the lines hold.
        box.setLeft(first.leftMargin());
        box.setRight(width - first.rightMargin());
        if (box.intersects(visible)) {
            painter.save();
            painter.setPen(QPen(Qt::black, std::max(twipsToPixels(lineTwips), 0.5)));
            if (sides & BorderTop)
                painter.drawLine(box.topLeft(), box.topRight());
            if (sides & BorderBottom)
                painter.drawLine(box.bottomLeft(), box.bottomRight());
            if (sides & BorderLeft)
                painter.drawLine(box.topLeft(), box.bottomLeft());
            if (sides & BorderRight)
                painter.drawLine(box.topRight(), box.bottomRight());
            painter.restore();
        }
        // Goes on after the group, so that its members are not boxed a second time.
        block = next;
    }
}

void drawDocument(QPainter &painter, QTextDocument *document, const QRectF &visible)
{
    // The context's clip lets the layout pass over blocks outside the page, while the painter's
    // clip cuts those that straddle its edge. Text without a colour of its own takes the palette's
    // text colour, set to black so that a desktop theme does not reach the paper.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = visible;
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.save();
    painter.setClipRect(visible);
    document->documentLayout()->draw(&painter, context);
    drawBorders(painter, document, visible);
    painter.restore();
}

} // namespace

int PageCount(const RichDocument &document)
{
    // An editor lays the body out at its own width: pages come from the page again.
    const_cast<RichDocument &>(document).setPage(document.page());
    return std::max(1, document.body()->pageCount());
}

orv::report::Picture RenderPage(const RichDocument &document, int index)
{
    const PageSetup &page = document.page();
    // A page height of 0 or less means the body is laid out by width alone, as one endless page;
    // without a height the window below would be empty.
    if (document.body()->pageSize().height() <= 0)
        const_cast<RichDocument &>(document).setPage(page);
    // Twips to inches, 1440 to the inch: a width of 12240 gives 8.5.
    const QSizeF paper(page.paperWidth / 1440.0, page.paperHeight / 1440.0);
    orv::report::PictureRecorder recorder(paper, kPrintDpi);
    {
        // The inner scope ends the painter before the picture is taken from the recorder.
        QPainter painter(&recorder);
        // From here on coordinates are layout pixels, the unit of the documents' own layouts, and
        // not recorder dots.
        painter.scale(kPrintDpi / kLayoutDpi, kPrintDpi / kLayoutDpi);
        const QSizeF text = document.body()->pageSize();
        const double left = twipsToPixels(page.marginLeft);
        // The body.
        painter.save();
        // Moves the wanted page up to the top margin. With a text height of 864, index 1 shows the
        // layout from 864 to 1728.
        painter.translate(left, twipsToPixels(page.marginTop) - index * text.height());
        drawDocument(painter, document.body(), QRectF(0, index * text.height(), text.width(), text.height()));
        painter.restore();
        // The header and footer texts.
        QTextDocument *header = document.header();
        if (!header->isEmpty()) {
            // The width must be set before size() is read, since the height follows from the line
            // breaks.
            header->setTextWidth(text.width());
            painter.save();
            painter.translate(left, twipsToPixels(page.headerMargin > 0 ? page.headerMargin : kEdgeTwips));
            drawDocument(painter, header, QRectF(QPointF(0, 0), header->size()));
            painter.restore();
        }
        QTextDocument *footer = document.footer();
        if (!footer->isEmpty()) {
            footer->setTextWidth(text.width());
            // The footer is placed by its lower edge, so more lines make it grow upwards. On paper
            // 15840 twips high with no footer margin that edge is at 15840 - 360 = 15480.
            const double bottom = twipsToPixels(page.paperHeight - (page.footerMargin > 0 ? page.footerMargin : kEdgeTwips));
            painter.save();
            painter.translate(left, bottom - footer->size().height());
            drawDocument(painter, footer, QRectF(QPointF(0, 0), footer->size()));
            painter.restore();
        }
    }
    return recorder.picture();
}

void PrintDocumentPages(orv::report::ReportCanvas &report, const RichDocument &document)
{
    const PageSetup &page = document.page();
    const QRectF paper(0, 0, page.paperWidth / 1440.0, page.paperHeight / 1440.0);
    const int pages = PageCount(document);
    for (int i = 0; i < pages; ++i) {
        try {
            // The picture is finished before replay starts, so an error while rendering puts
            // nothing on the report page.
            const orv::report::Picture picture = RenderPage(document, i);
            orv::report::playPictureOnReport(report, picture, paper);
        } catch (const std::exception &e) {
            const QString message = dynamic_cast<const orv::Exception *>(&e) ? static_cast<const orv::Exception &>(e).message()
                                                                             : QString::fromLocal8Bit(e.what());
            orv::Messages().messageDlg(message + QStringLiteral(" ReportPrint RSOnPrint Error"), orv::MsgDlgType::Information,
                                       orv::mbOK, 0);
        }
        // Stands outside the try block, so a failed page still uses up its report page and the
        // later ones keep their places.
        if (i + 1 < pages)
            report.newPage();
    }
}

} // namespace orv::richtext
