#pragma once
// The e-mail composer: one plain-text message to addresses typed or picked from the
// address book, with ordinary files, the picked claims (packed into one claim archive),
// print files from the print queue (zipped when asked) and the previewer program
// attached, sent over SMTP with the user's account 1; it also checks spelling and prints
// the message.

#include "appcore/MailFormLink.h"
#include "exchange/MailPickers.h"
#include "exchange/Mtemails.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class TDBReportSystem;
namespace orv::net {
class MailMessage;
class SmtpClient;
} // namespace orv::net

class TForm_MTEmail : public QDialog, public TMailFormLink {
    Q_OBJECT
public:
    static constexpr int kAddressRows = 1001; // rows 0 to 1000

    explicit TForm_MTEmail(QWidget *owner = nullptr);
    ~TForm_MTEmail() override;

    // Tool bar.
    QPushButton *BitBtn8, *BitBtn9, *BitBtn10, *BitBtn11, *BitBtn12, *BitBtn1, *BB_Help, *BB_Cancel, *BB_Done;
    // Addresses, subject, body.
    QTableWidget *ToList, *CCList;
    QLineEdit *SubjectEdit;
    QPlainTextEdit *BodyMemo;
    QToolButton *SpeedButton1, *SpeedButton2;
    QWidget *AddressPanel;
    // Attachments.
    QWidget *AttachPanel;
    QListWidget *AttachList, *ClaimList, *PreviewList;
    QPushButton *Button_Attach, *Button_Claim;
    QToolButton *SpeedButton4, *SpeedButton7, *SpeedButton8, *SpeedButton9;
    QCheckBox *CB1, *CB_CompressPreview;
    // Status.
    QLabel *StatusLabel;
    QProgressBar *Gauge1;

    bool SentFlag() const { return m_sent; }
    bool Sending() const { return m_sending; }
    const TMailAccount &Account() const { return m_account; }
    // The claim list's objects, entry for entry.
    const QList<TClaimData> &ClaimEntries() const { return m_claims; }
    // The report system of Print (tests answer its set-up).
    TDBReportSystem &ReportSystem() { return *m_report; }

    // The pause after a message went out, in milliseconds.
    static int SentPauseMs;

    // ---- TMailFormLink ----
    QList<TMailClaimEntry> ClaimsToSend() const override { return m_claims; }
    void SetGauge(int percent) override;
    void SetStatus(const QString &text) override;
    QString Caption() const override;
    void SetCaption(const QString &caption) override;
    QString WorkingFolder() const override { return m_workDir; }
    void AddAttachedPrintFile(const QString &name) override;

    // Adds files as dropped on the window (only the first is taken).
    void DropFiles(const QStringList &paths);
    // Rows 0..1000 of a grid, compacted upward.
    static void CompactGrid(QTableWidget *grid);

public slots:
    // Closing: refused while sending, asked while the message is unsent.
    void reject() override;
    void BitBtn8Click();  // Send
    void BitBtn9Click();  // Addr Book
    void BitBtn10Click(); // Spelling
    void BitBtn11Click(); // Clear
    void BitBtn12Click(); // Setup
    void BitBtn1Click();  // Print
    void BB_HelpClick();
    void BB_CancelClick();
    void AddressPickClick();
    void Button_AttachClick();
    void Button_ClaimClick();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build();
    void SetSendingState();
    void SetIdleState();
    // Builds the message of Send steps 3 to 5; false when it could not be built (said).
    bool buildMessage(orv::net::MailMessage &m, bool forPrint);
    bool SendClaim(orv::net::MailMessage &m);
    void onMailEvent(int event, const QString &text);
    bool canClose();
    void FreeClaim();
    void FreeKVP();
    void removeCurrent(QListWidget *list);

    QString m_workDir;
    TMailAccount m_account;
    QList<TClaimData> m_claims;
    bool m_sent = false;
    bool m_sending = false;
    int m_helpContext = 0;
    orv::net::SmtpClient *m_smtp = nullptr;
    class TForm_WaitAnim *m_wait = nullptr;
    std::unique_ptr<TDBReportSystem> m_report;
};

// Opens the composer modally (the main window's "Send Email").
void ShowEmailComposer(QWidget *owner);
