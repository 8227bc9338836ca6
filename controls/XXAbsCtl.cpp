/*
 * Builds a frameless panel around one line edit and routes the panel's data binding, look and
 * focus signals through it. The binding members go straight to the link, so setFieldLink has to
 * run before them. Entering is detected by watching the application's focus, leaving by the link's
 * exited signal. A resize runs from resizeEvent through StoredBounds to the virtual
 * ArrangeControls, which may raise the stored size.
 */
#include "controls/XXAbsCtl.h"

#include "platform/dataui/FieldLink.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>

namespace orv::controls {

FocusAsWhole::FocusAsWhole(QWidget *control) : QObject(control), m_control(control)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusAsWhole::focusChanged);
}

void FocusAsWhole::focusChanged(QWidget *, QWidget *now)
{
    // Only a move within the control's own window counts: its active control changed.
    if (!now || now->window() != m_control->window())
        return;
    const bool inside = m_control->isAncestorOf(now);
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (inside)
        emit entered();
    else
        emit left();
}

TXXAbstractControl::TXXAbstractControl(QWidget *parent) : TXXAbstractControl(true, parent)
{
}

TXXAbstractControl::TXXAbstractControl(bool linkEditBox, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_editBox = new QLineEdit(this);
    m_editBox->setObjectName(QStringLiteral("EditBox"));
    // With linkEditBox false the link stays null until the descendant's own constructor calls
    // setFieldLink.
    if (linkEditBox)
        setFieldLink(dataui::linkLineEdit(m_editBox, nullptr, QString()));
    connect(new FocusAsWhole(this), &FocusAsWhole::entered, this, &TXXAbstractControl::OnEnter);
    resize(m_bounds.width(), m_bounds.height());
}

TXXAbstractControl::~TXXAbstractControl() = default;

// Call it once per control: a second call would connect OnExit again and leave the first link
// connected.
void TXXAbstractControl::setFieldLink(dataui::FieldLink *link)
{
    m_link = link;
    connect(link, &dataui::FieldLink::exited, this, &TXXAbstractControl::OnExit);
}

dataui::DataSource *TXXAbstractControl::DataSource() const
{
    return m_link->dataSource();
}

void TXXAbstractControl::SetDataSource(dataui::DataSource *source)
{
    m_link->setDataSource(source);
}

QString TXXAbstractControl::DataField() const
{
    return m_link->fieldName();
}

void TXXAbstractControl::SetDataField(const QString &field)
{
    m_link->setFieldName(field);
}

QColor TXXAbstractControl::GetEditBoxColor()
{
    ArrangeControls();
    return m_editBox->palette().color(QPalette::Base);
}

void SetEditColor(QWidget *edit, const QColor &color)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, color);
    edit->setPalette(p);
}

void TXXAbstractControl::SetEditBoxColor(const QColor &color)
{
    // The colour goes in before the arranging, because an ArrangeControls override may copy the
    // edit box's palette to the control that is shown.
    SetEditColor(m_editBox, color);
    ArrangeControls();
}

QFont TXXAbstractControl::GetEditBoxFont()
{
    ArrangeControls();
    return m_editBox->font();
}

void TXXAbstractControl::SetEditBoxFont(const QFont &font)
{
    m_editBox->setFont(font);
    ArrangeControls();
}

TBorderStyle TXXAbstractControl::BorderStyle() const
{
    return m_editBox->hasFrame() ? bsSingle : bsNone;
}

void TXXAbstractControl::SetBorderStyle(TBorderStyle style)
{
    m_editBox->setFrame(style == bsSingle);
}

void TXXAbstractControl::ArrangeControls()
{
    m_editBox->setGeometry(0, 0, m_bounds.width(), m_bounds.height());
}

namespace {

// The height the control's inner edit boxes and lists need for their text.
int innerTextHeight(const QWidget *control)
{
    // Looks at direct children only and counts hidden ones too, so a descendant's hidden edit box
    // still sets a lower limit.
    int height = 0;
    for (const QObject *child : control->children())
        if (qobject_cast<const QLineEdit *>(child) || qobject_cast<const QComboBox *>(child))
            height = std::max(height, static_cast<const QWidget *>(child)->sizeHint().height());
    return height;
}

} // namespace

QSize TXXAbstractControl::sizeHint() const
{
    // The constructor sets the frame shape before it makes the edit box, so a size asked for that
    // early falls back to QFrame.
    if (!m_editBox)
        return QFrame::sizeHint();
    return QSize(m_bounds.width(), std::max(m_bounds.height(), innerTextHeight(this))).expandedTo(minimumSizeHint());
}

QSize TXXAbstractControl::minimumSizeHint() const
{
    if (!m_editBox)
        return QFrame::minimumSizeHint();
    return QSize(m_editBox->minimumSizeHint().width(), innerTextHeight(this));
}

void TXXAbstractControl::FocusEditBox()
{
    m_editBox->setFocus();
}

void StoredBounds::resized(QWidget *panel, const QSize &size, const std::function<void()> &arrange)
{
    // The resize at the end can bring a second resize event while this call still runs; the flag
    // stops it there. For example, a panel set to 30 wide whose arrangement raises the width to 44
    // is resized to 44 without arranging again.
    if (m_arranging)
        return;
    m_width = size.width();
    m_height = size.height();
    m_arranging = true;
    arrange();
    // A minimum size raised by the arrangement sticks.
    if (panel->size() != QSize(m_width, m_height))
        panel->resize(m_width, m_height);
    m_arranging = false;
}

void TXXAbstractControl::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_bounds.resized(this, event->size(), [this] { ArrangeControls(); });
}

} // namespace orv::controls
