#pragma once
// The small square button beside an edit (calculator, calendar) and the pictures the
// program draws for it.

#include <QPixmap>
#include <QToolButton>

class QLineEdit;

#include <functional>

namespace orv::controls {

enum class EditButtonPicture { Calculator, Calendar };

// The button's picture as the forms store it: the normal image and the disabled image,
// 16 x 16 each, side by side in one 32 x 16 picture.
QPixmap EditButtonGlyph(EditButtonPicture picture);

class TEditSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TEditSpeedButton(QWidget *parent = nullptr);

    QPixmap Glyph() const { return m_glyph; }
    // A picture twice as wide as high holds the normal image on its left half and the
    // disabled image on its right half; any other picture is the normal image alone.
    void SetGlyph(const QPixmap &glyph);

private:
    QPixmap m_glyph;
};

// What the date edits offer of their calendar button: the button, its picture and the
// calendar's caption (the control's own caption when blank).
class CalendarButtonPart {
public:
    QToolButton *CalendarButton() const { return m_calendarButton; }
    QPixmap Glyph() const { return m_calendarButton->Glyph(); }
    void SetGlyph(const QPixmap &glyph) { m_calendarButton->SetGlyph(glyph); }
    QString CalendarCaption() const { return m_calendarCaption; }
    void SetCalendarCaption(const QString &caption) { m_calendarCaption = caption; }

protected:
    // The least width of a date edit: a whole date in `editBox` beside a square button
    // of `height`, and never less than `width`.
    static int WholeDateWidth(const QLineEdit *editBox, int height, int width);

    TEditSpeedButton *m_calendarButton = nullptr;
    QString m_calendarCaption;
};

// The button beside an edit: not a tab stop, shows `picture`; a click runs `click`, and
// what it throws is shown as the application shows exceptions.
TEditSpeedButton *MakeEditButton(QWidget *control, const QString &name, EditButtonPicture picture,
                                 std::function<void()> click);

// Places a square button at the right of the edit box, keeping the control at least two
// buttons wide; shared by the edits with a button.
void PlaceEditButton(QWidget *editBox, QWidget *button, int width);

} // namespace orv::controls
