// The toolbox's "Upload Claims" page: new server claim ids, the verification switch, the
// storing of one claim as a transfer file and the page's handlers.
#include "exchange/zuk2.h"

#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/ClaimVerify.h"
#include "exchange/ZeroPayable.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/net/KRTFtp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

const QString kDataOnlyNotice = QStringLiteral(
    "Based on current account settings only raw ESTIMATE DATA \r\n"
    "will be stored to the ORVANE data warehouse.  It is strongly \r\n"
    "advised that all claim data, including but not limited to, photos, \r\n"
    "scanned documents, attachments, etc. should be archived \r\n"
    "using your designated backup procedures.");

// Same order as the `ids` array in UploadClaims, which pairs the two by index; change both
// together.
const char *const kLoginIds[] = {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID"};

// Waits `ms` while the window's events go on.
void waitProcessing(int ms)
{
    // Each round is limited to the time left, at least 1 ms. Other handlers can run in here, so
    // callers look at m_closeRequested again afterwards and find their table row anew.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, std::max(1, int(ms - t.elapsed())));
}

// A missing field reads as 0, the same as an unset id.
int fieldInt(orv::db::DataSet *t, const char *name)
{
    orv::db::Field *f = t->findField(QLatin1String(name));
    return f ? f->asInteger() : 0;
}

// The claim nodes of a tree, in tree order.
QList<QTreeWidgetItem *> claimNodes(QTreeWidget *tree)
{
    // Top-level items are drawers and their children are claims. The list holds plain pointers
    // owned by the tree, so it must not be used once the tree has been refilled.
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            nodes << tree->topLevelItem(i)->child(j);
    return nodes;
}

} // namespace

// Creates the page's controls as children of PUpload, which owns them, and connects the buttons.
// Positions, enabled states and the notice's visibility are left to UploadPageShow, so this has to
// run first.
void TForm_ZUK2::buildUploadPage()
{
    auto tree = [this](const char *name, const char *caption) {
        auto *t = new QTreeWidget(PUpload);
        t->setObjectName(QLatin1String(name));
        t->setHeaderLabel(QLatin1String(caption));
        return t;
    };
    tvOlderOnServer = tree("tvOlderOnServer", "Claims With Older Versions On Server");
    tvNotOnServer = tree("tvNotOnServer", "Claims Not On Server");
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), PUpload);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btnStoreUpdated = button("btnStoreUpdated", "Store Updated Claim");
    btnStoreAllUpdated = button("btnStoreAllUpdated", "Store All Updated Claims");
    btnStoreSelected = button("btnStoreSelected", "Store Selected Claim");
    btnStoreAllNew = button("btnStoreAllNew", "Store All New Claims");
    btnSynchronize = button("btnSynchronize", "Synchronize");
    lblDataOnlyNotice = new QLabel(kDataOnlyNotice, PUpload);
    lblDataOnlyNotice->setObjectName(QStringLiteral("lblDataOnlyNotice"));
    lblDataOnlyNotice->hide();
    PUpload->setMinimumSize(600, 360);

    // Wraps a click handler so that an orv::Exception ends here and does not reach Qt's event
    // loop. Silent exceptions end the handler without a message. The status line goes back to Idle
    // either way. The handler is captured by value because the connection outlives this function.
    auto guarded = [this](std::function<void()> handler) {
        return [this, handler] {
            try {
                handler();
            } catch (const orv::Exception &e) {
                if (!e.isSilent())
                    orv::Messages().showException(e.message());
            }
            lblStatus->setText(QStringLiteral("Idle"));
        };
    };
    connect(btnStoreUpdated, &QPushButton::clicked, this, guarded([this] { StoreSelectedClick(tvOlderOnServer); }));
    connect(btnStoreSelected, &QPushButton::clicked, this, guarded([this] { StoreSelectedClick(tvNotOnServer); }));
    connect(btnStoreAllUpdated, &QPushButton::clicked, this, guarded([this] { StoreAllClick(tvOlderOnServer); }));
    connect(btnStoreAllNew, &QPushButton::clicked, this, guarded([this] { StoreAllClick(tvNotOnServer); }));
    connect(btnSynchronize, &QPushButton::clicked, this, guarded([this] { SynchronizeClick(); }));
}

