// OrvaneSetup: makes a new data root for the program (MakeDataRoot.h) and points
// DBAlias.ini at it: the user's own (in the user's configuration folder,
// $XDG_CONFIG_HOME/orvane), with --system the one of every user of the workstation (the
// first system configuration folder, /etc/xdg/orvane), or the one in --program-dir.
// The program's own folder is never written.
//
//   OrvaneSetup --root FOLDER --user NAME [--password TEXT | --random-password]
//               [--edition adjuster|contractor | --key KEY] [--system | --program-dir DIR]
//               [--no-demo] [--scrambler KEY,MULTIPLIER,ADDEND]
//   OrvaneSetup --use-existing --root FOLDER [--edition ... | --key KEY]
//               [--system | --program-dir DIR] [--scrambler KEY,MULTIPLIER,ADDEND]
//               [--import-forms FOLDER]
//
// --import-forms takes in the form library of another installation (its Paradox tables
// ZFORMGRP.DB, ZFORMS.DB and ZFORMITM.DB in FOLDER) into the existing data root's library.
//
// --scrambler gives the constants of the stored-password scrambler (the company's data
// warehouse must use the same); a new data root without it gets random ones, and with
// --use-existing it replaces those of the existing data root.
//
// Without --password or --random-password the password is asked on the terminal (twice,
// not shown). Exit status: 0 done, 1 the data root could not be made (the message says
// why), 2 wrong use.

#include "appcore/Edition.h"
#include "app/setup/StandardAdvisories.h"
#include "app/setup/StandardTips.h"
#include "app/setup/SampleDiagramLibrary.h"
#include "app/setup/StandardBreakouts.h"
#include "app/setup/StandardPictures.h"
#include "foundation/DataRoot.h"
#include "foundation/AreaScreenFiles.h"
#include "foundation/QuerySounds.h"
#include "exchange/MailDemo.h"
#include "exchange/MessageDemo.h"
#include "foundation/DemoClaim.h"
#include "practice/PracticeDemo.h"
#include "handheld/HandheldStandIns.h"
#include "forms/FormLibrary.h"
#include "forms/SelectFormDlg.h"
#include "contents/ContentsWorkbook.h"
#include "contents/VendorDemo.h"
#include "reports/ReportTemplates.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPasswords.h"
#include "platform/core/Errors.h"
#include "platform/core/PrivateFiles.h"
#include "reports/ReportFieldCatalogue.h"
#include "settlement/AuditReferenceTables.h"
#include "valuation/DemoValuation.h"
#include "valuation/TemplateRooms.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The edition whose data root is being set up (its DBAlias.ini key).
Edition setupEdition = Edition::Adjuster;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Made on first use and shared by all callers. Separate streams on stdout would each have a buffer
// of their own, and their texts could come out in the wrong order.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Writes out what is still buffered for stdout first, so that progress lines appear before the
// error that ended the run. Returns the code it was given, so main can report and leave in one
// statement.
int fail(int code, const QString &message)
{
    out().flush();
    err() << "OrvaneSetup: " << message << Qt::endl;
    return code;
}

// One line from the terminal; not shown while typed when `hidden`.
bool askLine(const QString &prompt, bool hidden, QString &answer)
{
    // The prompt goes to stderr, so it is still seen when stdout is sent to a file. It has no line
    // end, hence the explicit flush.
    err() << prompt << Qt::flush;
    termios saved{};
    // False when the input is a pipe or a file, or when the settings could not be read. The line
    // is then read without touching the terminal, and `saved` is not used.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden && tty) {
        termios quiet = saved;
        // Clears only the echo bit, in a copy, so that `saved` can be put back unchanged.
        // TCSAFLUSH also throws away what was typed before the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // The result is kept and not returned at once, because the echo has to be switched on again
    // first. It is false at the end of input with nothing read; an empty line counts as read, so
    // callers check for empty text themselves.
    const bool ok = bool(std::getline(std::cin, line));
    if (hidden && tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed either, so the line is ended here; otherwise the next
        // text would follow the prompt on the same line.
        err() << Qt::endl;
    }
    answer = QString::fromStdString(line);
    return ok;
}

