/*
 * Runs a report and delivers its pages to the printer, a preview, a file or a row of the print
 * queue. A queue row is appended before the setup dialog is shown, and it is posted only if the
 * queue was chosen and the pages were stored in it; otherwise it is cancelled. Pages come either
 * from running the report or from a ready page store held for the length of one call, and both go
 * through the same delivery code. Two helpers join print files and reserve temporary names, and a
 * line edit for numbers filters typing and tidies its text into a form that can be converted.
 */
#include "printing/Mtprtq.h"

#include "printing/MTSetupForm.h"

#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportWait.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTime>

#include <algorithm>

using orv::db::Field;
using orv::db::FieldType;
using orv::report::PageStore;

namespace {

const QString kIniName = QStringLiteral("PrtDeflts.ini");

// Tests by really creating a file, which the probe's destructor removes again. The folder check
// comes first, so a missing directory answers false without an attempt.
bool canWriteIn(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("PrtDefltsXXXXXX.tmp")));
    return probe.open();
}

// Shows the page being generated in the wait window.
class GenerationStatus : public orv::report::ReportCanvas::PageListener {
public:
    // The wait window opens with page 1 because it appears before the first page is announced. The
    // format is copied before replacing, so "%p" is still there for later pages: "Page %p" becomes
    // "Page 3" on the third.
    GenerationStatus(orv::report::ReportCanvas &report, const QString &format)
        : m_report(report), m_format(format), m_wait(QString(format).replace(QLatin1String("%p"), QLatin1String("1")))
    {
        m_report.addPageListener(this);
    }
    // The canvas holds a pointer to this listener, so it has to be withdrawn before the object
    // goes; the canvas must therefore outlive it.
    ~GenerationStatus() override { m_report.removePageListener(this); }
    void pageStarted(orv::report::ReportCanvas &r) override
    {
        m_wait.setText(QString(m_format).replace(QLatin1String("%p"), QString::number(r.currentPage())));
    }

private:
    orv::report::ReportCanvas &m_report;
    QString m_format;
    orv::report::ReportWait m_wait;
};

} // namespace

// Prefers the program folder when it can be written to, and reuses a file already there under
// different letter case instead of starting a second one. Otherwise the user's configuration
// folder serves, created first if it is missing.
QString PrtDefltsIniPath()
{
    const QString dir = ProgramDir();
    if (canWriteIn(dir)) {
        const QString existing = orv::db::findEntryNoCase(dir, kIniName);
        return existing.isEmpty() ? QDir(dir).filePath(kIniName) : existing;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir(config).filePath(kIniName);
}

// ---- TDBReportSystem ----

TDBReportSystem::TDBReportSystem(QObject *parent) : QObject(parent)
{
    BLOBDataField = QStringLiteral("MTFile");
    JobDataField = QStringLiteral("MTName");
    // Takes the system as a parameter instead of capturing it, so the function holds no pointer to
    // a particular object. Any close other than OK counts as cancelled.
    setupDialog = [](TDBReportSystem &system) {
        TMTSetupForm form(system, system.UserName(), system.UserID(), system.DefaultName);
        form.setWindowTitle(system.TitleSetup);
        return orv::controls::ShowModal(form) == QDialog::Accepted;
    };
}

// Stands in for the setup dialog when the target is known beforehand. The name is captured by
// value, so the function may outlive the caller's string. If no PDF writer is found it answers
// false, which RunReport treats as a cancelled dialog.
std::function<bool(TDBReportSystem &)> TDBReportSystem::pdfFileSetup(const QString &fileName)
{
    return [fileName](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = fileName;
        s.Renderer = orv::report::findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)"));
        return s.Renderer != nullptr;
    };
}

TDBReportSystem::~TDBReportSystem() = default;

