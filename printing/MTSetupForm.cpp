/*
 * Collects where one report is to go and writes that decision into the report system passed in by
 * reference, which therefore has to outlive the dialog. Construction builds the widgets, wires
 * their signals and then loads the system's defaults, over which the user's remembered values are
 * laid. From then on a change of button or name passes through one routine that enables the
 * matching fields and decides whether OK may be pressed. OK works out destination, name and writer
 * first, asks about overwriting where needed, and then updates the system and the ini file before
 * closing.
 */
#include "printing/MTSetupForm.h"

#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kKvpFormat = QStringLiteral("Orvane Format (KVP)");

// Falls back to the first installed printer when the system names no default. An empty answer
// means there is no printer at all, which refreshPrinterLabel turns into the printerless mode.
QString defaultPrinterDescription()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty())
            return QString();
        info = all.front();
    }
    return QStringLiteral("%1 on %2").arg(info.printerName(), info.location());
}

// Hands the widget back with its own type, so creating, naming and storing it fit in one
// expression.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A path that stops at a folder does not count as a file name: "/data/out/" gives false,
// "/data/out/claim" gives true. applyChoice keeps OK disabled on that answer.
bool hasFileNamePart(const QString &text)
{
    return !text.trimmed().isEmpty() && !QFileInfo(text.trimmed()).fileName().isEmpty();
}

} // namespace

std::function<QString()> TMTSetupForm::printerDescription = defaultPrinterDescription;

// A dot counts as the start of an extension only when it lies after the last slash, so a dotted
// folder is left alone: "a.b/report" becomes "a.b/report.KVP", while "out/claim.txt" becomes
// "out/claim.KVP". With no slash or dot the index is -1, and the comparison still holds.
QString ChangeFileExt(const QString &fileName, const QString &ext)
{
    const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    return (dot > slash ? fileName.left(dot) : fileName) + ext;
}

// A dot at the very end is not an extension. For "claim." the dot is at 5 and the size is 6, so 5
// < 5 fails and ChangeFileExt replaces the bare dot, giving "claim.PDF". "claim.v2" is returned as
// typed.
QString DefaultFileExt(const QString &fileName, const QString &ext)
{
    const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    const bool hasExtension = dot > slash + 1 && dot < fileName.size() - 1;
    return hasExtension ? fileName : ChangeFileExt(fileName, ext);
}

