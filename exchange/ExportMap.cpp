/*
 * Shows the addresses of claims in a tree of drawers, claims and addresses, and writes the ticked
 * ones to a text file of quoted values. The constructor opens the drawer and claim tables, and
 * showing the window fills the tree and the drawer list. Changing the drawer choice rebuilds the
 * tree after a confirmation and so loses the ticks. The tree keeps a claim id with each address,
 * and the export uses it to read the fields from the claims table again. Both tables are filtered
 * and moved as the tree is filled, so the order of those steps matters.
 */
#include "exchange/ExportMap.h"

#include "controls/ModalRunner.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
constexpr int kAllDrawers = -500;
// Trash and Inbox are BoxID values carried by claims; FillTree and AddDrawerClaims handle them
// apart from the rows of the drawer table.
constexpr int kTrash = -400;
constexpr int kInbox = -200;

// One kind of address of a claim: its node text, when it shows, and its fields.
struct AddressKind {
    // Also the key by which kindOfNode gets from a tree node back to its kind, so the texts must
    // differ from one another.
    const char *node;
    const char *shownWhen; // a field that must not be empty; null: always
    const char *last, *first, *initial;
    const char *street, *city, *state, *zip;
    // With null the export still writes an empty quoted value, so a line keeps its six values.
    const char *phone; // null: no phone
};

constexpr AddressKind kAddressKinds[] = {
    {"Loss Address:", nullptr, "Primary Ins Last Name", "Primary Ins First Name", "Primary Ins Initial", "LStreet",
     "LCity", "LState", "LZip", nullptr},
    {"Insured Home Address:", nullptr, "Primary Ins Last Name", "Primary Ins First Name", "Primary Ins Initial",
     "Primary Ins Street", "Primary Ins City", "Primary Ins State", "Primary Ins Zip", "Primary Ins Home Phone"},
    {"Secondary Ins:", "Secondary Ins Last Name", "Secondary Ins Last Name", "Secondary Ins First Name",
     "Secondary Ins Initial", "Secondary Ins Street", "Secondary Ins City", "Secondary Ins State", "Secondary Ins Zip",
     "Secondary Ins Home Phone"},
    {"Tertiary Ins:", "Other Ins Last Name", "Other Ins Last Name", "Other Ins First Name", "Other Ins Initial",
     "Other Ins Street", "Other Ins City", "Other Ins State", "Other Ins Zip", "Other Ins Home Phone"},
    {"Claimant:", "Claimant_Last_Name", "Claimant_Last_Name", "Claimant_First_Name", "Claimant_Initial",
     "Claimant_Street", "Claimant_City", "Claimant_State", "Claimant_Zip", "Claimant_Home_Phone"},
};

QString text(DataSet *t, const char *field)
{
    return t->fieldByName(QLatin1String(field))->asString();
}

// A value between double quotes; quotes inside it are doubled so that the mapping
// program reads the value whole.
QString quoted(const QString &value)
{
    // The value 12 "B" St comes out as "12 ""B"" St".
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

const AddressKind *kindOfNode(const QString &nodeText)
{
    for (const AddressKind &k : kAddressKinds)
        if (nodeText == QLatin1String(k.node))
            return &k;
    return nullptr;
}

} // namespace

