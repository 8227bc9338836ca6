/*
 * Builds the preview dialog: a tool bar, two inch rulers and a scroll area holding the page
 * preview. The preview owns the page and zoom state; buttons and edits only call it, and its
 * signals bring the texts and rulers up to date. Saving picks a writer by file extension and
 * printing passes the same page store to a printer chosen first. Both commands show an Exception
 * raised by that work as a message instead of letting it leave the slot.
 */
#include "platform/report/ReportPreviewWindow.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrinter.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::report {

// A ruler in inches along the top or the left of the page, eighths marked, inches numbered.
class PreviewRuler : public QWidget {
public:
    static constexpr int kThickness = 20;

    PreviewRuler(Qt::Orientation orientation, ReportPreview *preview, QWidget *parent)
        : QWidget(parent), m_orientation(orientation), m_preview(preview)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(kThickness);
        else
            setFixedWidth(kThickness);
    }

protected:
    // Ticks are placed from the preview's present position and scale at each paint, so the ruler
    // stores no scroll or zoom state but must be repainted whenever either changes.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        const bool horizontal = m_orientation == Qt::Horizontal;
        const QSizeF page = m_preview->pageSizeInches();
        const double length = horizontal ? page.width() : page.height();
        // The page's corner in ruler coordinates, found by mapping both widgets to their common
        // window. With the page scrolled 100 pixels past the ruler's start the origin is -100, and
        // at 96 pixels per inch the 2 inch tick lands at 92.
        const QPoint origin = m_preview->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
        const double ppi = m_preview->pixelsPerInch();
        QFont f = font();
        f.setPointSizeF(7);
        p.setFont(f);
        // The loop counts in whole eighths to avoid adding up fractions: 8.5 inches gives ticks 0
        // to 68.
        for (int eighth = 0; eighth <= int(length * 8); ++eighth) {
            const double at = (horizontal ? origin.x() : origin.y()) + eighth / 8.0 * ppi;
            // Inches get the full 20 pixels, halves 10 and the other eighths 5.
            const int tick = eighth % 8 == 0 ? kThickness : eighth % 4 == 0 ? kThickness / 2 : kThickness / 4;
            if (horizontal)
                p.drawLine(QPointF(at, kThickness - tick), QPointF(at, kThickness));
            else
                p.drawLine(QPointF(kThickness - tick, at), QPointF(kThickness, at));
            // The zero tick stays without a number; numbering starts at 1 inch.
            if (eighth % 8 == 0 && eighth > 0) {
                const QString n = QString::number(eighth / 8);
                if (horizontal)
                    p.drawText(QPointF(at + 2, 9), n);
                else
                    p.drawText(QPointF(2, at + 10), n);
            }
        }
    }

private:
    Qt::Orientation m_orientation;
    // Borrowed from the window and read at every paint, so it has to be valid whenever the ruler
    // is painted.
    ReportPreview *m_preview;
};

