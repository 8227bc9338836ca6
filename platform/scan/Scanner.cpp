/*
 * Carries out each scanner call as a blocking exchange with a child process, while a local event
 * loop keeps the calling thread's events running. The calls go through askDone, or straight to ask
 * for a scan; ask starts the program at first use, sends the request and loops until an answer, a
 * failure or a time limit. Two states outlast a call: m_broken, set by fail, makes later requests
 * throw the same message, and m_cancelled, set while waiting, makes later calls return empty. A
 * device must be opened before its options are used or a scan is asked for.
 */
#include "platform/scan/Scanner.h"

#include "platform/scan/ScanProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>

namespace orv::scan {

namespace {

namespace p = protocol;

// Opening a driver, listing network scanners or warming a lamp up takes a while; a program
// silent for two minutes is stuck.
constexpr int kSilentMs = 120000;
// How long a device may take to stop after Cancel.
constexpr int kCancelMs = 10000;
// How long the program may take to start, and to end once it has been told to (it ends
// itself two seconds after that even when a driver does not let go).
constexpr int kStartMs = 10000;
constexpr int kEndMs = 4000;

// One path for all Scanner objects. It is read when a program is started, so a change does not
// touch those already running.
QString &programPath()
{
    static QString path;
    return path;
}

} // namespace

QString ScanDevice::label() const
{
    // Without vendor and model the join gives a single space, which trimming empties, so the name
    // stands alone. "A", "B" and "x" give "A B (x)".
    const QString maker = QStringList{vendor, model}.join(QLatin1Char(' ')).trimmed();
    return maker.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(maker, name);
}

struct Scanner::Answer {
    int kind = 0;
    QVariantList values;
};

Scanner::Scanner() : m_silentMs(kSilentMs), m_cancelMs(kCancelMs) {}

Scanner::~Scanner()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // The end of its input tells the program to let the device go and end.
    m_process->closeWriteChannel();
    // Each wait is bounded by kEndMs, so destruction can block for about eight seconds at worst.
    if (!m_process->waitForFinished(kEndMs)) {
        m_process->kill();
        m_process->waitForFinished(kEndMs);
    }
}

void Scanner::setProgram(const QString &path)
{
    programPath() = path;
}

QString Scanner::program()
{
    if (!programPath().isEmpty())
        return programPath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orv_scanner"));
}

void Scanner::setTimeouts(int silentMs, int cancelMs)
{
    m_silentMs = silentMs;
    m_cancelMs = cancelMs;
}

void Scanner::fail(const QString &message)
{
    // The program is killed because the exchange can no longer be relied on to be in step: a late
    // answer could be taken for that of the next request. m_process stays set and m_broken stops
    // ask before it sends anything, so this object never starts a second program.
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(kEndMs);
    }
    m_broken = message;
    throw EScanError(message);
}

void Scanner::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program());
    // What the drivers report goes where the program's own reports go.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start();
    if (!m_process->waitForStarted(kStartMs))
        fail(QStringLiteral("The scanner program %1 cannot be started: %2.").arg(program(), m_process->errorString()));
}

void Scanner::send(int kind, const QVariantList &values)
{
    const QByteArray bytes = p::encode({kind, values});
    // The write only queues the bytes; they go out while the event loop in ask runs.
    if (m_process->write(bytes) != bytes.size())
        fail(QStringLiteral("The scanner program stopped unexpectedly."));
}