// Refills both trees from ClaimTree, then sets the buttons and the layout. It runs again after
// each store, so a claim that UploadClaims marked csInSync is no longer asked for by either tree's
// state. The items of the earlier filling should not be used after this call.
void TForm_ZUK2::UploadPageShow()
{
    FillStatusTree(tvOlderOnServer, ClaimTree, csServerOlder);
    FillStatusTree(tvNotOnServer, ClaimTree, csNotOnServer);
    btnStoreUpdated->setEnabled(tvOlderOnServer->topLevelItemCount() > 0);
    btnStoreSelected->setEnabled(tvNotOnServer->topLevelItemCount() > 0);
    btnStoreAllUpdated->setEnabled(tvOlderOnServer->topLevelItemCount() > 0);
    btnStoreAllNew->setEnabled(tvNotOnServer->topLevelItemCount() > 0);
    btnSynchronize->setEnabled(btnStoreAllUpdated->isEnabled() || btnStoreAllNew->isEnabled());

    // An account that keeps estimate data only: shorter trees and the notice below.
    const bool dataOnly = FullDataFlag == 0;
    const int treeHeight = dataOnly ? 191 : 280;
    const int buttonsTop = dataOnly ? 208 : 296;
    // Each tree is as wide as two of its buttons side by side, at least 290 pixels: the
    // captions are not cut at a larger font.
    int half = 145;
    // The left button of each pair is drawn 4 pixels narrower than `half`, hence the 4 added to
    // the hint. A widest hint of 160 gives half 164, a left button of 160 and a tree 328 wide.
    for (const QPushButton *b : {btnStoreUpdated, btnStoreAllUpdated, btnStoreSelected, btnStoreAllNew})
        half = std::max(half, b->sizeHint().width() + 4);
    const int width = 2 * half;
    const int buttonHeight = std::max(25, btnStoreUpdated->sizeHint().height());
    tvOlderOnServer->setGeometry(8, 8, width, treeHeight);
    tvNotOnServer->setGeometry(16 + width, 8, width, treeHeight);
    btnStoreUpdated->setGeometry(8, buttonsTop, half - 4, buttonHeight);
    btnStoreAllUpdated->setGeometry(8 + half, buttonsTop, half, buttonHeight);
    btnStoreSelected->setGeometry(16 + width, buttonsTop, half - 4, buttonHeight);
    btnStoreAllNew->setGeometry(16 + width + half, buttonsTop, half, buttonHeight);
    const int syncWidth = std::max(136, btnSynchronize->sizeHint().width());
    // Centred on the left edge of the second tree: with width 290 and syncWidth 136 it starts at
    // 238, its middle is at 306, and the second tree starts at 306 too.
    btnSynchronize->setGeometry(8 + width - syncWidth / 2 + 8, buttonsTop + buttonHeight + 5, syncWidth, buttonHeight);
    lblDataOnlyNotice->setGeometry(8, buttonsTop + 2 * buttonHeight + 10, 2 * width + 8, 80);
    // With the notice shown, the 100 is made up of the 10 above it, its height of 80 and 10 below.
    PUpload->setMinimumSize(2 * width + 24, buttonsTop + 2 * buttonHeight + (dataOnly ? 100 : 15));
    lblDataOnlyNotice->setVisible(dataOnly);
}

// Looks only at local drawers; the serverNode test comes before the record is touched. The result
// still belongs to ClaimTree, so don't delete it or keep it across a rebuild of the tree. Null
// when the claim is not there.
TClaimStateRecord *TForm_ZUK2::claimRecord(int claimId)
{
    for (TDrawerNode &drawer : ClaimTree)
        for (TClaimNode &claim : drawer.claims)
            if (!drawer.serverNode && claim.record->claimId == claimId)
                return claim.record.get();
    return nullptr;
}

