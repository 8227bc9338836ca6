/*
 * A line edit that holds a number (m_value) beside its text, shown as a plain number, money,
 * percentage, date or time, with input masks for fixed layouts such as phone numbers. A value set
 * by the program goes through SetValue to the text; typed text is taken in by Commit, which runs
 * on Enter, on loss of focus and after a change of format. A number is stripped to its bare
 * characters when the focus arrives and formatted again when it leaves. Where formatNumber and
 * emptyZeroNumber both run, formatNumber comes first, because it writes the zero that the other
 * takes away.
 */
#include "controls/dsEdit.h"

#include "controls/DateText.h"
#include "platform/core/DateNumbers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>
#include <limits>

namespace orv::controls {

namespace {


// Fixed notation with `decimals` decimals, the value first held to `digits` significant
// digits; a number with more whole digits than that is shown in exponent notation.
QString fixedText(double v, int digits, int decimals)
{
    digits = std::max(1, digits);
    // The logarithm counts the whole digits: 12345.6 has floor(4.09) + 1 = 5, so with 4 digits it
    // becomes "1.235E+04". Zero is left out because it has no logarithm.
    if (v != 0 && std::floor(std::log10(std::fabs(v))) + 1 > digits)
        return QString::number(v, 'E', digits - 1);
    // The trip through text drops the digits beyond the limit: 1234.567 held to 5 digits is
    // 1234.6, shown with two decimals as "1234.60".
    const double held = QString::number(v, 'g', digits).toDouble();
    const QString text = QString::number(held, 'f', std::max(0, decimals));
    // No "-0.00".
    return held == 0 || text.toDouble() == 0 ? QString::number(0.0, 'f', std::max(0, decimals)) : text;
}

// The program's money notation: "$1,234.50", negative "($1,234.50)".
QString currencyText(double v, int digits, int decimals)
{
    const double held = QString::number(v, 'g', std::max(1, digits)).toDouble();
    // The locale is fixed, so the thousands commas and the point do not follow the workstation.
    // The number is written without its sign.
    const QString number = QLocale(QLocale::English, QLocale::UnitedStates).toString(std::fabs(held), 'f', std::max(0, decimals));
    return held < 0 && number.toDouble() != 0 ? QStringLiteral("($%1)").arg(number) : QStringLiteral("$%1").arg(number);
}

// The number at the start of `text` ("-12.5abc" gives -12.5); 0 when none.
double leadingNumber(const QString &text, QChar point)
{
    QString kept;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('-') && i == 0)
            kept += c;
        else if (c.isDigit())
            kept += c;
        else if (c == point && !seenPoint) {
            kept += QLatin1Char('.');
            seenPoint = true;
        } else
            break;
    }
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0;
}

bool isControlChar(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}

} // namespace

// Each mask here keeps its literals (the 1) and uses a space as the blank. A format without a mask
// gives an empty string, which makes applyKind remove the mask.
QString EditMaskOfFormat(TFormat format)
{
    switch (format) {
    case foDate: return QStringLiteral("!99/99/99;1; ");
    case foFullDate: return QStringLiteral("!99/99/9999;1; ");
    case foShortDate: return QStringLiteral("!99/99;1; ");
    case foShort4Date: return QStringLiteral("!99/9999;1; ");
    case foTime: return QStringLiteral("!99:99ll;1; ");
    case foMTime: return QStringLiteral("!99:99:99;1; ");
    case foPhone: return QStringLiteral("!\\(999\\)999\\-9999;1; ");
    case foSocial: return QStringLiteral("!999\\-99\\-9999;1; ");
    case foZipCode: return QStringLiteral("!99999\\-9999;1; ");
    case foPhoneExt: return QStringLiteral("!\\(999\\)999\\-9999 \\x9999;1; ");
    case foVisaMC: return QStringLiteral("!9999\\-9999\\-9999\\-9999;1; ");
    case foAmex: return QStringLiteral("!9999\\-999999\\-99999;1; ");
    default: return QString();
    }
}

