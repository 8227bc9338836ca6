/*
 * Puts a line edit under the captions and passes most properties straight to it, so the edit box
 * itself holds the text, font, colour, cursor and enabled state. Setters that can change its
 * natural height, such as font, border and auto-size, run ArrangeControls afterwards. The base
 * layout then calls back into EditFontSize and EditBoxMinHeight, which read the edit box. Letter
 * case is handled by a validator and selection on focus by a line edit subclass.
 */
#include "controls/VZMGEdit.h"

#include <algorithm>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace orv::controls {

namespace {

QString applyCharCase(const QString &text, TEditCharCase charCase)
{
    switch (charCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    case ecNormal:
        break;
    }
    return text;
}

// Turns typed and pasted text into the edit's letter case; text the program sets stays
// as it is given.
class CharCaseValidator : public QValidator {
public:
    CharCaseValidator(TEditCharCase charCase, QObject *parent) : QValidator(parent), m_charCase(charCase) {}
    State validate(QString &input, int &) const override
    {
        // The input is changed in place and then accepted, so text is converted and not refused
        // for its case.
        input = applyCharCase(input, m_charCase);
        return Acceptable;
    }

private:
    TEditCharCase m_charCase;
};

} // namespace

// Decides what is selected when the focus arrives. It has to be a subclass because focusInEvent is
// a protected virtual of the line edit.
class TCaptionedEditBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool autoSelect = true;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the caret where it went; coming back from another window keeps
        // the selection the edit had.
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason
            || reason == Qt::PopupFocusReason)
            return;
        // QLineEdit selects everything by itself when reached with the Tab key, so switching
        // autoSelect off needs an explicit deselect.
        if (autoSelect)
            selectAll();
        else
            deselect();
    }
};

TMagicCaptionedEdit::TMagicCaptionedEdit(QWidget *parent) : TMagicAbstractControl(parent)
{
    m_box = new TCaptionedEditBox(this);
    // Both pointers name the same object: m_editBox is the plain line edit that descendants use,
    // m_box gives access to autoSelect.
    m_editBox = m_box;
    m_editBox->setObjectName(QStringLiteral("EditBox"));
    m_editBox->setMaxLength(32);
    CaptionLabel()->setBuddy(m_editBox);
    CaptionRightLabel()->setBuddy(m_editBox);
    // textChanged also fires when the program sets the text, so OnChange is not limited to typing.
    connect(m_editBox, &QLineEdit::textChanged, this, &TMagicCaptionedEdit::OnChange);
    // During construction this reaches this class's version even for a descendant, so a descendant
    // with further parts must lay itself out again, as TMagicDateEdit does.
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

QCursor TMagicCaptionedEdit::Cursor() const
{
    return m_editBox->cursor();
}

void TMagicCaptionedEdit::SetCursor(const QCursor &cursor)
{
    m_editBox->setCursor(cursor);
}

QString TMagicCaptionedEdit::Hint() const
{
    return m_editBox->toolTip();
}

void TMagicCaptionedEdit::SetHint(const QString &hint)
{
    m_editBox->setToolTip(hint);
}

void TMagicCaptionedEdit::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    ArrangeControls();
}

TBorderStyle TMagicCaptionedEdit::BorderStyle() const
{
    // Read from the frame itself, so no separate field can disagree with what is shown.
    return m_editBox->hasFrame() ? bsSingle : bsNone;
}

void TMagicCaptionedEdit::SetBorderStyle(TBorderStyle style)
{
    m_editBox->setFrame(style == bsSingle);
    // The frame is part of the edit box's natural height, so an auto-sized control must be
    // measured again.
    ArrangeControls();
}

QColor TMagicCaptionedEdit::Color() const
{
    return m_editBox->palette().color(QPalette::Base);
}

void TMagicCaptionedEdit::SetColor(const QColor &color)
{
    SetEditColor(m_editBox, color);
}

bool TMagicCaptionedEdit::Enabled() const
{
    // Qt also reports false here while a parent widget is disabled.
    return m_editBox->isEnabled();
}

void TMagicCaptionedEdit::SetEnabled(bool enabled)
{
    m_editBox->setEnabled(enabled);
}

QFont TMagicCaptionedEdit::Font() const
{
    return m_editBox->font();
}

void TMagicCaptionedEdit::SetFont(const QFont &font)
{
    m_editBox->setFont(font);
    // The font decides the edit height and, through EditFontSize, the size of the captions.
    ArrangeControls();
}

bool TMagicCaptionedEdit::AutoSelect() const
{
    return m_box->autoSelect;
}

void TMagicCaptionedEdit::SetAutoSelect(bool autoSelect)
{
    m_box->autoSelect = autoSelect;
}

void TMagicCaptionedEdit::SetCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    // The line edit does not delete a validator that is replaced. Without this each change of case
    // would leave the old one behind as a child; deleting null, the state under ecNormal, does
    // nothing.
    delete m_editBox->validator();
    m_editBox->setValidator(charCase == ecNormal ? nullptr : new CharCaseValidator(charCase, m_editBox));
}

int TMagicCaptionedEdit::MaxLength() const
{
    return m_editBox->maxLength();
}

void TMagicCaptionedEdit::SetMaxLength(int length)
{
    // A text longer than the new limit is cut by Qt.
    m_editBox->setMaxLength(length);
}

void TMagicCaptionedEdit::ArrangeControls()
{
    // The base layout reads font and height from the edit box, so nothing can be arranged before
    // it exists.
    if (!m_editBox)
        return;
    TMagicAbstractControl::ArrangeControls();
    // Runs after the base layout, which sets the caption height and the stored size used here. One
    // pixel stays free at the bottom: stored height 40 with a caption of 15 gives an edit 24 high.
    m_editBox->setGeometry(0, CaptionHeight(), storedWidth(), storedHeight() - CaptionHeight() - 1);
}

QSize TMagicCaptionedEdit::sizeHint() const
{
    if (!m_editBox)
        return TMagicAbstractControl::sizeHint();
    // minimumSizeHint is virtual, so a descendant's own minimum height counts here as well.
    return QSize(storedWidth(), std::max(storedHeight(), minimumSizeHint().height()));
}

QSize TMagicCaptionedEdit::minimumSizeHint() const
{
    if (!m_editBox)
        return TMagicAbstractControl::minimumSizeHint();
    // The extra pixel matches the one that ArrangeControls leaves under the edit box.
    return QSize(m_editBox->minimumSizeHint().width(),
                 CaptionHeight() + m_editBox->sizeHint().height() + 1);
}

int TMagicCaptionedEdit::EditBoxMinHeight()
{
    // An auto-sized edit is as high as its font and border need; any other keeps the
    // height it is given, down to one pixel.
    return m_autoSize ? m_editBox->sizeHint().height() : 1;
}

int TMagicCaptionedEdit::EditFontSize()
{
    // Qt gives -1 for a font sized in pixels; the base layout then falls back to captions of 1
    // point.
    return m_editBox->font().pointSize();
}

} // namespace orv::controls
