/*
 * Runs the e-mail composer, which gathers addresses, subject, text and three kinds of attachment,
 * then sends or prints them. Both paths go through buildMessage, which turns the widgets into a
 * MailMessage; a send also packs the claims in SendClaim and hands the message to an SmtpClient,
 * whose callbacks come back through onMailEvent and SetGauge. The members m_sending, m_sent and
 * m_smtp tie the running send to the Cancel button and to canClose, which decides whether the
 * dialog may close. Work files lie in m_workDir, and a permitted close deletes the .KVP and .QVR
 * files there.
 */
#include "exchange/Mtemail.h"

#include "areas/MTCom1.h"
#include "claims/Arcdlg.h"
#include "controls/ModalRunner.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/MailPrint.h"
#include "exchange/MailScreenParts.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"
#include "platform/zip/ZipArchive.h"
#include "printing/MTQueue.h"
#include "printing/Mtprtq.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using orv::net::MailEvent;
using orv::net::MailMessage;

// How long the "sent" note stays up, in milliseconds. It is static, so a change applies to every
// composer.
int TForm_MTEmail::SentPauseMs = 2000;

namespace {

// The claim archive's name inside the work folder. SendClaim writes it, a printout lists it and
// BitBtn8Click deletes it, so all three must form the same path.
const QString kClaimArchive = QStringLiteral("Eclaim.kvz");

QPushButton *toolButton(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}


QTableWidget *addressGrid(QWidget *owner, const char *name)
{
    auto *grid = new QTableWidget(TForm_MTEmail::kAddressRows, 1, owner);
    grid->setObjectName(QLatin1String(name));
    grid->horizontalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    grid->setMinimumHeight(60);
    return grid;
}

// A cell that was never filled has no item at all, so null reads as empty. Trimming makes a cell
// of blanks count as empty too.
QString cell(QTableWidget *grid, int row)
{
    const QTableWidgetItem *item = grid->item(row, 0);
    return item ? item->text().trimmed() : QString();
}

// The grid takes over the new item and deletes the one it replaces.
void setCell(QTableWidget *grid, int row, const QString &text) { grid->setItem(row, 0, new QTableWidgetItem(text)); }

// A missing file is fine; one that exists and cannot be deleted throws, so that a stale file is
// never mistaken for a fresh one.
void removeIfThere(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw orv::EFileError(QStringLiteral("Cannot delete %1").arg(path));
}

} // namespace

// The order counts here: build() creates the widgets that SetIdleState then switches, and the work
// folder must exist before claims or preview files are packed into it. The composer works with
// mail account 1.
TForm_MTEmail::TForm_MTEmail(QWidget *owner) : QDialog(owner), m_report(std::make_unique<TDBReportSystem>())
{
    setObjectName(QStringLiteral("Form_MTEmail"));
    setWindowTitle(QStringLiteral("Email Composer"));
    m_helpContext = GetHelpTopic(QStringLiteral("Email Overview KVW"));
    build();
    setAcceptDrops(true);
    m_workDir = PrivateOrTempDir();
    QDir().mkpath(m_workDir);
    m_account = ReadMailAccount(1);
    SetIdleState();
}

TForm_MTEmail::~TForm_MTEmail() = default;

