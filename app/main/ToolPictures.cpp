/*
 * Finds the picture of a tool button or of a document kind by looking its name or number up in two
 * constant tables. ToolButtonPicture takes the icon theme's picture when there is one and
 * otherwise has drawShape paint a simple shape in the button's colour. DocumentKindPicture goes
 * from the kind to its button and then the same way. The theme is probed once, at the first
 * request that needs it, and the result is kept for the rest of the run.
 */
#include "app/main/ToolPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The shapes the drawn pictures are made of.
enum class Shape { Page, Folder, Arrow, Door, Printer, House, Box, Sheet, Camera, Clip, Book, Envelope, Clock, Gear, Frame };

// One row joins a button's object name to its theme icon name and to the shape and colour that are
// drawn when the theme lacks that icon.
struct Picture {
    const char *button;
    const char *themeName;
    Shape shape;
    QRgb colour;
};

// The lookup stops at the first match, so button names must stay unique. Theme names may repeat:
// "SBale" and "SBFees" share one and differ in the drawn colour.
constexpr Picture kPictures[] = {
    {"SBClaim", "document-new", Shape::Page, 0x2a6fb0},
    {"SBDrawer", "folder-new", Shape::Folder, 0xc89b2c},
    {"SBUp", "go-up", Shape::Arrow, 0x3a8a3a},
    {"SpeedButton1", "application-exit", Shape::Door, 0xb03030},
    {"SBQuickReport", "document-print", Shape::Printer, 0x505050},
    {"SBPsetup", "document-page-setup", Shape::Printer, 0x7a7aa0},
    {"SBEstimate", "go-home", Shape::House, 0xa05a2c},
    {"SBAPS", "applications-engineering", Shape::House, 0x6a8a2c},
    {"SBUPP", "emblem-package", Shape::Box, 0xb08040},
    {"SBale", "accessories-calculator", Shape::Sheet, 0x2c8a8a},
    {"SBValuation", "x-office-spreadsheet", Shape::Sheet, 0x3a9a4a},
    {"SBReport", "x-office-document", Shape::Page, 0x4a6ad0},
    {"SBForm", "document-properties", Shape::Sheet, 0x8a4ab0},
    {"SBDiagram", "applications-graphics", Shape::Frame, 0xd0602c},
    {"SBPhoto", "camera-photo", Shape::Camera, 0x404040},
    {"SBDoc", "scanner", Shape::Frame, 0x5a5a8a},
    {"SBAttach", "mail-attachment", Shape::Clip, 0x6a6a6a},
    {"SBNotes", "accessories-text-editor", Shape::Book, 0x8a5a2c},
    {"SBSend", "mail-send", Shape::Envelope, 0x2a8ad0},
    {"SBReceive", "mail-send-receive", Shape::Envelope, 0x2aa06a},
    {"SBExport", "document-send", Shape::Arrow, 0xd0802c},
    {"SBImport", "document-open", Shape::Folder, 0x2c80d0},
    {"SBARC", "package-x-generic", Shape::Box, 0x8a6a3a},
    {"SBUNARC", "document-revert", Shape::Box, 0x3a6a8a},
    {"SBContacts", "x-office-address-book", Shape::Book, 0x2c6a8a},
    {"SBAppointments", "x-office-calendar", Shape::Sheet, 0xc03a3a},
    {"SBAutoact", "system-run", Shape::Gear, 0x5a5a5a},
    {"SBDiaryG", "appointment-new", Shape::Clock, 0x3a7aa0},
    {"SBFees", "accessories-calculator", Shape::Sheet, 0x4a8a2c},
    {"SBReports", "x-office-document-template", Shape::Page, 0x7a4a9a},
    {"SBMax", "view-fullscreen", Shape::Frame, 0x303030},
    {"SBMin", "view-restore", Shape::Frame, 0x707070},
};

// The new-document button of each document kind of the claim tree.
struct KindButton {
    // A kind without a row here, such as 5, gets a null pixmap from DocumentKindPicture.
    int kind;
    const char *button;
};
constexpr KindButton kKindButtons[] = {
    {0, "SBDrawer"}, // the claim's own data
    {2, "SBEstimate"}, {8, "SBAPS"},  {9, "SBUPP"},    {10, "SBale"}, {6, "SBValuation"}, {3, "SBReport"},
    {4, "SBForm"},     {7, "SBDiagram"}, {1, "SBPhoto"}, {16, "SBDoc"}, {17, "SBAttach"},  {11, "SBNotes"},
};

// The comparison is exact, upper and lower case included. The result points into the constant
// table and stays valid for the whole run; an unknown name gives null.
const Picture *pictureOf(const QString &button)
{
    for (const Picture &p : kPictures)
        if (button == QLatin1String(p.button))
            return &p;
    return nullptr;
}

