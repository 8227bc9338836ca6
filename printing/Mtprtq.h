#pragma once
// The report system through which the whole program prints. A form sets the events of its
// Report (print, new page, header, footer), optionally DefaultName, and runs it for the
// signed-on user with ExecuteForUser. The set-up stage lets the user choose the output:
// the printer, the preview, a PDF file, a file in one of the export formats or as a print
// file, or the user's print queue, where the report is stored as a row of Queue.db.
//
// Beside it: joining saved reports (TAddFiles), the temporary print-file namer and tnedit,
// the numeric edit with accounting-style negatives.

#include "platform/report/ReportCanvas.h"

#include <QLineEdit>
#include <QObject>

#include <functional>
#include <memory>

namespace orv::db {
class DataSet;
}
namespace orv::report {
struct ExportFormat;
class PageStore;
}

enum class TReportDest { Printer, Preview, File };

// The outputs remembered per user in PrtDeflts.ini ("PrintDefault_Output").
enum TPrintDefaultOutput : int { pdoNone = 0, pdoPrinter = 1, pdoPreview = 2, pdoPDF = 3, pdoFile = 4, pdoQueue = 5 };

// PrtDeflts.ini: in the program's folder, or in the user's configuration folder where the
// program's folder cannot be written.
QString PrtDefltsIniPath();

class TMTSetupForm;

class TDBReportSystem : public QObject {
    Q_OBJECT
public:
    explicit TDBReportSystem(QObject *parent = nullptr);
    ~TDBReportSystem() override;

    // The report whose events the caller sets.
    orv::report::ReportCanvas Report;

    QString tempfile;      // kept for the forms that set it; not used here
    QString BLOBDataField; // the BLOB field that receives a queued report
    QString JobDataField;  // the text field that receives the job name
    orv::db::DataSet *DataSource = nullptr;
    QString DefaultName; // default job name

    QString TitleSetup = QStringLiteral("Report Setup");
    QString TitleStatus = QStringLiteral("Report Status");
    QString TitlePreview = QStringLiteral("Report Preview");
    QString StatusFormat = QStringLiteral("Generating page %p");
    QString PrinterStatusFormat = QStringLiteral("Printing page %p");
    QString JobTitle = QStringLiteral("ReportPrinter Report");

    // What the system allows.
    bool AllowSetup = true;
    bool AllowPrinter = true;
    bool AllowPreview = true;
    bool AllowFile = true;
    bool AllowCopies = true;
    bool AllowCollate = true;
    bool AllowDuplex = true;
    bool AllowPrinterSetup = true;
    TReportDest DefaultDest = TReportDest::Preview;

    // The output chosen in the set-up: destination, file name (or queue job name) and, for
    // a file, the export format (none: the engine's print file).
    TReportDest OutputDest = TReportDest::Preview;
    QString OutputFileName;
    const orv::report::ExportFormat *Renderer = nullptr;
    int Copies = 1;
    bool Collate = false;
    bool Duplex = false;

    // Runs the report for the user: a queued report becomes a posted row of Queue.db in
    // the data root with the date, the time and the user's id.
    void ExecuteForUser(const QString &userName, int userId);
    // The file printer: the set-up, then the pages of a saved report (in place of the
    // report's own events) to the chosen output, the queue included.
    void ExecuteFileForUser(const QString &userName, int userId, std::shared_ptr<const orv::report::PageStore> pages);
    // Set-up and output; 1 when the report went to the queue, 2 otherwise.
    int RunReport();
    // Renders the report into the BLOB field of the data source's current row.
    void PrintToBlob();

    const QString &UserName() const { return m_userName; }
    int UserID() const { return m_userId; }
    bool QueueChosen() const { return m_queueChosen; }
    void setQueueChosen(bool on) { m_queueChosen = on; }

    // The set-up stage: chooses the output and returns false when the user cancelled.
    // The "Report Setup" dialog unless replaced (tests answer it here).
    std::function<bool(TDBReportSystem &)> setupDialog;
    // A set-up stage that sends the report to a PDF file without asking, as the user does
    // who picks the file output and the PDF format; batch runs and tests install it.
    static std::function<bool(TDBReportSystem &)> pdfFileSetup(const QString &fileName);
    // Shows a finished report in the preview; a modal preview window unless replaced.
    std::function<void(TDBReportSystem &, std::shared_ptr<const orv::report::PageStore>)> showPreview;

private:
    void produce();
    orv::report::PageStore generate();

    QString m_userName;
    int m_userId = -1;
    bool m_queueChosen = false;
    std::shared_ptr<const orv::report::PageStore> m_filePages;
};

// Joins two saved report files: FileC gets the pages of FileA followed by those of FileB,
// numbered on. Progress runs from 0 to 100 while FileC is written.
class TAddFiles : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString FileA, FileB, FileC;
    int Progress = 0;
    std::function<void(TAddFiles &)> OnProgress;
    // Raises EFileError when the names clash, an input is missing or not a saved report;
    // nothing is written then.
    void MergeFiles();
};

// A new empty file in the temporary folder whose name starts with "KVW"; its name.
QString NewTempPrintFileName();

// A numeric edit that takes accounting-style negatives: "(5)" and "-5" are both -5.
class tnedit : public QLineEdit {
    Q_OBJECT
public:
    explicit tnedit(QWidget *parent = nullptr);
    bool IntOnly = false; // no decimal point
    // Normalizes the text, then its value.
    double GetNumericValue();
    // Brings the text into its complete form ("(5." becomes "(5.0)", "-" becomes "-0.0").
    void Normalize();
    static QString normalized(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool accepts(QChar c) const;
};
