#pragma once
// The two lists of the photo and scanned-document print items: the documents available
// and, in printing order, those chosen. Each entry carries its document's id.

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

class TPrintOrderLists : public QWidget {
    Q_OBJECT
public:
    // `kind` names the documents in the hints ("Image", "Document").
    TPrintOrderLists(const QString &availableCaption, const QString &orderCaption, const QString &kind,
                     const QString &noneText, QWidget *parent = nullptr);

    // Fills the source list; with no entries the buttons are disabled, the list captions
    // hidden and the "none" text shown.
    void setAvailable(const std::vector<std::pair<QString, int>> &entries);

    QListWidget *source() const { return m_source; }
    QListWidget *printList() const { return m_print; }
    // The ids in printing order, and the texts.
    std::vector<int> printIds() const;
    QStringList printTexts() const;

    // Moves the selected entries of `from` to the end of the other list, walking `from`
    // from its last entry to its first (several selected arrive in reverse order).
    void moveSelected(QListWidget *from);
    void moveAll(QListWidget *from);
    void moveCurrent(int step); // -1 up, +1 down in the print list
    // Moves the first source entry with exactly this text to the end of the print list;
    // false when there is none.
    bool takeByText(const QString &text);
    void refreshButtons();

private:
    QListWidget *m_source;
    QListWidget *m_print;
    QLabel *m_sourceCaption;
    QLabel *m_printCaption;
    QLabel *m_none;
    std::vector<QToolButton *> m_moveButtons; // add, add all, remove, remove all
    std::vector<QToolButton *> m_orderButtons; // down, up
};
