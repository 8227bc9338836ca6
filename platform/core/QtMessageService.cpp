/*
 * Turns the program's questions, notices, file choices and wait messages into modal Qt dialogs.
 * The message calls translate their type or flags into an icon, a caption and a button set, and
 * meet in show(), which runs the box and maps the clicked button back to an mr result. The input
 * and file calls go straight to Qt's static dialogs. The wait calls share one progress dialog and
 * a depth counter, so beginWait() and endWait() must come in pairs.
 */
#include "platform/core/QtMessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace orv {

namespace {

// The order matters: show() adds the buttons in this order, and its defaultIndex counts along it.
// With mbAbort, mbRetry and mbIgnore, index 1 is Retry. For mbAll only the place in the table
// counts, since show() makes that button itself.
const std::pair<MsgDlgBtn, QMessageBox::StandardButton> kButtons[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel},
    {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore}, {mbAll, QMessageBox::YesToAll},
    {mbNoToAll, QMessageBox::NoToAll}, {mbYesToAll, QMessageBox::YesToAll},
    {mbHelp, QMessageBox::Help},
};

QString appTitle()
{
    return applicationTitle();
}

QWidget *dialogParent()
{
    // Asked anew for each dialog, so that it belongs to the window in use at that moment; null
    // when no window of the program is active, which gives a dialog without a parent.
    return QApplication::activeWindow();
}

} // namespace

QtMessageService::QtMessageService() = default;

QtMessageService::~QtMessageService()
{
    // Closes a wait that is still open. The pointer is null when the parent window has already
    // destroyed the dialog, and deleting null does nothing.
    delete m_wait.data();
}

int QtMessageService::show(const QString &caption, const QString &text, int icon, MsgDlgButtons buttons,
                           int defaultIndex)
{
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text, QMessageBox::NoButton, dialogParent());
    // Pairs each button with its flag, because a clicked button can only be recognised by its
    // pointer; the "All" button has no standard code to ask for.
    std::vector<std::pair<QAbstractButton *, MsgDlgBtn>> made;
    for (const auto &[flag, standard] : kButtons) {
        if (!(buttons & flag))
            continue;
        // "All" has no standard button of its own; it gets a button with its own text.
        QAbstractButton *b = flag == mbAll ? box.addButton(QObject::tr("All"), QMessageBox::AcceptRole)
                                           : box.addButton(standard);
        made.emplace_back(b, flag);
    }
    // A set with no known flag still gets a button to leave the box by, and answers as OK.
    if (made.empty())
        made.emplace_back(box.addButton(QMessageBox::Ok), mbOK);
    // An index beyond the buttons made is ignored and leaves the choice of default to Qt.
    if (defaultIndex >= 0 && defaultIndex < int(made.size()))
        box.setDefaultButton(qobject_cast<QPushButton *>(made[defaultIndex].first));
    box.exec();
    for (const auto &[b, flag] : made)
        if (box.clickedButton() == b)
            return resultOfButton(flag);
    // Reached when no button of ours was clicked; it counts as Cancel only if the caller offered
    // Cancel.
    return buttons & mbCancel ? mrCancel : mrNone;
}

int QtMessageService::messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption = appTitle();
    switch (type) {
    case MsgDlgType::Warning: icon = QMessageBox::Warning; caption = QObject::tr("Warning"); break;
    case MsgDlgType::Error: icon = QMessageBox::Critical; caption = QObject::tr("Error"); break;
    case MsgDlgType::Information: icon = QMessageBox::Information; caption = QObject::tr("Information"); break;
    case MsgDlgType::Confirmation: icon = QMessageBox::Question; caption = QObject::tr("Confirm"); break;
    case MsgDlgType::Custom: break;
    }
    return show(caption, text, icon, buttons, 0);
}

int QtMessageService::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon is one number held in these four bits, not a set of flags, so the masked value is
    // compared whole.
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    const int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    // Windows orders Yes before No and Abort, Retry, Ignore as the flags list them.
    return show(caption, text, icon, buttonsOfMessageBox(flags), def);
}

void QtMessageService::showMessage(const QString &text)
{
    show(appTitle(), text, QMessageBox::NoIcon, mbOK, 0);
}

void QtMessageService::showException(const QString &text)
{
    show(appTitle(), text, QMessageBox::Critical, mbOK, 0);
}

bool QtMessageService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The caller's value is both the text first offered and the result. It is replaced only on OK,
    // so cancelling keeps it, while an accepted empty text still returns true.
    bool ok = false;
    const QString v = QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString QtMessageService::getOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, filter);
}

QStringList QtMessageService::getOpenFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(dialogParent(), caption, dir, filter);
}

QString QtMessageService::getSaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, dir, filter);
}

QString QtMessageService::getExistingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(dialogParent(), caption, dir);
}

void QtMessageService::beginWait(const QString &text)
{
    // Only the outermost call makes the window; a nested one just changes its text. If the dialog
    // went with its parent meanwhile, nested calls do not make another.
    if (m_waitDepth++ == 0) {
        // Minimum and maximum both 0 show a busy bar, until setWaitProgress() gives a real
        // maximum.
        m_wait = new QProgressDialog(text, QString(), 0, 0, dialogParent());
        m_wait->setWindowTitle(appTitle());
        m_wait->setCancelButton(nullptr);
        m_wait->setMinimumDuration(0);
        m_wait->setWindowModality(Qt::ApplicationModal);
        m_wait->show();
    } else if (m_wait) {
        m_wait->setLabelText(text);
    }
    // The caller is about to work without returning to the event loop, so the window is painted
    // here. Timers and queued calls can run inside this call too.
    QApplication::processEvents();
}

void QtMessageService::setWaitText(const QString &text)
{
    if (m_wait)
        m_wait->setLabelText(text);
    QApplication::processEvents();
}

void QtMessageService::setWaitCaption(const QString &caption)
{
    if (m_wait)
        m_wait->setWindowTitle(caption);
    QApplication::processEvents();
}

void QtMessageService::setWaitProgress(int position, int maximum)
{
    if (m_wait) {
        // The maximum goes first, since the bar ignores a value outside its range: after 10 of 10,
        // a move to 12 of 20 would otherwise be lost.
        m_wait->setMaximum(maximum);
        m_wait->setValue(position);
    }
    QApplication::processEvents();
}

void QtMessageService::endWait()
{
    // An endWait() without a beginWait() leaves the depth at 0. Deleting the dialog also clears
    // m_wait, so later calls that set text or progress find no window.
    if (m_waitDepth > 0 && --m_waitDepth == 0)
        delete m_wait.data();
}

} // namespace orv
