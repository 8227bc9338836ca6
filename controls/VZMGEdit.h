#pragma once
// A plain (not data-aware) edit box under the two captions. Most edit properties are
// the edit box's; the key events stay the panel's.

#include "controls/VZAbsCtl.h"

#include <QCursor>

class QLineEdit;

namespace orv::controls {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TDragMode { dmManual, dmAutomatic };

class TCaptionedEditBox;

class TMagicCaptionedEdit : public TMagicAbstractControl {
    Q_OBJECT
public:
    explicit TMagicCaptionedEdit(QWidget *parent = nullptr);

    QLineEdit *EditBox() const { return m_editBox; }

    QString Text() const;
    void SetText(const QString &text);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    QCursor Cursor() const;
    void SetCursor(const QCursor &cursor);
    QString Hint() const;
    void SetHint(const QString &hint);
    // The edit box takes the natural height of its font and border.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    TBorderStyle BorderStyle() const;
    void SetBorderStyle(TBorderStyle style);
    QColor Color() const;
    void SetColor(const QColor &color);
    // Kept for the forms that set them; no form drags these edits.
    QCursor DragCursor() const { return m_dragCursor; }
    void SetDragCursor(const QCursor &cursor) { m_dragCursor = cursor; }
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    // The edit box's; the panel and its captions stay enabled.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QFont Font() const;
    void SetFont(const QFont &font);
    // Everything is selected when the focus comes in from the keyboard or the program.
    bool AutoSelect() const;
    void SetAutoSelect(bool autoSelect);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    int MaxLength() const;
    void SetMaxLength(int length);

    void ArrangeControls() override;
    // In a layout the control gets its stored width and never less height than its
    // caption and its edit box need for their text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int EditBoxMinHeight() override;
    int EditFontSize() override;

signals:
    void OnChange();

protected:
    QLineEdit *m_editBox = nullptr;

private:
    TCaptionedEditBox *m_box = nullptr;
    bool m_readOnly = false;
    bool m_autoSize = true;
    int m_helpContext = 0;
    QCursor m_dragCursor{Qt::DragMoveCursor};
    TDragMode m_dragMode = dmManual;
    TEditCharCase m_charCase = ecNormal;
};

} // namespace orv::controls
