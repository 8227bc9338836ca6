#pragma once
// "Quenley ZezEzuv": the estimate's link to the insurer's intranet web shop (the web
// mall). The adjuster shops in the browser, started on the mall's page for this
// workstation; when the browser ends, the items chosen there are fetched over HTTP and
// become line items, each classified by trade, and the server is asked to forget them.
// Mode 1 (the scope sheet) adds every item to the current area; mode 2 (the override's
// button) writes the first item into the line item being overridden.

#include <QDialog>
#include <QHostAddress>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QElapsedTimer;
class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;
class QProcess;
class QPushButton;

// The settings file ZezEzuv.ini at `path` (the program's is SettingsFilePath's), section
// "ZezEzuv". Without the file the addresses are empty and both switches off; a missing
// key takes its default, an address on the intranet web mall host (the installation
// setting [WebMall] Host).
struct TWebMallSettings {
    QString exeParam, readParam, deleteParam;
    bool showLog = false, showMemo = false;
};
TWebMallSettings ReadZezEzuvIni(const QString &path);

// The user id of a workstation's IPv4 address: the address as a 32-bit signed number,
// its absolute value in decimal, at most 10 characters.
QString WebMallUserId(quint32 ipv4);
// The addresses the workstation's id comes from; the machine's interfaces unless tests
// put their own here. Returns the previous source; an empty one restores the machine's.
using TWebMallAddressSource = std::function<QList<QHostAddress>()>;
TWebMallAddressSource SetWebMallAddressSource(TWebMallAddressSource source);
// The first IPv4 address that is not a loopback address.
std::optional<quint32> WorkstationIPv4();

// One record of a reply.
struct TWebMallRecord {
    QString url, make, model, price;
    QStringList description;
};
// A reply read whole: its item records up to the end, or up to an error ("FAIL") or
// empty ("NO DATA") record.
struct TWebMallReply {
    enum End { Complete, Fail, NoData };
    QList<TWebMallRecord> items;
    End end = Complete;
    QStringList failLines;
};
// Reads the reply's lines. False with `error` when it is damaged: a record that ends
// before its "|", a line that is no record, an item whose price is not a number.
bool ParseWebMallReply(const QStringList &lines, TWebMallReply &reply, QString &error);
// The lines of a reply body (CR LF or LF).
QStringList WebMallReplyLines(const QByteArray &body);

// The program that opens the mall's page: the one named by BROWSER, else the desktop's
// default for HTML; its program and the arguments before the address. Empty when none.
QStringList FindWebMallBrowser();

class TForm_WebMall : public QDialog {
    Q_OBJECT
public:
    static TForm_WebMall *CreateWithMode(QWidget *owner, int mode);
    ~TForm_WebMall() override;

    QLabel *LStatus;
    QPushButton *BBCancel;    // "Cancel"
    QLabel *LDebug;           // "Debug Results from HTTP requests"
    QPlainTextEdit *MDebug;

    int Mode() const { return m_mode; }
    bool BrowserRunning() const { return m_browserRunning; }
    const QString &UserId() const { return m_userId; }

    void BBCancelClick();
    // The steps, each queued by the one before.
    void Start();
    void LocateBrowser();
    void RunBrowser();
    void RequestItems();
    void ImportItems();
    // Esc and the window's close: refused while the browser runs.
    void reject() override;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TForm_WebMall(QWidget *owner, int mode);
    // GET of `address`; false with the error text.
    bool httpGet(const QString &address, QByteArray &body, QString &error);
    void importItem(int number, const TWebMallRecord &record, bool &first);
    void log(const QString &line);
    void endBrowser();

    int m_mode;
    TWebMallSettings m_settings;
    QStringList m_browser;
    QString m_userId;
    bool m_browserRunning = false;
    bool m_cancel = false;
    QStringList m_replyLines;
    QProcess *m_process = nullptr;
    QNetworkAccessManager *m_net;
    QString m_logPath;
};

class TFormWebItemClassification : public QDialog {
    Q_OBJECT
public:
    static TFormWebItemClassification *CreateForItem(QWidget *owner, int number, const QString &url, const QString &make,
                                                      const QString &model, const QString &price, const QString &description);
    ~TFormWebItemClassification() override;

    QLabel *LItem, *LURL, *LMake, *LModel, *LPrice, *LDescription;
    QComboBox *DBLCTrade;    // "Major Classification"
    QComboBox *DBLCSubTrade; // "Sub-Classification"
    QPushButton *BBDone;     // "Done"

    void TradeChosen();
    void SubTradeChosen();
    void BBDoneClick();

private:
    TFormWebItemClassification(QWidget *owner);
};

// The log of "ShowLog": ZezEzuv.log in the user's data folder.
QString WebMallLogPath();
