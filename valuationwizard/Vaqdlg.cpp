/*
 * Asks for the size, quality and quantity of one addition, with the same controls serving areas
 * and lengths. Execute loads the caller's values, lets the base dialog run, and writes back
 * through its reference arguments only after acceptance. Quality passes through a pair of
 * conversions between value and slider position.
 */
#include "valuationwizard/Vaqdlg.h"

#include "foundation/Formatting.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>

TAreaQualityDialog::TAreaQualityDialog(QWidget *owner)
    : TAddonItemDialog(owner, QStringLiteral("TAreaQualityDialog"), QStringLiteral("Building Addition"),
                       QStringLiteral("Building Addition Quality"))
{
    AreaLabel = new QLabel(QStringLiteral("Area"), this);
    AreaLabel->setObjectName(QStringLiteral("AreaLabel"));
    AreaEdit = new QLineEdit(this);
    AreaEdit->setObjectName(QStringLiteral("AreaEdit"));
    AreaLabel->setBuddy(AreaEdit);
    UnitLabel = new QLabel(QStringLiteral("Sq. Ft."), this);
    UnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    QualitySlider = MakeQualitySlider(this);
    Values()->addWidget(AreaLabel, 0, 0);
    Values()->addWidget(AreaEdit, 0, 1);
    Values()->addWidget(UnitLabel, 0, 2);
    Values()->setColumnStretch(3, 1);
}

// The captions are set on each call, so one dialog object can serve both modes in turn.
bool TAreaQualityDialog::Execute(QString &description, double &area, double &quality, double &quantity,
                                 bool lengthMode)
{
    AreaLabel->setText(lengthMode ? QStringLiteral("Length") : QStringLiteral("Area"));
    UnitLabel->setText(lengthMode ? QStringLiteral("Ft.") : QStringLiteral("Sq. Ft."));
    // Fifteen significant digits keep large areas readable: 1234567.5 appears as typed, where the
    // default six digits would give 1.23457e+06.
    AreaEdit->setText(QString::number(area, 'g', 15));
    QualitySlider->setValue(QualitySliderPosition(quality));
    if (!Run(description, quantity))
        return false;
    // Converted before the first assignment, because a throw here must leave all four arguments as
    // they were passed.
    const double typedArea = TextToFloat(AreaEdit->text());
    quality = QualityOfSliderPosition(QualitySlider->value());
    area = typedArea;
    quantity = QuantityEdit->value();
    description = DescriptionMemo->toPlainText();
    return true;
}

void TAreaQualityDialog::showEvent(QShowEvent *event)
{
    TAddonItemDialog::showEvent(event);
    AreaEdit->setFocus();
    // With the old number selected, the first key typed replaces it.
    AreaEdit->selectAll();
}
