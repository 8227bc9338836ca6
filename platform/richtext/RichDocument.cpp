/*
 * Holds a document as three text documents, body, header and footer, set up alike and laid out on
 * one shared paint device. Merge fields, pictures and cell formulas are kept as custom properties
 * of text formats, so they travel with the text when fragments are copied. Field operations first
 * collect the runs that carry a field name and then edit them by position. Picture bytes live in
 * the format, and the image resource needed for drawing is rebuilt from them. Page count and table
 * calculation work on the body, while merging and colouring cover all three documents.
 */
#include "platform/richtext/RichDocument.h"

#include "platform/richtext/Formulas.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <atomic>

namespace orv::richtext {

namespace {

// The paint device every document lays out on: 96 dots per inch on every workstation.
QImage &layoutDevice()
{
    // Static because the layouts keep a pointer to the device, which must therefore outlive the
    // documents. At 96 dots per inch the value is 96 / 0.0254 = 3779.5, rounded to 3780 dots per
    // metre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(kLayoutDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

int nextFieldId()
{
    // One counter, starting at 1, serves fields and picture names alike. It is atomic, so
    // documents built on different threads do not draw the same number.
    static std::atomic<int> id{0};
    return ++id;
}

// Calls `visit` for each merge-field run of `document` (fragments of equal name and id
// joined); a visit may change the run's text, so runs are collected first.
QList<MergeFieldRun> collectFields(QTextDocument *document)
{
    QList<MergeFieldRun> runs;
    int lastId = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(kFieldName)) {
                lastId = -1;
                continue;
            }
            const int id = format.intProperty(kFieldId);
            // Formatting part of a field splits it into several fragments with one id; adjoining
            // ones are joined again here. Two fields side by side have different ids and stay
            // apart, even under the same name. A paragraph break takes up a position, so a field
            // running across one gives two runs.
            if (!runs.isEmpty() && id == lastId && runs.last().position + runs.last().length == fragment.position()) {
                runs.last().length += fragment.length();
                runs.last().text += fragment.text();
                continue;
            }
            runs.push_back({fragment.position(), fragment.length(), format.stringProperty(kFieldName), fragment.text(),
                            format.boolProperty(kFieldAutomatic)});
            lastId = id;
        }
    }
    return runs;
}

int mergeDocument(QTextDocument *document, const RichDocument::MergeResolver &resolve)
{
    const QList<MergeFieldRun> runs = collectFields(document);
    // One edit block: the layout follows once, and the merge is one undo step.
    QTextCursor block(document);
    block.beginEditBlock();
    // From the end, so that the positions of the earlier fields stay good.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        // Without a resolver the text stays as it is, but the field is still marked as merged
        // below. Fields are resolved from the last to the first.
        const QString text = resolve ? resolve(it->name, it->text) : it->text;
        QTextCursor cursor(document);
        cursor.setPosition(it->position);
        // A cursor reports the format of the character before it, so position + 1 reads the first
        // character of the run. The field's name and id stay in that format, which lets a later
        // merge find the field and fill it again.
        const QTextCharFormat format = [&] {
            QTextCursor probe(document);
            probe.setPosition(it->position + 1);
            QTextCharFormat f = probe.charFormat();
            f.setProperty(kFieldAutomatic, true);
            return f;
        }();
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        // An empty value would lose the field: it keeps one space.
        cursor.insertText(text.isEmpty() ? QStringLiteral(" ") : text, format);
    }
    block.endEditBlock();
    return int(runs.size());
}

void colourFields(QTextDocument *document, const QColor &colour)
{
    QTextCursor block(document);
    block.beginEditBlock();
    // The runs are collected beforehand because changing a format can split or join the fragments
    // being walked. Colouring leaves the text length alone, so front to back order is fine here.
    for (const MergeFieldRun &run : collectFields(document)) {
        // Fields not yet filled by a merge keep their colour.
        if (!run.automatic)
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        // A format holding just the colour is merged in, so font, field name and id survive.
        QTextCharFormat format;
        format.setForeground(colour);
        cursor.mergeCharFormat(format);
    }
    block.endEditBlock();
}

} // namespace

