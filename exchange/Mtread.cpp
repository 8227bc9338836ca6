/*
 * Receives mail over POP3 into the MTREAD.DB table and shows the signed-on user's rows one message
 * at a time. SB_GetClick fetches the messages and StoreRow keeps their raw bytes beside a few
 * short list columns; SB_ReadClick parses the current row's bytes into m_shown. The boxes,
 * attachment tools and printing work from m_shown, so it has to match the current row, and a
 * change of row reads again. While m_pop3 is set a receive is under way: closing is refused and
 * Cancel asks the client to stop.
 */
#include "exchange/Mtread.h"

#include "claims/Arcdlg.h"
#include "controls/ModalRunner.h"
#include "exchange/MailPrint.h"
#include "exchange/MailScreenParts.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/net/Pop3Client.h"
#include "printing/Mtprtq.h"
#include "reports/MTPrev.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using orv::dataui::makeColumn;
using orv::net::MailAttachment;
using orv::net::MailEvent;
using orv::net::MailMessage;

namespace {

constexpr int kMsgId = 999;


QLineEdit *readOnlyBox(QWidget *owner, const char *name)
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

void removeQuietly(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path); // a copy that stays behind does no harm
}

} // namespace

// A replaceable function, so the viewing step can be exchanged without touching SpeedButton8Click.
// It must be done with the file when it returns, because the caller then deletes it; the modal run
// sees to that here. A file that OpenFile refuses is not shown.
std::function<void(QWidget *, const QString &)> TForm_MTRead::ShowPrintFile = [](QWidget *owner, const QString &file) {
    TForm_MTPrev preview(owner);
    preview.HideOpenButton();
    if (preview.OpenFile(file))
        orv::controls::ShowModal(preview);
};

int TForm_MTRead::Pop3PortForTests = 0;

QString TForm_MTRead::AttachFolder() { return QDir(DataRoot()).filePath(QStringLiteral("Attach")); }

TForm_MTRead::TForm_MTRead(QWidget *owner) : QDialog(owner), m_report(std::make_unique<TDBReportSystem>())
{
    setObjectName(QStringLiteral("Form_MTRead"));
    setWindowTitle(QStringLiteral("Receive Email"));
    m_source = new orv::dataui::DataSource(this);
    build();
    // SB_GetClick stores through this function object rather than calling StoreRow itself, so the
    // storing step can be exchanged.
    storeMessage = [this](const QByteArray &raw) { return StoreRow(raw); };
    m_account = ReadMailAccount(1);

    m_table = std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTREAD.DB"));
    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    // For user 7 the filter reads "(UserID = 7)". StoreRow has to write the same column, or a
    // received message would not appear in the list.
    m_table->setFilter(QStringLiteral("(UserID = %1)").arg(CurrentUserID));
    m_table->setFiltered(true);
    m_table->first();
    m_source->setDataSet(m_table.get());
    ReadGrid->setColumns({makeColumn(QStringLiteral("Date"), QStringLiteral("Date"), 25),
                          makeColumn(QStringLiteral("From"), QStringLiteral("From"), 25),
                          makeColumn(QStringLiteral("Subject"), QStringLiteral("Subject"), 40)});
    SetTransferState(false);
    m_helpContext = GetHelpTopic(QStringLiteral("Email Receive KVW"));
    // Connected after the data set is in place, hence the direct read at the end of the
    // constructor for the first row. A notice that names a field is passed over, as is one that
    // arrives during a transfer.
    connect(m_source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field && !m_transfer)
            SB_ReadClick();
    });
    SB_ReadClick();
}

TForm_MTRead::~TForm_MTRead()
{
    // The data source is a child object and outlives m_table, so it is detached first and never
    // points at a table that is closed and freed.
    m_source->setDataSet(nullptr);
    SafeClose(m_table.get(), kMsgId);
}

