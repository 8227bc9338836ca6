// orv_scanner: SANE and its drivers in a process of their own, for Scanner (Scanner.h).
// It reads messages (ScanProtocol.h) on its standard input and answers on its standard
// output; what the drivers print goes to standard error. When its input ends it lets the
// device go and ends, and two seconds later it ends anyway: a driver stuck in a lock never
// keeps it, or the device, for longer.

#include "platform/scan/SaneDevice.h"
#include "platform/scan/ScanProtocol.h"

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace orv::scan;
namespace p = orv::scan::protocol;

namespace {

constexpr auto kEndBound = std::chrono::seconds(2);

class ScannerProgram {
public:
    explicit ScannerProgram(int answers) : m_answers(answers) {}

    int run()
    {
        std::thread(&ScannerProgram::readRequests, this).detach();
        try {
            m_sane = std::make_unique<SaneLibrary>();
        } catch (const EScanError &e) {
            m_startError = e.message();
        }
        while (std::optional<p::Message> request = next())
            answer(*request);
        // Cancels still under way finish before the device is let go.
        for (std::thread &t : takeCancels())
            t.join();
        m_current = nullptr;
        m_session.reset();
        m_sane.reset();
        return 0;
    }

private:
    // The next request; nothing once the input has ended.
    std::optional<p::Message> next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_ended || !m_requests.empty(); });
        if (m_ended)
            return std::nullopt;
        p::Message request = std::move(m_requests.front());
        m_requests.pop_front();
        return request;
    }

    std::vector<std::thread> takeCancels()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_cancels);
    }

    // On a thread of its own, so that Cancel reaches a scan while it runs.
    void readRequests()
    {
        QByteArray buffer;
        std::vector<char> chunk(64 * 1024);
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            buffer.append(chunk.data(), n);
            std::vector<p::Message> messages;
            try {
                messages = p::takeMessages(buffer);
            } catch (const EScanError &) {
                break; // damaged input: end as when it ends
            }
            for (p::Message &m : messages) {
                if (m.kind == p::Cancel) {
                    cancel();
                    continue;
                }
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(std::move(m));
                m_wake.notify_one();
            }
        }
        cancel();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            m_wake.notify_one();
        }
        std::this_thread::sleep_for(kEndBound);
        ::_exit(0);
    }

    // sane_cancel runs on a thread of its own: a driver can hang in it.
    void cancel()
    {
        ScanSession *session = m_current;
        if (!session || session->cancelled())
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancels.emplace_back([session] { session->cancel(); });
    }

    void send(int kind, const QVariantList &values = {})
    {
        const QByteArray bytes = p::encode({kind, values});
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(m_answers, bytes.constData() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1); // the screen is gone
            at += n;
        }
    }

    ScanSession &session()
    {
        if (!m_session)
            throw EScanError(QStringLiteral("No scanner is open."));
        return *m_session;
    }

    void answer(const p::Message &request)
    {
        try {
            if (!m_sane)
                throw EScanError(m_startError);
            const QString option = request.values.value(0).toString();
            switch (request.kind) {
            case p::Devices: {
                QStringList flat;
                for (const ScanDevice &d : m_sane->devices())
                    flat << d.name << d.vendor << d.model << d.type;
                send(p::Done, {flat});
                break;
            }
            case p::Open:
                if (m_session)
                    throw EScanError(QStringLiteral("A scanner is open already."));
                m_session = m_sane->open(option);
                m_current = m_session.get();
                send(p::Done);
                break;
            case p::Apply:
                session().apply(p::settingsFrom(request.values));
                send(p::Done);
                break;
            case p::Choices:
                send(p::Done, {session().choices(option)});
                break;
            case p::Value:
                send(p::Done, {session().value(option)});
                break;
            case p::SetValue: {
                const QString text = request.values.value(1).toString();
                bool number = false;
                const double v = text.toDouble(&number);
                send(p::Done, {session().setValue(option, text) || (number && session().setValue(option, v))});
                break;
            }
            case p::FeedsDocuments:
                send(p::Done, {session().feedsDocuments()});
                break;
            case p::Acquire:
                acquire();
                break;
            default:
                throw EScanError(QStringLiteral("The scanner program was asked something it does not know."));
            }
        } catch (const EScanError &e) {
            send(p::Failed, {e.message()});
            if (m_session)
                m_session->endScan();
        }
    }

    void acquire()
    {
        QImage picture;
        int sent = -1;
        const ScanResult result = session().acquire(picture, [&](int percent) {
            if (percent != sent)
                send(p::Progress, {sent = percent});
        });
        if (result == ScanResult::Acquired)
            send(p::Picture, p::pictureValues(picture));
        else
            send(result == ScanResult::Cancelled ? p::Cancelled : p::NoDocuments);
        session().endScan();
    }

    const int m_answers;
    std::unique_ptr<SaneLibrary> m_sane;
    QString m_startError;
    std::unique_ptr<ScanSession> m_session;
    std::atomic<ScanSession *> m_current{nullptr};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<p::Message> m_requests;
    std::vector<std::thread> m_cancels;
    bool m_ended = false;
};

} // namespace

int main()
{
    // Answers go to a descriptor of their own, so that nothing a driver prints can mix
    // with them.
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    ScannerProgram program(answers);
    return program.run();
}
