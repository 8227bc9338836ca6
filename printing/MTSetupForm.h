#pragma once
// "Report Setup": where a report goes (printer, preview, print queue, PDF file or a file
// in one of the export formats), with copies, collation and duplex. Each user's last
// choice is remembered in PrtDeflts.ini and offered again.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDBReportSystem;
namespace orv::report {
struct ExportFormat;
}

class TMTSetupForm : public QDialog {
    Q_OBJECT
public:
    TMTSetupForm(TDBReportSystem &system, const QString &userName, int userId, const QString &defaultName,
                 QWidget *parent = nullptr);

    // "<device> on <port>" of the current printer; empty when no printer is installed.
    // Replaceable so that tests can have a printer.
    static std::function<QString()> printerDescription;

    bool QueueChosen() const { return m_queueChosen; }

    QRadioButton *PrinterRB, *PreviewRB, *FileRB, *RB_PDF, *RadioButton1;
    QLineEdit *FileNameED, *Edit_PDF, *editFileName;
    QToolButton *SB_PDF, *SB_File;
    QComboBox *cboxFormat;
    QLabel *PrinterLabel, *CopiesLabel;
    QSpinBox *CopiesED;
    QCheckBox *CollateCK, *DuplexCK;
    QPushButton *OKBB, *CancelBB, *SetupBB;

public slots:
    void OKBBClick();

private:
    enum Choice { None, Printer, Preview, Queue, PDF, File };
    Choice choice() const;
    void applyChoice();
    void browse(QLineEdit *box);
    void FormShow();
    void refreshPrinterLabel();

    TDBReportSystem &m_system;
    QString m_userName;
    int m_userId;
    QString m_defaultName;
    const orv::report::ExportFormat *m_pdf = nullptr;
    bool m_hasPrinter = false;
    bool m_queueChosen = false;
};

// `fileName` with the extension of its name part replaced by `ext` (".KVP"), or `ext`
// appended when it has none.
QString ChangeFileExt(const QString &fileName, const QString &ext);
// `fileName` as typed when its name part has an extension; otherwise with `ext` (".PDF")
// added.
QString DefaultFileExt(const QString &fileName, const QString &ext);
