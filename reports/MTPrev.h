#pragma once
// The file previewer: shows a saved report file (".KVP") page by page and prints it. The
// mail reader hands it a received print file with the open command hidden; otherwise the
// user opens any saved report file with "Open".

#include "platform/report/ReportPreviewWindow.h"

#include <functional>

class QLabel;
class TDBReportSystem;
class QToolButton;

class TForm_MTPrev : public orv::report::ReportPreviewWindow {
    Q_OBJECT
public:
    explicit TForm_MTPrev(QWidget *parent = nullptr);

    // True while the preview holds a file opened through "Open"; false each time the
    // screen is shown.
    bool PreviewLoaded = false;

    // Opens `fileName` in the preview at its first page and names it in the file label;
    // a file that cannot be read is reported and the screen stays as it was.
    bool OpenFile(const QString &fileName);
    // The mail reader's use: no "Open" command.
    void HideOpenButton();

    // The output choice of Print; the report system's "Output Options" dialog unless
    // replaced (tests answer it here).
    std::function<bool(TDBReportSystem &)> outputChoice;

public slots:
    void SpeedButton1Click();
    void SBPrintClick();
    void SB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setZoomPanelEnabled(bool enabled);

    QLabel *Label_FileName = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QString m_jobName = QStringLiteral("ReportPrinter Report");
};