// Rewrites a mask in the form's notation for QLineEdit and records which shown places are typed.
// "!99/99/99;1; " splits into the pattern "!99/99/99", the flag "1" and a space, and comes out as
// "00/00/00; ".
QtMask TranslateEditMask(const QString &mask)
{
    QtMask out;
    if (mask.isEmpty())
        return out;
    // The last two ';' fields are the literal flag and the blank, when present.
    QString pattern = mask;
    QStringList fields;
    for (int n = 0; n < 2; ++n) {
        const qsizetype at = pattern.lastIndexOf(QLatin1Char(';'));
        // An escaped semicolon belongs to the pattern, so the splitting stops there.
        if (at < 0 || (at > 0 && pattern[at - 1] == QLatin1Char('\\')))
            break;
        fields.prepend(pattern.mid(at + 1));
        pattern.truncate(at);
    }
    if (fields.size() == 2) {
        out.keepLiterals = fields[0] != QLatin1String("0");
        if (!fields[1].isEmpty())
            out.blank = fields[1][0];
    } else if (fields.size() == 1) {
        out.keepLiterals = fields[0] != QLatin1String("0");
    }
    // Characters that Qt reads as mask characters but the form's notation as literals.
    const QString qtSpecial = QStringLiteral("AaNnXx90DdHhBb#><!{}[]");
    QString qt;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A literal is escaped only where Qt would read it as a mask character.
        const auto literal = [&](QChar l) {
            // In the phone mask with an extension, "x" must stay escaped, or Qt would take it as a
            // place to type in; "(" and "-" need no escape.
            if (qtSpecial.contains(l) || l == QLatin1Char(';') || l == QLatin1Char('\\'))
                qt += QLatin1Char('\\');
            qt += l;
            // One entry goes in for each character shown, and none for the case switches, so an
            // index into inputPositions is also an index into displayText. Text() relies on this.
            out.inputPositions << false;
        };
        const auto typed = [&](char q) {
            qt += QLatin1Char(q);
            out.inputPositions << true;
        };
        switch (c.unicode()) {
        case '!': break; // leading blanks are kept anyway
        case '>':
            // The pair "><" ends case conversion, which Qt writes as "!". It is tested before a
            // single ">", which turns on upper case.
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('<')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('>');
            }
            break;
        case '<': qt += QLatin1Char('<'); break;
        // The two notations use 9 and 0 the opposite way round: here 9 is an optional digit and 0
        // a required one, while in Qt 0 is optional and 9 required.
        case '9': typed('0'); break;
        case '0': typed('9'); break;
        case 'l': typed('a'); break;
        case 'L': typed('A'); break;
        case 'a': typed('n'); break;
        case 'A': typed('N'); break;
        case 'c': typed('x'); break;
        case 'C': typed('X'); break;
        case '#': typed('#'); break;
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < pattern.size())
                literal(pattern[++i]);
            break;
        default: literal(c); break;
        }
    }
    out.inputMask = qt + QLatin1Char(';') + out.blank;
    return out;
}

TdsEdit::TdsEdit(QWidget *parent) : QLineEdit(parent)
{
    // The palette's colour is taken first, because updateColor paints an unfocused edit with
    // m_color.
    m_color = QApplication::palette().color(QPalette::Base);
    updateColor();
    applyKind();
    formatNumber();
    Commit();
}

void TdsEdit::SetOptions(TSuperOptions options)
{
    m_options = options;
    updateColor();
    applyKind();
    formatNumber();
    emptyZeroNumber();
    update();
}

void TdsEdit::SetAlignment(Qt::Alignment a)
{
    // Only the horizontal part is replaced; the vertical alignment stays.
    setAlignment((alignment() & ~Qt::AlignHorizontal_Mask) | (a & Qt::AlignHorizontal_Mask));
}

void TdsEdit::SetFormat(TFormat format)
{
    m_format = format;
    // An unset value would otherwise leave the former format's zero text to be read as input by
    // the Commit below.
    if ((IsNumberKind(format) && !m_options.contains(soShowZero)) || IsDateKind(format) || IsTimeKind(format))
        if (m_value == 0)
            clear();
    applyKind();
    Commit();
}