TMTSetupForm::TMTSetupForm(TDBReportSystem &system, const QString &userName, int userId, const QString &defaultName,
                           QWidget *parent)
    : QDialog(parent), m_system(system), m_userName(userName), m_userId(userId), m_defaultName(defaultName)
{
    setObjectName(QStringLiteral("MTSetupForm"));
    setWindowTitle(system.TitleSetup);

    auto *dest = named(new QGroupBox(QStringLiteral("Report Destination")), "GroupBox_Dest");
    PrinterRB = named(new QRadioButton(QStringLiteral("&Printer")), "PrinterRB");
    PreviewRB = named(new QRadioButton(QStringLiteral("Pre&view")), "PreviewRB");
    FileRB = named(new QRadioButton(QStringLiteral("&Queue")), "FileRB");
    FileNameED = named(new QLineEdit, "FileNameED");
    RB_PDF = named(new QRadioButton(QStringLiteral("PDF")), "RB_PDF");
    Edit_PDF = named(new QLineEdit, "Edit_PDF");
    SB_PDF = named(new QToolButton, "SB_PDF");
    SB_PDF->setText(QStringLiteral("..."));
    RadioButton1 = named(new QRadioButton(QStringLiteral("&File")), "RadioButton1");
    editFileName = named(new QLineEdit, "editFileName");
    SB_File = named(new QToolButton, "SB_File");
    SB_File->setText(QStringLiteral("..."));
    cboxFormat = named(new QComboBox, "cboxFormat");
    auto *grid = new QGridLayout(dest);
    grid->addWidget(PrinterRB, 0, 0);
    grid->addWidget(PreviewRB, 1, 0);
    grid->addWidget(FileRB, 2, 0);
    // A queue name made from a claim number and a report title shows whole.
    FileNameED->setMinimumWidth(FileNameED->fontMetrics().horizontalAdvance(QString(36, QLatin1Char('x'))));
    grid->addWidget(FileNameED, 2, 1, 1, 2);
    grid->addWidget(RB_PDF, 3, 0);
    grid->addWidget(Edit_PDF, 3, 1);
    grid->addWidget(SB_PDF, 3, 2);
    grid->addWidget(RadioButton1, 4, 0);
    grid->addWidget(editFileName, 4, 1);
    grid->addWidget(SB_File, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Format:")), 5, 0);
    grid->addWidget(cboxFormat, 5, 1, 1, 2);

    auto *printerBox = named(new QGroupBox(QStringLiteral("Selected Printer")), "GroupBox_Printer");
    PrinterLabel = named(new QLabel, "PrinterLabel");
    (new QVBoxLayout(printerBox))->addWidget(PrinterLabel);

    auto *options = named(new QGroupBox(QStringLiteral("Options")), "GroupBox_Options");
    CopiesLabel = new QLabel(QStringLiteral("&Copies"));
    CopiesED = named(new QSpinBox, "CopiesED");
    // The lower bound of 1 means the box cannot yield zero copies; the 0 stored for a queued
    // report is set separately in OKBBClick.
    CopiesED->setRange(1, 999);
    CopiesLabel->setBuddy(CopiesED);
    CollateCK = named(new QCheckBox(QStringLiteral("C&ollate")), "CollateCK");
    DuplexCK = named(new QCheckBox(QStringLiteral("&Duplex")), "DuplexCK");
    auto *opt = new QHBoxLayout(options);
    opt->addWidget(CopiesLabel);
    opt->addWidget(CopiesED);
    opt->addWidget(CollateCK);
    opt->addWidget(DuplexCK);

    OKBB = named(new QPushButton(QStringLiteral("OK")), "OKBB");
    CancelBB = named(new QPushButton(QStringLiteral("Cancel")), "CancelBB");
    SetupBB = named(new QPushButton(QStringLiteral("&Setup")), "SetupBB");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBB);
    buttons->addWidget(CancelBB);
    buttons->addWidget(SetupBB);

    auto *main = new QVBoxLayout(this);
    main->addWidget(dest);
    main->addWidget(printerBox);
    main->addWidget(options);
    main->addLayout(buttons);

    OKBB->setDefault(true);
    connect(OKBB, &QPushButton::clicked, this, &TMTSetupForm::OKBBClick);
    connect(CancelBB, &QPushButton::clicked, this, &QDialog::reject);
    connect(SetupBB, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        QPageSetupDialog(&printer, this).exec();
        refreshPrinterLabel();
    });
    // Switching buttons emits toggled twice, once for the button going off and once for the one
    // coming on. Reacting to the second alone avoids evaluating a moment with nothing checked.
    for (QRadioButton *rb : {PrinterRB, PreviewRB, FileRB, RB_PDF, RadioButton1})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyChoice();
        });
    // OK depends on the text of the active box as well as on the button, so an edit has to run the
    // same evaluation.
    for (QLineEdit *box : {FileNameED, Edit_PDF, editFileName})
        connect(box, &QLineEdit::textChanged, this, [this] { applyChoice(); });
    connect(SB_PDF, &QToolButton::clicked, this, [this] { browse(Edit_PDF); });
    connect(SB_File, &QToolButton::clicked, this, [this] { browse(editFileName); });

    // Creation: the queue name and the PDF parts disabled until chosen.
    FileNameED->setEnabled(false);
    // FormShow enables this button again once it finds a PDF writer among the export formats;
    // without one it stays disabled.
    RB_PDF->setEnabled(false);
    Edit_PDF->setEnabled(false);
    SB_PDF->setEnabled(false);
    // Has to come last: it fills widgets created above and relies on their signals being connected
    // already.
    FormShow();
}

// Sets m_hasPrinter together with the label so the two cannot disagree. An unset
// printerDescription is treated like a machine without printers.
void TMTSetupForm::refreshPrinterLabel()
{
    const QString printer = printerDescription ? printerDescription() : QString();
    m_hasPrinter = !printer.isEmpty();
    PrinterLabel->setText(m_hasPrinter ? printer : QStringLiteral("No printers installed!"));
}

