/*
 * Holds the one current MessageService and hands it out through Messages(), creating the Qt
 * service when none is installed. On a worker thread that holds an AskOnProgramThread, Messages()
 * returns a forwarder instead, which queues each call to the program's thread and blocks until the
 * answer is back. The recording service stores dialogs as ShownMessage entries and takes its
 * answers from queues, so a test fills those before the tested code asks. The helpers at the end
 * all go through messageDlg().
 */
#include "platform/core/MessageService.h"

#include "platform/core/QtMessageService.h"

#include <QCoreApplication>
#include <QThread>

#include <type_traits>

namespace orv {

namespace {
// Built on the first call, so it can be used during static initialisation too. It starts out null,
// and Messages() fills it on demand.
std::unique_ptr<MessageService> &current()
{
    static std::unique_ptr<MessageService> service;
    return service;
}
QString &title()
{
    static QString text;
    return text;
}
} // namespace

void setApplicationTitle(const QString &text)
{
    title() = text;
}

QString applicationTitle()
{
    // An empty title counts as not set, so setting an empty one brings the application's name
    // back.
    return title().isEmpty() ? QCoreApplication::applicationName() : title();
}

MessageService::~MessageService() = default;

QString MessageService::inputBox(const QString &caption, const QString &prompt, const QString &def)
{
    // Works on a copy, so a cancelled question returns `def` whatever inputQuery() did to the
    // copy.
    QString value = def;
    return inputQuery(caption, prompt, value) ? value : def;
}

namespace {

// Asks `question` on the program's own thread and waits for its answer.
template <class Question>
auto ask(Question &&question)
{
    using Answer = decltype(question());
    // A void question has no answer to store and needs its own branch; the other needs an Answer
    // that can be default-constructed and assigned. The lambdas may capture by reference because
    // the blocking connection holds the caller, and so its locals, until they have run. On the
    // program's own thread this would deadlock, which is why Messages() compares threads first.
    if constexpr (std::is_void_v<Answer>) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { question(); }, Qt::BlockingQueuedConnection);
    } else {
        Answer answer{};
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answer = question(); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }
}

// What a worker thread asks of the service, asked on the program's own thread (which owns
// every window and the service's state); the worker waits for the answer.
class OnProgramThread final : public MessageService {
public:
    // In each override the inner Messages() runs on the program's thread, where the thread test
    // fails, so it yields the current service and not this forwarder again.
    int messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int helpContext) override
    {
        return ask([&] { return Messages().messageDlg(text, type, buttons, helpContext); });
    }
    int messageBox(const QString &text, const QString &caption, unsigned flags) override
    {
        return ask([&] { return Messages().messageBox(text, caption, flags); });
    }
    void showMessage(const QString &text) override
    {
        ask([&] { Messages().showMessage(text); });
    }
    void showException(const QString &text) override
    {
        ask([&] { Messages().showException(text); });
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        // `value` is the worker's variable, written from the program's thread while the worker is
        // blocked.
        return ask([&] { return Messages().inputQuery(caption, prompt, value); });
    }
    QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return ask([&] { return Messages().getOpenFileName(caption, dir, filter); });
    }
    QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) override
    {
        return ask([&] { return Messages().getOpenFileNames(caption, dir, filter); });
    }
    QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        return ask([&] { return Messages().getSaveFileName(caption, dir, filter); });
    }
    QString getExistingDirectory(const QString &caption, const QString &dir) override
    {
        return ask([&] { return Messages().getExistingDirectory(caption, dir); });
    }
    void beginWait(const QString &text) override
    {
        ask([&] { Messages().beginWait(text); });
    }
    void setWaitText(const QString &text) override
    {
        ask([&] { Messages().setWaitText(text); });
    }
    void setWaitCaption(const QString &caption) override
    {
        ask([&] { Messages().setWaitCaption(caption); });
    }
    void setWaitProgress(int position, int maximum) override
    {
        ask([&] { Messages().setWaitProgress(position, maximum); });
    }
    void endWait() override
    {
        ask([&] { Messages().endWait(); });
    }

};