void TdsEdit::SetValue(double value)
{
    // An equal value returns before the text is rebuilt and before ValueChanged. Commit works
    // around this for dates by changing m_value first.
    if (value == m_value)
        return;
    m_value = heldToLimits(value);
    if (IsNumberKind(m_format)) {
        formatNumber();
        emptyZeroNumber();
    } else if (IsDateKind(m_format) || IsTimeKind(m_format)) {
        showDateTime();
    }
    ValueChanged();
}

void TdsEdit::SetDecimals(int decimals)
{
    m_decimals = decimals;
    formatNumber();
    emptyZeroNumber();
}

void TdsEdit::SetDigits(int digits)
{
    m_digits = digits;
    formatNumber();
    emptyZeroNumber();
}

void TdsEdit::SetCustomMask(const QString &mask)
{
    m_customMask = mask;
    applyKind();
}

void TdsEdit::SetColor(const QColor &color)
{
    m_color = color;
    updateColor();
}

void TdsEdit::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
    updateColor();
}

QString TdsEdit::Text() const
{
    if (inputMask().isEmpty())
        return text();
    // What is typed stays as typed, blanks included; without literals only the typed
    // places are kept.
    const QString shown = displayText();
    if (m_keepLiterals)
        return shown;
    // With the mask "999\-99;0; " the shown "123-45" gives "12345".
    QString typed;
    for (qsizetype i = 0; i < shown.size() && i < m_inputPositions.size(); ++i)
        if (m_inputPositions[i])
            typed += shown[i];
    return typed;
}

void TdsEdit::SetText(const QString &text)
{
    setText(text);
}

// Brings the mask, the alignment and the number text into line with the current format and
// options. The range tests depend on the masked formats standing together in the enum, from foDate
// to foAmex.
void TdsEdit::applyKind()
{
    QString mask;
    if (m_format == foCustom)
        mask = m_customMask;
    else if (m_format >= foDate && m_format <= foAmex)
        mask = EditMaskOfFormat(m_format);
    const QtMask qt = TranslateEditMask(mask);
    // An unchanged mask is not set again, so the text typed under it stays.
    if (inputMask() != qt.inputMask) {
        // A mask set on a text keeps what fits; the text of the former kind does not.
        const QString keep = text();
        setInputMask(qt.inputMask);
        if (qt.inputMask.isEmpty())
            setText(keep);
    }
    m_keepLiterals = qt.keepLiterals;
    m_inputPositions = qt.inputPositions;
    if (m_options.contains(soAutoAlign)) {
        if (IsNumberKind(m_format))
            SetAlignment(Qt::AlignRight);
        else if (m_format >= foDate && m_format <= foAmex)
            SetAlignment(Qt::AlignLeft);
    }
    formatNumber();
}

// Writes the text from m_value and leaves m_value as it is, so rounding here affects what is shown
// until Commit reads the text back.
void TdsEdit::formatNumber()
{
    if (!IsNumberKind(m_format))
        return;
    double v = m_value;
    // Percentages are stored as fractions: 0.125 is shown as 12.5. Commit divides by 100 again.
    if (m_format == foPercent || m_format == foPctNS)
        v *= 100;
    if (m_options.contains(soRoundValue)) {
        const double scale = std::pow(10.0, m_decimals);
        const double scaled = v * scale;
        // A number too large for this rounding, or not finite, is shown unrounded.
        if (std::isfinite(scaled) && std::fabs(scaled) < double(std::numeric_limits<qint64>::max())) {
            double whole = std::trunc(scaled);
            // Halves go away from zero: 0.125 with two decimals scales to 12.5 and becomes 0.13,
            // and -0.125 becomes -0.13.
            if (std::fabs(scaled - whole) >= 0.5)
                whole += scaled < 0 ? -1 : 1;
            v = whole / scale;
        }
    }
    QString shown;
    switch (m_format) {
    case foInteger: shown = fixedText(v, m_digits, 0); break;
    case foDollar: shown = currencyText(v, m_digits, m_decimals); break;
    case foPercent: shown = fixedText(v, m_digits, m_decimals) + QLatin1Char('%'); break;
    default: shown = fixedText(v, m_digits, m_decimals); break;
    }
    setText(shown);
}

