/*
 * Maps the products of the replacement master, creplace.db, to line items and builds replace.db
 * from those mappings. RefreshClick fills a tree of source, category and product; the menu
 * commands pass through runCommand, which writes the selected products' mapping fields through
 * m_master and relabels their nodes. Those edits reach the master at once, while replace.db and
 * the stored FloodID counts follow when RegenerateReplacement runs, normally from the closing
 * step. CorrectMappingLevels brings the master into line after line items were re-keyed. The
 * larger operations pass their tables through checkTable first, so a missing or unsuitable field
 * is reported by name before rows are touched.
 */
#include "pricing/ReplacementMap.h"

#include "estimate/CostDbTree.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/paradox/TakeIn.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_map>
#include <unordered_set>

using orv::db::FieldType;

namespace {

const QString kMaster = QStringLiteral("creplace.db");
const QString kSources = QStringLiteral("sources.db");
const QString kMans = QStringLiteral("mans.db");
const QString kTarget = QStringLiteral("replace.db");

// ---- the vendor's tables: fields used and the types that can hold them

enum class Kind {
    Text,   // a text of any length
    Whole,  // a number read as a whole number
    Key,    // a line item's Unique, written: 32 bits at least
    Amount, // a price
    Flag,   // a Boolean
    Stamp,  // a date or a date and time
};

// The name is kept as a bare pointer, so it must point at text that outlives the list; here these
// are string literals, partly reached through the constant arrays.
struct Need {
    const char *name;
    Kind kind;
};

// Decides by the declared field type alone; the values in the rows are not looked at. The checks
// use it to refuse a table before anything is read from it or written to it.
bool holds(FieldType type, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return orv::db::isTextType(type);
    case Kind::Whole:
        return orv::db::isNumericType(type);
    case Kind::Key:
        // Narrower than Whole on purpose: a line item numbered 70000 does not fit a 16-bit field,
        // so a small integer type that would do for KRTLevel is refused for KRTPrimary and the
        // KRTL fields.
        return type == FieldType::Long || orv::db::isFloatType(type);
    case Kind::Amount:
        return orv::db::isNumericType(type);
    case Kind::Flag:
        return type == FieldType::Logical;
    case Kind::Stamp:
        return type == FieldType::Date || type == FieldType::Timestamp;
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added. Until it has a case, a new Kind would be refused for every type.
    return false;
}

// Completes the sentence "cannot hold ..." in checkTable's message, hence the article in front of
// each phrase.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("a text");
    case Kind::Whole:
        return QStringLiteral("a number");
    case Kind::Key:
        return QStringLiteral("a line item number");
    case Kind::Amount:
        return QStringLiteral("a price");
    case Kind::Flag:
        return QStringLiteral("a yes/no flag");
    case Kind::Stamp:
        return QStringLiteral("a date");
    }
    return QString();
}

// Indexed by level minus one: KRTL1 is at 0 and KRTL9 at 8. All nine are cleared and checked,
// although validLevel lets only the first three receive a mapping.
const char *const kMappingLevels[] = {"KRTL1", "KRTL2", "KRTL3", "KRTL4", "KRTL5", "KRTL6", "KRTL7", "KRTL8", "KRTL9"};

// The fields that writeMapping sets, as one list, so that a caller which rewrites mappings can
// check exactly these first. A field added to writeMapping belongs here too.
std::vector<Need> mappingNeeds()
{
    std::vector<Need> needs{{"KRTPrimary", Kind::Key}, {"KRTLevel", Kind::Whole}};
    for (const char *name : kMappingLevels)
        needs.push_back({name, Kind::Key});
    return needs;
}

// What the tree, the mapping commands and the recount read and write.
std::vector<Need> pageNeeds()
{
    std::vector<Need> needs{{"sourcelink", Kind::Whole}, {"iunique", Kind::Text},   {"category", Kind::Text},
                            {"itemname", Kind::Text},    {"manlink", Kind::Whole},  {"manpartno", Kind::Text},
                            {"price", Kind::Amount},     {"IsMapped", Kind::Flag},  {"IsDeleted", Kind::Flag},
                            {"IsActive", Kind::Flag}};
    const std::vector<Need> mapping = mappingNeeds();
    needs.insert(needs.end(), mapping.begin(), mapping.end());
    return needs;
}

// The fields a product gives to replace.db, in the order written.
const char *const kGenerated[] = {"sourcelink", "iunique",  "category",      "manlink",    "manpartno", "itemname",
                                  "shortdesc",  "longdesc", "itemurl",       "discountprice", "price", "KRTPrimary",
                                  "KRTLevel",   "KRTL1",    "KRTL2",         "KRTL3",      "KRTL4",     "KRTL5",
                                  "KRTL6",      "KRTL7",    "KRTL8",         "KRTL9",      "LastUpdate"};

// Names missing from the table count as Key. That suits KRTPrimary and the nine KRTL fields, but a
// new entry in kGenerated that is not a line item number must be added here, or the check would
// demand a 32-bit number of it.
Kind generatedKind(const QString &name)
{
    static const std::unordered_map<QString, Kind> kinds{
        {QStringLiteral("sourcelink"), Kind::Whole}, {QStringLiteral("iunique"), Kind::Text},
        {QStringLiteral("category"), Kind::Text},    {QStringLiteral("manlink"), Kind::Whole},
        {QStringLiteral("manpartno"), Kind::Text},   {QStringLiteral("itemname"), Kind::Text},
        {QStringLiteral("shortdesc"), Kind::Text},   {QStringLiteral("longdesc"), Kind::Text},
        {QStringLiteral("itemurl"), Kind::Text},     {QStringLiteral("discountprice"), Kind::Amount},
        {QStringLiteral("price"), Kind::Amount},     {QStringLiteral("KRTLevel"), Kind::Whole},
        {QStringLiteral("LastUpdate"), Kind::Stamp}};
    const auto it = kinds.find(name);
    return it == kinds.end() ? Kind::Key : it->second; // KRTPrimary, KRTL1..KRTL9
}

