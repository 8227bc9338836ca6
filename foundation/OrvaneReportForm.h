#pragma once
// The base of every claim document that the main window shows in its document panel. It
// gives the main window one way to make a document read-only, to pass it the Delete key
// and to ask it to finish before it is removed, and every document one print entry point.
#include <QWidget>

class TOrvaneReportForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool bReadOnly READ bReadOnly WRITE setBReadOnly)

public:
    explicit TOrvaneReportForm(QWidget *parent = nullptr);

    // A read-only document is disabled as a whole, every control included, unless it
    // keeps some of its controls working itself (ApplyReadOnly).
    bool bReadOnly() const { return m_readOnly; }
    void setBReadOnly(bool readOnly);

    // Each printable document prints itself from its own Print command.
    virtual void PrintDocument() = 0;
    // The Delete key pressed while the document is shown; nothing by default.
    virtual void DeleteKeyPressed();
    // Called before the document is removed from the panel; true when the document
    // finished something (stored a drawing, billed again), so that the focus goes back to
    // the claim's enclosure tree.
    virtual bool CloseDocument();

protected:
    // What read-only means for the document: by default it is disabled as a whole.
    virtual void ApplyReadOnly(bool readOnly);

private:
    bool m_readOnly = false;
};
