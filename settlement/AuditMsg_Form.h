#pragma once
// "Audit Message": one advisory text of the data root's Advisory.db with up to three
// buttons whose captions and meanings the caller sets, and a check box with which the
// adjuster silences the advisory in the claim. The caller makes it for one showing, finds
// the advisory, sets the controls, shows it modally (OK or Cancel) and frees it.
#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
namespace orv::db {
class Table;
}

class TFrm_AuditMessage : public QDialog {
    Q_OBJECT
public:
    // Opens Advisory.db of the data root; failures (a missing table) reach the caller.
    explicit TFrm_AuditMessage(QWidget *owner = nullptr);
    ~TFrm_AuditMessage() override;

    // Shows advisory `id`; when there is none, says "Unable to locate Advisory ID" and
    // leaves the table where it was.
    void LocateAdvisory(int id);

    QLabel *Label1;
    QLabel *Image1;
    QTextEdit *DBWPRichText1;
    QCheckBox *CheckBox1;
    QLabel *Label2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn3;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void showCurrentAdvisory();

    std::unique_ptr<orv::db::Table> m_table;
};

// The advisory picture: the data root's GRAPHICS/Advisory.png when present, else the
// program's own.
QPixmap AdvisoryPicture();
// Shows an advisory text: RTF with its formats, anything else as plain text.
void ShowAdvisoryText(QTextEdit *view, const QString &text);
// Shows advisory `id` modally with only its close button: no check box and no choices.
void ShowAdvisoryNotice(QWidget *owner, int id);