// Serves both ends of the copy: replace.db must be able to hold these fields, and
// regenerationNeeds asks the same of the master they are read from.
std::vector<Need> generatedNeeds()
{
    std::vector<Need> needs;
    for (const char *name : kGenerated)
        needs.push_back({name, generatedKind(QLatin1String(name))});
    return needs;
}

// Adds the three flags the regeneration filters the master by. IsMapped is also written there,
// when a mapping onto a vanished line item is cleared.
std::vector<Need> regenerationNeeds()
{
    std::vector<Need> needs = generatedNeeds();
    for (const char *flag : {"IsMapped", "IsDeleted", "IsActive"})
        needs.push_back({flag, Kind::Flag});
    return needs;
}

// For both side tables the needs are the link that joins them to creplace.db and the one name
// shown from them.
const std::vector<Need> kSourceNeeds{{"sourcelink", Kind::Whole}, {"sourcename", Kind::Text}};
const std::vector<Need> kMakerNeeds{{"manlink", Kind::Whole}, {"manufacturer", Kind::Text}};

// Throws orv::Exception naming the file when the table is missing, cannot be read as a
// table, or lacks one of the fields or holds it in a type that cannot serve.
void checkTable(const QString &folder, const QString &file, const std::vector<Need> &needs)
{
    const QString path = orv::db::tablePath(folder, file);
    if (!orv::db::tableExists(folder, file))
        throw orv::Exception(QStringLiteral("Replacement table %1 not found.").arg(path));
    // A vendor may still deliver its tables in the Paradox format: such a table becomes a
    // table of this system, all its rows or none, before its fields are checked.
    try {
        // Must come before the definition is read: the field checks below apply to the table as it
        // stands after the conversion. A failure here is reported under the table's path, like the
        // other failures of this method.
        orv::paradox::takeInTableFile(folder, file);
    } catch (const orv::Exception &e) {
        throw orv::Exception(QStringLiteral("Replacement table %1 cannot be read: %2").arg(path, e.message()));
    }
    orv::db::TableDef def;
    try {
        def = orv::db::tableDefinition(folder, file);
    } catch (const orv::Exception &e) {
        throw orv::Exception(QStringLiteral("Replacement table %1 cannot be read: %2").arg(path, e.message()));
    }
    // Stops at the first field that fails, so one message names one field. A table with two
    // unsuitable fields shows the second only after the first has been put right.
    for (const Need &need : needs) {
        const int i = def.fieldIndex(QLatin1String(need.name));
        if (i < 0)
            throw orv::Exception(QStringLiteral("Replacement table %1 lacks the field \"%2\".").arg(path, QLatin1String(need.name)));
        const FieldType type = def.fields[i].type;
        if (!holds(type, need.kind))
            throw orv::Exception(QStringLiteral("Replacement table %1: the field \"%2\" (%3) cannot hold %4.")
                                     .arg(path, QLatin1String(need.name), orv::db::fieldTypeName(type), kindText(need.kind)));
    }
}

// A mapping level that may become a field name: 1 to 3, the catalogue's levels.
bool validLevel(int level)
{
    return level >= 1 && level <= 3;
}

// Writes the mapping of the current (edited) row: KRTL<level> := unique, the others 0.
void writeMapping(orv::db::DataSet &row, int unique, int level)
{
    // The caller has called edit() and posts afterwards. For unique 512 at level 2 the row gets
    // KRTPrimary 512, KRTLevel 2, KRTL2 512 and 0 in the other eight KRTL fields. IsMapped is left
    // alone: the Map command sets it itself, and CorrectMappingLevels keeps what it finds.
    row.fieldByName(QStringLiteral("KRTPrimary"))->setAsInteger(unique);
    row.fieldByName(QStringLiteral("KRTLevel"))->setAsInteger(level);
    for (int l = 1; l <= 9; ++l)
        row.fieldByName(QLatin1String(kMappingLevels[l - 1]))->setAsInteger(l == level ? unique : 0);
}

// The counterpart of writeMapping, again on a row already in edit, but it resets IsMapped as well.
// IsActive and IsDeleted stay as they are, so un-mapping an available product leaves it available.
void clearMapping(orv::db::DataSet &row)
{
    row.fieldByName(QStringLiteral("IsMapped"))->setAsBoolean(false);
    row.fieldByName(QStringLiteral("KRTPrimary"))->setAsInteger(0);
    row.fieldByName(QStringLiteral("KRTLevel"))->setAsInteger(0);
    for (const char *name : kMappingLevels)
        row.fieldByName(QLatin1String(name))->setAsInteger(0);
}

// Tree nodes: the depth, and a product's key in creplace.db.
enum : int { SourceLinkRole = Qt::UserRole, UniqueRole = Qt::UserRole + 1 };

// Counts the ancestors: 0 is a source, 1 a category, 2 a product. runCommand relies on the 2 to
// tell products from headings, so another layer in the tree means changing that test too.
int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// What a product's label depends on. RefreshClick fills it from the query and productText from the
// master's current row, so both routes give the same text through textOf.
struct ProductState {
    QString itemname;
    bool mapped = false, deleted = false, active = false;
    int primary = 0;
};

QString yesNo(bool on, const char *yes, const char *no)
{
    return QString::fromLatin1(on ? yes : no);
}

} // namespace

// ---- where the master lives

QString ReplacementMasterFolder(const QString &dbFolder)
{
    // Looks for the folder in any spelling, because a delivered "Replace" or "REPLACE" is a
    // different name on a case-sensitive file system. If none is found the plain name comes back,
    // and the callers' test for the table then fails on it.
    const QDir db(dbFolder);
    for (const QString &name : db.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0)
            return db.filePath(name);
    return db.filePath(QStringLiteral("replace"));
}

