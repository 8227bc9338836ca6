// The export half of the XML exchange dialog: the current claim and its open estimate
// written into a copy of a package template, with the style's files and the photos,
// zipped for sending.
#include "exchange/VelixDlg.h"

#include "estimate/ClaimFigures.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/AreaTable.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/zip/ZipArchive.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <libxml/tree.h>

#include <array>

using orv::db::DataSet;
using orv::db::Table;
using orv::xml::Document;

namespace {

constexpr int kMsgId = 999;

// The template is the XML that the export is built into. The files are copied beside the result
// under the same names, so the package carries its own style sheet and picture.
struct Style {
    const char *templateFile;
    std::initializer_list<const char *> files;
};
// Indexed by the position chosen in ComboBox1, so the order must match the items added in the
// dialog's constructor.
const Style kStyles[] = {
    {"NONE.XML", {}},
    {"ORVANE.XML", {"orvane.jpg", "orvane.css", "orvane.xsl"}},
};

QString claimText(const char *field)
{
    return FolderTable->fieldByName(QLatin1String(field))->asString();
}

QString estimateText(const char *field)
{
    return EstimateTable->fieldByName(QLatin1String(field))->asString();
}
double estimateFloat(const char *field)
{
    return EstimateTable->fieldByName(QLatin1String(field))->asFloat();
}
bool estimateFlag(const char *field)
{
    return EstimateTable->fieldByName(QLatin1String(field))->asBoolean();
}

// Numbers for the receiving system: always with a point, whatever the workstation uses.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

double rowFloat(DataSet *t, const char *field)
{
    return t->fieldByName(QLatin1String(field))->asFloat();
}
QString rowText(DataSet *t, const char *field)
{
    return t->fieldByName(QLatin1String(field))->asString();
}

// The claim number up to its first "-" and the rest after it (at most 64 characters).
std::pair<QString, QString> splitClaimNumber()
{
    // "123-45-6" gives "123" and "45-6", as the first hyphen alone divides. A number without a
    // hyphen gives an empty second part, and so does "123-", which is what the import stores when
    // the file number is missing.
    const QString number = claimText("ClaimNumber");
    const int dash = number.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {number, QString()};
    return {number.left(dash), number.mid(dash + 1).left(64)};
}

// A measure as the plain text of its number, cut to 20 characters.
QString measure(DataSet *t, const char *field)
{
    // Fifteen significant digits without padding zeros: 12.5 stays "12.5" and 8 becomes "8".
    // Amounts go through fixed instead, which keeps a set number of decimals.
    return QString::number(rowFloat(t, field), 'g', 15).left(20);
}

// Puts a borrowed table back as it was found, also when the export ends part-way.
class BorrowedTable {
public:
    // Must be constructed before the borrower changes the index or moves the row, since the state
    // to return to is read here. The bookmark is taken from an open table alone; a closed one has
    // no row to mark.
    BorrowedTable(Table *table, bool wasOpen)
        : m_table(table), m_wasOpen(wasOpen), m_index(table->indexName()),
          m_mark(wasOpen ? table->bookmark() : orv::db::Bookmark())
    {
    }
    // A table that was closed before is simply closed again. For an open one the range is lifted
    // and the old index set before the bookmark is used, because the marked row may lie outside
    // the last room's range. Failures are swallowed, as this may run while an exception is already
    // on its way.
    ~BorrowedTable()
    {
        orv::IgnoringFailures([this] {
            if (!m_wasOpen) {
                m_table->close();
                return;
            }
            m_table->cancelRange();
            m_table->setIndexName(m_index);
            if (m_mark.isValid() && m_table->bookmarkValid(m_mark))
                m_table->gotoBookmark(m_mark);
        });
    }
    BorrowedTable(const BorrowedTable &) = delete;
    BorrowedTable &operator=(const BorrowedTable &) = delete;

private:
    Table *m_table;
    bool m_wasOpen;
    QString m_index;
    orv::db::Bookmark m_mark;
};

} // namespace

// Refuses both kinds of slash on every platform and two dots anywhere, so "a..b" is turned down as
// well. An empty name passes here and is stopped later by runExport's check for an existing
// package.
bool IsPlainPackageName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

// All four measures are turned into text up front, and each case uses those its shape has: a
// circle takes M1 as its radius, and type 7 takes all four. The empty result for other types
// matters to ExportRooms, which leaves such a section out.
QString RoofSectionShapeText(DataSet *section)
{
    std::array<QString, 4> m;
    for (int i = 0; i < 4; ++i)
        m[size_t(i)] = FeetToText(rowFloat(section, QStringLiteral("M%1").arg(i + 1).toLatin1().constData())).left(20);
    switch (section->fieldByName(QStringLiteral("SectionType"))->asInteger()) {
    case 1: return QStringLiteral("Rectangle: ") + m[0] + QStringLiteral(" x ") + m[1];
    case 2: return QStringLiteral("Parallelogram: ") + m[0] + QStringLiteral(" x ") + m[1];
    case 3: return QStringLiteral("Trapezoid: ") + m[0] + QStringLiteral(" and ") + m[1] + QStringLiteral(" bases,") + m[2] + QStringLiteral(" high");
    case 4: return QStringLiteral("Triangle: ") + m[0] + QStringLiteral(" x ") + m[1] + QStringLiteral(" high");
    case 5: return QStringLiteral("Circle: ") + m[0] + QStringLiteral(" radius");
    case 6: return QStringLiteral("Cone: ") + m[0] + QStringLiteral(" dia. base, ") + m[1] + QStringLiteral(" slope");
    case 7:
        return QStringLiteral("Ground Based: ") + m[0] + QStringLiteral(" run, ") + m[1] + QStringLiteral(" rise, ") + m[2]
               + QStringLiteral(" eave, ") + m[3] + QStringLiteral(" length");
    default: return QString();
    }
}

