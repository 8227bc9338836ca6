/*
 * Shared building blocks for the practice screens: the list grid with its pop-up menu, buttons,
 * the delete dialogue, help, memos and the saving of pending input. Handlers a screen passes in
 * are run through RunGuarded, so a screen hands over plain functions. Widgets made here get the
 * screen as their Qt parent and are deleted with it. Apart from the row height, which stays in the
 * caller's variable, nothing is remembered between calls.
 */
#include "practice/PracticeGrid.h"

#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/DataSet.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>

// The first step is 90 and the later ones 80: 100, 190, 270, 350. There is no upper limit.
int IncreasedRowPercent(int percent)
{
    return percent <= 100 ? 190 : percent + 80;
}

// Takes the same steps back, 270 to 190 to 100, and stops at 100 however often it is called.
int DecreasedRowPercent(int percent)
{
    return percent <= 190 ? 100 : percent - 80;
}

// The menu actions keep the address of `rowPercent`, not a copy, so the variable has to live as
// long as the menu; a member of the screen does, a local variable does not.
QMenu *SetUpPracticeGrid(orv::dataui::DataGrid *grid, QWidget *owner, std::function<void()> edit,
                         std::function<void()> remove, int &rowPercent)
{
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setMultiSelect(true);
    grid->setTitleClickSorts(false);
    // The current row stands out while no rows are picked.
    grid->setCellColorHook([grid](const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &) {
        // As soon as a row is picked the hook leaves the colours alone, so the current row cannot
        // be mistaken for part of the selection.
        if (grid->gridModel()->selectedCount() == 0 && cell.row == grid->gridModel()->currentRow()) {
            text = Qt::white;
            background = Qt::red;
        }
    });
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QObject::connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, owner, [edit] { RunGuarded(edit); });
    QObject::connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, owner,
                     [remove] { RunGuarded(remove); });
    int *percent = &rowPercent;
    QObject::connect(menu->addAction(QStringLiteral("Increase Row Size")), &QAction::triggered, owner, [grid, percent] {
        *percent = IncreasedRowPercent(*percent);
        grid->setRowHeightPercent(*percent);
    });
    QObject::connect(menu->addAction(QStringLiteral("Decrease Row Size")), &QAction::triggered, owner, [grid, percent] {
        *percent = DecreasedRowPercent(*percent);
        grid->setRowHeightPercent(*percent);
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, as the grid is a scroll area, and popup
    // needs screen coordinates.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

QPushButton *AddScreenButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text,
                             const QString &hint)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and Enter would press
    // one of them.
    b->setAutoDefault(false);
    // Without a row the caller places the button itself, as AddSpelledMemo does.
    if (row)
        row->addWidget(b);
    return b;
}

// Any answer other than Yes counts as No, so an action that depends on it does not run by default.
bool AnsweredYes(const QString &question)
{
    return orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

void DeletePracticeRows(orv::dataui::DataGrid *grid, const QString &current, const QString &book,
                        const QString &selectedQuestion, const std::function<void()> &beforeEach)
{
    constexpr int kMsgId = 999;
    orv::db::DataSet *rows = grid->gridModel()->dataSet();
    if (!rows || rows->isEmpty())
        return;
    auto *model = grid->gridModel();
    // One picked row is handled like none: the question names `current`, and the dataset's current
    // row is deleted.
    if (model->selectedCount() <= 1) {
        if (AnsweredYes(QStringLiteral("Delete \"") + current + QStringLiteral("\" from ") + book + QLatin1Char('?'))) {
            if (beforeEach)
                beforeEach();
            AbortIfFailed(SafeDelete(rows, kMsgId));
        }
        return;
    }
    if (!AnsweredYes(selectedQuestion.isEmpty() ? QStringLiteral("Delete selected items from ") + book + QLatin1Char('?')
                                                : selectedQuestion))
        return;
    for (const orv::db::Bookmark &b : model->selectedBookmarks()) {
        // A row may have gone since it was picked, for instance with an earlier deletion in this
        // loop; its bookmark is then passed over.
        if (!rows->bookmarkValid(b))
            continue;
        rows->gotoBookmark(b);
        // Called after the move, so the callback finds the row about to be deleted as the current
        // one and can read its key.
        if (beforeEach)
            beforeEach();
        AbortIfFailed(SafeDelete(rows, kMsgId));
    }
    // The bookmarks still held belong to deleted rows.
    model->clearSelection();
}

// When `context` is destroyed Qt drops the connection, so the handler may use the screen it
// belongs to. Qt does not support exceptions leaving a slot, hence the guard.
void OnClickGuarded(QPushButton *button, QObject *context, std::function<void()> handler)
{
    QObject::connect(button, &QPushButton::clicked, context, [handler] { RunGuarded(handler); });
}

// `help` may be null for a screen without the button; the topic is still set on `owner` and
// returned.
int SetScreenHelp(QWidget *owner, QPushButton *help, const QString &screen)
{
    const int topic = ScreenHelpTopic(screen);
    owner->setProperty("HelpContext", topic);
    if (help)
        QObject::connect(help, &QPushButton::clicked, owner, [topic] { ShowHelpTopic(topic); });
    return topic;
}

// Uses five columns of `grid`: the caption in 0, the memo across 1 to 3 and the button in 4. The
// button is handed back through `spell`.
QPlainTextEdit *AddSpelledMemo(QWidget *owner, QGridLayout *grid, int row, const char *caption, const char *memoName,
                               const char *spellName, orv::dataui::DataSource *source, const char *field,
                               QPushButton *&spell)
{
    auto *memo = new QPlainTextEdit(owner);
    memo->setObjectName(QLatin1String(memoName));
    orv::dataui::linkMemo(memo, source, QLatin1String(field));
    spell = AddScreenButton(owner, nullptr, spellName, QStringLiteral("Spell"), QStringLiteral("Spell Check"));
    QObject::connect(spell, &QPushButton::clicked, owner,
                     [owner, memo] { RunGuarded([owner, memo] { SpellCheckMemo(owner, memo); }); });
    grid->addWidget(new QLabel(QLatin1String(caption), owner), row, 0);
    grid->addWidget(memo, row, 1, 1, 3);
    grid->addWidget(spell, row, 4);
    return memo;
}

// Reaches links at any depth below `form` and touches only those with unsaved input. A value
// refused with an orv::Exception does not stop the loop, so the remaining links are still written.
void CommitFieldLinks(QWidget *form)
{
    for (auto *link : form->findChildren<orv::dataui::FieldLink *>()) {
        if (!link->modified())
            continue;
        try {
            link->updateRecord();
        } catch (const orv::Exception &) {
        }
    }
}
