/*
 * Walks the widgets below a screen, keeps the text-bearing controls that are shown and not part of
 * a composite control, and turns what is wrong with their geometry into lines of text. Each kept
 * control is first measured against the size its text needs and against its parent's rectangle,
 * then compared with the other kept controls of the same parent. Nothing is changed on the
 * widgets, so the sizes must already be laid out when the check is called.
 */
#include "platform/testsupport/LayoutCheck.h"

#include "platform/core/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

namespace orv::test {

namespace {

QString textOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return QString();
}

// The controls the check looks at.
bool isControl(const QWidget *w)
{
    // Has to come before the general button test below, because a tool button is a QAbstractButton
    // too and one that shows only its icon has no caption to cut.
    if (auto *t = qobject_cast<const QToolButton *>(w))
        return t->toolButtonStyle() != Qt::ToolButtonIconOnly && !t->text().isEmpty();
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QGroupBox *>(w);
}

// Inside a composite Qt control (an item view's editors and viewport, a combo box's or
// spin box's edit, a tab bar's buttons): drawn and sized by that control.
bool insideComposite(const QWidget *w, const QWidget *screen)
{
    // Qt gives the helper widgets it creates itself names of this form, such as
    // "qt_scrollarea_viewport".
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    // The walk stops at the screen, so what the screen itself is embedded in does not exclude its
    // controls.
    for (const QWidget *p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QTabBar *>(p))
            return true;
    return false;
}

// Why the control cuts its text, or nothing.
QString cutReason(const QWidget *w)
{
    const QSize size = w->size();
    const QSize hint = TextFitSize(w);
    // Without `widthToo` the control's own width is printed on both sides, so that the line shows
    // the height alone as the cause: 80x18 with a need of 100x22 gives "80x18 < 80x22".
    auto smaller = [&](const QSize &need, bool widthToo) {
        if (size.height() < need.height() || (widthToo && size.width() < need.width()))
            return QStringLiteral("%1x%2 < %3x%4")
                .arg(size.width())
                .arg(size.height())
                .arg(widthToo ? need.width() : size.width())
                .arg(need.height());
        return QString();
    };
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return QString();
        // A wrapped label may be narrower than its hint and still show everything on more lines,
        // so the height at the present width decides.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(size.width());
            return need > size.height() ? QStringLiteral("wrapped text needs %1 high, has %2").arg(need).arg(size.height())
                                        : QString();
        }
        return smaller(hint, true);
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().isEmpty() ? QString() : smaller(hint, true);
    // An edit scrolls its text sideways; a small width therefore cuts nothing for good, and the
    // height alone counts.
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return smaller(hint, false);
    if (qobject_cast<const QComboBox *>(w))
        return smaller(hint, false);
    if (qobject_cast<const QGroupBox *>(w))
        return smaller(w->minimumSizeHint(), true);
    return QString();
}

} // namespace

QString describeControl(const QWidget *control)
{
    QString out = QLatin1String(control->metaObject()->className());
    if (!control->objectName().isEmpty())
        out += QStringLiteral(" '") + control->objectName() + QLatin1Char('\'');
    const QString text = textOf(control);
    if (!text.isEmpty())
        out += QStringLiteral(" \"") + text.left(60) + QLatin1Char('"');
    return out;
}

QStringList layoutFaults(QWidget *screen, const QString &screenName)
{
    QStringList faults;
    const QString prefix = screenName + QStringLiteral(": ");
    // A window higher than the screen it shows on has buttons out of reach.
    if (screen->isWindow() && screen->screen()) {
        // The frame's height includes the title bar, and the available height leaves out panels
        // and docks, so the two compare what the user can reach.
        const int available = screen->screen()->availableGeometry().height();
        const int high = screen->frameGeometry().height();
        if (high > available)
            faults << prefix + QStringLiteral("window %1 high, the screen has %2").arg(high).arg(available);
    }
    QList<QWidget *> controls;
    // Visibility is asked relative to the screen: controls on a hidden tab page drop out, while a
    // screen that is itself not shown can still be checked.
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (isControl(w) && w->isVisibleTo(screen) && !insideComposite(w, screen))
            controls << w;
    for (QWidget *w : controls) {
        if (const QString why = cutReason(w); !why.isEmpty())
            faults << prefix + describeControl(w) + QStringLiteral(" cut: ") + why;
        QWidget *parent = w->parentWidget();
        // The content of a scroll area is a child of its viewport and is meant to be larger than
        // it, so reaching beyond that parent is no fault.
        const bool scrolls = parent && parent->parentWidget()
                             && qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
                             && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent;
        if (parent && !scrolls && !parent->rect().contains(w->geometry()))
            faults << prefix + describeControl(w) + QStringLiteral(" outside its parent ") + describeControl(parent);
    }
    // Starting at i + 1 reports a pair once. Geometries are comparable only under one parent,
    // whose coordinates they use. Touching edges do not count: a control at x 0 with width 50 ends
    // at pixel 49 and does not meet one starting at 50.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls[i], *b = controls[j];
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                faults << prefix + describeControl(a) + QStringLiteral(" overlaps ") + describeControl(b);
        }
    return faults;
}

} // namespace orv::test