// The test for an empty name comes first because QDir takes an empty path as the working
// directory, where an unrelated "replace" folder might be found.
bool ReplacementMasterExists(const QString &dbFolder)
{
    return !dbFolder.isEmpty() && orv::db::tableExists(ReplacementMasterFolder(dbFolder), kMaster);
}

// Three conditions together: the kind must be exactly "CONTENTS", in capitals, the database must
// have its own replace.db to be generated into, and there must be a master to generate from.
bool ReplacementPageApplies(const QString &dbFolder, const QString &databaseKind)
{
    return databaseKind == QLatin1String("CONTENTS") && !dbFolder.isEmpty() && orv::db::tableExists(dbFolder, kTarget)
           && ReplacementMasterExists(dbFolder);
}

namespace {
// A static inside a function is made at its first use, so a chooser can be registered during
// start-up whatever order the program's global objects are built in.
TReplaceChooser &chooserSlot()
{
    static TReplaceChooser chooser;
    return chooser;
}
} // namespace

// There is one slot for the whole program: a second registration replaces the first.
void SetReplaceChooser(TReplaceChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

const TReplaceChooser &ReplaceChooser()
{
    return chooserSlot();
}

// ---- the page

TReplacementPage::TReplacementPage(const QString &dbFolder, std::function<int()> selectedTreeIndex, QWidget *parent)
    : QWidget(parent), m_dbFolder(dbFolder), m_selectedTreeIndex(std::move(selectedTreeIndex))
{
    setObjectName(QStringLiteral("Replacement"));
    ReplaceTree = new QTreeWidget(this);
    ReplaceTree->setObjectName(QStringLiteral("ReplaceTree"));
    ReplaceTree->setHeaderHidden(true);
    // Allows ranges and scattered picks, which can span sources, categories and products;
    // keepSelectionInOneLevel then trims them to one depth.
    ReplaceTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row and use that height for all, which matters with a large
    // catalogue. It holds as long as every label is a single line in the same font.
    ReplaceTree->setUniformRowHeights(true);
    ReplaceTree->setContextMenuPolicy(Qt::CustomContextMenu);

    // The boxes only hold settings. None is connected to a slot, so a changed filter takes effect
    // at the next Refresh, while the label options are also read when a command rewrites a node.
    auto box = [this](const char *name, const char *caption, bool checked) {
        auto *b = new QCheckBox(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(checked);
        return b;
    };
    CBShowMapped = box("CBShowMapped", "Show MAPPED Items", false);
    CBShowIgnored = box("CBShowIgnored", "Show IGNORED Items", false);
    CBShowAvailable = box("CBShowAvailable", "Show AVAILABLE Items", true);
    CBShowFlags = box("CBShowFlags", "Show Flags", false);
    CBShowState = box("CBShowState", "Show State", true);
    CBShowMapDetail = box("CBShowMapDetail", "Show Map Detail", false);
    CBHideConfirms = box("CBHideConfirms", "Hide Confirms", false);
    BtnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));

    auto *options = new QGridLayout;
    options->addWidget(CBShowMapped, 0, 0);
    options->addWidget(CBShowIgnored, 1, 0);
    options->addWidget(CBShowAvailable, 2, 0);
    options->addWidget(CBShowFlags, 0, 1);
    options->addWidget(CBShowState, 1, 1);
    options->addWidget(CBShowMapDetail, 2, 1);
    options->addWidget(CBHideConfirms, 0, 2);
    options->addWidget(BtnRefresh, 2, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReplaceTree, 1);
    layout->addLayout(options);

    ReplacePopup = new QMenu(this);
    ReplacePopup->setObjectName(QStringLiteral("ReplacePopup"));
    auto action = [](QMenu *menu, const char *name, const char *caption) {
        QAction *a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MapItems1 = action(ReplacePopup, "MapItems1", "Map Item(s)");
    UnMapItems1 = action(ReplacePopup, "UnMapItems1", "Un-map Items");
    IgnoreItems1 = action(ReplacePopup, "IgnoreItems1", "Ignore Items");
    UnIgnoreItems1 = action(ReplacePopup, "UnIgnoreItems1", "Un-ignore Items");
    OutlinePopup = new QMenu(this);
    OutlinePopup->setObjectName(QStringLiteral("OutlinePopup"));
    ShowMappings1 = action(OutlinePopup, "ShowMappings1", "Show Mappings");

    connect(BtnRefresh, &QPushButton::clicked, this, &TReplacementPage::RefreshClick);
    connect(MapItems1, &QAction::triggered, this, &TReplacementPage::MapItems1Click);
    connect(UnMapItems1, &QAction::triggered, this, &TReplacementPage::UnMapItems1Click);
    connect(IgnoreItems1, &QAction::triggered, this, &TReplacementPage::IgnoreItems1Click);
    connect(UnIgnoreItems1, &QAction::triggered, this, &TReplacementPage::UnIgnoreItems1Click);
    connect(ShowMappings1, &QAction::triggered, this, &TReplacementPage::ShowMappings1Click);
    // The position arrives in the coordinates of the viewport, not of the tree widget, so it has
    // to be mapped through the viewport for the menu to open under the pointer.
    connect(ReplaceTree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ReplacePopup->popup(ReplaceTree->viewport()->mapToGlobal(pos)); });
    connect(ReplaceTree, &QTreeWidget::itemSelectionChanged, this, &TReplacementPage::keepSelectionInOneLevel);
}

TReplacementPage::~TReplacementPage() = default;

