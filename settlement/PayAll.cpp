/*
 * Asks for the check number and date of a payment and closes with one of three results: rejected
 * for Cancel, accepted for Pay, or mrPreview for Preview. Pay goes through the checks in
 * BitBtn1Click, while the other two close at once. Nothing is recorded here: the entries simply
 * stay in EditCheck and EditDate, and the due amount and item count labels are created empty.
 */
#include "settlement/PayAll.h"
#include "settlement/HintedButton.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/DateText.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Every widget has the dialog or one of its children as parent, so Qt deletes them with it and the
// member pointers need no cleanup.
TForm_PayAll::TForm_PayAll(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_PayAll"));
    setWindowTitle(QStringLiteral("Make Payment"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("SUMMARY OF CURRENT PAYMENT REPORT"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    LabelDue = new QLabel(this);
    LabelCount = new QLabel(this);
    EditCheck = new QLineEdit(this);
    EditDate = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Total Payment Due:"), this), 0, 0);
    grid->addWidget(named(LabelDue, "LabelDue"), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of Items to Pay:"), this), 1, 0);
    grid->addWidget(named(LabelCount, "LabelCount"), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Select Preview button to view\nreplacement item details"), this), 2, 0,
                    1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Payment Check #:"), this), 3, 0);
    grid->addWidget(named(EditCheck, "EditCheck"), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Date of payment:"), this), 4, 0);
    grid->addWidget(named(EditDate, "EditDate"), 4, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, const char *hint) {
        return AddHintedButton(this, buttons, name, caption, hint);
    };
    BtnCancel = button("BtnCancel", "Cancel", "Cancel report and exit screen");
    BitBtn1 = button("BitBtn1", "Pay", "Pay and Lock selected items.  Print report.");
    BtnPreview = button("BtnPreview", "Preview",
                        "View payment report before making payment and locking selected items from future editing");
    HelpBtn = button("HelpBtn", "Help", "Total Page Help");
    layout->addLayout(buttons);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_PayAll::BitBtn1Click);
    // Preview skips the check number and date tests. Since mrPreview (5) is neither Accepted nor
    // Rejected, QDialog emits only finished() for it.
    connect(BtnPreview, &QPushButton::clicked, this, [this] { done(mrPreview); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpContext); });

    // FormCreate
    m_helpContext = ScreenHelpTopic(QStringLiteral("Payments PayAll KVW"));
    // Today is the default, written with the counterpart of the TextToDate call that BitBtn1Click
    // uses to read it back.
    EditDate->setText(orv::controls::DateToText(QDate::currentDate()));
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window, so the close handling is applied only when the program shows the dialog.
void TForm_PayAll::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        DisableSystemClose(this);
}

// The dialog stays open on a blank check number, an unreadable date or a "No" to the question,
// with the entries kept for correction.
void TForm_PayAll::BitBtn1Click()
{
    if (EditCheck->text().trimmed().isEmpty()) {
        orv::WarnUser(QStringLiteral("You must enter a Check Number to record a payment"));
        return;
    }
    // The parsed date is dropped; the call only serves to raise the exception for text that is not
    // a date.
    try {
        orv::controls::TextToDate(EditDate->text());
    } catch (const orv::Exception &) {
        orv::WarnUser(QStringLiteral("You must enter a valid Date to record a payment"));
        return;
    }
    if (orv::AskYesNo(QStringLiteral("Record payment for selected Item?")))
        accept();
}