// Fetches a small file from the server and reads the new claim id from it. A result of 0 means
// that no usable id was obtained: no connection, a failed transfer, a file of the wrong size, a
// catalogue that would not open, or an id already in use.
int TForm_ZUK2::GetServerClaimUIDs()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every return below, and when an exception passes through.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (!ReconnectToWarehouse(true))
        return 0;
    const QString local = WorkFolder + QStringLiteral("CLAIMID.DAT");
    // A copy left from an earlier call must not be read as a new id, so it goes before the
    // transfer and again after reading.
    QFile::remove(local);
    FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
    bool ok = FtpClient1->changeDirectory(QStringLiteral("C:\\VIRTUAL\\GEN\\"));
    if (ok) {
        FtpClient1->HostFileName = QStringLiteral("CLAIMID.DAT");
        FtpClient1->LocalFileName = local;
        ok = FtpClient1->GetFile();
    }
    // The file must be exactly 4 bytes, low byte first: 10 27 00 00 in hex is 10000. With any
    // other size the id stays 0.
    qint32 id = 0;
    if (ok) {
        QFile file(local);
        if (file.open(QIODevice::ReadOnly) && file.size() == 4)
            id = qFromLittleEndian<qint32>(file.readAll().constData());
    } else {
        orv::InformUser(QStringLiteral("Error in Get Claim UID From Server data transfer."));
    }
    QFile::remove(local);
    // The directory was changed for this file, so the session is put back for the transfers that
    // follow.
    ReturnToHomeFolder();
    if (id > 0) {
        // An id that a local claim already carries would mix two claims on the server.
        orv::db::Table claims(DataRoot(), QStringLiteral("CLAIMS.DB"));
        claims.setReadOnly(true);
        if (SafeOpen(&claims, 999))
            return 0;
        // An id in use is turned into 0, which UploadClaims treats like a failed fetch; the claim
        // then stays without an id and can be tried again.
        const bool used = claims.locate(QStringLiteral("SRVClaimID"), {id});
        SafeClose(&claims, 999);
        if (used)
            return 0;
    }
    return id;
}

// Decides once and keeps the answer in m_verifySwitch, where a value below zero means not decided
// yet. SkipClaimVerify is a countdown that loses one per decision, not one per claim: 3 skips
// verification and writes back 2, 1 skips it and removes the file, and 0 verifies and removes the
// file.
bool TForm_ZUK2::MustVerifyClaims()
{
    if (m_verifySwitch >= 0)
        return m_verifySwitch == 1;
    bool verify = true;
    const QString path = QDir(ResolvePath(DataRoot(), QStringLiteral("Updates"))).filePath(QStringLiteral("Override.ini"));
    if (QFileInfo::exists(path)) {
        orv::IniFile ini(path);
        const int n = ini.readInteger(QStringLiteral("UploadClaim"), QStringLiteral("SkipClaimVerify"), 0);
        verify = n < 1;
        if (n - 1 < 1) {
            QFile::remove(path);
        } else {
            // A failed write is tolerated; the answer for this run is already settled in `verify`.
            orv::IgnoringFailures([&] { ini.writeInteger(QStringLiteral("UploadClaim"), QStringLiteral("SkipClaimVerify"), n - 1); });
        }
    }
    m_verifySwitch = verify ? 1 : 0;
    return verify;
}

void TForm_ZUK2::CopyCatalogueRowToClaimFolder()
{
    ::CopyCatalogueRowToClaimFolder(fieldInt(WFolderTable.get(), "ClaimID"));
}

