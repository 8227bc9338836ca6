/*
 * Builds the labor and material calculator dialog and works out a new unit cost from labor, three
 * material lines and an equipment allowance. The constructor creates the widgets, connects them
 * and sets the starting state; from then on, finishing an edit in a number field runs the whole
 * calculation again. The widgets themselves hold the working state: each step writes its rounded
 * figure as text, and later steps read that text back, so the order of the steps matters. Unit
 * costs come from dividing by Q, and a zero Q gives "0.0" instead of a division.
 */
#include "calculators/Mtlandm.h"

#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "printing/Mtprtq.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Points to the dialog constructed last; the constructor sets it and the destructor clears it.
TForm_MTLandM *Form_MTLandM = nullptr;

namespace {

double r2(double value)
{
    return RoundPlaces(value, 2);
}

// Four places serve the productivity rate, the hours and the material prices; units, the hourly
// rate, the equipment price and money amounts use two.
double r4(double value)
{
    return RoundPlaces(value, 4);
}

QString text2(double value)
{
    return FloatToText(0, 2, value);
}

QString text4(double value)
{
    return FloatToText(0, 4, value);
}

double v(tnedit *edit)
{
    return edit->GetNumericValue();
}

// Reads a figure back from its label, so later steps work with the rounded amount on screen and
// not with a hidden, more exact one.
double m(QLabel *label)
{
    return ParseMoneyRounded(label->text(), 2);
}

QLabel *figure(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

tnedit *numberEdit(QWidget *parent, const char *name)
{
    auto *e = new tnedit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TForm_MTLandM::TForm_MTLandM(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTLandM"));
    setWindowTitle(QStringLiteral("Labor and Material Calculator"));
    Form_MTLandM = this;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Initial screen values are imported"), this));
    layout->addWidget(new QLabel(QStringLiteral("from the current cost Database."), this));

    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Estimate Line Item:"), this), row, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(60);
    grid->addWidget(Memo1, row++, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Defualt Unit Cost:"), this), row, 0);
    Label29 = figure(this, "Label29");
    grid->addWidget(Label29, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("per"), this), row, 2);
    Label39 = figure(this, "Label39");
    Label39->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Label39, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Number of Units:"), this), row, 0);
    Label28 = figure(this, "Label28");
    grid->addWidget(Label28, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Hourly Rate of Trademan/Crew:"), this), row, 0);
    tnedit3 = numberEdit(this, "tnedit3");
    grid->addWidget(tnedit3, row++, 1);
    RB1 = new QRadioButton(QStringLiteral("Productivity/Application Rate:"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    tnedit4 = numberEdit(this, "tnedit4");
    grid->addWidget(RB1, row, 0);
    grid->addWidget(tnedit4, row++, 1);
    RB2 = new QRadioButton(QStringLiteral("Total Man-hours of Labor:"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    tnedit5 = numberEdit(this, "tnedit5");
    grid->addWidget(RB2, row, 0);
    grid->addWidget(tnedit5, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total Labor Cost:"), this), row, 0);
    Label32 = figure(this, "Label32");
    grid->addWidget(Label32, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Labor Unit Cost:"), this), row, 2, 1, 3, Qt::AlignRight);
    Label15 = figure(this, "Label15");
    grid->addWidget(Label15, row++, 5);

    // The table holds the addresses of the member pointers, so the loop below can create each
    // widget and store it in its member.
    const struct {
        const char *caption;
        tnedit **units, **price;
        const char *unitsName, *priceName;
        QLabel **cost;
        const char *costName;
    } lines[] = {{"Material #1:", &tnedit11, &tnedit8, "tnedit11", "tnedit8", &Label33, "Label33"},
                 {"Material #2:", &tnedit12, &tnedit9, "tnedit12", "tnedit9", &Label34, "Label34"},
                 {"Material #3:", &tnedit13, &tnedit10, "tnedit13", "tnedit10", &Label35, "Label35"},
                 {"Equip. Allow:", &tnedit15, &tnedit14, "tnedit15", "tnedit14", &Label37, "Label37"}};
    for (const auto &line : lines) {
        // The equipment line is told by its first letter; the material totals go in just before
        // it, so a new material caption must not begin with "E".
        if (*line.caption == 'E') {
            grid->addWidget(new QLabel(QStringLiteral("Total Material Cost:"), this), row, 0);
            Label36 = figure(this, "Label36");
            grid->addWidget(Label36, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("Material Unit Cost:"), this), row, 2, 1, 3, Qt::AlignRight);
            Label30 = figure(this, "Label30");
            grid->addWidget(Label30, row++, 5);
        }
        grid->addWidget(new QLabel(QLatin1String(line.caption), this), row, 0);
        *line.units = numberEdit(this, line.unitsName);
        grid->addWidget(*line.units, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Units @"), this), row, 2);
        *line.price = numberEdit(this, line.priceName);
        grid->addWidget(*line.price, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("="), this), row, 4);
        *line.cost = figure(this, line.costName);
        grid->addWidget(*line.cost, row++, 5);
    }
    Label31 = figure(this, "Label31");
    grid->addWidget(Label31, row++, 5);
    grid->addWidget(new QLabel(QStringLiteral("Calculated New Unit Cost:"), this), row, 0, 1, 5, Qt::AlignRight);
    Label5 = figure(this, "Label5");
    grid->addWidget(Label5, row++, 5);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    BitBtn1 = new QPushButton(QStringLiteral("Accept"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Accept changes"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Leave screen without saving any information"));
    BitBtn3 = new QPushButton(QStringLiteral("Help"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Help"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(b);
    // Both buttons end the dialog through done, so exec returns mrOk or mrAbort; the figures stay
    // in the widgets either way.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(orv::mrAbort); });
    connect(BitBtn3, &QPushButton::clicked, this, &TForm_MTLandM::BitBtn3Click);
    for (tnedit *e : {tnedit3, tnedit4, tnedit5, tnedit8, tnedit9, tnedit10, tnedit11, tnedit12, tnedit13, tnedit14,
                      tnedit15})
        connect(e, &QLineEdit::editingFinished, this, &TForm_MTLandM::tnedit3Exit);
    // Both buttons share one handler, which looks only at RB1. They have the same parent, so Qt
    // unchecks one when the other is checked.
    connect(RB1, &QRadioButton::clicked, this, &TForm_MTLandM::RB1Click);
    connect(RB2, &QRadioButton::clicked, this, &TForm_MTLandM::RB1Click);
    // Must come last, because it uses the radio buttons and edits created above.
    FormCreate();
}

TForm_MTLandM::~TForm_MTLandM()
{
    // A dialog constructed later may have taken over the pointer, and its entry must survive this
    // one's destruction.
    if (Form_MTLandM == this)
        Form_MTLandM = nullptr;
}

void TForm_MTLandM::FormCreate()
{
    RB1->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to style the two fields.
    RB1Click();
    // setText does not emit editingFinished, so these starting units do not trigger a calculation.
    tnedit11->setText(QStringLiteral("1"));
    tnedit15->setText(QStringLiteral("1"));
}

void TForm_MTLandM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm_MTLandM::FormShow()
{
    DisableSystemClose(this);
    // Without focus the radio buttons stay out of the Tab order, and a click on them does not take
    // the focus from a number field.
    RB1->setFocusPolicy(Qt::NoFocus);
    RB2->setFocusPolicy(Qt::NoFocus);
}

void TForm_MTLandM::RB1Click()
{
    const bool rate = RB1->isChecked();
    // The colors come from the dialog, because the edit's own palette may still carry the button
    // color from an earlier call.
    const QPalette base = palette();
    auto style = [&base](tnedit *e, bool enabled) {
        e->setEnabled(enabled);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, base.color(enabled ? QPalette::Base : QPalette::Button));
        e->setPalette(p);
        QFont f = e->font();
        f.setBold(!enabled);
        e->setFont(f);
    };
    // Just one of the two fields accepts input; the other is shown bold on the button color and is
    // filled by Recalculate. Switching sets only the look and the enabled state, and computes
    // nothing itself.
    style(tnedit4, rate);
    style(tnedit5, !rate);
    RB1->setFocusPolicy(Qt::NoFocus);
    RB2->setFocusPolicy(Qt::NoFocus);
}

void TForm_MTLandM::tnedit3Exit()
{
    Recalculate();
}

void TForm_MTLandM::Recalculate()
{
    // 1. The labor hours from the rate, or the rate from the hours.
    if (RB1->isChecked()) {
        // With Q 100 and a rate of 30, the hours become 3.3333. At 45.00 an hour that is 149.9985,
        // shown as 150.00, and the labor unit cost is 1.50. A zero rate gives "0.0" hours.
        const double rate = r4(v(tnedit4));
        tnedit5->setText(rate != 0 ? text4(r4(Q / rate)) : QStringLiteral("0.0"));
    } else {
        const double hours = r4(v(tnedit5));
        tnedit4->setText(hours != 0 ? text4(r4(Q / hours)) : QStringLiteral("0.0"));
    }
    // 2, 3. Labor.
    Label32->setText(text2(r2(r4(v(tnedit5)) * r2(v(tnedit3)))));
    Label15->setText(Q != 0 ? text2(r2(m(Label32) / Q)) : QStringLiteral("0.0"));
    // 4 to 6. Materials: units to 2 places, prices to 4.
    Label33->setText(text2(r2(r2(v(tnedit11)) * r4(v(tnedit8)))));
    // For example, 2.5 units at 1.2345 make 3.08625, shown as 3.09.
    Label34->setText(text2(r2(r2(v(tnedit12)) * r4(v(tnedit9)))));
    Label35->setText(text2(r2(r2(v(tnedit13)) * r4(v(tnedit10)))));
    // Adds the rounded line costs, so the total agrees with the three figures on screen.
    Label36->setText(text2(r2(m(Label33) + m(Label34) + m(Label35))));
    Label30->setText(Q != 0 ? text2(r2(m(Label36) / Q)) : QStringLiteral("0.0"));
    // 7, 8. Equipment: its price to 2 places.
    Label37->setText(text2(r2(r2(v(tnedit15)) * r2(v(tnedit14)))));
    // Each unit cost is rounded before the final sum. With Q 3 and labor, material and equipment
    // of 1.00 each, the parts are 0.33 and the new unit cost is 0.99.
    Label31->setText(Q != 0 ? text2(r2(m(Label37) / Q)) : QStringLiteral("0.0"));
    // 9. The new unit cost.
    Label5->setText(text2(r2(m(Label15) + m(Label30) + m(Label31))));
}

void TForm_MTLandM::BitBtn3Click()
{
    // The text is a lookup key, not a caption; changing it changes which topic is looked up.
    ShowHelpTopic(GetHelpTopic(QStringLiteral("Labor and Mat Calculator")));
}
