#pragma once
// The preview window of a report: a frame around the preview widget with rulers in inches,
// the zoom and page commands, and commands to print the report and to save it (as a print
// file or in one of the export formats, chosen by the file name's extension). It opens
// maximized at zoom 100.

#include "platform/report/ReportPreview.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace orv::report {

class PreviewRuler;

class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewWindow(QWidget *parent = nullptr, const QString &title = QStringLiteral("Report Preview"));
    ~ReportPreviewWindow() override;

    ReportPreview *preview() const { return m_preview; }
    void setPages(std::shared_ptr<const PageStore> store);
    // The job name of printouts.
    void setJobName(const QString &name) { m_jobName = name; }

    // Chooses the printer for the print command; the print dialog unless replaced.
    std::function<bool(QPrinter &printer, int pageCount)> choosePrinter;

    // Writes the report to `fileName`: "*.KVP" and "*.QVR" as a print file, the export
    // formats by their extensions, "*.txt" as plain text. Raises EConvertError for another
    // extension and EFileError when the file cannot be written.
    void saveTo(const QString &fileName) const;

public slots:
    // The commands; failures are shown through the message service.
    void printReport();
    void saveReport();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A command button at the end of the tool bar; screens built on this window add theirs.
    QToolButton *addButton(const QString &name, const QString &caption, const QString &hint);

private:
    void updateTexts();
    void zoomEdited();
    void pageEdited();

    ReportPreview *m_preview = nullptr;
    QScrollArea *m_area = nullptr;
    PreviewRuler *m_hRuler = nullptr;
    PreviewRuler *m_vRuler = nullptr;
    QLineEdit *m_zoomEdit = nullptr;
    QLineEdit *m_pageEdit = nullptr;
    QLabel *m_pageLabel = nullptr;
    QWidget *m_toolBar = nullptr;
    QString m_jobName = QStringLiteral("ReportPrinter Report");
};

} // namespace orv::report
