#pragma once
// Every message box, question, input box, wait window and file dialog of the program goes
// through one service. The program installs the Qt service, which shows real dialogs;
// tests install the recording service, which records what would have been shown and
// answers from a queue, so that nothing blocks.

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace orv {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog, combined as flags.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using MsgDlgButtons = unsigned;

// What a dialog gave back; the numbers are those that stored settings and callers compare.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Flags of the plain message box: one button set, one icon, an optional default button.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

// The buttons that a plain message box with `flags` shows.
MsgDlgButtons buttonsOfMessageBox(unsigned flags);
// The result a dialog gives when `button` is pressed.
int resultOfButton(MsgDlgBtn button);

class MessageService {
public:
    virtual ~MessageService();

    // A message dialog with an icon of `type` and `buttons`; returns a ModalResult.
    virtual int messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                           int helpContext = 0) = 0;
    // A plain message box with a caption; returns a ModalResult.
    virtual int messageBox(const QString &text, const QString &caption, unsigned flags) = 0;
    // A message with only an OK button and the program's title.
    virtual void showMessage(const QString &text) = 0;
    // The application's exception box.
    virtual void showException(const QString &text) = 0;

    // Asks for a text; returns false when cancelled (then `value` is unchanged).
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // Asks for a text; returns `def` when cancelled.
    QString inputBox(const QString &caption, const QString &prompt, const QString &def);

    // File dialogs; an empty result (or list) means cancelled. `filter` is in Qt's form.
    virtual QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString getExistingDirectory(const QString &caption, const QString &dir) = 0;

    // The wait window of long operations: shown by beginWait, updated, hidden by endWait.
    // Until a progress is set it shows that it is busy; a maximum of 0 goes back to that.
    virtual void beginWait(const QString &text) = 0;
    virtual void setWaitText(const QString &text) = 0;
    virtual void setWaitCaption(const QString &caption) = 0;
    virtual void setWaitProgress(int position, int maximum) = 0;
    virtual void endWait() = 0;
};

// The service in use; a Qt service until another is installed.
MessageService &Messages();

// While one lives on a worker thread, what that thread asks of Messages() is asked on the
// program's own thread, which must be running its events meanwhile; the worker waits.
class AskOnProgramThread {
public:
    AskOnProgramThread();
    ~AskOnProgramThread();
    AskOnProgramThread(const AskOnProgramThread &) = delete;
    AskOnProgramThread &operator=(const AskOnProgramThread &) = delete;
};

// The plain one-button messages and the yes/no question, without help topics.
void InformUser(const QString &text);
void WarnUser(const QString &text);
void ShowErrorMessage(const QString &text);
bool AskYesNo(const QString &text);
// Installs `service` and returns the one it replaces.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service);

// The program's title, the caption of its message boxes; the application's name until
// one is set. It is kept apart from Qt's application display name, which the platform
// would append to every window title.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// What the recording service saw.
struct ShownMessage {
    enum Kind { Dialog, Box, Message, ExceptionBox, Input, OpenFile, OpenFiles, SaveFile, Directory, Wait };
    Kind kind = Dialog;
    QString caption;
    QString text;
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = 0;
    unsigned flags = 0;
    int helpContext = 0;
    int result = mrNone;
};

// Records every call; answers questions from queues filled by the test. Without a queued
// answer a dialog takes its first affirmative button (OK, Yes, Abort, Retry, Ignore, All,
// Yes to all, then No, No to all, Cancel); an input and a file dialog are cancelled.
class RecordingMessageService : public MessageService {
public:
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

    void pushAnswer(int modalResult) { m_answers.push_back(modalResult); }
    void pushInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void pushFileName(QString path) { m_files.push_back(std::move(path)); }

    const std::vector<ShownMessage> &shown() const { return m_shown; }
    // Texts of the dialogs, boxes, messages and exception boxes, in order.
    QStringList texts() const;
    void clear() { m_shown.clear(); }
    bool waitVisible() const { return m_waitDepth > 0; }
    // The wait window's state as last set (kept after it is hidden).
    const QString &waitCaption() const { return m_waitCaption; }
    const QString &waitText() const { return m_waitText; }
    int waitPosition() const { return m_waitPosition; }
    int waitMaximum() const { return m_waitMaximum; }

private:
    int answerFor(MsgDlgButtons buttons);
    QString nextFile();

    std::vector<ShownMessage> m_shown;
    std::deque<int> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
    int m_waitDepth = 0;
    QString m_waitCaption;
    QString m_waitText;
    int m_waitPosition = 0;
    int m_waitMaximum = 0;
};

// Installs a recording service for its lifetime and puts the previous one back after.
class ScopedMessageRecorder {
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder();
    ScopedMessageRecorder(const ScopedMessageRecorder &) = delete;
    ScopedMessageRecorder &operator=(const ScopedMessageRecorder &) = delete;

    RecordingMessageService *operator->() const { return m_recorder; }
    RecordingMessageService &operator*() const { return *m_recorder; }

private:
    RecordingMessageService *m_recorder;
    std::unique_ptr<MessageService> m_previous;
};

} // namespace orv