TForm_ExportMap::TForm_ExportMap(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_ExportMap"));
    setWindowTitle(QStringLiteral("Mapping Export"));

    BB_Done = new QPushButton(QStringLiteral("Done"), this);
    BB_Done->setObjectName(QStringLiteral("BB_Done"));
    BB_Done->setToolTip(QStringLiteral("Close Mapping Export screen.."));
    BB_Done->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Total Page Help"));
    HelpBtn->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("Mapping Application:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("DeLORME Mapping"), QStringLiteral("AAA Map N Go"), QStringLiteral("Street Atlas USA")});
    RBAllDrawers = new QRadioButton(QStringLiteral("All Drawers"), this);
    RBAllDrawers->setObjectName(QStringLiteral("RBAllDrawers"));
    RBAllDrawers->setChecked(true);
    RBSelectDrawer = new QRadioButton(QStringLiteral("Selected Drawer"), this);
    RBSelectDrawer->setObjectName(QStringLiteral("RBSelectDrawer"));
    CBDrawerNames = new QComboBox(this);
    CBDrawerNames->setObjectName(QStringLiteral("CBDrawerNames"));
    CBDrawerNames->setEnabled(false);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(2);
    Tree->setHeaderLabels({QStringLiteral("Claim"), QStringLiteral("Address")});
    Tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FE_ExportFileEdit = new QLineEdit(this);
    FE_ExportFileEdit->setObjectName(QStringLiteral("FE_ExportFileEdit"));
    QAction *browse = FE_ExportFileEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("FE_ExportFileEditBrowse"));
    Button1 = new QPushButton(QStringLiteral("Export"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(ComboBox1, 0, 1);
    top->addWidget(RBAllDrawers, 1, 0);
    top->addWidget(RBSelectDrawer, 2, 0);
    top->addWidget(CBDrawerNames, 2, 1);
    auto *file = new QHBoxLayout;
    file->addWidget(FE_ExportFileEdit, 1);
    file->addWidget(Button1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BB_Done);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Tree, 1);
    layout->addLayout(file);
    layout->addLayout(buttons);
    resize(640, 520);

    connect(BB_Done, &QPushButton::clicked, this, &TForm_ExportMap::BBDoneClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_ExportMap::HelpBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TForm_ExportMap::Button1Click);
    connect(RBAllDrawers, &QRadioButton::clicked, this, &TForm_ExportMap::RBAllDrawersClick);
    connect(RBSelectDrawer, &QRadioButton::clicked, this, &TForm_ExportMap::RBSelectDrawerClick);
    // The activated signal comes from the user's choice, not from setCurrentIndex or clear, so
    // FormShow and RBAllDrawersClick can change the list without raising the question.
    connect(CBDrawerNames, &QComboBox::activated, this, &TForm_ExportMap::CBDrawerNamesChange);
    connect(browse, &QAction::triggered, this, &TForm_ExportMap::BrowseExportFile);

    // FormCreate: the form's own views of the drawers and the claims.
    const QString rootDir = GetAliasDir(QStringLiteral("DUZURIRIVAD"));
    DrawerTable = std::make_unique<Table>(rootDir, QStringLiteral("Boxes.db"));
    ClaimTable = std::make_unique<Table>(rootDir, QStringLiteral("Claims.db"));
    AbortIfFailed(SafeOpen(DrawerTable.get(), kMsgId));
    AbortIfFailed(SafeOpen(ClaimTable.get(), kMsgId));
}

TForm_ExportMap::~TForm_ExportMap()
{
    FormClose();
}

void TForm_ExportMap::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_ExportMap::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm_ExportMap::FormShow()
{
    SetUserDrawerFilter(DrawerTable.get(), kAllDrawers);
    FillTree();
    CBDrawerNames->clear();
    for (DrawerTable->first(); !DrawerTable->eof(); DrawerTable->next()) {
        const int box = DrawerTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
        // Negative ids are left out of the list. The id is kept as item data, from which FillTree
        // reads the selected drawer.
        if (box >= 0)
            CBDrawerNames->addItem(text(DrawerTable.get(), "BoxName"), box);
    }
    CBDrawerNames->setCurrentIndex(CBDrawerNames->count() > 0 ? 0 : -1);
}

void TForm_ExportMap::FormClose()
{
    if (m_closed)
        return;
    // Both done() and the destructor come here; the flag makes the second call do nothing.
    m_closed = true;
    CBDrawerNames->clear();
    SafeClose(DrawerTable.get(), kMsgId);
    SafeClose(ClaimTable.get(), kMsgId);
}

void TForm_ExportMap::BBDoneClick()
{
    accept();
}

void TForm_ExportMap::HelpBtnClick()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("Export_to_Mapping")));
}

