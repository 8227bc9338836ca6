// A generic Qt plugin for the install test: loaded into the installed program through
// QT_QPA_GENERIC_PLUGINS, it prints a line for every window the program shows
// ("shown: <objectName> | <title>") on its standard output, and changes nothing else.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWidget>

#include <cstdio>

namespace {

class WindowReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow()) {
                std::printf("shown: %s | %s\n", qPrintable(widget->objectName()), qPrintable(widget->windowTitle()));
                std::fflush(stdout);
            }
        }
        return false;
    }
};

} // namespace

class LoginProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "LoginProbe.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        auto *reporter = new WindowReporter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(reporter);
        return reporter;
    }
};

#include "LoginProbe.moc"
