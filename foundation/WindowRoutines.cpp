#include "foundation/WindowRoutines.h"

#include "platform/core/Errors.h"
#include "platform/core/TextFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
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

QSize DesignCharSize()
{
    return QSize(6, 13);
}

namespace {

// Rounds to the nearest pixel, as the design pixels would be multiplied and divided.
int mulDiv(int value, int numerator, int denominator)
{
    const qint64 n = qint64(value) * numerator;
    return int(n >= 0 ? (n + denominator / 2) / denominator : -((-n + denominator / 2) / denominator));
}

QSize desktopCharSize()
{
    return GetAverageCharSize(QApplication::font());
}

// Labels and buttons show a caption that must be whole; their width floor is their text.
bool hasCaption(const QWidget *control)
{
    if (auto *label = qobject_cast<const QLabel *>(control))
        return !label->wordWrap() && !label->text().isEmpty();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return !button->text().isEmpty();
    if (auto *box = qobject_cast<const QGroupBox *>(control))
        return !box->title().isEmpty();
    return false;
}

// Controls whose height floor is their size hint: the ones that show a line of text.
bool showsTextLine(const QWidget *control)
{
    if (auto *label = qobject_cast<const QLabel *>(control))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QLineEdit *>(control)
           || qobject_cast<const QComboBox *>(control) || qobject_cast<const QAbstractSpinBox *>(control);
}

} // namespace

int ScaleX(int designPixels)
{
    return mulDiv(designPixels, desktopCharSize().width(), DesignCharSize().width());
}

int ScaleY(int designPixels)
{
    return mulDiv(designPixels, desktopCharSize().height(), DesignCharSize().height());
}

QRect ScaledRect(int x, int y, int width, int height)
{
    const int left = ScaleX(x), top = ScaleY(y);
    // The far edges are scaled, so that controls that met at design still meet.
    return QRect(left, top, ScaleX(x + width) - left, ScaleY(y + height) - top);
}

QSize ScaledSize(int width, int height)
{
    return QSize(ScaleX(width), ScaleY(height));
}

void FitToText(QWidget *control)
{
    QRect r = control->geometry();
    const QSize hint = orv::TextFitSize(control);
    if (showsTextLine(control) && r.height() < hint.height()) {
        // A taller control keeps its middle where the design put it.
        r.setTop(r.top() - (hint.height() - r.height()) / 2);
        r.setHeight(hint.height());
        r.moveTop(std::max(0, r.top()));
    }
    if (hasCaption(control) && r.width() < hint.width()) {
        const int grow = hint.width() - r.width();
        Qt::Alignment align = Qt::AlignLeft;
        if (auto *label = qobject_cast<const QLabel *>(control))
            align = label->alignment();
        if (align & Qt::AlignRight)
            r.setLeft(std::max(0, r.left() - grow));
        else if (align & Qt::AlignHCenter)
            r.setLeft(std::max(0, r.left() - grow / 2));
        r.setWidth(hint.width());
    }
    if (r != control->geometry())
        control->setGeometry(r);
}

void PlaceScaled(QWidget *control, int x, int y, int width, int height)
{
    control->setGeometry(ScaledRect(x, y, width, height));
    FitToText(control);
}

void ResizeScaled(QWidget *window, int width, int height)
{
    window->resize(ScaledSize(width, height).expandedTo(window->minimumSizeHint()));
}

namespace {

// Keeps a fixed-size window at its scaled size or at what its layout needs, whichever is
// more, as its layout is built or changed after the size was given.
class FixedSizeKeeper : public QObject {
public:
    FixedSizeKeeper(QWidget *window, const QSize &size) : QObject(window), m_window(window), m_size(size)
    {
        window->installEventFilter(this);
        apply();
    }
    void setSize(const QSize &size)
    {
        m_size = size;
        apply();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QSize size = m_size.expandedTo(m_window->minimumSizeHint());
        if (m_window->minimumSize() == size && m_window->maximumSize() == size)
            return;
        m_window->setFixedSize(size);
    }
    QWidget *m_window;
    QSize m_size;
};

} // namespace

void FixSizeScaled(QWidget *window, int width, int height)
{
    const QSize size = ScaledSize(width, height);
    for (QObject *child : window->children())
        if (auto *keeper = dynamic_cast<FixedSizeKeeper *>(child)) {
            keeper->setSize(size);
            return;
        }
    new FixedSizeKeeper(window, size);
}

void DisableSystemClose(QWidget *window)
{
    if (!window)
        return;
    // By its C++ type: the filter has no meta-object of its own, so a search by meta-object
    // would take any object the window owns for it.
    for (const QObject *child : window->children())
        if (dynamic_cast<const SystemCloseFilter *>(child))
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
