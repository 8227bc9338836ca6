/*
 * Makes the program's top-level windows minimize and restore together, through an event filter on
 * the application. When one window's state changes, eventFilter calls minimizeApplication or
 * restoreApplication, which change the others while m_busy is set. Without that flag each of those
 * changes would start another round.
 */
#include "app/main/gOnMessage.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

QList<QWidget *> programWindows()
{
    QList<QWidget *> out;
    // Hidden windows are left out, so that restoring does not touch them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() || w->isMinimized())
            out << w;
    return out;
}

} // namespace

TOnMessageOverride::TOnMessageOverride(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TOnMessageOverride::~TOnMessageOverride()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TOnMessageOverride::minimizeApplication(QWidget *from)
{
    m_window = from;
    m_busy = true;
    for (QWidget *w : programWindows())
        if (!w->isMinimized())
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
    m_busy = false;
}

void TOnMessageOverride::restoreApplication()
{
    m_busy = true;
    for (QWidget *w : programWindows())
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    m_busy = false;
    // The pointer is null when that window has been destroyed meanwhile; then nothing is
    // activated.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
}

bool TOnMessageOverride::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || m_busy || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (!w->isWindow())
        return false;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Old and new state are compared, so maximizing a window triggers nothing.
    const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
    if (w->isMinimized() && !wasMinimized)
        minimizeApplication(w);
    else if (!w->isMinimized() && wasMinimized)
        restoreApplication();
    return false;
}
