#pragma once
// Where the keyboard is among several grids of a screen: the row indicator of a grid is
// yellow while the grid has the focus and black once it has lost it.

namespace orv::dataui {

class DataGrid;

// From now on the grid's row indicator follows its focus.
void IndicatorFollowsFocus(DataGrid *grid);

} // namespace orv::dataui
