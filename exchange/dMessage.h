#pragma once
// The dialog of one warehouse message: shows a received or uploaded message, edits an own
// message that has not gone up yet, or composes a reply. At most one dialog is open per
// message and one reply is composed at a time: every dialog registers itself under the
// decimal text of its message's local id ("0" for the reply) while it lives.

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace orv::controls {
class TMagicDateEdit;
}

class TdlgMessage : public QDialog {
    Q_OBJECT
public:
    // `messageId` 0 for a reply; a read-only dialog shows the message, the other composes.
    TdlgMessage(int messageId, bool readOnly, QWidget *parent = nullptr);
    ~TdlgMessage() override;

    int MessageId() const { return m_messageId; }
    bool ReadOnly() const { return m_readOnly; }

    // Properties, set before the dialog shows.
    void setFrom(const QString &from);
    QString From() const;
    void setTo(const QString &to);
    QString To() const;
    void setSubject(const QString &subject);
    QString Subject() const;
    void setLines(const QString &text);
    QString Lines() const;
    void setIsUrgent(bool urgent);
    bool IsUrgent() const;
    void setIsFlagged(bool flagged);
    bool IsFlagged() const;
    // An invalid date: none.
    void setReplyBy(const QDate &date);
    QDate ReplyBy() const;
    // Local times; an invalid one hides its line.
    void setSent(const QDateTime &local);
    void setReceived(const QDateTime &local);

    // The dialog open for `messageId`; null when none is.
    static TdlgMessage *OpenFor(int messageId);
    // Frees every dialog still registered (at program end).
    static void FreeOpenDialogs();

    QLabel *lblFrom, *lblTo, *lblSubject, *lblSent, *lblReceived, *lblFlag;
    QLineEdit *edtSubject;
    QPlainTextEdit *memMessage;
    QCheckBox *chkUrgent, *chkFlagged;
    orv::controls::TMagicDateEdit *dteReplyBy;
    QWidget *pnlOptions, *pnlFlag;
    QPushButton *btnSave, *btnCancel;

    void btnSaveClick();
    void chkFlaggedClick();

private:
    void updateFlagPanel();

    int m_messageId;
    bool m_readOnly;
    QDate m_replyBy;
};

// "Sun 3/5/2024 2:07 PM": the short day name, a space, the date and time in the system's
// short format; empty for no time.
QString MessageTimeText(const QDateTime &local);
// A stored time (UTC, kept without a zone) in local time, and back; invalid stays invalid.
QDateTime MessageTimeToLocal(const QDateTime &storedUtc);
QDateTime MessageTimeFromUtc(const QDateTime &utc);