// Checks the name, the template and the target, then builds the whole package in a folder of its
// own and renames it at the end. ExportAssignment and ExportEstimate add to the template loaded in
// m_doc, which is saved under the package's name, so the template file itself stays as it is.
void TVelixDlg::runExport()
{
    // A combo box with nothing selected reports -1, which is brought up to 0, the first style.
    const int styleIndex = qBound(0, ComboBox1->currentIndex(), int(std::size(kStyles)) - 1);
    const Style &style = kStyles[styleIndex];
    const QString xmlDir = ResolvePath(DataRoot(), QStringLiteral("XML"));
    const QString name = Edit1->text();
    if (!IsPlainPackageName(name)) {
        setStatus(QStringLiteral("Error:  Invalid Package Name.\n\rPlease enter a name without \"/\", \"\\\" or \"..\"."));
        return;
    }
    // With an empty name the target is the XML folder itself. That folder exists, since the
    // template was found in it, so the check further down refuses the export.
    const QString packageDir = name.isEmpty() ? xmlDir : QDir(xmlDir).filePath(name);
    const QString templateFile = orv::db::findEntryNoCase(xmlDir, QLatin1String(style.templateFile));
    if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile()) {
        setStatus(QStringLiteral("Error:  No template file found.\n\rPlease call ORVANE support."));
        return;
    }
    // The second test ignores case: with a "smith" already in the folder, "Smith" is refused too,
    // even on a file system that would keep the two apart.
    if (QFileInfo::exists(packageDir) || !orv::db::findEntryNoCase(xmlDir, name).isEmpty()) {
        setStatus(QStringLiteral("Error:  Output File Already Exists.\n\rPlease enter a different file name."));
        return;
    }
    setStatus(QStringLiteral("Checking Template, Please Wait..."));
    if (m_doc.loadFile(templateFile) != Document::Load::Ok) {
        setStatus(QStringLiteral("Error:  Invalid Document."));
        return;
    }
    if (!m_doc.root() || m_doc.rootName() != QLatin1String("VELIXDATA"))
        return;

    setStatus(QStringLiteral("Creating Claim...Wait..."));
    // The package grows in a folder of its own beside its place and takes the package's
    // name only when complete: a failed export leaves nothing that blocks the name.
    const QString buildName = CreateUniqueFolder(xmlDir, QStringLiteral(".partial"));
    // The folder is made inside the XML folder, so the rename at the end stays within one parent
    // folder and has no files to copy.
    if (buildName.isEmpty()) {
        setStatus(QStringLiteral("Error creating Temporary Directory: ") + packageDir);
        return;
    }
    const QString buildDir = QDir(xmlDir).filePath(buildName);
    try {
        // The photos are written to the build folder while the estimate is exported, and the XML
        // is saved after both parts are complete. All of this has to come before the folder is
        // listed for the zip.
        ExportAssignment();
        ExportEstimate(buildDir);
        // A failed save is reported by its result and not by an exception, so this branch removes
        // the build folder itself. Failures that throw are cleaned up in the catch below.
        if (!m_doc.save(QDir(buildDir).filePath(name + QStringLiteral(".xml")))) {
            QDir(buildDir).removeRecursively();
            setStatus(QStringLiteral("Error saving XML File."));
            return;
        }
        for (const char *file : style.files)
            CopyFileOrRaise(QDir(xmlDir).filePath(QLatin1String(file)), QDir(buildDir).filePath(QLatin1String(file)));
        setStatus(QStringLiteral("Export Successful. Packaging Zip File"));
        {
            const QString zipName = name + QStringLiteral(".zip");
            // The braces end the writer's life before the folder is renamed, as a file still open
            // inside a folder can stop its renaming on Windows. The zip lies in the package folder
            // next to the loose files, and its entries carry plain file names without a path.
            orv::zip::ZipWriter zip(QDir(buildDir).filePath(zipName));
            for (const QString &file : QDir(buildDir).entryList(QDir::Files, QDir::Name))
                zip.AddFile(QDir(buildDir).filePath(file), file);
            zip.Commit();
        }
        if (!QDir().rename(buildDir, packageDir))
            throw orv::EFileError(QStringLiteral("The package cannot be stored as ") + packageDir);
    } catch (const orv::Exception &e) {
        // Removes what has been written so far, photos and copied style files included. The
        // package's name is still free, so the user can try again with the same one.
        QDir(buildDir).removeRecursively();
        setStatus(QStringLiteral("Error:  ") + (e.isSilent() ? QStringLiteral("The package could not be made.") : e.message()));
        return;
    }
    ShowStatusNotice(QStringLiteral("XML package exported to ")
                     + QDir::toNativeSeparators(QDir(packageDir).filePath(name + QStringLiteral(".zip"))));
    accept();
}

void TVelixDlg::AddTextElement(_xmlNode *parent, const char *name, const QString &text)
{
    Document::addText(parent, name, text);
}

void TVelixDlg::AddClaimFieldElement(_xmlNode *parent, const char *name, const char *claimField)
{
    Document::addText(parent, name, claimText(claimField));
}

void TVelixDlg::AddCDataElement(_xmlNode *parent, const char *name, const QString &text)
{
    Document::addCData(parent, name, text);
}