void TForm_MTEmail::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    BitBtn8 = toolButton(this, "BitBtn8", QStringLiteral("Send"), QStringLiteral("Send Current Email Message"));
    BitBtn9 = toolButton(this, "BitBtn9", QStringLiteral("Addr Book"), QStringLiteral("Display Email Address Book from Contact Manager"));
    BitBtn10 = toolButton(this, "BitBtn10", QStringLiteral("Spelling"), QStringLiteral("Check Spelling of Current Email Message"));
    BitBtn11 = toolButton(this, "BitBtn11", QStringLiteral("Clear"), QStringLiteral("Clear Current Email Message Information"));
    BitBtn12 = toolButton(this, "BitBtn12", QStringLiteral("Setup"), QStringLiteral("Setup Email Information"));
    BitBtn1 = toolButton(this, "BitBtn1", QStringLiteral("Print"), QStringLiteral("Print Current Email Message"));
    BB_Help = toolButton(this, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    BB_Cancel = toolButton(this, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel Send"));
    // The tag sets Cancel apart from the other buttons: SetSendingState enables just the buttons
    // tagged 1, and SetIdleState just the others.
    BB_Cancel->setProperty("tag", 1);
    BB_Done = toolButton(this, "BB_Done", QStringLiteral("Done"), QStringLiteral("Exit Email Composer Screen"));
    for (QPushButton *b : {BitBtn8, BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn1, BB_Help, BB_Cancel, BB_Done})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    AddressPanel = new QWidget(this);
    AddressPanel->setObjectName(QStringLiteral("AddressPanel"));
    auto *addresses = new QGridLayout(AddressPanel);
    addresses->setContentsMargins(0, 0, 0, 0);
    ToList = addressGrid(AddressPanel, "ToList");
    CCList = addressGrid(AddressPanel, "CCList");
    SpeedButton1 = MakeMailToolButton(AddressPanel, "SpeedButton1", QStringLiteral("..."), QStringLiteral("Add Email Address of Recipients for Current Email"));
    SpeedButton2 = MakeMailToolButton(AddressPanel, "SpeedButton2", QStringLiteral("..."), QStringLiteral("Add Email Address of Additional Recipients for Current Email"));
    SubjectEdit = new QLineEdit(AddressPanel);
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    addresses->addWidget(new QLabel(QStringLiteral("To:"), AddressPanel), 0, 0);
    addresses->addWidget(ToList, 0, 1);
    addresses->addWidget(SpeedButton1, 0, 2);
    addresses->addWidget(new QLabel(QStringLiteral("CC:"), AddressPanel), 1, 0);
    addresses->addWidget(CCList, 1, 1);
    addresses->addWidget(SpeedButton2, 1, 2);
    addresses->addWidget(new QLabel(QStringLiteral("Subject:"), AddressPanel), 2, 0);
    addresses->addWidget(SubjectEdit, 2, 1, 1, 2);
    layout->addWidget(AddressPanel);

    AttachPanel = new QWidget(this);
    AttachPanel->setObjectName(QStringLiteral("AttachPanel"));
    auto *attach = new QGridLayout(AttachPanel);
    attach->setContentsMargins(0, 0, 0, 0);
    // Makes one list with its caption and puts the two given buttons beside it. The list pointer
    // is taken by reference because the call fills in the member itself, so the members are not
    // usable until their row has been built.
    const auto row = [&](int r, const QString &caption, QListWidget *&list, const char *listName, QWidget *add, QToolButton *clear) {
        list = new QListWidget(AttachPanel);
        list->setObjectName(QLatin1String(listName));
        list->setMaximumHeight(60);
        attach->addWidget(new QLabel(caption, AttachPanel), r, 0);
        attach->addWidget(list, r, 1);
        attach->addWidget(add, r, 2);
        attach->addWidget(clear, r, 3);
    };
    Button_Attach = new QPushButton(QStringLiteral("Add"), AttachPanel);
    Button_Attach->setObjectName(QStringLiteral("Button_Attach"));
    Button_Attach->setToolTip(QStringLiteral("Add Email Attachment File(s) to Current Email Message"));
    Button_Claim = new QPushButton(QStringLiteral("Add"), AttachPanel);
    Button_Claim->setObjectName(QStringLiteral("Button_Claim"));
    Button_Claim->setToolTip(QStringLiteral("Add Electronic Claim File(s) to Current Email Message"));
    SpeedButton8 = MakeMailToolButton(AttachPanel, "SpeedButton8", QStringLiteral("Add"), QStringLiteral("Add KVP File(s) form the Queue to the Current Email Message"));
    SpeedButton4 = MakeMailToolButton(AttachPanel, "SpeedButton4", QStringLiteral("Clear"), QStringLiteral("Clear Attachment List"));
    SpeedButton7 = MakeMailToolButton(AttachPanel, "SpeedButton7", QStringLiteral("Clear"), QStringLiteral("Clear Claim List"));
    SpeedButton9 = MakeMailToolButton(AttachPanel, "SpeedButton9", QStringLiteral("Clear"), QStringLiteral("Clear KVP List"));
    row(0, QStringLiteral("Attachments"), AttachList, "AttachList", Button_Attach, SpeedButton4);
    row(1, QStringLiteral("Claims"), ClaimList, "ClaimList", Button_Claim, SpeedButton7);
    row(2, QStringLiteral("Previewer Files"), PreviewList, "PreviewList", SpeedButton8, SpeedButton9);
    CB1 = new QCheckBox(QStringLiteral("Attach ORVANE File Previewer"), AttachPanel);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Send KVP File Previewer Program with Current Email Message"));
    CB_CompressPreview = new QCheckBox(QStringLiteral("Compress Preview Files"), AttachPanel);
    CB_CompressPreview->setObjectName(QStringLiteral("CB_CompressPreview"));
    CB_CompressPreview->setChecked(true);
    attach->addWidget(CB1, 3, 1);
    attach->addWidget(CB_CompressPreview, 3, 2, 1, 2);
    layout->addWidget(AttachPanel);

    // "New" and "Delete" of the attachment and claim lists.
    for (QListWidget *list : {AttachList, ClaimList}) {
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *add = new QAction(QStringLiteral("New"), list);
        add->setObjectName(list->objectName() + QStringLiteral("_New"));
        auto *del = new QAction(QStringLiteral("Delete"), list);
        del->setObjectName(list->objectName() + QStringLiteral("_Delete"));
        list->addAction(add);
        list->addAction(del);
        // Both lists share this loop, so the handler for "New" is picked by list, while "Delete"
        // carries its list along in the capture.
        connect(add, &QAction::triggered, this, list == AttachList ? &TForm_MTEmail::Button_AttachClick : &TForm_MTEmail::Button_ClaimClick);
        connect(del, &QAction::triggered, this, [this, list] { removeCurrent(list); });
        list->installEventFilter(this);
    }

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    QFont bold = StatusLabel->font();
    bold.setBold(true);
    StatusLabel->setFont(bold);
    layout->addWidget(StatusLabel);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    layout->addWidget(Gauge1);
    BodyMemo = new QPlainTextEdit(this);
    BodyMemo->setObjectName(QStringLiteral("BodyMemo"));
    layout->addWidget(BodyMemo, 1);

    ToList->installEventFilter(this);
    CCList->installEventFilter(this);

    connect(BitBtn8, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn10Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn11Click);
    connect(BitBtn12, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn12Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_MTEmail::BitBtn1Click);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_MTEmail::BB_HelpClick);
    connect(BB_Cancel, &QPushButton::clicked, this, &TForm_MTEmail::BB_CancelClick);
    // Done closes the dialog like the window's own close button: QDialog answers a close of a
    // visible dialog by calling reject(), and that asks canClose first.
    connect(BB_Done, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_MTEmail::AddressPickClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm_MTEmail::AddressPickClick);
    connect(Button_Attach, &QPushButton::clicked, this, &TForm_MTEmail::Button_AttachClick);
    connect(Button_Claim, &QPushButton::clicked, this, &TForm_MTEmail::Button_ClaimClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm_MTEmail::SpeedButton4Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm_MTEmail::SpeedButton7Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &TForm_MTEmail::SpeedButton8Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TForm_MTEmail::SpeedButton9Click);
}