// The order of construction matters: the tool bar needs its layout before addButton() appends to
// it, the preview must exist before the buttons and rulers that refer to it, and the edits and the
// label before updateTexts() fills them.
ReportPreviewWindow::ReportPreviewWindow(QWidget *parent, const QString &title) : QDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("ScrollBox"));
    // Created without a parent because setScrollArea() hands it to the area, which then owns it.
    m_preview = new ReportPreview;
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setScrollArea(m_area);
    m_preview->takeScrollKeysFrom(this);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    auto *bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    m_toolBar->setLayout(bar);

    connect(addButton(QStringLiteral("SBPrint"), QStringLiteral("Print"), QStringLiteral("Print Report")),
            &QToolButton::clicked, this, &ReportPreviewWindow::printReport);
    connect(addButton(QStringLiteral("SBSave"), QStringLiteral("Save"), QStringLiteral("Save Report To File")),
            &QToolButton::clicked, this, &ReportPreviewWindow::saveReport);
    // Pairs a button's name, caption and hint with the ReportPreview method it runs. Methods
    // listed here take no arguments, so clicked can be connected to them directly.
    struct PreviewCommand {
        const char *name, *caption, *hint;
        void (ReportPreview::*slot)();
    };
    static const PreviewCommand commands[] = {
        {"SBZoomIn", "Zoom In", "Zoom In", &ReportPreview::zoomIn},
        {"SBZoomOut", "Zoom Out", "Zoom Out", &ReportPreview::zoomOut},
        {"SBZoomPageWidth", "Pg Width", "Zoom Page Width", &ReportPreview::zoomPageWidth},
        {"SBZoomPage", "Whole Pg", "Zoom Whole Page", &ReportPreview::zoomWholePage},
        {"SBPrevPage", "Prev Pg", "Previous Page", &ReportPreview::prevPage},
        {"SBNextPage", "Next Pg", "Next Page", &ReportPreview::nextPage},
    };
    for (const PreviewCommand &c : commands)
        connect(addButton(QLatin1String(c.name), QLatin1String(c.caption), QLatin1String(c.hint)), &QToolButton::clicked,
                m_preview, c.slot);
    const auto addEdit = [&](const QString &name, const QString &label) {
        bar->addWidget(new QLabel(label, m_toolBar));
        auto *edit = new QLineEdit(m_toolBar);
        edit->setObjectName(name);
        edit->setMaximumWidth(60);
        bar->addWidget(edit);
        // Page Up, Page Down, Home, End, Up and Down typed in the edit scroll the page; plain Left
        // and Right still move the cursor.
        m_preview->takeScrollKeysFrom(edit);
        return edit;
    };
    m_zoomEdit = addEdit(QStringLiteral("ZoomEdit"), QStringLiteral("Zoom %"));
    m_pageEdit = addEdit(QStringLiteral("PageEdit"), QStringLiteral("Page #"));
    connect(m_zoomEdit, &QLineEdit::editingFinished, this, &ReportPreviewWindow::zoomEdited);
    connect(m_pageEdit, &QLineEdit::editingFinished, this, &ReportPreviewWindow::pageEdited);
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    bar->addWidget(m_pageLabel);
    bar->addStretch(1);
    connect(addButton(QStringLiteral("SBClose"), QStringLiteral("Close"), QStringLiteral("Close Preview")),
            &QToolButton::clicked, this, &QDialog::accept);

    m_hRuler = new PreviewRuler(Qt::Horizontal, m_preview, this);
    m_hRuler->setObjectName(QStringLiteral("HorzRuler"));
    m_vRuler = new PreviewRuler(Qt::Vertical, m_preview, this);
    m_vRuler->setObjectName(QStringLiteral("VertRuler"));

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(m_area, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addLayout(grid, 1);

    // The rulers lie outside the scrolled content, so scrolling, zooming or turning a page does
    // not repaint them by itself.
    const auto rulersMoved = [this] {
        m_hRuler->update();
        m_vRuler->update();
    };
    connect(m_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, rulersMoved);
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, rulersMoved);
    connect(m_preview, &ReportPreview::pageChanged, this, [this, rulersMoved] {
        updateTexts();
        rulersMoved();
    });
    connect(m_preview, &ReportPreview::zoomChanged, this, [this, rulersMoved] {
        updateTexts();
        rulersMoved();
    });

    // The default choice of printer, with this window as the last argument. The qualified name is
    // needed because the plain one would find this member inside the class.
    choosePrinter = [this](QPrinter &printer, int pageCount) {
        return orv::report::choosePrinter(printer, pageCount, this);
    };
    m_preview->setZoom(100);
    // The preview already starts at zoom 100, so the call above emits no signal and the texts have
    // to be filled here.
    updateTexts();
    setWindowState(windowState() | Qt::WindowMaximized);
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

// Buttons are appended to the tool bar's layout, so the order of the calls is their order on
// screen.
QToolButton *ReportPreviewWindow::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void ReportPreviewWindow::setPages(std::shared_ptr<const PageStore> store)
{
    m_preview->setPages(std::move(store));
}