// Loads in two layers: the system's defaults and permissions first, then the values stored in the
// user's ini section, which replace the default destination when a known code is found.
void TMTSetupForm::FormShow()
{
    // The PDF writer is chosen with its own button, not in the format list.
    cboxFormat->clear();
    // The print file format must stay at index 0, because OKBBClick takes that index to mean "no
    // export writer".
    cboxFormat->addItem(kKvpFormat);
    for (const orv::report::ExportFormat &f : orv::report::exportFormats()) {
        const QString upper = f.displayName.toUpper();
        if (upper == QLatin1String("ADOBE ACROBAT (PDF)") || upper == QLatin1String("ADOBE ACROBAT DOCUMENT (*.PDF)")) {
            // The format's address is kept for OKBBClick, which hands it to the system as the
            // writer for the PDF choice. Skipping the rest of the loop body keeps it out of the
            // combo box.
            m_pdf = &f;
            RB_PDF->setEnabled(true);
            continue;
        }
        cboxFormat->addItem(f.displayName);
    }
    cboxFormat->setCurrentIndex(0);
    // Must run before the branch below, which depends on m_hasPrinter.
    refreshPrinterLabel();

    m_queueChosen = false;
    if (m_hasPrinter) {
        PrinterRB->setEnabled(m_system.AllowPrinter);
        PreviewRB->setEnabled(m_system.AllowPreview);
        FileRB->setEnabled(m_system.AllowFile);
        switch (m_system.DefaultDest) {
        case TReportDest::Printer: PrinterRB->setChecked(true); break;
        case TReportDest::Preview: PreviewRB->setChecked(true); break;
        case TReportDest::File: FileRB->setChecked(true); break;
        }
        CollateCK->setEnabled(m_system.AllowCollate);
        CopiesED->setEnabled(m_system.AllowCopies);
        CopiesLabel->setEnabled(m_system.AllowCopies);
        DuplexCK->setEnabled(m_system.AllowDuplex);
        SetupBB->setEnabled(m_system.AllowPrinterSetup);
        // Copies can be 0 here, since choosing the queue stores 0 in the same system object; the
        // box then starts at 1.
        CopiesED->setValue(std::max(1, m_system.Copies));
    } else {
        // Without a printer the report can still be previewed, so that becomes the starting choice
        // if the system permits it.
        PrinterRB->setEnabled(false);
        FileRB->setEnabled(false);
        if (m_system.AllowPreview)
            PreviewRB->setChecked(true);
        else
            PreviewRB->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{CollateCK, CopiesED, CopiesLabel, DuplexCK, SetupBB})
            w->setEnabled(false);
    }

    const orv::IniFile ini(PrtDefltsIniPath());
    FileNameED->setText(m_defaultName);
    Edit_PDF->setText(ini.readString(m_userName, QStringLiteral("PrintDefault_PDFFile"), QString()));
    // OKBBClick stores the folder without its file name, hence the slash added here. A stored
    // "/data/out" with no stored name shows as "/data/out/", which has no name part, so OK waits
    // until one is typed. A user without a stored folder starts in the home folder.
    QString folder = ini.readString(m_userName, QStringLiteral("PrintDefault_OutFile"), QString());
    if (folder.isEmpty()) {
        folder = QDir::homePath() + QLatin1Char('/');
    } else {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += ini.readString(m_userName, QStringLiteral("PrintDefault_OutFileName"), QString());
    }
    editFileName->setText(folder);
    // The list of formats may have become shorter since the index was saved, so a value outside it
    // falls back to the print file format.
    const int index = ini.readInteger(m_userName, QStringLiteral("PrintDefault_OF_Index"), 0);
    cboxFormat->setCurrentIndex(index >= 0 && index < cboxFormat->count() ? index : 0);
    // A missing or unknown code leaves the destination set from DefaultDest in place.
    switch (ini.readInteger(m_userName, QStringLiteral("PrintDefault_Output"), 0)) {
    case 1: PrinterRB->setChecked(true); break;
    case 2: PreviewRB->setChecked(true); break;
    case 3: RB_PDF->setChecked(true); break;
    case 4:
        RadioButton1->setChecked(true);
        editFileName->setFocus();
        break;
    case 5: FileRB->setChecked(true); break;
    default: break;
    }
    // Needed even after the setChecked calls: checking a button that is already checked emits no
    // signal, and the enabled states set above must be brought in line with the final choice.
    applyChoice();
}

// The buttons share one parent and so exclude each other, which makes the order of the tests
// irrelevant. None is returned when no button is checked.
TMTSetupForm::Choice TMTSetupForm::choice() const
{
    if (PrinterRB->isChecked())
        return Printer;
    if (PreviewRB->isChecked())
        return Preview;
    if (FileRB->isChecked())
        return Queue;
    if (RB_PDF->isChecked())
        return PDF;
    if (RadioButton1->isChecked())
        return File;
    return None;
}

