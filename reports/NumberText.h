#pragma once
// Number texts of the printed practice-management items: a value with at most `precision`
// significant digits shown with `digits` decimals. Fixed has no thousands separators,
// Number has them, Currency is the money text ("$1,234.50", negative "($1,234.50)"). A
// value that needs more whole digits than `precision` comes out in scientific notation.

#include <QString>

enum class NumberTextKind { Fixed, Number, Currency };

QString FormatNumberText(double value, NumberTextKind kind, int precision, int digits);
