#pragma once
// The base of the captioned controls: a panel with a left and a right caption on its top
// line, whose font follows the edit font; descendants put their edit area below.

#include "controls/XXAbsCtl.h"

class QLabel;

namespace orv::controls {

class TMagicAbstractControl : public QFrame {
    Q_OBJECT
public:
    explicit TMagicAbstractControl(QWidget *parent = nullptr);

    QLabel *CaptionLabel() const { return m_captionLabel; }
    QLabel *CaptionRightLabel() const { return m_captionRightLabel; }
    QString Caption() const;
    void SetCaption(const QString &caption);
    QString CaptionRight() const;
    void SetCaptionRight(const QString &caption);
    int CaptionFontPercent() const { return m_captionFontPercent; }
    void SetCaptionFontPercent(int percent);
    QColor PanelColor() const;
    void SetPanelColor(const QColor &color);
    int CaptionHeight() const { return m_captionHeight; }
    int EditBoxHeight() const { return m_editBoxHeight; }
    // As on the data-aware controls: a stored flag that callers read, and a designer's
    // lock that moves at run time ignore.
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    bool PositionLock() const { return m_positionLock; }
    void SetPositionLock(bool lock) { m_positionLock = lock; }

    virtual void ArrangeControls();
    // The height the edit area needs and its font's point size; descendants give them.
    virtual int EditBoxMinHeight();
    virtual int EditFontSize();

signals:
    // The focus came into the control's inner controls as a whole, or left them.
    void OnEnter();
    void OnExit();

protected:
    void resizeEvent(QResizeEvent *event) override;
    int storedWidth() const { return m_bounds.width(); }
    int storedHeight() const { return m_bounds.height(); }
    void ensureMinimumWidth(int width) { m_bounds.raiseWidth(width); }

private:
    QLabel *m_captionLabel = nullptr;
    QLabel *m_captionRightLabel = nullptr;
    StoredBounds m_bounds{50, 20};
    int m_captionFontPercent = 80;
    int m_captionHeight = 0;
    int m_editBoxHeight = 0;
    bool m_tabStop = true;
    bool m_positionLock = false;
};

} // namespace orv::controls
