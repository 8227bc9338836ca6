/*
 * Edits a factor, an area and a quantity in one dialog whose upper part shows one of two pages.
 * Execute picks the page from the factor caption, fills the controls, lets Run show the dialog and
 * reads the controls back when Run returns true. The caption alone decides which control supplies
 * the factor, so one test result serves both before and after the dialog.
 */
#include "valuationwizard/Vcfadlg.h"

#include "foundation/Formatting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>

TCostFactorAreaDialog::TCostFactorAreaDialog(QWidget *owner)
    : TAddonItemDialog(owner, QStringLiteral("TCostFactorAreaDialog"), QStringLiteral("Cost Factor and Area"),
                       QStringLiteral("Cost Factor and Area"))
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    DefaultPage = named(new QWidget(Notebook1), "Default");
    ConcreteDecksPage = named(new QWidget(Notebook1), "Concrete Decks");
    Notebook1->addWidget(DefaultPage);
    Notebook1->addWidget(ConcreteDecksPage);
    FactorCaption = named(new QLabel(DefaultPage), "FactorCaption");
    FactorEdit = named(new QLineEdit(DefaultPage), "FactorEdit");
    auto *defaults = new QGridLayout(DefaultPage);
    defaults->addWidget(FactorCaption, 0, 0, 1, 2);
    defaults->addWidget(new QLabel(QStringLiteral("Factor"), DefaultPage), 1, 0);
    defaults->addWidget(FactorEdit, 1, 1);
    HeightCombo = named(new QComboBox(ConcreteDecksPage), "HeightCombo");
    FillConcreteDeckHeights(HeightCombo);
    auto *decks = new QGridLayout(ConcreteDecksPage);
    decks->addWidget(new QLabel(QStringLiteral("Height above grade"), ConcreteDecksPage), 0, 0);
    decks->addWidget(HeightCombo, 0, 1);
    decks->addWidget(new QLabel(QStringLiteral("Ft."), ConcreteDecksPage), 0, 2);

    AreaEdit = named(new QLineEdit(this), "AreaEdit");
    Values()->addWidget(Notebook1, 0, 0, 1, 4);
    Values()->addWidget(new QLabel(QStringLiteral("Area"), this), 1, 0);
    Values()->addWidget(AreaEdit, 1, 1);
    Values()->addWidget(new QLabel(QStringLiteral("S.F."), this), 1, 2);
    // The empty fourth column takes the spare width, so the unit label stays beside the edit.
    Values()->setColumnStretch(3, 1);
}

bool TCostFactorAreaDialog::Execute(QString &description, const QString &factorCaption, double &area,
                                    double &factor, double &quantity)
{
    const bool heights = IsConcreteDeckFactor(factorCaption);
    Notebook1->setCurrentWidget(heights ? ConcreteDecksPage : DefaultPage);
    FactorCaption->setText(factorCaption);
    // Fifteen significant digits let a large value survive the trip through text: 1234567.25 stays
    // as it is, where the default six digits would give 1.23457e+06.
    FactorEdit->setText(QString::number(factor, 'g', 15));
    HeightCombo->setCurrentIndex(ConcreteDeckEntry(factor));
    AreaEdit->setText(QString::number(area, 'g', 15));
    if (!Run(description, quantity))
        return false;
    // Both texts are converted into locals before factor or area is assigned, so a bad area text
    // can't leave the caller with a new factor beside the old area.
    double typedFactor = factor;
    if (!heights)
        typedFactor = TextToFloat(FactorEdit->text());
    else if (HeightCombo->currentIndex() >= 0) // a stored height off the list stays as it is
        typedFactor = ConcreteDeckHeight(HeightCombo->currentIndex());
    const double typedArea = TextToFloat(AreaEdit->text());
    factor = typedFactor;
    area = typedArea;
    description = DescriptionMemo->toPlainText();
    quantity = QuantityEdit->value();
    return true;
}
