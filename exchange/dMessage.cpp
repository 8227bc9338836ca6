/*
 * Builds one message dialog in either a read-only or a composing form, and converts message times
 * between stored UTC and local time. The constructor creates the widgets for both forms, hides
 * those the chosen one does not need, and enters the dialog in a shared map that OpenFor searches
 * and the destructor tidies. Callers fill the dialog through the setters and can read the getters
 * back after Save has accepted it; nothing is stored here. The flag and the reply-by date feed the
 * same panel, so the setter of either one refreshes it.
 */
#include "exchange/dMessage.h"

#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The dialogs alive, by the decimal text of their message's local id ("0": the reply).
QMap<QString, QPointer<TdlgMessage>> &openDialogs()
{
    // The map does not own the dialogs. A QPointer turns null once its dialog is destroyed, so an
    // entry left behind reads as null.
    static QMap<QString, QPointer<TdlgMessage>> dialogs;
    return dialogs;
}

QString dialogKey(int messageId) { return QString::number(messageId); }

// The little flag drawn on the reply-by panel.
QPixmap flagPicture()
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the mast is drawn at x 3 and
    // the 9 by 6 cloth beside it from x 4.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(3, 2, 3, 15);
    p.fillRect(4, 2, 9, 6, QColor(0xD0, 0x20, 0x20));
    return pm;
}

} // namespace

QString MessageTimeText(const QDateTime &local)
{
    if (!local.isValid())
        return QString();
    // Day name and date both follow the system locale, unlike the reply-by panel, whose wording is
    // fixed in English.
    const QLocale locale = QLocale::system();
    return locale.toString(local, QStringLiteral("ddd")) + QLatin1Char(' ') + locale.toString(local, QLocale::ShortFormat);
}

QDateTime MessageTimeToLocal(const QDateTime &storedUtc)
{
    if (!storedUtc.isValid())
        return QDateTime();
    // The stored value carries no zone, so its date and clock time are first relabelled as UTC and
    // then converted: a stored 19:07 becomes 14:07 where local time is five hours behind UTC.
    return QDateTime(storedUtc.date(), storedUtc.time(), QTimeZone::utc()).toLocalTime();
}

QDateTime MessageTimeFromUtc(const QDateTime &utc)
{
    if (!utc.isValid())
        return QDateTime();
    // The input may be in any zone because it is converted to UTC before the zone is dropped;
    // 14:07 at five hours behind UTC is kept as 19:07.
    const QDateTime u = utc.toUTC();
    // Tables keep the moment without a zone; every message time is UTC.
    return QDateTime(u.date(), u.time());
}

