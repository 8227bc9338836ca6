#pragma once
// A page of the preference dialog: created when its category is chosen, it reads its keys
// of the user's preferences, and writes them back when the user leaves it (another
// category, "Done" or the dialog being freed), never on each keystroke.

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TPrefPage : public QWidget {
    Q_OBJECT
public:
    // `helpScreen`: the screen name of the page's help topic; empty for none.
    TPrefPage(QWidget *owner, const QString &className, const QString &helpScreen);

    int HelpContext() const { return m_helpContext; }
    // Reads the page's keys; called once, when the page is docked.
    virtual void LoadPage();
    // Writes the page's keys; called once, when the page is left.
    virtual void SavePage();

protected:
    // Simple controls whose value is one key. Loading and saving follow the stored forms
    // of the preference accessors.
    void bindCheck(QCheckBox *box, const QString &key, bool def);
    // Checked only when the stored text is exactly "TRUE"; `def` is the text of a missing key.
    void bindExactCheck(QCheckBox *box, const QString &key, const QString &def);
    void bindIndex(QComboBox *list, const QString &key, int def);
    void bindText(QLineEdit *edit, const QString &key, const QString &def);
    void bindSpin(QSpinBox *spin, const QString &key, int def);
    // A group whose button ids are the stored numbers.
    void bindRadio(QButtonGroup *group, const QString &key, int def);

    bool m_loading = false;

private:
    int m_helpContext = 0;
    std::vector<std::function<void()>> m_loaders;
    std::vector<std::function<void()>> m_savers;
};

// A memo that takes no line breaks (Enter is refused, pasted breaks are dropped) and at
// most `maxLength` characters.
class TOneLineMemo : public QPlainTextEdit {
public:
    TOneLineMemo(QWidget *parent, int maxLength);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_max;
};

// An edit for a decimal number with "." whatever the locale; named after its key.
QLineEdit *NumberEdit(QWidget *parent, const QString &key);

// The page of a category of the preference dialog, owned by `owner`; null for an
// unknown category.
TPrefPage *CreatePrefPage(const QString &category, QWidget *owner);

// Writes `text` to `path` through a temporary file beside it that then replaces the old
// file, so that a failed write leaves the old file as it was. Throws orv::EFileError with
// the system's message on failure.
void WriteFileSafely(const QString &path, const QByteArray &text);
