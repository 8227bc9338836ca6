// "Export Data": the claim's estimates printed as plain text and wrapped in an RTF file in
// the export folder, for the brand that collects them.

#include "printing/GPrint.h"

#include "printing/ALEPrint.h"
#include "printing/EstimatePrint.h"
#include "printing/PrintListRun.h"

#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace {

const QByteArray kCRLF = "\r\n";

const char *const kRtfHeader[] = {
    "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033",
    "{\\fonttbl{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Courier New;}}",
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 Normal;}",
    "{\\*\\cs10 \\additive Default Paragraph Font;}",
    "{\\s15\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
    "\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\sbasedon0 \\snext15 Plain Text;}}",
    "\\margl720\\margr720",
    "\\widowctrl\\ftnbj\\aenddoc\\noxlattoyen\\expshrtn\\noultrlspc\\dntblnsbdb\\nospaceforul\\hyphcaps0\\formshade"
    "\\horzdoc\\dgmargin\\dghspace180\\dgvspace180\\dghorigin720\\dgvorigin1440\\dghshow1\\dgvshow1",
    "\\jexpand\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot\\splytwnine\\ftnlytwnine\\htmautsp\\nolnhtadjtbl"
    "\\useltbaln\\alntblind\\lytcalctblwd\\lyttblrtgr\\lnbrkrule",
    "\\fet0\\sectd",
    "\\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl",
    "\\pard\\plain",
    "\\s15\\ql",
    "\\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0",
    "\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033",
    "{\\f2\\fs16",
};

void exportError(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

// The estimate report and the A.L.E. worksheet print with fixed widths for the export.
void setExportDataMode(TForm_ORVPrint &item, bool on)
{
    // The two casts cover the two classes that have an ExportDataMode. An item of another class
    // passes through unchanged, so callers can hand over any print item.
    if (auto *estimate = dynamic_cast<TForm_EstimatePrint *>(&item))
        estimate->ExportDataMode = on;
    else if (auto *ale = dynamic_cast<TForm_ALEPrint *>(&item))
        ale->ExportDataMode = on;
}

// Compares the resolved folder of the file with the resolved export folder, so "..", links and
// differing separators do not matter. The file itself need not exist yet, but its folder must:
// canonicalFilePath gives an empty string for a missing path, and that counts as outside. The
// match is exact, so a file in a subfolder of the export folder is refused too.
bool isInsideFolder(const QString &file, const QString &folder)
{
    const QString dir = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    return !dir.isEmpty() && dir == QFileInfo(folder).canonicalFilePath();
}

} // namespace

// Builds the base name from at most nine characters of the last name and a piece of the claim key.
// A key of up to 10 characters is used whole; a longer one gives six characters, from index 6 with
// a last name and from index 4 without. "Montgomery" with "ABCDEFGHIJKL" gives "MontgomerGHIJKL";
// without a last name the same key gives "NoLastNameEFGHIJ". The result may still hold characters
// unfit for a file name, which the caller cleans.
QString ExportDataName(const QString &lastName, const QString &claimKey)
{
    if (!lastName.isEmpty()) {
        const QString start = lastName.left(9);
        if (claimKey.isEmpty())
            return start + QStringLiteral("NoClaimKey");
        if (claimKey.size() <= 10)
            return start + claimKey;
        return start + claimKey.mid(6, 6);
    }
    if (claimKey.isEmpty())
        return QStringLiteral("NoLastNameOrClaimKey");
    if (claimKey.size() <= 10)
        return QStringLiteral("NoLastName") + claimKey;
    return QStringLiteral("NoLastName") + claimKey.mid(4, 6);
}

