#pragma once
// What the list grids of the practice screens share: read-only, whole-row and multi-row
// selection, the current row white on red while no rows are picked, and the pop-up menu
// "Edit", "Delete", "Increase Row Size", "Decrease Row Size".

#include <QString>

#include <functional>

class QBoxLayout;
class QMenu;
class QPushButton;
class QWidget;
namespace orv::dataui {
class DataGrid;
}

// The row-height steps, in percent: 100 -> 190, then 80 a step.
int IncreasedRowPercent(int percent);
int DecreasedRowPercent(int percent);

// Sets the grid up and gives it its pop-up menu (named "PopupMenu1"); `rowPercent` follows
// the size commands.
QMenu *SetUpPracticeGrid(orv::dataui::DataGrid *grid, QWidget *owner, std::function<void()> edit,
                         std::function<void()> remove, int &rowPercent);

// A button of a screen's button row (added to `row` when given), with its object name,
// caption and hint; Enter in the screen does not press it.
QPushButton *AddScreenButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text,
                             const QString &hint);

// A Yes and No question; true for Yes.
bool AnsweredYes(const QString &question);
// Delete of the list: without picked rows "Delete "<current>" from <book>?" for the current
// row, else one question for all the picked rows; each row goes through the safe delete.
// Nothing happens on an empty list. `selectedQuestion` replaces the question for the picked
// rows; `beforeEach` runs on each row before it is deleted (its dependent rows go first).
void DeletePracticeRows(orv::dataui::DataGrid *grid, const QString &current, const QString &book,
                        const QString &selectedQuestion = QString(), const std::function<void()> &beforeEach = {});

class QGridLayout;
class QPlainTextEdit;
namespace orv::dataui {
class DataSource;
}

// Runs `handler` guarded when the button is clicked.
void OnClickGuarded(QPushButton *button, QObject *context, std::function<void()> handler);
// The screen's help topic: set on `owner` and opened by `help`.
int SetScreenHelp(QWidget *owner, QPushButton *help, const QString &screen);
// A memo bound to `field` with its caption and spell-check button in `row` of `grid`.
QPlainTextEdit *AddSpelledMemo(QWidget *owner, QGridLayout *grid, int row, const char *caption, const char *memoName,
                               const char *spellName, orv::dataui::DataSource *source, const char *field,
                               QPushButton *&spell);
// What the controls of `form` hold that is not yet in their fields goes there.
void CommitFieldLinks(QWidget *form);