TdlgMessage::TdlgMessage(int messageId, bool readOnly, QWidget *parent)
    : QDialog(parent), m_messageId(messageId), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("dlgMessage"));
    setWindowTitle(QStringLiteral("dlgMessage"));
    auto *layout = new QVBoxLayout(this);
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblFrom = label("lblFrom");
    lblTo = label("lblTo");
    lblSent = label("lblSent");
    lblReceived = label("lblReceived");
    lblSubject = label("lblSubject");
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    edtSubject->setMaxLength(128);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("From:"), this));
    head->addWidget(lblFrom, 1);
    head->addWidget(new QLabel(QStringLiteral("To:"), this));
    head->addWidget(lblTo, 1);
    layout->addLayout(head);
    layout->addWidget(lblSent);
    layout->addWidget(lblReceived);
    auto *subject = new QHBoxLayout;
    subject->addWidget(new QLabel(QStringLiteral("Subject:"), this));
    subject->addWidget(lblSubject, 1);
    subject->addWidget(edtSubject, 1);
    layout->addLayout(subject);

    pnlFlag = new QWidget(this);
    pnlFlag->setObjectName(QStringLiteral("pnlFlag"));
    // A plain child widget does not paint its palette's window colour without this, and the light
    // yellow would not show.
    pnlFlag->setAutoFillBackground(true);
    QPalette flagPalette = pnlFlag->palette();
    flagPalette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1)); // light yellow
    pnlFlag->setPalette(flagPalette);
    auto *flagRow = new QHBoxLayout(pnlFlag);
    auto *flagIcon = new QLabel(pnlFlag);
    flagIcon->setPixmap(flagPicture());
    flagRow->addWidget(flagIcon);
    lblFlag = new QLabel(pnlFlag);
    lblFlag->setObjectName(QStringLiteral("lblFlag"));
    flagRow->addWidget(lblFlag, 1);
    layout->addWidget(pnlFlag);

    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    layout->addWidget(memMessage, 1);

    pnlOptions = new QWidget(this);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    auto *options = new QHBoxLayout(pnlOptions);
    chkUrgent = new QCheckBox(QStringLiteral("Mark as Urgent"), pnlOptions);
    chkUrgent->setObjectName(QStringLiteral("chkUrgent"));
    chkFlagged = new QCheckBox(QStringLiteral("Flag Reply By"), pnlOptions);
    chkFlagged->setObjectName(QStringLiteral("chkFlagged"));
    dteReplyBy = new orv::controls::TMagicDateEdit(pnlOptions);
    dteReplyBy->setObjectName(QStringLiteral("dteReplyBy"));
    options->addWidget(chkUrgent);
    options->addWidget(chkFlagged);
    options->addWidget(dteReplyBy, 1);
    layout->addWidget(pnlOptions);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TdlgMessage::btnSaveClick);
    // Cancel, which reads "Done" in a read-only dialog, ends in reject; the accepted result comes
    // from btnSaveClick.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkFlagged, &QCheckBox::toggled, this, &TdlgMessage::chkFlaggedClick);

    // The hidden controls still serve as storage: IsUrgent, IsFlagged and updateFlagPanel read the
    // check boxes in a read-only dialog too.
    if (readOnly) {
        btnCancel->setText(QStringLiteral("Done"));
        btnSave->hide();
        edtSubject->hide();
        memMessage->setReadOnly(true);
        chkUrgent->setEnabled(false);
        pnlOptions->hide();
    } else {
        lblSubject->hide();
        btnSave->setDefault(true);
    }
    pnlFlag->hide();
    lblSent->hide();
    lblReceived->hide();
    // No toggled signal has fired yet, so the date editor is brought in line with the unchecked
    // box by hand.
    chkFlaggedClick();
    resize(520, 380);
    // Centring needs the final size, so it follows resize: on an available area of 1920 by 1040 at
    // the origin the corner lands at (959, 519) minus (259, 189), which is (700, 330).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // An insert replaces an earlier entry with the same key, so a caller that wants one dialog per
    // message has to ask OpenFor first.
    openDialogs().insert(dialogKey(messageId), this);
}

TdlgMessage::~TdlgMessage()
{
    auto &dialogs = openDialogs();
    const auto it = dialogs.find(dialogKey(m_messageId));
    // The entry is erased when it is dead or names this dialog; one that a newer dialog with the
    // same id has taken over stays.
    if (it != dialogs.end() && (it->isNull() || it->data() == this))
        dialogs.erase(it);
}

TdlgMessage *TdlgMessage::OpenFor(int messageId)
{
    const auto &dialogs = openDialogs();
    const auto it = dialogs.constFind(dialogKey(messageId));
    return it == dialogs.constEnd() ? nullptr : it->data();
}

void TdlgMessage::FreeOpenDialogs()
{
    // Works on a copy because each destructor erases its own entry from the map. If deleting one
    // dialog also destroys another, the copied QPointer turns null and its delete does nothing.
    const QList<QPointer<TdlgMessage>> dialogs = openDialogs().values();
    for (const QPointer<TdlgMessage> &d : dialogs)
        delete d.data();
    openDialogs().clear();
}

void TdlgMessage::setFrom(const QString &from) { lblFrom->setText(from); }
QString TdlgMessage::From() const { return lblFrom->text(); }
void TdlgMessage::setTo(const QString &to) { lblTo->setText(to); }
QString TdlgMessage::To() const { return lblTo->text(); }

