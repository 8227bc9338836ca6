/*
 * Shows a saved report file in the inherited preview window and prints it through the report
 * system. The constructor reworks the inherited toolbar, and Open leads through a file choice to
 * OpenFile, which loads the pages, hands them to the preview and keeps the job name that printing
 * uses later. The zoom and page boxes stay disabled until a first file has loaded.
 */
#include "reports/MTPrev.h"

#include "foundation/HelpTopics.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/PrintFile.h"
#include "printing/Mtprtq.h"
#include "foundation/CurrentUser.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TForm_MTPrev::TForm_MTPrev(QWidget *parent) : orv::report::ReportPreviewWindow(parent, QStringLiteral("ORVANE File Previewer"))
{
    setObjectName(QStringLiteral("Form_MTPrev"));
    // Saving and the plain close of the report preview are not commands of this screen.
    for (const char *name : {"SBSave", "SBClose"})
        if (auto *b = findChild<QToolButton *>(QLatin1String(name)))
            b->hide();

    // Printing goes through the report system's output choice, with the opened file as
    // the file printer's file.
    if (auto *print = findChild<QToolButton *>(QStringLiteral("SBPrint"))) {
        // Drops the button's connections to this window, so that a print handler wired by the base
        // class does not run beside SBPrintClick on the same click.
        print->disconnect(this);
        connect(print, &QToolButton::clicked, this, &TForm_MTPrev::SBPrintClick);
    }
    SpeedButton1 = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("Open"), QStringLiteral("Open File"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_MTPrev::SpeedButton1Click);
    connect(addButton(QStringLiteral("SB_ALDone"), QStringLiteral("Done"), QStringLiteral("Accept Changes and Close")),
            &QToolButton::clicked, this, &QDialog::accept);
    connect(addButton(QStringLiteral("SB_Help"), QStringLiteral("Help"), QStringLiteral("Help")), &QToolButton::clicked, this,
            &TForm_MTPrev::SB_HelpClick);

    Label_FileName = new QLabel(QStringLiteral("File Name :"), this);
    Label_FileName->setObjectName(QStringLiteral("Label_FileName"));
    Label_FileName->setContentsMargins(6, 2, 6, 2);
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->insertWidget(1, Label_FileName);
    setZoomPanelEnabled(false);
}

void TForm_MTPrev::setZoomPanelEnabled(bool enabled)
{
    for (const char *name : {"ZoomEdit", "PageEdit"})
        if (auto *edit = findChild<QLineEdit *>(QLatin1String(name)))
            edit->setEnabled(enabled);
}

bool TForm_MTPrev::OpenFile(const QString &fileName)
{
    // Loading finishes before any widget or member is touched, so a failed read leaves the earlier
    // pages, label and job name in place.
    std::shared_ptr<const orv::report::PageStore> pages;
    try {
        pages = std::make_shared<const orv::report::PageStore>(orv::report::loadPrintFile(fileName));
    } catch (const orv::Exception &e) {
        orv::Messages().showException(e.message());
        return false;
    }
    setZoomPanelEnabled(true);
    Label_FileName->setText(QStringLiteral("File Name : ") + QFileInfo(fileName).absoluteFilePath());
    // Handing the preview the new pages lets go of the previous file.
    setPages(std::move(pages));
    // Only the last suffix is cut: "claim.v2.kvp" gives the job name "claim.v2".
    m_jobName = QFileInfo(fileName).completeBaseName();
    setJobName(m_jobName);
    PreviewLoaded = true;
    return true;
}

void TForm_MTPrev::HideOpenButton()
{
    SpeedButton1->hide();
}

void TForm_MTPrev::SpeedButton1Click()
{
    const QString fileName =
        orv::Messages().getOpenFileName(QStringLiteral("Open"), QString(), QStringLiteral("Orvane File Preview (*.KVP *.kvp)"));
    if (fileName.isEmpty())
        return;
    // A name that stands for a folder is turned away here too, since isFile accepts files only.
    if (!QFileInfo(fileName).isFile()) {
        orv::Messages().showMessage(fileName + QStringLiteral("\nFile not found."));
        return;
    }
    OpenFile(fileName);
}

void TForm_MTPrev::SBPrintClick()
{
    // The pages are dereferenced further down, so printing stops here while no file has been
    // opened.
    if (!preview()->pages() || preview()->pageCount() == 0)
        return;
    try {
        TDBReportSystem system;
        system.TitleSetup = QStringLiteral("Output Options");
        system.DefaultName = m_jobName;
        system.JobTitle = m_jobName;
        if (outputChoice)
            system.setupDialog = outputChoice;
        // The job gets its own copy of the pages, separate from the store that the preview holds
        // and that a later Open replaces.
        system.ExecuteFileForUser(CurrentUserName, CurrentUserID,
                                  std::make_shared<const orv::report::PageStore>(*preview()->pages()));
    } catch (const orv::Exception &e) {
        // A silent exception ends the job without a message of its own.
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
}

void TForm_MTPrev::SB_HelpClick()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("Report File Preview")));
}

void TForm_MTPrev::showEvent(QShowEvent *event)
{
    // Pages loaded before the window is shown stay in the preview, but the flag drops to false
    // until OpenFile succeeds again.
    PreviewLoaded = false;
    orv::report::ReportPreviewWindow::showEvent(event);
}