// Writes the claim side: the insured, the loss, the carrier, the contractor and the activity
// entries. Claim values come from the current row of FolderTable, names of parties from the
// claim's phone book and the deductible from the open estimate. An element without a source here
// is still written, with empty text.
void TVelixDlg::ExportAssignment()
{
    _xmlNode *root = m_doc.root();
    AddClaimFieldElement(root, "ASSIGNMENTID", "AssignmentID");
    _xmlNode *assignment = Document::addElement(root, "ASSIGNMENT");

    _xmlNode *insured = Document::addElement(assignment, "INSURED");
    _xmlNode *contact = Document::addElement(insured, "CONTACT");
    AddClaimFieldElement(contact, "FIRSTNAME", "Primary Ins First Name");
    AddClaimFieldElement(contact, "MIDDLENAME", "Primary Ins Initial");
    AddClaimFieldElement(contact, "LASTNAME", "Primary Ins Last Name");
    AddClaimFieldElement(contact, "WORKPHONE", "Primary Ins Work Phone");
    AddClaimFieldElement(contact, "HOMEPHONE", "Primary Ins Home Phone");
    _xmlNode *address = Document::addElement(insured, "ADDRESS");
    AddClaimFieldElement(address, "LINE1", "Primary Ins Street");
    AddClaimFieldElement(address, "CITY", "Primary Ins City");
    AddClaimFieldElement(address, "STATE", "Primary Ins State");
    AddClaimFieldElement(address, "ZIP", "Primary Ins Zip");
    AddClaimFieldElement(address, "COUNTRY", "Primary Ins County");
    AddTextElement(insured, "COMPANYNAME", QString());

    _xmlNode *loss = Document::addElement(assignment, "LOSS");
    _xmlNode *lossAddress = Document::addElement(loss, "ADDRESS");
    AddClaimFieldElement(lossAddress, "LINE1", "LStreet");
    AddClaimFieldElement(lossAddress, "CITY", "LCity");
    AddClaimFieldElement(lossAddress, "STATE", "LState");
    AddClaimFieldElement(lossAddress, "ZIP", "LZip");
    AddTextElement(lossAddress, "COUNTRY", QString());
    AddClaimFieldElement(loss, "LOSSDATE", "DateOfLoss");
    AddClaimFieldElement(loss, "LOSSTYPE", "TypeOfLoss");
    AddClaimFieldElement(loss, "DESCRIPTION", "CDescription");
    AddTextElement(loss, "COMMENTS", QString());

    // The names of a party of the claim's phone book.
    auto addPartyContact = [this](_xmlNode *contact, const QString &party) {
        AddTextElement(contact, "FIRSTNAME", GetClaimPhoneBookField(party, QStringLiteral("First Name"), 0));
        AddTextElement(contact, "MIDDLENAME", GetClaimPhoneBookField(party, QStringLiteral("MI"), 0));
        AddTextElement(contact, "LASTNAME", GetClaimPhoneBookField(party, QStringLiteral("Last Name"), 0));
    };
    const auto [claimNumber, fileNumber] = splitClaimNumber();
    _xmlNode *carrier = Document::addElement(assignment, "CARRIER");
    const QString role = QStringLiteral("Carrier");
    AddTextElement(carrier, "CARRIERID", GetClaimPhoneBookField(role, QStringLiteral("ContactID"), 0));
    AddTextElement(carrier, "COMPANYNAME", GetClaimPhoneBookField(role, QStringLiteral("Company"), 0));
    AddTextElement(carrier, "DIVISION", GetClaimPhoneBookField(role, QStringLiteral("Branch"), 0));
    AddTextElement(carrier, "OFFICENAME", GetClaimPhoneBookField(role, QStringLiteral("Branch"), 0));
    AddClaimFieldElement(carrier, "POLICYNUMBER", "PolicyNumber");
    AddTextElement(carrier, "CLAIMNUMBER", claimNumber);
    AddTextElement(carrier, "DEDUCTIBLE", estimateText("UserDeductible"));
    AddTextElement(carrier, "FILENUMBER", fileNumber);
    addPartyContact(Document::addElement(Document::addElement(carrier, "CLAIMHANDLER"), "CONTACT"), role);

    _xmlNode *contractor = Document::addElement(assignment, "CONTRACTOR");
    const QString builder = QStringLiteral("Contractor");
    AddTextElement(contractor, "CONTRACTORID", GetClaimPhoneBookField(builder, QStringLiteral("ContactID"), 0));
    AddTextElement(contractor, "COMPANYNAME", GetClaimPhoneBookField(builder, QStringLiteral("Company"), 0));
    AddClaimFieldElement(contractor, "FILENUMBER", "UsersClaimName");
    addPartyContact(Document::addElement(contractor, "CONTACT"), builder);

    // The entries go directly under ASSIGNMENT, one STATUS element for each row. Billable rows are
    // left out, so charged work does not appear in the file.
    Table log(GetClaimDir(), QStringLiteral("Mtts.db"));
    AbortIfFailed(SafeOpen(&log, kMsgId));
    const SafeCloseScope closer(&log);
    for (log.first(); !log.eof(); log.next()) {
        if (log.fieldByName(QStringLiteral("Billable"))->asBoolean())
            continue;
        _xmlNode *status = Document::addElement(assignment, "STATUS");
        AddTextElement(status, "TYPE", rowText(&log, "Description"));
        AddTextElement(status, "DESCRIPTION", rowText(&log, "Comments"));
    }
}

// Sets the state that the four parts share. The estimate's folder must be known before the rooms,
// summary and photos open their tables in it, and the set of excluded trades is emptied so that an
// earlier export from the same dialog cannot answer for this one.
void TVelixDlg::ExportEstimate(const QString &packageDir)
{
    m_estimateDir = EstimateTable->databaseName();
    m_excluded.clear();
    m_excludedRead = false;
    _xmlNode *estimate = Document::addElement(m_doc.root(), "ESTIMATE");
    ExportGeneral(estimate);
    ExportRooms(estimate);
    ExportSummary(estimate);
    ExportPhotos(estimate, packageDir);
}