void TDBReportSystem::ExecuteForUser(const QString &userName, int userId)
{
    m_userName = userName;
    m_userId = userId;
    orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    if (!queue.exists())
        MakeRootTable(queue, true);
    queue.open();
    queue.append();
    DataSource = &queue;
    // The setup form offers this name for the queue entry and keeps OK disabled while that name is
    // blank.
    if (DefaultName.isEmpty())
        DefaultName = QStringLiteral("XXXXXXXXXXXXXXXX");

    // DataSource points at a local table. This guard is declared after the table and so is
    // destroyed before it, clearing the pointer on normal return and on an exception alike.
    struct Release {
        TDBReportSystem &system;
        ~Release() { system.DataSource = nullptr; }
    } release{*this};
    int result = 2;
    try {
        result = RunReport();
    } catch (...) {
        // Drops the half-filled row before the error travels on, so a failed report leaves no
        // queue entry.
        queue.cancel();
        throw;
    }
    // The date, time and user are filled in here because PrintToBlob supplies only the pages and
    // the name.
    if (result == 1 && m_queueChosen) {
        queue.fieldByName(QStringLiteral("MTDate"))->setAsDate(QDate::currentDate());
        queue.fieldByName(QStringLiteral("MTTime"))->setAsTime(QTime::currentTime());
        queue.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
        queue.post();
    } else {
        queue.cancel();
    }
    queue.close();
}