void TForm_MTEmail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog starts a new unsent message, so that closing it asks for confirmation.
    m_sent = false;
    ToList->setFocus();
    ToList->setCurrentCell(0, 0);
}

// ---------------------------------------------------------------- states

void TForm_MTEmail::SetSendingState()
{
    // While this is set, canClose refuses to close the dialog, so every way out of a send has to
    // pass through SetIdleState.
    m_sending = true;
    for (QPushButton *b : {BitBtn8, BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn1, BB_Help, BB_Cancel, BB_Done})
        b->setEnabled(b->property("tag").toInt() == 1);
    AddressPanel->setEnabled(false);
    BodyMemo->setEnabled(false);
    Gauge1->setVisible(true);
    setCursor(Qt::WaitCursor);
    AttachList->setCursor(Qt::WaitCursor);
}

void TForm_MTEmail::SetIdleState()
{
    // Undoes SetSendingState; the constructor also uses it to give the buttons their first state.
    m_sending = false;
    for (QPushButton *b : {BitBtn8, BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn1, BB_Help, BB_Cancel, BB_Done})
        b->setEnabled(b->property("tag").toInt() != 1);
    AttachPanel->setEnabled(true);
    AttachList->setEnabled(true);
    AddressPanel->setEnabled(true);
    BodyMemo->setEnabled(true);
    Gauge1->setVisible(false);
    unsetCursor();
    AttachList->unsetCursor();
}