// Writes the header of the estimate from two sources, the claim's current row and the estimate's
// current row. Several values repeat what ExportAssignment wrote, here in joined form, such as
// city, state and zip in one line.
void TVelixDlg::ExportGeneral(_xmlNode *estimate)
{
    _xmlNode *general = Document::addElement(estimate, "GENERAL");
    AddTextElement(general, "ESTIMATEID", estimateText("VelixID"));
    AddClaimFieldElement(general, "REVISIONNUMBER", "CLVersion");
    AddTextElement(general, "INSUREDNAME",
                   FormatPersonNameFields(FolderTable, QStringLiteral("Primary Ins First Name"), QStringLiteral("Primary Ins Initial"),
                                          false, QStringLiteral("Primary Ins Last Name")));
    AddClaimFieldElement(general, "INSUREDADDR1", "Primary Ins Street");
    AddTextElement(general, "INSUREDADDR2",
                   FormatCityStateZipFields(FolderTable, QStringLiteral("Primary Ins City"), QStringLiteral("Primary Ins State"),
                                            QStringLiteral("Primary Ins Zip")));
    AddClaimFieldElement(general, "INSUREDHOMEPHONE", "Primary Ins Home Phone");
    AddClaimFieldElement(general, "INSUREDWORKPHONE", "Primary Ins Work Phone");
    AddClaimFieldElement(general, "PROPADDR1", "LStreet");
    AddTextElement(general, "PROPADDR2",
                   FormatCityStateZipFields(FolderTable, QStringLiteral("LCity"), QStringLiteral("LState"), QStringLiteral("LZip")));
    AddTextElement(general, "CLAIMNUMBER", splitClaimNumber().first);
    AddClaimFieldElement(general, "POLICYNUMBER", "PolicyNumber");
    AddTextElement(general, "DEDUCTIBLE", estimateText("UserDeductible"));
    AddClaimFieldElement(general, "LOSSDATE", "DateOfLoss");
    AddClaimFieldElement(general, "ASSIGNMENTRECEIVEDDATE", "DReceived");
    AddClaimFieldElement(general, "FIRSTINSPECTIONDATE", "DInspected");
    AddClaimFieldElement(general, "FINALESTIMATEDATE", "DClosed");
    AddClaimFieldElement(general, "FINISHDATE", "DPaid");
    AddTextElement(general, "PRICELISTUSED", estimateText("DatabaseName") + QStringLiteral(" - ") + estimateText("GMTName"));
    AddTextElement(general, "ESTIMATORNAME", GetClaimPhoneBookName(QStringLiteral("Contractor")));
    AddTextElement(general, "OVERHEADPERCENT", estimateText("O_Percent"));
    AddTextElement(general, "PROFITPERCENT", estimateText("P_Percent"));
    // A tax percentage needs two switches: the estimate must use a rate at all and must apply it
    // to that kind of cost. With a rate of 8.25 and only IncMat set, material gets "8.25" while
    // equipment and labor get "0". ExportLineItems derives its Y and N marks from the same
    // switches.
    const bool useRate = estimateFlag("UseRate");
    const QString rate = estimateText("SalesTaxRate");
    AddTextElement(general, "SALESTAXMATERIALPERCENT", useRate && estimateFlag("IncMat") ? rate : QStringLiteral("0"));
    AddTextElement(general, "SALESTAXEQUIPMENTPERCENT", useRate && estimateFlag("IncEquip") ? rate : QStringLiteral("0"));
    AddTextElement(general, "SALESTAXLABORPERCENT", useRate && estimateFlag("IncLab") ? rate : QStringLiteral("0"));
    AddTextElement(general, "COMMENTS", estimateText("Notes"));
}

// The short form, with a value and a description, used for the parts of a room. Roofs, elevations
// and room totals use addFullMeasurement, which adds a unit and a comment.
void TVelixDlg::AddRoomMeasurement(const QString &value, const QString &name, _xmlNode *parent)
{
    _xmlNode *m = Document::addElement(parent, "ROOMMEASUREMENT");
    AddTextElement(m, "MEASUREMENT", value);
    AddTextElement(m, "DESCRIPTION", name);
}

namespace {

// A measurement of a roof, an elevation or a room's totals.
void addFullMeasurement(_xmlNode *roomInfo, const QString &value, const char *unit, const QString &description,
                        const QString &comment)
{
    _xmlNode *m = Document::addElement(roomInfo, "ROOMMEASUREMENT");
    Document::addText(m, "MEASUREMENT", value);
    Document::addText(m, "UNITDESCRIPTION", QLatin1String(unit));
    Document::addText(m, "DESCRIPTION", description);
    Document::addText(m, "COMMENT", comment);
}

} // namespace

