/*
 * Builds small dialogs in code and hands them to the caller still hidden. Each constructor fixes
 * the dialog size before it places the child widgets, and the matching Create function then
 * centres the result. The buttons only accept or reject, so the caller runs the dialog, checks the
 * result and then reads the widgets. The text input instead goes through the message service and
 * returns its answer directly.
 */
#include "foundation/RuntimeDialogs.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"

#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

// The widget needs its final size first, because half of it is subtracted from the centre of the
// available screen area. With 1920 x 1040 available at the origin, a 400 x 270 dialog moves to 959
// - 199 = 760 and 519 - 134 = 385. Without a primary screen it is not moved.
void centreOnScreen(QWidget *w)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

// A button of `designWidth` centred on `centreX` at `top` (both in pixels).
QPushButton *button(QWidget *parent, const QString &text, int centreX, int top, int designWidth)
{
    auto *b = new QPushButton(text, parent);
    const int width = ScaleX(designWidth);
    b->setGeometry(centreX - width / 2, top, width, ScaleY(25));
    FitToText(b);
    return b;
}

} // namespace

bool InputTextDialog(const QString &caption, const QString &prompt, QString &text)
{
    // Works on a copy cut to 255 characters: of a 300-character text 255 are offered, yet a
    // cancelled input leaves the caller's 300 untouched.
    QString value = text.left(255);
    if (!orv::Messages().inputQuery(caption, prompt, value))
        return false;
    text = value.left(255);
    return true;
}

TAuditMessageDialog::TAuditMessageDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Audit Message"));
    FixSizeScaled(this, 400, 270);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = MessageLabel->font();
    f.setPointSize(8);
    MessageLabel->setFont(f);
    PlaceScaled(MessageLabel, 20, 10, 345, 140);

    AlwaysShowCheck = new QCheckBox(QStringLiteral("Always Show this Message in this claim"), this);
    AlwaysShowCheck->setObjectName(QStringLiteral("AlwaysShowCheck"));
    AlwaysShowCheck->setChecked(true);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: unscaled, a label from
    // 10 with height 140 ends at 149, so the check box starts at 160.
    AlwaysShowCheck->setGeometry(ScaleX(20), MessageLabel->geometry().bottom() + 1 + ScaleY(10), ScaleX(220), ScaleY(17));
    FitToText(AlwaysShowCheck);

    // Read after FitToText, so that the buttons follow the check box's final height.
    const int top = AlwaysShowCheck->geometry().bottom() + 1 + ScaleY(20);
    QPushButton *ignore = button(this, QStringLiteral("Ignore Warning"), width() / 4, top, 107);
    ignore->setObjectName(QStringLiteral("IgnoreButton"));
    ignore->setDefault(true);
    QPushButton *cancel = button(this, QStringLiteral("Cancel"), width() * 3 / 4, top, 75);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ignore, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TAuditMessageDialog *CreateAuditMessageDialog(QWidget *owner)
{
    auto *d = new TAuditMessageDialog(owner);
    centreOnScreen(d);
    return d;
}

TCommentPickerDialog::TCommentPickerDialog(QWidget *owner, const QStringList &comments) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Comments"));
    FixSizeScaled(this, 370, 215);

    auto *prompt = new QLabel(QStringLiteral("Select appropriate comment:"), this);
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    PlaceScaled(prompt, 22, 12, 163, 13);

    CommentList = new QListWidget(this);
    CommentList->setObjectName(QStringLiteral("CommentList"));
    PlaceScaled(CommentList, 20, 32, 317, 119);
    QStringList sorted = comments;
    sorted.sort(Qt::CaseInsensitive);
    CommentList->addItems(sorted);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    PlaceScaled(ok, 234, 157, 75, 25);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    PlaceScaled(cancel, 52, 157, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Cancel does not clear the current item, so the caller must check the dialog result before using
// this text.
QString TCommentPickerDialog::selectedComment() const
{
    const QListWidgetItem *item = CommentList->currentItem();
    return item ? item->text() : QString();
}

TCommentPickerDialog *CreateCommentPickerDialog(QWidget *owner, const QString &fileName)
{
    QFile file(fileName);
    // A file that exists but cannot be opened ends here too, before any dialog is created.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        orv::Messages().messageDlg(QStringLiteral("File \"") + fileName
                                       + QStringLiteral("\"\r\ndoes not exists, please contact Orvane Support."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return nullptr;
    }
    // Text mode turns CRLF into LF on reading. "b\nA\n" splits into b, A and an empty string,
    // which is dropped below; an empty file gives an empty list. Blank lines inside the file stay.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break that ends the file
    auto *d = new TCommentPickerDialog(owner, lines);
    centreOnScreen(d);
    return d;
}
