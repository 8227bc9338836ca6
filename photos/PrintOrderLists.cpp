/*
 * Shows two lists side by side and moves entries between them, so that the order of the right list
 * becomes the printing order. setAvailable fills the left list with text and id pairs and empties
 * the right one. The buttons and double-clicks then take items out of one list and hand the same
 * items to the other, so each keeps its text and id wherever it goes. printIds and printTexts read
 * the result from top to bottom. The moves made by the buttons between lists end in
 * refreshButtons, which enables them again from the two counts.
 */
#include "photos/PrintOrderLists.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data slot for the document id. It lies above Qt::UserRole, where Qt leaves the numbers to
// the application, so it can't clash with the text or other standard roles.
constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

TPrintOrderLists::TPrintOrderLists(const QString &availableCaption, const QString &orderCaption, const QString &kind,
                                   const QString &noneText, QWidget *parent)
    : QWidget(parent), m_source(new QListWidget(this)), m_print(new QListWidget(this)),
      m_sourceCaption(new QLabel(availableCaption, this)), m_printCaption(new QLabel(orderCaption, this)),
      m_none(new QLabel(noneText, this))
{
    m_source->setObjectName(QStringLiteral("SourceList"));
    m_print->setObjectName(QStringLiteral("PrintList"));
    m_none->setObjectName(QStringLiteral("NoneLabel"));
    m_none->hide();
    for (QListWidget *list : {m_source, m_print})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    auto *add = button("AddBtn", QStringLiteral(">"), QStringLiteral("Add Selected %1(s) to Print List").arg(kind));
    auto *addAll = button("AddAllBtn", QStringLiteral(">>"), QStringLiteral("Add All %1s to Print List").arg(kind));
    auto *remove =
        button("RemoveBtn", QStringLiteral("<"), QStringLiteral("Remove Selected %1(s) from Print List").arg(kind));
    auto *removeAll =
        button("RemoveAllBtn", QStringLiteral("<<"), QStringLiteral("Remove All %1s from Print List").arg(kind));
    auto *down =
        button("DownBtn", QStringLiteral("Down"), QStringLiteral("Move Selected %1 down in the print order").arg(kind));
    auto *up = button("UpBtn", QStringLiteral("Up"), QStringLiteral("Move Selected %1 up in the print order").arg(kind));
    // The order matters: refreshButtons addresses these four by index, the first two for the
    // source list and the last two for the print list.
    m_moveButtons = {add, addAll, remove, removeAll};
    m_orderButtons = {down, up};
    connect(add, &QToolButton::clicked, this, [this] { moveSelected(m_source); });
    connect(addAll, &QToolButton::clicked, this, [this] { moveAll(m_source); });
    connect(remove, &QToolButton::clicked, this, [this] { moveSelected(m_print); });
    connect(removeAll, &QToolButton::clicked, this, [this] { moveAll(m_print); });
    connect(down, &QToolButton::clicked, this, [this] { moveCurrent(1); });
    connect(up, &QToolButton::clicked, this, [this] { moveCurrent(-1); });
    for (QListWidget *list : {m_source, m_print})
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            // With nothing selected moveSelected would move no entry but still put the current row
            // back to 0, so the double-click is ignored.
            if (!list->selectedItems().isEmpty())
                moveSelected(list);
        });

    auto *buttons = new QVBoxLayout;
    for (QToolButton *b : {add, addAll, remove, removeAll, down, up})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sourceCaption, 0, 0);
    layout->addWidget(m_printCaption, 0, 2);
    layout->addWidget(m_source, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(m_print, 1, 2);
    layout->addWidget(m_none, 2, 0, 1, 3);
}

void TPrintOrderLists::setAvailable(const std::vector<std::pair<QString, int>> &entries)
{
    // Clearing deletes the items, so an earlier choice and its order are lost along with the old
    // source entries.
    m_source->clear();
    m_print->clear();
    for (const auto &[text, id] : entries) {
        // Passing the list to the item's constructor appends it there and gives the list
        // ownership.
        auto *item = new QListWidgetItem(text, m_source);
        item->setData(kIdRole, id);
    }
    const bool none = entries.empty();
    for (QToolButton *b : m_moveButtons)
        b->setEnabled(!none);
    for (QToolButton *b : m_orderButtons)
        b->setEnabled(!none);
    m_sourceCaption->setVisible(!none);
    m_printCaption->setVisible(!none);
    m_none->setVisible(none);
    // Skipped when there are no entries, because refreshButtons enables Up and Down without
    // looking at the lists.
    if (!none)
        refreshButtons();
}

std::vector<int> TPrintOrderLists::printIds() const
{
    std::vector<int> ids;
    for (int i = 0; i < m_print->count(); ++i)
        ids.push_back(m_print->item(i)->data(kIdRole).toInt());
    return ids;
}

QStringList TPrintOrderLists::printTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_print->count(); ++i)
        texts << m_print->item(i)->text();
    return texts;
}

void TPrintOrderLists::moveSelected(QListWidget *from)
{
    QListWidget *to = from == m_source ? m_print : m_source;
    int firstSelected = -1;
    // Going backwards keeps the rows still to be visited valid when takeItem closes a gap. With
    // rows 1 and 3 selected, 3 moves first and 1 second, and firstSelected ends as 1, the topmost
    // row taken.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected())
            continue;
        firstSelected = i;
        to->addItem(from->takeItem(i));
    }
    from->setFocus();
    from->clearSelection();
    to->clearSelection();
    if (from->count() > 0) {
        // Selects the entry that slid into the topmost gap, so repeated clicks walk down the list.
        // Taking rows 1 and 3 of five leaves three and selects row 1; taking the last row, 4,
        // gives min(4, 3) = 3.
        const int row = firstSelected < 0 ? 0 : std::min(firstSelected, from->count() - 1);
        from->setCurrentRow(row);
    }
    refreshButtons();
}

void TPrintOrderLists::moveAll(QListWidget *from)
{
    QListWidget *to = from == m_source ? m_print : m_source;
    // Taking row 0 each time keeps the entries in their order, unlike moveSelected.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    from->setCurrentRow(0);
    refreshButtons();
}

void TPrintOrderLists::moveCurrent(int step)
{
    const int row = m_print->currentRow();
    const int other = row + step;
    // Covers no current row and a step past either end, so Up and Down can stay enabled: on row 0,
    // Up gives -1 and nothing happens.
    if (row < 0 || other < 0 || other >= m_print->count())
        return;
    QListWidgetItem *item = m_print->takeItem(row);
    // `other` is right in both directions after the removal. Moving row 1 down takes it out, the
    // next entry slides to 1, and inserting at 2 lands behind it.
    m_print->insertItem(other, item);
    m_print->clearSelection();
    m_print->setCurrentRow(other);
}

bool TPrintOrderLists::takeByText(const QString &text)
{
    for (int i = 0; i < m_source->count(); ++i)
        if (m_source->item(i)->text() == text) {
            // Returns right after the take, since the loop's rows have shifted; of several entries
            // with the same text, one moves per call.
            m_print->addItem(m_source->takeItem(i));
            return true;
        }
    return false;
}

void TPrintOrderLists::refreshButtons()
{
    m_moveButtons[0]->setEnabled(m_source->count() > 0);
    m_moveButtons[1]->setEnabled(m_source->count() > 0);
    m_moveButtons[2]->setEnabled(m_print->count() > 0);
    m_moveButtons[3]->setEnabled(m_print->count() > 0);
    for (QToolButton *b : m_orderButtons)
        b->setEnabled(true);
}
