#pragma once
// Linear measures: lengths typed as feet and inches, inches, metres or centimetres,
// converted into the units a table field stores, and shown again in the units the user
// reads. Numbers are read and written with "." whatever the workstation's locale, so a
// measure typed on one workstation is stored and shown the same on every other.

#include "controls/XXAbsCtl.h"

#include <QString>

#include <optional>

namespace orv::controls {

enum class TMagicMeasurementUnits : unsigned char {
    muEnglish = 0,        // feet, shown as feet and inches
    muMeters = 1,         // metres
    muCentimeters = 2,    // centimetres
    muEnglishDecimal = 3, // feet, shown as decimal feet
};

// [display][stored]: a value in display units = value in stored units x factor. The
// feet-per-metre figure is 3.2808 (not 1 / 0.3048): stored values depend on it.
extern const double LinearMeasureFactor[4][4];
double MeasureFactor(TMagicMeasurementUnits display, TMagicMeasurementUnits stored);

// The text for `value` (in stored units) in the display units, with two decimals.
QString FormatMeasure(double value, TMagicMeasurementUnits display, TMagicMeasurementUnits stored);

// Converts a typed measure into stored units. Throws EConvertError on a malformed unit
// or inch part. Leaves `value` untouched when the character after the number is none of
// the recognised ones. A number part that does not convert (two points) is reported
// through the message service and counts as 0. Returns the units the text named, for
// switching the display units (none when it named none, or named feet while decimal
// feet are shown).
std::optional<TMagicMeasurementUnits> ParseMeasure(double &value, const QString &text,
                                                   TMagicMeasurementUnits display,
                                                   TMagicMeasurementUnits stored);

// The message box text of a caught conversion error: its type name, LF, CR, its text.
QString ConvertErrorText(const QString &message);

// What a line of the default-measures file holds.
enum class MeasureLineKind { NotMeasure, English, Metric };
// "#" first: a comment; a feet or inch mark: English; "M" or "C": metric; "F": English;
// anything else is no measure. Letters in either case.
MeasureLineKind ClassifyMeasureLine(const QString &line);

} // namespace orv::controls

#include "controls/EditButton.h"

class QComboBox;

namespace orv::controls {

enum TComboBoxStyle { csSimple, csDropDown };

class TMeasureTextBox;

// A length bound to a floating-point field: typed as feet and inches, inches, metres or
// centimetres, stored in the field's units when the focus leaves it, shown as feet and
// inches. The text box is a plain edit with a button that opens the linear-measure
// calculator on the text; when a file of default measures is named (file name and
// alias), it is a drop-down list of those measures instead, without the button.
class TXXMeasureDBEdit : public TXXAbstractControl {
    Q_OBJECT
public:
    explicit TXXMeasureDBEdit(QWidget *parent = nullptr);

    QComboBox *TextBox() const;
    TComboBoxStyle TextBoxStyle() const;
    QToolButton *CalculatorButton() const { return m_calculatorButton; }
    QPixmap Glyph() const { return m_calculatorButton->Glyph(); }
    void SetGlyph(const QPixmap &glyph);
    QString GetText() const;
    // The bound field's value in stored units.
    double Value();

    TMagicMeasurementUnits DisplayUnits() const { return m_displayUnits; }
    void SetDisplayUnits(TMagicMeasurementUnits units);
    TMagicMeasurementUnits StoredUnits() const { return m_storedUnits; }
    void SetStoredUnits(TMagicMeasurementUnits units) { m_storedUnits = units; }
    bool AutoDisplayUnits() const { return m_autoDisplayUnits; }
    void SetAutoDisplayUnits(bool automatic) { m_autoDisplayUnits = automatic; }
    QString CalculatorCaption() const { return m_calculatorCaption; }
    void SetCalculatorCaption(const QString &caption) { m_calculatorCaption = caption; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    // The file of default measures: a file name alone is looked for in the alias's
    // folder; a name with a folder is taken as it stands. Either one blank: no list.
    QString DefaultMeasuresFileName() const { return m_defaultMeasuresFileName; }
    void SetDefaultMeasuresFileName(const QString &fileName);
    QString DefaultMeasuresAlias() const { return m_defaultMeasuresAlias; }
    void SetDefaultMeasuresAlias(const QString &alias);

    QString FormatMeasure(double value) const;
    // Throws EConvertError on a malformed measure; switches the display units when
    // AutoDisplayUnits is set and the text named other units.
    void ParseMeasure(double &value, const QString &text);
    void AutoSwitchDisplayUnits(TMagicMeasurementUnits units);

    // Chooses the text box's style and fills its list with the file's measures in the
    // display units' kind. A file that cannot be read leaves the list as it was.
    virtual void LoadDefaultMeasures();

    void ArrangeControls() override;
    void FocusEditBox() override;
    void CalculatorButtonClick();
    // The list opens: the item equal to the text is selected, or the text goes into the
    // list after the last item below it.
    void TextBoxDropDown();

signals:
    void DisplayUnitsChange(QObject *sender, orv::controls::TMagicMeasurementUnits units);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMeasureTextBox *m_textBox = nullptr;
    TEditSpeedButton *m_calculatorButton = nullptr;
    TMagicMeasurementUnits m_displayUnits = TMagicMeasurementUnits::muEnglish;
    TMagicMeasurementUnits m_storedUnits = TMagicMeasurementUnits::muEnglish;
    bool m_autoDisplayUnits = false;
    QString m_calculatorCaption;
    int m_helpContext = 0;
    double m_valueCache = 0;
    QString m_defaultMeasuresFileName = QStringLiteral("DEFLINM.TXT");
    QString m_defaultMeasuresAlias;
};

} // namespace orv::controls