// Returns the folder with a trailing slash, so that a file name can be added directly. An empty
// string means failure, and the user has then already seen the message, so the caller just stops.
QString ExportDataFolder()
{
    const QString iniPath = SettingsFilePath(QStringLiteral("QYPath.ini"));
    const QFileInfo info(iniPath);
    // A missing ini file is no error: the fallback under the documents folder is offered as the
    // default below. What stops the export is a path that exists but is a folder or cannot be
    // read.
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        exportError(QStringLiteral("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."));
        return QString();
    }
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("Veltrum/PrintEst"));
    QString folder = orv::IniFile(iniPath).readString(QStringLiteral("ProgDirInfo"), QStringLiteral("PrtPath"), fallback);
    // mkpath also succeeds when the folder is already there, so this makes the folder on first use
    // and merely confirms it later. isInsideFolder relies on its existence.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        exportError(QStringLiteral("Could not create Class Export Print Directory. \r\nPlease contact Technical Support."));
        return QString();
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Turns one line of text into RTF that holds nothing but ASCII, which is why ConvertTextToRtf can
// pass the result through toLatin1 without loss. Backslash and braces get a backslash in front,
// because RTF would read them as control words and groups.
QString RtfEscapedLine(const QString &line)
{
    // The characters that code page 1252 places at 0x80 to 0x9F (0: none there).
    static const ushort kCp1252High[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
        0x0178};
    const auto hex = [](int code) { return QStringLiteral("\\'%1").arg(code, 2, 16, QLatin1Char('0')); };
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
            continue;
        }
        if (u < 0x80) {
            out += c;
            continue;
        }
        // From 0xA0 to 0xFF code page 1252 and Unicode agree, so the code is written as it is: "é"
        // (0xE9) becomes \'e9.
        if (u >= 0xA0 && u <= 0xFF) {
            out += hex(u);
            continue;
        }
        // The position in the table gives the byte: the em dash 0x2014 stands at index 23, so it
        // is written as 0x80 + 23 = \'97. The zero entries cannot match, since characters below
        // 0x80 were handled above.
        const ushort *high = std::find(std::begin(kCp1252High), std::end(kCp1252High), u);
        if (high != std::end(kCp1252High)) {
            out += hex(0x80 + int(high - std::begin(kCp1252High)));
            continue;
        }
        // Beyond the code page: the Unicode character, "?" for readers without Unicode.
        out += QStringLiteral("\\u%1").arg(qint16(u)) + hex('?');
    }
    return out;
}

