/*
 * Asks for a quantity in a modal dialog and returns it as a number. AskQuantity fills in the
 * texts, runs the dialog and then reads the edit again; the dialog's done calls FormCloseQuery,
 * which parses the same text with the same helper. What was accepted at closing is therefore what
 * the caller gets.
 */
#include "areas/MTQuant.h"

#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "printing/Mtprtq.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The edit's text, completed as the edit completes it, read as a number; false when it
// is not one.
bool quantityOf(const tnedit *edit, double &value)
{
    QString text = tnedit::normalized(edit->text());
    // Parentheses mark a negative number: (12.5) is read as 12.5 and returned as -12.5.
    const bool negative = text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'));
    if (negative)
        text = text.mid(1, text.size() - 2);
    bool ok = false;
    value = text.toDouble(&ok);
    if (negative)
        value = -value;
    return ok;
}

} // namespace

TForm_MTQuant::TForm_MTQuant(QWidget *owner) : TFormDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTQuant"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setMinimumWidth(ScaleX(284));
    ResizeScaled(this, 284, 110);
    Label1 = new QLabel(QStringLiteral("Enter"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(ScaleX(20), ScaleY(12));
    tnedit1 = new tnedit(this);
    tnedit1->setObjectName(QStringLiteral("tnedit1"));
    tnedit1->setText(QStringLiteral("0.0"));
    PlaceScaled(tnedit1, 20, 36, 120, 22);
    BitBtn1 = new QPushButton(QStringLiteral("Done"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(width() / 2 - ScaleX(35), ScaleY(70), ScaleX(70), ScaleY(26));
    FitToText(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
}

void TForm_MTQuant::FormShow()
{
    DisableSystemClose(this);
}

bool TForm_MTQuant::FormCloseQuery()
{
    double quantity = 0;
    // Text that is not a number keeps the dialog open without a message.
    if (!quantityOf(tnedit1, quantity))
        return false;
    // OK accepts the zero and lets the dialog close; Cancel returns to the edit.
    if (quantity == 0)
        return orv::Messages().messageDlg(QStringLiteral("There is no QUANTITY entered."), orv::MsgDlgType::Error,
                                          orv::mbOK | orv::mbCancel) == orv::mrOk;
    return true;
}

// TFormDialog::done, and with it the close step, is reached only once the quantity is accepted.
void TForm_MTQuant::done(int result)
{
    if (FormCloseQuery())
        TFormDialog::done(result);
}

double AskQuantity(const QString &captionSuffix, int uomCode, const QString &itemName, double defaultQuantity)
{
    TForm_MTQuant form;
    form.setWindowTitle(captionSuffix.isEmpty() ? QStringLiteral("Enter Quantity")
                                                : QStringLiteral("Enter Quantity - ") + captionSuffix);
    // A unit code outside the table gives an empty unit instead of an index past its end.
    const QString uom = uomCode >= 0 && uomCode < kUOMCount ? UOMNames[size_t(uomCode)] : QString();
    form.Label1->setText(QStringLiteral("Enter ") + uom + QStringLiteral(" of ") + itemName + QStringLiteral(" :"));
    form.Label1->adjustSize();
    // Fifteen significant digits show 0.1 as 0.1, without the tail of its binary form.
    form.tnedit1->setText(QString::number(defaultQuantity, 'g', 15));
    form.resize(std::max(form.minimumWidth(), form.Label1->width() + ScaleX(40)), form.height());
    // The constructor centred the button for the old width, so it is centred again after the
    // resize.
    form.BitBtn1->move(form.width() / 2 - form.BitBtn1->width() / 2, form.BitBtn1->y());
    orv::controls::ShowModal(form);
    double quantity = 0;
    return quantityOf(form.tnedit1, quantity) ? quantity : 0;
}