// Walks the areas of the open estimate in the user's order and writes a ROOM for each one that is
// not a group, with its measurements and line items. The areas and repairs tables may belong to
// windows that are open, so they are borrowed and put back by scope objects. The order in which
// these objects are declared matters, because they are destroyed in reverse.
void TVelixDlg::ExportRooms(_xmlNode *estimate)
{
    const int estimateId = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    const QString areaFilter = QStringLiteral("EstimateID = ") + QString::number(estimateId);

    // Areas: the shared table when the estimate is open, else one of our own.
    std::unique_ptr<Table> ownAreas;
    // An inactive shared table is not used. The export then opens one of its own, which needs no
    // restoring beyond its own destruction.
    Table *areas = AreaTable && AreaTable->active() ? AreaTable : nullptr;
    std::optional<BorrowedTable> areasBack;
    if (areas) {
        areasBack.emplace(areas, true);
    } else {
        ownAreas = std::make_unique<Table>(m_estimateDir, QStringLiteral("Areas.db"));
        areas = ownAreas.get();
    }
    // Declared after areasBack and therefore run before it: the filter must be gone before the
    // bookmark is used, or the marked row might be hidden. It also runs before ownAreas is
    // destroyed, so the pointer is still valid.
    struct FilterBack {
        Table *t;
        ~FilterBack()
        {
            orv::IgnoringFailures([this] {
                t->setFiltered(false);
                t->setFilter(QString());
            });
        }
    };
    // The order is needed for more than looks. The loop below carries group names forward, so a
    // group must come before the rooms under it.
    areas->setIndexName(QStringLiteral("UserOrder"));
    areas->setFilter(areaFilter);
    areas->setFiltered(true);
    const FilterBack areaFilterBack{areas};
    // A table of our own is opened here, with index and filter already set; a shared one is
    // already active.
    if (!areas->active())
        AbortIfFailed(SafeOpen(areas, kMsgId));

    // Line items: the shared table, or ours pointed at the estimate's folder.
    std::unique_ptr<Table> ownItems;
    Table *items = RepairsTable;
    if (!items) {
        ownItems = std::make_unique<Table>(m_estimateDir, QStringLiteral("repairs.db"));
        items = ownItems.get();
    }
    const bool itemsWereOpen = items->active();
    // A closed table may still name another estimate's folder, so it is pointed at this one before
    // opening. An open one keeps its folder and file.
    if (!itemsWereOpen) {
        items->setDatabaseName(m_estimateDir);
        items->setTableName(QStringLiteral("repairs.db"));
    }
    // Taken before the index is changed, so that the old one can be set again. It stands after
    // ownItems, so a table made here is closed before it is deleted.
    const BorrowedTable itemsBack(items, itemsWereOpen);
    items->setIndexName(QStringLiteral("UserOrder"));
    if (!itemsWereOpen)
        AbortIfFailed(SafeOpen(items, kMsgId));
    // ExportLineItems reads through this pointer. It is cleared after the loop because the table
    // may be a local one that ends with this method.
    m_lineItems = items;

    m_roofs = std::make_unique<Table>(m_estimateDir, QStringLiteral("roofs.db"));
    m_roofs->setIndexName(QStringLiteral("ByOrder"));
    AbortIfFailed(SafeOpen(m_roofs.get(), kMsgId));
    const SafeCloseScope roofsCloser(m_roofs.get());
    Table *roofs = m_roofs.get();

    std::array<QString, 16> groups; // levels 1..15
    for (areas->first(); !areas->eof(); areas->next()) {
        // Held to 0 to 15 so that it is a valid index into groups. Slot 0 may be written by a
        // group but is not read, as the path below starts at level 1.
        const int level = qBound(0, areas->fieldByName(QStringLiteral("Level"))->asInteger(), 15);
        // A group gives no ROOM of its own. Its name, cut to 24 characters, is kept for the rooms
        // that follow and replaces the earlier group of the same level.
        if (areas->fieldByName(QStringLiteral("IsGroup"))->asBoolean()) {
            groups[size_t(level)] = rowText(areas, "Description").left(24);
            continue;
        }
        _xmlNode *room = Document::addElement(estimate, "ROOM");
        _xmlNode *info = Document::addElement(room, "ROOMINFO");
        AddTextElement(info, "NUMBER", rowText(areas, "OrderID"));
        QString description;
        // Puts the names of the levels above in front of the room's own. A "Kitchen" at level 3
        // under "House" and "Ground floor" becomes "House : Ground floor : Kitchen", while a room
        // at level 0 or 1 gets its name alone.
        for (int l = 1; l < level; ++l)
            description += groups[size_t(l)] + QStringLiteral(" : ");
        AddTextElement(info, "DESCRIPTION", description + rowText(areas, "Description"));

        const int areaId = areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // The filter is switched off while its text changes and on again afterwards, so roofs.db
        // shows the sections of this area alone. The table holds the parts of ordinary rooms as
        // well as those of roofs.
        roofs->setFiltered(false);
        roofs->setFilter(QStringLiteral("Area = ") + QString::number(areaId));
        roofs->setFiltered(true);
        // Roofs and elevations share this branch and differ in the column and unit: wall square
        // feet for an elevation, roofing squares for a roof.
        if (areas->fieldByName(QStringLiteral("IsRoof"))->asBoolean()) {
            const bool elevation = areas->fieldByName(QStringLiteral("IsElevation"))->asBoolean();
            for (roofs->first(); !roofs->eof(); roofs->next()) {
                const QString shape = RoofSectionShapeText(roofs);
                if (shape.isEmpty())
                    continue;
                addFullMeasurement(info, FloatToText(10, 2, rowFloat(roofs, elevation ? "WallSQFT" : "RoofingSquares")),
                                   elevation ? "SF" : "SQ", rowText(roofs, "Description"), shape);
            }
            const double wall = rowFloat(areas, "WallSQFT");
            const double squares = rowFloat(areas, "RoofingSquares");
            if (elevation && wall > 0) {
                addFullMeasurement(info, FloatToText(10, 2, wall), "SF", QStringLiteral("Total Wall SQFT"), QString());
            } else if (!elevation && squares > 0) {
                const double waste = rowFloat(areas, "RoofingWaste");
                // Waste is a percentage added on top: 20 squares with 10 percent waste give 20 *
                // 1.10 = 22 squares. The comment text shows both starting figures, so a reader can
                // follow the total.
                const double total = RoundPlaces(squares * (1 + waste / 100), 2);
                const QString t = FloatToText(10, 2, total);
                addFullMeasurement(info, t, "SQ", QStringLiteral("Total Squares"),
                                   t + QStringLiteral(" SQ (") + FloatToText(1, 2, squares) + QStringLiteral(" with ")
                                       + FloatToText(1, 2, waste) + QStringLiteral("% waste)"));
            }
        } else {
            for (roofs->first(); !roofs->eof(); roofs->next())
                ExportRoomComponent(roofs, room, info);
            // A room without floor area gets none of the six totals, including the wall and
            // ceiling ones.
            if (rowFloat(areas, "FloorSQFT") > 0) {
                const double floor = rowFloat(areas, "FloorSQFT");
                // Square yards come from the same floor area divided by 9, so 180 square feet are
                // also listed as 20 square yards.
                const std::pair<double, std::pair<const char *, const char *>> totals[] = {
                    {rowFloat(areas, "LowerPerimeter"), {"LF", "Lower Perimeter"}},
                    {floor, {"SF", "Floor SF"}},
                    {rowFloat(areas, "WallSQFT"), {"SF", "Wall SF"}},
                    {rowFloat(areas, "UpperPerimeter"), {"LF", "Upper Perimeter"}},
                    {floor / 9, {"SY", "Floor SY"}},
                    {rowFloat(areas, "CeilingSQFT"), {"SF", "Ceiling SF"}},
                };
                for (const auto &[value, what] : totals)
                    addFullMeasurement(info, FloatToText(1, 2, value), what.first, QLatin1String(what.second), QString());
            }
        }
        // The previous room's range is lifted before this one's is set. With the area's id at both
        // ends, ExportLineItems sees the items of this area and no others.
        items->cancelRange();
        items->setRange({areaId}, {areaId});
        ExportLineItems(room);
    }
    m_lineItems = nullptr;
}

