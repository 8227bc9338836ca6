#pragma once
// The application object. Exceptions must not cross Qt's event loop, so every exception
// that leaves an event handler is caught here and handed to AppException.

#include <QApplication>

class TOrvaneApplication : public QApplication {
    Q_OBJECT
public:
    TOrvaneApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
