#pragma once
// The activity log entries: "Activity Log Detail" (one row of the claim's MTTS.DB with its
// cost at the claim's rates), "Stored Activity Details" (one row of the shared MTACTION.DB)
// and "Stored Activity Listing", which keeps the stored activities and sends them into the
// open claim's log (mode 0), into any claim chosen by drawer and claim (mode 1), or only
// maintains them (mode 2).

#include "practice/ActivityRows.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// A number box as the activity dialogs have it: up to 13 characters, digits with an
// optional point and two decimals, or digits only.
QLineEdit *ActivityNumberBox(QWidget *owner, const char *name, orv::dataui::DataSource *source, const char *field,
                             bool wholeOnly);

class TForm_TS : public QDialog {
    Q_OBJECT
public:
    explicit TForm_TS(QWidget *owner);
    ~TForm_TS() override;

    orv::dataui::DataSource *DS_TS; // the claim's log, in append or edit
    ActivityRates Rates;

    orv::controls::TXXDateDBEdit *DBDate;
    QPlainTextEdit *DBMemoDescription, *DBMemoComments;
    QPushButton *SB_Spell1, *SB_Spell2;
    QCheckBox *CB_Billable, *CB_Paid, *CB_PrintNotes;
    QLineEdit *EHours, *EMiles, *EPhotos, *EPhone, *ETolls, *EParking, *EReports, *EOther;
    QLabel *LTotalCost, *LCalculating;
    QPushButton *BB_Done, *BB_Help, *BB_Another, *BB_Cancel;
    QTimer *Timer1;

    void Recalculate();
    void Timer1Timer();
    void BB_AnotherClick();
    void BB_DoneClick();
    void BB_CancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool checked();
    void boxChanged();
    bool m_inRecalc = false;
    bool m_finished = false;
};

class TForm_ActDet : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ActDet(QWidget *owner);
    ~TForm_ActDet() override;

    orv::dataui::DataSource *DS_Action; // MTACTION.DB, in append or edit
    QPlainTextEdit *DBMemoDescription;
    QPushButton *SB_Spell1;
    QCheckBox *CB_Billable;
    QLineEdit *EHours, *EMiles, *EPhotos, *EPhone, *ETolls, *EParking, *EReports, *EOther;
    QPushButton *BB_Done, *BB_Help, *BB_Another, *BB_Cancel;

    void BB_AnotherClick();
    void BB_DoneClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_finished = false;
};

class TForm_action : public QDialog {
    Q_OBJECT
public:
    // Mode 0: the caller binds DS_Action to its stored activities and DS_Log to the open
    // claim's log; mode 1 and 2 open their own stored activities, mode 1 also the drawers
    // and the claims.
    static TForm_action *CreateWithMode(QWidget *owner, int mode);
    TForm_action(QWidget *owner, int mode);
    ~TForm_action() override;

    orv::dataui::DataSource *DS_Action, *DS_Log;
    orv::dataui::DataGrid *DBGrid1;
    QWidget *Panel_Claim;
    QComboBox *CB_Drawer, *CB_Claim;
    QPushButton *SB_AAPost, *SB_AADone, *SB_AANew, *SB_AAEdit, *SB_AADelete, *SB_AAHelp;

    int Mode() const { return m_mode; }
    void SB_AAPostClick();
    void SB_AANewClick();
    void SB_AAEditClick();
    void SB_AADeleteClick();
    void CB_DrawerChange();
    // The folder of the claim chosen in mode 1; empty when none.
    QString ChosenClaimDir() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openDetail();
    int m_mode;
    int m_rowPercent = 100;
    std::unique_ptr<orv::db::Table> m_actions, m_drawers, m_claims;
};

// "Stored Activities..." (mode 2, Send hidden) and "Global Activities..." (mode 1) of the
// main window, modal, freed when closed.
void ShowStoredActivities(QWidget *owner);
void ShowGlobalActivities(QWidget *owner);
