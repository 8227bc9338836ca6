#pragma once
// "MiniDB Save": asks for a name, or lets the user pick one or several entries of a list
// (macro names, add-on templates, GMT archives, depreciation tables). The caller sets up
// the public controls, shows the dialog modally and reads them; names are checked by the
// caller.

#include "areas/FormDialog.h"

#include <QTreeWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The two-column pick list: each entry is added as the name, a tab and the description.
class TTabbedListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTabbedListBox(QWidget *parent = nullptr);
    void AddEntry(const QString &tabbedText);
    // The entry as it was added (name, tab, description); empty when none is selected.
    QString SelectedEntry() const;
    void ClearTabs();
    void SetTabStop(int position);
};

class TListSaveForm : public TFormDialog {
    Q_OBJECT
public:
    explicit TListSaveForm(QWidget *owner = nullptr);

    // Switches to the two-column list (its titles shown, the name box and plain list
    // hidden), 332 x 332 pixels.
    void UseTabbedList();
    // A double click on a list entry then accepts the dialog.
    void EnableDblClickAccept() { m_dblClickAccept = true; }
    bool DblClickAccept() const { return m_dblClickAccept; }

    QLabel *Message1, *Message2;
    QComboBox *cb;
    QLineEdit *Edit1;
    QListWidget *List1;
    TTabbedListBox *RkTabbedListBox1;
    QLabel *Label1, *Label2;
    QPushButton *Bok, *bcancel;

    void FormCreate();
    void FormShow() override;
    void List1DblClick();

private:
    bool m_dblClickAccept = false;
};
