#pragma once
// The GMT archive dialog: a user GMT written into one ".GMT" archive file, and an archive
// brought back under the cost database it belongs to. The mode is fixed when the dialog
// is made. The GMT routines drive it without showing it: set EArcName, choose the pair
// (archive mode) and call ArchiveBtnClick; Succeeded then says whether it was done.

#include "pricing/GmtArchive.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TWaitForm;

class TDBArcDialog : public QDialog {
    Q_OBJECT
public:
    // `gauge`: the caller's progress window, or null for the dialog's own Gauge1.
    static TDBArcDialog *CreateForMode(QWidget *owner, TWaitForm *gauge, bool archive);
    TDBArcDialog(QWidget *owner, TWaitForm *gauge, bool archive);

    bool ArchiveMode() const { return m_archive; }
    // True when the last ArchiveBtnClick wrote the archive or installed the GMT.
    bool Succeeded = false;
    // True when the last unarchiving stopped at the user's "No" or at a database that is
    // not installed: the archive itself was sound.
    bool Declined = false;
    // The inspected archive's id (unarchive mode); empty when none was read.
    const TGMTArchiveId &ArchiveId() const { return m_id; }
    bool ArchiveValid() const { return m_valid; }

    QLabel *LArcName;
    QLineEdit *EArcName;
    QPushButton *SpeedButton1;
    QLabel *LDB;
    QComboBox *CBDB;
    QLineEdit *EDB;
    QLabel *LGMT;
    QComboBox *CBGMT;
    QLineEdit *EGMT;
    QCheckBox *CBNoEdit;
    QProgressBar *Gauge1;
    QLabel *LGauge;
    QPushButton *ArchiveBtn;
    QPushButton *HelpBtn;
    QPushButton *DoneBtn;

    int HelpContext() const { return m_helpContext; }

public slots:
    void SpeedButton11Click();
    void EArcNameChange();
    void EArcNameExit();
    void CBDBChange();
    void ArchiveBtnClick();
    void DoneBtnClick();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void FormShow();
    void archive();
    void unarchive();
    void setProgress(int percent);
    void clearInspection();

    bool m_archive;
    TWaitForm *m_gauge;
    int m_helpContext = 0;
    bool m_valid = false;
    TGMTArchiveId m_id;
    QString m_inspectFailure;
};

// The name with the extension ".GMT" in place of any other (none for an empty name).
QString ForceGMTExtension(const QString &name);
// Makes the first free folder "GMT.<n>" (n from 0; a folder of that name in any letter
// case counts as taken) in the database folder and returns its name. Making the folder
// is the claim on it, so two workstations never get the same n. Throws orv::EFileError
// when no folder can be made.
QString ClaimNewGMTFolder(const QString &databaseDir);
