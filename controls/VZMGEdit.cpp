#include "controls/VZMGEdit.h"

#include <QLabel>
#include <QLineEdit>

namespace orv::controls {

TMagicCaptionedEdit::TMagicCaptionedEdit(QWidget *parent) : TMagicAbstractControl(parent)
{
    m_editBox = new QLineEdit(this);
    m_editBox->setObjectName(QStringLiteral("EditBox"));
    m_editBox->setMaxLength(32);
    CaptionLabel()->setBuddy(m_editBox);
    CaptionRightLabel()->setBuddy(m_editBox);
    connect(m_editBox, &QLineEdit::textChanged, this, &TMagicCaptionedEdit::OnChange);
    ArrangeControls();
}

QString TMagicCaptionedEdit::Text() const
{
    return m_editBox->text();
}

void TMagicCaptionedEdit::SetText(const QString &text)
{
    m_editBox->setText(text);
}

void TMagicCaptionedEdit::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_editBox->setReadOnly(readOnly);
}

void TMagicCaptionedEdit::SetEditFont(const QFont &font)
{
    m_editBox->setFont(font);
    ArrangeControls();
}

void TMagicCaptionedEdit::ArrangeControls()
{
    if (!m_editBox)
        return;
    TMagicAbstractControl::ArrangeControls();
    m_editBox->setGeometry(0, CaptionHeight(), storedWidth(), storedHeight() - CaptionHeight() - 1);
}

int TMagicCaptionedEdit::EditBoxMinHeight()
{
    return m_editBox->sizeHint().height();
}

int TMagicCaptionedEdit::EditFontSize()
{
    return m_editBox->font().pointSize();
}

} // namespace orv::controls
