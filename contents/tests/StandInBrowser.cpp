// Stands in for the workstation's web browser in the web mall tests: it writes its
// arguments to the file named by ORV_BROWSER_RECORD, requests the page it was given (as a
// browser showing the shop would) and ends after ORV_BROWSER_MS milliseconds.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (const QString record = qEnvironmentVariable("ORV_BROWSER_RECORD"); !record.isEmpty()) {
        QFile f(record);
        if (f.open(QIODevice::Append))
            f.write((args.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    }
    const QUrl url(args.value(0));
    if (url.isValid() && !url.isRelative()) {
        QNetworkAccessManager net;
        QNetworkReply *reply = net.get(QNetworkRequest(url));
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    QThread::msleep(qEnvironmentVariableIntValue("ORV_BROWSER_MS"));
    return 0;
}
