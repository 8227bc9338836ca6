#include "dialogs/Form_Edit_PhotoComments.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>

using krt::Txt;

namespace {

// The file's text: UTF-8, as it is written here; a list written by an older installation
// in the Windows code page is read in that code page, so that no accented letter is lost.
QString textOf(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252");
    return windows.isValid() ? QString(windows(bytes)) : QString::fromLatin1(bytes);
}

// The comments of the file's text: one per line, lines ended by CR LF (or a bare LF); the
// end of the last line needs no line end.
QStringList commentsOf(const QByteArray &bytes)
{
    QStringList comments = textOf(bytes).split(QLatin1Char('\n'));
    if (!comments.isEmpty() && comments.last().isEmpty())
        comments.removeLast();
    for (QString &comment : comments)
        if (comment.endsWith(QLatin1Char('\r')))
            comment.chop(1);
    return comments;
}

} // namespace

TFrm_Edt_PhotoComments::TFrm_Edt_PhotoComments() : QDialog(nullptr)
{
    setObjectName(Txt("Frm_Edt_PhotoComments"));
    setWindowTitle(Txt("Edit Photo Comments"));
    ResizeScaled(this, 420, 360);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(Txt("ListBox1"));
    Btn_NewComment = krt::MakeButton("Btn_NewComment", "New", "Add New Comment", this);
    Btn_Change = krt::MakeButton("Btn_Change", "Change", "Edit Item", this);
    Btn_Delete = krt::MakeButton("Btn_Delete", "Delete", "Delete Item", this);
    Btn_Done = krt::MakeButton("Btn_Done", "Done", "Exit Dialog", this);
    connect(Btn_NewComment, &QPushButton::clicked, this, [this] { Btn_NewCommentClick(); });
    connect(Btn_Change, &QPushButton::clicked, this, [this] { Btn_ChangeClick(); });
    connect(Btn_Delete, &QPushButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_Done, &QPushButton::clicked, this, [this] { Btn_DoneClick(); });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {Btn_NewComment, Btn_Change, Btn_Delete})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(Btn_Done);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
}

bool TFrm_Edt_PhotoComments::FormShow()
{
    const QString folder = m_alias.GetAliasPath(krt::DataRootAlias());
    const QString found = orv::db::findEntryNoCase(folder.isEmpty() ? Txt(".") : folder, Txt("PhotoComments.txt"));
    m_fileName = found.isEmpty() ? QDir(folder).filePath(Txt("PhotoComments.txt")) : found;
    ListBox1->clear();
    if (found.isEmpty())
        return true;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        orv::Messages().messageDlg(Txt("The photo comments cannot be read from ") + m_fileName + Txt(":\r\n")
                                       + file.errorString(),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        orv::Messages().messageDlg(m_fileName + Txt(" is damaged: it is not a list of comments."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return false;
    }
    for (const QString &comment : commentsOf(bytes))
        addSorted(comment);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    return true;
}

int TFrm_Edt_PhotoComments::addSorted(const QString &comment)
{
    // A sorted list box orders without regard to case; an equal comment goes after those
    // already listed.
    int row = ListBox1->count();
    for (int i = 0; i < ListBox1->count(); ++i)
        if (QString::compare(ListBox1->item(i)->text(), comment, Qt::CaseInsensitive) > 0) {
            row = i;
            break;
        }
    ListBox1->insertItem(row, comment);
    return row;
}

void TFrm_Edt_PhotoComments::Btn_NewCommentClick()
{
    QString comment;
    if (orv::Messages().inputQuery(Txt("Add Photo Comment"), Txt("Comment"), comment))
        ListBox1->setCurrentRow(addSorted(comment));
}

void TFrm_Edt_PhotoComments::Btn_ChangeClick()
{
    QListWidgetItem *selected = ListBox1->currentItem();
    if (!selected)
        return;
    QString comment = selected->text();
    if (orv::Messages().inputQuery(Txt("Edit Photo Comment"), Txt("Comment"), comment))
        selected->setText(comment);
}

void TFrm_Edt_PhotoComments::Btn_DeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    const QString question =
        Txt("Delete Photo Comment : \r\n") + ListBox1->item(row)->text() + Txt("\r\n\r\nAre you sure?");
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    delete ListBox1->takeItem(row);
    ListBox1->setCurrentRow(-1);
}

void TFrm_Edt_PhotoComments::Btn_DoneClick()
{
    // The list is written to a new file beside the old one, which replaces it only when
    // the whole list is written: a failed or interrupted write leaves every user the old
    // list instead of a truncated one.
    QByteArray text;
    for (int i = 0; i < ListBox1->count(); ++i)
        text += ListBox1->item(i)->text().toUtf8() + "\r\n";
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here: a
    // buffered one would be cut short silently when the file is committed.
    QSaveFile file(m_fileName);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text) == text.size()
        && file.commit();
    if (!written) {
        const QString reason =
            file.error() == QFileDevice::NoError ? Txt("Not all of the list could be written.") : file.errorString();
        orv::Messages().messageDlg(Txt("The photo comments cannot be written to ") + m_fileName + Txt(":\r\n") + reason,
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    accept();
}
