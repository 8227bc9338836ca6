/*
 * Holds the texts, checks and widget builders that several price-database dialogs have in common.
 * The estimate and registry routines work on the shared EstimateTable and DBRegistry, while the
 * widget routines build controls owned by the caller's form. A choice dialog calls LayOutChoices
 * once, and its explain callback can then fill the panel through ShowChoiceExplanation.
 */
#include "pricing/PricingCommon.h"

#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

const char *const kPromptOverriddenText =
    "This option will attempt to update all line items.  Costs which match the original database values will be "
    "updated while user cost overrides will be displayed with an option to update to the new factor workscreen "
    "values.  Custom items will not be changed.";
const char *const kNotOverriddenText =
    "This option will update ONLY line item costs which match the original database values.  ALL user cost "
    "overrides and custom items will be left intact at their user defined values.";

bool EstimateIsOpen()
{
    return EstimateTable && EstimateTable->active();
}

void SetRegistryKindsFromEstimateType(int estimateType)
{
    // Without a registry there is nothing to filter. Otherwise both flags are written on each
    // call, so a type that is neither building nor contents also clears what an earlier estimate
    // left.
    if (!DBRegistry)
        return;
    DBRegistry->ShowBuilding = estimateType == etBuilding || estimateType == etAPS;
    DBRegistry->ShowContents = estimateType == etContents;
}

void ShowChoiceExplanation(QLabel *panel, const QRadioButton *chosen, const QString &text)
{
    QPalette palette = panel->palette();
    // With no chosen button the panel keeps its colours and only the text changes.
    if (chosen) {
        palette.setColor(QPalette::Window, chosen->palette().color(QPalette::Window));
        palette.setColor(QPalette::WindowText, chosen->palette().color(QPalette::WindowText));
    }
    // A label leaves its background unpainted by default, so the window colour would not show
    // without this.
    panel->setAutoFillBackground(true);
    panel->setPalette(palette);
    panel->setText(text);
}

void LayOutChoices(QWidget *form, QVBoxLayout *layout, std::initializer_list<QRadioButton *> buttons,
                   QLabel *&explanation, QPushButton *&done, QPushButton *&help, void (*explain)(QWidget *form))
{
    auto *choices = new QHBoxLayout;
    auto *column = new QVBoxLayout;
    for (QRadioButton *rb : buttons) {
        column->addWidget(rb);
        // Changing the choice toggles two buttons, one off and one on; the test lets explain run
        // once, for the new one. Passing form as context ends the connection when the form is
        // destroyed.
        QObject::connect(rb, &QRadioButton::toggled, form, [form, explain](bool on) {
            if (on)
                explain(form);
        });
    }
    choices->addLayout(column);
    explanation = new QLabel(form);
    explanation->setObjectName(QStringLiteral("Label11"));
    explanation->setWordWrap(true);
    explanation->setMinimumWidth(300);
    choices->addWidget(explanation, 1);
    layout->addLayout(choices);

    auto *bottom = new QHBoxLayout;
    // The buttons are only created here; the caller connects their clicks.
    done = new QPushButton(QStringLiteral("Done"), form);
    done->setObjectName(QStringLiteral("BB_Done"));
    done->setToolTip(QStringLiteral("Accept Current Data and Exit"));
    help = new QPushButton(QStringLiteral("Help"), form);
    help->setObjectName(QStringLiteral("BB_Help"));
    bottom->addStretch();
    bottom->addWidget(done);
    bottom->addWidget(help);
    layout->addLayout(bottom);
}

QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &hint, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption.isEmpty() ? hint : caption);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

QLineEdit *NamedLineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}
