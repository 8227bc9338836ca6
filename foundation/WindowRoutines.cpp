#include "foundation/WindowRoutines.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The program's own cursor: one override level of the application that these routines
// alone put up and take down.
Qt::CursorShape g_cursor = Qt::ArrowCursor;
bool g_overridden = false;

void applyCursor(Qt::CursorShape shape)
{
    g_cursor = shape;
    if (shape == Qt::ArrowCursor) {
        if (g_overridden)
            QApplication::restoreOverrideCursor();
        g_overridden = false;
    } else if (g_overridden) {
        QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
        g_overridden = true;
    }
}

// Ignores the close requests that come from the window system.
class SystemCloseFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Qt::CursorShape SetBusyCursor()
{
    const Qt::CursorShape previous = g_cursor;
    applyCursor(Qt::WaitCursor);
    return previous;
}

void RestoreCursor(Qt::CursorShape cursor)
{
    applyCursor(cursor);
}

Qt::CursorShape ScreenCursor()
{
    return g_cursor;
}

void SafeFocus(bool selectAll, QWidget *control)
{
    if (!control || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
        return;
    control->setFocus();
    if (!selectAll)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->selectAll();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(control))
        s->selectAll();
    else if (auto *t = qobject_cast<QTextEdit *>(control))
        t->selectAll();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        p->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(control); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

void SpreadSpeedButtons(QWidget *panel)
{
    QList<QToolButton *> buttons;
    for (QObject *child : panel->children())
        if (auto *b = qobject_cast<QToolButton *>(child))
            buttons << b;
    if (buttons.isEmpty())
        return;
    const int n = int(buttons.size());
    const int w = panel->width() / n;
    int r = panel->width() % n;
    int left = 0;
    for (QToolButton *b : buttons) {
        const int width = r > 0 ? w + 1 : w;
        if (r > 0)
            --r;
        b->setGeometry(left, 0, width, b->height());
        left += width;
    }
}

QSize GetAverageCharSize(const QFont &font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

void DisableSystemClose(QWidget *window)
{
    if (!window || window->findChild<SystemCloseFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // Changing the window flags of a shown window hides it; the button goes only while
    // the window is not shown yet, the filter works in both cases.
    if (!window->isVisible()) {
        window->setWindowFlag(Qt::CustomizeWindowHint, true);
        window->setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    window->installEventFilter(new SystemCloseFilter(window));
}

QString GetTempDir()
{
    return QDir::tempPath();
}

void DebugOut(const QString &text)
{
    qDebug().noquote() << text;
}

void FitLabelWordWrap(QLabel *label, int width)
{
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->resize(width, qMax(label->heightForWidth(width), label->fontMetrics().height()));
}
