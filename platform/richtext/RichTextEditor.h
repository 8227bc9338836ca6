#pragma once
// The word-processor editor: a text edit over a rich document's body, laid out at the
// page's text width, with undo, zoom, merged text shown red, a locked (silver, read-only)
// look and the right-click request for a merge field.

#include <QTextEdit>

namespace orv::richtext {

class RichDocument;

class RichTextEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget *parent = nullptr);

    // Shows `document` (not owned); the editor follows its page.
    void setRichDocument(RichDocument *document);
    RichDocument *richDocument() const { return m_document; }
    // Lays the text out at the page's text width again (after a page change or a load).
    void refreshLayout();

    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // Silver and read-only, or white and editable.
    void setLocked(bool locked);

signals:
    // The right mouse button was pressed over the text of an editable document.
    void mergeFieldRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // A paste keeps the caret where it was before the paste, and pictures pasted from
    // another document get their shown image.
    void insertFromMimeData(const QMimeData *source) override;

private:
    RichDocument *m_document = nullptr;
    int m_zoom = 100;
};

} // namespace orv::richtext
