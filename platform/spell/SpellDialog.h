#pragma once
// The spelling dialog: walks a text from its start, shows each word the dictionaries do
// not know with its suggestions, and lets the user change, ignore or add it.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv::spell {

class SpellChecker;

struct SpellOptions {
    QString mainDictionary = QStringLiteral("ENGLISH");
    QString userWordList;          // the user's word list file
    int suggestions = 10;
    bool confirmAdd = true;        // ask before a word goes into the user's list
    bool completeMessage = true;   // say when the whole text was checked
};

// The window shown for one unknown word; its result is the user's choice.
class TSpellDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { ChangeWord = 1, CancelCheck = 2, IgnoreOnce = 3, IgnoreAll = 4, AddWord = 5 };

    explicit TSpellDialog(QWidget *owner);
    // Shows `word` with its suggestions; the first suggestion is offered as the change.
    void ShowWord(const QString &word, const QStringList &suggestions);

    QLabel *NotFoundWord;
    QLineEdit *ChangeTo;
    QListWidget *Suggestions;
    QPushButton *BtnChange, *BtnIgnore, *BtnIgnoreAll, *BtnAdd, *BtnCancel;
};

// Tests work the dialog without a modal loop; an empty runner restores exec().
using SpellDialogRunner = std::function<int(TSpellDialog &dialog)>;
SpellDialogRunner SetSpellDialogRunner(SpellDialogRunner runner);

// Checks `text` from its start with the dictionaries of `options`. The changes made stay
// in `text` also when the user cancels. Returns false when the check was cancelled or the
// main dictionary is not installed (which is said).
bool SpellCheckText(QWidget *owner, QString &text, const SpellOptions &options);
// The same with a checker the caller opened.
bool SpellCheckText(QWidget *owner, QString &text, SpellChecker &checker, const SpellOptions &options);

} // namespace orv::spell
