/*
 * Draws the button pictures in code, splits a picture into the normal and disabled icons of a
 * button, and places that button beside an edit box. MakeEditButton ties the steps together: it
 * draws the glyph, hands it to SetGlyph and connects the click. Both halves of a glyph come from
 * the same drawing routine with different colours, so a change of shape reaches both states.
 * PlaceEditButton and WholeDateWidth must agree on the two-pixel gap between edit and button.
 */
#include "controls/EditButton.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QIcon>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace orv::controls {

namespace {

constexpr int kGlyphSide = 16;

struct GlyphColors {
    QColor outline;
    QColor body;
    QColor face;
    QColor accent;
    QColor marks;
};

GlyphColors glyphColors(bool enabled)
{
    if (enabled)
        return {QColor(40, 40, 40), QColor(96, 104, 120), QColor(255, 255, 255), QColor(200, 40, 40),
                QColor(30, 30, 30)};
    return {QColor(128, 128, 128), QColor(176, 176, 176), QColor(236, 236, 236), QColor(160, 160, 160),
            QColor(150, 150, 150)};
}

// A grid of small squares (keys, days), 2 pixels each, 3 apart.
void drawGrid(QPainter &p, int left, int top, int rows, int columns)
{
    // The squares take the painter's current brush, and the callers switch the pen off first; an
    // outline would add a pixel to each square's width and height.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            p.drawRect(left + column * 3, top + row * 3, 2, 2);
    }
}

// A pocket calculator: a body, a display strip, three rows of three keys and the
// coloured equals key.
void drawCalculator(QPainter &p, const GlyphColors &c)
{
    p.setPen(c.outline);
    p.setBrush(c.body);
    // The outline pen adds one pixel each way, so this covers columns 2 to 13 and rows 0 to 15,
    // the full glyph height.
    p.drawRect(2, 0, 11, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(c.face);
    p.drawRect(4, 2, 8, 3);
    drawGrid(p, 4, 7, 3, 3);
    p.setBrush(c.accent);
    // Painted after the grid because it covers the grid's last key: column 4 + 2 * 3 = 10, row 7 +
    // 2 * 3 = 13.
    p.drawRect(10, 13, 2, 2);
}

// A calendar sheet: a coloured header with two rings and a grid of days.
void drawCalendar(QPainter &p, const GlyphColors &c)
{
    p.setPen(c.outline);
    p.setBrush(c.face);
    p.drawRect(1, 2, 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawRect(2, 3, 12, 3);
    p.setBrush(c.outline);
    p.drawRect(4, 0, 2, 4);
    p.drawRect(10, 0, 2, 4);
    p.setBrush(c.marks);
    drawGrid(p, 3, 7, 3, 4);
}

} // namespace

QPixmap EditButtonGlyph(EditButtonPicture picture)
{
    QPixmap glyph(2 * kGlyphSide, kGlyphSide);
    // A new pixmap holds undefined pixels, so it must be cleared before drawing.
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    for (bool enabled : {true, false}) {
        const GlyphColors colors = glyphColors(enabled);
        if (picture == EditButtonPicture::Calculator)
            drawCalculator(p, colors);
        else
            drawCalendar(p, colors);
        // Moves the origin one glyph to the right, so the second pass puts the disabled picture in
        // the right half. The enabled pass must therefore come first.
        p.translate(kGlyphSide, 0);
    }
    return glyph;
}

TEditSpeedButton::TEditSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(kGlyphSide, kGlyphSide));
}

void TEditSpeedButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    QIcon icon;
    const int side = glyph.height();
    // A 32 x 16 picture is cut into two 16 x 16 halves. A null picture has height 0 and leaves the
    // icon empty, which clears the button.
    if (side > 0 && glyph.width() == 2 * side) {
        icon.addPixmap(glyph.copy(0, 0, side, side), QIcon::Normal);
        icon.addPixmap(glyph.copy(side, 0, side, side), QIcon::Disabled);
    } else if (!glyph.isNull()) {
        icon.addPixmap(glyph, QIcon::Normal);
    }
    setIcon(icon);
}

TEditSpeedButton *MakeEditButton(QWidget *control, const QString &name, EditButtonPicture picture,
                                 std::function<void()> click)
{
    auto *button = new TEditSpeedButton(control);
    button->setObjectName(name);
    button->SetGlyph(EditButtonGlyph(picture));
    // A click then leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // The control is the connection's context, so the connection ends with it. Exceptions are
    // caught here because they must not pass through Qt's event handling.
    QObject::connect(button, &QToolButton::clicked, control, [click = std::move(click)] {
        try {
            click();
        } catch (const Exception &e) {
            Messages().showException(e.message());
        }
    });
    return button;
}

void PlaceEditButton(QWidget *editBox, QWidget *button, int width)
{
    const int side = editBox->height();
    // The button is as wide as the edit box is high. With width 100 and height 20 it starts at 80
    // and the edit box becomes 78 wide, which leaves a gap of 2.
    button->setGeometry(width - side, editBox->y(), side, side);
    editBox->resize(width - side - 2, editBox->height());
}

int CalendarButtonPart::WholeDateWidth(const QLineEdit *editBox, int height, int width)
{
    const int text = editBox->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 24;
    // The height stands for the square button's width and the 2 for the gap that PlaceEditButton
    // leaves.
    return std::max(width, text + height + 2);
}

} // namespace orv::controls
