#pragma once
// The splash window of start-up: the product's picture in a borderless window that
// closes itself after four seconds, or at a click or a key.

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

class TForm_Splash : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Splash(QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *Image1;
    QTimer *Timer1;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