// Takes one claim through verification, ids, locking, building and sending. WFolderTable must
// already stand on the claim's row. The result tells a batch whether to go on, not whether the
// claim was stored: it is false only after report() has written to `warnings`, so a cancelled
// verification still returns true. Failed table writes leave by SilentAbort instead of a return.
bool TForm_ZUK2::UploadClaims(TMTCom1 *warnings, QTreeWidget *tree, bool &ignoreAll, QTreeWidgetItem *claimNode)
{
    Q_UNUSED(tree);
    const QString claimName = claimNode->text(0);
    const int claimId = fieldInt(WFolderTable.get(), "ClaimID");
    bool result = true;
    // In a batch, messages collect in the memo and make the result false, which stops
    // StoreAllClick. Without a warnings window the message is shown at once and the result stays
    // true.
    auto report = [&](const QString &text, orv::MsgDlgType icon) {
        if (warnings) {
            warnings->Memo1->appendPlainText(text);
            result = false;
        } else {
            orv::Messages().messageDlg(text, icon, orv::mbOK);
        }
    };
    // The current row again, after a refresh or another view moved it.
    auto backToClaim = [&] { return WFolderTable->locate(QStringLiteral("ClaimID"), {claimId}); };

    // 1.
    lblStatus->setText(QStringLiteral("Verifying Claim: ") + claimName + QStringLiteral(" before uploading"));
    // 2.
    if (!ignoreAll && MustVerifyClaims()) {
        // Bit 0 of VerificationOptions is handed to the form as a flag. The dialog appears only
        // when CheckRequiredFields leaves a focus code other than 0. `ignoreAll` belongs to the
        // caller, so an "ignore all" given here spares the remaining claims of the same run this
        // step.
        TFormClaimVerify verify(this, (VerificationOptions & 1) != 0);
        if (!verify.created())
            return result;
        if (!verify.FindClaim(claimId)) {
            orv::ShowErrorMessage(QStringLiteral("Could not find the selected claim \" ") + claimName
                                  + QStringLiteral("\" to verify.\n\nPlease try again. \nIf this problem persists contact Orvane Technical Support."));
            return result;
        }
        verify.CheckRequiredFields();
        bool cancelled = false;
        if (verify.FocusCode() != 0) {
            orv::controls::ShowModal(verify);
            cancelled = verify.Cancelled;
            // The claim may have been changed while the dialog was open, so the table is read
            // again and put back on the claim before its fields are used.
            WFolderTable->refresh();
            backToClaim();
            ignoreAll = verify.GetIgnoreAll();
        }
        // Noted even when the dialog was cancelled, and at most once per claim. ZeroPayableReview
        // works from this list, so claims that skipped verification are not in it.
        if (!VerifiedClaims.contains(claimId))
            VerifiedClaims << claimId;
        if (cancelled)
            return result;
    }
    // 3.
    TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Auditing the claim(s) to be uploaded"), 4);
    // Closes the wait window on every way out, including an exception from writeRow.
    struct CloseWait {
        TForm_WaitAnim *w;
        ~CloseWait() { CloseWaitAnim(w); }
    } closeWait{wait};
    lblStatus->setText(QStringLiteral("Updating Claim: ") + claimName);

    // One complete edit of the claim's row: find it, open it for editing, change it, post it. A
    // true result from SafeEdit or SafePost means failure and abandons the whole upload. `change`
    // must only set fields, since the posting is done here.
    auto writeRow = [&](const std::function<void()> &change) {
        if (!backToClaim() || SafeEdit(WFolderTable.get(), 999))
            orv::SilentAbort();
        change();
        if (SafePost(WFolderTable.get(), 999))
            orv::SilentAbort();
    };
    auto writeLoginIds = [&] {
        const int ids[] = {CompanyUID, RegionUID, OfficeUID, DepartmentUID, EmployeeUID};
        for (int i = 0; i < 5; ++i)
            if (orv::db::Field *f = WFolderTable->findField(QLatin1String(kLoginIds[i])))
                f->setAsInteger(ids[i]);
    };
    // 4.
    bool justGotId = false;
    // A claim with a server id keeps it, so storing it again uses the same id. The login ids are
    // filled in only if RegionUID is still 0; otherwise the claim keeps the ones it has.
    if (fieldInt(WFolderTable.get(), "SRVClaimID") != 0) {
        if (fieldInt(WFolderTable.get(), "RegionUID") == 0)
            writeRow(writeLoginIds);
    } else {
        const int id = GetServerClaimUIDs();
        if (id == 0) {
            if (warnings)
                report(QStringLiteral("Unable to obtain Unique Claim IDs for claim : ") + claimName, orv::MsgDlgType::Information);
            else
                orv::InformUser(QStringLiteral("Unable to obtain Unique Claim ID for claim : ") + claimName
                                + QStringLiteral("\nPlease try again later.\nFTP Client Status Code: ")
                                + QString::number(FtpClient1->statusCode()));
            return result;
        }
        // The id and the login ids go in with one post, so the row does not end up with one and
        // not the other. This happens before the transfer: if sending fails, the next try finds
        // SRVClaimID set and asks for no new one.
        writeRow([&] {
            WFolderTable->fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(id);
            writeLoginIds();
        });
        justGotId = true;
    }
    // Acts only if this call gave the claim its server id. It is called where step 8 ends without
    // the file having been sent: lost session, closing window, failed attempts. The catalogue row
    // is copied to the claim folder again so that the copy there has the new version and date.
    auto raiseVersion = [&] {
        if (!justGotId)
            return;
        writeRow([&] {
            orv::db::Field *version = WFolderTable->fieldByName(QStringLiteral("CLVersion"));
            version->setAsInteger(version->asInteger() + 1);
            WFolderTable->fieldByName(QStringLiteral("CLVerDate"))->setAsDateTime(QDateTime::currentDateTime());
        });
        CopyCatalogueRowToClaimFolder();
    };

    // 5.
    ReturnToHomeFolder();
    const QString local = QDir(DataRoot()).filePath(kClaimTransferFileName);
    // The row is found again first, because the copy takes its claim id from the table's current
    // row. Copying after step 4 means that the folder's copy is made with the ids already posted.
    backToClaim();
    CopyCatalogueRowToClaimFolder();
    // 6.
    if (!LockClaim(GetClaimFolder(), WFolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString())) {
        report(QStringLiteral("Unable to Lock Claim File for Transfer - Claimname ") + claimName, orv::MsgDlgType::Error);
        return result;
    }
    // Declared only after LockClaim succeeded, so a refused lock is not released here. Being
    // declared later than closeWait, it is destroyed first: the claim is unlocked before the wait
    // window closes.
    struct Unlock {
        ~Unlock() { UnlockClaim(); }
    } unlock;
    // 7.
    TClaimTransferIds ids;
    ids.CompanyUID = fieldInt(WFolderTable.get(), "CompanyUID");
    ids.RegionUID = fieldInt(WFolderTable.get(), "RegionUID");
    ids.OfficeUID = fieldInt(WFolderTable.get(), "OfficeUID");
    ids.DepartmentUID = fieldInt(WFolderTable.get(), "DepartmentUID");
    ids.EmployeeUID = fieldInt(WFolderTable.get(), "EmployeeUID");
    ids.SrvClaimID = fieldInt(WFolderTable.get(), "SRVClaimID");
    QStringList lines;
    // Lines are asked for only when there is a warnings window. Without one `lines` stays empty,
    // so the loop below does not touch the null pointer.
    const int built = BuildClaimTransferFile(claimId, ids, FullDataFlag != 0, local, warnings ? &lines : nullptr);
    for (const QString &line : std::as_const(lines))
        warnings->Memo1->appendPlainText(line);
    if (built != 0) {
        report(QStringLiteral("Unable to Build Claim File for Transfer - Claimname ") + claimName, orv::MsgDlgType::Error);
        return result;
    }
    // 8.
    const qint64 size = QFileInfo(local).size();
    // The first timeout depends on the file's size; each failed attempt adds 5, so a start of 60
    // gives 60, 65 and 70.
    int timeout = TransferTimeout(QStringLiteral("PUT"), size);
    if (!ReconnectToWarehouse(true))
        return result;
    ExpectedSize = size;
    ProgressOnBar = true;
    PB->setValue(0);
    bool sent = false;
    bool sessionLost = false;
    for (int attempt = 0; attempt < 3 && !sent && !m_closeRequested; ++attempt) {
        // A lost session ends the attempts at once, without a message here. StoreAllClick tries to
        // reconnect before its next claim.
        if (!FtpClient1->connected()) {
            sessionLost = true;
            raiseVersion();
            break;
        }
        FtpClient1->HostFileName = kClaimTransferFileName;
        FtpClient1->LocalFileName = local;
        FtpClient1->timeoutSeconds = timeout;
        if (FtpClient1->PutFile()) {
            PB->setValue(0);
            // The trees are not touched here; UploadPageShow picks up the new state when the run
            // is over.
            if (TClaimStateRecord *record = claimRecord(claimId))
                record->state = csInSync;
            sent = true;
            break;
        }
        // Events run during the wait, so a close of the window can arrive here; the loop condition
        // then prevents another attempt.
        if (!m_closeRequested)
            waitProcessing(RetryWaitMs);
        timeout += 5;
    }
    ProgressOnBar = false;
    if (!sent && !sessionLost && m_closeRequested) {
        // Cancelled by a close of the window: not stored, and nothing more to say.
        raiseVersion();
    } else if (!sent && !sessionLost) {
        // Whole kilobytes, rounded down: 1,500,000 bytes show as 1464.
        const QString code = QString::number(FtpClient1->statusCode());
        const QString kb = QString::number(size / 1024);
        if (warnings) {
            report(QStringLiteral("Failed 3 attempts to send claim data transfer."), orv::MsgDlgType::Information);
            warnings->Memo1->appendPlainText(QStringLiteral("   Claim ") + claimName);
            warnings->Memo1->appendPlainText(QStringLiteral("   Last Error Code : ") + code);
            warnings->Memo1->appendPlainText(QStringLiteral("   Transmission Size : ") + kb);
        } else {
            orv::InformUser(QStringLiteral("Failed 3 attempts to send claim data transfer.\nLast Error Code : ") + code
                            + QStringLiteral("\nTransmission Size : ") + kb);
        }
        raiseVersion();
    }
    // 9. and 10.: the lock and the wait window go with their guards.
    return result;
}