// Answers 1 when the pages were put in the pending queue row and the caller should post it. It
// answers 2 in the other cases: a setup error, a cancelled dialog, or output already delivered
// elsewhere.
int TDBReportSystem::RunReport()
{
    if (!DataSource) {
        orv::Messages().messageDlg(QStringLiteral("Must have a valid DataSource."), orv::MsgDlgType::Error, orv::mbOK);
        return 2;
    }
    // Checked before the dialog opens, so the user is not asked for choices that could not be
    // carried out.
    const Field *blob = DataSource->findField(BLOBDataField);
    if (!blob || blob->dataType() != FieldType::Binary) {
        orv::Messages().messageDlg(QStringLiteral("BlobDataField must have a valid BlobField."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return 2;
    }

    // Clears what an earlier run chose. This must precede the setup call, which writes these same
    // members; with setup switched off, the report goes to DefaultDest.
    OutputDest = DefaultDest;
    OutputFileName.clear();
    Renderer = nullptr;
    m_queueChosen = false;
    if (AllowSetup && setupDialog && !setupDialog(*this))
        return 2; // cancelled: nothing is produced

    if (OutputDest == TReportDest::File && m_queueChosen) {
        PrintToBlob();
        return 1;
    }
    produce();
    return 2;
}

// Delivers pages that already exist. While m_filePages is set, generate returns them instead of
// running the report; the guard clears it afterwards so that the next run generates afresh.
void TDBReportSystem::ExecuteFileForUser(const QString &userName, int userId, std::shared_ptr<const PageStore> pages)
{
    m_filePages = std::move(pages);
    struct Release {
        TDBReportSystem &system;
        ~Release() { system.m_filePages.reset(); }
    } release{*this};
    if (!GetAliasDir(QLatin1String(kDataRootAlias)).isEmpty()) {
        ExecuteForUser(userName, userId);
        return;
    }
    // The previewer program started on its own has no data root, and so no queue.
    m_userName = userName;
    m_userId = userId;
    OutputDest = DefaultDest;
    OutputFileName.clear();
    Renderer = nullptr;
    m_queueChosen = false;
    if (AllowSetup && setupDialog && !setupDialog(*this))
        return;
    if (m_queueChosen) {
        orv::Messages().messageDlg(QStringLiteral("The print queue opens from the main program."),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    produce();
}

// Returns a copy of the held pages, leaving the shared store unchanged. Otherwise the wait window
// lives until this method returns, covering the whole run of the report.
PageStore TDBReportSystem::generate()
{
    if (m_filePages)
        return *m_filePages;
    GenerationStatus status(Report, StatusFormat);
    Report.execute();
    return Report.takePageStore();
}

// Fills the row that ExecuteForUser appended and leaves posting to it. The name is cut to the
// field's size, so a 25-character name in a field of 20 keeps its first 20; a size of 0 is taken
// as no limit.
void TDBReportSystem::PrintToBlob()
{
    const PageStore store = generate();
    DataSource->fieldByName(BLOBDataField)->setAsBytes(orv::report::printFileData(store));
    if (Field *job = DataSource->findField(JobDataField); job && orv::db::isTextType(job->dataType()))
        job->setAsString(job->size() > 0 ? OutputFileName.left(job->size()) : OutputFileName);
}

void TDBReportSystem::produce()
{
    // Held by shared pointer so that a showPreview handler can keep the pages after this method
    // has returned.
    auto store = std::make_shared<PageStore>(generate());
    switch (OutputDest) {
    case TReportDest::Preview:
        if (showPreview) {
            showPreview(*this, store);
        } else {
            orv::report::ReportPreviewWindow window(nullptr, TitlePreview);
            window.setJobName(JobTitle);
            window.setPages(store);
            window.setWindowState(Qt::WindowMaximized);
            window.exec();
        }
        break;
    case TReportDest::Printer: {
        QPrinter printer;
        orv::report::useCurrentPrinter(printer);
        // Copies may still be 0 from an earlier queue choice, and at least one copy has to be
        // printed.
        printer.setCopyCount(std::max(1, Copies));
        printer.setCollateCopies(Collate);
        printer.setDuplex(Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
        orv::report::printReport(*store, printer, JobTitle, PrinterStatusFormat);
        break;
    }
    case TReportDest::File:
        // A null writer is the normal case for the program's own print file format, not an error.
        if (Renderer)
            Renderer->write(*store, OutputFileName, {});
        else
            orv::report::savePrintFile(*store, OutputFileName);
        break;
    }
}

// ---- TAddFiles ----

void TAddFiles::MergeFiles()
{
    // Progress is reported at the start, after each block and at the end, so a handler sees 0
    // first and 100 last when the join succeeds.
    Progress = 0;
    if (OnProgress)
        OnProgress(*this);
    if (FileA == FileB || FileA == FileC || FileB == FileC)
        throw orv::EFileError(QStringLiteral("Files must not have the same name."));
    if (!QFileInfo(FileA).isFile() || !QFileInfo(FileB).isFile())
        throw orv::EFileError(QStringLiteral("FileA and FileB must exists."));
    PageStore joined;
    // Both inputs are read completely before the output is opened, so an unreadable one leaves
    // FileC as it was. The loader's own message is replaced by a single text for either file.
    try {
        joined = orv::report::loadPrintFile(FileA);
        joined.append(orv::report::loadPrintFile(FileB));
    } catch (const orv::report::EPrintFileError &) {
        throw orv::report::EPrintFileError(QStringLiteral("Unexpected header code found in report file."));
    }
    // Comes after the append so that the numbering covers the pages of both inputs.
    joined.renumber(1);
    // Written in blocks of 1024 bytes; after each, the share written of the two inputs.
    const QByteArray data = orv::report::printFileData(joined);
    // At least 1, because this is the divisor of the progress calculation.
    const qint64 inputs = std::max<qint64>(1, QFileInfo(FileA).size() + QFileInfo(FileB).size());
    constexpr qint64 kBlock = 1024;
    // QSaveFile writes to a temporary file and replaces FileC at commit, so an exception during
    // writing leaves an existing FileC intact.
    QSaveFile out(FileC);
    if (!out.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("Cannot write the print file %1: %2").arg(FileC, out.errorString()));
    for (qint64 written = 0; written < data.size();) {
        const qint64 block = std::min(kBlock, data.size() - written);
        if (out.write(data.constData() + written, block) != block)
            throw orv::EFileError(QStringLiteral("Cannot write the print file %1: %2").arg(FileC, out.errorString()));
        written += block;
        // Adding half the divisor rounds to the nearest percent: 1024 of 3000 bytes gives (102400
        // + 1500) / 3000 = 34. The cap is needed because the joined data can be larger than the
        // two inputs together.
        Progress = int(std::min<qint64>(100, (written * 100 + inputs / 2) / inputs));
        if (OnProgress)
            OnProgress(*this);
    }
    if (!out.commit())
        throw orv::EFileError(QStringLiteral("Cannot write the print file %1: %2").arg(FileC, out.errorString()));
    Progress = 100;
    if (OnProgress)
        OnProgress(*this);
}

// The file is created and left on disk, which reserves the name; deleting it is up to the caller.
QString NewTempPrintFileName()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("KVWXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        throw orv::EFileError(QStringLiteral("Cannot create a temporary print file: %1").arg(file.errorString()));
    return file.fileName();
}

// ---- tnedit ----

tnedit::tnedit(QWidget *parent) : QLineEdit(parent) {}

// Judges a character against the text before it is inserted. Nothing may follow a closing
// parenthesis, the two ways of marking a negative number exclude each other, and a second decimal
// point is refused, as is any point with IntOnly.
bool tnedit::accepts(QChar c) const
{
    const QString t = text();
    const int caret = cursorPosition();
    if (caret > 0 && t.at(caret - 1) == QLatin1Char(')'))
        return false;
    if (c == QLatin1Char('('))
        return !t.contains(QLatin1Char('(')) && !t.contains(QLatin1Char('-'));
    if (c == QLatin1Char(')'))
        return !t.contains(QLatin1Char(')'));
    if (c == QLatin1Char('-'))
        return !t.contains(QLatin1Char('(')) && !t.contains(QLatin1Char('-'));
    if (c == QLatin1Char('.'))
        return !IntOnly && !t.contains(QLatin1Char('.'));
    return c.isDigit();
}

void tnedit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Editing keys and shortcuts carry no single printable character and go straight to the base
    // class, without the filter.
    if (event->key() == Qt::Key_Backspace || typed.size() != 1 || !typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    if (!accepts(c)) {
        // Marks the refused key as handled, so it is not passed on to the parent widget.
        event->accept();
        return;
    }
    const QString before = text();
    const int caret = cursorPosition();
    QLineEdit::keyPressEvent(event);
    const bool parenthesis = c == QLatin1Char('(') || c == QLatin1Char(')');
    // Position is checked after the insertion, since accepts does not look at it for these signs.
    // Typing "(" at the end of "12" gives "12(", which does not start with the parenthesis, so the
    // old text is restored; at the front, "(12" stays.
    if ((parenthesis && !text().startsWith(QLatin1Char('(')))
        || (c == QLatin1Char('-') && !text().startsWith(QLatin1Char('-')))) {
        setText(before);
        setCursorPosition(std::max(0, caret - 1));
    }
}

void tnedit::focusOutEvent(QFocusEvent *event)
{
    // Done before the base class, which emits editingFinished, so that handlers of that signal
    // read the tidied text.
    Normalize();
    QLineEdit::focusOutEvent(event);
}

// The steps build on one another, so their order matters. "(." becomes "(.0", then "(.0)", then
// "(0.0)"; "5.)" becomes "(5.)" and then "(5.0)". Empty text becomes "0", and a lone "-" becomes
// "-0.0".
QString tnedit::normalized(QString t)
{
    if (t.isEmpty())
        t = QStringLiteral("0");
    if (t.endsWith(QLatin1Char('-')))
        t += QStringLiteral("0.0");
    if (t.endsWith(QLatin1Char('.')))
        t += QLatin1Char('0');
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    if (t.startsWith(QLatin1Char('(')) && !t.endsWith(QLatin1Char(')')))
        t += QLatin1Char(')');
    if (t.endsWith(QLatin1Char(')')) && !t.startsWith(QLatin1Char('(')))
        t.prepend(QLatin1Char('('));
    if (t.startsWith(QLatin1String("(.")))
        t = QStringLiteral("(0.") + t.mid(2);
    if (t.startsWith(QLatin1String("-.")))
        t = QStringLiteral("-0.") + t.mid(2);
    if (t.endsWith(QLatin1String(".)")))
        t = t.left(t.size() - 2) + QStringLiteral(".0)");
    return t;
}

void tnedit::Normalize()
{
    const QString t = normalized(text());
    // Leaves unchanged text alone, because setText would move the caret to the end.
    if (t != text())
        setText(t);
}

// Reading the value also tidies the visible text, so an unclosed parenthesis is completed first:
// "(12.5" turns into "(12.5)" and yields -12.5. Text that is not a number converts to 0.
double tnedit::GetNumericValue()
{
    Normalize();
    const QString t = text();
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return -t.mid(1, t.size() - 2).toDouble();
    return t.toDouble();
}
