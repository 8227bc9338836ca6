/*
 * Builds the XML exchange dialog and carries out its import, which turns one assignment file into
 * a new claim in the Inbox. OKBtnClick hands over to runImport or runExport and releases the
 * loaded XML whichever way they end. runImport checks the file, makes a claim folder, appends and
 * posts a row in the shared FolderTable, then fills the estimate, phone book and activity log from
 * the same XML. These steps share m_doc and the current row of FolderTable, so the new claim must
 * stay the current row until they are done. A failure part-way takes back both the row and the
 * folder.
 */
#include "exchange/VelixDlg.h"

#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "estimatesettings/Ecover.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// ImportBuildingEstimate uses this name both to ask for the default GMT name and to select the
// database. The constant below it serves as the GMT name when no default comes back.
const char *const kImportDatabase = "Orvane Commercial/Residential";
const char *const kImportDefaultGMT = "Pellworth Book Company (PWB) January, 2001";

// One value of the assignment and the field it goes to.
struct FieldPath {
    const char *path;
    const char *field;
};

// The claim fields that take their path's text as it stands, in the order they are read.
constexpr FieldPath kClaimPaths[] = {
    {"/VELIXDATA/ASSIGNMENTID", "AssignmentID"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/FIRSTNAME", "Primary Ins First Name"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/MIDDLENAME", "Primary Ins Initial"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/LASTNAME", "Primary Ins Last Name"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/WORKPHONE", "Primary Ins Work Phone"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/HOMEPHONE", "Primary Ins Home Phone"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/ADDRESS/LINE1", "Primary Ins Street"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/ADDRESS/CITY", "Primary Ins City"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/ADDRESS/STATE", "Primary Ins State"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/ADDRESS/ZIP", "Primary Ins Zip"},
    {"/VELIXDATA/ASSIGNMENT/INSURED/ADDRESS/COUNTRY", "Primary Ins County"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/ADDRESS/LINE1", "LStreet"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/ADDRESS/CITY", "LCity"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/ADDRESS/STATE", "LState"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/ADDRESS/ZIP", "LZip"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/LOSSTYPE", "TypeOfLoss"},
    {"/VELIXDATA/ASSIGNMENT/LOSS/DESCRIPTION", "CDescription"},
    {"/VELIXDATA/ASSIGNMENT/CARRIER/POLICYNUMBER", "PolicyNumber"},
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/FILENUMBER", "UsersClaimName"},
};

// ImportPhoneBook writes these into the phone-book row whose MTIndex is "-1". The three party
// tables differ from kClaimPaths in their target: the field names belong to LocalPB.db, not to the
// claims table.
constexpr FieldPath kCarrierPaths[] = {
    {"/VELIXDATA/ASSIGNMENT/CARRIER/CARRIERID", "ContactID"},
    {"/VELIXDATA/ASSIGNMENT/CARRIER/COMPANYNAME", "Company"},
    {"/VELIXDATA/ASSIGNMENT/CARRIER/DIVISION", "Branch"},
};
// Goes to the row with MTIndex "-5". The fax number lands in "Phone 3", so the numbering of the
// phone fields is not the order of the lines here.
constexpr FieldPath kContractorPaths[] = {
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/CONTRACTORID", "ContactID"},
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/COMPANYNAME", "Company"},
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/CONTACT/WORKPHONE", "Phone 1"},
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/CONTACT/FAXNUMBER", "Phone 3"},
    {"/VELIXDATA/ASSIGNMENT/CONTRACTOR/CONTACT/EMAIL", "Email"},
};
// Goes to the row with MTIndex "-4". "MI" is one of the names takesInitial knows, so a middle name
// of "Robert" is stored as "R".
constexpr FieldPath kAdjusterPaths[] = {
    {"/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMHANDLER/CONTACT/FIRSTNAME", "First Name"},
    {"/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMHANDLER/CONTACT/LASTNAME", "Last Name"},
    {"/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMHANDLER/CONTACT/MIDDLENAME", "MI"},
};

// Fields that keep only the first letter of their text (middle names).
bool takesInitial(const char *field)
{
    // The comparison is exact and case-sensitive, and it covers both the claims table and the
    // phone book. Another initial field has to be added here, or its whole text is stored.
    return qstrcmp(field, "Primary Ins Initial") == 0 || qstrcmp(field, "MI") == 0;
}

} // namespace

// ImportMode is set by the caller after construction, so nothing built here may depend on it. The
// texts below are the common ones, and FormShow adapts them once the mode is known.
TVelixDlg::TVelixDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("VelixDlg"));
    setWindowTitle(QStringLiteral("Import/Export XML Data"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Returns the widget it was given as a plain QWidget pointer. The static_casts below are valid
    // because each names the type created in the same expression.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Label3 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("1. Choose XML Style:"), this), "Label3"));
    ComboBox1 = static_cast<QComboBox *>(named(new QComboBox(this), "ComboBox1"));
    // The position in this list is what runExport uses to pick from kStyles: "None" is 0 and
    // "Orvane" is 1. A style added or moved here needs the same change there.
    ComboBox1->addItems({QStringLiteral("None"), QStringLiteral("Orvane")});
    ComboBox1->setEditable(false);
    Label1 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("2. Enter XML Package Name:"), this), "Label1"));
    Edit1 = static_cast<QLineEdit *>(named(new QLineEdit(this), "Edit1"));
    BrowseBtn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Browse"), this), "BrowseBtn"));
    BrowseBtn->setToolTip(QStringLiteral("Browse your computer for an Archive Name"));
    Label4 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("3. Create XML Package"), this), "Label4"));
    OKBtn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Create Package"), this), "OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Process XML and Convert to Claims\r\n( places claims in inbox )"));
    // Push buttons in a Qt dialog are auto-default unless told otherwise. With this off, pressing
    // Enter in the name box does not start the import or export.
    OKBtn->setAutoDefault(false);
    CancelBtn = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel and Exit Archive Screen"));
    CancelBtn->setAutoDefault(false);
    Label2 = static_cast<QLabel *>(
        named(new QLabel(QStringLiteral("Status:  Waiting for path of XML Data File..."), this), "Label2"));
    Label5 = static_cast<QLabel *>(named(new QLabel(QStringLiteral("..."), this), "Label5"));
    for (QLabel *l : {Label2, Label5}) {
        l->setStyleSheet(QStringLiteral("color: blue;"));
        l->setWordWrap(true);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0, 1, 2);
    grid->addWidget(ComboBox1, 1, 0, 1, 2);
    grid->addWidget(Label1, 2, 0, 1, 2);
    grid->addWidget(Edit1, 3, 0);
    grid->addWidget(BrowseBtn, 3, 1);
    grid->addWidget(Label4, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(Label2);
    layout->addWidget(Label5);
    setMinimumWidth(420);

    connect(BrowseBtn, &QPushButton::clicked, this, &TVelixDlg::BrowseBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TVelixDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here and not in the header because m_roofs is a unique_ptr to Table, which the header
// only forward-declares. Its deletion needs the complete type that Table.h brings in.
TVelixDlg::~TVelixDlg() = default;

void TVelixDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Called by showEvent, by which time ImportMode has its final value. The style goes back to the
// first entry. In export mode the Browse button is hidden, since a new package name is typed and
// not picked from existing files.
void TVelixDlg::FormShow()
{
    ComboBox1->setCurrentIndex(0);
    if (!ImportMode) {
        setWindowTitle(QStringLiteral("Export XML Data"));
        Label1->setText(QStringLiteral("2. Enter XML Package Name:"));
        BrowseBtn->hide();
    }
}

void TVelixDlg::BrowseBtnClick()
{
    // An empty result means that no file was chosen, and the path already typed is then kept.
    const QString chosen = orv::Messages().getOpenFileName(QString(), QString(), QString());
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void TVelixDlg::setStatus(const QString &text)
{
    Label2->setText(text);
    // Import and export run inside the button's click handler, so the event loop paints nothing
    // until they return. The immediate repaint is what lets the user see the progress texts.
    Label2->repaint();
}

void TVelixDlg::setDetail(const QString &text)
{
    Label5->setText(text);
    Label5->repaint();
}

QString TVelixDlg::GetXPathText(const QString &expression)
{
    return m_doc.xpathText(expression);
}

// The document is released on the normal path and on the exception path, so the next click starts
// with nothing left over from this one. Exceptions of type orv::Exception raised while a claim or
// package is being built are turned into a status text further down; others pass through here and
// are thrown on.
void TVelixDlg::OKBtnClick()
{
    setDetail(QString());
    const BusyCursor busy;
    try {
        if (ImportMode)
            runImport();
        else
            runExport();
    } catch (...) {
        m_doc.release();
        throw;
    }
    m_doc.release();
}

// ---------------------------------------------------------------- import

void TVelixDlg::runImport()
{
    const QString path = Edit1->text();
    // A folder or a missing path is refused here, before anything in the claim list is touched.
    // The checks up to the root name can therefore return without any cleaning up.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        setStatus(QStringLiteral("Error:  No File found at ") + path + QStringLiteral(".\n\r")
                  + QStringLiteral("Please check your file path and process again."));
        return;
    }
    setStatus(QStringLiteral("Parsing File...Wait..."));
    if (m_doc.loadFile(path) != orv::xml::Document::Load::Ok) {
        setStatus(QStringLiteral("Error:  Invalid Document."));
        return;
    }
    if (!m_doc.root())
        return;
    if (m_doc.rootName() != QLatin1String("VELIXDATA")) {
        setStatus(QStringLiteral("Error:  Invalid Document Not Orvane/Velix XML Data."));
        setDetail(QStringLiteral("Root Node:") + m_doc.rootName() + QLatin1Char('.'));
        return;
    }

    setStatus(QStringLiteral("Creating Claim...Wait..."));
    // The shared claim list is borrowed for the import. Its row, filter text and filter switch are
    // noted first, and the filter is then lifted, because a filter still in force could hide the
    // new row from the locate calls below. A shownClaimId of -1 means the list was empty and there
    // is no row to go back to.
    Table *claims = FolderTable;
    const int shownClaimId = claims->isEmpty() ? -1 : claims->fieldByName(QStringLiteral("ClaimID"))->asInteger();
    // Takes the text before the first line break, so a filter of two lines comes back as its first
    // line.
    const QString filterLine = claims->filter().section(QLatin1Char('\n'), 0, 0);
    const bool wasFiltered = claims->filtered();
    claims->setFilter(QString());
    claims->setFiltered(false);
    // The claim list shows again what it showed, however the import ends.
    auto restoreList = [&] {
        orv::IgnoringFailures([&] {
            claims->setFilter(filterLine);
            claims->setFiltered(wasFiltered);
            if (shownClaimId != -1)
                claims->locate(QStringLiteral("ClaimID"), {shownClaimId});
        });
    };

    const QString inbox = ResolvePath(DataRoot(), QStringLiteral("inbox"));
    QDir().mkpath(inbox);
    const QString folderName = CreateUniqueFolder(inbox, QStringLiteral(".KVW"));
    // Nothing has been appended yet at this point, so putting the list back is all the undoing
    // needed.
    if (folderName.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Could Not Generate a Directory, Call ") + GetCompanyName() + QStringLiteral("."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        restoreList();
        return;
    }
    const QString claimDir = QDir(inbox).filePath(folderName);

    int claimId = -1;
    // Tells the failure branch how far the row got: before the post a pending insert is cancelled,
    // after it the stored row has to be found and deleted.
    bool posted = false;
    try {
        // Marked unfinished before anything goes in and unmarked once all of the claim is
        // in: the database check takes back a claim whose import a kill cut short.
        MarkImportUnfinished(claimDir);
        AbortIfFailed(SafeAppend(claims, kMsgId));
        claimId = GetGAutoInc(1);
        // The id is taken after the append and kept in claimId, since both the check after the
        // post and the undoing find the row by it. ClaimDir holds the relative name "inbox" and
        // ClaimSubDir the folder's own name, not the full path in claimDir.
        claims->fieldByName(QStringLiteral("ClaimID"))->setAsInteger(claimId);
        claims->fieldByName(QStringLiteral("BoxID"))->setAsInteger(-200);
        claims->fieldByName(QStringLiteral("ClaimDir"))->setAsString(QStringLiteral("inbox"));
        claims->fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(folderName);
        // The claim's tables must exist before the coverage setting and the later steps, which
        // open LocalPB.db and Mtts.db in this folder.
        EnsureClaimTables(claimDir);
        SetCoverageDeductibleType(claimDir);

        setStatus(QStringLiteral("Importing XML Data into Claim..."));
        {
            // Leaves an empty file in the claim folder. If it cannot be created, the import goes
            // on without it.
            QFile marker(QDir(claimDir).filePath(QStringLiteral("Import_Claim.txt")));
            if (marker.open(QIODevice::WriteOnly))
                marker.close();
        }
        ImportClaimFields();
        AbortIfFailed(SafePost(claims, kMsgId));
        posted = true;
        // After the post the table may stand on another row. The calls that follow work on the
        // current row of FolderTable, so the new claim is located again if needed, and the import
        // is given up if it cannot be found.
        if (claims->fieldByName(QStringLiteral("ClaimID"))->asInteger() != claimId
            && !claims->locate(QStringLiteral("ClaimID"), {claimId}))
            throw orv::EDatabaseError(QStringLiteral("The new claim cannot be found in the claim list."));
        CopyClaimPartiesToPhoneBook();
        CopyClaimRowToClaimDir();

        // Runs after the claim row is filled and current, because it reads the loss zip from that
        // row. MarkImportFinished comes after all three imports, so a claim cut short in any of
        // them still counts as unfinished.
        ImportBuildingEstimate(claimDir);
        ImportPhoneBook(claimDir);
        ImportActivityLog(claimDir);
        MarkImportFinished(claimDir);
    } catch (const orv::Exception &e) {
        // Nothing of the half-made claim stays: its row and its folder go.
        orv::IgnoringFailures([&] {
            // An open edit or insert has to be cancelled before the table can move to the posted
            // row and delete it. Failures in here are swallowed, so the folder is still removed
            // and the list still put back.
            if (claims->state() == orv::db::DataSetState::Edit || claims->state() == orv::db::DataSetState::Insert)
                claims->cancel();
            if (posted && claims->locate(QStringLiteral("ClaimID"), {claimId}))
                claims->deleteRecord();
        });
        RemoveNewClaimFolder(claimDir);
        restoreList();
        // A silent exception carries no text meant for the user, so a general sentence takes its
        // place in the status line.
        setStatus(QStringLiteral("Error:  ") + (e.isSilent() ? QStringLiteral("The claim could not be imported.") : e.message()));
        return;
    }

    setStatus(QStringLiteral("Import Successful."));
    // Read before restoreList, which moves the table back to the claim shown earlier.
    const QString number = claims->fieldByName(QStringLiteral("ClaimNumber"))->asString();
    restoreList();
    // Claims in the Inbox cannot be edited there, which a new user does not expect.
    ShowStatusNotice((number.isEmpty() ? QStringLiteral("The assignment") : number)
                     + QStringLiteral(" imported into the Inbox: drag it to a drawer to edit it."));
    accept();
}

// Fills the claims row that runImport has appended and not yet posted. A path missing from the
// file gives an empty text, which is stored like any other value. The order matters for the
// insured's last name, which the company name may replace after the loop.
void TVelixDlg::ImportClaimFields()
{
    Table *claims = FolderTable;
    auto store = [&](const char *field, const QString &text) {
        claims->fieldByName(QLatin1String(field))->setAsString(takesInitial(field) ? text.left(1) : text);
    };
    for (const FieldPath &p : kClaimPaths)
        store(p.field, GetXPathText(QLatin1String(p.path)));
    // The hyphen is written even when the file number is missing.
    store("ClaimNumber", GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMNUMBER")) + QLatin1Char('-')
                             + GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/CARRIER/FILENUMBER")));
    // With a first or last name present, the insured is a person and the company goes into the
    // second insured's last name. With neither, the company becomes the primary last name,
    // replacing the empty text the loop stored there.
    const QString company = GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/INSURED/COMPANYNAME"));
    const bool person = !GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/LASTNAME")).isEmpty()
                        || !GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/INSURED/CONTACT/FIRSTNAME")).isEmpty();
    store(person ? "Secondary Ins Last Name" : "Primary Ins Last Name", company);
    store("DateOfLoss", GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/LOSS/LOSSDATE")));
}

// Adds one estimate to the new claim and copies in the header values, the price database names and
// the location factors. ImportClaimFields must have run first, as the factors are looked up by the
// LZip it stored.
void TVelixDlg::ImportBuildingEstimate(const QString &claimDir)
{
    EnsureEstimateTables(claimDir);
    Table estimate(claimDir, QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(&estimate, kMsgId));
    const SafeCloseScope closer(&estimate);
    AbortIfFailed(SafeAppend(&estimate, kMsgId));
    InitEstimateRecord(&estimate, 2, false);

    QString gmt = GetDefaultGMTName(QLatin1String(kImportDatabase));
    if (gmt.isEmpty())
        gmt = QLatin1String(kImportDefaultGMT);
    // The registry pointer may be null and the selection may fail. In either case the estimate is
    // still made, with empty database names and without location factors.
    const bool found = DBRegistry && DBRegistry->Select(QLatin1String(kImportDatabase), gmt);

    setStatus(QStringLiteral("Importing XML Data into Claim Building Estimate...Wait..."));
    auto field = [&estimate](const char *name) { return estimate.fieldByName(QLatin1String(name)); };
    field("VelixID")->setAsString(GetXPathText(QStringLiteral("/VELIXDATA/ESTIMATE/GENERAL/ESTIMATEID")));
    field("Notes")->setAsString(GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/LOSS/COMMENTS")));
    field("UserDeductible")->setAsString(GetXPathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/CARRIER/DEDUCTIBLE")));
    // Marks the deductible as entered by hand, which makes ExportSummary use UserDeductible and
    // not the one from the coverage terms.
    field("ORDeductible")->setAsBoolean(true);
    field("WhyORDeductible")->setAsString(QStringLiteral("Velix Network Data"));
    field("DatabaseName")->setAsString(found ? DBRegistry->GetDatabaseName() : QString());
    field("GMTName")->setAsString(found ? DBRegistry->GetGMTName() : QString());

    if (found) {
        const QString gmtDir = DBRegistry->GetGMTDir();
        // The five-digit table is preferred when the price database has one. The choice also
        // decides how much of the loss zip is compared below.
        const bool fiveDigits = orv::db::tableExists(gmtDir, QStringLiteral("locfacs5.db"));
        Table factors(gmtDir, fiveDigits ? QStringLiteral("locfacs5.db") : QStringLiteral("locfacs.db"));
        AbortIfFailed(SafeOpen(&factors, kMsgId));
        const SafeCloseScope factorsCloser(&factors);
        factors.first();
        orv::db::Field *zip = factors.fieldByName(QStringLiteral("Zip"));
        // An empty table, or one whose first row has no zip, is not searched.
        if (!factors.eof() && !zip->asString().isEmpty()) {
            const QString lossZip = FolderTable->fieldByName(QStringLiteral("LZip"))->asString();
            // For a loss zip of "75201-1234" the key is "75201" with the five-digit table and
            // "752" with the other. A zip shorter than five characters is cut to three in both
            // cases, and a key of fewer than three characters finds nothing.
            const QString key = lossZip.left(fiveDigits && lossZip.size() >= 5 ? 5 : 3);
            if (key.size() > 2) {
                for (; !factors.eof(); factors.next()) {
                    if (zip->asString() != key)
                        continue;
                    auto percent = [&factors](const char *name) {
                        // The table holds factors and the estimate whole percentages: 0.974
                        // becomes 97.
                        return std::round(factors.fieldByName(QLatin1String(name))->asFloat() * 100);
                    };
                    field("LFMaterial")->setAsFloat(percent("Material"));
                    field("LFEquipment")->setAsFloat(percent("Equipment"));
                    field("LFLabor")->setAsFloat(percent("Labor"));
                    field("LFBasis")->setAsString(zip->asString() + QStringLiteral(" (")
                                                  + factors.fieldByName(QStringLiteral("City"))->asString() + QStringLiteral(", ")
                                                  + factors.fieldByName(QStringLiteral("StateAbb"))->asString() + QLatin1Char(')'));
                    break;
                }
            }
        }
    }
    AbortIfFailed(SafePost(&estimate, kMsgId));
}

// Fills rows that already stand in the claim's phone book and adds none. Each role is found by its
// MTIndex, compared as text, and a role without a row is passed over.
void TVelixDlg::ImportPhoneBook(const QString &claimDir)
{
    Table book(claimDir, QStringLiteral("LocalPB.db"));
    AbortIfFailed(SafeOpen(&book, kMsgId));
    const SafeCloseScope closer(&book);
    struct Role {
        const char *status;
        const char *index;
        const FieldPath *paths;
        int count;
    };
    const Role roles[] = {
        {"Importing XML Data into Claim Phonebook for Carrier...Wait...", "-1", kCarrierPaths, int(std::size(kCarrierPaths))},
        {"Importing XML Data into Claim Phonebook for Contractor...Wait...", "-5", kContractorPaths,
         int(std::size(kContractorPaths))},
        {"Importing XML Data into Claim Phonebook for Adjuster...Wait...", "-4", kAdjusterPaths, int(std::size(kAdjusterPaths))},
    };
    orv::db::Field *index = book.fieldByName(QStringLiteral("MTIndex"));
    for (const Role &role : roles) {
        setStatus(QLatin1String(role.status));
        // Each search starts from the top, since the rows need not stand in the order of the roles
        // and the previous search left the table part-way down.
        book.first();
        while (!book.eof() && index->asString() != QLatin1String(role.index))
            book.next();
        if (book.eof())
            continue;
        AbortIfFailed(SafeEdit(&book, kMsgId));
        // Every field of the role is written, so a value missing from the file empties what the
        // row held before.
        for (int i = 0; i < role.count; ++i) {
            const QString text = GetXPathText(QLatin1String(role.paths[i].path));
            book.fieldByName(QLatin1String(role.paths[i].field))
                ->setAsString(takesInitial(role.paths[i].field) ? text.left(1) : text);
        }
        AbortIfFailed(SafePost(&book, kMsgId));
    }
}

// Adds one entry from the status of the estimate part of the file. It is stored as not billable,
// the kind of entry that ExportAssignment writes out.
void TVelixDlg::ImportActivityLog(const QString &claimDir)
{
    Table log(claimDir, QStringLiteral("Mtts.db"));
    AbortIfFailed(SafeOpen(&log, kMsgId));
    const SafeCloseScope closer(&log);
    AbortIfFailed(SafeAppend(&log, kMsgId));
    setStatus(QStringLiteral("Importing XML Data into Claim Activity Log/Diary...Wait..."));
    log.fieldByName(QStringLiteral("Description"))->setAsString(GetXPathText(QStringLiteral("/VELIXDATA/ESTIMATE/STATUS/TYPE")));
    log.fieldByName(QStringLiteral("Comments"))->setAsString(GetXPathText(QStringLiteral("/VELIXDATA/ESTIMATE/STATUS/DESCRIPTION")));
    log.fieldByName(QStringLiteral("Billable"))->setAsBoolean(false);
    AbortIfFailed(SafePost(&log, kMsgId));
}

// ---------------------------------------------------------------- registration

void ShowVelixDialog(QWidget *owner, bool importMode)
{
    TVelixDlg dialog(owner);
    // Has to precede ShowModal, because FormShow reads the mode when the window appears.
    dialog.ImportMode = importMode;
    orv::controls::ShowModal(dialog);
}

void RegisterVelixDialog()
{
    // The two modes are reached by separate routes: import as a registered exchange window, which
    // hands back an empty result, and export through a callback of its own.
    RegisterExchangeWindow(QStringLiteral("TVelixDlg"), [](QWidget *owner) {
        ShowVelixDialog(owner, true);
        return TExchangeWindowResult{};
    });
    SetVelixExportDialog([](QWidget *owner) { ShowVelixDialog(owner, false); });
}