// Reads the values back from the preview, so the edits show what was accepted rather than what was
// typed.
void ReportPreviewWindow::updateTexts()
{
    m_zoomEdit->setText(QString::number(m_preview->zoom(), 'f', 1));
    m_pageEdit->setText(QString::number(m_preview->currentPage()));
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

// Text that is not a number changes nothing, and the edit returns to the current zoom. Typing 1000
// sets the upper limit, shown as 400.0. The closing updateTexts() is needed because a value
// clamped to the present zoom emits no signal.
void ReportPreviewWindow::zoomEdited()
{
    bool ok = false;
    const double zoom = m_zoomEdit->text().trimmed().toDouble(&ok);
    if (ok && zoom != m_preview->zoom())
        m_preview->setZoom(zoom);
    updateTexts();
}

// Works like zoomEdited(): in a report of 5 pages, 99 goes to page 5 and other text brings back
// the current number.
void ReportPreviewWindow::pageEdited()
{
    bool ok = false;
    const int page = m_pageEdit->text().trimmed().toInt(&ok);
    if (ok && page != m_preview->currentPage())
        m_preview->setCurrentPage(page);
    updateTexts();
}

void ReportPreviewWindow::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first. The page is centred in the area, so a new width can
    // move the ruler's origin even without scrolling.
    QDialog::resizeEvent(event);
    m_hRuler->update();
    m_vRuler->update();
}

// The extension alone decides the format, whatever its case: "Report.HTM" gives "htm", which
// matches "*.htm" in a pattern list such as "*.html;*.htm". Print files and text are tested before
// the table of formats. A name without an extension, or with one that nothing matches, raises
// EConvertError.
void ReportPreviewWindow::saveTo(const QString &fileName) const
{
    const PageStore empty;
    // Without pages the empty store stands in, so the writers still get a valid reference. Both
    // operands are const lvalues, so the store is not copied.
    const PageStore &store = m_preview->pages() ? *m_preview->pages() : empty;
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("kvp") || ext == QLatin1String("qvr")) {
        savePrintFile(store, fileName);
        return;
    }
    if (ext == QLatin1String("txt")) {
        writeText(store, fileName);
        return;
    }
    for (const ExportFormat &format : exportFormats())
        if (!ext.isEmpty() && format.extensions.split(QLatin1Char(';')).contains(QStringLiteral("*.") + ext)) {
            format.write(store, fileName, PageRange());
            return;
        }
    throw EConvertError(QStringLiteral("Reports cannot be saved as '%1' files.").arg(ext));
}

void ReportPreviewWindow::saveReport()
{
    QStringList filters{QStringLiteral("Orvane File Preview (*.KVP)")};
    for (const ExportFormat &format : exportFormats())
        filters.append(format.displayName);
    filters.append(QStringLiteral("Text File (*.txt)"));
    // Just the name comes back, so saveTo() goes by its extension and not by the filter picked in
    // the dialog. An empty name ends the command.
    const QString fileName = Messages().getSaveFileName(QStringLiteral("Save Report"), QString(), filters.join(QLatin1String(";;")));
    if (fileName.isEmpty())
        return;
    try {
        saveTo(fileName);
    } catch (const Exception &e) {
        Messages().showException(e.message());
    }
}

void ReportPreviewWindow::printReport()
{
    if (!m_preview->pages() || m_preview->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    useCurrentPrinter(printer);
    // The printer is set up by useCurrentPrinter() before the choice is offered. An unset
    // choosePrinter, or one that returns false, ends the command with nothing printed.
    if (!choosePrinter || !choosePrinter(printer, m_preview->pageCount()))
        return;
    try {
        orv::report::printReport(*m_preview->pages(), printer, m_jobName);
    } catch (const Exception &e) {
        Messages().showException(e.message());
    }
}

} // namespace orv::report