// ---------------------------------------------------------------- the mail form link

void TForm_MTEmail::SetGauge(int percent) { Gauge1->setValue(percent); }

// The repaint draws the text at once. A send runs inside the click handler, so an ordinary update
// would wait until control returned to the event loop.
void TForm_MTEmail::SetStatus(const QString &text)
{
    StatusLabel->setText(text);
    StatusLabel->repaint();
}

QString TForm_MTEmail::Caption() const { return windowTitle(); }
void TForm_MTEmail::SetCaption(const QString &caption) { setWindowTitle(caption); }

// The name carries no folder or extension. For "Photos", buildMessage takes Photos.KVP from the
// work folder.
void TForm_MTEmail::AddAttachedPrintFile(const QString &name) { PreviewList->addItem(name); }

// ---------------------------------------------------------------- addresses

void TForm_MTEmail::CompactGrid(QTableWidget *grid)
{
    // The texts are copied out before the grid is cleared, since clearing deletes the items. Rows
    // holding a, blank, b come back as a, b, blank, and the kept texts cannot outnumber the rows
    // they came from.
    QStringList kept;
    for (int r = 0; r < kAddressRows; ++r)
        if (!cell(grid, r).isEmpty())
            kept << cell(grid, r);
    grid->clearContents();
    for (int r = 0; r < kept.size(); ++r)
        setCell(grid, r, kept[r]);
    grid->setCurrentCell(0, 0);
    grid->scrollToTop();
    grid->viewport()->update();
}

void TForm_MTEmail::AddressPickClick()
{
    // Both address buttons come here. Closing the gaps first means that the first empty row
    // follows the last address, which is where the picked ones are added.
    CompactGrid(ToList);
    CompactGrid(CCList);
    TForm_MTEmaila picker(this);
    orv::controls::ShowModal(picker);
    // The picker's lists are read once it has closed, whatever its modal result was; empty lists
    // add nothing. Filling stops at the last row of the grid.
    const auto fill = [](QTableWidget *grid, QListWidget *picked) {
        int row = 0;
        while (row < kAddressRows - 1 && !cell(grid, row).isEmpty())
            ++row;
        for (int i = 0; i < picked->count() && row < kAddressRows; ++i, ++row)
            setCell(grid, row, picked->item(i)->text());
    };
    fill(ToList, picker.LB_To);
    fill(CCList, picker.LB_CC);
}

// ---------------------------------------------------------------- attachment lists

void TForm_MTEmail::Button_AttachClick()
{
    const QStringList files =
        orv::Messages().getOpenFileNames(QStringLiteral("Attachments"), QString(), QStringLiteral("All Files (*)"));
    // No files means that the user cancelled, and the list stays as it was.
    if (files.isEmpty())
        return;
    AttachList->addItems(files);
    AttachList->setCurrentRow(AttachList->count() - 1);
}

void TForm_MTEmail::Button_ClaimClick()
{
    TForm_MTClmLst picker(this);
    orv::controls::ShowModal(picker);
    // Entry i of ClaimList and entry i of m_claims are the same claim. Both are appended together
    // here, and removeCurrent and FreeClaim keep them in step.
    for (int i = 0; i < picker.Claims().size(); ++i) {
        ClaimList->addItem(picker.LB_Claim->item(i)->text());
        m_claims << picker.Claims()[i];
    }
    if (ClaimList->count() > 0)
        ClaimList->setCurrentRow(ClaimList->count() - 1);
}

void TForm_MTEmail::removeCurrent(QListWidget *list)
{
    // The row is read before anything is removed, because the same number is needed for m_claims;
    // it is -1 when nothing is selected.
    const int row = list->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    if (list == ClaimList)
        m_claims.removeAt(row);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void TForm_MTEmail::SpeedButton4Click() { AttachList->clear(); }

void TForm_MTEmail::SpeedButton7Click() { FreeClaim(); }

void TForm_MTEmail::SpeedButton8Click()
{
    TForm_MTQueue::ShowQueue(this, this);
    if (PreviewList->count() > 0)
        PreviewList->setCurrentRow(0);
}

void TForm_MTEmail::SpeedButton9Click() { PreviewList->clear(); }

void TForm_MTEmail::DropFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    AttachList->addItem(paths.first().left(255));
}

