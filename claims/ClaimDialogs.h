#pragma once
// Small modal dialogs around a claim: the claim dates, the date-of-loss picker, the
// new-claim chooser and the warning that the claims database has grown large.

#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace orv::db {
class DataSet;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXDateDBEdit;
}

// "Important Claim Dates" over a claims row; the caller sets the row's dataset.
class TPropertyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TPropertyInfo(QWidget *owner);
    void setLocalClaimSource(orv::db::DataSet *claims);
    orv::dataui::DataSource *LocalClaimSource;

    void FormShow();
    void DateOfLossExit();
    void DoneClick();
    void CancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    orv::controls::TXXDateDBEdit *m_dateOfLoss = nullptr;
    int m_helpTopic = 0;
};

// "Enter Date of Loss": a month calendar and the chosen date's text.
class TDateOfLossPickerForm : public QDialog {
    Q_OBJECT
public:
    explicit TDateOfLossPickerForm(QWidget *owner = nullptr);
    QCalendarWidget *MonthCalendar1;
    QLineEdit *Edit1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeCalendarDate();
};

// The new-claim chooser ("Claim Setup Wizard"); each button closes it with its result.
class TForm_newest : public QDialog {
    Q_OBJECT
public:
    explicit TForm_newest(QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *button(const char *name, const QString &text, const QString &hint, int result);
    bool m_captionSet = false;
};

// "Number of Claims Affecting Performance".
class TFormExcessiveClaims : public QDialog {
    Q_OBJECT
public:
    static TFormExcessiveClaims *CreateWithCounts(QWidget *owner, bool allUsers, bool show, int total, int closed);
    TFormExcessiveClaims(QWidget *owner, bool allUsers, bool show, int total, int closed);
    // The message for the counts.
    static QString Message(bool allUsers, int total, int closed);
    void done(int result) override;

private:
    QCheckBox *m_dontShow;
};

// Registers the chooser as the claim view's set-up choice.
void RegisterClaimSetupChoice();