// Each destination owns its name fields, and the others are disabled. OK needs a non-blank name
// for the queue and a real file name part for PDF and file; printer and preview need no name.
void TMTSetupForm::applyChoice()
{
    const Choice c = choice();
    FileNameED->setEnabled(c == Queue);
    Edit_PDF->setEnabled(c == PDF);
    SB_PDF->setEnabled(c == PDF);
    editFileName->setEnabled(c == File);
    SB_File->setEnabled(c == File);
    cboxFormat->setEnabled(c == File);
    switch (c) {
    case Printer:
        for (QWidget *w : std::initializer_list<QWidget *>{SetupBB, CopiesED, CopiesLabel, CollateCK, DuplexCK})
            w->setEnabled(true);
        OKBB->setEnabled(true);
        break;
    case Preview:
        for (QWidget *w : std::initializer_list<QWidget *>{SetupBB, CopiesED, CopiesLabel, CollateCK, DuplexCK})
            w->setEnabled(false);
        OKBB->setEnabled(true);
        break;
    case Queue:
        SetupBB->setEnabled(false);
        OKBB->setEnabled(!FileNameED->text().trimmed().isEmpty());
        break;
    case PDF:
        SetupBB->setEnabled(false);
        OKBB->setEnabled(hasFileNamePart(Edit_PDF->text()));
        break;
    case File:
        SetupBB->setEnabled(false);
        OKBB->setEnabled(hasFileNamePart(editFileName->text()));
        break;
    case None: OKBB->setEnabled(false); break;
    }
}

// Cancelling returns an empty string and leaves the box untouched. A chosen name goes in through
// setText, whose signal makes applyChoice re-evaluate OK.
void TMTSetupForm::browse(QLineEdit *box)
{
    const QString chosen = orv::Messages().getSaveFileName(QString(), QFileInfo(box->text()).absolutePath(),
                                                           QStringLiteral("All Files (*)"));
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void TMTSetupForm::OKBBClick()
{
    const Choice c = choice();
    if (c == None)
        return;
    m_queueChosen = false;
    // Queue, PDF and file output share this destination; the queue flag and the writer set below
    // tell them apart.
    TReportDest dest = TReportDest::File;
    QString name;
    const orv::report::ExportFormat *renderer = nullptr;
    bool askOverwrite = false;
    switch (c) {
    case Printer: dest = TReportDest::Printer; break;
    case Preview: dest = TReportDest::Preview; break;
    case Queue:
        m_queueChosen = true;
        name = FileNameED->text();
        break;
    case PDF:
        name = DefaultFileExt(Edit_PDF->text().trimmed(), QStringLiteral(".PDF"));
        renderer = m_pdf;
        askOverwrite = true;
        break;
    case File:
        // The print file format always gets its own extension, so "claim.txt" is saved as
        // "claim.KVP". The writer stays null, which makes TDBReportSystem save its own print file
        // format.
        if (cboxFormat->currentIndex() <= 0) {
            name = ChangeFileExt(editFileName->text().trimmed(), QStringLiteral(".KVP"));
            askOverwrite = true;
        } else {
            name = editFileName->text();
            // Looked up by name because combo positions do not match the export list: the print
            // file format is added in front and the PDF writer is left out.
            renderer = orv::report::findExportFormat(cboxFormat->currentText());
        }
        break;
    case None: break;
    }
    // Any answer but Yes, including closing the question, returns with the dialog still open and
    // neither the system nor the ini file changed.
    if (askOverwrite && QFileInfo::exists(name)
        && orv::Messages().messageDlg(QStringLiteral("File ") + name + QStringLiteral("  exists,\r\nDo you want to overwrite the file?"),
                                      orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo)
               != orv::mrYes)
        return;

    m_system.OutputDest = dest;
    m_system.OutputFileName = name;
    m_system.Renderer = renderer;
    m_system.setQueueChosen(m_queueChosen);
    // Values the user was not allowed to change keep what the calling program set. A queued report
    // stores 0 copies and no collation.
    if (m_system.AllowCopies)
        m_system.Copies = m_queueChosen ? 0 : CopiesED->value();
    if (m_system.AllowCollate)
        m_system.Collate = !m_queueChosen && CollateCK->isChecked();
    if (m_system.AllowDuplex)
        m_system.Duplex = DuplexCK->isChecked();

    orv::IniFile ini(PrtDefltsIniPath());
    // Indexed by Choice, so the entries must follow the order of that enum; a new enumerator needs
    // an entry at the same position.
    static const int outputs[] = {0, pdoPrinter, pdoPreview, pdoQueue, pdoPDF, pdoFile};
    ini.writeInteger(m_userName, QStringLiteral("PrintDefault_Output"), outputs[c]);
    if (c == PDF)
        ini.writeString(m_userName, QStringLiteral("PrintDefault_PDFFile"), QFileInfo(Edit_PDF->text().trimmed()).path());
    // For "/data/out/claim.KVP" the stored folder is "/data/out"; FormShow puts the slash back.
    if (c == File) {
        ini.writeString(m_userName, QStringLiteral("PrintDefault_OutFile"), QFileInfo(editFileName->text().trimmed()).path());
        ini.writeInteger(m_userName, QStringLiteral("PrintDefault_OF_Index"), cboxFormat->currentIndex());
    }
    accept();
}
