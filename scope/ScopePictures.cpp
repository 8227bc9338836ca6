// The pictures of a contents cost database ("Orvane® GRAPHICS SEARCH"): a picture whose
// parts are painted in their own colours in a hidden map. Resting the mouse on a part
// names it; a click on it moves the item grids to its line item.
#include "scope/Fpvss.h"

#include "estimate/CostDbTree.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

using orv::Quietly;
using orv::db::Field;

namespace {

constexpr int kMsgId = 999;

// A field the table lacks reads as 0, the same as a stored zero, so callers cannot tell the two
// apart.
int intOf(orv::db::DataSet *t, const char *name)
{
    const Field *f = t->findField(QLatin1String(name));
    return f ? f->asInteger() : 0;
}

// The colour value a map region is stored under: red in the low byte, blue in the high.
quint32 colorValue(QRgb rgb)
{
    // The alpha of the pixel is dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return quint32(qRed(rgb)) | quint32(qGreen(rgb)) << 8 | quint32(qBlue(rgb)) << 16;
}

} // namespace

void TScopeSheet::buildPictureParts()
{
    ImgPanel = new QWidget(ViewPanel);
    ImgPanel->setObjectName(QStringLiteral("ImgPanel"));
    auto *layout = new QVBoxLayout(ImgPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox(ImgPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    layout->addWidget(ComboBox1);
    ScrollBox1 = new QScrollArea(ImgPanel);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    DBImage1 = new QLabel;
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    // Without tracking, Qt sends move events only while a button is held, and resting the mouse
    // would never start the timer.
    DBImage1->setMouseTracking(true);
    // Top-left alignment keeps label coordinates equal to picture pixels, which the lookups in
    // m_map rely on.
    DBImage1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label, which is why it was made without a parent.
    ScrollBox1->setWidget(DBImage1);
    layout->addWidget(ScrollBox1, 1);
    ViewPanel->addWidget(ImgPanel);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starting a running QTimer restarts it, so the timeout comes 500 ms after the last move that
    // started it, not after the first.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Quietly([&] { Timer1Timer(); }); });
    // QComboBox emits activated only for a choice by the user; code that sets the index has to
    // call ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, [this] { Quietly([&] { ComboBox1Change(); }); });
    DBImage1->installEventFilter(this);
}

// Returns false for handled events too, so the label still gets its normal processing.
bool TScopeSheet::pictureEvent(QObject *watched, QEvent *event)
{
    if (!DBImage1 || watched != DBImage1)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        DBImage1MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease: {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        Quietly([&] { DBImage1MouseUp(pos); });
        break;
    }
    case QEvent::Leave:
    case QEvent::FocusOut:
        if (ImageHint)
            ImageHint->hide();
        break;
    default:
        break;
    }
    return false;
}

void TScopeSheet::OpenPictures()
{
    if (!m_pictures)
        return;
    m_cimages = std::make_unique<orv::db::Table>(m_dbFolder, QStringLiteral("CImages.DB"));
    AbortIfFailed(SafeOpen(m_cimages.get(), kMsgId));
    // The map table is optional. Without it RegionAt finds nothing, and the pictures show without
    // hints or clickable parts.
    if (orv::db::tableExists(m_dbFolder, QStringLiteral("CImgMap.DB"))) {
        m_cimgmap = std::make_unique<orv::db::Table>(m_dbFolder, QStringLiteral("CImgMap.DB"));
        AbortIfFailed(SafeOpen(m_cimgmap.get(), kMsgId));
    }
    ComboBox1->clear();
    // Each entry carries its row's UniqueID as item data. ComboBox1Change looks the row up by
    // that, so equal descriptions do no harm.
    for (m_cimages->first(); !m_cimages->eof(); m_cimages->next())
        ComboBox1->addItem(m_cimages->fieldByName(QStringLiteral("Description"))->asString(), intOf(m_cimages.get(), "UniqueID"));
    if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
        ComboBox1Change();
    }
}