// For messages only. The paths handed to other functions keep Qt's forward slashes.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Stands outside the unnamed namespace so that code in other source files can link to it. It
// answers Adjuster until main has found the contractor's key.
Edition CurrentEdition()
{
    return setupEdition;
}

// Reads the command line, settles the data root's folder, the key and the folder of DBAlias.ini,
// and then splits: --use-existing fills gaps in a data root and returns, otherwise a new one is
// made for the first user. Wrong use ends with status 2; an exception from the required steps ends
// with status 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("OrvaneSetup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a new ORVANE data root: its folders, program-wide tables, the Empty and NewSetup "
        "templates, a demonstration cost database and the first user, and points the user's "
        "DBAlias.ini at it."));
    parser.addHelpOption();
    // An option with a value name as its last argument takes a value; the ones without, such as
    // --system or --no-demo, are plain switches. The objects are used again below to ask the
    // parser for their values.
    const QCommandLineOption rootOpt({QStringLiteral("r"), QStringLiteral("root")},
                                     QStringLiteral("The folder of the new data root (new or empty)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption userOpt({QStringLiteral("u"), QStringLiteral("user")},
                                     QStringLiteral("The first user's name (access level 10)."), QStringLiteral("name"));
    const QCommandLineOption passwordOpt({QStringLiteral("p"), QStringLiteral("password")},
                                         QStringLiteral("The first user's password (else asked on the terminal)."),
                                         QStringLiteral("password"));
    const QCommandLineOption randomOpt(QStringLiteral("random-password"),
                                       QStringLiteral("Make a random password for the first user and show it once."));
    const QCommandLineOption editionOpt(QStringLiteral("edition"),
                                        QStringLiteral("adjuster (default) or contractor: the key of DBAlias.ini."),
                                        QStringLiteral("edition"));
    const QCommandLineOption keyOpt(QStringLiteral("key"),
                                    QStringLiteral("The key of DBAlias.ini (DUZURIRIVAD, KVCCLAIMSDB)."),
                                    QStringLiteral("key"));
    const QCommandLineOption programOpt(QStringLiteral("program-dir"),
                                        QStringLiteral("Where DBAlias.ini is written (default: the user's "
                                                       "configuration folder)."),
                                        QStringLiteral("folder"));
    const QCommandLineOption systemOpt(QStringLiteral("system"),
                                       QStringLiteral("Write the DBAlias.ini of every user of this workstation (in the "
                                                      "system's configuration folder) instead of the user's."));
    const QCommandLineOption noDemoOpt(QStringLiteral("no-demo"),
                                       QStringLiteral("Make no demonstration cost database."));
    const QCommandLineOption existingOpt(QStringLiteral("use-existing"),
                                         QStringLiteral("Point DBAlias.ini at the existing data root (and fill its "
                                                        "report-field catalogue when that is empty)."));
    const QCommandLineOption scramblerOpt(
        QStringLiteral("scrambler"),
        QStringLiteral("The stored-password scrambler's key, multiplier and addend (0 to 65535 each; default: random)."),
        QStringLiteral("key,multiplier,addend"));
    const QCommandLineOption importFormsOpt(
        QStringLiteral("import-forms"),
        QStringLiteral("With --use-existing: take in another installation's form library (its Paradox tables) from the folder."),
        QStringLiteral("folder"));
    parser.addOptions({rootOpt, userOpt, passwordOpt, randomOpt, editionOpt, keyOpt, programOpt, systemOpt, noDemoOpt,
                       existingOpt, scramblerOpt, importFormsOpt});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The data root's folder (instead of --root)."),
                                 QStringLiteral("[folder]"));
    // parse() and not process(): the latter would end the program itself with status 1 on a wrong
    // option, where this program promises 2. It also means that --help has to be answered by hand
    // below.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(kExitUsage, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return 0;
    }

    QString folder = parser.value(rootOpt);
    const QStringList positional = parser.positionalArguments();
    // The folder may come from --root or stand alone. "--root A" and "A" both give A; "--root A B"
    // and "A B" are refused, as it would be unclear which folder is meant. With neither, the next
    // check reports it.
    if (folder.isEmpty() && positional.size() == 1)
        folder = positional.first();
    else if (!positional.isEmpty())
        return fail(kExitUsage, QStringLiteral("Give the data root's folder once (with --root or alone)."));
    if (folder.isEmpty())
        return fail(kExitUsage, QStringLiteral("No folder was given for the data root (--root FOLDER)."));
    // The path is written to DBAlias.ini and read later from other working directories, so it must
    // be absolute. Run in /srv, "data/../root" becomes /srv/root.
    folder = QDir::cleanPath(QDir(folder).absolutePath());

    QString key = QString::fromLatin1(kAdjusterAliasKey);
    if (parser.isSet(keyOpt) && parser.isSet(editionOpt))
        return fail(kExitUsage, QStringLiteral("Give either --edition or --key, not both."));
    if (parser.isSet(editionOpt)) {
        // Lower case first, so "Contractor" is accepted too. The adjuster needs no branch of its
        // own, since its key is already set.
        const QString edition = parser.value(editionOpt).toLower();
        if (edition == QLatin1String("contractor"))
            key = QString::fromLatin1(kContractorAliasKey);
        else if (edition != QLatin1String("adjuster"))
            return fail(kExitUsage, QStringLiteral("Unknown edition \"%1\": adjuster or contractor.").arg(edition));
    } else if (parser.isSet(keyOpt)) {
        // Apart from the outer spaces the key is taken as typed; it need not be one of the two
        // known ones.
        key = parser.value(keyOpt).trimmed();
        if (key.isEmpty())
            return fail(kExitUsage, QStringLiteral("The key of DBAlias.ini is empty."));
    }
    // Compares the key and not the option, so --edition contractor and --key with the contractor's
    // key have the same effect. Any other key leaves the edition at Adjuster. This comes before
    // the data root is touched, so that whatever asks CurrentEdition() from then on gets the right
    // answer.
    if (key == QLatin1String(kContractorAliasKey))
        setupEdition = Edition::Contractor;
    if (parser.isSet(programOpt) && parser.isSet(systemOpt))
        return fail(kExitUsage, QStringLiteral("Give either --system or --program-dir, not both."));
    QString programDir;
    // Finding the configuration folder can fail as well, and that is a failure of the machine and
    // not wrong use: status 1.
    try {
        if (parser.isSet(programOpt)) {
            programDir = QDir(parser.value(programOpt)).absolutePath();
        } else if (parser.isSet(systemOpt)) {
            // Readable by every user; written by the administrator.
            programDir = orv::SystemConfigFolders().first();
            // mkpath also succeeds when the folder is already there, so a second run with --system
            // passes.
            if (!QDir().mkpath(programDir))
                throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.").arg(shown(programDir)));
        } else {
            programDir = orv::UserConfigFolder();
        }
    } catch (const orv::Exception &e) {
        return fail(kExitFailed, e.message());
    }
    // The system's file is read by every user, whom the settings files' own permissions
    // (owner and group) would shut out.
    const auto openSystemFileToAll = [&] {
        // Must run after DBAlias.ini has been written, since permissions can be set only on a file
        // that exists. Without --system it does nothing. With it the owner may read and write, the
        // group and all others may read (0644). It throws on failure, so both calls stand inside a
        // try block.
        const QString file = QDir(programDir).filePath(QStringLiteral("DBAlias.ini"));
        if (parser.isSet(systemOpt)
            && !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
            throw orv::EFileError(QStringLiteral("%1 cannot be made readable to every user.").arg(shown(file)));
    };

    // Empty means that the option was not given, which differs from being given as 0,0,0. An
    // existing data root then keeps its constants, and for a new one the empty value is passed on
    // to MakeNewDataRoot.
    std::optional<ScramblerConstants> scrambler;
    if (parser.isSet(scramblerOpt)) {
        ScramblerConstants given;
        if (!ParseScramblerConstants(parser.value(scramblerOpt), given))
            return fail(kExitUsage, QStringLiteral("--scrambler takes three numbers from 0 to 65535: key,multiplier,addend."));
        scrambler = given;
    }

    // The branch that makes a new data root does not look at this option; without the check it
    // would be dropped in silence.
    if (parser.isSet(importFormsOpt) && !parser.isSet(existingOpt))
        return fail(kExitUsage, QStringLiteral("--import-forms goes with --use-existing."));
    // This branch ends with its own return. The options for the first user and --no-demo are read
    // only after it and have no effect here.
    if (parser.isSet(existingOpt)) {
        if (!IsDataRoot(folder))
            return fail(kExitFailed, QStringLiteral("\"%1\" holds no data root.").arg(shown(folder)));
        // The data root is filled before DBAlias.ini is written: if a step fails, the file still
        // points where it did before. What earlier steps have added stays in the data root.
        try {
            // A data root whose merge-field catalogue is empty gets the shipped one.
            if (FillReportFieldCatalogue(folder) > 0)
                out() << "The report-field catalogue of " << shown(folder) << " was filled." << Qt::endl;
            WritePhotoPlaceholder(folder);
            if (const int forms = FillFormLibrary(folder); forms > 0)
                out() << "The form library of " << shown(folder) << " got " << forms << " sample forms." << Qt::endl;
            if (parser.isSet(importFormsOpt)) {
                // A relative folder is taken from the current working directory, as with the data
                // root.
                const QString from = QDir(parser.value(importFormsOpt)).absolutePath();
                const int forms = ImportFormLibrary(from, folder);
                out() << forms << " forms of the form library in " << shown(from) << " were taken in." << Qt::endl;
            }
            // Reports only when the picture was really written, so a run on a complete data root
            // prints nothing here. The same goes for the sounds below.
            if (WriteCompassArrowPicture(folder, false))
                out() << "The compass arrow GRAPHICS/MTarrow.bmp of " << shown(folder) << " was added." << Qt::endl;
            if (WriteQuerySounds(folder, false))
                out() << "The unit cost query's sounds GRAPHICS/Whistlup.wav and Whistldn.wav of " << shown(folder)
                      << " were added." << Qt::endl;
            WriteDBAliasIni(programDir, key, folder);
            openSystemFileToAll();
            // Without --scrambler nothing is called, so the constants the data root already has
            // stay in force.
            if (scrambler)
                SetScramblerConstants(folder, *scrambler);
        } catch (const orv::Exception &e) {
            return fail(kExitFailed, e.message());
        }
        // Said only after the try block, so the success lines appear only when all steps went
        // through.
        if (scrambler)
            out() << "The stored-password scrambler's constants of " << shown(folder) << " are set." << Qt::endl;
        out() << "DBAlias.ini in " << shown(programDir) << " points at the data root " << shown(folder)
              << " (key " << key << ")." << Qt::endl;
        return 0;
    }

    // The first user.
    QString user = parser.value(userOpt).trimmed();
    // Asks only when someone sits at a terminal. A script that forgot --user gets the usage error
    // below instead of a program that waits for input.
    if (user.isEmpty() && isatty(STDIN_FILENO)) {
        if (!askLine(QStringLiteral("Name of the first user: "), false, user))
            return fail(kExitUsage, QStringLiteral("No user name was given."));
        user = user.trimmed();
    }
    if (user.isEmpty())
        return fail(kExitUsage, QStringLiteral("No user name was given (--user NAME)."));
    if (parser.isSet(passwordOpt) && parser.isSet(randomOpt))
        return fail(kExitUsage, QStringLiteral("Give either --password or --random-password, not both."));
    QString password;
    if (parser.isSet(randomOpt)) {
        password = MakeRandomPassword();
    } else if (parser.isSet(passwordOpt)) {
        // Taken exactly as given: unlike the name, the password is not trimmed, so spaces at its
        // ends count.
        password = parser.value(passwordOpt);
    } else if (isatty(STDIN_FILENO)) {
        QString again;
        // The second question is skipped when the first got no line. The name is shown in
        // capitals, as in the closing message.
        if (!askLine(QStringLiteral("Password of %1: ").arg(user.toUpper()), true, password)
            || !askLine(QStringLiteral("The same password again: "), true, again))
            return fail(kExitUsage, QStringLiteral("No password was given."));
        // The typed text is hidden, so a slip would go unseen and end up as the only password of
        // the only user. Nothing has been made in the data root's folder yet.
        if (password != again)
            return fail(kExitUsage, QStringLiteral("The two passwords differ; nothing was made."));
    }
    // One check for all the ways to get here: no option and no terminal, --password with an empty
    // text, or Enter pressed twice, which passes the comparison above because both texts are
    // empty.
    if (password.isEmpty())
        return fail(kExitUsage, QStringLiteral("No password was given (--password, --random-password, or type it "
                                               "on the terminal); none is built in."));

    // This path has no WriteDBAliasIni call of its own; the folder and key for DBAlias.ini go to
    // MakeNewDataRoot with the rest.
    NewDataRoot root;
    root.folder = folder;
    root.programDir = programDir;
    root.aliasKey = key;
    root.userName = user;
    root.password = password;
    root.demoCostDatabase = !parser.isSet(noDemoOpt);
    root.scrambler = scrambler;
    try {
        // Has to come first: the calls after it add their tables and files to the folders of the
        // finished data root. The order also matters for openSystemFileToAll() at the end, which
        // needs the DBAlias.ini to be there.
        MakeNewDataRoot(root);
        WriteDefaultValuationRooms(QDir(folder).filePath(QStringLiteral("Empty")));
        FillReportFieldCatalogue(folder);
        WriteStandardAdvisories(folder);
        WriteStandardTips(folder);
        AddSampleReportTemplate(folder);
        WriteStandardBreakouts(folder);
        WritePhotoPlaceholder(folder);
        FillFormLibrary(folder);
        WriteBlankContentsWorkbook(folder);
        // Sample data only. With --no-demo the program-wide tables and templates above are still
        // written, but none of this.
        if (root.demoCostDatabase) {
            WriteSamplePolicy(folder);
            WriteDemoAuditReferenceRows(DemoCostDatabaseDir(folder));
            WriteSampleDiagramLibrary(folder, user);
            MakeHandheldStandIns(folder);
            WriteDemoValuationYear(folder);
            MakeDemoVendorTables(QDir(folder).filePath(QStringLiteral("DataWare/Version.1")));
        }
        openSystemFileToAll();
    } catch (const orv::Exception &e) {
        // Ends the run with status 1. main takes nothing back, so what the earlier steps wrote
        // stays in the folder.
        return fail(kExitFailed, e.message());
    }
    // A full estimate to print at once: the sample claim in the user's drawer "Sample Claims".
    bool demoClaim = false;
    if (root.demoCostDatabase) {
        // Has a try block of its own because the data root is complete by now. A failure here is
        // reported on stderr, but the run goes on and still ends with status 0.
        try {
            // Comes first, because the valuation, the form and the activity data below are put
            // into the claim folder it returns.
            const QString claimFolder = MakeDemoClaimInDataRoot(folder, user);
            AddDemoValuation(folder, claimFolder, kDemoBuildingEstimateId);
            AddLibraryFormToClaim(folder, claimFolder, QStringLiteral("P.I.L.R."));
            MakeDemoMailInDataRoot(folder, user);
            MakeDemoMessagesInDataRoot(folder);
            AddDemoActivityData(folder, claimFolder);
            AddDemoManagementReport(folder);
            // The last statement of the block: it is reached only when no step has thrown, so the
            // "Sample claim" line below is printed only for a complete demonstration claim.
            demoClaim = true;
        } catch (const orv::Exception &e) {
            err() << "OrvaneSetup: the demonstration claim was not made: " << e.message() << Qt::endl;
        }
    }

    out() << "Data root made in " << shown(folder) << "." << Qt::endl;
    if (root.demoCostDatabase) {
        out() << "Cost database: " << kDemoCostDbName << ", GMT " << kDemoGmtName << "." << Qt::endl;
        out() << "Contents cost database: " << kDemoContentsDbName << ", GMT " << kDemoContentsGmtName
              << " (with a replacement master)." << Qt::endl;
    }
    if (demoClaim)
        out() << "Sample claim: SAMPLE-0001 in the drawer \"Sample Claims\" (demonstration data)." << Qt::endl;
    out() << "DBAlias.ini in " << shown(programDir) << " points at it (key " << key << ")." << Qt::endl;
    out() << "First user: " << user.toUpper() << " (access level 10)." << Qt::endl;
    // A random password is known to nobody yet, so it has to be shown. One that was typed or given
    // with --password is not repeated on the screen.
    if (parser.isSet(randomOpt))
        out() << "Password: " << password << "   (shown only this once: write it down)" << Qt::endl;
    return 0;
}