// Checks the claims verified since the last call and opens the dialog only if Scan() returns true.
// The list is emptied afterwards, so the next run starts with its own claims.
void TForm_ZUK2::ZeroPayableReview()
{
    if (VerifiedClaims.isEmpty())
        return;
    TFormZeroPayable review(this, VerifiedClaims);
    if (review.Scan())
        orv::controls::ShowModal(review);
    VerifiedClaims.clear();
}

// Stores the selected claim or, when a drawer is selected, every claim in it after a question.
// Messages appear one by one, as no warnings window is passed.
void TForm_ZUK2::StoreSelectedClick(QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node)
        return;
    const TransferScope transfer(*this);
    // One "ignore all" answer holds for a single run; each click starts again with verification
    // on.
    m_uploadIgnoreAll = false;
    auto storeNode = [this, tree](QTreeWidgetItem *claim) {
        if (WFolderTable->locate(QStringLiteral("ClaimID"), {claim->data(0, Qt::UserRole).toInt()}))
            UploadClaims(nullptr, tree, m_uploadIgnoreAll, claim);
        else
            orv::ShowErrorMessage(QStringLiteral("Unable to Locate claim ") + claim->text(0));
    };
    // An item with a parent is a claim; one without is a drawer.
    if (node->parent()) {
        storeNode(node);
    } else {
        const QString question = QStringLiteral("Do you want to upload all claims in the drawer\r\n    '") + node->text(0)
                                 + QStringLiteral("'\r\nat this time?");
        if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes) {
            // The claims are listed before the first upload, because uploading lets events run and
            // the loop should not depend on the tree's live child count.
            QList<QTreeWidgetItem *> children;
            for (int i = 0; i < node->childCount(); ++i)
                children << node->child(i);
            for (QTreeWidgetItem *claim : std::as_const(children)) {
                if (m_closeRequested)
                    break;
                if (WFolderTable->locate(QStringLiteral("ClaimID"), {claim->data(0, Qt::UserRole).toInt()}))
                    UploadClaims(nullptr, tree, m_uploadIgnoreAll, claim);
            }
        }
    }
    if (!m_closeRequested)
        ZeroPayableReview();
    UploadPageShow();
    lblStatus->setText(QStringLiteral("Idle"));
}