// A count and not a flag, so that AskOnProgramThread objects can nest: the end of an inner one
// takes it from 2 to 1 and forwarding goes on. Being per thread, it must be lowered where it was
// raised, so such an object has to be destroyed on the thread that made it.
thread_local int t_askingProgramThread = 0;

} // namespace

AskOnProgramThread::AskOnProgramThread()
{
    ++t_askingProgramThread;
}

AskOnProgramThread::~AskOnProgramThread()
{
    --t_askingProgramThread;
}

MessageService &Messages()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no thread to forward to, so the call falls through to
    // the current service.
    if (t_askingProgramThread > 0 && app && QThread::currentThread() != app->thread()) {
        static OnProgramThread forwarded;
        return forwarded;
    }
    auto &s = current();
    if (!s)
        s = std::make_unique<QtMessageService>();
    return *s;
}

// A null `service` makes the next Messages() create a Qt service. References obtained earlier from
// Messages() refer to the returned object and dangle once the caller drops it.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service)
{
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

MsgDlgButtons buttonsOfMessageBox(unsigned flags)
{
    // The low four bits choose the button set; icon and default button lie above them. For example
    // 0x124 (MB_YESNO, MB_ICONQUESTION, MB_DEFBUTTON2) leaves 0x4, hence Yes and No.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return mbOK | mbCancel;
    case MB_ABORTRETRYIGNORE: return mbAbort | mbRetry | mbIgnore;
    case MB_YESNOCANCEL: return mbYes | mbNo | mbCancel;
    case MB_YESNO: return mbYes | mbNo;
    case MB_RETRYCANCEL: return mbRetry | mbCancel;
    default: return mbOK;
    }
}

// Buttons and results are numbered differently (mbCancel is 8, mrCancel is 2), so a cast would not
// do. Expects a single button; a combination matches no case and gives mrNone.
int resultOfButton(MsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
    }
    return mrNone;
}

// ---- recording service ----

int RecordingMessageService::answerFor(MsgDlgButtons buttons)
{
    // A queued answer is returned as it is, without a check that the dialog has such a button.
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // The order of this list decides, not that of the bits: mbNo | mbCancel gives mrNo. When no
    // listed button is present, as with 0 or mbHelp alone, the result is mrOk.
    for (MsgDlgBtn b : {mbOK, mbYes, mbAbort, mbRetry, mbIgnore, mbAll, mbYesToAll, mbNo, mbNoToAll, mbCancel})
        if (buttons & b)
            return resultOfButton(b);
    return mrOk;
}

int RecordingMessageService::messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons,
                                        int helpContext)
{
    ShownMessage m;
    m.kind = ShownMessage::Dialog;
    m.text = text;
    m.type = type;
    m.buttons = buttons;
    m.helpContext = helpContext;
    m.result = answerFor(buttons);
    m_shown.push_back(m);
    return m.result;
}

int RecordingMessageService::messageBox(const QString &text, const QString &caption, unsigned flags)
{
    ShownMessage m;
    m.kind = ShownMessage::Box;
    m.text = text;
    m.caption = caption;
    m.flags = flags;
    m.buttons = buttonsOfMessageBox(flags);
    m.result = answerFor(m.buttons);
    m_shown.push_back(m);
    return m.result;
}

// Like showException(), takes nothing from the answer queue, so answers pushed for later questions
// stay in line.
void RecordingMessageService::showMessage(const QString &text)
{
    ShownMessage m;
    m.kind = ShownMessage::Message;
    m.text = text;
    m.buttons = mbOK;
    m.result = mrOk;
    m_shown.push_back(m);
}

void RecordingMessageService::showException(const QString &text)
{
    ShownMessage m;
    m.kind = ShownMessage::ExceptionBox;
    m.type = MsgDlgType::Error;
    m.text = text;
    m.buttons = mbOK;
    m.result = mrOk;
    m_shown.push_back(m);
}

bool RecordingMessageService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    ShownMessage m;
    m.kind = ShownMessage::Input;
    m.caption = caption;
    m.text = prompt;
    // An empty queue and a queued nullopt both cancel, but the nullopt is used up, so a test can
    // cancel one input and answer the next.
    std::optional<QString> answer;
    if (!m_inputs.empty()) {
        answer = m_inputs.front();
        m_inputs.pop_front();
    }
    m.result = answer ? mrOk : mrCancel;
    m_shown.push_back(m);
    if (answer)
        value = *answer;
    return answer.has_value();
}