// Writes one part of a room, chosen by its SectionType. Some parts add measurements to the room
// itself, some make a SUBROOMINFO and others a MISSINGWALLINFO. What M1 to M5 mean changes with
// the type, so the same column can be a length in one case and a count in another.
void TVelixDlg::ExportRoomComponent(DataSet *c, _xmlNode *room, _xmlNode *roomInfo)
{
    // A part whose first measure is zero counts as not filled in and is left out. This also covers
    // types 103 and 104, where M1 is the number of openings.
    if (rowFloat(c, "M1") == 0)
        return;
    const QString number = rowText(c, "Sequence");
    const QString description = rowText(c, "Description");
    const QString m1 = measure(c, "M1"), m2 = measure(c, "M2"), m3 = measure(c, "M3"), m4 = measure(c, "M4"),
                  m5 = measure(c, "M5");
    auto subRoom = [&](const char *comment) {
        _xmlNode *sub = Document::addElement(room, "SUBROOMINFO");
        AddTextElement(sub, "NUMBER", number);
        AddTextElement(sub, "DESCRIPTION", description);
        AddTextElement(sub, "COMMENT", QLatin1String(comment));
        return sub;
    };
    auto missingWall = [&](_xmlNode *parent, const QString &no, const QString &text) {
        _xmlNode *wall = Document::addElement(parent, "MISSINGWALLINFO");
        AddTextElement(wall, "NUMBER", no);
        AddTextElement(wall, "DESCRIPTION", text);
        return wall;
    };
    switch (c->fieldByName(QStringLiteral("SectionType"))->asInteger()) {
    case 100:
        AddRoomMeasurement(m1, QStringLiteral("Length"), roomInfo);
        AddRoomMeasurement(m2, QStringLiteral("Width"), roomInfo);
        AddRoomMeasurement(m3, QStringLiteral("Height"), roomInfo);
        // A vaulted room has two more measures, a second height and the peak's run along the
        // length. They are left out for a flat ceiling.
        if (c->fieldByName(QStringLiteral("IsVaulted"))->asBoolean()) {
            AddRoomMeasurement(m4, QStringLiteral("Height2"), roomInfo);
            AddRoomMeasurement(m5, QStringLiteral("Peak Along Length"), roomInfo);
        }
        break;
    case 101:
    case 102: {
        const bool offset = c->fieldByName(QStringLiteral("SectionType"))->asInteger() == 101;
        _xmlNode *sub = subRoom(offset ? "KVA Offset" : "KVA Closet");
        AddRoomMeasurement(m1, QStringLiteral("Depth"), sub);
        AddRoomMeasurement(m2, QStringLiteral("Width"), sub);
        AddRoomMeasurement(m3, QStringLiteral("Height"), sub);
        // An offset is open to the room over its whole side, so its missing wall repeats its own
        // width and height, M2 and M3. A closet has an opening of its own size, held in M4 and M5.
        _xmlNode *wall = missingWall(sub, QStringLiteral("1"), offset ? QStringLiteral("Adjoining Wall") : QStringLiteral("Opening"));
        AddRoomMeasurement(offset ? m2 : m4, QStringLiteral("Width"), wall);
        AddRoomMeasurement(offset ? m3 : m5, QStringLiteral("Height"), wall);
        break;
    }
    case 103:
    case 104: {
        const bool window = c->fieldByName(QStringLiteral("SectionType"))->asInteger() == 103;
        // The count is M1 without its fraction. A count of 3 gives three missing walls of equal
        // size, told apart by "(1)", "(2)" and "(3)" after the description.
        const int count = int(rowFloat(c, "M1"));
        for (int k = 1; k <= count; ++k) {
            _xmlNode *wall = missingWall(room, number, description + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')'));
            AddRoomMeasurement(m2, QStringLiteral("Width"), wall);
            AddRoomMeasurement(m3, QStringLiteral("Height"), wall);
            // Type 103 alone has a sill height; type 104 writes just its width and height.
            if (window)
                AddRoomMeasurement(m4, QStringLiteral("Sill Height"), wall);
        }
        break;
    }
    // Written once whatever M1 holds, without the numbering used for types 103 and 104. M1 still
    // has to differ from zero to get this far.
    case 105: {
        _xmlNode *wall = missingWall(room, number, description);
        AddRoomMeasurement(m2, QStringLiteral("Width"), wall);
        AddRoomMeasurement(m3, QStringLiteral("Height"), wall);
        break;
    }
    case 106: {
        // Written as the system writes it: two measures when m3 is set, four when it is 0.
        _xmlNode *sub = subRoom("KVA Wing Wall");
        AddRoomMeasurement(m1, QStringLiteral("Length"), sub);
        if (rowFloat(c, "M3") != 0) {
            AddRoomMeasurement(m2, QStringLiteral("Height"), sub);
        } else {
            AddRoomMeasurement(m3, QStringLiteral("Width"), sub);
            AddRoomMeasurement(m2, QStringLiteral("Height"), sub);
            AddRoomMeasurement(m4, QStringLiteral("DistFromWall"), sub);
        }
        break;
    }
    default: break;
    }
}

// Answers from a set that is filled on the first call, so the trades table is opened once and not
// for each line item. ExportEstimate resets the set and its flag at the start of every export.
bool TVelixDlg::IsTradeExcluded(int trade, int subtrade)
{
    if (!m_excludedRead) {
        m_excludedRead = true;
        const int estimateId = EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        Table trades(m_estimateDir, QStringLiteral("trades.db"));
        AbortIfFailed(SafeOpen(&trades, kMsgId));
        const SafeCloseScope closer(&trades);
        // Rows of other estimates in the same table are passed over. Trade and subtrade are packed
        // into one number, so trade 3 with subtrade 12 is 312. This stays unique while subtrades
        // lie between 0 and 99.
        for (trades.first(); !trades.eof(); trades.next())
            if (trades.fieldByName(QStringLiteral("EstimateID"))->asInteger() == estimateId
                && trades.fieldByName(QStringLiteral("IsExcluded"))->asBoolean())
                m_excluded.insert(trades.fieldByName(QStringLiteral("Trade"))->asInteger() * 100
                                  + trades.fieldByName(QStringLiteral("Subtrade"))->asInteger());
    }
    return m_excluded.contains(trade * 100 + subtrade);
}