// Stores every claim of one tree, collecting the messages in a single window shown at the end. A
// missing row is noted and skipped, while a lost connection, a false result from UploadClaims or a
// close request ends the batch.
void TForm_ZUK2::StoreAllClick(QTreeWidget *tree)
{
    const TransferScope transfer(*this);
    if (!ReconnectToWarehouse(true))
        return;
    std::unique_ptr<TMTCom1> warnings;
    try {
        warnings = std::make_unique<TMTCom1>(this);
    } catch (const std::bad_alloc &) {
        orv::ShowErrorMessage(QStringLiteral("Unable to allocate Memory"));
        return;
    }
    warnings->setWindowTitle(QStringLiteral("Warnings"));
    warnings->CheckBox1->hide();
    warnings->SB_Calc->hide();
    warnings->BitBtn1->setText(QStringLiteral("OK"));
    warnings->Memo1->clear();
    m_uploadIgnoreAll = false;
    const QList<QTreeWidgetItem *> nodes = claimNodes(tree);
    for (QTreeWidgetItem *claim : nodes) {
        if (m_closeRequested)
            break;
        if (!WFolderTable->locate(QStringLiteral("ClaimID"), {claim->data(0, Qt::UserRole).toInt()})) {
            warnings->Memo1->appendPlainText(QStringLiteral("Unable to Locate claim :") + claim->text(0));
            continue;
        }
        // Checked for each claim, since the session may have dropped during the previous upload or
        // the pause after it.
        if (!ReconnectToWarehouse(false))
            break;
        if (!UploadClaims(warnings.get(), tree, m_uploadIgnoreAll, claim))
            break;
        waitProcessing(BatchWaitMs);
    }
    // The item pointers in `nodes` are finished with by now, so the trees can be refilled.
    UploadPageShow();
    // A close asked for during the batch: no more windows before it.
    if (FtpClient1->connected() && !m_closeRequested) {
        if (!warnings->Memo1->toPlainText().isEmpty()) {
            warnings->Memo1->setReadOnly(true);
            warnings->Memo1->setVisible(true);
            warnings->DBMemo1->hide();
            orv::controls::ShowModal(*warnings);
        }
        // The warnings window is destroyed before the review may open its own.
        warnings.reset();
        ZeroPayableReview();
    }
    // ZeroPayableReview empties the list itself, but it is skipped after a lost connection or a
    // close request; without this line those claims would turn up in the next run's review.
    VerifiedClaims.clear();
    lblStatus->setText(QStringLiteral("Idle"));
}

// Stores the older claims first, then the new ones. The second count is read after the first batch
// has refilled both trees. StoreAllClick opens its own TransferScope inside this one, so the scope
// has to bear nesting; the outer one spans both batches.
void TForm_ZUK2::SynchronizeClick()
{
    const TransferScope transfer(*this);
    if (tvOlderOnServer->topLevelItemCount() > 0)
        StoreAllClick(tvOlderOnServer);
    if (tvNotOnServer->topLevelItemCount() > 0 && !m_closeRequested)
        StoreAllClick(tvNotOnServer);
}
