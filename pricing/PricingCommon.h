#pragma once
// Small routines that the price-database screens share.

#include <QString>

class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

#include <initializer_list>

// The two databases of the Veltrum firm whose estimates must be converted before they
// can be scoped (names as compared, upper-cased).
inline constexpr const char *kVeltrumResidential = "VELTRUM COMMERCIAL/RESIDENTIAL";
inline constexpr const char *kVeltrumCommercial = "VELTRUM COMMERCIAL";

// The explanations of the two update choices that the GMT change and the factor screen
// share.
extern const char *const kPromptOverriddenText;
extern const char *const kNotOverriddenText;

// True while the shared EstimateTable is open (its current row is the open estimate).
bool EstimateIsOpen();
// The registry's kind filters for an estimate type: 2 and 8 building, 9 contents, any
// other type neither.
void SetRegistryKindsFromEstimateType(int estimateType);
// The explanation panel of a choice dialog takes the chosen button's colours and `text`.
void ShowChoiceExplanation(QLabel *panel, const QRadioButton *chosen, const QString &text);
// Lays out the lower part of a choice dialog: the radio buttons, in the order given,
// beside the explanation panel `Label11`, and below them "Done" ("Accept Current Data and
// Exit") and "Help". Each button's toggling on calls `explain`.
void LayOutChoices(QWidget *form, QVBoxLayout *layout, std::initializer_list<QRadioButton *> buttons,
                   QLabel *&explanation, QPushButton *&done, QPushButton *&help, void (*explain)(QWidget *form));

// A tool button named `name` added to `bar`, hinted `hint` and captioned `caption` (the
// hint when empty).
QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &hint, const QString &caption = QString());
// A line edit named `name`.
QLineEdit *NamedLineEdit(QWidget *parent, const char *name);