void TForm_MTEmail::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm_MTEmail::dropEvent(QDropEvent *event)
{
    // Links that are not local files are passed over. If nothing else was dropped, the list is
    // empty and DropFiles adds nothing.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << QDir::toNativeSeparators(url.toLocalFile());
    DropFiles(paths);
    event->acceptProposedAction();
}

bool TForm_MTEmail::eventFilter(QObject *watched, QEvent *event)
{
    // Opening a cell editor also takes the focus from the grid, but gives it to a child of the
    // grid. Compacting then would delete the item being edited, so it waits until the focus has
    // gone elsewhere. The event itself still gets its normal handling.
    if (event->type() == QEvent::FocusOut && (watched == ToList || watched == CCList)) {
        auto *grid = static_cast<QTableWidget *>(watched);
        QWidget *next = QApplication::focusWidget();
        if (!next || !grid->isAncestorOf(next))
            CompactGrid(grid);
    }
    if ((watched == AttachList || watched == ClaimList) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeCurrent(static_cast<QListWidget *>(watched));
        // Returning true ends the key press here, so the list does not handle Delete as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- send

bool TForm_MTEmail::SendClaim(MailMessage &m)
{
    // Cancel works through m_smtp, which is not set until the message is built, so the button is
    // switched off while the claims are packed and then put back as it was.
    const bool cancelWas = BB_Cancel->isEnabled();
    BB_Cancel->setEnabled(false);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
    // With no claims chosen this stays true and the send goes on without an archive.
    bool ok = true;
    if (!m_claims.isEmpty()) {
        const QString archive = QDir(m_workDir).filePath(kClaimArchive);
        // An archive left from an earlier send goes first; the file test after OKBtnClick then
        // proves that this run wrote one.
        removeIfThere(archive);
        std::unique_ptr<TArcDialog1> dialog(TArcDialog1::CreateForMail(this, true));
        dialog->EArcName->setText(archive);
        ok = dialog->OKBtnClick() && QFileInfo(archive).isFile();
        dialog.reset();
        if (ok)
            m.AddAttachmentFile(archive);
    }
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    Gauge1->setValue(0);
    BB_Cancel->setEnabled(cancelWas);
    return ok;
}

// Fills m from the widgets in two ways. For a send, files are really packed and attached, and
// false means that the claims could not be packed; for a printout, attachments are listed by path
// and the result is true. Both throw when a file operation reports an error through an exception.
// Attachments come in a fixed order: previewer program, preview files, claim archive, then the
// user's own files.
bool TForm_MTEmail::buildMessage(MailMessage &m, bool forPrint)
{
    const auto attachName = [&](const QString &path) {
        // A printout needs just the path, so the other two fields of the attachment stay empty and
        // the file is not read.
        if (forPrint)
            m.Attachments << orv::net::MailAttachment{path, {}, {}};
        else
            m.AddAttachmentFile(path);
    };
    m = MailMessage{};
    if (CB1->isChecked())
        attachName(PreviewerProgramPath());
    const QDir work(m_workDir);
    for (int i = 0; i < PreviewList->count(); ++i) {
        const QString name = PreviewList->item(i)->text();
        const QString kvp = work.filePath(name + QStringLiteral(".KVP"));
        // A printout names the .KVP file even when compression is ticked, since the packed file is
        // made for a send alone.
        if (forPrint || !CB_CompressPreview->isChecked()) {
            attachName(kvp);
            continue;
        }
        // Compression wraps each preview file in an archive of its own: Photos.KVP goes into
        // Photos.QVR under its own name. An older Photos.QVR is removed before the writer is
        // opened.
        const QString qvr = work.filePath(name + QStringLiteral(".QVR"));
        removeIfThere(qvr);
        if (!QFileInfo(kvp).isFile())
            throw orv::EFileError(QStringLiteral("File not found : ") + kvp);
        orv::zip::ZipWriter zip(qvr);
        zip.AddFile(kvp, name + QStringLiteral(".KVP"));
        // The archive has to be finished before it is attached in the next step.
        zip.Commit();
        attachName(qvr);
    }
    if (forPrint) {
        if (!m_claims.isEmpty()) {
            // Listed as the archive it would be; nothing is packed for a printout.
            const QString archive = work.filePath(kClaimArchive);
            QFile(archive).open(QIODevice::WriteOnly);
            attachName(archive);
            QFile::remove(archive);
        }
    } else if (!SendClaim(m)) {
        // By now m may already hold the previewer and the preview files, so callers must drop it
        // on false.
        return false;
    }
    for (int i = 0; i < AttachList->count(); ++i)
        attachName(AttachList->item(i)->text());

    // Blank rows are skipped, so the result does not depend on the grids having been compacted
    // first.
    for (int r = 0; r < kAddressRows; ++r) {
        if (!cell(ToList, r).isEmpty())
            m.To << cell(ToList, r);
        if (!cell(CCList, r).isEmpty())
            m.CC << cell(CCList, r);
    }
    m.Subject = SubjectEdit->text().left(255);
    m.Body = BodyMemo->toPlainText();
    m.FromAddress = m_account.address;
    m.FromName = m_account.name;
    return true;
}

void TForm_MTEmail::onMailEvent(int event, const QString &text)
{
    // The client's event arrives as a plain number and is turned back here. Open puts up the
    // animation, Sent swaps it for a message, and Closing, Error or Cancel takes down whichever is
    // showing. The status line shows the text of each event.
    const auto e = MailEvent(event);
    if (e == MailEvent::Open) {
        // A window that is already up is kept, so a second Open does not leave the first one
        // without an owner.
        if (!m_wait)
            m_wait = ShowWaitAnim(QStringLiteral("Sending Mail Items"), aviCopyFiles);
    }
    SetStatus(text);
    if (e == MailEvent::Sent) {
        StatusLabel->setStyleSheet(QStringLiteral("color: green;"));
        QApplication::beep();
        CloseWaitAnim(m_wait);
        m_wait = ShowWaitMessage(QStringLiteral("Sending Mail Items"), QStringLiteral("Message has been sent"));
        QElapsedTimer pause;
        pause.start();
        // Holds the note up while the window still paints and reacts. With 2000 ms and naps of 100
        // ms that is about 20 rounds at most. The send has not returned yet, so m_sending still
        // keeps the dialog open.
        while (pause.elapsed() < SentPauseMs) {
            QApplication::processEvents();
            QThread::msleep(100);
        }
        StatusLabel->setStyleSheet(QString());
    } else if (e == MailEvent::Closing || e == MailEvent::Error || e == MailEvent::Cancel) {
        CloseWaitAnim(m_wait);
        m_wait = nullptr;
    }
}

void TForm_MTEmail::BitBtn8Click()
{
    // The question comes up just for an empty subject; any answer but Yes puts the user back in
    // the subject field with nothing sent.
    if (SubjectEdit->text().isEmpty() &&
        MessageBoxDlg(QStringLiteral("Send Email With No Subject?"), QString(), QString(), 32, 0) != orv::mrYes) {
        SubjectEdit->setFocus();
        return;
    }
    SetSendingState();
    const QString archive = QDir(m_workDir).filePath(kClaimArchive);
    try {
        MailMessage m;
        if (!buildMessage(m, false)) {
            // The buttons must be released here too, or the dialog would stay locked as if a send
            // were running.
            SetIdleState();
            return;
        }
        orv::net::SmtpClient client(m_account.Smtp());
        // The callbacks use this dialog while Send runs below, and they go away with the client at
        // the end of the block.
        client.callbacks.event = [this](MailEvent e, const QString &text) { onMailEvent(int(e), text); };
        client.callbacks.progress = [this](int percent) { SetGauge(percent); };
        m_smtp = &client;
        // Clears m_smtp on a normal exit and on an exception alike. The guard is declared after
        // the client and is therefore destroyed before it, so BB_CancelClick never finds a pointer
        // to a client that is gone.
        struct Forget {
            orv::net::SmtpClient *&p;
            ~Forget() { p = nullptr; }
        } forget{m_smtp};
        client.Send(m);
    } catch (const orv::Exception &e) {
        // The member is emptied after closing, so that the next send's Open event shows a new
        // animation.
        CloseWaitAnim(m_wait);
        m_wait = nullptr;
        SetIdleState();
        SetStatus(e.message());
        // A cancel is the user's own doing: the status line says it.
        if (!e.isSilent() && e.message() != orv::net::MailEventText(MailEvent::Cancel))
            orv::ShowErrorMessage(e.message());
        return;
    }
    SetIdleState();
    // Without claims there is no such file; remove then just returns false, which is ignored.
    QFile::remove(archive);
    m_sent = true;
}

void TForm_MTEmail::BB_CancelClick()
{
    // The pointer is set just while a send is running, so at other times there is nothing to stop.
    if (m_smtp)
        m_smtp->Cancel();
    m_sent = false;
}

// ---------------------------------------------------------------- other tools

void TForm_MTEmail::BitBtn9Click()
{
    // The contact manager; nothing is taken from it.
    FindExchangeWindow(QStringLiteral("TForm_mtaddr"))(this);
}

void TForm_MTEmail::BitBtn10Click()
{
    SpellCheckMemo(this, BodyMemo);
}

void TForm_MTEmail::BitBtn11Click()
{
    if (MessageBoxDlg(QStringLiteral("This Will Clear EVERYTHING From This Form,"), QStringLiteral("Are You Sure?"), QString(), 32, 0) !=
        orv::mrYes)
        return;
    ToList->clearContents();
    CCList->clearContents();
    SubjectEdit->clear();
    BodyMemo->clear();
    AttachList->clear();
    // FreeClaim is used in place of a plain clear because m_claims must be emptied along with the
    // list.
    FreeClaim();
    PreviewList->clear();
    m_sent = false;
}

void TForm_MTEmail::BitBtn12Click()
{
    ShowEmailSetup(this);
    // The setup screen may have changed the account. Without reading it again, the next message
    // would carry the old sender and server settings.
    m_account = ReadMailAccount(1);
}

void TForm_MTEmail::BitBtn1Click()
{
    MailMessage m;
    try {
        buildMessage(m, true);
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return;
    }
    m_report->DefaultName = QStringLiteral("Email - ") + SubjectEdit->text();
    // The report calls this function to draw the page. It refers to the local message, which
    // therefore has to outlive ExecuteForUser.
    m_report->Report.onPrint = [&m](orv::report::ReportCanvas &r) { PrintEmailMessage(r, m); };
    m_report->ExecuteForUser(CurrentUserName, CurrentUserID);
    // The report system lives as long as the dialog but m ends here, so the function that refers
    // to it is taken out again.
    m_report->Report.onPrint = {};
}

void TForm_MTEmail::BB_HelpClick() { ShowHelpTopic(m_helpContext); }

// ---------------------------------------------------------------- closing

bool TForm_MTEmail::canClose()
{
    // A running send is tested first, since it blocks closing whatever the user would answer.
    if (m_sending) {
        orv::ShowErrorMessage(QStringLiteral("Transfer in Progress.  Click Cancel button first."));
        return false;
    }
    if (!m_sent) {
        if (MessageBoxDlg(QStringLiteral("Email Was Not Sent."), QStringLiteral("Are You Sure You Want To Quit?"), QString(), 32, 0) !=
            orv::mrYes)
            return false;
        // Marks the question as answered, so that a further close request does not ask again until
        // the dialog is shown anew.
        m_sent = true;
    }
    FreeClaim();
    FreeKVP();
    return true;
}

// Escape and the close button both end up here, so the check covers them; on a refusal the dialog
// simply stays open.
void TForm_MTEmail::reject()
{
    if (canClose())
        QDialog::reject();
}

void TForm_MTEmail::FreeClaim()
{
    ClaimList->clear();
    m_claims.clear();
}

void TForm_MTEmail::FreeKVP()
{
    // Goes by file mask and not by PreviewList, so .KVP and .QVR files in the work folder that
    // were never picked are deleted as well.
    DeleteFilesByMask(m_workDir, QStringLiteral("*.KVP"));
    DeleteFilesByMask(m_workDir, QStringLiteral("*.QVR"));
}

void ShowEmailComposer(QWidget *owner)
{
    // The form lives on the stack for one modal run, so nothing typed carries over to the next
    // call.
    TForm_MTEmail form(owner);
    orv::controls::ShowModal(form);
}
