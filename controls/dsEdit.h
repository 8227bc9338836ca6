#pragma once
// A one-line edit that formats its content by a kind: free text, numbers (plain, whole,
// money, percent), dates and times, and fixed patterns (telephone, social security, ZIP,
// card numbers) or a mask of the form's own. Number and date kinds keep a floating-point
// Value behind the text (dates as day numbers from 30 December 1899) and convert between
// the two when the focus enters and leaves; pattern kinds keep their text as typed, with
// the pattern's literal characters. Option flags add key filters, alignment, rounding,
// limits and colouring.

#include <QLineEdit>

#include <cstdint>

namespace orv::controls {

enum TFormat {
    foText,
    foReal,
    foInteger,
    foDollar,
    foPercent,
    foPctNS,
    foDate,
    foFullDate,
    foShortDate,
    foShort4Date,
    foTime,
    foMTime,
    foPhone,
    foSocial,
    foZipCode,
    foPhoneExt,
    foVisaMC,
    foAmex,
    foCustom,
};

enum TSuperOption {
    soAutoAlign,
    soMinMaxUsed,
    soRoundValue,
    soShowZero,
    soShowGray,
    soAllowspaces,
    soEnterToTab,
    soSpaceToUnderscore,
    soAlphaOnly,
    soNumericOnly,
    soMinMaxZero,
    soEuroNumbers,
    soProperCase,
};

class TSuperOptions {
public:
    TSuperOptions() = default;
    TSuperOptions(std::initializer_list<TSuperOption> members)
    {
        for (TSuperOption m : members)
            m_bits = std::uint16_t(m_bits | (1u << m));
    }
    bool contains(TSuperOption m) const { return m_bits & (1u << m); }
    TSuperOptions with(TSuperOption m) const { TSuperOptions o = *this; o.m_bits = std::uint16_t(m_bits | (1u << m)); return o; }
    TSuperOptions without(TSuperOption m) const { TSuperOptions o = *this; o.m_bits = std::uint16_t(m_bits & ~(1u << m)); return o; }
    bool operator==(const TSuperOptions &) const = default;

private:
    std::uint16_t m_bits = 0;
};

// The edit mask of a kind in the form's notation ("!\(999\)999\-9999;1; "); empty for
// kinds without one.
QString EditMaskOfFormat(TFormat format);
// A mask in the form's notation as a Qt input mask: "9" an optional digit, "0" a
// required one, "l"/"L" letters, "a"/"A" letters or digits, "c"/"C" any character, "#"
// a digit or sign, "\" a literal, "/" and ":" the date and time separators, ">" "<"
// "<>" case; the second field "0" drops the literals from the stored text, the third
// field is the blank shown in empty places.
struct QtMask {
    QString inputMask;
    QList<bool> inputPositions; // per place of the shown text: typed (true) or literal
    bool keepLiterals = true;
    QChar blank = QLatin1Char(' ');
};
QtMask TranslateEditMask(const QString &mask);

class TdsEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TdsEdit(QWidget *parent = nullptr);

    static bool IsNumberKind(TFormat f) { return f >= foReal && f <= foPctNS; }
    static bool IsDateKind(TFormat f) { return f >= foDate && f <= foShort4Date; }
    static bool IsTimeKind(TFormat f) { return f == foTime || f == foMTime; }

    TSuperOptions Options() const { return m_options; }
    void SetOptions(TSuperOptions options);
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void SetAlignment(Qt::Alignment alignment);
    TFormat Format() const { return m_format; }
    void SetFormat(TFormat format);
    double Value() const { return m_value; }
    void SetValue(double value);
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value) { m_minValue = value; }
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);
    int Digits() const { return m_digits; }
    void SetDigits(int digits);
    bool Locator() const { return m_locator; }
    void SetLocator(bool locator) { m_locator = locator; }
    QString CustomMask() const { return m_customMask; }
    void SetCustomMask(const QString &mask);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    QColor LocColor() const { return m_locColor; }
    void SetLocColor(const QColor &color) { m_locColor = color; }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);

    // The field's text as the forms read and write it: for pattern kinds with the
    // pattern's literal characters and blanks, "(   )   -    " for an empty telephone.
    QString Text() const;
    void SetText(const QString &text);

    // Text to value (what leaving the field does).
    void Commit();
    // The colour the field shows now.
    QColor ShownColor() const;

signals:
    void OnEnter();
    void OnExit();
    void OnReturn();

protected:
    // Called at the end of every effective Value assignment.
    virtual void ValueChanged() {}

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyKind();
    void formatNumber();
    void emptyZeroNumber();
    void showDateTime();
    void stripForEditing();
    void updateColor();
    double heldToLimits(double v) const;
    bool filterChar(QChar c) const;

    TSuperOptions m_options{soAutoAlign, soShowGray, soAllowspaces, soEnterToTab};
    TFormat m_format = foText;
    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_decimals = 2;
    int m_digits = 8;
    bool m_locator = false;
    QString m_customMask;
    QColor m_color;
    QColor m_locColor{Qt::cyan};
    bool m_keepLiterals = true;
    QList<bool> m_inputPositions; // per place of the mask: typed (true) or literal
};

} // namespace orv::controls