void prepareTextDocument(QTextDocument *document)
{
    // Fixes line breaks and page counts to the shared resolution, so they do not depend on the
    // screen in use.
    document->documentLayout()->setPaintDevice(&layoutDevice());
    // The page margins are added when a page is drawn; Qt's default document margin would come on
    // top of them.
    document->setDocumentMargin(0);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    document->setDefaultFont(font);
    document->setUndoRedoEnabled(true);
}

// An image format names a resource of its document, and that resource does not come along with
// copied text. This fills in the missing ones from the bytes in the format and leaves those
// already present alone.
void restorePictureResources(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat() || !format.hasProperty(kPictureData))
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QUrl url(image.name());
            if (!document->resource(QTextDocument::ImageResource, url).isNull())
                continue;
            const auto kind = PictureKind(image.intProperty(kPictureKind));
            QImage picture;
            // Metafiles are not decoded; they and unreadable bytes are shown as an empty frame of
            // the picture's size.
            if (kind == PictureKind::Wmf || kind == PictureKind::Emf || !picture.loadFromData(image.property(kPictureData).toByteArray()))
                picture = framedBoxImage(QSize(int(image.width()), int(image.height())));
            document->addResource(QTextDocument::ImageResource, url, picture);
        }
    }
}

QImage framedBoxImage(const QSize &pixels)
{
    // The minimum of 4 by 4 keeps the image valid for a size of 0.
    QImage image(pixels.expandedTo(QSize(4, 4)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // A one-pixel pen covers one pixel more than the rectangle's size, so a 4 by 4 image needs a 3
    // by 3 rectangle to keep the right and bottom lines inside.
    painter.drawRect(QRect(QPoint(0, 0), image.size() - QSize(1, 1)));
    return image;
}

RichDocument::RichDocument()
    : m_body(std::make_unique<QTextDocument>()), m_header(std::make_unique<QTextDocument>()),
      m_footer(std::make_unique<QTextDocument>())
{
    // Preparation comes first, so that the page size set below is laid out on the shared device.
    for (QTextDocument *d : {m_body.get(), m_header.get(), m_footer.get()})
        prepareTextDocument(d);
    setPage(m_page);
}

RichDocument::~RichDocument() = default;

void RichDocument::setPage(const PageSetup &page)
{
    m_page = page;
    // Margins that leave little or no room would give a size without usable pages, so each side is
    // held at 144 twips, a tenth of an inch, or more.
    const QSizeF text(twipsToPixels(std::max(page.textWidth(), 144)), twipsToPixels(std::max(page.textHeight(), 144)));
    m_body->setPageSize(text);
    // Header and footer get a width but no height: they are never split into pages.
    m_header->setTextWidth(text.width());
    m_footer->setTextWidth(text.width());
}

// Empties the texts and their undo history, so undo cannot bring the old content back. The page
// setup stays.
void RichDocument::clear()
{
    for (QTextDocument *d : {m_body.get(), m_header.get(), m_footer.get()}) {
        d->clear();
        d->clearUndoRedoStacks();
    }
}

// The other document must be a different object, because each text is cleared before its source is
// read.
void RichDocument::copyFrom(const RichDocument &other)
{
    const auto copy = [](QTextDocument *to, QTextDocument *from) {
        to->clear();
        QTextCursor cursor(to);
        cursor.insertFragment(QTextDocumentFragment(from));
        // insertFragment merges the first block into the empty one: keep its format.
        QTextCursor(to).setBlockFormat(from->begin().blockFormat());
    };
    copy(m_body.get(), other.m_body.get());
    copy(m_header.get(), other.m_header.get());
    copy(m_footer.get(), other.m_footer.get());
    // Runs after the text is in place, since it looks for the pictures in the formats just
    // inserted.
    for (QTextDocument *d : {m_body.get(), m_header.get(), m_footer.get()})
        restorePictureResources(d);
    setPage(other.m_page);
}

// The flag follows the body alone; a change to the header or footer does not show here.
bool RichDocument::isModified() const { return m_body->isModified(); }
void RichDocument::setModified(bool modified) { m_body->setModified(modified); }

// Lists the fields of the body only, while merge() also fills those in header and footer and may
// therefore return a larger number.
QList<MergeFieldRun> RichDocument::mergeFields() const { return collectFields(m_body.get()); }

int RichDocument::merge(const MergeResolver &resolve)
{
    int n = 0;
    for (QTextDocument *d : {m_body.get(), m_header.get(), m_footer.get()})
        n += mergeDocument(d, resolve);
    return n;
}

void RichDocument::setMergedTextColour(const QColor &colour)
{
    for (QTextDocument *d : {m_body.get(), m_header.get(), m_footer.get()})
        colourFields(d, colour);
}

void RichDocument::insertMergeField(QTextCursor &cursor, const QString &name, const QString &displayedText)
{
    // Starts from the format at the cursor so that the field looks like its surroundings. Behind a
    // merged field that format still carries the merged mark, which is cleared because this field
    // has not been filled yet.
    QTextCharFormat format = cursor.charFormat();
    format.setProperty(kFieldName, name);
    format.setProperty(kFieldId, nextFieldId());
    format.clearProperty(kFieldAutomatic);
    cursor.insertText(displayedText.isEmpty() ? placeholderText(name) : displayedText, format);
    // What is typed after the field is ordinary text.
    QTextCharFormat after = format;
    after.clearProperty(kFieldName);
    after.clearProperty(kFieldId);
    // With nothing selected this sets the format for the next text inserted through this same
    // cursor.
    cursor.setCharFormat(after);
}

bool RichDocument::insertPicture(QTextCursor &cursor, const QByteArray &bytes, PictureKind kind, const QSizeF &sizeTwips)
{
    QImage image;
    const QSize pixels(std::max(1, int(twipsToPixels(sizeTwips.width()))), std::max(1, int(twipsToPixels(sizeTwips.height()))));
    if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
        image = framedBoxImage(pixels);
    } else {
        // Unreadable bytes are refused before the document is touched, so a false result means
        // nothing was inserted.
        if (!image.loadFromData(bytes))
            return false;
    }
    QTextDocument *document = cursor.document();
    // The number makes the name unique within the running program, so two pictures do not share a
    // resource.
    const QString name = QStringLiteral("orvpic:%1").arg(nextFieldId());
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(std::max(1.0, twipsToPixels(sizeTwips.width())));
    format.setHeight(std::max(1.0, twipsToPixels(sizeTwips.height())));
    // The original bytes go into the format, from which restorePictureResources can rebuild the
    // image after a copy.
    format.setProperty(kPictureData, bytes);
    format.setProperty(kPictureKind, int(kind));
    cursor.insertImage(format);
    return true;
}

// A cell that was never given a name or formula returns an empty string, which the calculation
// takes as none.
QString RichDocument::cellName(const QTextTableCell &cell) { return cell.format().stringProperty(kCellName); }
QString RichDocument::cellFormula(const QTextTableCell &cell) { return cell.format().stringProperty(kCellFormula); }

void RichDocument::setCellNameAndFormula(QTextTableCell &cell, const QString &name, const QString &formula)
{
    // Starts from the cell's present format, because setFormat replaces it whole and spans or
    // other settings would be lost. An empty argument removes the property.
    QTextCharFormat format = cell.format();
    if (name.isEmpty())
        format.clearProperty(kCellName);
    else
        format.setProperty(kCellName, name);
    if (formula.isEmpty())
        format.clearProperty(kCellFormula);
    else
        format.setProperty(kCellFormula, formula);
    cell.setFormat(format);
}

// Tables in the header and footer are not worked out.
int RichDocument::recalculateFormulas(bool moneyFormat)
{
    return RecalculateTables(m_body.get(), moneyFormat);
}

} // namespace orv::richtext
