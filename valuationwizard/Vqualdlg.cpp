/*
 * Adds a quality value and an Enter shortcut to the shared add-on item dialog; the quality travels
 * as a slider position on its way in and out.
 */
#include "valuationwizard/Vqualdlg.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

TQualityDialog::TQualityDialog(QWidget *owner)
    : TAddonItemDialog(owner, QStringLiteral("TQualityDialog"), QStringLiteral("Building Addition"),
                       QStringLiteral("Custom Building Addition"))
{
    QualitySlider = MakeQualitySlider(this);
    DescriptionMemo->installEventFilter(this);
}

bool TQualityDialog::Execute(QString &description, double &quality, double &quantity)
{
    QualitySlider->setValue(QualitySliderPosition(quality));
    // On Cancel the quality keeps the caller's value, since it is written only after Run has
    // succeeded.
    if (!Run(description, quantity))
        return false;
    quality = QualityOfSliderPosition(QualitySlider->value());
    description = DescriptionMemo->toPlainText();
    quantity = QuantityEdit->value();
    return true;
}

bool TQualityDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DescriptionMemo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Modifiers are not checked, so Shift+Enter confirms too. A disabled OK button ignores
            // the click, yet the key is still consumed and no line break gets in.
            OKBtn->click();
            return true;
        }
    }
    return TAddonItemDialog::eventFilter(watched, event);
}