void TReplacementPage::keepSelectionInOneLevel()
{
    // setSelected below raises itemSelectionChanged again, which leads back into this method. The
    // flag turns those nested calls away, so the loop runs over one settled list.
    if (m_selecting)
        return;
    // The current item decides which depth survives. If a range runs from a source down to a
    // product and ends on the product, the sources and categories in it are deselected and the
    // products stay.
    const QTreeWidgetItem *current = ReplaceTree->currentItem();
    if (!current)
        return;
    const int level = depthOf(current);
    m_selecting = true;
    for (QTreeWidgetItem *item : ReplaceTree->selectedItems())
        if (depthOf(item) != level)
            item->setSelected(false);
    m_selecting = false;
}

// Empties the page altogether: the nodes, and then the open master they refer to. With m_master
// gone, runCommand changes no rows until a refresh has succeeded again.
void TReplacementPage::ClearTree()
{
    {
        TForm_WaitAnim wait(QStringLiteral("Clearing Replacement Tree"), QString(), aviFindFolder);
        ReplaceTree->clear();
    }
    m_master.reset();
}

// Answers from m_captions, filled on the first call after it was cleared, so that a tree of
// thousands of mapped products goes through the line items once. If two loaded items share a
// Unique, the first keeps the caption. A number with no loaded item, say 77, gives "Bad Unique:
// 77".
QString TReplacementPage::mappedCaption(int unique)
{
    // The captions of the loaded line items, by Unique, made once for a whole tree.
    if (m_captions.empty())
        for (TDBRepair *item : LoadedDbItems)
            if (item && !m_captions.count(item->Unique))
                GetScopeItemCaption(item, kNoScopeWord, item->TreeIndex, m_captions[item->Unique]);
    const auto it = m_captions.find(unique);
    return it != m_captions.end() ? it->second : QStringLiteral("Bad Unique: ") + QString::number(unique);
}

namespace {
// The states are tried in a fixed order, so a deleted product shows as deleted whatever its other
// flags say, and an ignored one shows as ignored even if mapped. The caption function is called
// only for an active, mapped product with map detail on, which spares building the caption list
// otherwise.
QString textOf(const ProductState &p, bool flags, bool state, bool mapDetail,
               const std::function<QString(int)> &caption)
{
    QString text;
    if (state) {
        if (p.deleted)
            text = QStringLiteral("[DELETED]--> ");
        else if (!p.active)
            text = QStringLiteral("[IGNORED]--> ");
        else if (p.mapped && mapDetail)
            text = QStringLiteral("[MAPPED: || ") + caption(p.primary) + QStringLiteral(" || ]--> ");
        else if (p.mapped)
            text = QStringLiteral("[MAPPED]--> ");
        else
            text = QStringLiteral("[AVAILABLE]--> ");
    }
    // Capital letters mean set, small ones not set. An available product named Oak chair, with
    // state and flags both shown, reads "[AVAILABLE]--> [mdA] Oak chair".
    if (flags)
        text += yesNo(p.mapped, "[M", "[m") + yesNo(p.deleted, "D", "d") + yesNo(p.active, "A] ", "a] ");
    return text + p.itemname;
}
} // namespace

// Labels the row the table stands on, read back after a command has posted it, so the node shows
// what was stored. The check boxes are read as they are now, which may differ from the settings at
// the last refresh.
QString TReplacementPage::productText(orv::db::Table &row)
{
    ProductState p;
    p.itemname = row.fieldByName(QStringLiteral("itemname"))->asString();
    p.mapped = row.fieldByName(QStringLiteral("IsMapped"))->asBoolean();
    p.deleted = row.fieldByName(QStringLiteral("IsDeleted"))->asBoolean();
    p.active = row.fieldByName(QStringLiteral("IsActive"))->asBoolean();
    p.primary = row.fieldByName(QStringLiteral("KRTPrimary"))->asInteger();
    return textOf(p, CBShowFlags->isChecked(), CBShowState->isChecked(), CBShowMapDetail->isChecked(),
                  [this](int unique) { return mappedCaption(unique); });
}

