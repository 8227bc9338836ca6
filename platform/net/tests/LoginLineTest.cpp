// The receiving side of the login line: lines end at LF, the byte before it is dropped,
// the rest waits for the next line, and a reply longer than the buffer stops the reception.

#include "platform/net/LoginLine.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using orv::net::LineFramer;
using orv::net::LoginLineConnection;

namespace {

struct FramingCase {
    const char *name;
    QList<QByteArray> chunks;
    QList<QByteArray> lines;
    QByteArray leftOver; // fed last, must complete as one more line
};

TEST(LineFramerTest, SplitsLinesAsTheyArrive)
{
    const FramingCase cases[] = {
        {"one line", {"OK LOGINPOPT a~b\r\n"}, {"OK LOGINPOPT a~b"}, {}},
        {"two lines in one chunk", {"ERROR x\r\nOK y\r\n"}, {"ERROR x", "OK y"}, {}},
        {"a line split over chunks", {"OK LOG", "INPOPT\r", "\n"}, {"OK LOGINPOPT"}, {}},
        {"bare LF loses its last character", {"OK ab\n"}, {"OK a"}, {}},
        {"an empty line", {"\r\n"}, {""}, {}},
        {"bytes after the LF wait", {"A\r\nB"}, {"A"}, "\r\n"},
    };
    for (const FramingCase &c : cases) {
        SCOPED_TRACE(c.name);
        LineFramer framer;
        QList<QByteArray> got;
        for (const QByteArray &chunk : c.chunks)
            got += framer.feed(chunk);
        EXPECT_EQ(got, c.lines);
        if (!c.leftOver.isEmpty()) {
            EXPECT_EQ(framer.feed(c.leftOver), QList<QByteArray>{"B"});
        }
        EXPECT_FALSE(framer.overflowed());
    }
}

TEST(LineFramerTest, ALineThatFillsTheBufferOverflowsAndStopsReception)
{
    LineFramer framer;
    // 1021 characters, CR and LF: 1023 bytes, the most that fits.
    const QByteArray fits = QByteArray(1021, 'x') + "\r\n";
    EXPECT_EQ(framer.feed(fits).size(), 1);
    EXPECT_FALSE(framer.overflowed());
    EXPECT_TRUE(framer.feed(QByteArray(1022, 'y') + "\r\n").isEmpty());
    EXPECT_TRUE(framer.overflowed());
    EXPECT_TRUE(framer.feed("OK LOGINPOPT\r\n").isEmpty());
}

// A real connection on loopback: the request goes out with CR LF, the reply comes back
// as a line, and an overlong reply is reported.
TEST(LoginLineConnectionTest, SendsALineAndReportsTheReplyOrAnOverlongOne)
{
    for (const bool overlong : {false, true}) {
        SCOPED_TRACE(overlong);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket *s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
                received += s->readAll();
                if (received.endsWith("\r\n")) {
                    s->write(overlong ? QByteArray(2000, 'z') + "\r\n" : QByteArray("OK LOGINPOPT u~p\r\n"));
                    s->flush();
                }
            });
        });
        LoginLineConnection line;
        QList<QByteArray> lines;
        bool tooLong = false;
        QObject::connect(&line, &LoginLineConnection::lineReceived, [&](const QByteArray &l) { lines << l; });
        QObject::connect(&line, &LoginLineConnection::replyTooLong, [&] { tooLong = true; });
        line.connectTo(QStringLiteral("127.0.0.1"), server.serverPort());
        QElapsedTimer t;
        t.start();
        while (!line.isConnected() && t.elapsed() < orv::test::kPatientWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        line.sendLine("LOGINPOPT a~b~c");
        while (lines.isEmpty() && !tooLong && t.elapsed() < orv::test::kPatientWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(received, QByteArray("LOGINPOPT a~b~c\r\n"));
        if (overlong) {
            EXPECT_TRUE(tooLong);
            EXPECT_TRUE(lines.isEmpty());
        } else {
            EXPECT_EQ(lines, QList<QByteArray>{"OK LOGINPOPT u~p"});
        }
    }
}

} // namespace
