#pragma once
// How many stock sheets (plywood, drywall, paneling) cover a rectangular surface: whole
// sheets first, then the leftover strips from usable offcuts before new sheets, with every
// whole sheet cut back so that its joint lands on a framing member.

// Sizes are in feet, the grain in inches between framing members. Returns the number of
// sheets and sets `leftover` to the square feet of offcuts and scrap that remain. Returns 0
// (leftover 0) for a sheet without length or width, which could never cover anything.
int CountStockSheets(int grain, double &leftover, double surfaceLength, double surfaceWidth, double sheetLength,
                     double sheetWidth);
