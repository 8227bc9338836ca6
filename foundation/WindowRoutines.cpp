#include "foundation/WindowRoutines.h"

#include "platform/core/Errors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    // The system's temporary folder is shared by every user of the machine: a fixed name
    // there could be read by another user or made first by one, so the program keeps its
    // files in a folder that only its user can enter, checked each time it is asked for.
    const uid_t uid = ::geteuid();
    const QString dir = QDir(QDir::tempPath()).filePath(QStringLiteral("orvane-%1").arg(uid));
    const QByteArray path = QFile::encodeName(dir);
    auto refuse = [&dir](const QString &why) {
        throw orv::EFileError(QStringLiteral("The temporary folder %1 %2; it is not used.").arg(dir, why));
    };
    auto systemError = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        const int code = errno;
        refuse(QStringLiteral("cannot be created (%1)").arg(systemError(code)));
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        const int code = errno;
        refuse(QStringLiteral("cannot be read (%1)").arg(systemError(code)));
    }
    if (S_ISLNK(st.st_mode))
        refuse(QStringLiteral("is a link, not a folder of this user's own"));
    if (!S_ISDIR(st.st_mode))
        refuse(QStringLiteral("is not a folder"));
    if (st.st_uid != uid)
        refuse(QStringLiteral("belongs to another user"));
    if ((st.st_mode & 077) != 0)
        refuse(QStringLiteral("is open to other users (permissions %1)").arg(QString::number(st.st_mode & 0777, 8)));
    return dir;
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
