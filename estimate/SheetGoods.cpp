/*
 * Counts sheets by keeping three lists of rectangles: what is still to cover, reusable offcuts and
 * scrap. SheetCount::run first lays whole sheets wherever one fits, then covers the remaining
 * strips one by one, taking the oldest offcut before a new sheet. Every cut puts its rests back
 * into these lists, and the count ends when nothing is left to cover.
 */
#include "estimate/SheetGoods.h"

#include <cmath>
#include <deque>
#include <new>

namespace {

struct Piece {
    double length;
    double width;
    int grain;
};

// The three working lists of one count.
class SheetCount {
public:
    SheetCount(int grain, double sheetLength, double sheetWidth)
        : m_grain(grain), m_sheetLength(sheetLength), m_sheetWidth(sheetWidth)
    {
    }

    // A 12 x 8 surface with 8 x 4 sheets and grain 16 takes two whole sheets and leaves two 4 x 4
    // pieces. A third sheet covers one, its 4 x 4 offcut covers the other: 3 sheets, leftover 0.
    int run(double surfaceLength, double surfaceWidth, double &leftover)
    {
        // The surface goes in whatever its size, so that even an empty one takes a sheet.
        m_toCover.push_back(Piece{surfaceLength, surfaceWidth, m_grain});
        int sheets = 0;
        for (bool found = true; found;) {
            found = false;
            for (auto it = m_toCover.begin(); it != m_toCover.end(); ++it) {
                if (m_sheetLength <= it->length && m_sheetWidth <= it->width) {
                    // Copied before the erase, which invalidates the iterator; cutWhole also
                    // appends to this list, so the search starts over.
                    const Piece p = *it;
                    m_toCover.erase(it);
                    cutWhole(p, m_sheetLength, m_sheetWidth);
                    ++sheets;
                    found = true;
                    break;
                }
            }
        }
        while (!m_toCover.empty()) {
            const Piece p = m_toCover.front();
            m_toCover.pop_front();
            if (!m_offcuts.empty()) {
                const Piece offcut = m_offcuts.front();
                m_offcuts.pop_front();
                if (offcut.length <= p.length && offcut.width <= p.width)
                    cutWhole(p, offcut.length, offcut.width);
                else
                    cover(p, offcut.length, offcut.width);
            } else {
                cover(p, m_sheetLength, m_sheetWidth);
                ++sheets;
            }
        }
        leftover = 0;
        for (const Piece &p : m_scrap)
            leftover += p.length * p.width;
        for (const Piece &p : m_offcuts)
            leftover += p.length * p.width;
        return sheets;
    }

private:
    static void add(std::deque<Piece> &list, double length, double width, int grain)
    {
        // Pieces without area are dropped, or the lists would fill with empty strips.
        if (length * width > 0)
            list.push_back(Piece{length, width, grain});
    }
    // A rest shorter than one grain can hang on no framing member: it is scrap.
    void addRest(double length, double width, int grain)
    {
        // Length is in feet and grain in inches: at grain 16 a rest of 1 ft (12 inches) is scrap,
        // one of 1.5 ft (18 inches) an offcut.
        add(grain > length * 12 ? m_scrap : m_offcuts, length, width, grain);
    }

    // A sheet of length x width laid whole in `p`, its length cut back to whole grains.
    void cutWhole(const Piece &p, double length, double width)
    {
        const int g = p.grain;
        if (g > 0) {
            // A 5 ft offcut at grain 16 holds 3.75 spaces, so 3 are used: 4 ft are laid and 1 ft
            // is cut off. A grain of 0 skips the trimming.
            const qint64 grains = qint64(std::trunc(length * 12 / g));
            const double usable = double(grains * g) / 12;
            if (usable != length) {
                addRest(length - usable, width, g);
                length = usable;
            }
        }
        add(m_toCover, p.length - length, width, g);
        add(m_toCover, p.length, p.width - width, g);
    }

    // A sheet or offcut of length x width that does not fit inside `p` laid over it.
    void cover(const Piece &p, double length, double width)
    {
        const int g = p.grain;
        if (length >= p.length && width >= p.width) {
            addRest(length - p.length, p.width, g);
            addRest(length, width - p.width, g);
        } else if (length >= p.length) {
            add(m_toCover, p.length, p.width - width, g);
            addRest(length - p.length, width, g);
        } else {
            // The piece is too short here, so it must be wider than `p`; one that fits both ways
            // goes to cutWhole.
            add(m_toCover, p.length - length, p.width, g);
            addRest(length, width - p.width, g);
        }
    }

    int m_grain;
    double m_sheetLength;
    double m_sheetWidth;
    std::deque<Piece> m_toCover;
    std::deque<Piece> m_offcuts;
    std::deque<Piece> m_scrap;
};

} // namespace

int CountStockSheets(int grain, double &leftover, double surfaceLength, double surfaceWidth, double sheetLength,
                     double sheetWidth)
{
    leftover = 0;
    // Written as a negated test so that a NaN size is turned away too.
    if (!(sheetLength > 0) || !(sheetWidth > 0))
        return 0;
    try {
        return SheetCount(grain, sheetLength, sheetWidth).run(surfaceLength, surfaceWidth, leftover);
    } catch (const std::bad_alloc &) {
        // `leftover` is still 0, since run sets it only after its last allocation.
        return 0;
    }
}