void TdsEdit::emptyZeroNumber()
{
    if (IsNumberKind(m_format) && !m_options.contains(soShowZero) && m_value == 0)
        clear();
}

void TdsEdit::showDateTime()
{
    // Zero stands for no date or time, so the edit is emptied unless zeros are to be shown.
    if (m_value == 0 && !m_options.contains(soShowZero)) {
        clear();
        return;
    }
    const QDateTime at = orv::NumberToDateTime(m_value);
    QString format;
    switch (m_format) {
    case foDate: format = QStringLiteral("MM/dd/yy"); break;
    case foFullDate: format = QStringLiteral("MM/dd/yyyy"); break;
    case foShortDate: format = QStringLiteral("MM/yy"); break;
    case foShort4Date: format = QStringLiteral("MM/yyyy"); break;
    // With "ap" in the format, Qt counts hours to twelve: 13:30 becomes "01:30pm", which fills the
    // seven places of the time mask.
    case foTime: format = QStringLiteral("hh:mmap"); break;
    default: format = QStringLiteral("hh:mm:ss"); break;
    }
    setText(QLocale(QLocale::English, QLocale::UnitedStates).toString(at, format));
}

void TdsEdit::stripForEditing()
{
    if (text().isEmpty())
        formatNumber();
    const QChar point = m_options.contains(soEuroNumbers) ? QLatin1Char(',') : QLatin1Char('.');
    QString stripped;
    for (QChar c : text()) {
        // Brackets mark a negative amount, so "($1,234.50)" becomes "-1234.50"; the other signs
        // are dropped.
        if (c == QLatin1Char('('))
            c = QLatin1Char('-');
        if (c == QLatin1Char('-') || c == point || c.isDigit())
            stripped += c;
    }
    setText(stripped);
}

double TdsEdit::heldToLimits(double v) const
{
    if (!m_options.contains(soMinMaxUsed))
        return v;
    // With soMinMaxZero, zero and negative values escape the lower limit: for a minimum of 5, 3
    // becomes 5 but 0 stays 0. The upper limit is applied last and wins if the two cross.
    if (v < m_minValue && !(m_options.contains(soMinMaxZero) && v <= 0))
        v = m_minValue;
    if (v > m_maxValue)
        v = m_maxValue;
    return v;
}

void TdsEdit::Commit()
{
    if (IsNumberKind(m_format)) {
        // An emptied edit means 0. Left empty, stripForEditing would fill it from the old m_value
        // and the deletion would be undone.
        if (text().isEmpty())
            setText(QStringLiteral("0"));
        stripForEditing();
        double v = leadingNumber(text(), m_options.contains(soEuroNumbers) ? QLatin1Char(',') : QLatin1Char('.'));
        if (m_format == foPercent || m_format == foPctNS)
            v /= 100;
        // The value comes from the text, so it takes on the decimals shown: 1.234 displayed as
        // "1.23" is stored as 1.23.
        m_value = heldToLimits(v);
        formatNumber();
        emptyZeroNumber();
    } else if (IsDateKind(m_format)) {
        m_value = -1; // the assignment below always shows the date anew
        QString read = Text();
        // A month and year alone are read as the first of the month: "03/24" becomes "03/01/24",
        // and below "03/2024" becomes "03/01/2024".
        if (m_format == foShortDate && read.size() >= 5 && read[2] == QLatin1Char('/'))
            read = read.left(2) + QStringLiteral("/01/") + read.mid(3, 2);
        else if (m_format == foShort4Date && read.size() >= 7 && read[2] == QLatin1Char('/'))
            read = read.left(2) + QStringLiteral("/01/") + read.mid(3, 4);
        double days = 0;
        try {
            days = orv::DateToNumber(TextToDate(read));
        } catch (const std::exception &) {
            days = 0; // no date: an empty field
        }
        SetValue(days);
    }
    if (m_options.contains(soProperCase)) {
        QString proper = text().toLower();
        for (qsizetype i = 0; i < proper.size(); ++i)
            if (i == 0 || proper[i - 1] == QLatin1Char(' '))
                proper[i] = proper[i].toUpper();
        setText(proper);
    }
}

