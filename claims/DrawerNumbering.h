#pragma once
// The file numbers that a drawer's automatic numbering hands out to new claims: the
// drawer's prefix, its next number padded with zeros to the drawer's width, its suffix.
// And the file name of a new claim in the current drawer (CabinetTable).

#include <QString>

// Widths that the numbering accepts; the drawer dialog warns about any other.
inline constexpr int kMinDrawerNumberWidth = 0;
inline constexpr int kMaxDrawerNumberWidth = 9;
bool IsValidDrawerNumberWidth(int width);

// `prefix`, `number` and `suffix`. With a width above 0 and a number that fits in that
// many digits, the number is padded on the left with zeros to exactly `width` digits;
// otherwise it is written as it is, however wide (a negative number is never padded).
// A width outside 0 to 9 gives " ERROR " in place of the number.
QString GenerateDrawerFileNumber(const QString &prefix, int number, int width, const QString &suffix);

// The cancel mark of NextClaimFileName.
inline constexpr const char *kClaimNameCancelMark = "WNHHNYUCPYG";
// The file name of a new claim in the current drawer: the drawer's automatic numbering
// (stored back at once, so the next claim gets the next number), or the name the user
// types; kClaimNameCancelMark when the user cancelled. A failed table operation has shown
// its message and raises the silent abort.
QString NextClaimFileName();
