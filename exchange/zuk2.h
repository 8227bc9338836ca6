#pragma once
// The data warehouse toolbox: logs in to the warehouse's login service over the line
// protocol, opens the FTP session that the service hands out, and shows which of the
// user's claims are in step with the warehouse and which are no longer active there.
// Its upload page stores new and changed claims on the warehouse, each checked for its
// required fields first. Its shared-files page keeps an office's practice tables in step
// between workstations. Its download page searches the warehouse's claims and brings
// claims down. Every login synchronises the warehouse messages.

#include "exchange/AnsMachine.h"
#include "exchange/WarehouseAuxFiles.h"
#include "exchange/WarehouseClaims.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class TFindResultsModel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QGridLayout;
class QTreeWidgetItem;
class TMTCom1;
struct TAuxFileKind;

namespace orv::controls {
class TMagicDateEdit;
}
namespace orv::db {
class MemTable;
class Table;
} // namespace orv::db
namespace orv::net {
class LoginLineConnection;
class TKRTFtpClient;
} // namespace orv::net

class TForm_ZUK2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ZUK2(QWidget *parent = nullptr);
    ~TForm_ZUK2() override;

    // False when the window could not be made ready (its tables did not open; the safe
    // operation has said why): it is not to be shown.
    bool created() const { return m_created; }

    // Read by the main window after the window has closed.
    bool SharedFilesRetrieved = false;
    bool NewMessagesArrived = false;

    // "AnsInfo.ini", section "ORVANE_Ans_Machine".
    int ZUK_PRE_PAD = 1;
    int ZUK_POST_PAD = 1;
    int ZUK_IB_KPERSEC = 500;
    int ZUK_DEF_TIMEOUT = 30;
    // The warehouse may insist on TLS for its FTP session ("ZUK_REQUIRE_TLS").
    bool ZUK_REQUIRE_TLS = false;

    // The window's parts.
    QLabel *lblStatus;
    QTabWidget *pc1;
    QProgressBar *PB;
    QLabel *pnlResults;
    QWidget *PConnect, *PAssignments, *PUpload, *PDownload, *PAuxFiles, *PClose;
    QLabel *lblStep[5];
    QLabel *lblCheck[5];
    QProgressBar *aviFindComputer;
    QPushButton *btnCancelConnect;
    QPushButton *btnChangePassword;
    QTreeWidget *tvInSync;
    QTreeWidget *tvNotActive;
    orv::net::LoginLineConnection *CliSocket;
    orv::net::TKRTFtpClient *FtpClient1;
    std::unique_ptr<orv::db::Table> WFolderTable, QueryTable, BoxesTable, tblMessages;

    // Operations that the other pages use.
    int TransferTimeout(const QString &operation, qint64 size) const;
    bool ReconnectToWarehouse(bool showMessages);
    void ConnectToWarehouse(bool closeOnFailure);
    void HandleAnsMachineReply();
    void ReturnToHomeFolder();
    QString GetClaimFolder() const;
    void GetServerClaimList();
    void FillClaimsTree();

    // The upload page.
    QTreeWidget *tvOlderOnServer;
    QTreeWidget *tvNotOnServer;
    QPushButton *btnStoreUpdated, *btnStoreSelected, *btnStoreAllUpdated, *btnStoreAllNew, *btnSynchronize;
    QLabel *lblDataOnlyNotice;
    int GetServerClaimUIDs();
    bool MustVerifyClaims();
    // Stores the current claim of WFolderTable; `warnings` collects the failures of a
    // batch (the claim's result is then false), without it they are shown.
    bool UploadClaims(TMTCom1 *warnings, QTreeWidget *tree, bool &ignoreAll, QTreeWidgetItem *claimNode);
    void CopyCatalogueRowToClaimFolder();
    void UploadPageShow();
    void StoreSelectedClick(QTreeWidget *tree);
    void StoreAllClick(QTreeWidget *tree);
    void SynchronizeClick();
    void ZeroPayableReview();

    // The message synchronisation of each login, and the receive handlers of the command
    // file "KVA.Msg".
    bool SyncMessages();
    bool SendCommandFile(bool store, bool retrieve);
    void KVAMsgUploadStatusReceiveStrings(const QStringList &lines);
    void KVAMsgPickedUpReceiveStrings(const QStringList &lines);
    void KVAMsgVerifyUploadReceiveMemTable(orv::db::MemTable &table);
    void KVAMsgDownloadReceiveMemTable(orv::db::MemTable &table);
    void KVAMsgVerifyUpdateFlagStatusReceiveStrings(const QStringList &lines);
    void KVAMsgUpdateFlagStatusReceiveStrings(const QStringList &lines);

    // The download page.
    QLineEdit *EdtInsuredLast, *EdtPolicyNumber, *EdtClaimNumber, *EdtVendorNumber, *EdtAdjLast;
    QComboBox *cmbxDateBasedOn;
    orv::controls::TMagicDateEdit *MagicDateEdit3, *MagicDateEdit4;
    QRadioButton *rbSearchMyClaims, *rbSearchAllCompanyClaims;
    QPushButton *BBtn_FindClaim, *BBtn_ShowAll, *BBtn_ClearQuery;
    QTableView *exdbgdFindResults;
    QMenu *pmFindResults;
    QAction *miDownloadClaims;
    TFindResultsModel *FindResults;
    std::unique_ptr<orv::db::MemTable> Kbm_TmpQuery, ClaimListMemTable;
    void DownloadPageShow();
    void BBtn_FindClaimClick();
    void BBtn_ShowAllClick();
    void BBtn_ClearQueryClick();
    bool RunSearchQuery(const QStringList &conditions, int limit);
    int CompareWithLocalClaim(int serverClaimId, int serverVersion, int &localClaimId);
    void exdbgdFindResultsTitleClick(int column);
    void DownloadClaimsClick();

    // The shared-files page: one row per kind, in kind order.
    QLabel *lblAuxDate[8];
    QPushButton *BtnGetAux[8], *BtnPutAux[8];
    // The date list last retrieved; empty before the first retrieval.
    QList<TAuxFileDate> AuxFileList;
    void GetAuxFileList();
    void RefreshAuxFileDates();
    void BtnGetPHBClick(int kind);
    void BtnPutPHBClick(int kind);
    // The claims of the current batch that went through verification.
    QList<int> VerifiedClaims;
    // Waits between the attempts and between the claims of a batch (tests shorten them).
    int RetryWaitMs = 2000;
    int BatchWaitMs = 3000;

    // State, readable for the pages and the tests.
    bool LoggedIn = false;
    bool AttemptFinished = false;
    bool ConnectionReady = false;
    bool ReloginInProgress = false;
    QString LastError;
    QString HomeFolder;
    QString WorkFolder;
    QString FtpUser, FtpHost, FtpPort;
    int CompanyUID = 0, RegionUID = 0, OfficeUID = 0, DepartmentUID = 0, EmployeeUID = 0;
    int DataAccessLevel = 0;
    int FullDataFlag = 0;
    int VerificationOptions = 0;
    qint64 ExpectedSize = 0;
    bool ProgressOnBar = false;
    QList<TServerClaim> ServerClaims;
    TClaimTree ClaimTree;
    // True from a close asked for during a transfer until the window closes: the running
    // transfer is cancelled and its batch stops at the next claim.
    bool CloseRequested() const { return m_closeRequested; }

