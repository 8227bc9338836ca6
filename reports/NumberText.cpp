/*
 * Turns a double into display text by first rounding it to the significant digits allowed, then
 * choosing scientific or plain US-English notation and adding the sign last.
 */
#include "reports/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QString FormatNumberText(double value, NumberTextKind kind, int precision, int digits)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The value as `precision` significant digits can hold it.
    const double rounded = QString::number(value, 'g', precision).toDouble();
    if (std::fabs(rounded) >= std::pow(10.0, precision))
        return QString::number(rounded, 'E', precision - 1);
    QLocale c(QLocale::English, QLocale::UnitedStates);
    if (kind == NumberTextKind::Fixed)
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = c.toString(std::fabs(rounded), 'f', digits);
    // A value whose shown digits are all zero loses its sign: -0.004 with two decimals gives 0.00,
    // not -0.00.
    const bool negative = rounded < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (kind == NumberTextKind::Currency)
        return negative ? QStringLiteral("($") + text + QStringLiteral(")") : QStringLiteral("$") + text;
    return negative ? QStringLiteral("-") + text : text;
}
