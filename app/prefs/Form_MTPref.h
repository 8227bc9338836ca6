#pragma once
// The preference dialog: the categories on the left, one page at a time on the right.
// A page is created when its category is chosen and freed, saving its keys, when another
// is chosen or the dialog is done. The dialog closes only through "Done".

#include <QDialog>
#include <QStringList>

class QListWidget;
class QVBoxLayout;

class TForm_MTPref : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTPref(QWidget *parent = nullptr);
    ~TForm_MTPref() override;

    // The categories of this edition, in list order.
    static QStringList Categories();

    QWidget *Page() const { return m_page; }
    int HelpContext() const { return m_helpContext; }

    void CategoryListClick(int row);
    void DoneClick();
    void HelpClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ClosePage();

    QListWidget *m_list;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    QWidget *m_page = nullptr;
    int m_helpContext = 0;
    bool m_done = false;
};
