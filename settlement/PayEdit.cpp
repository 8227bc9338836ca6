/*
 * Edits the receipt amounts, receipt date and limit of one replacement item, held in the current
 * row of a dataset. Showing the dialog loads the row, and leaving an edit writes its field at
 * once, after which RecalcEditor works out the figures again from the fields rather than from the
 * screen. The hidden CB_Paid carries the paid state that locks the edits and selects which results
 * are shown. Accept and Cancel differ only in the dialog result: this class neither posts the row
 * nor takes field changes back.
 */
#include "settlement/PayEdit.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "settlement/Payments.h"
#include "settlement/HintedButton.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Whole quantities lose their decimals and others show two: 3 gives "3", 2.5 gives "2.50".
QString quantityText(double q)
{
    return q == std::floor(q) ? QString::number(q, 'f', 0) : QString::number(q, 'f', 2);
}
} // namespace

// The dataset is kept by pointer and used on each load and edit, so it must outlive the dialog and
// stay on the same row while it is open. No field is read until the dialog is shown.
TForm_PayEdit::TForm_PayEdit(QWidget *owner, orv::db::DataSet *repQuery) : QDialog(owner), m_rep(repQuery)
{
    setObjectName(QStringLiteral("Form_PayEdit"));
    setWindowTitle(QStringLiteral("Replacement Cost Holdback Payment Screen"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto *layout = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    layout->addLayout(panels);

    auto *left = new QGroupBox(QStringLiteral("Item Value and RC Information"), this);
    auto *lg = new QGridLayout(left);
    DBEditName = named(new QLineEdit(left), "DBEditName");
    DBEditName->setReadOnly(true);
    lg->addWidget(new QLabel(QStringLiteral("Item:"), left), 0, 0);
    lg->addWidget(DBEditName, 0, 1, 1, 3);
    LabelQuantity = named(new QLabel(left), "LabelQuantity");
    LabelUnitCost = named(new QLabel(left), "LabelUnitCost");
    lg->addWidget(new QLabel(QStringLiteral("Quantity:"), left), 1, 0);
    lg->addWidget(LabelQuantity, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Unit Cost:"), left), 1, 2);
    lg->addWidget(LabelUnitCost, 1, 3);
    const char *cols[] = {"RCV", "RC", "ACV"};
    const char *rows[] = {"ITEM:", "TAX:", "TOTALS:"};
    for (int c = 0; c < 3; ++c)
        lg->addWidget(new QLabel(QLatin1String(cols[c]), left), 2, c + 1, Qt::AlignRight);
    // First index is the row (item, tax, total), second the column (RCV, RC, ACV), the same order
    // RecalcEditor fills. Captions take layout row 2 and column 0, so Grid[2][1], the RC total,
    // sits at row 5, column 2.
    for (int r = 0; r < 3; ++r) {
        lg->addWidget(new QLabel(QLatin1String(rows[r]), left), 3 + r, 0);
        for (int c = 0; c < 3; ++c) {
            Grid[r][c] = new QLabel(left);
            Grid[r][c]->setObjectName(QStringLiteral("Grid_%1_%2").arg(r).arg(c));
            Grid[r][c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lg->addWidget(Grid[r][c], 3 + r, c + 1);
        }
    }
    LabelACVPaid = named(new QLabel(left), "LabelACVPaid");
    lg->addWidget(new QLabel(QStringLiteral("ACV Amount Paid:"), left), 6, 0, 1, 2);
    lg->addWidget(LabelACVPaid, 6, 3);
    LabelLimit = named(new QLabel(QStringLiteral("Item RCV Limit:"), left), "LabelLimit");
    // A label normally leaves its background unpainted; without this the red that RecalcEditor
    // sets for an overridden limit would not show.
    LabelLimit->setAutoFillBackground(true);
    // QLabel has no double-click signal, so eventFilter catches the event that restores the
    // automatic limit.
    LabelLimit->installEventFilter(this);
    DBEditLimit = named(new QLineEdit(left), "DBEditLimit");
    lg->addWidget(LabelLimit, 7, 0, 1, 2);
    lg->addWidget(DBEditLimit, 7, 3);
    LabelRemaining = named(new QLabel(left), "LabelRemaining");
    lg->addWidget(new QLabel(QStringLiteral("RC Reimbursement Remaining:"), left), 8, 0, 1, 3);
    lg->addWidget(LabelRemaining, 8, 3);
    panels->addWidget(left);

    auto *right = new QVBoxLayout;
    auto *receipt = new QGroupBox(QStringLiteral("Policyholder Receipt Information"), this);
    auto *rg = new QGridLayout(receipt);
    DBDateReceipt = named(new QLineEdit(receipt), "DBDateReceipt");
    DBEditAmount = named(new QLineEdit(receipt), "DBEditAmount");
    DBEditTax = named(new QLineEdit(receipt), "DBEditTax");
    LabelTotalPaid = named(new QLabel(receipt), "LabelTotalPaid");
    rg->addWidget(new QLabel(QStringLiteral("Date of Receipt:"), receipt), 0, 0);
    rg->addWidget(DBDateReceipt, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Amount Paid:"), receipt), 1, 0);
    rg->addWidget(DBEditAmount, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("Tax Paid:"), receipt), 2, 0);
    rg->addWidget(DBEditTax, 2, 1);
    rg->addWidget(new QLabel(QStringLiteral("Total Paid:"), receipt), 3, 0);
    rg->addWidget(LabelTotalPaid, 3, 1);
    right->addWidget(receipt);
    auto *payment = new QGroupBox(QStringLiteral("RC Payment Information"), this);
    auto *pg = new QGridLayout(payment);
    DBDatePaid = named(new QLineEdit(payment), "DBDatePaid");
    // Date paid and check number are display only here; ApplyPaidState fills them from the row.
    DBDatePaid->setEnabled(false);
    DBEditCheck = named(new QLineEdit(payment), "DBEditCheck");
    DBEditCheck->setEnabled(false);
    LabelRCPaid = named(new QLabel(payment), "LabelRCPaid");
    LabelTotalPaidItem = named(new QLabel(payment), "LabelTotalPaidItem");
    pg->addWidget(new QLabel(QStringLiteral("Date Paid:"), payment), 0, 0);
    pg->addWidget(DBDatePaid, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Check #:"), payment), 1, 0);
    pg->addWidget(DBEditCheck, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("RC Reimbursement Paid:"), payment), 2, 0);
    pg->addWidget(LabelRCPaid, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Total Paid This Item:"), payment), 3, 0);
    pg->addWidget(LabelTotalPaidItem, 3, 1);
    CB_Paid = named(new QCheckBox(QStringLiteral("Policyholder Paid"), payment), "CB_Paid");
    // Never shown to the user, the box still holds the paid state: FormShow sets it from ItemPaid,
    // and its toggled signal runs the same code a click would.
    CB_Paid->setVisible(false);
    CB_Paid->setEnabled(false);
    pg->addWidget(CB_Paid, 4, 0, 1, 2);
    right->addWidget(payment);
    panels->addLayout(right);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, const char *hint) {
        return AddHintedButton(this, buttons, name, caption, hint);
    };
    buttons->addStretch();
    HelpBtn = button("HelpBtn", "Help", "Help");
    BtnCancel = button("BtnCancel", "Cancel", "Cancel Current Edits and Close Dialog");
    BtnAccept = button("BtnAccept", "Accept", "Accept Values and Close Dialog");
    layout->addLayout(buttons);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_PayEdit::HelpBtnClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(CB_Paid, &QCheckBox::toggled, this, &TForm_PayEdit::CB_PaidClick);
    // editingFinished comes from Return or loss of focus, not from setText, so RecalcEditor can
    // rewrite these edits without starting another round.
    for (QLineEdit *e : {DBEditLimit, DBEditAmount, DBEditTax})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { DBEdit1Exit(e); });
    connect(DBDateReceipt, &QLineEdit::editingFinished, this, [this] { storeDate(DBDateReceipt, "DateOfReceipt"); });

    m_helpContext = ScreenHelpTopic(QStringLiteral("Payments PayEdit KVW"));
    const int calendar = ScreenHelpTopic(QStringLiteral("Calendar"));
    DBDateReceipt->setProperty("HelpContext", calendar);
    DBDatePaid->setProperty("HelpContext", calendar);
}

// Reads an amount rounded to cents, so that sums and the equality tests on limits and edits are
// not upset by stray fractions.
double TForm_PayEdit::value(const char *field) const
{
    return RoundPlaces(m_rep->fieldByName(QLatin1String(field))->asFloat(), 2);
}

// Loads the row on each show made by the program, but not when the window system restores the
// window, which would overwrite text still being typed.
void TForm_PayEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Loading can also write to the row: ApplyPaidState sets ItemPaid and RecalcEditor may renew the
// limit fields. The paid state has to be settled before RecalcEditor, which reads the check box.
void TForm_PayEdit::FormShow()
{
    DBEditName->setText(m_rep->fieldByName(QStringLiteral("Name"))->asString());
    const bool paid = m_rep->fieldByName(QStringLiteral("ItemPaid"))->asBoolean();
    // setChecked emits toggled only when the state changes. If the box already matches the row,
    // the handler must be called directly or the edits would keep the state of the previous load.
    if (CB_Paid->isChecked() != paid)
        CB_Paid->setChecked(paid); // runs CB_PaidClick
    else
        CB_PaidClick();
    LabelQuantity->setText(quantityText(m_rep->fieldByName(QStringLiteral("Quantity"))->asFloat()));
    LabelUnitCost->setText(FormatMoneyText(m_rep->fieldByName(QStringLiteral("UCTotal"))->asFloat()));
    const QDate receipt = m_rep->fieldByName(QStringLiteral("DateOfReceipt"))->asDate();
    DBDateReceipt->setText(receipt.isValid() ? orv::controls::DateToText(receipt) : QString());
    RecalcEditor();
    SafeFocus(false, BtnAccept);
}

void TForm_PayEdit::CB_PaidClick()
{
    ApplyPaidState();
}

// Brings the row and the edits in line with the check box. A paid item has its receipt and limit
// edits disabled and given the button colour; an unpaid one has them open.
void TForm_PayEdit::ApplyPaidState()
{
    const bool paid = CB_Paid->isChecked();
    m_rep->fieldByName(QStringLiteral("ItemPaid"))->setAsBoolean(paid);
    // An unpaid item must not carry a check number or payment date. Clearing them before the
    // display lines below also blanks their edits.
    if (!paid) {
        m_rep->fieldByName(QStringLiteral("CheckNumber"))->clear();
        m_rep->fieldByName(QStringLiteral("DatePaid"))->clear();
    }
    for (QLineEdit *e : {DBDateReceipt, DBEditAmount, DBEditTax, DBEditLimit}) {
        e->setEnabled(!paid);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(paid ? QPalette::Button : QPalette::Base));
        e->setPalette(p);
    }
    // Takes the palette afresh because the loop has just changed its base colour; an earlier copy
    // would undo that.
    QPalette p = DBDateReceipt->palette();
    p.setColor(QPalette::Text, paid ? Qt::gray : Qt::black);
    DBDateReceipt->setPalette(p);
    const QDate datePaid = m_rep->fieldByName(QStringLiteral("DatePaid"))->asDate();
    DBDatePaid->setText(datePaid.isValid() ? orv::controls::DateToText(datePaid) : QString());
    DBEditCheck->setText(m_rep->fieldByName(QStringLiteral("CheckNumber"))->asString());
}

// Recomputes all money figures from the row and refreshes the display. It must follow any change
// to an amount, a limit or the paid state, and it writes to the row only to keep an automatic
// limit current.
void TForm_PayEdit::RecalcEditor()
{
    // Each array holds item, tax and total. With RCV 100.00 and STAmount 8.00 the total is 108.00;
    // with ACV 80.00 and STACV 6.40 it is 86.40.
    const double rcv[3] = {value("RCV"), value("STAmount"), RoundPlaces(value("RCV") + value("STAmount"), 2)};
    // The tax part of RC is stored in two fields, so it is summed first and then added to
    // Depreciation for the total.
    const double rcTax = RoundPlaces(value("STRDep") + value("STNRDep"), 2);
    const double rc[3] = {value("Depreciation"), rcTax, RoundPlaces(value("Depreciation") + rcTax, 2)};
    const double acv[3] = {value("ACV"), value("STACV"), RoundPlaces(value("ACV") + value("STACV"), 2)};
    const double receiptTotal = RoundPlaces(value("SpentAmt") + value("SpentTax"), 2);
    const double itemLimit = value("ItemLimit");
    const double shadow = value("ItemLimitShadow");
    const double limit = PaymentLimit(rcv[2], receiptTotal, itemLimit, shadow, &AutomaticLimit);
    // ItemLimitShadow holds the last automatic limit. A typed limit changes ItemLimit alone, so a
    // difference between the two marks an override: limit 120.00 against shadow 108.00 turns the
    // label red.
    LimitOverridden = itemLimit != shadow;
    QPalette p = LabelLimit->palette();
    if (LimitOverridden) {
        p.setColor(QPalette::Window, Qt::red);
    } else {
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        // With no override the stored limit follows the automatic one as receipt amounts change.
        // Both fields must be written together, or the next pass would take the difference for an
        // override.
        if (itemLimit != AutomaticLimit) {
            m_rep->fieldByName(QStringLiteral("ItemLimit"))->setAsFloat(AutomaticLimit);
            m_rep->fieldByName(QStringLiteral("ItemLimitShadow"))->setAsFloat(AutomaticLimit);
        }
    }
    LabelLimit->setPalette(p);
    const double acvPaid = acv[2];
    // What the limit leaves above the ACV total: a limit of 108.00 less 86.40 gives 21.60.
    const double difference = RoundPlaces(limit - acvPaid, 2);
    for (int r = 0; r < 3; ++r) {
        Grid[r][0]->setText(FormatMoneyText(rcv[r]));
        Grid[r][1]->setText(FormatMoneyText(rc[r]));
        Grid[r][2]->setText(FormatMoneyText(acv[r]));
    }
    LabelACVPaid->setText(FormatMoneyText(acvPaid));
    DBEditLimit->setText(QString::number(limit, 'f', 2));
    DBEditAmount->setText(QString::number(value("SpentAmt"), 'f', 2));
    DBEditTax->setText(QString::number(value("SpentTax"), 'f', 2));
    LabelTotalPaid->setText(FormatMoneyText(receiptTotal));
    // The same difference is either already paid or still open. With 86.40 and 21.60, a paid item
    // shows 0 remaining, 21.60 reimbursed and 108.00 in total; an unpaid one shows 21.60
    // remaining, "Not Paid" and 86.40.
    if (CB_Paid->isChecked()) {
        LabelRemaining->setText(FormatMoneyText(0));
        LabelRCPaid->setText(FormatMoneyText(difference));
        LabelTotalPaidItem->setText(FormatMoneyText(RoundPlaces(acv[2] + difference, 2)));
    } else {
        LabelRemaining->setText(FormatMoneyText(difference));
        LabelRCPaid->setText(QStringLiteral("Not Paid"));
        LabelTotalPaidItem->setText(FormatMoneyText(acv[2]));
    }
}

// Stores the amount from the edit just left. Any edit other than the limit and amount ones maps to
// SpentTax, so connecting a further edit needs its own case here.
void TForm_PayEdit::DBEdit1Exit(QLineEdit *edit)
{
    const char *field = edit == DBEditLimit ? "ItemLimit" : edit == DBEditAmount ? "SpentAmt" : "SpentTax";
    double amount = 0;
    try {
        amount = ParseMoneyRounded(edit->text(), 2);
    } catch (const orv::Exception &) {
        orv::WarnUser(QStringLiteral("'%1' is not a valid amount.").arg(edit->text()));
        // The field has not been touched yet, so its value replaces the bad text and the user is
        // put back in the edit.
        edit->setText(QString::number(value(field), 'f', 2));
        edit->setFocus();
        return;
    }
    // Merely passing through an edit leaves the row alone: a stored 10.004 shows as 10.00,
    // compares equal and keeps its fraction.
    if (amount != value(field))
        m_rep->fieldByName(QLatin1String(field))->setAsFloat(amount);
    // Runs even when nothing changed, since it also puts the typed text back into two-decimal
    // form.
    RecalcEditor();
}

// Blank text clears the field, as a receipt date is optional. Other text is parsed before the
// field is set, so a bad date leaves the stored one in place to be shown again.
void TForm_PayEdit::storeDate(QLineEdit *edit, const char *field)
{
    if (edit->text().trimmed().isEmpty()) {
        m_rep->fieldByName(QLatin1String(field))->clear();
        return;
    }
    try {
        const QDate date = orv::controls::TextToDate(edit->text());
        m_rep->fieldByName(QLatin1String(field))->setAsDate(date);
        edit->setText(orv::controls::DateToText(date));
    } catch (const orv::Exception &) {
        orv::WarnUser(QStringLiteral("'%1' is not a valid date.").arg(edit->text()));
        const QDate stored = m_rep->fieldByName(QLatin1String(field))->asDate();
        edit->setText(stored.isValid() ? orv::controls::DateToText(stored) : QString());
        edit->setFocus();
    }
}

// Drops an override by setting both limit fields to the automatic value. A paid item keeps the
// limit it has.
void TForm_PayEdit::LabelLimitDblClick()
{
    if (CB_Paid->isChecked())
        return;
    // Focus moves first because leaving DBEditLimit stores whatever was typed there. Done after
    // the writes below, that pending text could become an override again.
    DBEditAmount->setFocus();
    m_rep->fieldByName(QStringLiteral("ItemLimit"))->setAsFloat(AutomaticLimit);
    m_rep->fieldByName(QStringLiteral("ItemLimitShadow"))->setAsFloat(AutomaticLimit);
    RecalcEditor();
}

bool TForm_PayEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelLimit && event->type() == QEvent::MouseButtonDblClick) {
        LabelLimitDblClick();
        // Returning true ends the handling of the double-click here; all other events go on to the
        // base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_PayEdit::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}
