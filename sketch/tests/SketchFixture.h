#pragma once
// A drawing component at one pixel per inch (960-inch canvas, 960-pixel start size), so
// that pixels and inches coincide in the tests, with a 12-inch grid.

#include "sketch/KRDraw.h"

#include <gtest/gtest.h>

namespace orv::sketch::test {

class SketchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        draw = std::make_unique<TKRDraw>();
        draw->resize(600, 400);
        draw->show();
        surface = draw->Surface();
        surface->SetStartSize(960);
        surface->SetUnitsPerDot(12);
    }

    // A press, a move and a release of the left button, in surface pixels.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        surface->MouseDown(Qt::LeftButton, mods, from.x(), from.y());
        surface->MouseMove(Qt::LeftButton, mods, to.x(), to.y());
        surface->MouseUp(Qt::LeftButton, mods, to.x(), to.y());
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        surface->MouseDown(Qt::LeftButton, mods, at.x(), at.y());
        surface->MouseUp(Qt::LeftButton, mods, at.x(), at.y());
    }
    TKRDrawObject &Object(int i) { return *surface->Objects()[size_t(i)]; }

    std::unique_ptr<TKRDraw> draw;
    TKRDrawSurface *surface = nullptr;
};

} // namespace orv::sketch::test
