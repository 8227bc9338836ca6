/*
 * Builds the spelling window and runs the loop that takes a text from one unknown word to the
 * next. Each round finds a word from the current position, fills the window, and gets the user's
 * choice from exec() or from a runner set for tests. The choice changes the text or the checker
 * and moves the position past the word, so the loop comes to an end. The overload without a
 * checker opens one for a single run and hands over to the other.
 */
#include "platform/spell/SpellDialog.h"

#include "platform/core/MessageService.h"
#include "platform/spell/SpellChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace orv::spell {

namespace {

// The runner lives inside a function, so it exists at its first use whatever the order of static
// initialisation. It starts empty, which means exec().
SpellDialogRunner &runner()
{
    static SpellDialogRunner r;
    return r;
}

} // namespace

// The widgets have the dialog as parent, so Qt deletes them with it. The suggestions span the rows
// beside the buttons.
TSpellDialog::TSpellDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SpellDialog"));
    setWindowTitle(QStringLiteral("Spell Check"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Not in Dictionary:"), this), 0, 0);
    NotFoundWord = new QLabel(this);
    NotFoundWord->setObjectName(QStringLiteral("NotFoundWord"));
    grid->addWidget(NotFoundWord, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change To:"), this), 1, 0);
    ChangeTo = new QLineEdit(this);
    ChangeTo->setObjectName(QStringLiteral("ChangeTo"));
    grid->addWidget(ChangeTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:"), this), 2, 0, Qt::AlignTop);
    Suggestions = new QListWidget(this);
    Suggestions->setObjectName(QStringLiteral("Suggestions"));
    grid->addWidget(Suggestions, 2, 1, 5, 1);
    // Makes a button whose click closes the dialog with `choice` as its result. The inner function
    // copies `choice`, because it runs long after this call has returned.
    auto button = [&](QPushButton *&b, const char *name, const char *caption, int row, int choice) {
        b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        grid->addWidget(b, row, 2);
        connect(b, &QPushButton::clicked, this, [this, choice] { done(choice); });
    };
    button(BtnChange, "BtnChange", "Change", 1, ChangeWord);
    button(BtnIgnore, "BtnIgnore", "Ignore", 2, IgnoreOnce);
    button(BtnIgnoreAll, "BtnIgnoreAll", "Ignore All", 3, IgnoreAll);
    button(BtnAdd, "BtnAdd", "Add", 4, AddWord);
    // Escape and the window's close button give QDialog's own result 0, not CancelCheck.
    // SpellCheckText() treats both as a cancel.
    button(BtnCancel, "BtnCancel", "Cancel", 5, CancelCheck);
    // Enter in the edit field then accepts the change.
    BtnChange->setDefault(true);
    // Selecting a suggestion overwrites what stands in the edit field, including text typed by
    // hand.
    connect(Suggestions, &QListWidget::currentTextChanged, ChangeTo, &QLineEdit::setText);
    connect(Suggestions, &QListWidget::itemDoubleClicked, this, [this] { done(ChangeWord); });
}

void TSpellDialog::ShowWord(const QString &word, const QStringList &suggestions)
{
    NotFoundWord->setText(word);
    Suggestions->clear();
    Suggestions->addItems(suggestions);
    // Set after clear(), because losing the current row can empty the edit field through the
    // connection made in the constructor. With no suggestions the word itself is offered for
    // editing.
    ChangeTo->setText(suggestions.isEmpty() ? word : suggestions.first());
    if (!suggestions.isEmpty())
        Suggestions->setCurrentRow(0);
}

SpellDialogRunner SetSpellDialogRunner(SpellDialogRunner r)
{
    // Returns the runner that was set before, so a test can put it back.
    return std::exchange(runner(), std::move(r));
}

bool SpellCheckText(QWidget *owner, QString &text, const SpellOptions &options)
{
    SpellChecker checker;
    if (!checker.Open(options.mainDictionary, options.userWordList)) {
        Messages().messageDlg(QStringLiteral("The dictionary ") + options.mainDictionary +
                                  QStringLiteral(" is not installed."),
                              MsgDlgType::Error, mbOK);
        return false;
    }
    // The checker ends with this call: ignored words are forgotten, while added ones remain in the
    // user's list.
    return SpellCheckText(owner, text, checker, options);
}

bool SpellCheckText(QWidget *owner, QString &text, SpellChecker &checker, const SpellOptions &options)
{
    TSpellDialog dialog(owner);
    int from = 0;
    for (;;) {
        // Searches the text as it now stands, since an earlier change may have moved the later
        // words.
        const SpellChecker::Word word = checker.NextMisspelt(text, from);
        if (word.start < 0)
            break;
        // Copied out before the text is changed, as the choices below still need the word.
        const QString found = text.mid(word.start, word.length);
        dialog.ShowWord(found, checker.Suggest(found, options.suggestions));
        const int choice = runner() ? runner()(dialog) : dialog.exec();
        switch (choice) {
        case TSpellDialog::ChangeWord: {
            const QString replacement = dialog.ChangeTo->text();
            text.replace(word.start, word.length, replacement);
            // Continues after the replacement, which is not checked again. In "alot of", replacing
            // 4 letters at 0 by "a lot" gives 5. An unchanged word would otherwise be shown
            // without end, and an empty replacement simply removes the word.
            from = word.start + int(replacement.size());
            break;
        }
        case TSpellDialog::IgnoreAll:
            // Later occurrences then pass Check() and are not shown.
            checker.IgnoreWord(found);
            from = word.start + word.length;
            break;
        case TSpellDialog::AddWord:
            // Without confirmAdd the question is not asked. Answering No leaves the word unknown,
            // so it is shown again if it recurs.
            if (!options.confirmAdd ||
                Messages().messageDlg(QStringLiteral("Add \"") + found + QStringLiteral("\" to the user dictionary?"),
                                      MsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
                checker.AddWord(found);
            from = word.start + word.length;
            break;
        case TSpellDialog::IgnoreOnce:
            from = word.start + word.length;
            break;
        // Takes in CancelCheck and the 0 of a closed window. It returns at once, without the
        // closing message.
        default:
            return false;
        }
    }
    // Reached when no misspelt word is left, which includes a text that had none. The breaks
    // inside the switch leave just the switch and go on with the next word.
    if (options.completeMessage)
        Messages().messageDlg(QStringLiteral("The spelling check is complete."), MsgDlgType::Information, mbOK);
    return true;
}

} // namespace orv::spell
