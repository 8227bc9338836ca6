#pragma once
// The print queue: the signed-on user's queued reports (rows of Queue.db), gathered into a
// selected list in any order and joined into one report that is printed, previewed, saved
// (as a print file or a self-viewing printout), turned into PDF or attached to an e-mail.

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QToolButton;
class TMailFormLink;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::db {
class Table;
}
namespace orv::report {
class ReportPreviewWindow;
}

// The previewer program's file beside the running program.
QString PreviewerProgramPath();

// Builds the self-viewing printout of `printFile`: a copy of the previewer program named
// after the print file (extension ".exe"), with the printout appended. Answers false and
// leaves no program file when the previewer is missing (it has said so); failures of the
// copy or the append raise orv::EFileError with the system's text.
bool BuildSelfViewingPrintout(const QString &printFile, QString &programFile);

// One entry of the selected list: a queue row by its key.
struct TMTData {
    int MTKey = 0;
};

class TForm_MTQueue : public QDialog {
    Q_OBJECT
public:
    // With `mail` the screen attaches print files to that e-mail form's message (the
    // attach buttons shown instead of the print buttons).
    explicit TForm_MTQueue(QWidget *parent = nullptr, TMailFormLink *mail = nullptr);
    ~TForm_MTQueue() override;

    // Opens the queue; false (the open's error shown) when it cannot be opened, and the
    // screen is then not to be shown.
    bool OpenQueue();
    // Shown modally when the queue opens.
    static void ShowQueue(QWidget *parent, TMailFormLink *mail = nullptr);

    orv::db::Table *Queue() const { return m_queue.get(); }
    const std::vector<std::unique_ptr<TMTData>> &SelectedList() const { return m_list; }
    bool QueuePreviewLoaded = false;

    orv::dataui::DataGrid *QueueGrid;
    QListWidget *SelectedListBox;
    QToolButton *IncludeBtn, *IncAllBtn, *SpeedButton24, *MoveUp, *MoveDown, *SpeedButton1, *SpeedButton2;
    QToolButton *SB_Print, *SB_Prev, *SB_Prev2, *SBPsetup, *SB_Save, *SB_PDF, *SB_Attach, *SB_ALDone, *SB_Help;
    QLineEdit *Edit1;
    QCheckBox *CBAttachPreviewer;
    QLabel *FileLabel;
    orv::report::ReportPreviewWindow *PreviewPane;

    // Prints a joined report; the current printer unless replaced (tests record here).
    std::function<void(const QString &printFile)> printFile;

public slots:
    void IncludeBtnClick();
    void IncAllBtnClick();
    void SpeedButton24Click();
    void MoveUpClick();
    void MoveDownClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SB_PrintClick();
    void SB_PrevClick();
    void SBPsetupClick();
    void SB_SaveClick();
    void SB_PDFClick();
    void SB_AttachClick();
    void SB_ALDoneClick();
    void SB_HelpClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void UpdateQueueButtons();
    void updateListButtons();
    void addEntry(int key);
    QString rowName(int key);
    bool extract(int key, const QString &file);
    // Joins the selected list into one print file and runs `use` on it; every temporary
    // file is deleted afterwards.
    void withJoinedList(const std::function<void(const QString &file)> &use);
    void showInPane(const QString &file, const QString &name);
    bool deleteRow(bool inList);

    TMailFormLink *m_mail;
    int m_helpContext = 0;
    std::unique_ptr<orv::db::Table> m_queue;
    orv::dataui::DataSource *m_source;
    std::vector<std::unique_ptr<TMTData>> m_list;
};
