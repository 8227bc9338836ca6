/*
 * Implements MessageService so that the message calls share the private show(), while the wait
 * calls keep one progress window between them through the two members at the end.
 */
#pragma once
// The message service that shows real Qt dialogs.

#include "platform/core/MessageService.h"

#include <QPointer>

class QProgressDialog;

namespace orv {

class QtMessageService : public MessageService {
public:
    QtMessageService();
    ~QtMessageService() override;

    int messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int helpContext) override;
    int messageBox(const QString &text, const QString &caption, unsigned flags) override;
    void showMessage(const QString &text) override;
    void showException(const QString &text) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString getExistingDirectory(const QString &caption, const QString &dir) override;
    void beginWait(const QString &text) override;
    void setWaitText(const QString &text) override;
    void setWaitCaption(const QString &caption) override;
    void setWaitProgress(int position, int maximum) override;
    void endWait() override;

private:
    // Runs one message box and returns the mr result of the clicked button; defaultIndex counts
    // from 0 over the buttons actually made.
    int show(const QString &caption, const QString &text, int icon, MsgDlgButtons buttons, int defaultIndex);

    // Becomes null by itself when Qt destroys the dialog with its parent window.
    QPointer<QProgressDialog> m_wait;
    // Number of beginWait() calls not yet ended; the window is deleted when it returns to 0.
    int m_waitDepth = 0;
};

} // namespace orv