void TScopeSheet::ClosePictures()
{
    if (ImageHint)
        ImageHint->hide();
    // A timeout still pending must not bring up a hint for a picture that is being closed.
    Timer1->stop();
    for (auto *t : {&m_cimages, &m_cimgmap})
        if (*t)
            orv::IgnoringFailures([&] {
                (*t)->close();
                t->reset();
            });
    // With a null map RegionAt gives up before it touches the tables.
    m_map = QImage();
    m_pictureUnique = -1;
}

void TScopeSheet::ComboBox1Change()
{
    // The combo box keeps its entries after ClosePictures, so a choice can arrive when there is no
    // table to read.
    if (!m_cimages || !m_cimages->active() || ComboBox1->currentIndex() < 0)
        return;
    // If the row is gone, the previous picture, map and m_pictureUnique all stay, and so still
    // belong together.
    if (!m_cimages->locate(QStringLiteral("UniqueID"), {ComboBox1->currentData()}))
        return;
    // The new picture and its map.
    const int width = intOf(m_cimages.get(), "ImgWidth"), height = intOf(m_cimages.get(), "ImgHeight");
    QPixmap picture;
    picture.loadFromData(m_cimages->fieldByName(QStringLiteral("Image"))->asBytes());
    if (DBImage1->size() != QSize(width, height))
        DBImage1->setFixedSize(width, height);
    DBImage1->setPixmap(picture);
    QImage map;
    map.loadFromData(m_cimages->fieldByName(QStringLiteral("ImageMap"))->asBytes());
    const QSize mapSize(intOf(m_cimages.get(), "ImgMapWidth"), intOf(m_cimages.get(), "ImgMapHeight"));
    // The map is brought to its stored size unless that size is empty or already right. scaled()
    // defaults to the fast transformation, which picks existing pixels; smoothing would blend
    // neighbouring colours into values that match no region.
    m_map = map.isNull() || mapSize.isEmpty() || map.size() == mapSize ? map : map.scaled(mapSize);
    m_pictureUnique = intOf(m_cimages.get(), "UniqueID");
}

// Scans the whole map table for rows with this picture's id and the colour under pos, moving the
// table's cursor although the method is const. The out parameters count only when it returns true:
// with two matching rows they already hold the first one's values.
bool TScopeSheet::RegionAt(const QPoint &pos, QString &description, int &repairUnique) const
{
    if (m_map.isNull() || !m_map.rect().contains(pos) || !m_cimgmap || !m_cimgmap->active())
        return false;
    const quint32 color = colorValue(m_map.pixel(pos));
    int matches = 0;
    for (m_cimgmap->first(); !m_cimgmap->eof(); m_cimgmap->next()) {
        if (intOf(m_cimgmap.get(), "ImageUID") != m_pictureUnique || quint32(intOf(m_cimgmap.get(), "Color")) != color)
            continue;
        // A colour stored twice for one picture is ambiguous, so it names no part at all.
        if (++matches > 1)
            return false;
        description = m_cimgmap->fieldByName(QStringLiteral("Description"))->asString();
        // The id is read as text; if that is blank or not a number, toInt() gives 0.
        repairUnique = m_cimgmap->fieldByName(QStringLiteral("RepairUID"))->asString().trimmed().toInt();
    }
    return matches == 1;
}

void TScopeSheet::DBImage1MouseMove(const QPoint &pos)
{
    m_mapColor = !m_map.isNull() && m_map.rect().contains(pos) ? colorValue(m_map.pixel(pos)) : 0;
    m_hoverPos = pos;
    // The first move after a hint only clears the flag, leaving hint and hand cursor in place. The
    // next move resets the cursor and starts the timer, whose timeout hides the old hint.
    if (m_hintShown) {
        m_hintShown = false;
        return;
    }
    DBImage1->setCursor(Qt::ArrowCursor);
    Timer1->start();
}