void TReplacementPage::RefreshClick()
{
    BusyCursor busy;
    // Done before any test, so each early return below leaves an empty tree and no open master,
    // never old nodes beside new settings.
    ClearTree();
    const QString folder = ReplacementMasterFolder(m_dbFolder);
    if (!orv::db::tableExists(folder, kMaster)) {
        orv::ShowErrorMessage(QStringLiteral("No Replacement Master Database Found To Map"));
        return;
    }
    QString condition;
    // The three boxes give eight combinations. Seven are handled below; with all three ticked none
    // of the branches applies, the condition stays empty and every product not deleted is listed.
    const bool mapped = CBShowMapped->isChecked(), available = CBShowAvailable->isChecked(),
               ignored = CBShowIgnored->isChecked();
    // With mapped and available both wanted, IsMapped may have either value, so only the ignored
    // products need excluding.
    if (mapped && available && !ignored)
        condition = QStringLiteral("       AND creplace.IsActive = true\n");
    else if (mapped && !available && ignored)
        condition = QStringLiteral("       AND ((creplace.IsMapped = true) OR (creplace.IsActive = false))\n");
    else if (mapped && !available && !ignored)
        condition = QStringLiteral("       AND ((creplace.IsMapped = true) AND (creplace.IsActive = true))\n");
    else if (!mapped && available && ignored)
        condition = QStringLiteral("       AND ((creplace.IsMapped = false) OR (creplace.IsActive = false))\n");
    else if (!mapped && available && !ignored)
        condition = QStringLiteral("       AND ((creplace.IsMapped = false) AND (creplace.IsActive = true))\n");
    else if (!mapped && !available && ignored)
        condition = QStringLiteral("       AND creplace.IsActive = false\n");
    else if (!mapped && !available && !ignored) {
        orv::InformUser(QStringLiteral("Nothing Selected to Show"));
        return;
    }
    try {
        // Checked before the query runs, so that a missing field is named in the message instead
        // of surfacing as a failed SQL statement. It also covers the fields the mapping commands
        // will write later through m_master.
        checkTable(folder, kMaster, pageNeeds());
        checkTable(folder, kSources, kSourceNeeds);
        checkTable(folder, kMans, kMakerNeeds);
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return;
    }

    // Stays up until the method returns, so it covers the query, the loop and the filling of the
    // tree. The query joins on both links: a product whose source or manufacturer has no row in
    // its table does not appear.
    TForm_WaitAnim wait(QStringLiteral("Building Replacement Tree"), QString(), aviFindFolder);
    orv::db::Query query(folder, QStringLiteral("SELECT category,sourcename,itemname,manufacturer,price,manpartno,ismapped,isdeleted,isactive,\n"
                                                "       sourcelink,iunique,KRTPrimary\n"
                                                "  FROM creplace,mans,sources\n"
                                                " WHERE creplace.manlink = mans.manlink\n"
                                                "       AND creplace.sourcelink = sources.sourcelink\n"
                                                "       AND creplace.IsDeleted = false\n")
                                     + condition + QStringLiteral(" ORDER BY  Sourcename,Category,KRTPrimary"));
    try {
        query.open();
        // Kept open after the refresh: the query only supplies the listing, while runCommand finds
        // and edits rows through this table. If either fails to open, the table is dropped, so an
        // empty tree has no master behind it.
        m_master = std::make_unique<orv::db::Table>(folder, kMaster);
        m_master->open();
    } catch (const orv::Exception &e) {
        m_master.reset();
        orv::ShowErrorMessage(e.message());
        return;
    }

    // Line item descriptions may have changed since the last refresh, so the captions are
    // collected afresh when a label first needs one.
    m_captions.clear();
    const bool detail = CBShowMapDetail->isChecked();
    const auto caption = [this](int unique) { return mappedCaption(unique); };

    using orv::db::Field;
    // The fields are looked up once here and read anew for each row, which avoids a search by name
    // for every column of every product.
    Field *fCategory = query.fieldByName(QStringLiteral("category"));
    Field *fSource = query.fieldByName(QStringLiteral("sourcename"));
    Field *fName = query.fieldByName(QStringLiteral("itemname"));
    Field *fMapped = query.fieldByName(QStringLiteral("ismapped"));
    Field *fDeleted = query.fieldByName(QStringLiteral("isdeleted"));
    Field *fActive = query.fieldByName(QStringLiteral("isactive"));
    Field *fLink = query.fieldByName(QStringLiteral("sourcelink"));
    Field *fUnique = query.fieldByName(QStringLiteral("iunique"));
    Field *fPrimary = query.fieldByName(QStringLiteral("KRTPrimary"));
    const bool flags = CBShowFlags->isChecked(), state = CBShowState->isChecked();

    QList<QTreeWidgetItem *> sources;
    QTreeWidgetItem *source = nullptr, *category = nullptr;
    QString sourceName, categoryName;
    // Groups by watching for a change of name, which works because the query sorts by source name
    // and then category. Without that order the same source or category would appear several
    // times.
    for (query.first(); !query.eof(); query.next()) {
        const QString sn = fSource->asString();
        const QString cn = fCategory->asString();
        if (!source || sn != sourceName) {
            source = new QTreeWidgetItem(QStringList{sn});
            sources << source;
            sourceName = sn;
            // Forgets the category along with the source. If one source ends with the category
            // "Lamps" and the next begins with it, the name alone would show no change and the
            // products would land under the previous source.
            category = nullptr;
        }
        if (!category || cn != categoryName) {
            category = new QTreeWidgetItem(source, QStringList{cn});
            categoryName = cn;
        }
        ProductState p;
        p.itemname = fName->asString();
        p.mapped = fMapped->asBoolean();
        p.deleted = fDeleted->asBoolean();
        p.active = fActive->asBoolean();
        p.primary = fPrimary->asInteger();
        auto *product = new QTreeWidgetItem(category, QStringList{textOf(p, flags, state, detail, caption)});
        // The link and iunique together are the key by which runCommand finds the product's row
        // again. They are stored as the field values themselves rather than as text, ready to be
        // passed to locate.
        product->setData(0, SourceLinkRole, fLink->value());
        product->setData(0, UniqueRole, fUnique->value());
    }
    // The nodes are built outside the widget and handed over in one go, so the view is not updated
    // for each product.
    ReplaceTree->addTopLevelItems(sources);
}

void TReplacementPage::MapItems1Click()
{
    runCommand(Command::Map);
}

void TReplacementPage::UnMapItems1Click()
{
    runCommand(Command::UnMap);
}

void TReplacementPage::IgnoreItems1Click()
{
    runCommand(Command::Ignore);
}

void TReplacementPage::UnIgnoreItems1Click()
{
    runCommand(Command::UnIgnore);
}