QColor TdsEdit::ShownColor() const
{
    return palette().color(QPalette::Base);
}

void TdsEdit::updateColor()
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    const bool gray = m_options.contains(soShowGray);
    QColor shown = ShownColor();
    // With the focus, an edit that is neither grey nor a locator keeps the colour it has. Without
    // it, the colour is chosen afresh, which takes the locator colour off.
    if (hasFocus()) {
        if (isReadOnly() && gray)
            shown = face;
        else if (m_locator)
            shown = m_locColor;
    } else {
        shown = (!isEnabled() || isReadOnly()) && gray ? face : m_color;
    }
    if (shown != ShownColor()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, shown);
        setPalette(pal);
    }
}

void TdsEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (isReadOnly())
        return;
    updateColor();
    if (IsNumberKind(m_format)) {
        // The text is stripped before selectAll, because setting a text drops the selection.
        stripForEditing();
        emptyZeroNumber();
    }
    repaint();
    selectAll();
    emit OnEnter();
}

void TdsEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isReadOnly())
        return;
    home(false);
    updateColor();
    // The value is committed before OnExit, so its handlers see the new one. A read-only edit has
    // returned above and does neither.
    Commit();
    emit OnExit();
}

// With neither option set, every character passes. With both, letters and digits are allowed
// together; soNumericOnly alone lets no minus through.
bool TdsEdit::filterChar(QChar c) const
{
    const bool alpha = m_options.contains(soAlphaOnly);
    const bool numeric = m_options.contains(soNumericOnly);
    const bool control = isControlChar(c);
    const bool punct = c == QLatin1Char(',') || c == QLatin1Char('.');
    if (alpha && numeric) {
        if (!(control || c == QLatin1Char(' ') || punct || c == QLatin1Char('-') || c.isDigit() || c.isLetter()))
            return false;
    } else if (alpha) {
        if (!(control || c == QLatin1Char(' ') || punct || c == QLatin1Char('-') || c.isLetter()))
            return false;
    } else if (numeric) {
        if (!(control || punct || c.isDigit()))
            return false;
    }
    return true;
}

void TdsEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // When the focus moves on, focusOutEvent commits and emits OnExit before OnReturn is
        // emitted. The key does not reach QLineEdit, so its returnPressed does not fire.
        if (m_options.contains(soEnterToTab))
            focusNextChild();
        event->accept();
        Commit();
        emit OnReturn();
        return;
    }
    if (key == Qt::Key_Escape) {
        event->ignore(); // for the form's cancel button
        return;
    }
    const QString typed = event->text();
    // Editing keys and shortcuts go straight to QLineEdit; the filters below are for single typed
    // characters.
    if (typed.size() != 1 || isControlChar(typed[0])
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
        if (key == Qt::Key_Delete)
            cursorForward(false, 1); // step past the cleared place
        return;
    }
    QChar c = typed[0];
    if (c == QLatin1Char(' ')) {
        // soAllowspaces comes before soSpaceToUnderscore; with neither, the space is swallowed.
        if (!m_options.contains(soAllowspaces)) {
            if (!m_options.contains(soSpaceToUnderscore))
                return;
            c = QLatin1Char('_');
        }
    } else if (!filterChar(c)) {
        return;
    }
    // This test also covers the space and the underscore made from it, so number formats take
    // neither, whatever the options.
    if (IsNumberKind(m_format)
        && !(c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit()))
        return;
    if (c == typed[0]) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The text of a key event cannot be changed, so the underscore is sent as a new one.
    QKeyEvent replaced(event->type(), Qt::Key_Underscore, event->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&replaced);
}

void TdsEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Enabling or disabling can switch the edit between grey and its own colour.
    if (event->type() == QEvent::EnabledChange)
        updateColor();
}

} // namespace orv::controls