void TForm_MTRead::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    SB_Get = MakeMailToolButton(this, "SB_Get", QStringLiteral("Receive"), QStringLiteral("Receive messages from server"));
    SB_Read = MakeMailToolButton(this, "SB_Read", QStringLiteral("Read"), QStringLiteral("Read message"));
    // Stays hidden, as a change of row already reads the message; a double click in the grid uses
    // the same slot.
    SB_Read->setVisible(false);
    SB_Delete = MakeMailToolButton(this, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Currently Selected Email"));
    SB_Print = MakeMailToolButton(this, "SB_Print", QStringLiteral("Print"), QStringLiteral("Print viewed email"));
    SB_Setup = MakeMailToolButton(this, "SB_Setup", QStringLiteral("Setup"), QStringLiteral("Email Setup"));
    SB_Cancel = MakeMailToolButton(this, "SB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    SB_Help = MakeMailToolButton(this, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    SB_Done = MakeMailToolButton(this, "SB_Done", QStringLiteral("Done"), QStringLiteral("Done"));
    for (QToolButton *b : {SB_Get, SB_Read, SB_Delete, SB_Print, SB_Setup, SB_Cancel, SB_Help, SB_Done})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    ReadGrid = new orv::dataui::DataGrid(this);
    ReadGrid->setObjectName(QStringLiteral("ReadGrid"));
    ReadGrid->setDataSource(m_source);
    ReadGrid->setReadOnly(true);
    ReadGrid->setRowSelect(true);
    // The message list keeps six rows in view however large the font.
    ReadGrid->setMinimumHeight(7 * (ReadGrid->fontMetrics().height() + 8));
    layout->addWidget(ReadGrid, 1);

    auto *details = new QGroupBox(QStringLiteral("Selected Email Details"), this);
    details->setObjectName(QStringLiteral("DetailsPanel"));
    auto *form = new QFormLayout(details);
    EditSubject = readOnlyBox(details, "EditSubject");
    EditFrom = readOnlyBox(details, "EditFrom");
    EditDate = readOnlyBox(details, "EditDate");
    CB_To = new QComboBox(details);
    CB_To->setObjectName(QStringLiteral("CB_To"));
    CB_CC = new QComboBox(details);
    CB_CC->setObjectName(QStringLiteral("CB_CC"));
    form->addRow(QStringLiteral("Subject"), EditSubject);
    form->addRow(QStringLiteral("From"), EditFrom);
    form->addRow(QStringLiteral("Date"), EditDate);
    form->addRow(QStringLiteral("To"), CB_To);
    form->addRow(QStringLiteral("CC"), CB_CC);
    layout->addWidget(details);

    AttachPanel = new QWidget(this);
    AttachPanel->setObjectName(QStringLiteral("AttachPanel"));
    auto *attach = new QGridLayout(AttachPanel);
    attach->setContentsMargins(0, 0, 0, 0);
    const auto row = [&](int r, const QString &caption, QListWidget *&list, const char *name, QWidget *button) {
        list = new QListWidget(AttachPanel);
        list->setObjectName(QLatin1String(name));
        // Three rows at whatever font the desktop uses.
        list->setMaximumHeight(3 * list->fontMetrics().height() + 4 * list->frameWidth() + 12);
        attach->addWidget(new QLabel(caption, AttachPanel), r, 0);
        attach->addWidget(list, r, 1);
        attach->addWidget(button, r, 2);
    };
    Button_Attach = new QPushButton(QStringLiteral("Save"), AttachPanel);
    Button_Attach->setObjectName(QStringLiteral("Button_Attach"));
    Button_Attach->setToolTip(QStringLiteral("Save Attachment to disk"));
    Button_Claim = new QPushButton(QStringLiteral("UnArchive"), AttachPanel);
    Button_Claim->setObjectName(QStringLiteral("Button_Claim"));
    Button_Claim->setToolTip(QStringLiteral("UnArchive Claim"));
    SpeedButton8 = MakeMailToolButton(AttachPanel, "SpeedButton8", QStringLiteral("View"), QStringLiteral("View KVP File"));
    row(0, QStringLiteral("Attachments"), LB_Attach, "LB_Attach", Button_Attach);
    row(1, QStringLiteral("Archived Claims"), LB_Claims, "LB_Claims", Button_Claim);
    row(2, QStringLiteral("Previewer Files"), LB_Preview, "LB_Preview", SpeedButton8);
    layout->addWidget(AttachPanel);

    MemoBody = new QPlainTextEdit(this);
    MemoBody->setObjectName(QStringLiteral("MemoBody"));
    MemoBody->setReadOnly(true);
    layout->addWidget(MemoBody, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(StatusLabel);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    layout->addWidget(Gauge1);

    connect(SB_Get, &QToolButton::clicked, this, &TForm_MTRead::SB_GetClick);
    connect(SB_Read, &QToolButton::clicked, this, &TForm_MTRead::SB_ReadClick);
    connect(ReadGrid, &QAbstractItemView::doubleClicked, this, &TForm_MTRead::SB_ReadClick);
    connect(SB_Delete, &QToolButton::clicked, this, &TForm_MTRead::SB_DeleteClick);
    connect(SB_Print, &QToolButton::clicked, this, &TForm_MTRead::SB_PrintClick);
    connect(SB_Setup, &QToolButton::clicked, this, &TForm_MTRead::SB_SetupClick);
    connect(SB_Cancel, &QToolButton::clicked, this, &TForm_MTRead::SB_CancelClick);
    connect(SB_Help, &QToolButton::clicked, this, &TForm_MTRead::SB_HelpClick);
    // close() reaches the overridden reject() through QDialog's close event, so Done is refused
    // during a receive just like Esc or the window's close box.
    connect(SB_Done, &QToolButton::clicked, this, &QDialog::close);
    connect(Button_Attach, &QPushButton::clicked, this, &TForm_MTRead::Button_AttachClick);
    connect(Button_Claim, &QPushButton::clicked, this, &TForm_MTRead::Button_ClaimClick);
    connect(SpeedButton8, &QToolButton::clicked, this, &TForm_MTRead::SpeedButton8Click);
}

void TForm_MTRead::SetTransferState(bool transfer)
{
    // Besides the buttons, the flag holds back the dataChange slot, which would otherwise parse a
    // message on notices that arrive during the transfer.
    m_transfer = transfer;
    for (QToolButton *b : {SB_Get, SB_Read, SB_Delete, SB_Help, SB_Done, SB_Print, SB_Setup})
        b->setEnabled(!transfer);
    SB_Cancel->setEnabled(transfer);
    Gauge1->setVisible(transfer);
}

// ---------------------------------------------------------------- receive

bool TForm_MTRead::StoreRow(const QByteArray &raw)
{
    // Stays empty when parsing throws, because the assignment is then not reached: the row gets
    // blank list columns but the full raw bytes.
    MailMessage m;
    try {
        m = MailMessage::FromBytes(raw);
    } catch (const orv::net::EMailError &) {
        // Kept as it came: reading it says that it is damaged.
    }
    // SafeAppend and SafePost return true on failure, the reverse of this method's own result.
    if (SafeAppend(m_table.get(), kMsgId))
        return false;
    // The list columns are cut to 50 characters. An 80-character subject is still whole in the
    // Blob, and SB_ReadClick shows it from there.
    m_table->fieldByName(QStringLiteral("Subject"))->setAsString(m.Subject.left(50));
    m_table->fieldByName(QStringLiteral("From"))->setAsString(m.FromAddress.left(50));
    m_table->fieldByName(QStringLiteral("Date"))->setAsString(m.Date.left(50));
    m_table->fieldByName(QStringLiteral("UserID"))->setAsInteger(CurrentUserID);
    m_table->fieldByName(QStringLiteral("Blob"))->setAsBytes(raw);
    if (SafePost(m_table.get(), kMsgId)) {
        // Takes back the appended row that could not be posted; the false result then stops
        // SB_GetClick before it marks the message for deletion.
        m_table->cancel();
        return false;
    }
    return true;
}

void TForm_MTRead::SB_GetClick()
{
    SetTransferState(true);
    orv::net::Pop3Account account = m_account.Pop3();
    if (Pop3PortForTests > 0)
        account.port = Pop3PortForTests;
    orv::net::Pop3Client client(account);
    client.callbacks.event = [this](MailEvent, const QString &text) {
        StatusLabel->setText(text);
        StatusLabel->repaint();
    };
    client.callbacks.progress = [this](int percent) { Gauge1->setValue(percent); };
    // Lets SB_CancelClick reach the client and makes reject() refuse. The client lives in this
    // stack frame, so the pointer must not outlast the method; Forget clears it on every way out,
    // exceptions included.
    m_pop3 = &client;
    struct Forget {
        orv::net::Pop3Client *&p;
        ~Forget() { p = nullptr; }
    } forget{m_pop3};
    // The grid is not redrawn for every stored row; it shows the rows again afterwards.
    m_source->setDataSet(nullptr);
    // Declared after Forget and so destroyed before it: the grid has its table back on each way
    // out while m_pop3 is still set and the window cannot yet close.
    struct Reattach {
        orv::dataui::DataSource *source;
        orv::db::Table *table;
        ~Reattach() { source->setDataSet(table); }
    } reattach{m_source, m_table.get()};
    try {
        client.Connect();
        // POP3 numbers messages from 1 and keeps the numbers for the session even after a deletion
        // mark, so n can simply count up. If the second of three messages cannot be stored, only
        // the first can have been marked, and the third is not fetched.
        for (int n = 1; n <= client.MessageCount(); ++n) {
            const QByteArray raw = client.Retrieve(n);
            // Marked for deletion only once its row is stored: a message whose row
            // failed stays on the server.
            if (!storeMessage(raw)) {
                client.Disconnect();
                return;
            }
            if (m_account.deleteFromServer)
                client.Delete(n);
        }
        client.Disconnect();
    } catch (const orv::Exception &e) {
        client.Disconnect();
        // The status line gets the message in each case; a box is added only when the exception is
        // neither silent nor the cancel notice, which is recognised by its text.
        StatusLabel->setText(e.message());
        // A cancel is the user's own doing: the status line says it.
        if (!e.isSilent() && e.message() != orv::net::MailEventText(MailEvent::Cancel))
            orv::ShowErrorMessage(e.message());
        return;
    }
    // The grid's source is still detached here, so moving to the last row starts no read by
    // itself; the direct call below shows that row.
    m_table->refresh();
    m_table->last();
    SetTransferState(false);
    SB_ReadClick();
}

// The cancel comes out in SB_GetClick as an exception with the cancel text, and the catch block
// there disconnects.
void TForm_MTRead::SB_CancelClick()
{
    // The receive under way disconnects at its next step: closing here, between its
    // steps, would leave a message it has just stored unmarked on the server.
    if (m_pop3)
        m_pop3->Cancel();
    SetTransferState(false);
}

// ---------------------------------------------------------------- read

void TForm_MTRead::clearShown()
{
    // Emptied with the boxes because printing and the attachment tools use it. Pointers from
    // selectedAttachment are no longer valid after this.
    m_shown = MailMessage{};
    EditSubject->clear();
    EditFrom->clear();
    EditDate->clear();
    CB_To->clear();
    CB_CC->clear();
    MemoBody->clear();
    LB_Attach->clear();
    LB_Claims->clear();
    LB_Preview->clear();
}

void TForm_MTRead::SB_ReadClick()
{
    // A read can be started by a row change, a double click or a direct call; a second one
    // starting while the first fills the boxes would double the list entries. Done drops the flag
    // on every way out, also for an exception not caught here.
    if (m_reading)
        return;
    m_reading = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_reading};
    MemoBody->setEnabled(false);
    AttachPanel->setEnabled(false);
    clearShown();
    if (m_table && m_table->active() && !m_table->isEmpty()) {
        try {
            m_shown = MailMessage::FromBytes(m_table->fieldByName(QStringLiteral("Blob"))->asBytes());
        } catch (const orv::net::EMailError &e) {
            // A damaged message leaves m_shown as clearShown made it, so the boxes stay empty and
            // the status line says why.
            StatusLabel->setText(e.message());
        }
    }
    MemoBody->setPlainText(m_shown.Body);
    EditSubject->setText(m_shown.Subject);
    EditFrom->setText(m_shown.FromAddress);
    EditDate->setText(m_shown.Date);
    CB_To->addItems(m_shown.To);
    CB_CC->addItems(m_shown.CC);
    for (const MailAttachment &a : m_shown.Attachments) {
        // The last three characters decide, in capitals or not: "claims.kvz" goes into LB_Claims
        // and LB_Attach, "notes.txt" into LB_Attach alone. Each attachment can therefore be saved
        // as a plain file, whatever its kind.
        const QString kind = a.name.right(3).toUpper();
        if (kind == QLatin1String("KVZ"))
            LB_Claims->addItem(a.name);
        else if (kind == QLatin1String("KVP"))
            LB_Preview->addItem(a.name);
        LB_Attach->addItem(a.name);
    }
    // With the first entry selected, Save, UnArchive and View have something to work on without a
    // click in the list.
    for (QListWidget *list : {LB_Attach, LB_Claims, LB_Preview})
        if (list->count() > 0)
            list->setCurrentRow(0);
    MemoBody->setEnabled(true);
    AttachPanel->setEnabled(true);
}

// ---------------------------------------------------------------- attachments

const MailAttachment *TForm_MTRead::selectedAttachment(QListWidget *list) const
{
    if (!list->currentItem())
        return nullptr;
    // The lists hold only names, so the entry is found again by its text; with equal names the
    // first match is taken. The result points into m_shown and is good only until the next read.
    for (const MailAttachment &a : m_shown.Attachments)
        if (a.name == list->currentItem()->text())
            return &a;
    return nullptr;
}

// Gives the path of the saved copy, or an empty string once the error has been shown, so callers
// need only return.
QString TForm_MTRead::saveToAttachFolder(const MailAttachment &a)
{
    try {
        // Shared by the installation's users: the sticky bit keeps each user's copies from
        // being removed or replaced by another before they are used.
        orv::MakeSharedFolder(AttachFolder());
        return orv::net::SaveAttachmentInto(a, AttachFolder());
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return QString();
    }
}

void TForm_MTRead::Button_AttachClick()
{
    const MailAttachment *a = selectedAttachment(LB_Attach);
    if (!a)
        return;
    const QString target = orv::Messages().getSaveFileName(QStringLiteral("Save Attachment"),
                                                           orv::net::SafeAttachmentFileName(a->name), QStringLiteral("All Files (*)"));
    if (target.isEmpty())
        return;
    const QString saved = saveToAttachFolder(*a);
    if (saved.isEmpty())
        return;
    // The copy stays in the Attach folder when it cannot be moved; the user is told why.
    QFile::remove(target);
    // QFile::rename does not overwrite, so a file already at the target has to be gone first.
    // Where a plain rename is not possible, as onto another drive, Qt copies the file and then
    // removes the source.
    QFile file(saved);
    if (!file.rename(target))
        orv::ShowErrorMessage(QStringLiteral("The attachment could not be saved as %1: %2. A copy is in %3.")
                                  .arg(target, file.errorString(), saved));
}

void TForm_MTRead::Button_ClaimClick()
{
    const MailAttachment *a = selectedAttachment(LB_Claims);
    if (!a)
        return;
    const QString saved = saveToAttachFolder(*a);
    if (saved.isEmpty())
        return;
    {
        // The inner block destroys the dialog before the copy is removed, so whatever it holds of
        // the archive is released by then.
        std::unique_ptr<TArcDialog> dialog(TArcDialog::CreateForMailReader(this, a->name, saved));
        dialog->Gauge1->setValue(0);
        orv::controls::ShowModal(*dialog);
    }
    removeQuietly(saved);
}

void TForm_MTRead::SpeedButton8Click()
{
    const MailAttachment *a = selectedAttachment(LB_Preview);
    if (!a)
        return;
    const QString saved = saveToAttachFolder(*a);
    if (saved.isEmpty())
        return;
    ShowPrintFile(this, saved);
    removeQuietly(saved);
}

// ---------------------------------------------------------------- other tools

void TForm_MTRead::SB_DeleteClick()
{
    if (!m_table->active() || m_table->isEmpty())
        return;
    const QString subject = m_table->fieldByName(QStringLiteral("Subject"))->asString();
    if (MessageBoxDlg(QStringLiteral("Delete \"") + subject + QStringLiteral("\" from Email List?"), QString(), QString(), 32, 0) !=
        orv::mrYes)
        return;
    SafeDelete(m_table.get(), kMsgId);
    // Another row, or none, is current after a delete; reading again replaces or clears the
    // details, so m_shown no longer holds the deleted message.
    SB_ReadClick();
}

void TForm_MTRead::SB_PrintClick()
{
    m_report->DefaultName = QStringLiteral("Email - ") + EditSubject->text();
    // Prints the parsed message on screen rather than reading the row again. The handler is set
    // for this run and cleared after it.
    m_report->Report.onPrint = [this](orv::report::ReportCanvas &r) { PrintEmailMessage(r, m_shown); };
    m_report->ExecuteForUser(CurrentUserName, CurrentUserID);
    m_report->Report.onPrint = {};
}

void TForm_MTRead::SB_SetupClick()
{
    ShowEmailSetup(this);
    // m_account is a copy taken in the constructor; without this the next receive would still use
    // the former servers and password. After Cancel it reads unchanged values.
    m_account = ReadMailAccount(1);
}

void TForm_MTRead::SB_HelpClick() { ShowHelpTopic(m_helpContext); }

void TForm_MTRead::reject()
{
    // Closing now could end the form while SB_GetClick is still running on it, with callbacks and
    // guards that refer to its members.
    if (m_pop3)
        return; // Cancel first
    QDialog::reject();
}

void ShowReceiveEmail(QWidget *owner)
{
    TForm_MTRead form(owner);
    orv::controls::ShowModal(form);
}
