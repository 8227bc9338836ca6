#pragma once
// The program minimizes and restores as one window: minimizing any of its top-level
// windows minimizes all of them, and restoring one restores them all and activates the
// window that was minimized.
#include <QObject>
#include <QPointer>

class QWidget;

class TOnMessageOverride : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application.
    explicit TOnMessageOverride(QObject *parent = nullptr);
    ~TOnMessageOverride() override;

    // Minimizes, or restores and activates, all of the program's windows.
    void minimizeApplication(QWidget *from);
    void restoreApplication();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window; // the window minimized last
    bool m_busy = false;        // the filter's own state changes are not seen again
};
