#pragma once
// What the additions and built-ins pages and their dialogs share: the fixed list of
// concrete-deck heights, the hidden quality slider's rounding, the renumbering that puts a
// newly stored row at the top of its list, the buttons of the dialogs, and the frame of the
// three item dialogs (description memo, quantity, OK, Cancel, Help).

#include <QDialog>
#include <QString>

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
namespace orv::db {
class DataSet;
}

// The bound of the row dialogs' quantity spin edits: far above any quantity, and short
// enough for the edit to stay narrow (a spin edit is as wide as its longest number).
inline constexpr double kQuantityLimit = 1e9;

// The factor caption of the items whose factor is a height above grade chosen from a list.
bool IsConcreteDeckFactor(const QString &factorText);
// "On Grade", then 0' 6" to 4' 0" in half-foot steps: entry n stands for n x 0.5 ft.
void FillConcreteDeckHeights(QComboBox *list);
// The entry that shows a stored height (its whole half feet); -1 when the list has none.
int ConcreteDeckEntry(double height);
double ConcreteDeckHeight(int entry);

// The hidden quality slider of the item dialogs: positions 0 to 10, a quality entering at
// the whole position nearest twice its value (a tie goes to the even position).
QSlider *MakeQualitySlider(QWidget *parent);
int QualitySliderPosition(double quality);
double QualityOfSliderPosition(int position);

// After a post of an additions row: its "InverseIndex" becomes minus its "UniqueIndex", so
// that the index "Inverse" lists the newest row first. `busy` keeps the renumbering's own
// post from renumbering again.
void RenumberAddonRow(orv::db::DataSet &rows, bool &busy);

// Lets the shared cost engine reprice the valuation's rows of a kind (1 additions, 2
// built-ins), rows stored through other cursors included; nothing without an engine.
void RepriceAddonRows(int kind);

// The buttons of a dialog: the first is the default button, the others are not.
struct DialogButtons {
    QPushButton *ok, *cancel, *help;
};
DialogButtons MakeDialogButtons(QDialog *dialog, const QString &okText);
// The buttons right-aligned in a row.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons);
// Opens the help topic of a screen key from a dialog's Help button.
void ConnectHelpButton(QDialog *dialog, QPushButton *help, const QString &screenKey);

// The frame of the three item dialogs: the description memo at the top, a grid for the
// dialog's own values, the quantity spin edit and the buttons, without the window's close
// command.
class TAddonItemDialog : public QDialog {
    Q_OBJECT
public:
    TAddonItemDialog(QWidget *owner, const QString &objectName, const QString &caption, const QString &helpKey);

    QPlainTextEdit *DescriptionMemo;
    QSpinBox *QuantityEdit; // "Quantity"
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    // The grid between the memo and the quantity, for the dialog's own controls.
    QGridLayout *Values() const { return m_values; }
    // Shows the dialog modally; true for OK.
    bool Run(const QString &description, double quantity);

private:
    QGridLayout *m_values;
};