Scanner::Answer Scanner::ask(int kind, const QVariantList &values)
{
    if (!m_broken.isEmpty())
        throw EScanError(m_broken);
    if (!m_process)
        start();
    send(kind, values);

    QEventLoop loop;
    QTimer tick;
    // The tick wakes the loop even when nothing arrives, so that cancelRequested and the time
    // limits are still checked. It also covers a signal that comes before exec, when quit has no
    // effect.
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    tick.start();
    QElapsedTimer silent, sinceCancel;
    silent.start();
    for (;;) {
        const QByteArray arrived = m_process->readAllStandardOutput();
        if (!arrived.isEmpty()) {
            // Any bytes restart the clock, even part of a message, so a large picture arriving in
            // pieces does not count as silence.
            silent.restart();
            m_received += arrived;
        }
        std::vector<p::Message> messages;
        try {
            messages = p::takeMessages(m_received);
        } catch (const EScanError &e) {
            fail(e.message());
        }
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const p::Message &m = messages[i];
            if (m.kind == p::Progress) {
                if (m_hooks.progress && !m_cancelled)
                    m_hooks.progress(std::clamp(m.values.value(0).toInt(), 0, 100));
                continue;
            }
            // Only one request is open at a time, so its answer must be the last message taken:
            // Progress then Done passes, Done then Progress does not.
            if (i + 1 != messages.size())
                fail(p::kDamagedAnswer);
            // After Cancel a failure is only the device stopping.
            if (m.kind == p::Failed && !m_cancelled)
                throw EScanError(m.values.value(0).toString());
            return {m.kind, m.values};
        }
        // Checked after the reading above, so an answer sent just before the program ended still
        // counts.
        if (m_process->state() == QProcess::NotRunning)
            fail(QStringLiteral("The scanner program stopped unexpectedly."));
        // The flag is never reset, so Cancel is sent at most once in this object's life.
        if (!m_cancelled && m_hooks.cancelRequested && m_hooks.cancelRequested()) {
            m_cancelled = true;
            send(p::Cancel);
            sinceCancel.start();
        }
        // sinceCancel becomes valid only when started. From then on the limit runs from the Cancel
        // itself, and a program that keeps sending Progress does not extend it.
        if (sinceCancel.isValid() ? sinceCancel.elapsed() > m_cancelMs : silent.elapsed() > m_silentMs)
            fail(kScannerSilentMessage);
        loop.exec();
    }
}

QVariantList Scanner::askDone(int kind, const QVariantList &values)
{
    Answer answer = ask(kind, values);
    // Comes before the check of the kind, because after Cancel ask returns a Failed answer instead
    // of throwing it.
    if (m_cancelled)
        return {};
    if (answer.kind != p::Done)
        fail(p::kDamagedAnswer);
    return answer.values;
}

std::vector<ScanDevice> Scanner::devices()
{
    std::vector<ScanDevice> found;
    if (m_cancelled)
        return found;
    const QStringList flat = askDone(p::Devices).value(0).toStringList();
    if (m_cancelled)
        return found;
    // Each device takes four strings: 8 make two devices, while 7 are refused before the loop
    // could index past the end.
    if (flat.size() % 4 != 0)
        fail(p::kDamagedAnswer);
    for (qsizetype i = 0; i < flat.size(); i += 4)
        found.push_back({flat[i], flat[i + 1], flat[i + 2], flat[i + 3]});
    return found;
}

void Scanner::open(const QString &name)
{
    if (!m_cancelled)
        askDone(p::Open, {name});
}

void Scanner::apply(const ScanSettings &settings)
{
    if (!m_cancelled)
        askDone(p::Apply, p::settingsValues(settings));
}

QStringList Scanner::choices(const QString &option)
{
    return m_cancelled ? QStringList() : askDone(p::Choices, {option}).value(0).toStringList();
}

QString Scanner::value(const QString &option)
{
    return m_cancelled ? QString() : askDone(p::Value, {option}).value(0).toString();
}

bool Scanner::setValue(const QString &option, const QString &text)
{
    return !m_cancelled && askDone(p::SetValue, {option, text}).value(0).toBool();
}

bool Scanner::feedsDocuments()
{
    return !m_cancelled && askDone(p::FeedsDocuments).value(0).toBool();
}

ScanResult Scanner::acquire(QImage &picture)
{
    // Cleared first, so that a cancel, an empty feeder or a failed request leaves no earlier
    // picture behind.
    picture = QImage();
    if (m_cancelled)
        return ScanResult::Cancelled;
    // Uses ask rather than askDone, since a scan has three valid answers and none of them is Done.
    const Answer answer = ask(p::Acquire);
    // A picture that arrives after Cancel is not kept: the user has asked to stop.
    if (answer.kind == p::Cancelled || m_cancelled)
        return ScanResult::Cancelled;
    if (answer.kind == p::NoDocuments)
        return ScanResult::NoDocuments;
    if (answer.kind != p::Picture)
        fail(p::kDamagedAnswer);
    picture = p::pictureFrom(answer.values);
    if (picture.isNull())
        fail(p::kDamagedAnswer);
    if (m_hooks.progress)
        m_hooks.progress(100);
    return ScanResult::Acquired;
}

} // namespace orv::scan