public slots:
    void PrepareLogin();
    void StartConnect();
    void CancelConnectClick();
    void ChangePasswordClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A transfer, or a wait in which the window's events go on: while one runs the tabs and
    // the transfer buttons are off, and a close of the window waits for its end.
    class TransferScope {
    public:
        explicit TransferScope(TForm_ZUK2 &form);
        ~TransferScope();
        TransferScope(const TransferScope &) = delete;
        TransferScope &operator=(const TransferScope &) = delete;

    private:
        TForm_ZUK2 &m_form;
    };
    void FormCreate();
    void FormClose();
    void readSettings();
    void prepareRequest(TAnsMachineCmds command, const QStringList &args);
    QStringList passwordArgs(TPasswordSubCommands sub) const;
    void setStep(int step);
    void showStepsDone(int count);
    void resetSteps();
    void lineReceived(const QByteArray &line);
    void pageChanged(int index);
    bool waitFor(const std::function<bool()> &done, int limitSeconds);
    bool ftpUp();
    void storePassword(const QString &password);

    bool m_created = false;
    bool m_closing = false;
    int m_transfers = 0;
    bool m_closeRequested = false;
    bool m_reportFailure = false;
    bool m_newRequestPending = false;
    bool m_userCancelled = false;
    bool m_synchronized = false;
    int m_lastPage = 0;
    int m_currentStep = 0;
    TAnsMachineObj m_request;
    QString m_userName, m_password, m_company, m_host;
    QString m_ftpPassword;
    QGridLayout *m_stepGrid = nullptr;
    void bindMessageHandlers();
    // Queue a command of "KVA.Msg"; a command the set refuses raises its error.
    void queueStrings(const QString &command, const QStringList &lines);
    void queueNoParm(const QString &command);
    void buildUploadPage();
    void buildDownloadPage();
    void rebuildClaimTrees();
    void buildAuxFilesPage();
    // The kind `kind` when its Get or Put is to go ahead: not on the server's list, or
    // confirmed by the user.
    const TAuxFileKind *confirmAuxTransfer(int kind, const QString &action);
    // The same, then the status `status` with the kind's name.
    const TAuxFileKind *beginAuxTransfer(int kind, const QString &action, const QString &status);
    TClaimStateRecord *claimRecord(int claimId);
    int m_verifySwitch = -1; // not decided yet
    bool m_uploadIgnoreAll = false;
};

// Registers the toolbox as the exchange window "TForm_ZUK2".
void RegisterWarehouseToolbox();
