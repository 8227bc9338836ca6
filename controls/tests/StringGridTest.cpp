#include "controls/VZStGrid.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

// A format object of another class: the grid must take the defaults for its cell.
class DerivedFormat : public TMgCellFormat {
public:
    DerivedFormat() : TMgCellFormat({cfCenter}, 0, nullptr) {}
};

struct Grid {
    Grid()
    {
        grid.setFrameShape(QFrame::NoFrame);
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.SetColCount(4);
        grid.SetRowCount(3);
        const int widths[] = {50, 50, 100, 50};
        for (int c = 0; c < 4; ++c)
            grid.SetColWidths(c, widths[c]);
    }
    TMagicStringGrid grid;
};

TEST(TMagicStringGrid, ProportionalColumnResize)
{
    struct Case {
        const char *columns;
        int clientWidth;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"2", 455, {50, 50, 300, 50}},
        {"x2;", 455, {50, 50, 300, 50}},
        {"1, 2", 455, {50, 117, 233, 50}},      // 350 shared in proportion 1:2
        {"2", 175, {50, 50, 100, 50}},          // 20 pixels left: no change
        {"2", 176, {50, 50, 21, 50}},           // 21 pixels left: the column narrows
        {"", 455, {50, 50, 100, 50}},           // nothing resizable
        {"7", 455, {50, 50, 100, 50}},          // no such column
    };
    for (const Case &c : cases) {
        Grid g;
        g.grid.SetResizableColumns(QString::fromLatin1(c.columns));
        g.grid.ResizeColumnsTo(c.clientWidth);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g.grid.ColWidths(col), c.widths[size_t(col)]) << c.columns << " at " << c.clientWidth << " col " << col;
    }
    // The window's own resize does the same with its client width.
    Grid g;
    g.grid.SetResizableColumns(QStringLiteral("2"));
    g.grid.resize(455, 120);
    g.grid.show();
    EXPECT_EQ(g.grid.viewport()->width(), 455);
    EXPECT_EQ(g.grid.ColWidths(2), 300);
}

TEST(TMagicStringGrid, ResizableColumnList)
{
    TMagicStringGrid grid;
    grid.SetResizableColumns(QStringLiteral("1, 12 3"));
    EXPECT_TRUE(grid.IsResizableColumn(1));
    EXPECT_TRUE(grid.IsResizableColumn(12));
    EXPECT_TRUE(grid.IsResizableColumn(3));
    EXPECT_FALSE(grid.IsResizableColumn(2));
    EXPECT_FALSE(grid.IsResizableColumn(0));
}

TEST(TMagicStringGrid, FlagsOfTheFormats)
{
    EXPECT_EQ(TMagicStringGrid::FormatFlags({}), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic));
    EXPECT_EQ(TMagicStringGrid::FormatFlags({cfNoPrefix, cfRight}), int(Qt::AlignRight | Qt::AlignTop));
    EXPECT_EQ(TMagicStringGrid::FormatFlags({cfNoPrefix, cfCenter, cfWordWrap}),
              int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap));
    // Vertical placement moves the text only on a single line.
    EXPECT_EQ(TMagicStringGrid::FormatFlags({cfNoPrefix, cfVCenter}), int(Qt::AlignLeft | Qt::AlignTop));
    EXPECT_EQ(TMagicStringGrid::FormatFlags({cfNoPrefix, cfVCenter, cfSingleLine}),
              int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine));
    EXPECT_EQ(TMagicStringGrid::FormatFlags({cfNoPrefix, cfBottom, cfSingleLine}),
              int(Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine));
}

TEST(TMagicStringGrid, CellFormatsAndTheirPrecedence)
{
    TMagicStringGrid grid;
    grid.SetDefaultCellFormat({cfNoPrefix, cfRight});
    grid.SetDefaultRowFormat({cfNoPrefix, cfCenter});
    grid.SetDefaultColFormat({cfNoPrefix});
    const int right = TMagicStringGrid::FormatFlags({cfNoPrefix, cfRight});
    const int center = TMagicStringGrid::FormatFlags({cfNoPrefix, cfCenter});
    const int left = TMagicStringGrid::FormatFlags({cfNoPrefix});
    EXPECT_EQ(grid.CellTextFlags(2, 2), right);
    EXPECT_EQ(grid.CellTextFlags(0, 0), center); // the corner takes the fixed row's format
    EXPECT_EQ(grid.CellTextFlags(2, 0), center);
    EXPECT_EQ(grid.CellTextFlags(0, 2), left);

    QFont bold = grid.font();
    bold.setBold(true);
    TMgCellFormat own({cfLeft, cfWordWrap}, 0, &bold);
    TMgCellFormat noFont({cfCenter}, 0, nullptr);
    DerivedFormat derived;
    QObject other;
    grid.SetObjects(1, 1, &own);
    grid.SetObjects(2, 1, &noFont);
    grid.SetObjects(3, 1, &derived);
    grid.SetObjects(4, 1, &other);
    QFont font;
    EXPECT_EQ(grid.CellTextFlags(1, 1, &font), TMagicStringGrid::FormatFlags({cfLeft, cfWordWrap}));
    EXPECT_TRUE(font.bold());
    // Right after a cell with a font of its own, a format without one uses the grid's.
    EXPECT_EQ(grid.CellTextFlags(2, 1, &font), TMagicStringGrid::FormatFlags({cfCenter}));
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(grid.CellTextFlags(3, 1), right);
    EXPECT_EQ(grid.CellTextFlags(4, 1), right);
    // A format object in a fixed cell wins over the fixed defaults too.
    grid.SetObjects(0, 0, &noFont);
    EXPECT_EQ(grid.CellTextFlags(0, 0), TMagicStringGrid::FormatFlags({cfCenter}));
}

TEST(TMagicStringGrid, RowHeightFitting)
{
    TMagicStringGrid grid;
    grid.SetDefaultCellFormat({cfNoPrefix, cfWordWrap});
    const int line = QFontMetrics(grid.font()).boundingRect(QRect(0, 0, 64, 0), Qt::AlignTop, QStringLiteral("X")).height();
    // Without AutoFormat a text leaves the height alone.
    grid.SetCell(1, 1, QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(grid.RowHeights(1), 24);
    // Writing a format fits every row: three lines, and an empty row gets the default.
    grid.SetRowHeights(2, 50);
    grid.SetDefaultColFormat({cfNoPrefix});
    EXPECT_EQ(grid.RowHeights(1), 3 * line + 4);
    EXPECT_EQ(grid.RowHeights(2), 24);
    // With AutoFormat the row of a new text is fitted at once.
    grid.SetAutoFormat(true);
    grid.SetCell(2, 3, QStringLiteral("a"));
    EXPECT_EQ(grid.RowHeights(3), line + 4);
    // A narrower column wraps a long text onto more lines.
    grid.SetCell(2, 4, QStringLiteral("word word word word word word"));
    const int wide = grid.RowHeights(4);
    grid.SetColWidths(2, 30);
    EXPECT_GT(grid.RowHeights(4), wide);
}

TEST(TMagicStringGrid, NonFixedCellsShowOnTheWindowColour)
{
    TMagicStringGrid grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.SetColor(QApplication::palette().color(QPalette::Button));
    grid.SetCell(1, 1, QString());
    grid.resize(200, 100);
    const QImage shot = grid.grab().toImage();
    const QColor window = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(shot.pixelColor(64 + 32, 24 + 12), window);      // a non-fixed cell
    EXPECT_EQ(shot.pixelColor(32, 12), grid.FixedColor());      // the fixed corner
}

} // namespace
