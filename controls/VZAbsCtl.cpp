/*
 * Lays out a panel with a left and a right caption above an edit area that descendants supply. The
 * caption setters store their value and then run ArrangeControls, which asks the virtual
 * EditFontSize and EditBoxMinHeight what the edit area needs. From the answers it sets the caption
 * font, the caption height and the least size kept in m_bounds. A descendant must override both
 * methods, and must be able to answer them, before any of those setters is called.
 */
#include "controls/VZAbsCtl.h"

#include "foundation/Formatting.h"
#include "platform/core/Errors.h"

#include <QLabel>
#include <QResizeEvent>

namespace orv::controls {

TMagicAbstractControl::TMagicAbstractControl(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(QFont(QStringLiteral("Arial"), 9));
    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    m_captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_captionRightLabel = new QLabel(this);
    m_captionRightLabel->setObjectName(QStringLiteral("CaptionRightLabel"));
    m_captionRightLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    for (QLabel *label : {m_captionLabel, m_captionRightLabel})
        label->setFont(QFont(QStringLiteral("Arial"), 8));
    auto *focus = new FocusAsWhole(this);
    connect(focus, &FocusAsWhole::entered, this, &TMagicAbstractControl::OnEnter);
    connect(focus, &FocusAsWhole::left, this, &TMagicAbstractControl::OnExit);
    // ArrangeControls is not run here: in this constructor the virtual calls would reach this
    // class's own EditFontSize, which throws. A descendant runs it once its edit area exists.
    resize(m_bounds.width(), m_bounds.height());
}

QString TMagicAbstractControl::Caption() const
{
    return m_captionLabel->text();
}

void TMagicAbstractControl::SetCaption(const QString &caption)
{
    m_captionLabel->setText(caption);
    ArrangeControls();
}

QString TMagicAbstractControl::CaptionRight() const
{
    return m_captionRightLabel->text();
}

void TMagicAbstractControl::SetCaptionRight(const QString &caption)
{
    m_captionRightLabel->setText(caption);
    ArrangeControls();
}

void TMagicAbstractControl::SetCaptionFontPercent(int percent)
{
    m_captionFontPercent = percent;
    ArrangeControls();
}

QColor TMagicAbstractControl::PanelColor() const
{
    return palette().color(QPalette::Window);
}

void TMagicAbstractControl::SetPanelColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without this a child widget does not paint its Window colour, and the new colour would not
    // show.
    setAutoFillBackground(true);
}

int TMagicAbstractControl::EditBoxMinHeight()
{
    throw Exception(QStringLiteral("EditBoxMinHeight is abstract"));
}

int TMagicAbstractControl::EditFontSize()
{
    throw Exception(QStringLiteral("EditFontSize is abstract"));
}

void TMagicAbstractControl::ArrangeControls()
{
    if (!m_captionLabel || !m_captionRightLabel)
        return;
    QFont captionFont = m_captionLabel->font();
    // At 80 percent a 10-point edit gets 8-point captions and a 9-point edit gets 7, as the
    // division rounds down. The floor of 1 keeps the size valid for Qt, also when the edit font is
    // set in pixels and reports -1 points.
    captionFont.setPointSize(std::max(1, EditFontSize() * m_captionFontPercent / 100));
    const QFontMetrics metrics(captionFont);
    m_captionHeight = metrics.height() + metrics.descent() / 2;
    for (QLabel *label : {m_captionLabel, m_captionRightLabel}) {
        label->setFont(captionFont);
        label->adjustSize();
        // Each label keeps the width of its text, but both get the same height so that the edit
        // area starts on one line.
        label->resize(label->width(), m_captionHeight);
    }
    m_captionLabel->move(0, 0);

    m_editBoxHeight = EditBoxMinHeight();
    m_bounds.raiseHeight(m_captionHeight + m_editBoxHeight);
    int minimumWidth = m_captionLabel->width() + m_captionRightLabel->width();
    // Two visible captions are kept apart by as many pixels as the caption font has points; a
    // single caption needs no gap.
    if (!IsBlank(Caption()) && !IsBlank(CaptionRight()))
        minimumWidth += captionFont.pointSize();
    m_bounds.raiseWidth(minimumWidth);
    // Placed last, because its position depends on the width settled just above.
    m_captionRightLabel->move(m_bounds.width() - m_captionRightLabel->width(), 0);
}

void TMagicAbstractControl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_bounds.resized(this, event->size(), [this] { ArrangeControls(); });
}

} // namespace orv::controls
