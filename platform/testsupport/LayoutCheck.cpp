#include "platform/testsupport/LayoutCheck.h"

#include "platform/core/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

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
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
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
        if (label->wordWrap()) {
            const int need = label->heightForWidth(size.width());
            return need > size.height() ? QStringLiteral("wrapped text needs %1 high, has %2").arg(need).arg(size.height())
                                        : QString();
        }
        return smaller(hint, true);
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().isEmpty() ? QString() : smaller(hint, true);
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return smaller(hint, false);
    if (qobject_cast<const QComboBox *>(w))
        return smaller(hint, false);
    if (qobject_cast<const QGroupBox *>(w))
        return smaller(w->minimumSizeHint(), true);
    return QString();
}

// The widest line of a text at a font.
int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The columns of a grid that cut their heading or a value of a row on show.
QStringList gridFaults(const QAbstractItemView *view, const QString &prefix)
{
    QStringList faults;
    const QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<const QTableView *>(view))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<const QTreeView *>(view))
        header = tree->isHeaderHidden() ? nullptr : tree->header();
    const QAbstractItemModel *model = view->model();
    if (!model)
        return faults;
    const QStyle *style = view->style();
    const int headerMargin = header ? style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) : 0;
    const int markSize = header ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) : 0;
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const bool cells = qobject_cast<const QTableView *>(view) != nullptr;
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (header && (header->isSectionHidden(c) || header->sectionSize(c) <= 0))
            continue;
        const int width = header ? header->sectionSize(c) : view->viewport()->width();
        // The last column of a grid whose header stretches it takes what is left: its
        // width follows the grid's, not its contents.
        if (header && header->stretchLastSection() && c == columns - 1)
            continue;
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header && !title.isEmpty()) {
            int need = widestLine(header->fontMetrics(), title) + 2 * headerMargin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
                need += markSize;
            if (width < need)
                faults << prefix + QStringLiteral("grid '%1' column \"%2\" column cut: heading needs %3, has %4")
                                       .arg(view->objectName(), title).arg(need).arg(width);
        }
        // A free-text column that a screen lets elide its long texts (its property
        // "orvElidedColumns" names it) is checked for its heading only.
        if (!cells || view->property("orvElidedColumns").toList().contains(c))
            continue;
        const auto *table = static_cast<const QTableView *>(view);
        const int first = std::max(0, table->rowAt(0));
        int last = table->rowAt(table->viewport()->height() - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        for (int r = first; r <= last && r < first + 40; ++r) {
            const QModelIndex index = model->index(r, c);
            if (model->data(index, Qt::CheckStateRole).isValid() || model->data(index, Qt::DecorationRole).isValid())
                continue;
            const QString value = model->data(index, Qt::DisplayRole).toString();
            if (value.isEmpty())
                continue;
            const QVariant font = model->data(index, Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            const int need = widestLine(metrics, value) + cellMargin;
            if (width < need) {
                faults << prefix + QStringLiteral("grid '%1' column \"%2\" column cut: value \"%3\" needs %4, has %5")
                                       .arg(view->objectName(), title, value.left(40)).arg(need).arg(width);
                break;
            }
        }
    }
    return faults;
}

// Why a one-line edit cuts what it shows or the longest value of its short field.
QString editCutReason(const QLineEdit *edit)
{
    if (edit->echoMode() != QLineEdit::Normal)
        return QString();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // The edit's own two pixels on each side (QLineEdit's horizontal margin).
    const int room = contents.width() - margins.left() - margins.right() - 4;
    const QFontMetrics metrics = edit->fontMetrics();
    // A figure, date or code cut reads as another one ("850" for 1850), and a read-only
    // box cannot be scrolled by typing: those show whole. Free text that is typed scrolls.
    static const QRegularExpression figure(QStringLiteral("^[-+$()0-9.,:/% ]+$"));
    const QString text = edit->displayText();
    const int shown = metrics.horizontalAdvance(text);
    if (shown > room && (edit->isReadOnly() || figure.match(text.trimmed()).hasMatch()))
        return QStringLiteral("text needs %1, has %2").arg(shown).arg(room);
    const int length = edit->maxLength();
    if (!edit->isReadOnly() && length <= 12 && edit->inputMask().isEmpty()) {
        const int longest = metrics.horizontalAdvance(QString(length, QLatin1Char('0')));
        if (longest > room)
            return QStringLiteral("%1 characters need %2, has %3").arg(length).arg(longest).arg(room);
    }
    return QString();
}

} // namespace

QString windowSizeFault(const QWidget *window, const QString &screenName)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QString();
    const QSize available = screen->availableGeometry().size();
    const QSize size = window->frameGeometry().size();
    if (size.width() <= available.width() && size.height() <= available.height())
        return QString();
    return screenName + QStringLiteral(": window %1x%2 larger than the screen %3x%4")
        .arg(size.width())
        .arg(size.height())
        .arg(available.width())
        .arg(available.height());
}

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
    QList<QWidget *> controls;
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (isControl(w) && w->isVisibleTo(screen) && !insideComposite(w, screen))
            controls << w;
    for (QWidget *w : controls) {
        if (const QString why = cutReason(w); !why.isEmpty())
            faults << prefix + describeControl(w) + QStringLiteral(" cut: ") + why;
        QWidget *parent = w->parentWidget();
        const bool scrolls = parent && parent->parentWidget()
                             && qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
                             && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent;
        if (parent && !scrolls && !parent->rect().contains(w->geometry()))
            faults << prefix + describeControl(w) + QStringLiteral(" outside its parent ") + describeControl(parent);
    }
    for (QWidget *w : controls)
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            if (const QString why = editCutReason(edit); !why.isEmpty())
                faults << prefix + describeControl(w) + QStringLiteral(" text cut: ") + why;
    for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>())
        if (view->isVisibleTo(screen) && !insideComposite(view, screen)
            && !view->objectName().startsWith(QLatin1String("qt_")))
            faults << gridFaults(view, prefix);
    if (screen->isWindow())
        if (const QString fault = windowSizeFault(screen, screenName); !fault.isEmpty())
            faults << fault;
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls[i], *b = controls[j];
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                faults << prefix + describeControl(a) + QStringLiteral(" overlaps ") + describeControl(b);
        }
    return faults;
}

} // namespace orv::test
