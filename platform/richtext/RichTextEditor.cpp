/*
 * Shows a RichDocument's body in a text edit whose wrap width follows the page and the zoom.
 * Attaching a document and changing the zoom both end in refreshLayout(), so the width is worked
 * out in one place. A right click becomes a signal rather than a context menu, and a paste is
 * followed by a repair of its pictures and a delayed return of the caret.
 */
#include "platform/richtext/RichTextEditor.h"

#include "platform/richtext/RichDocument.h"

#include <QMouseEvent>
#include <QTimer>
#include <QTextDocument>

namespace orv::richtext {

RichTextEditor::RichTextEditor(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setTabChangesFocus(false);
}

void RichTextEditor::setRichDocument(RichDocument *document)
{
    m_document = document;
    setDocument(document ? document->body() : nullptr);
    refreshLayout();
}

void RichTextEditor::refreshLayout()
{
    if (!m_document)
        return;
    m_document->setMergedTextColour(Qt::red);
    // The default page has 8640 twips of text, 576 pixels, so a zoom of 150 wraps at 864.
    setLineWrapColumnOrWidth(int(twipsToPixels(m_document->page().textWidth()) * m_zoom / 100.0));
    document()->setModified(false);
}

void RichTextEditor::setZoom(int percent)
{
    const int bounded = std::clamp(percent, 25, 500);
    if (bounded == m_zoom)
        return;
    // The widget's scale: the text grows and shrinks with it, the document stays as it is.
    zoomInF(float(10.0 * (bounded - m_zoom) / 100.0));
    // The step above is relative to the old percentage (100 to 150 adds 5 points), so m_zoom
    // changes after it.
    m_zoom = bounded;
    refreshLayout();
}

void RichTextEditor::setLocked(bool locked)
{
    setReadOnly(locked);
    QPalette p = palette();
    p.setColor(QPalette::Base, locked ? QColor(192, 192, 192) : QColor(Qt::white));
    setPalette(p);
}

void RichTextEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (!isReadOnly()) {
            setTextCursor(cursorForPosition(event->pos()));
            emit mergeFieldRequested();
        }
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void RichTextEditor::insertFromMimeData(const QMimeData *source)
{
    const int caret = textCursor().selectionStart();
    QTextEdit::insertFromMimeData(source);
    restorePictureResources(document());
    // Put back once the paste has settled, as the editor moves the caret after it.
    QTimer::singleShot(0, this, [this, caret] {
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(caret, document()->characterCount() - 1));
        setTextCursor(cursor);
    });
}

} // namespace orv::richtext