// One path for all four commands: settle the question, ask it, change the selected products row by
// row, then recount. Each row is posted on its own, so after a failure the products handled
// earlier keep their change and their new label.
void TReplacementPage::runCommand(Command command)
{
    const QList<QTreeWidgetItem *> selected = ReplaceTree->selectedItems();
    const QString n = QString::number(selected.size());
    const int treeIndex = m_selectedTreeIndex ? m_selectedTreeIndex() : 0;
    // The line item may be null here. Map stops on that below, while the other commands do not
    // need a target and go on.
    TDBRepair *line = CostDbOutline ? CostDbOutline->Repair(treeIndex) : nullptr;
    QString question;
    switch (command) {
    case Command::Map: {
        // Only a line item of the catalogue's three levels can take products.
        if (!line || !validLevel(line->Level))
            return;
        QString caption;
        GetScopeItemCaption(line, 1, treeIndex, caption);
        question = QStringLiteral("Mapping ") + n + QStringLiteral(" items to [") + caption + QStringLiteral("], are you sure ?");
        break;
    }
    case Command::UnMap:
        question = QStringLiteral("Un-Mapping ") + n + QStringLiteral(" items, are you sure ?");
        break;
    case Command::Ignore:
        question = QStringLiteral("Ignoring (and Un-Mapping) ") + n + QStringLiteral(" items, are you sure ?");
        break;
    case Command::UnIgnore:
        question = QStringLiteral("Un-Ignoring (and Un-Mapping) ") + n + QStringLiteral(" items, are you sure ?");
        break;
    }
    if (!CBHideConfirms->isChecked() && !orv::AskYesNo(question))
        return;
    // There is a table here only after a successful refresh. Without one no product is changed,
    // though the recount at the end still runs for Map and Un-map.
    if (m_master) {
        orv::db::Table &row = *m_master;
        m_captions.clear(); // descriptions may have been edited since the refresh
        try {
            for (QTreeWidgetItem *node : selected) {
                // Source and category nodes carry no product key, so selecting a heading does not
                // act on the products beneath it.
                if (depthOf(node) != 2)
                    continue;
                // Moves the table to the product. A row that is no longer found is passed over,
                // and its node keeps its old label.
                if (!row.locate(QStringLiteral("sourcelink;iunique"),
                                {node->data(0, SourceLinkRole), node->data(0, UniqueRole)}))
                    continue;
                row.edit();
                if (command == Command::Map) {
                    row.fieldByName(QStringLiteral("IsMapped"))->setAsBoolean(true);
                    // The other levels are cleared too: a product keeps one mapping, so the
                    // line item it was mapped to before no longer offers it.
                    writeMapping(row, line->Unique, line->Level);
                } else {
                    // Ignore and Un-ignore drop the mapping as well, as their questions announce.
                    // A product taken back from ignored therefore returns as available and not to
                    // its former line item.
                    clearMapping(row);
                    if (command != Command::UnMap)
                        row.fieldByName(QStringLiteral("IsActive"))->setAsBoolean(command == Command::UnIgnore);
                }
                row.post();
                node->setText(0, productText(row));
                // The signal goes out at the first row changed; the flag keeps further rows and
                // later commands from repeating it. It comes after the post, so a command that
                // changes nothing does not report a change.
                if (!m_mappingsChanged) {
                    m_mappingsChanged = true;
                    emit mappingsChanged();
                }
            }
        } catch (const orv::Exception &e) {
            // A failure between edit and post leaves the row in edit. Cancelling returns the table
            // to browsing, so that the next command can move it to another row.
            if (row.state() != orv::db::DataSetState::Browse)
                row.cancel();
            orv::ShowErrorMessage(e.message());
        }
    }
    if (command == Command::Map || command == Command::UnMap)
        recount(line);
}

// Sets FloodID in the loaded line item only, not in Reps.db. It counts the master rows with this
// KRTPrimary whatever their flags or level, whereas the regeneration counts the rows it really
// writes, so the two figures can differ.
void TReplacementPage::recount(TDBRepair *item)
{
    if (!item)
        return;
    int count = 0;
    try {
        orv::db::Query q(ReplacementMasterFolder(m_dbFolder),
                         QStringLiteral("SELECT KRTPrimary,KRTLevel\n  FROM creplace\n WHERE KRTPrimary = :unique"));
        q.setParam(QStringLiteral("unique"), item->Unique);
        q.open();
        count = q.recordCount();
    } catch (const orv::Exception &) {
        // An unreadable master counts as no mappings, which also keeps OutlineRightClick from
        // offering Show Mappings for this item.
        count = 0;
    }
    item->FloodID = count;
}

// Offers the menu only where FloodID says there is something to show, so the figure recount leaves
// behind decides whether the menu appears.
void TReplacementPage::OutlineRightClick(int treeIndex, const QPoint &globalPos)
{
    const TDBRepair *item = CostDbOutline ? CostDbOutline->Repair(treeIndex) : nullptr;
    if (!item || item->FloodID <= 0)
        return;
    // popup returns at once and the choice arrives later in ShowMappings1Click, so the place is
    // remembered. An index is kept rather than the item's pointer, and the item is looked up again
    // when it is needed.
    m_popupTreeIndex = treeIndex;
    OutlinePopup->popup(globalPos);
}

void TReplacementPage::ShowMappings1Click()
{
    ShowMappings(this, m_dbFolder, CostDbOutline ? CostDbOutline->Repair(m_popupTreeIndex) : nullptr);
}

// ---- Show Mappings

void ShowMappings(QWidget *owner, const QString &dbFolder, const TDBRepair *item)
{
    if (!item)
        return;
    const QString folder = ReplacementMasterFolder(dbFolder);
    TReplaceRequest request;
    request.unique = item->Unique;
    request.level = item->Level;
    request.caption = QStringLiteral("Mapped Items.");
    request.readOnly = true;
    // Starts on the offer nearest the average. With prices 10, 20 and 60 the average is 30, so
    // that is the offer at 20.
    request.preselect = 2;
    request.folder = folder;
    request.table = QStringLiteral("creplace");
    try {
        checkTable(folder, kMaster, {{"sourcelink", Kind::Whole}, {"itemname", Kind::Text}, {"manlink", Kind::Whole},
                                     {"price", Kind::Amount}, {"manpartno", Kind::Text}, {"category", Kind::Text},
                                     {"KRTPrimary", Kind::Key}});
        checkTable(folder, kSources, kSourceNeeds);
        checkTable(folder, kMans, kMakerNeeds);
        orv::db::Query list(folder, QStringLiteral("SELECT sourcename,itemname,manufacturer,price,manpartno,category\n"
                                                   "  FROM creplace,mans,sources\n"
                                                   " WHERE creplace.manlink = mans.manlink\n"
                                                   "   AND creplace.sourcelink = sources.sourcelink\n"
                                                   "   AND KRTPrimary = :unique\n"
                                                   " ORDER BY price"));
        list.setParam(QStringLiteral("unique"), item->Unique);
        list.open();
        // No listed products means no chooser: the method ends without a message.
        if (list.isEmpty())
            return;
        for (list.first(); !list.eof(); list.next()) {
            // Reads a text column of the current row. The values are put in the order of
            // TReplaceOffer's members, since the braces assign by position: source, item,
            // manufacturer, part number, category, price.
            auto text = [&](const char *f) { return list.fieldByName(QLatin1String(f))->asString(); };
            request.offers.push_back({text("sourcename"), text("itemname"), text("manufacturer"), text("manpartno"),
                                      text("category"), list.fieldByName(QStringLiteral("price"))->asFloat()});
        }
        orv::db::Query stats(folder, QStringLiteral("SELECT min(price) as minval,\n"
                                                    "       max(price) as maxval,\n"
                                                    "       avg(price) as avgval\n"
                                                    "       from creplace.db\n"
                                                    "WHERE KRTPrimary = :unique"));
        stats.setParam(QStringLiteral("unique"), item->Unique);
        stats.open();
        request.minval = stats.fieldByName(QStringLiteral("minval"))->asFloat();
        request.maxval = stats.fieldByName(QStringLiteral("maxval"))->asFloat();
        request.avgval = stats.fieldByName(QStringLiteral("avgval"))->asFloat();
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return;
    }
    // Only there because the chooser's signature asks for it. The request is read-only, so neither
    // this offer nor the chooser's answer is used.
    TReplaceOffer chosen;
    ReplaceChooser()(owner, request, chosen);
}