// Writes a ROOMDETAIL for each item in the range that ExportRooms has set on m_lineItems, then the
// room's total. Calling it without that range would list the items of other areas too. A room
// without items still gets its ROOMTOTALS, with an amount of 0.00.
void TVelixDlg::ExportLineItems(_xmlNode *room)
{
    DataSet *r = m_lineItems;
    const bool useRate = estimateFlag("UseRate");
    // Worked out once, as the tax switches belong to the estimate and are the same for all items.
    const QString taxMat = useRate && estimateFlag("IncMat") ? QStringLiteral("Y") : QStringLiteral("N");
    const QString taxEquip = useRate && estimateFlag("IncEquip") ? QStringLiteral("Y") : QStringLiteral("N");
    const QString taxLab = useRate && estimateFlag("IncLab") ? QStringLiteral("Y") : QStringLiteral("N");
    double total = 0;
    for (r->first(); !r->eof(); r->next()) {
        _xmlNode *d = Document::addElement(room, "ROOMDETAIL");
        const int trade = r->fieldByName(QStringLiteral("Trade"))->asInteger();
        const int subtrade = r->fieldByName(QStringLiteral("SubTrade"))->asInteger();
        AddTextElement(d, "DIVISIONCODE", QString::number(trade) + QLatin1Char('.') + QString::number(subtrade));
        AddTextElement(d, "ITEMCODE", rowText(r, "Unique"));
        AddTextElement(d, "ACTIONCODE", rowText(r, "Scope"));
        AddTextElement(d, "UNITMEASUREMENT", rowText(r, "UOM"));
        QString suffix;
        // The suffix explains a quantity that was calculated from the room, with the share of the
        // walls, the height or both, depending on the unit of measure. Where the quantity was
        // overridden, these figures would not account for it and are left off.
        if (!IsQuantityOverridden(r)) {
            const int uom = r->fieldByName(QStringLiteral("UOMCode"))->asInteger();
            const QString w = FloatToText(1, 1, rowFloat(r, "Walls")).left(20);
            const QString h = FloatToText(1, 1, rowFloat(r, "Height")).left(20);
            const bool walls = InWallsUOMs(uom), height = InHeightUOMs(uom);
            if (walls && height)
                suffix = QStringLiteral(" (") + w + QStringLiteral("% / ") + h + QStringLiteral("')");
            else if (walls)
                suffix = QStringLiteral(" (") + w + QStringLiteral("%)");
            else if (height)
                suffix = QStringLiteral(" (") + h + QStringLiteral("')");
        }
        AddCDataElement(d, "DESCRIPTION", rowText(r, "Name") + suffix);
        AddTextElement(d, "QUANTITY", fixed(rowFloat(r, "Quantity"), 1));
        AddTextElement(d, "UNITAMOUNT", fixed(rowFloat(r, "UCTotal"), 2));
        AddTextElement(d, "DEPRECIATION", fixed(rowFloat(r, "Depreciation"), 2));
        AddTextElement(d, "MISCAMOUNT", QStringLiteral("0"));
        AddTextElement(d, "TOTALAMOUNT", fixed(rowFloat(r, "RCV"), 2));
        AddTextElement(d, "MATERIALTAXABLE", taxMat);
        AddTextElement(d, "EQUIPMENTTAXABLE", taxEquip);
        AddTextElement(d, "LABORTAXABLE", taxLab);
        // The receiver is told whether overhead and profit apply, so the answer is turned round:
        // an excluded trade gives "N".
        AddTextElement(d, "ALLOWOP", IsTradeExcluded(trade, subtrade) ? QStringLiteral("N") : QStringLiteral("Y"));
        AddTextElement(d, "UNITMATERIALAMOUNT", fixed(rowFloat(r, "UCMaterial"), 2));
        AddTextElement(d, "UNITEQUIPMENTAMOUNT", fixed(rowFloat(r, "UCEquipment"), 2));
        const double manHours = rowFloat(r, "DBUCUMH");
        AddTextElement(d, "UNITMANHOURS", fixed(manHours, 4));
        // The table holds labor cost and man-hours per unit, and the hourly rate follows from
        // them: 12.50 at 0.25 hours gives 50.00. Items without man-hours get 0, which avoids a
        // division by zero.
        AddTextElement(d, "LABORRATE", fixed(manHours == 0 ? 0 : RoundPlaces(rowFloat(r, "UCLabor") / manHours, 2), 2));
        AddTextElement(d, "LABORBURDEN", QStringLiteral("0"));
        AddTextElement(d, "LABORFRINGE", QStringLiteral("0"));
        // Notes that are not marked for printing stay out of the file, but the empty COMMENTS
        // element is still written.
        if (r->fieldByName(QStringLiteral("PrintNotes"))->asBoolean())
            AddCDataElement(d, "COMMENTS", rowText(r, "Notes"));
        else
            AddTextElement(d, "COMMENTS", QString());
        // Adds the amounts as stored and rounds once at the end. Three items of 10.004 are each
        // listed as 10.00, and their total as 30.01.
        total += rowFloat(r, "RCV");
    }
    _xmlNode *totals = Document::addElement(room, "ROOMTOTALS");
    AddTextElement(totals, "DESCRIPTION", QStringLiteral("Line Item Total"));
    AddTextElement(totals, "AMOUNT", fixed(total, 2));
    AddTextElement(totals, "PERCENT", fixed(0, 2));
}

// The amount is written with the sign it is given. ExportSummary passes salvage and the deductible
// as positive figures although it subtracts them, so the description tells the reader which way a
// line counts.
void TVelixDlg::AddSummaryElement(_xmlNode *estimate, const QString &description, double amount)
{
    _xmlNode *s = Document::addElement(estimate, "SUMMARY");
    AddTextElement(s, "TYPE", QStringLiteral("EST_TOTALS"));
    AddTextElement(s, "DESCRIPTION", description);
    AddTextElement(s, "AMOUNT", fixed(amount, 2));
}

