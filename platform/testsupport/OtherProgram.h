#pragma once
// Another workstation for the tests of locks between programs: a helper program started
// with arguments, which prints "ready" once it holds what it was asked to hold and then
// waits until its standard input closes or it is killed.

#include "platform/testsupport/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace orv::test {

class OtherProgram {
public:
    OtherProgram(const QString &program, const QStringList &arguments) { m_proc.start(program, arguments); }
    ~OtherProgram() { kill(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Waits for the program to hold what it was asked to hold; anything else it prints
    // first is reported as a test failure.
    bool ready()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kPatientWaitMs) {
            if (m_proc.canReadLine()) {
                const QByteArray line = m_proc.readLine().trimmed();
                if (line == "ready")
                    return true;
                ADD_FAILURE() << line.constData();
                return false;
            }
            if (!m_proc.waitForReadyRead(100) && m_proc.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Waits for the program to end by itself; true when it ended with exit code 0. The
    // program may have ended already while the test ran the event loop, and
    // waitForFinished says false for a program that has ended.
    bool finish(int ms = 30000)
    {
        const bool ended = m_proc.state() == QProcess::NotRunning ? m_proc.error() != QProcess::FailedToStart
                                                                  : m_proc.waitForFinished(ms);
        return ended && m_proc.exitStatus() == QProcess::NormalExit && m_proc.exitCode() == 0;
    }
    // The next line the program prints (trimmed); empty when none comes within `ms`.
    QByteArray readLine(int ms = 1000)
    {
        if (!m_proc.canReadLine())
            m_proc.waitForReadyRead(ms);
        return m_proc.canReadLine() ? m_proc.readLine().trimmed() : QByteArray();
    }
    // Lets a waiting program end normally.
    void release() { m_proc.closeWriteChannel(); }
    // Ends the program the hard way, as a crash or a switched-off workstation would.
    void kill()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }

private:
    QProcess m_proc;
};

} // namespace orv::test