// ---- the mapping levels after a re-key

int CorrectMappingLevels(const QString &dbFolder, const std::vector<TRekeyedItem> &items)
{
    // Returns the number of rows rewritten, 0 when there was nothing to do and -1 on failure, when
    // no row has been changed. Nothing is shown to the user; the caller has only this number to go
    // by.
    const QString folder = ReplacementMasterFolder(dbFolder);
    std::unordered_map<int, int> levels;
    // Items with a level outside 1 to 3 are left out, so rows mapped to them stay as they are. If
    // a Unique occurs twice, the later entry wins.
    for (const TRekeyedItem &item : items)
        if (validLevel(item.level))
            levels[item.unique] = item.level;
    if (levels.empty() || !orv::db::tableExists(folder, kMaster))
        return 0;
    try {
        checkTable(folder, kMaster, mappingNeeds());
        orv::db::Table master(folder, kMaster);
        master.open();
        orv::db::Field *primary = master.fieldByName(QStringLiteral("KRTPrimary"));
        orv::db::Field *level = master.fieldByName(QStringLiteral("KRTLevel"));
        std::vector<std::pair<orv::db::Bookmark, int>> wrong;
        for (master.first(); !master.eof(); master.next()) {
            const auto it = levels.find(primary->asInteger());
            // Takes the rows whose line item was re-keyed and whose KRTLevel disagrees. If item
            // 512 is now at level 3 and a product says 512 at level 2, it is rewritten to KRTLevel
            // 3 with 512 in KRTL3 and 0 in KRTL2. Rows already right are not touched.
            if (it != levels.end() && level->asInteger() != it->second)
                wrong.emplace_back(master.bookmark(), it->first);
        }
        // The rows were only noted during the walk and are written now, in one batch: either every
        // correction is kept or none.
        master.beginBatch();
        try {
            for (const auto &[bookmark, unique] : wrong) {
                master.gotoBookmark(bookmark);
                master.edit();
                writeMapping(master, unique, levels[unique]);
                master.post();
            }
            master.commitBatch();
        } catch (...) {
            // An open edit has to be cancelled before the batch is rolled back. The handler
            // catches everything, so the batch is undone for other exceptions too; those then
            // leave this method, while an orv::Exception becomes -1.
            if (master.state() != orv::db::DataSetState::Browse)
                master.cancel();
            master.rollbackBatch();
            throw;
        }
        return int(wrong.size());
    } catch (const orv::Exception &) {
        return -1;
    }
}

// ---- the regeneration on close

namespace {

// Made before the regeneration's three tables are committed one after another and removed
// after the last: one found later means a kill between the commits, which the next
// regeneration (it depends on nothing but the mappings and the line items) repairs.
QString regenerationMark(const QString &dbFolder)
{
    return QDir(dbFolder).filePath(QStringLiteral(".replace.regenerating"));
}

} // namespace

// True only if a mark was found and the regeneration then succeeded. False means either that
// nothing was left unfinished or that the repair failed, and the caller cannot tell which.
bool RepairUnfinishedRegeneration(const QString &dbFolder)
{
    if (!QFileInfo::exists(regenerationMark(dbFolder)))
        return false;
    return RegenerateReplacement(dbFolder).failure.isEmpty();
}