void TdlgMessage::setSubject(const QString &subject)
{
    lblSubject->setText(subject);
    // The edit box cuts the text to its 128 characters while the label keeps it whole, so Subject
    // may return less in a composing dialog than was set.
    edtSubject->setText(subject);
}

QString TdlgMessage::Subject() const { return m_readOnly ? lblSubject->text() : edtSubject->text(); }
// The editor works with plain LF, and Lines puts CR LF back: "a", CR LF, "b" returns unchanged,
// while a lone LF comes back as CR LF.
void TdlgMessage::setLines(const QString &text) { memMessage->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"))); }
// The stored text keeps its lines ending CR LF.
QString TdlgMessage::Lines() const { return memMessage->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")); }
void TdlgMessage::setIsUrgent(bool urgent) { chkUrgent->setChecked(urgent); }
bool TdlgMessage::IsUrgent() const { return chkUrgent->isChecked(); }

void TdlgMessage::setIsFlagged(bool flagged)
{
    chkFlagged->setChecked(flagged);
    // The toggled signal fires only on a change, so setting the state the box already has would
    // otherwise leave the date editor untouched.
    chkFlaggedClick();
    updateFlagPanel();
}

bool TdlgMessage::IsFlagged() const { return chkFlagged->isChecked(); }

void TdlgMessage::setReplyBy(const QDate &date)
{
    // Kept apart from the editor because the flag panel and a read-only ReplyBy take the date from
    // here instead of parsing text.
    m_replyBy = date;
    if (date.isValid())
        dteReplyBy->SetValue(date);
    else
        dteReplyBy->SetText(QString());
    updateFlagPanel();
}

QDate TdlgMessage::ReplyBy() const
{
    if (m_readOnly)
        return m_replyBy;
    // Blank text and text that TextToDate rejects with an exception both give an invalid date,
    // meaning none. The flag is not consulted, so callers check IsFlagged themselves.
    try {
        const QString text = dteReplyBy->Text().trimmed();
        return text.isEmpty() ? QDate() : orv::controls::TextToDate(text);
    } catch (const orv::Exception &) {
        return QDate();
    }
}

void TdlgMessage::setSent(const QDateTime &local)
{
    lblSent->setText(QStringLiteral("Sent: ") + MessageTimeText(local));
    lblSent->setVisible(local.isValid());
}

void TdlgMessage::setReceived(const QDateTime &local)
{
    lblReceived->setText(QStringLiteral("Received: ") + MessageTimeText(local));
    lblReceived->setVisible(local.isValid());
}

void TdlgMessage::updateFlagPanel()
{
    if (!m_readOnly)
        return;
    pnlFlag->setVisible(chkFlagged->isChecked());
    // The setters may come in either order: without a date the panel says just "Reply", and a
    // later setReplyBy completes it, for example to "Reply by Tuesday, March 5, 2024".
    if (!m_replyBy.isValid()) {
        lblFlag->setText(QStringLiteral("Reply"));
        return;
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    lblFlag->setText(QStringLiteral("Reply by ") + english.dayName(m_replyBy.dayOfWeek()) + QStringLiteral(", ")
                     + english.monthName(m_replyBy.month()) + QLatin1Char(' ') + QString::number(m_replyBy.day())
                     + QStringLiteral(", ") + QString::number(m_replyBy.year()));
}

void TdlgMessage::chkFlaggedClick()
{
    const bool on = chkFlagged->isChecked();
    dteReplyBy->setEnabled(on);
    // The greyed background shows that the date is out of use; text already in the editor is left
    // there.
    dteReplyBy->SetColor(palette().color(on ? QPalette::Base : QPalette::Button));
}

void TdlgMessage::btnSaveClick()
{
    // A subject of blanks alone counts as empty. The dialog stays open with the focus on the
    // subject, and trimming serves this test only, so Subject returns the text as typed.
    if (edtSubject->text().trimmed().isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Subject is not allowed to be blank."), orv::MsgDlgType::Error, orv::mbOK);
        edtSubject->setFocus();
        return;
    }
    accept();
}
