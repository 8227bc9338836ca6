#pragma once
// The claim archive dialog: archive mode writes the claims selected in the main window's
// claim grid into a ".KVZ" archive; unarchive mode lists an archive's claims and restores
// the chosen ones as new claims in the Inbox. TArcDialog1 writes the same archive for the
// e-mail sender from the e-mail form's list of claims.

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class TMailFormLink;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::db {
class Table;
}

class TArcDialog : public QDialog {
    Q_OBJECT
public:
    // `grid`: the main window's claim grid (archive mode), null in unarchive mode.
    TArcDialog(QWidget *owner, orv::dataui::DataGrid *grid, bool archive);
    ~TArcDialog() override;
    static TArcDialog *CreateForGrid(QWidget *owner, orv::dataui::DataGrid *grid, bool archive);
    // The mail reader's unarchive dialog on a saved attachment: Browse hidden, the
    // attachment's name shown, the archive loaded at once.
    static TArcDialog *CreateForMailReader(QWidget *owner, const QString &attachmentName, const QString &savedPath);

    QLabel *LArcName;
    QLineEdit *EArcName;     // the archive's full path
    QLineEdit *EArcNameShow; // the mail reader's read-only name
    QPushButton *SpeedButton1;
    QLabel *LFiles;
    QListWidget *FileList;
    orv::dataui::DataGrid *ArcGrid;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *PrtListBtn;
    QPushButton *SelectAllBtn;
    QProgressBar *Gauge1;
    QLabel *LGauge;

    bool ArchiveMode() const { return m_archive; }
    // "arcs.db", "arcs1.db", or "NEWVERSION" while no catalogue is loaded.
    const QString &CatalogueName() const { return m_catalogueName; }
    int HelpContext() const { return m_helpContext; }
    orv::db::Table *Catalogue() const { return m_catalogue.get(); }

    // How "Prt List" shows the listing (the desktop's text viewer unless replaced).
    static void SetListingViewer(std::function<void(const QString &path)> viewer);

public slots:
    void SpeedButton1Click();
    void EArcNameChange();
    void EArcNameExit();
    void OKBtnClick();
    void HelpBtnClick();
    void PrtListBtnClick();
    void SelectAllBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

    // Archiving shared with the mail archive: `claims` gives each claim to archive in
    // turn (positioning a claims-list row and locking it; false skips it), `archived`
    // is told of each one that went in. Returns true when an archive with at least one
    // claim and no failure was written.
    bool writeArchive(const QString &name, int count, const std::function<orv::db::Table *(int)> &claimAt,
                      const std::function<void()> &release, const std::function<void(int)> &archived);
    virtual void setGauge(int percent);
    virtual void setStatus(const QString &text);

    bool m_archive;
    orv::dataui::DataGrid *m_grid;
    bool m_keepOpen = false;

private:
    void build();
    void archiveClaims();
    void restoreClaims();
    void loadArchive();
    void dropArchive();
    void restoreOne(const QString &inbox, class TClaimArchiveReader &reader, orv::db::Table &claims);
    // Makes the restored claim in `folder` the claim `newId` of the Inbox folder `subDir`.
    void finishRestoredFolder(const QString &folder, const QString &subDir, int newId);

    int m_helpContext = 0;
    QString m_catalogueName;
    QStringList m_converted; // Paradox tables converted (catalogue and restored claims)
    QStringList m_restored;  // the claim numbers this OK brought into the Inbox
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<orv::db::Table> m_catalogue;
    orv::dataui::DataSource *m_catalogueSource;
};

// The e-mail sender's archive: the claims of the form's list, progress on the form.
class TArcDialog1 : public TArcDialog {
    Q_OBJECT
public:
    TArcDialog1(TMailFormLink *form, bool archive);
    static TArcDialog1 *CreateForMail(TMailFormLink *form, bool archive);

    // Archives the listed claims into EArcName's file. True when the archive holds at
    // least one claim and no error; otherwise the file is not left for sending.
    bool OKBtnClick();
    bool Succeeded = false;

protected:
    void setGauge(int percent) override;
    void setStatus(const QString &text) override;

private:
    TMailFormLink *m_form;
};

// Registers the dialog for the main window's archive commands.
void RegisterClaimArchive();

// What the archive dialogs (this one and the cost database's GMT archive) share.
// `name` with the extension `extension` (without the dot, e.g. "KVZ") in place of any
// other; an empty name stays empty.
QString WithArchiveExtension(const QString &name, const QString &extension);
// The progress bar "Gauge1" and the status line "LGauge" under it, added to `layout`.
void AddArchiveGauge(QWidget *owner, QBoxLayout *layout, QProgressBar *&gauge, QLabel *&status);
// The controls disabled while a run goes on, enabled again however it ends.
class TArchiveControlsOff {
public:
    explicit TArchiveControlsOff(std::initializer_list<QWidget *> controls);
    ~TArchiveControlsOff();
    TArchiveControlsOff(const TArchiveControlsOff &) = delete;
    TArchiveControlsOff &operator=(const TArchiveControlsOff &) = delete;

private:
    std::vector<QWidget *> m_controls;
};