TRegenerationResult RegenerateReplacement(const QString &dbFolder)
{
    TRegenerationResult result;
    const QString folder = ReplacementMasterFolder(dbFolder);
    // Tells the handler at the end on which side of the first commit a failure fell, and so
    // whether the mark may go.
    bool committing = false;
    try {
        checkTable(folder, kMaster, regenerationNeeds());
        checkTable(dbFolder, kTarget, generatedNeeds());

        // The Uniques that exist now. Membership here separates a usable mapping from one whose
        // line item has been deleted.
        std::unordered_set<int> lineItems;
        {
            orv::db::Table reps(dbFolder, QStringLiteral("Reps.db"));
            reps.open();
            orv::db::Field *unique = reps.fieldByName(QStringLiteral("Unique"));
            for (reps.first(); !reps.eof(); reps.next())
                lineItems.insert(unique->asInteger());
        }

        // Every table is changed in a transaction of its own, committed only when all of
        // them are written: a failure before leaves replace.db, the mappings and the
        // counts as they were.
        orv::db::TableFileChange target(dbFolder, kTarget, false);
        // replace.db is rebuilt from nothing rather than updated, so a row in it that does not
        // come from a mapped product is gone after the commit.
        target.exec(QStringLiteral("DELETE FROM ") + target.sqlName());
        orv::db::TableFileChange masterChange(folder, kMaster, false);
        orv::db::TableFileChange repsChange(dbFolder, QStringLiteral("Reps.db"), false);

        orv::db::Table out(dbFolder, kTarget);
        out.open();
        orv::db::Table master(folder, kMaster);
        master.open();
        // The same products the tree shows as [MAPPED]: an ignored or deleted product gives no row
        // even if it still carries a mapping.
        master.setFilter(QStringLiteral("(isdeleted = false) and (isactive = true) and (ismapped = true)"));
        master.setFiltered(true);
        // Pairs each source field with its target once, before the loop. The values are copied as
        // they stand, KRTL1 to KRTL9 included, so replace.db is only as right as the mapping
        // fields in the master.
        std::vector<std::pair<orv::db::Field *, orv::db::Field *>> copy;
        for (const char *name : kGenerated)
            copy.emplace_back(master.fieldByName(QLatin1String(name)), out.fieldByName(QLatin1String(name)));
        orv::db::Field *primary = master.fieldByName(QStringLiteral("KRTPrimary"));
        orv::db::Field *level = master.fieldByName(QStringLiteral("KRTLevel"));

        std::unordered_map<int, int> counts;
        std::vector<orv::db::Bookmark> dangling;
        for (master.first(); !master.eof(); master.next()) {
            const int unique = primary->asInteger();
            // Tested before the level, so a mapping that has both a vanished line item and a bad
            // level is cleared and counted as corrected, not as skipped. The row is only noted
            // here, because clearing it now would take it out of the filter being walked.
            if (!lineItems.count(unique)) {
                dangling.push_back(master.bookmark());
                continue;
            }
            // The line item exists but the level is not 1 to 3. Such a product is left out of
            // replace.db and of the counts, and its mapping stays in the master; the closing
            // message reports how many there were.
            if (!validLevel(level->asInteger())) {
                ++result.skipped;
                continue;
            }
            out.append();
            for (const auto &[from, to] : copy)
                to->setValue(from->value());
            out.post();
            ++counts[unique];
            ++result.generated;
        }
        out.close();
        master.close();

        // Mappings onto line items deleted since are cleared (they leave the filter).
        orv::db::Table writer(folder, kMaster);
        writer.open();
        // The second table has no filter, so the noted rows can be reached and stay current while
        // their IsMapped goes to false.
        for (const orv::db::Bookmark &bookmark : dangling) {
            writer.gotoBookmark(bookmark);
            writer.edit();
            clearMapping(writer);
            writer.post();
            ++result.corrected;
        }
        writer.close();

        // Counts from the last run are reset first, since the loop below visits only line items
        // that received products; one that lost its last product would otherwise keep its old
        // figure. The condition leaves rows already at 0 unwritten.
        repsChange.exec(QStringLiteral("UPDATE %1 SET FloodID = 0 WHERE FloodID IS NULL OR FloodID <> 0").arg(repsChange.sqlName()));
        const QString count = QStringLiteral("UPDATE %1 SET FloodID = ?1 WHERE \"Unique\" = ?2").arg(repsChange.sqlName());
        // The count is the first parameter and the line item the second. If three products were
        // generated for item 512, its FloodID becomes 3.
        for (const auto &[unique, n] : counts)
            repsChange.exec(count, {n, unique});

        orv::WriteFileReplacing(regenerationMark(dbFolder), QByteArray(), orv::kInstallationFile);
        // Set after the mark is written and before the first commit. A failure to write the mark
        // thus still counts as nothing committed.
        committing = true;
        target.commit();
        masterChange.commit();
        repsChange.commit();
        QFile::remove(regenerationMark(dbFolder));
    } catch (const orv::Exception &e) {
        // Nothing committed yet: nothing to repair. Cut short between the commits: the mark
        // stays for the repair.
        if (!committing)
            QFile::remove(regenerationMark(dbFolder));
        // Drops the figures gathered so far, so a failed run does not report generated or
        // corrected items.
        result = TRegenerationResult{};
        result.failure = e.message().isEmpty() ? QStringLiteral("unknown failure") : e.message();
    }
    return result;
}

void RegenerateReplacementOnClose(const QString &dbFolder, bool mappingsChanged)
{
    if (!ReplacementMasterExists(dbFolder))
        return;
    // With changed mappings the user is told and the regeneration goes ahead; without changes it
    // is offered and can be declined.
    if (mappingsChanged)
        orv::InformUser(QStringLiteral("Replacement Database Needs to be Re-generated."));
    else if (!orv::AskYesNo(QStringLiteral("Would You Like to Re-generate Replacement Database ?")))
        return;
    TRegenerationResult result;
    {
        TForm_WaitAnim wait(QStringLiteral("Re-generating Replacement Database"), QString(), aviFindFolder);
        if (!orv::db::tableExists(dbFolder, kTarget)) {
            orv::ShowErrorMessage(QStringLiteral("Replacement Database Not Found"));
            return;
        }
        // Runs inside the block that holds the wait window, so the window is gone before the
        // outcome is shown below.
        result = RegenerateReplacement(dbFolder);
    }
    if (!result.failure.isEmpty()) {
        orv::ShowErrorMessage(QStringLiteral("Replacement Database Not Re-generated: ") + result.failure
                              + QStringLiteral("\nThe replacement items, mappings and counts are as they were."));
        return;
    }
    QString text = QString::number(result.generated) + QStringLiteral(" Replacement Items Generated... ")
                   + QString::number(result.corrected) + QStringLiteral(" items corrected.");
    // Mentioned only when it happened, so the usual message stays at the two figures for generated
    // and corrected items.
    if (result.skipped > 0)
        text += QStringLiteral(" ") + QString::number(result.skipped)
                + QStringLiteral(" items skipped: mapped at a level outside 1 to 3.");
    orv::InformUser(text);
}
