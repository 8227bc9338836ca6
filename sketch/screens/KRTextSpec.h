#pragma once
// The "Text Attributes" dialog of the text tools: the text to write and the angle it is
// turned by, which the rotate button edits in the "Rotate Angle" dialog.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_KRTextSpec : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRTextSpec(QWidget *owner = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    int Angle() const { return m_angle; }
    void SetAngle(int degrees) { m_angle = degrees; }
    // The label tools write straight text: they hide the rotate button.
    void SetRotateVisible(bool visible);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BB_Rotate, *OKBtn, *CancelBtn;

public slots:
    void BB_RotateClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_angle = 0;
    bool m_rotateVisible = true;
};

// Shows the text dialog of `owner` prepared with `text`, `angle` and its caption label;
// on OK gives the text and angle back and returns true. The sketch's editing asks for
// text through this one routine.
bool EditTextAndAngle(QWidget *owner, QString &text, int &angle, bool rotateVisible,
                      const QString &label = QStringLiteral("Enter Text:"));
