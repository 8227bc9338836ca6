#pragma once
// The base of the data-aware edit controls: a borderless panel that owns one data-aware
// edit box and passes its data binding, colour and font through to it. Forms put their
// own labels beside it. The edit box writes its field when the focus leaves it, before
// the control's OnExit reaches the form, and is read-only while the dataset is.

#include <QFrame>

#include <algorithm>
#include <functional>

class QLineEdit;

namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

namespace orv::controls {

enum TBorderStyle { bsNone, bsSingle };

// The colour an edit box is filled with.
void SetEditColor(QWidget *edit, const QColor &color);

// The focus entering and leaving a control made of inner controls, taken as a whole:
// `entered` when the focus comes into any of them from elsewhere in the same window,
// `left` when it goes from them to another control of that window. Moving between the
// inner controls, or to another window and back (a dialog, a drop-down list, another
// program), neither enters nor leaves.
class FocusAsWhole : public QObject {
    Q_OBJECT
public:
    explicit FocusAsWhole(QWidget *control);
    bool inside() const { return m_inside; }

signals:
    void entered();
    void left();

private:
    void focusChanged(QWidget *old, QWidget *now);

    QWidget *m_control;
    bool m_inside = false;
};

// The stored size of a control panel: a resize stores the new size, arranges the inner
// controls (which may raise the stored size) and puts the raised size back on the panel.
class StoredBounds {
public:
    StoredBounds(int width, int height) : m_width(width), m_height(height) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    void raiseWidth(int width) { m_width = std::max(m_width, width); }
    void raiseHeight(int height) { m_height = std::max(m_height, height); }
    void resized(QWidget *panel, const QSize &size, const std::function<void()> &arrange);

private:
    int m_width;
    int m_height;
    bool m_arranging = false;
};

class TXXAbstractControl : public QFrame {
    Q_OBJECT
public:
    explicit TXXAbstractControl(QWidget *parent = nullptr);
    ~TXXAbstractControl() override;

    QLineEdit *GetEditBox() const { return m_editBox; }
    dataui::FieldLink *fieldLink() const { return m_link; }

    dataui::DataSource *DataSource() const;
    void SetDataSource(dataui::DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &field);

    QColor GetEditBoxColor();
    void SetEditBoxColor(const QColor &color);
    QFont GetEditBoxFont();
    void SetEditBoxFont(const QFont &font);

    // The border of the edit box, not of the panel.
    TBorderStyle BorderStyle() const;
    void SetBorderStyle(TBorderStyle style);

    // A stored flag that callers read (to pick the control to focus first); the edit box
    // stays in the tab order either way.
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    // Holds the control in place in a form designer; at run time moves still move it.
    bool PositionLock() const { return m_positionLock; }
    void SetPositionLock(bool lock) { m_positionLock = lock; }

    virtual void ArrangeControls();
    virtual void FocusEditBox();

    // In a layout the control gets its stored width and never less height than its edit
    // box needs for its text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The focus came into the control (any of its inner controls).
    void OnEnter();
    // The focus left the control, after its field was written.
    void OnExit();

protected:
    // `linkEditBox` false: a descendant binds another inner control itself.
    TXXAbstractControl(bool linkEditBox, QWidget *parent);
    void setFieldLink(dataui::FieldLink *link);
    void resizeEvent(QResizeEvent *event) override;
    // Raises the stored size to at least this (ArrangeControls of descendants).
    void ensureMinimumWidth(int width) { m_bounds.raiseWidth(width); }
    int storedWidth() const { return m_bounds.width(); }
    int storedHeight() const { return m_bounds.height(); }

    QLineEdit *m_editBox = nullptr;
    dataui::FieldLink *m_link = nullptr;

private:
    StoredBounds m_bounds{50, 21};
    bool m_tabStop = true;
    bool m_positionLock = false;
};

} // namespace orv::controls
