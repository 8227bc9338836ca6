#pragma once
// The modal "Calendar" dialog: a month grid, a year box, month arrows and the month's name.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orv::controls {

class TCalendarDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCalendarDlg(QWidget *parent = nullptr);

    // The date in and out; invalid for none (the dialog then opens on today).
    QDate Date;
    int HelpContext = 0;

    void SpinButton1DownClick();
    void SpinButton1UpClick();
    void FormActivate();

protected:
    bool event(QEvent *event) override;

private:
    void showMonth();

    QCalendarWidget *m_calendar = nullptr;
    QSpinBox *m_year = nullptr;
    QLineEdit *m_monthName = nullptr;
    QStringList m_monthNames;
};

} // namespace orv::controls
