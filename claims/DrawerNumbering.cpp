#include "claims/DrawerNumbering.h"

bool IsValidDrawerNumberWidth(int width)
{
    return width >= kMinDrawerNumberWidth && width <= kMaxDrawerNumberWidth;
}

QString GenerateDrawerFileNumber(const QString &prefix, int number, int width, const QString &suffix)
{
    if (!IsValidDrawerNumberWidth(width))
        return prefix + QStringLiteral(" ERROR ") + suffix;
    qint64 limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    // A negative number would lose its sign in the padding; it is written plainly.
    const bool padded = width > 0 && number >= 0 && number < limit;
    const QString digits = padded ? QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')) : QString::number(number);
    return prefix + digits + suffix;
}