// Reads the text as UTF-8, builds the whole document in memory and writes it in one go. An
// existing RTF file of that name is replaced. Failure to open either file or to write the result
// is thrown as orv::Exception, which ExportDataClick catches.
void ConvertTextToRtf(const QString &textFile, const QString &rtfFile)
{
    QFile in(textFile);
    if (!in.open(QIODevice::ReadOnly))
        throw orv::Exception(QStringLiteral("The text file ") + textFile + QStringLiteral(" cannot be read."));
    QFile out(rtfFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw orv::Exception(QStringLiteral("The file ") + rtfFile + QStringLiteral(" cannot be written."));
    QByteArray rtf;
    for (const char *line : kRtfHeader)
        rtf += QByteArray(line) + kCRLF;
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    while (!text.atEnd())
        lines << text.readLine();
    // A form feed that ends the text would only add an empty page.
    if (!lines.isEmpty() && lines.last() == QStringLiteral("\f"))
        lines.removeLast();
    // RTF ignores the line breaks of its own source, so the \par in front of the text is what
    // starts a new line in the document. The lines "A", form feed, "B" become "\par A", "\par
    // \page " and "\par B". An empty line still gives a bare \par and so keeps its height.
    for (const QString &line : lines) {
        if (line.size() == 1) {
            if (line[0] == QLatin1Char('\f'))
                rtf += QByteArray("\\par \\page ") + kCRLF;
            continue;
        }
        rtf += "\\par " + RtfEscapedLine(line).toLatin1() + kCRLF;
    }
    rtf += QByteArray("\\par ") + kCRLF;
    rtf += QByteArray("\\par }}") + kCRLF;
    // A short write or a failed flush, as on a full disk, is reported here; without the flush,
    // data still in the buffer could fail unnoticed.
    if (out.write(rtf) != rtf.size() || !out.flush())
        throw orv::Exception(QStringLiteral("The file ") + rtfFile + QStringLiteral(" cannot be written."));
}

void TForm_GPrint::ExportDataClick()
{
    const QString folder = ExportDataFolder();
    if (folder.isEmpty())
        return;
    // The text file: a new temporary "PRT" file, used with the extension ".txt".
    QTemporaryFile nameRequest(QDir(QDir::tempPath()).filePath(QStringLiteral("PRTXXXXXX")));
    // The file has to outlive this object, because it reserves the unique name from which the
    // ".txt" name is made: PRTaBcDeF gives PRTaBcDeF.txt. Both files are removed by hand at the
    // end.
    nameRequest.setAutoRemove(false);
    const QString requested = nameRequest.open() ? nameRequest.fileName() : QString();
    nameRequest.close();
    const QString textFile = QFileInfo(requested).path() + QLatin1Char('/') + QFileInfo(requested).completeBaseName() +
                             QStringLiteral(".txt");

    QString lastName, claimKey;
    // Without an open folder table both values stay empty and the name becomes
    // NoLastNameOrClaimKey.
    if (FolderTable && FolderTable->active()) {
        lastName = FolderTable->fieldByName(QStringLiteral("Primary Ins Last Name"))->asString();
        claimKey = FolderTable->fieldByName(QStringLiteral("UsersClaimName"))->asString();
    }
    // The name becomes a file name: cleaned as the output names are, and kept inside the
    // export folder.
    QString name = CleanFileNamePart(ExportDataName(lastName, claimKey));
    if (name.isEmpty())
        name = QStringLiteral("NoLastNameOrClaimKey");
    const QString rtfFile = folder + name + QStringLiteral(".rtf");
    if (!isInsideFolder(rtfFile, folder)) {
        exportError(QStringLiteral("The export file name ") + name + QStringLiteral(" is not valid."));
        return;
    }

    bool listed = false;
    try {
        // ExportRun is raised before the items are added, so that it covers their creation as well
        // as the printing, and is lowered again after the catch, where failed runs pass too.
        ExportRun = true;
        // The user's current print list is dropped here and the export's own items take its place;
        // they stay in the list afterwards.
        clearPrintList();
        // The outer loop sets the order, with the estimates ahead of the A.L.E. worksheet, and the
        // break takes just the first source of each type.
        for (int type : {int(ptBuildingEstimate), int(ptContentsEstimate), int(ptAPSEstimate), int(ptALE)})
            for (const auto &[node, ident] : m_idents)
                if (ident.Type == type) {
                    addOneToPrintList(node, nullptr);
                    break;
                }
        const std::vector<TForm_ORVPrint *> items = PrintList();
        listed = !items.empty();
        if (!listed) {
            ExportRun = false;
            orv::Messages().messageDlg(QStringLiteral("Nothing to print"), orv::MsgDlgType::Information, orv::mbOK);
        } else {
            Panel_Hide->setGeometry(OptionFP->rect());
            Panel_Hide->show();
            Panel_Hide->raise();
            // The tree has no top item when the list is empty, so this line belongs in the branch
            // where items were found.
            Label_Gen->setText(QStringLiteral("Generating ") + TV_Dest->topLevelItem(0)->text(0));
            QString text;
            if (dynamic_cast<TForm_EstimatePrint *>(items.front())) {
                orv::report::ReportCanvas textFiler;
                RunPrintList(items, textFiler, [&textFiler] { textFiler.execute(); },
                             [&items](TPrintListRun &run) {
                                 // The first item gets the fixed-width mode before the run starts,
                                 // and the callback sets it on the items the run hands over.
                                 setExportDataMode(*items.front(), true);
                                 run.beforeBegin = [](TForm_ORVPrint &item) { setExportDataMode(item, true); };
                             });
                // Each page break of the text is a form feed on a line of its own.
                text = orv::report::pagesAsText(textFiler.takePageStore());
                text.replace(QLatin1Char('\f'), QStringLiteral("\f\n"));
            }
            QFile out(textFile);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(text.toUtf8());
            out.close();
            ConvertTextToRtf(textFile, rtfFile);
        }
    } catch (...) {
        // A failed run still ends with the list usable and the completion shown.
    }
    ExportRun = false;
    // The list is fetched again because the one in the try block is out of scope here, also after
    // an exception. The mode is taken back so that a later normal print of these items does not
    // keep the fixed widths.
    for (TForm_ORVPrint *item : PrintList())
        setExportDataMode(*item, false);
    QFile::remove(textFile);
    if (!requested.isEmpty())
        QFile::remove(requested);
    // When nothing was listed there is no row to select, and the completion text is left out.
    if (TV_Dest->topLevelItemCount() > 0) {
        selectFirstDest();
        Panel_Hide->setGeometry(OptionFP->rect());
        Panel_Hide->show();
        Panel_Hide->raise();
        Label_Gen->setText(QStringLiteral("Class Export Complete"));
    }
}