void TScopeSheet::Timer1Timer()
{
    Timer1->stop();
    if (ImageHint)
        ImageHint->hide();
    const QPoint pos = m_hoverPos;
    // Only a point of the picture that the scroll box shows.
    const QPoint inBox = DBImage1->mapTo(ScrollBox1->viewport(), pos);
    // The picture may have been scrolled since the last move. Scrolled 300 to the right, a point
    // at x = 350 lies at 50 in the viewport; at x = 200 it lies at -100 and gets no hint.
    if (!ScrollBox1->viewport()->rect().contains(inBox) || !DBImage1->rect().contains(pos))
        return;
    QString description;
    int repair = 0;
    if (!RegionAt(pos, description, repair))
        return;
    m_hintShown = true;
    DBImage1->setCursor(Qt::PointingHandCursor);
    DBImage1->setToolTip(description);
    ShowImageHint(description, pos);
}

void TScopeSheet::ShowImageHint(const QString &text, const QPoint &pos)
{
    const int scrollBar = ScrollBox1->verticalScrollBar()->sizeHint().width();
    const QFontMetrics metrics(DBImage1->font());
    // Text too wide for the picture gets no hint: with a label 400 wide and a scroll bar of 16,
    // that means 382 pixels or more.
    if (text.isEmpty() || metrics.horizontalAdvance(text) >= DBImage1->width() - scrollBar - 2) {
        if (ImageHint)
            ImageHint->hide();
        return;
    }
    if (!ImageHint) {
        // Made once and reused. Qt::ToolTip makes it a window of its own, so it is placed in
        // screen coordinates below.
        ImageHint = new QLabel(this, Qt::ToolTip);
        ImageHint->setObjectName(QStringLiteral("ImageHint"));
        ImageHint->setAutoFillBackground(true);
        QPalette pal = ImageHint->palette();
        pal.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
        ImageHint->setPalette(pal);
    }
    ImageHint->setFont(DBImage1->font());
    ImageHint->setText(text);
    ImageHint->adjustSize();
    // adjustSize() can leave a window narrower than its text, because Qt limits it to a share of
    // the screen.
    if (ImageHint->width() < metrics.horizontalAdvance(text))
        ImageHint->resize(metrics.horizontalAdvance(text), ImageHint->height());
    // Right of and a little above the pointer, kept inside the scroll box.
    QPoint at = DBImage1->mapTo(ScrollBox1, pos) + QPoint(16, -2);
    // With a box 500 wide, a hint of 120 and a scroll bar of 16, a hint starting at 466 would end
    // at 586, so it moves left by 141 to 325.
    if (at.x() + ImageHint->width() > ScrollBox1->width())
        at.rx() -= ImageHint->width() + scrollBar + 5;
    const int bottom = ScrollBox1->height() - ScrollBox1->horizontalScrollBar()->sizeHint().height();
    if (at.y() + ImageHint->height() > bottom)
        at.ry() -= ImageHint->height();
    const QPoint global = ScrollBox1->mapToGlobal(at);
    if (!ImageHint->isVisible() || ImageHint->pos() != global) {
        ImageHint->move(global);
        ImageHint->show();
    }
}

void TScopeSheet::DBImage1MouseUp(const QPoint &pos)
{
    BusyCursor busy;
    QString description;
    int repair = 0;
    if (!RegionAt(pos, description, repair))
        return;
    // Unique is a reserved word in SQL, hence the quotes around the column name.
    orv::db::Query search(m_dbFolder, QStringLiteral("SELECT lvl, lti FROM dbsearch WHERE \"Unique\" = :unique"));
    search.setParam(QStringLiteral("unique"), repair);
    search.open();
    int rows = 0, treeIndex = -1;
    for (search.first(); !search.eof(); search.next()) {
        ++rows;
        treeIndex = intOf(&search, "lti");
    }
    search.close();
    // The grids move only for exactly one search row; with none or several, the target would be
    // unknown or ambiguous.
    if (rows != 1)
        return;
    if (m_level != 1)
        SpeedButton2Click();
    MoveGridsToItem(treeIndex);
    GetActiveScopeGrid()->viewport()->update();
    RefreshScopeSheet(true, false);
}