// A theme that has the pictures: the desktop's own, or Adwaita when it has none of them.
bool themeHasPictures()
{
    // The static value is worked out on the first call only. A theme set later is not probed
    // again, and the switch to Adwaita applies to the whole application.
    static const bool has = [] {
        if (QIcon::hasThemeIcon(QStringLiteral("document-new")))
            return true;
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return QIcon::hasThemeIcon(QStringLiteral("document-new"));
    }();
    return has;
}

void drawShape(QPainter &p, Shape shape, const QColor &colour, int size)
{
    // The shapes are laid out on a grid of 16 by 16 units. At size 32 the factor is 2, so the
    // arrow's tip at (8, 1.5) lands on pixel position (16, 3), and pen widths grow with it.
    const qreal u = size / 16.0;
    p.scale(u, u);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    const QColor paper(250, 250, 245);
    switch (shape) {
    case Shape::Page:
    case Shape::Sheet: {
        QPainterPath page;
        page.moveTo(3, 1);
        page.lineTo(10, 1);
        page.lineTo(13, 4);
        page.lineTo(13, 15);
        page.lineTo(3, 15);
        page.closeSubpath();
        p.setBrush(paper);
        p.drawPath(page);
        p.setPen(QPen(colour, 1.2));
        // Three text lines at y = 6, 9 and 12; a Sheet gets a vertical line as well, which makes
        // it look like a table.
        for (int y = 6; y <= 12; y += 3)
            p.drawLine(QPointF(5, y), QPointF(11, y));
        if (shape == Shape::Sheet)
            p.drawLine(QPointF(8, 5), QPointF(8, 13));
        break;
    }
    case Shape::Folder:
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case Shape::Arrow: {
        const QPolygonF arrow({{8, 1.5}, {14, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {2, 8}});
        p.drawPolygon(arrow);
        break;
    }
    case Shape::Door:
        p.setBrush(paper);
        p.drawRect(QRectF(2.5, 1.5, 8, 13));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({{9, 8}, {14.5, 4}, {14.5, 12}}));
        break;
    case Shape::Printer:
        p.setBrush(paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case Shape::House:
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 8}, {1, 8}}));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.setBrush(paper);
        p.drawRect(QRectF(6.5, 10, 3, 4.5));
        break;
    case Shape::Box:
        p.drawRect(QRectF(2.5, 5.5, 11, 9));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setBrush(paper);
        p.drawRect(QRectF(6, 7.5, 4, 2));
        break;
    case Shape::Camera:
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
        p.drawRect(QRectF(5.5, 2.5, 5, 2));
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 9), 3, 3);
        break;
    case Shape::Clip:
        // Without a brush the clip stays an outline; the brush set at the top would fill it.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 1.5));
        p.drawRoundedRect(QRectF(4.5, 1.5, 6, 13), 3, 3);
        p.drawLine(QPointF(7.5, 4), QPointF(7.5, 11));
        break;
    case Shape::Book:
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(paper);
        p.drawRect(QRectF(5, 3.5, 7, 3));
        break;
    case Shape::Envelope:
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setPen(QPen(colour, 1.2));
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
        break;
    case Shape::Clock:
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(colour, 1.5));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 10));
        break;
    case Shape::Gear:
        // Eight teeth, at 0 to 315 degrees. save and restore keep each turn from adding to the one
        // before.
        for (int a = 0; a < 360; a += 45) {
            p.save();
            p.translate(8, 8);
            p.rotate(a);
            p.drawRect(QRectF(-1.5, -7.5, 3, 3));
            p.restore();
        }
        // Drawn after the teeth, so that the body of radius 5 covers their inner ends, which reach
        // in to 4.5.
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    case Shape::Frame:
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({{3, 12}, {7, 6}, {10, 10}, {12, 8}, {13, 12}}));
        break;
    }
}

QPixmap drawn(const Picture &picture, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled; transparent lets the button show
    // through around the shape.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawShape(painter, picture.shape, QColor::fromRgb(picture.colour), size);
    return pixmap;
}

} // namespace

QIcon DrawnToolButtonPicture(const QString &buttonName)
{
    const Picture *picture = pictureOf(buttonName);
    if (!picture)
        return {};
    QIcon icon;
    // Several sizes are drawn afresh, so that the icon need not scale one picture up for larger
    // buttons.
    for (int size : {16, 22, 32})
        icon.addPixmap(drawn(*picture, size));
    return icon;
}

QIcon ToolButtonPicture(const QString &buttonName)
{
    const Picture *picture = pictureOf(buttonName);
    if (!picture)
        return {};
    const QString name = QLatin1String(picture->themeName);
    // A theme that passed the probe may still lack this one icon, so the name is asked for
    // separately.
    if (themeHasPictures() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return DrawnToolButtonPicture(buttonName);
}

QPixmap DocumentKindPicture(int kind)
{
    // The kind's picture comes from its button, so the tree and the tool bar show the same symbol.
    for (const KindButton &k : kKindButtons)
        if (k.kind == kind)
            return ToolButtonPicture(QLatin1String(k.button)).pixmap(16, 16);
    return {};
}