// Carries a running total t through the same steps as the printed estimate figures and writes a
// line for each. For example, 10000 of repairs with 1000 overhead and 1000 profit give 12000, tax
// of 500 gives 12500, and a deductible of 1000 leaves 11500. Parts that are zero get no line.
void TVelixDlg::ExportSummary(_xmlNode *estimate)
{
    double t = estimateFloat("RCV");
    AddSummaryElement(estimate, QStringLiteral("Repair Item Totals"), t);
    const double o = estimateFloat("O_RCV"), p = estimateFloat("P_RCV");
    if (o != 0 || p != 0) {
        double rcv = 0, rec = 0, non = 0, acv = 0;
        {
            Table trades(m_estimateDir, QStringLiteral("trades.db"));
            AbortIfFailed(SafeOpen(&trades, kMsgId));
            const SafeCloseScope closer(&trades);
            SumEstimateTradeTotals(rcv, rec, non, acv, true, &trades, -1);
        }
        // Shows how much of the repairs bears no overhead and profit. With 2000 of excluded trades
        // in 10000, the lines read 2000 and 8000. They are for information, and t itself remains
        // 10000.
        if (rcv != 0 || acv != 0 || rec + non != 0) {
            AddSummaryElement(estimate, QStringLiteral("Less Non-OHP Trades"), rcv);
            AddSummaryElement(estimate, QStringLiteral("SubTotal For OHP"), t - rcv);
        }
        if (estimateFlag("IsOpVariable")) {
            AddSummaryElement(estimate,
                              QStringLiteral("General Contractor's Overhead (") + FloatToText(1, 1, estimateFloat("O_Percent"))
                                  + QStringLiteral("%)"),
                              o);
            AddSummaryElement(estimate,
                              QStringLiteral("General Contractor's Profit (") + FloatToText(1, 1, estimateFloat("P_Percent"))
                                  + QStringLiteral("%)"),
                              p);
        } else {
            AddSummaryElement(estimate, QStringLiteral("General Contractor's Overhead"), o);
            AddSummaryElement(estimate, QStringLiteral("General Contractor's Profit"), p);
        }
        t += o + p;
        AddSummaryElement(estimate, QStringLiteral("Estimate Totals With OHP"), t);
    }
    // The block depends on any of the four figures being set, so a line can appear with an amount
    // of 0.00. The amount added to t is the RCV one. Sales tax below follows the same rule.
    if (estimateFloat("ADD_RCV") != 0 || estimateFloat("ADD_REC") != 0 || estimateFloat("ADD_NON") != 0
        || estimateFloat("ADD_ACV") != 0) {
        AddSummaryElement(estimate, QStringLiteral("Additional Items Total"), estimateFloat("ADD_RCV"));
        t += estimateFloat("ADD_RCV");
    }
    if (estimateFloat("ST_RCV") != 0 || estimateFloat("ST_REC") != 0 || estimateFloat("ST_NON") != 0
        || estimateFloat("ST_ACV") != 0) {
        AddSummaryElement(estimate, QStringLiteral("Applicable Sales Tax"), estimateFloat("ST_RCV"));
        t += estimateFloat("ST_RCV");
    }
    AddSummaryElement(estimate, QStringLiteral("Estimate Grand Totals"), t);
    // A salvage value entered by the user takes the place of the calculated one, even when it is
    // zero; the line is then left out.
    const double salvage = estimateFlag("ORSalvage") ? estimateFloat("UserSalvage") : estimateFloat("Salvage");
    if (salvage != 0) {
        AddSummaryElement(estimate, QStringLiteral("Less Salvage"), salvage);
        t -= salvage;
    }
    double deductible = 0;
    if (estimateFlag("ORDeductible")) {
        deductible = estimateFloat("UserDeductible");
    } else {
        bool applies = false;
        double limit = 0;
        // Fills in three values, of which the deductible alone is used here. The coverage limit
        // does not cap any of the totals in this summary.
        GetCurrentCoverageTerms(applies, limit, deductible);
    }
    if (deductible != 0) {
        AddSummaryElement(estimate, QStringLiteral("Policy Deductible"), deductible);
        t -= deductible;
    }
    // The floor comes before the removal amount is added, so a large deductible cannot eat into
    // it. Repairs of 800 less a deductible of 1000 give -200, raised to 0, and a removal amount of
    // 200 then makes the final total 200 and not 0.
    if (t < 0)
        t = 0;
    const double removal = estimateFloat("RemovalProtection");
    if (removal != 0) {
        AddSummaryElement(estimate, IsFloodPolicy() ? QStringLiteral("Flood Protection") : QStringLiteral("Non-Deductible Items"),
                          removal);
        t += removal;
    }
    AddSummaryElement(estimate, QStringLiteral("BUILDING FINAL TOTALS"), t);
}

// The file name is put together from the number in the same way as in ExportPhotos. The two must
// stay alike, or the element points to a picture that is not in the package.
void TVelixDlg::AddPhotoElement(_xmlNode *estimate, DataSet *image, int number)
{
    _xmlNode *photo = Document::addElement(estimate, "PHOTO");
    AddTextElement(photo, "FILETYPE", QStringLiteral("JPEG"));
    AddCDataElement(photo, "CAPTION", rowText(image, "Comment"));
    AddTextElement(photo, "DESCRIPTION", rowText(image, "Description"));
    AddTextElement(photo, "FILENAME", QStringLiteral("pic") + QString::number(number) + QStringLiteral(".jpg"));
    AddTextElement(photo, "ROOMNUMBER", QString());
}

// Writes each photo as a JPEG file into the build folder and adds its element to the estimate. It
// has to run before runExport lists that folder for the zip.
void TVelixDlg::ExportPhotos(_xmlNode *estimate, const QString &packageDir)
{
    if (!orv::db::tableExists(GetClaimDir(), QStringLiteral("image.db")))
        return;
    Table images(m_estimateDir, QStringLiteral("image.db"));
    AbortIfFailed(SafeOpen(&images, kMsgId));
    const SafeCloseScope closer(&images);
    int number = 0;
    for (images.first(); !images.eof(); images.next()) {
        if (images.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() <= 0)
            continue;
        // Counts after the skip, so the files are numbered pic1.jpg, pic2.jpg and so on without
        // gaps, whatever rows were passed over.
        ++number;
        const QImage picture = QImage::fromData(images.fieldByName(QStringLiteral("ImageData"))->asBytes());
        // One picture that cannot be decoded ends the whole export. runExport then removes the
        // build folder and shows this text, which names the photo, so the user knows which one to
        // replace or delete.
        if (picture.isNull())
            throw orv::EFileError(QStringLiteral("The photo \"") + rowText(&images, "Description")
                                  + QStringLiteral("\" holds no picture that can be read."));
        const QString file = QDir(packageDir).filePath(QStringLiteral("pic") + QString::number(number) + QStringLiteral(".jpg"));
        // The stored bytes are decoded and written anew, so pictures held in another format also
        // leave as JPEG, matching the FILETYPE that AddPhotoElement writes. The element follows a
        // successful write, so the XML names no picture that failed.
        if (!picture.save(file, "JPG", 100))
            throw orv::EFileError(QStringLiteral("The photo cannot be written to ") + file);
        AddPhotoElement(estimate, &images, number);
    }
}
