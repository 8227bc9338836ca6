/*
 * Builds four small claim dialogs and registers one of them with the claim view. The dates dialog
 * edits the caller's dataset in place: showing it posts the row and puts it back into edit, its
 * boxes write through one shared DataSource, and Done or Cancel settles the row before closing.
 * The other three touch no dataset. The picker leaves a date in its own widgets, the chooser
 * returns a result code for the button pressed, and the claim-count warning saves a user
 * preference when it closes.
 */
#include "claims/ClaimDialogs.h"

#include "claims/ClaimScreenSupport.h"
#include "appcore/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;



// The object name is used at run time too: TForm_newest::showEvent looks its buttons up by it. The
// button belongs to `parent`, which deletes it.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

// ---------------------------------------------------------------- claim dates

TPropertyInfo::TPropertyInfo(QWidget *owner) : QDialog(owner), LocalClaimSource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TPropertyInfo"));
    setWindowTitle(QStringLiteral("Important Claim Dates"));
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Important Date KVW"));
    setProperty("HelpContext", m_helpTopic);
    const int calendarTopic = ScreenHelpTopic(QStringLiteral("Calendar"));

    auto *layout = new QGridLayout(this);
    const struct {
        const char *caption;
        const char *field;
        const char *name;
    } dates[] = {
        {"Date Received", "dreceived", "DateReceived"},   {"Date Assigned", "dassigned", "DateAssigned"},
        {"Date Contacted", "dcontacted", "DateContacted"}, {"Date Inspected", "dinspected", "DateInspected"},
        {"Date Closed", "dclosed", "DateClosed"},          {"Date Invoiced", "dinvoiced", "DateInvoiced"},
        {"Date Paid", "dpaid", "DatePaid"},                {"Date of Loss", "Dateofloss", "DateOfLoss"},
    };
    // Next free grid row. The eight dates take rows 0 to 7, so the time of loss lands on row 8,
    // the policy term on row 9 and the buttons on row 10. A date added to the table moves the rest
    // down by itself.
    int row = 0;
    for (const auto &d : dates) {
        layout->addWidget(new QLabel(QLatin1String(d.caption), this), row, 0);
        auto *box = new orv::controls::TXXDateDBEdit(this);
        box->setObjectName(QLatin1String(d.name));
        box->SetHelpContext(calendarTopic);
        box->SetDataSource(LocalClaimSource);
        box->SetDataField(QLatin1String(d.field));
        layout->addWidget(box, row++, 1);
        // This box is kept because the OnExit connection below, FormShow and DoneClick all need
        // it. If the field name in the table is changed, this comparison must change with it, or
        // the pointer stays null.
        if (QLatin1String(d.field) == QLatin1String("Dateofloss"))
            m_dateOfLoss = box;
    }
    layout->addWidget(new QLabel(QStringLiteral("Time of Loss"), this), row, 0);
    auto *time = new QLineEdit(this);
    time->setObjectName(QStringLiteral("TimeOfLoss"));
    orv::dataui::linkLineEdit(time, LocalClaimSource, QStringLiteral("TimeOfLoss"));
    layout->addWidget(time, row++, 1);

    // The policy term that the loss date is checked against.
    auto *term = new QHBoxLayout;
    term->addWidget(new QLabel(QStringLiteral("Policy Term:"), this));
    auto *from = new QLabel(this);
    from->setObjectName(QStringLiteral("PolicyFrom"));
    orv::dataui::linkLabel(from, LocalClaimSource, QStringLiteral("PolicyFrom"));
    auto *to = new QLabel(this);
    to->setObjectName(QStringLiteral("PolicyTo"));
    orv::dataui::linkLabel(to, LocalClaimSource, QStringLiteral("PolicyTo"));
    term->addWidget(from);
    term->addWidget(new QLabel(QStringLiteral("to"), this));
    term->addWidget(to);
    layout->addLayout(term, row++, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    auto *done = makeButton(this, "DoneBtn", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    auto *cancel = makeButton(this, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Abort Changes and Exit"));
    auto *help = makeButton(this, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help on Claim Dates"));
    buttons->addWidget(done);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons, row, 0, 1, 2);

    connect(m_dateOfLoss, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { DateOfLossExit(); }); });
    connect(done, &QPushButton::clicked, this, [this] { RunGuarded([this] { DoneClick(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { CancelClick(); }); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
}

// Must be called before the dialog is shown: FormShow posts and edits whatever dataset it finds
// here, and the exit and Done handlers read fields from it without a null check.
void TPropertyInfo::setLocalClaimSource(orv::db::DataSet *claims)
{
    LocalClaimSource->setDataSet(claims);
}

void TPropertyInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

// Runs on every show event, so showing the same dialog object again posts and edits the row again.
void TPropertyInfo::FormShow()
{
    DisableSystemClose(this);
    orv::db::DataSet *claims = LocalClaimSource->dataSet();
    // Posting first stores edits that were already pending on the row. CancelClick can then drop
    // only what was entered in this dialog, not the caller's earlier work.
    AbortIfFailed(SafePost(claims, kMsgId));
    AbortIfFailed(SafeEdit(claims, kMsgId));
    m_dateOfLoss->FocusEditBox();
}

// Only informs the user. The date stays in the field and Done still accepts it, because a loss
// outside the term is not refused here or in DoneClick.
void TPropertyInfo::DateOfLossExit()
{
    orv::db::DataSet *claims = LocalClaimSource->dataSet();
    const QDate loss = claims->fieldByName(QStringLiteral("Dateofloss"))->asDate();
    const QDate to = claims->fieldByName(QStringLiteral("PolicyTo"))->asDate();
    const QDate from = claims->fieldByName(QStringLiteral("PolicyFrom"))->asDate();
    // All three dates must be valid, so a blank loss date or an incomplete term gives no message.
    // Both ends of the term count as inside: for a term of 01/01/2004 to 01/01/2005, a loss on
    // 01/01/2004 passes and one on 12/31/2003 brings up the message.
    if (loss.isValid() && to.isValid() && from.isValid() && (loss > to || loss < from))
        orv::Messages().messageDlg(QStringLiteral("Date of Loss is not within policy term."),
                                   orv::MsgDlgType::Information, orv::mbOK, 0);
}

// Closes the dialog only when the loss date is not in the future; otherwise the date is cleared
// and the dialog stays open with nothing posted.
void TPropertyInfo::DoneClick()
{
    orv::db::DataSet *claims = LocalClaimSource->dataSet();
    // The check below reads the field, not the box. A date still held in the edit box has to reach
    // the record first, or the old value would be checked.
    if (auto *link = m_dateOfLoss->fieldLink(); link && link->modified())
        link->updateRecord();
    // The loss date is checked on the claims list's row, which the page edits.
    orv::db::DataSet *list = FolderTable ? static_cast<orv::db::DataSet *>(FolderTable) : claims;
    // Today itself is accepted, tomorrow is not. An invalid QDate sorts before every valid one, so
    // an empty loss date also passes.
    if (list->fieldByName(QStringLiteral("DateOfLoss"))->asDate() > QDate::currentDate()) {
        orv::Messages().messageDlg(QStringLiteral("Cannot enter future date into Date of Loss. Please Try again."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        // A field can be changed only while its dataset is editing or inserting, so a list that is
        // just browsing goes into edit before the clear.
        if (list->state() == orv::db::DataSetState::Browse)
            AbortIfFailed(SafeEdit(list, kMsgId));
        list->fieldByName(QStringLiteral("DateOfLoss"))->clear();
        return;
    }
    // The post stores the dates; the edit that follows leaves the row open for changes again, the
    // state in which FormShow set it up.
    AbortIfFailed(SafePost(claims, kMsgId));
    AbortIfFailed(SafeEdit(claims, kMsgId));
    done(QDialog::Accepted);
}

// Drops the changes made since FormShow posted, then puts the row back into edit, so that the
// caller finds it in the same state as after Done.
void TPropertyInfo::CancelClick()
{
    orv::db::DataSet *claims = LocalClaimSource->dataSet();
    AbortIfFailed(SafeCancel(claims, kMsgId));
    AbortIfFailed(SafeEdit(claims, kMsgId));
    // Cancel closes with Accepted just as Done does, so the caller cannot tell the two apart by
    // the dialog's result.
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------- date-of-loss picker

TDateOfLossPickerForm::TDateOfLossPickerForm(QWidget *owner)
    : QDialog(owner), MonthCalendar1(new QCalendarWidget(this)), Edit1(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TDateOfLossPickerForm"));
    setWindowTitle(QStringLiteral("Enter Date of Loss"));
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setSelectedDate(QDate(2004, 2, 25));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *doneButton = makeButton(this, "DoneBtn", QStringLiteral("Done"), QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MonthCalendar1);
    layout->addWidget(Edit1);
    layout->addWidget(doneButton);
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, [this] { takeCalendarDate(); });
    connect(doneButton, &QPushButton::clicked, this, [this] {
        // The calendar's clicked signal comes from the mouse only. A date reached with the arrow
        // keys gets into Edit1 through this last copy, which also replaces anything typed there.
        takeCalendarDate();
        done(QDialog::Accepted);
    });
}

void TDateOfLossPickerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    takeCalendarDate();
}

// The calendar is the source and Edit1 only its text: February 25, 2004 becomes "02/25/2004". A
// caller that parses Edit1 depends on this month-first, zero-padded form.
void TDateOfLossPickerForm::takeCalendarDate()
{
    Edit1->setText(MonthCalendar1->selectedDate().toString(QStringLiteral("MM/dd/yyyy")));
}

// ---------------------------------------------------------------- new-claim chooser

TForm_newest::TForm_newest(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TForm_newest"));
    setProperty("HelpContext", ScreenHelpTopic(QStringLiteral("Claim Wizard Setup KVW")));
    auto *layout = new QVBoxLayout(this);
    // The result codes serve only to tell the buttons apart; mrNo here does not mean a refusal.
    // The caller gets the code back from the modal run, so a code changed here must be changed
    // where the result is read.
    layout->addWidget(button("HomeownersBtn", QStringLiteral("Homeowners Claim"), QString(), orv::mrNo));
    layout->addWidget(button("CommercialBtn", QStringLiteral("Commercial Claim"), QString(), orv::mrOk));
    layout->addWidget(button("FloodBtn", QStringLiteral("Flood Claim"), QString(), orv::mrYes));
    layout->addWidget(button("GeneralJobBtn", QStringLiteral("General Construction Job"),
                             QStringLiteral("Create New General Construction Job"), orv::mrRetry));
    layout->addWidget(button("InsuranceJobBtn", QStringLiteral("Insurance Repair Job"),
                             QStringLiteral("Create New Insurance Repair Job"), orv::mrAbort));
    // Placed under the claim buttons.
    layout->addWidget(button("NoWizardBtn", QStringLiteral("Create New Claim - No Wizard"),
                             QStringLiteral("Create New Job without using Wizard"), orv::mrIgnore));
    layout->addWidget(button("CancelBtn", QStringLiteral("Cancel Claim Setup Wizard"),
                             QStringLiteral("Cancel New Job Set-up and Return to Jobs Grid"), orv::mrCancel));
}

QPushButton *TForm_newest::button(const char *name, const QString &text, const QString &hint, int result)
{
    QPushButton *b = makeButton(this, name, text, hint);
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
}

void TForm_newest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The title is filled in only when nobody has set one, which keeps the "Import Setup Wizard"
    // title given by RegisterClaimSetupChoice.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Claim Setup Wizard"));
    // The names must match those given in the constructor. findChild returns null for an unknown
    // name, and the result is used at once.
    for (const char *shown : {"HomeownersBtn", "CommercialBtn", "FloodBtn"})
        findChild<QPushButton *>(QLatin1String(shown))->show();
    for (const char *hidden : {"GeneralJobBtn", "InsuranceJobBtn"})
        findChild<QPushButton *>(QLatin1String(hidden))->hide();
}

// ---------------------------------------------------------------- claims warning

TFormExcessiveClaims *TFormExcessiveClaims::CreateWithCounts(QWidget *owner, bool allUsers, bool show, int total,
                                                            int closed)
{
    // The dialog is created but not shown. It belongs to `owner`, or to the caller when `owner` is
    // null.
    return new TFormExcessiveClaims(owner, allUsers, show, total, closed);
}

QString TFormExcessiveClaims::Message(bool allUsers, int total, int closed)
{
    const QString start = allUsers ? QStringLiteral("The number of claims in the system are affecting performance.\r\n"
                                                    "There are currently ")
                                   : QStringLiteral("The number of claims owned by you in the system are affecting "
                                                    "performance.\r\nYou currently have ");
    // Open claims are worked out as total minus closed: 1200 claims with 900 closed reads as 300
    // open. `closed` must not exceed `total`, or the open count turns negative.
    return start + QString::number(total) + QStringLiteral(" claims, of which ") + QString::number(total - closed) +
           QStringLiteral(" are open,") + QStringLiteral(" and ") + QString::number(closed) +
           QStringLiteral(" are closed.") + QStringLiteral("\r\n \r\n") +
           QStringLiteral("It is recommended that the claims that have not been accessed in a while be \r\n") +
           QStringLiteral("archived to speed up performance.");
}

TFormExcessiveClaims::TFormExcessiveClaims(QWidget *owner, bool allUsers, bool show, int total, int closed)
    : QDialog(owner), m_dontShow(new QCheckBox(QStringLiteral("Don't show this again."), this))
{
    setObjectName(QStringLiteral("FormExcessiveClaims"));
    setWindowTitle(QStringLiteral("Number of Claims Affecting Performance"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(Message(allUsers, total, closed), this);
    text->setObjectName(QStringLiteral("MessageLabel"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_dontShow->setObjectName(QStringLiteral("DontShowCheck"));
    // `show` and the box are opposites: a warning that is still wanted starts with the box
    // unticked. done() turns the value round again when it saves.
    m_dontShow->setChecked(!show);
    layout->addWidget(m_dontShow);
    auto *ok = makeButton(this, "OKBtn", QStringLiteral("OK"), QString());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

// OK, Escape and the window's close button all end in this virtual, so the preference is saved
// however the dialog is closed. The result passed in is ignored and the caller gets Accepted every
// time.
void TFormExcessiveClaims::done(int)
{
    WriteUserPrefBool(QStringLiteral("ShowExcessiveClaimWarn"), !m_dontShow->isChecked());
    QDialog::done(QDialog::Accepted);
}

// ---------------------------------------------------------------- registration

void RegisterClaimSetupChoice()
{
    // The current services are fetched, one member is replaced and the whole set is put back.
    // Starting from an empty set would wipe out the services registered by others.
    ClaimViewServices services = GetClaimViewServices();
    services.runClaimSetupChoice = [](QWidget *owner, bool importMode) {
        TForm_newest chooser(owner);
        // The title has to be set before ShowModal, because showEvent puts in the default when it
        // finds none.
        if (importMode)
            chooser.setWindowTitle(QStringLiteral("Import Setup Wizard"));
        return orv::controls::ShowModal(chooser);
    };
    SetClaimViewServices(services);
}