void TForm_ExportMap::BrowseExportFile()
{
    QString chosen = orv::Messages().getSaveFileName(QString(), FE_ExportFileEdit->text(),
                                                     QStringLiteral("Text file (*.txt);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    // The name "routes" becomes "routes.txt". A different extension is kept here and replaced in
    // Button1Click.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".txt");
    FE_ExportFileEdit->setText(chosen);
}

// Limits the rows to the current user, except at access level 10, and to one drawer, except for
// kAllDrawers. User 7 and drawer 3 give "(UserID =7)and (BoxID =3)"; level 10 with kAllDrawers
// gives an empty text, and filtering stays off.
void TForm_ExportMap::SetUserDrawerFilter(DataSet *table, int drawerId)
{
    QString line;
    if (CurrentAccessLevel != 10)
        line = QStringLiteral("(UserID =") + QString::number(CurrentUserID) + QLatin1Char(')');
    if (drawerId != kAllDrawers) {
        const QString box = QStringLiteral("(BoxID =") + QString::number(drawerId) + QLatin1Char(')');
        line = line.isEmpty() ? box : line + QStringLiteral("and ") + box;
    }
    table->setFiltered(false);
    table->setFilter(line);
    table->setFiltered(!line.isEmpty());
}

void TForm_ExportMap::FillTree()
{
    Tree->setUpdatesEnabled(false);
    if (RBAllDrawers->isChecked()) {
        // Set again on each fill, because the selected-drawer branch below leaves this table
        // narrowed to one drawer.
        SetUserDrawerFilter(DrawerTable.get(), kAllDrawers);
        // The drawer rows are taken first: filling moves nothing but the claims table.
        std::vector<int> drawers;
        for (DrawerTable->first(); !DrawerTable->eof(); DrawerTable->next())
            drawers.push_back(DrawerTable->fieldByName(QStringLiteral("BoxID"))->asInteger());
        for (int box : drawers) {
            DrawerTable->locate(QStringLiteral("BoxID"), {box});
            SetUserDrawerFilter(ClaimTable.get(), box);
            AddDrawerClaims(box);
        }
        // Trash and Inbox are added by this loop when the filter finds a claim in them, whereas
        // the loop above adds a node for a drawer even if it is empty.
        for (int box : {kTrash, kInbox}) {
            SetUserDrawerFilter(ClaimTable.get(), box);
            ClaimTable->first();
            if (!ClaimTable->eof())
                AddDrawerClaims(box);
        }
    } else if (CBDrawerNames->currentIndex() >= 0) {
        const int box = CBDrawerNames->currentData().toInt();
        SetUserDrawerFilter(DrawerTable.get(), box);
        SetUserDrawerFilter(ClaimTable.get(), box);
        DrawerTable->first();
        AddDrawerClaims(box);
    }
    Tree->setUpdatesEnabled(true);
}

// Adds one drawer node with its claims and their addresses beneath. The caller must have filtered
// ClaimTable to the drawer and put DrawerTable on its row, since the heading is taken from there.
void TForm_ExportMap::AddDrawerClaims(int drawerId)
{
    auto *drawer = new QTreeWidgetItem(Tree);
    ClaimTable->first();
    const bool empty = ClaimTable->eof();
    if (!DrawerTable->eof() && DrawerTable->fieldByName(QStringLiteral("BoxID"))->asInteger() > 0) {
        const QString name = text(DrawerTable.get(), "BoxName");
        drawer->setText(0, empty ? QStringLiteral("Drawer : %1  [No Claims]").arg(name) : QStringLiteral("Drawer : %1").arg(name));
    }
    // Has to follow the naming above: for Trash and Inbox the drawer table can still stand on the
    // last ordinary drawer, whose name this text replaces.
    if (drawerId == kTrash)
        drawer->setText(0, QStringLiteral("Drawer : Trash"));
    else if (drawerId == kInbox)
        drawer->setText(0, QStringLiteral("Drawer : INBOX"));

    DataSet *c = ClaimTable.get();
    for (; !c->eof(); c->next()) {
        auto *claim = new QTreeWidgetItem(drawer);
        claim->setText(0, QStringLiteral("Our File #:  %1").arg(text(c, "UsersClaimName")));
        const int claimId = c->fieldByName(QStringLiteral("ClaimId"))->asInteger();
        for (const AddressKind &k : kAddressKinds) {
            if (k.shownWhen && text(c, k.shownWhen).isEmpty())
                continue;
            auto *address = new QTreeWidgetItem(claim);
            address->setText(0, QLatin1String(k.node));
            address->setFlags(address->flags() | Qt::ItemIsUserCheckable);
            address->setCheckState(0, Qt::Unchecked);
            // The export finds the claim again by this id, because the table's cursor has moved on
            // by then.
            address->setData(0, Qt::UserRole, claimId);
            const QString name = text(c, k.last) + QStringLiteral(", ") + text(c, k.first) + QLatin1Char(' ')
                                 + text(c, k.initial) + QStringLiteral(". ");
            const QString where = MemoFieldAsLine(c, QLatin1String(k.street)) + QStringLiteral(", ") + text(c, k.city)
                                  + QStringLiteral(", ") + text(c, k.state) + QLatin1Char(' ') + text(c, k.zip);
            address->setText(1, name + QLatin1Char(' ') + where);
        }
    }
}

void TForm_ExportMap::ClearTree()
{
    Tree->clear();
}

QString TForm_ExportMap::MemoFieldAsLine(DataSet *table, const QString &field)
{
    QString s = table->fieldByName(field)->asString();
    // Carriage returns go first, so that a CR LF pair gives one separator: "1 Main St" and "Unit
    // 2" on two lines become "1 Main St, Unit 2".
    s.remove(QLatin1Char('\r'));
    s.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return s;
}

void TForm_ExportMap::Button1Click()
{
    QString name = FE_ExportFileEdit->text();
    if (name.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Please enter a valid file name"), orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    const QFileInfo info(name);
    // Compared in upper case, so "a.TXT" is kept. "routes" becomes "routes.txt", and "a.csv" loses
    // its last four characters, the suffix and its dot, to become "a.txt". The result goes back
    // into the edit because WriteAddressFile takes its path from there.
    if (QLatin1Char('.') + info.suffix().toUpper() != QLatin1String(".TXT")) {
        const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
        name = base + QStringLiteral(".txt");
        FE_ExportFileEdit->setText(name);
    }
    {
        // The inner block ends the busy cursor before the message appears. If writing throws, the
        // completion message is not reached.
        const BusyCursor busy;
        WriteAddressFile();
    }
    orv::Messages().messageDlg(QStringLiteral("Export Complete"), orv::MsgDlgType::Information, orv::mbOK);
}

void TForm_ExportMap::WriteAddressFile()
{
    // Lifts the drawer condition left by the last fill, so that locate can reach claims of
    // different drawers. The user condition stays.
    SetUserDrawerFilter(ClaimTable.get(), kAllDrawers);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        ++nodes;
    // A single node is a drawer heading without claims, so an existing file is left as it is.
    if (nodes == 1)
        return;
    QFile out(FE_ExportFileEdit->text());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw orv::EFileError(QStringLiteral("Cannot create file ") + out.fileName() + QStringLiteral(": ") + out.errorString());
    DataSet *c = ClaimTable.get();
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        const QTreeWidgetItem *node = *it;
        // Addresses are the leaves that carry a check box. A drawer without claims is a leaf too,
        // but it was given no check state and so reads as unchecked.
        if (node->childCount() > 0 || node->checkState(0) != Qt::Checked)
            continue;
        if (!c->locate(QStringLiteral("ClaimId"), {node->data(0, Qt::UserRole)}))
            continue;
        const AddressKind *k = kindOfNode(node->text(0));
        if (!k)
            continue;
        // Names the primary insured and the file number whatever the kind of address: Ann, B, Lee
        // and F-1 give "Ann B. Lee - F-1".
        const QString who = text(c, "Primary Ins First Name") + QLatin1Char(' ') + text(c, "Primary Ins Initial")
                            + QStringLiteral(". ") + text(c, "Primary Ins Last Name") + QStringLiteral(" - ")
                            + text(c, "UsersClaimName");
        const QString values = quoted(MemoFieldAsLine(c, QLatin1String(k->street))) + QStringLiteral(", ")
                               + quoted(text(c, k->city)) + QStringLiteral(", ") + quoted(text(c, k->state))
                               + QStringLiteral(", ") + quoted(text(c, k->zip)) + QStringLiteral(", ")
                               + quoted(k->phone ? text(c, k->phone) : QString());
        // A ticked loss address gives a line such as "Ann B. Lee - F-1", "1 Main St", "Troy",
        // "NY", "12180", "" with the phone left empty.
        out.write((quoted(who) + QStringLiteral(", ") + values + QStringLiteral("\r\n")).toUtf8());
    }
    // QFile buffers what is written, so a full disk may not show until the flush. Testing it here
    // raises the error before the export is reported complete.
    if (!out.flush())
        throw orv::EFileError(QStringLiteral("Cannot write file ") + out.fileName() + QStringLiteral(": ") + out.errorString());
}

bool TForm_ExportMap::confirmDiscard(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK | orv::mbCancel) == orv::mrOk;
}

void TForm_ExportMap::refill()
{
    // FillTree appends to the tree, so the old nodes must go first; their ticks go with them.
    ClearTree();
    FillTree();
}

void TForm_ExportMap::RBAllDrawersClick()
{
    // No list entry has index -1, so a later click on Selected Drawer sees a change and rebuilds
    // the tree, provided the list has a drawer.
    m_drawerIndex = -1;
    CBDrawerNames->setCurrentIndex(CBDrawerNames->count() > 0 ? 0 : -1);
    if (!confirmDiscard(QStringLiteral("All drawers has been selected!\r\nAll claim information that was previously selected\r\n"
                                       "to export will be discarded!")))
        return;
    refill();
    CBDrawerNames->setEnabled(false);
}

void TForm_ExportMap::RBSelectDrawerClick()
{
    // m_drawerIndex is the drawer last asked about. Clicking the button again with the same drawer
    // skips the question and keeps the ticks.
    if (CBDrawerNames->currentIndex() != m_drawerIndex) {
        m_drawerIndex = CBDrawerNames->currentIndex();
        if (!confirmDiscard(QStringLiteral("A new drawer has been selected!\r\nAll claim information that is selected to "
                                           "export will be discarded!")))
            return;
        refill();
    }
    CBDrawerNames->setEnabled(true);
}

void TForm_ExportMap::CBDrawerNamesChange(int index)
{
    if (index == m_drawerIndex)
        return;
    m_drawerIndex = index;
    if (confirmDiscard(QStringLiteral("A new drawer has been selected!\r\nAll claim information that is selected to export "
                                      "will be discarded!")))
        refill();
}

// Has to run before FindExchangeWindow can return this window. Each opening builds a new form on
// the stack, and its destructor closes the tables at the latest when the opener returns. The form
// reports nothing back, so both result flags stay false.
void RegisterMappingExport()
{
    RegisterExchangeWindow(QStringLiteral("TForm_ExportMap"), [](QWidget *owner) {
        TForm_ExportMap form(owner);
        orv::controls::ShowModal(form);
        return TExchangeWindowResult{};
    });
}