QString RecordingMessageService::nextFile()
{
    if (m_files.empty())
        return QString();
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString RecordingMessageService::getOpenFileName(const QString &caption, const QString &dir, const QString &)
{
    // The folder goes into the entry's text, and its result stays mrNone even when a file name is
    // returned.
    m_shown.push_back(ShownMessage{ShownMessage::OpenFile, caption, dir});
    return nextFile();
}

QStringList RecordingMessageService::getOpenFileNames(const QString &caption, const QString &dir, const QString &)
{
    m_shown.push_back(ShownMessage{ShownMessage::OpenFiles, caption, dir});
    const QString f = nextFile();
    // One queued entry stands for the whole selection, its paths separated by line feeds. The
    // empty case is handled apart because splitting an empty string would give a list of one empty
    // name.
    return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
}

QString RecordingMessageService::getSaveFileName(const QString &caption, const QString &dir, const QString &)
{
    m_shown.push_back(ShownMessage{ShownMessage::SaveFile, caption, dir});
    return nextFile();
}

QString RecordingMessageService::getExistingDirectory(const QString &caption, const QString &dir)
{
    m_shown.push_back(ShownMessage{ShownMessage::Directory, caption, dir});
    return nextFile();
}

void RecordingMessageService::beginWait(const QString &text)
{
    // Waits nest, and only the outermost one resets caption and progress; an inner one replaces
    // just the text.
    if (m_waitDepth++ == 0) {
        m_waitCaption.clear();
        m_waitPosition = m_waitMaximum = 0;
    }
    m_waitText = text;
    m_shown.push_back(ShownMessage{ShownMessage::Wait, QString(), text});
}

void RecordingMessageService::setWaitText(const QString &text)
{
    m_waitText = text;
    m_shown.push_back(ShownMessage{ShownMessage::Wait, QString(), text});
}

void RecordingMessageService::setWaitCaption(const QString &caption)
{
    m_waitCaption = caption;
}

void RecordingMessageService::setWaitProgress(int position, int maximum)
{
    m_waitPosition = position;
    m_waitMaximum = maximum;
}

void RecordingMessageService::endWait()
{
    // A surplus endWait() is ignored, so the depth stays at 0 and the next beginWait() still
    // counts as the outermost.
    if (m_waitDepth > 0)
        --m_waitDepth;
}

QStringList RecordingMessageService::texts() const
{
    QStringList out;
    for (const ShownMessage &m : m_shown)
        if (m.kind == ShownMessage::Dialog || m.kind == ShownMessage::Box || m.kind == ShownMessage::Message
            || m.kind == ShownMessage::ExceptionBox)
            out << m.text;
    return out;
}

ScopedMessageRecorder::ScopedMessageRecorder()
{
    auto recorder = std::make_unique<RecordingMessageService>();
    // Taken before the move; the installed service owns the recorder from then on.
    m_recorder = recorder.get();
    m_previous = setMessageService(std::move(recorder));
}

ScopedMessageRecorder::~ScopedMessageRecorder()
{
    // The recorder returned here is destroyed at once, so references into it end with this scope.
    // Nested recorders must end in reverse order for the right service to come back.
    setMessageService(std::move(m_previous));
}

void InformUser(const QString &text)
{
    Messages().messageDlg(text, MsgDlgType::Information, mbOK, 0);
}

void WarnUser(const QString &text)
{
    Messages().messageDlg(text, MsgDlgType::Warning, mbOK, 0);
}

void ShowErrorMessage(const QString &text)
{
    Messages().messageDlg(text, MsgDlgType::Error, mbOK, 0);
}

bool AskYesNo(const QString &text)
{
    // Every result other than mrYes, mrCancel and mrNone included, counts as no.
    return Messages().messageDlg(text, MsgDlgType::Confirmation, mbYes | mbNo, 0) == mrYes;
}

} // namespace orv
