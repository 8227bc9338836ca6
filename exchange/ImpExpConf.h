#pragma once
// The picker of the named configuration under which the import and export wizards keep
// their settings: one file per configuration in the folder it lists.

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TForm_ImpExpConf : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ImpExpConf(QWidget *parent = nullptr);

    QString ConfigFolder;   // set by the opener
    QString ConfigFileName; // the chosen name + ".ini", after OK

    QLabel *Label1;
    QListWidget *ListBox1;
    QPushButton *ExitBtn;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void FormShow();
    void BitBtn1Click();
    void ListBox1DblClick(QListWidgetItem *item);
    void ExitBtnClick();
    void FormClose();

    // True for a name that stays a plain file of the configuration folder.
    static bool IsPlainConfigName(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};

// Makes `folder` when missing and lets the user pick a configuration in it; the full path
// of the chosen file, or empty text after Cancel.
QString PickExchangeConfiguration(QWidget *parent, const QString &folder, const QString &caption, const QString &label);
