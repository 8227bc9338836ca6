/*
 * Shows the contact table as a list that can be sorted two ways and narrowed by letter and
 * category, opens contacts for editing, and prints the filtered list as a two-column address book.
 * The chosen sort, the current letter and the category boxes are the shared state: changes to them
 * end in filters(), which rebuilds the table's filter text and goes back to the first row. Editing
 * works through a second table object on the same file, after which the list is read again.
 * Printing borrows the list's own table, so the letter and category choices also limit the book,
 * and the list's sort is put back afterwards. While the report runs, the print state carries the
 * page, column and height from one contact to the next.
 */
#include "practice/MTAddr.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/IndicatorFocus.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "practice/AddrDetail.h"
#include "practice/PracticeGrid.h"
#include "practice/PracticePrint.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::Table;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;

// The sort positions: index, columns in their order.
struct SortOrder {
    // Passed to setIndexName, so it names an index, not a field: "Company Name" is the index whose
    // sort column is "Company".
    const char *index;
    const char *field; // the sort column
    const char *columns[4];
};
// The position in this array is also the position in KeyCombo and the number stored as the user's
// preference, so the three must keep the same order. The clamps to 0..1 depend on there being two
// entries.
constexpr SortOrder kSorts[2] = {
    {"Company Name", "Company", {"Company", "Branch", "Last Name", "First Name"}},
    {"LastName", "Last Name", {"Last Name", "First Name", "Company", "Branch"}},
};

struct ListColumn {
    const char *field;
    const char *title;
    int width;
};
// Titles and widths by field name. applyColumns matches these names exactly with those in kSorts,
// and a name without a match is left out of the grid without a message.
constexpr ListColumn kColumns[] = {
    {"Last Name", "Contact Last Name", 26}, {"First Name", "First Name", 22}, {"Company", "Company", 34},
    {"Branch", "Branch", 18}};

// Field names such as "Last Name" contain a space and need brackets in a filter expression.
QString bracketed(const QString &field)
{
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// Does no escaping of a quote character, which is enough for its callers: they pass letters from A
// to Z or a to z.
QString quotedChar(char16_t c)
{
    return QLatin1Char('\'') + QString(QChar(c)) + QLatin1Char('\'');
}

} // namespace

// Builds the filter from a letter range on the sort column and an "or" list of category flags,
// joined by "and". Letter "M" on "Last Name" gives (([Last Name] >= 'M' and [Last Name] < 'N') or
// ([Last Name] >= 'm' and [Last Name] < 'n')). An empty letter or "*" adds no range, and a ticked
// box 0 adds no category test, so both together return an empty string, meaning no filter.
QString ContactListFilter(const QString &sortField, const QString &letter, const bool (&checked)[9])
{
    QStringList parts;
    const QString f = bracketed(sortField);
    if (!letter.isEmpty() && letter != QLatin1String("*")) {
        const char16_t l = letter.at(0).toUpper().unicode();
        // Z also collects what the other letters leave out: values that start below 'A', such as
        // digits, those between 'Z' and 'a', those past 'z', and nulls. Without this such contacts
        // would appear under ALL alone.
        if (l == u'Z') {
            parts << QStringLiteral("((%1 >= 'Z' and %1 < 'a') or %1 >= 'z' or %1 < 'A' or %1 is null)").arg(f);
        } else if (l >= u'A' && l < u'Z') {
            // The upper bound is the next letter, so "Y" ends before 'Z' and "y" before 'z', which
            // is where the Z case takes over.
            const char16_t lower = l + (u'a' - u'A');
            parts << QStringLiteral("((%1 >= %2 and %1 < %3) or (%1 >= %4 and %1 < %5))")
                         .arg(f, quotedChar(l), quotedChar(l + 1), quotedChar(lower), quotedChar(lower + 1));
        }
    }
    // Box 0 stands for all kinds and has no flag of its own here, so the loop starts at 1. With
    // boxes 1 and 3 ticked the result is the two flag tests joined by "or"; the parentheses keep
    // that "or" from mixing with the "and" before it.
    if (!checked[0]) {
        QStringList kinds;
        for (int i = 1; i < 9; ++i)
            if (checked[i])
                kinds << bracketed(QLatin1String(kContactCategories[i].flag)) + QStringLiteral(" = TRUE");
        // No kind checked lists nothing.
        parts << (kinds.isEmpty() ? QStringLiteral("[MTIndex] is null") : QLatin1Char('(') + kinds.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(" and "));
}

// ---------------------------------------------------------------- the print dialog

TForm_MTAddrPT::TForm_MTAddrPT(QWidget *owner, bool byLastName) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTAddrPT"));
    setWindowTitle(QStringLiteral("Print Address Book"));
    auto *layout = new QVBoxLayout(this);
    // Creates a box, stores it in the given member and adds it to a layout. Adding it also makes
    // it a child of the widget that owns the layout, so the parent given here is a temporary one
    // for boxes inside a group.
    auto box = [&](QCheckBox *&b, const char *name, const QString &text, QLayout *into) {
        b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        into->addWidget(b);
    };
    // None of these boxes is ticked at the start. Accepting the dialog unchanged prints the letter
    // headings and names, with no detail sections or phone numbers.
    auto *details = new QGroupBox(QStringLiteral("Contact Details to Print"), this);
    auto *dl = new QHBoxLayout(details);
    box(CBBusiness, "CBBusiness", QStringLiteral("Business"), dl);
    box(CBPersonal, "CBPersonal", QStringLiteral("Personal"), dl);
    box(CBOther, "CBOther", QStringLiteral("Other"), dl);
    layout->addWidget(details);
    box(CBPhones, "CBPhones", QStringLiteral("Print Phone Numbers"), layout);
    auto *format = new QGroupBox(QStringLiteral("Select Format"), this);
    auto *fl = new QHBoxLayout(format);
    box(CBBreak, "CBBreak", QStringLiteral("Break Between Letters"), fl);
    layout->addWidget(format);
    auto *sort = new QGroupBox(QStringLiteral("Sort Print By"), this);
    auto *sl = new QHBoxLayout(sort);
    RBLastName = new QRadioButton(QStringLiteral("Contact Last Name"), this);
    RBLastName->setObjectName(QStringLiteral("RBLastName"));
    RBCompany = new QRadioButton(QStringLiteral("Company"), this);
    RBCompany->setObjectName(QStringLiteral("RBCompany"));
    sl->addWidget(RBLastName);
    sl->addWidget(RBCompany);
    (byLastName ? RBLastName : RBCompany)->setChecked(true);
    layout->addWidget(sort);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, buttons, name, text, hint);
    };
    button(BB_Cancel, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel Print Address Book Dialog"));
    button(BB_OK, "BB_OK", QStringLiteral("OK"), QStringLiteral("Print Address Book"));
    button(BB_Help, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help On Print Address Book Preferences"));
    layout->addLayout(buttons);
    const int topic = ScreenHelpTopic(QStringLiteral("Print Address Book Pref"));
    setProperty("HelpContext", topic);
    // The buttons do no more than end the dialog with a result; the choices stay in the widgets,
    // where BB_PrintClick reads them.
    connect(BB_OK, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(BB_Help, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
}

// ---------------------------------------------------------------- the list

struct TForm_mtaddr::PrintState {
    // Raised before it is printed, so the first page is number 1.
    int page = 0;
    QString lastLetter; // of the last letter heading; empty before the first
    // 0 is the left column and 1 the right one.
    int column = 0;
    double y = 0;       // top of the next line
    bool fresh = true;  // nothing printed in the column yet
    // Covers both columns of the page and is set when a contact has been completed, while `fresh`
    // concerns the current column and changes with its first line.
    bool pageHasBody = false;
};

// Opens both tables before building widgets, restores the saved categories and sort, and connects
// the signals last so that setting the initial values does not run the handlers.
TForm_mtaddr::TForm_mtaddr(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_mtaddr"));
    setWindowTitle(QStringLiteral("Contacts"));
    AddrTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
    UserTable = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("CONTROL.DB"));
    AbortIfFailed(SafeOpen(AddrTable.get(), kMsgId));
    AbortIfFailed(SafeOpen(UserTable.get(), kMsgId));
    // The row found here supplies the user name in the page header and the captions of the five
    // user fields in the printout.
    UserTable->locate(QStringLiteral("UserName"), {CurrentUserName});
    DS_Addr = new DataSource(AddrTable.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    KeyCombo = new QComboBox(this);
    KeyCombo->setObjectName(QStringLiteral("KeyCombo"));
    KeyCombo->addItems({QStringLiteral("Company"), QStringLiteral("Last Name")});
    top->addWidget(KeyCombo);
    top->addStretch();
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, top, name, text, hint);
    };
    button(BB_NewAddr, "BB_NewAddr", QStringLiteral("New"), QStringLiteral("New Contact"));
    button(BB_EditAddr, "BB_EditAddr", QStringLiteral("Edit"), QStringLiteral("Edit Contact"));
    button(BB_DeleteAddr, "BB_DeleteAddr", QStringLiteral("Delete"), QStringLiteral("Delete Contact"));
    button(BB_Print, "BB_Print", QStringLiteral("Print"), QStringLiteral("Print Address Book"));
    button(BB_Help, "BB_Help", QStringLiteral("Help"), QString());
    button(BB_Done, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Addr);
    PopupMenu1 = SetUpPracticeGrid(wwDBGrid1, this, [this] { BB_EditAddrClick(); }, [this] { BB_DeleteAddrClick(); },
                                   m_rowPercent);
    orv::dataui::IndicatorFollowsFocus(wwDBGrid1);
    middle->addWidget(wwDBGrid1, 1);
    auto *cats = new QGroupBox(this);
    auto *cl = new QVBoxLayout(cats);
    for (int i = 0; i < 9; ++i) {
        Categories[i] = new QCheckBox(QLatin1String(kContactCategories[i].caption), this);
        Categories[i]->setObjectName(QStringLiteral("CBCat%1").arg(i));
        // A category with no stored preference starts ticked. The choices are written back when
        // the form is destroyed.
        Categories[i]->setChecked(ReadUserPrefBool(QLatin1String(kContactCategories[i].prefKey), true));
        cl->addWidget(Categories[i]);
        // Uses clicked, which the user's action raises and setChecked does not, so restoring the
        // preferences does not filter the list nine times.
        connect(Categories[i], &QCheckBox::clicked, this, [this] { RunGuarded([this] { CategoryClick(); }); });
    }
    cl->addStretch();
    middle->addWidget(cats);
    layout->addLayout(middle, 1);

    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setToolTip(QStringLiteral("Select letter to sort by."));
    // A to Y take positions 0 to 24, "Z ..." is 25 and "ALL" is 26. TabSet1Change turns the
    // position back into a letter and relies on this order.
    for (char c = 'A'; c < 'Z'; ++c)
        TabSet1->addTab(QString(QLatin1Char(c)));
    TabSet1->addTab(QStringLiteral("Z ..."));
    TabSet1->addTab(QStringLiteral("ALL"));
    TabSet1->setCurrentIndex(26);
    layout->addWidget(TabSet1);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->DefaultName = QStringLiteral("Contacts");
    ReportSystem1->Report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };

    m_helpTopic = ScreenHelpTopic(QStringLiteral("Contacts KVW"));
    setProperty("HelpContext", m_helpTopic);
    // Needed because restoring the ticks above raised no click, so the enabled state has not yet
    // been matched to box 0.
    updateCategoryBoxes();

    // The stored number is forced into 0..1 because it is used as an index into kSorts.
    m_sort = std::clamp(ReadUserPrefInt(QStringLiteral("Contact_List_Sort"), 0), 0, 1);
    KeyCombo->setCurrentIndex(m_sort);
    // Called directly because the combo is not connected yet, and because choosing the position it
    // already has would raise no signal. This sets the first columns, index and filter.
    KeyComboChange();

    connect(KeyCombo, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { KeyComboChange(); }); });
    connect(wwDBGrid1, &DataGrid::titleClicked, this,
            [this](int, const QString &field) { RunGuarded([&] { TitleClick(field); }); });
    connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { BB_EditAddrClick(); }); });
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) { RunGuarded([&] { TabSet1Change(tab); }); });
    connect(BB_NewAddr, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_NewAddrClick(); }); });
    connect(BB_EditAddr, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_EditAddrClick(); }); });
    connect(BB_DeleteAddr, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_DeleteAddrClick(); }); });
    connect(BB_Print, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_PrintClick(); }); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    resize(820, 560);
}

// Saves the sort and the category ticks while the child widgets still exist; they are destroyed
// after this body, by the base class. The closes run under RunGuarded because an exception leaving
// a destructor would end the program.
TForm_mtaddr::~TForm_mtaddr()
{
    WriteUserPrefString(QStringLiteral("Contact_List_Sort"), QString::number(m_sort));
    for (int i = 0; i < 9; ++i)
        WriteUserPrefBool(QLatin1String(kContactCategories[i].prefKey), Categories[i]->isChecked());
    RunGuarded([this] {
        AbortIfFailed(SafeClose(AddrTable.get(), kMsgId));
        AbortIfFailed(SafeClose(UserTable.get(), kMsgId));
    });
}

void TForm_mtaddr::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    KeyCombo->setFocus();
    QDialog::showEvent(event);
}

// Takes the column order from the current sort and the titles and widths from kColumns, so the
// sort column comes first. Sort 1 gives Last Name, First Name, Company, Branch with widths 26, 22,
// 34 and 18.
void TForm_mtaddr::applyColumns()
{
    QList<orv::dataui::GridColumn> columns;
    for (const char *field : kSorts[m_sort].columns)
        for (const ListColumn &c : kColumns)
            if (qstrcmp(c.field, field) == 0)
                columns << makeColumn(QLatin1String(c.field), QLatin1String(c.title), c.width);
    wwDBGrid1->setColumns(columns);
}

void TForm_mtaddr::KeyComboChange()
{
    // Set first, because the columns, the index and the filter below are all chosen by m_sort. The
    // clamp turns the -1 of an empty selection into 0.
    m_sort = std::clamp(KeyCombo->currentIndex(), 0, 1);
    applyColumns();
    AddrTable->setIndexName(QLatin1String(kSorts[m_sort].index));
    // The letter range applies to the sort column, so the same letter needs a new filter after a
    // change of sort: "M" moves from Company to Last Name or back.
    filters(m_letter);
}

// A click on either name column selects the name order; the other titles, Branch included, select
// the company order.
void TForm_mtaddr::TitleClick(const QString &fieldName)
{
    const bool byName = fieldName.compare(QLatin1String("Last Name"), Qt::CaseInsensitive) == 0
                        || fieldName.compare(QLatin1String("First Name"), Qt::CaseInsensitive) == 0;
    // Setting the combo to the position it already has raises no signal, so that case applies the
    // sort directly. In the other case the combo's signal calls KeyComboChange.
    if (KeyCombo->currentIndex() == (byName ? 1 : 0))
        KeyComboChange();
    else
        KeyCombo->setCurrentIndex(byName ? 1 : 0);
}

void TForm_mtaddr::TabSet1Change(int tab)
{
    TabSet1->setFocus();
    // Position 0 becomes "A", 25 becomes "Z", and 26 becomes "*", which ContactListFilter treats
    // as no letter limit.
    filters(tab >= 26 ? QStringLiteral("*") : QString(QChar(u'A' + tab)));
}

// The common end of sort, letter and category changes and of an edit. The letter is remembered
// even when the table is closed, so that later calls can pass m_letter again. An empty letter
// changes nothing; "*" is the value that lists all letters.
void TForm_mtaddr::filters(const QString &letter)
{
    m_letter = letter;
    if (!AddrTable->active() || letter.isEmpty())
        return;
    bool checked[9];
    for (int i = 0; i < 9; ++i)
        checked[i] = Categories[i]->isChecked();
    const QString filter = ContactListFilter(QLatin1String(kSorts[m_sort].field), letter, checked);
    // Filtering is off while the text is replaced and goes on again only for a non-empty text. "*"
    // with box 0 ticked gives an empty one and leaves the whole table listed.
    AddrTable->setFiltered(false);
    AddrTable->setFilter(filter);
    AddrTable->setFiltered(!filter.isEmpty());
    // Rows that another table of the list's file added or changed are read again.
    AddrTable->refresh();
    // The list starts again at the top, so the row that was current before the call is not kept,
    // also after an edit.
    AddrTable->first();
}

// Disabled boxes keep their ticks. Clearing box 0 therefore brings back the earlier choice, and
// ContactListFilter ignores them in the meantime.
void TForm_mtaddr::updateCategoryBoxes()
{
    for (int i = 1; i < 9; ++i)
        Categories[i]->setEnabled(!Categories[0]->isChecked());
}

void TForm_mtaddr::CategoryClick()
{
    updateCategoryBoxes();
    filters(m_letter);
}

void TForm_mtaddr::BB_NewAddrClick()
{
    // An empty key is the sign for a new contact.
    editInOwnTable(QVariantList());
}

void TForm_mtaddr::BB_EditAddrClick()
{
    if (AddrTable->isEmpty())
        return;
    const auto key = [this](const char *f) { return AddrTable->fieldByName(QLatin1String(f))->value(); };
    // The values must stand in the order of the field list that editInOwnTable passes to locate.
    // MTIndex is part of the key so that contacts with equal names can be told apart.
    editInOwnTable({key("Last Name"), key("First Name"), key("MI"), key("MTIndex")});
}

// Edits or appends one contact through a table object of its own, so the list's sort and filter
// cannot move or hide the row while the dialog is open. An empty key appends; otherwise the row is
// found by the key.
void TForm_mtaddr::editInOwnTable(const QVariantList &key)
{
    AddrTable->disableControls();
    // Runs on each way out, including the early return and exceptions. It is declared before
    // `row`, so `row` is destroyed first and the list is then read again.
    const auto redraw = qScopeGuard([this] {
        AddrTable->enableControls();
        filters(m_letter);
    });
    Table row(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
    // A contact's names are never stored empty.
    row.beforePost = [](orv::db::DataSet &d) { FillEmptyNames(&d, {"Last Name", "Company"}); };
    AbortIfFailed(SafeOpen(&row, kMsgId));
    const bool isNew = key.isEmpty();
    if (isNew) {
        AbortIfFailed(SafeAppend(&row, kMsgId));
    } else {
        // The contact may have been renamed or deleted since the list was read. Nothing is edited
        // then, and the guard refreshes the list on the way out.
        if (!row.locate(QStringLiteral("Last Name;First Name;MI;MTIndex"), key))
            return;
        AbortIfFailed(SafeEdit(&row, kMsgId));
    }
    int result = orv::mrNone;
    {
        // The inner block destroys the form before the row is posted, deleted or closed, so the
        // form's controls no longer use the row at that point.
        std::unique_ptr<TForm_AddrDetail> form(TForm_AddrDetail::CreateForContact(this, false, UserTable.get(), &row));
        // Only a new contact can be abandoned.
        form->SB_Cancel->setVisible(isNew);
        result = orv::controls::ShowModal(*form);
    }
    // Posts whatever the dialog's result is. A cancelled new contact is deleted after that, while
    // it is still the current row, so the delete has to come between the post and the close.
    AbortIfFailed(SafePost(&row, kMsgId));
    if (isNew && result == orv::mrCancel)
        AbortIfFailed(SafeDelete(&row, kMsgId));
    AbortIfFailed(SafeClose(&row, kMsgId));
}

void TForm_mtaddr::BB_DeleteAddrClick()
{
    // The name is read only when there is a current row; an empty list passes an empty name.
    const QString name = AddrTable->isEmpty() ? QString() : AddrTable->fieldByName(QStringLiteral("Last Name"))->asString();
    DeletePracticeRows(wwDBGrid1, name, QStringLiteral("Address Book"));
}

// ---------------------------------------------------------------- the address book

void TForm_mtaddr::BB_PrintClick()
{
    int result = orv::mrNone;
    AddressBookOptions options;
    {
        TForm_MTAddrPT dialog(this, m_sort == 1);
        result = orv::controls::ShowModal(dialog);
        // The choices are read while the dialog still exists and before the result is tested.
        // After a cancel they are dropped with `options`.
        options.business = dialog.CBBusiness->isChecked();
        options.personal = dialog.CBPersonal->isChecked();
        options.other = dialog.CBOther->isChecked();
        options.phones = dialog.CBPhones->isChecked();
        options.breakLetters = dialog.CBBreak->isChecked();
        options.byLastName = dialog.RBLastName->isChecked();
    }
    if (result == orv::mrOk)
        PrintAddressBook(options);
}

// Prints from the list's own table: switches it to the chosen order, hides the grid, and runs the
// report, which calls ReportSystem1Print through onPrint. The guards run in reverse order, so the
// controls are enabled first and then the former sort and the grid come back.
void TForm_mtaddr::PrintAddressBook(const AddressBookOptions &options)
{
    m_options = options;
    const int before = m_sort;
    wwDBGrid1->hide();
    const auto restore = qScopeGuard([this, before] {
        KeyCombo->setCurrentIndex(before);
        KeyComboChange();
        wwDBGrid1->show();
    });
    KeyCombo->setCurrentIndex(options.byLastName ? 1 : 0);
    // The combo's signal covers a real change of order; this call also covers the case where the
    // order stays the same.
    KeyComboChange();
    m_print = std::make_unique<PrintState>();
    AddrTable->disableControls();
    const auto enable = qScopeGuard([this] { AddrTable->enableControls(); });
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Expects the canvas to be on a new page already. It prints the header and starts the left column,
// but keeps lastLetter, so a letter group that runs on to the next page gets no second heading.
void TForm_mtaddr::MyNewPage(ReportCanvas &report)
{
    PracticePageHeader header;
    header.labels[0] = QStringLiteral("Addresses for");
    header.labels[1] = QStringLiteral("Date Printed");
    header.labels[2] = QStringLiteral("Sorted By");
    header.values[0] = UserTable->active() && !UserTable->isEmpty()
                           ? UserTable->fieldByName(QStringLiteral("UserName"))->asString()
                           : CurrentUserName;
    header.values[1] = TodayText();
    header.values[2] = m_options.byLastName ? QStringLiteral("Last Name") : QStringLiteral("Company Name");
    PrintPracticePageHeader(report, ++m_print->page, QStringLiteral("PB-1/"), header);
    // Set after the header so that the body's line height does not depend on the font the header
    // used.
    report.setFontSize(10);
    m_print->column = 0;
    m_print->y = report.topMargin() + 0.1;
    m_print->fresh = true;
    m_print->pageHasBody = false;
}

void TForm_mtaddr::ReportSystem1Print(ReportCanvas &report)
{
    // Each run starts with new state, so the pages count from 1 and the first contact gets its
    // letter heading.
    m_print = std::make_unique<PrintState>();
    // printContact decides itself where a column or page ends; an automatic break would go past
    // the header and the column bookkeeping.
    report.setAutoPageBreak(false);
    MyNewPage(report);
    for (AddrTable->first(); !AddrTable->eof(); AddrTable->next())
        printContact(report);
}

namespace {
// Thrown and caught inside printContact to give up an attempt from within its nested lambdas.
// Neither type carries data or leaves that function.
struct ContactOverflow {};
struct LetterBreak {};
} // namespace

// Goes from the left column to the right one on the same page, or from the right one to the left
// of a new page. MyNewPage changes the state in place, so references to it stay valid.
void TForm_mtaddr::nextColumn(ReportCanvas &report)
{
    PrintState &st = *m_print;
    if (st.column == 1) {
        report.newPage();
        MyNewPage(report);
    } else {
        st.column = 1;
        st.y = report.topMargin() + 0.1;
        st.fresh = true;
    }
}

// Prints straight to the page and starts over if the contact does not fit. Two passes are the most
// it takes: after a break the second one begins in a fresh column, where an overflow flows on
// instead of throwing, and the letter break cannot come twice.
void TForm_mtaddr::printContact(ReportCanvas &report)
{
    orv::db::Table &t = *AddrTable;
    const auto text = [&t](const QString &field) { return t.fieldByName(field)->asString(); };
    const QString sortName = text(m_options.byLastName ? QStringLiteral("Last Name") : QStringLiteral("Company"));
    // A contact with no real name in the sort column is left out of the book, even if its other
    // name is filled in.
    if (sortName.isEmpty() || sortName == NamePlaceholder())
        return;
    PrintState &st = *m_print;

    // Two equal columns with a gap of 0.25. With a page width of 8.5 and margins of 0.5 each is
    // 3.625 wide; the right one starts at 0.5 + 3.875 = 4.375 and ends at 8.0.
    const double width = (report.pageWidth() - report.leftMargin() - report.rightMargin() - 0.25) / 2;
    const auto colLeft = [&] { return report.leftMargin() + st.column * (width + 0.25); };
    const PrintState saved = st;
    for (;;) {
        const double start = st.y;
        // A copy, because st.fresh turns false with the first line, while lineCheck must know
        // whether this attempt began at the top of a column.
        const bool fresh = st.fresh;
        try {
            // The column's left edge and the values' place in it; a contact longer than a
            // whole column goes on at the top of the next one.
            double left = colLeft();
            double value = left + 0.1 + 1.25;
            // Makes room for one line. In an attempt that began lower down it throws, so that the
            // contact moves as a whole; in one that began at the top it moves on and recomputes
            // the edges, because the column has changed.
            const auto lineCheck = [&] {
                if (st.y + report.fontLineHeight() <= report.bottomLimit())
                    return;
                if (!fresh)
                    throw ContactOverflow{};
                nextColumn(report);
                left = colLeft();
                value = left + 0.1 + 1.25;
            };
            // A line at `dx` from the column's left edge.
            const auto printLine = [&](double dx, const QString &s) {
                lineCheck();
                // st.y is the top of the line and printXY is given the baseline, hence the added
                // ascent.
                report.printXY(left + dx, st.y + report.fontAscent(), s);
                st.y += report.fontLineHeight();
                st.fresh = false;
            };
            const auto pair = [&](const QString &label, const QString &v) {
                if (v.isEmpty())
                    return;
                // Checked before the label is printed, so that label and value land in the same
                // column. The check inside printLine then passes, because the height has not
                // changed.
                lineCheck();
                report.printXY(left + 0.1, st.y + report.fontAscent(), label);
                printLine(value - left, QStringLiteral(": ") + v);
            };
            const auto memo = [&](const QString &label, const QString &field) {
                const QString v = text(field);
                if (v.isEmpty())
                    return;
                // The text starts 1.45 from the column's edge, just past the colon at 1.35, so
                // that much is taken off the wrapping width. A column of 3.625 leaves 2.175.
                const auto lines = report.wrap(v, width - 1.45);
                for (size_t i = 0; i < lines.size(); ++i) {
                    lineCheck();
                    if (i == 0) {
                        report.printXY(left + 0.1, st.y + report.fontAscent(), label);
                        report.printXY(value, st.y + report.fontAscent(), QStringLiteral(":"));
                    }
                    printLine(1.45, lines[i].text);
                }
            };
            const auto cityLine = [&](const QString &label, int n) {
                const QString city = text(QStringLiteral("City %1").arg(n));
                const QString state = text(QStringLiteral("State %1").arg(n));
                const QString zip = text(QStringLiteral("Zip %1").arg(n));
                // Leaves out the separators of missing parts: Austin, TX and 78701 give "Austin,
                // TX 78701", while a city alone gives just "Austin".
                QString line = city;
                if (!state.isEmpty())
                    line += QStringLiteral(", ") + state;
                if (!zip.isEmpty())
                    line += QLatin1Char(' ') + zip;
                if (!city.isEmpty() || !state.isEmpty() || !zip.isEmpty())
                    pair(label, line);
            };

            // The letter heading.
            const QString letter = sortName.left(1).toUpper();
            if (st.lastLetter.isEmpty() || letter.compare(st.lastLetter, Qt::CaseInsensitive) != 0) {
                // Thrown before anything is printed or lastLetter changes, so the next pass still
                // sees a new letter and prints its heading. The first letter causes no break, and
                // neither does a page without a completed contact.
                if (m_options.breakLetters && !st.lastLetter.isEmpty() && st.pageHasBody)
                    throw LetterBreak{};
                // Set before lineCheck, which may throw. The overflow handler puts the old letter
                // back; otherwise the next pass would print the contact without its heading.
                st.lastLetter = letter;
                lineCheck();
                report.setBold(true);
                const double lh = report.fontLineHeight();
                // The grey band goes down before the lines and the two letters, which would be
                // covered if it came later. Since they all share one line, the height is advanced
                // by hand below.
                report.fillRect(left, st.y, left + width, st.y + lh, QColor(0xd0, 0xd0, 0xd0));
                report.drawLine(left, st.y, left + width, st.y);
                report.drawLine(left, st.y + lh, left + width, st.y + lh);
                report.printXY(left + 0.05, st.y + report.fontAscent(), letter);
                report.printRight(letter, left + width - 0.05);
                st.y += lh;
                st.fresh = false;
                report.setBold(false);
                printLine(0, QString());
            }
            report.setBold(true);
            report.setItalic(true);
            printLine(0, m_options.byLastName ? text(QStringLiteral("Last Name")) + QStringLiteral(" , ")
                                                       + text(QStringLiteral("First Name")) + QStringLiteral("  ")
                                                       + text(QStringLiteral("MI"))
                                                 : text(QStringLiteral("Company")));
            report.setBold(false);
            report.setItalic(false);
            // The line above already holds the sort name, so the details begin with the name or
            // names it did not show.
            if (m_options.byLastName) {
                pair(QStringLiteral("Company Name"), text(QStringLiteral("Company")));
            } else {
                pair(QStringLiteral("Last Name"), text(QStringLiteral("Last Name")));
                pair(QStringLiteral("First Name"), text(QStringLiteral("First Name")));
                pair(QStringLiteral("MI"), text(QStringLiteral("MI")));
            }
            if (m_options.business) {
                pair(QStringLiteral("Salute"), text(QStringLiteral("Salute")));
                pair(QStringLiteral("Designations"), text(QStringLiteral("Designations")));
                pair(QStringLiteral("Title"), text(QStringLiteral("Title")));
                // Three kinds to a line; estimator and mortgagee are not listed.
                static const char *const kinds[][2] = {{"Carrier", ": Carrier "}, {"Agent", ": Agent "},
                                                       {"AdjCompany", ": Adj Comp "}, {"Contractor", ": Contractor "},
                                                       {"Adjuster", ": Adjuster "}, {"Other", ": Other "}};
                QStringList shown;
                for (const auto &k : kinds)
                    if (t.fieldByName(QLatin1String(k[0]))->asBoolean())
                        shown << QLatin1String(k[1]);
                // Unlike the pairs, this line is printed even when there is nothing to list, as ":
                // None". Carrier, Agent, Contractor and Other give a first line with three kinds
                // and a second with ": Other ". Six possible kinds never need a third line.
                lineCheck();
                report.printXY(left + 0.1, st.y + report.fontAscent(), QStringLiteral("Categories"));
                printLine(value - left, shown.isEmpty() ? QStringLiteral(": None") : shown.mid(0, 3).join(QString()));
                if (shown.size() > 3)
                    printLine(value - left, shown.mid(3).join(QString()));
                // The number in the address field and the one given to cityLine belong together: 2
                // is the mail address, 1 the physical one and 3 the other one.
                memo(QStringLiteral("Mail Address"), QStringLiteral("Address 2"));
                cityLine(QStringLiteral("Mail City,ST Zip"), 2);
                memo(QStringLiteral("Phys Address"), QStringLiteral("Address 1"));
                cityLine(QStringLiteral("Phys City,ST Zip"), 1);
                memo(QStringLiteral("Other Address"), QStringLiteral("Address 3"));
                cityLine(QStringLiteral("Other City,ST Zip"), 3);
                for (const char *f : {"Branch", "Department"})
                    pair(QLatin1String(f), text(QLatin1String(f)));
                pair(QStringLiteral("EMail"), text(QStringLiteral("Email")));
                pair(QStringLiteral("Website"), text(QStringLiteral("Website")));
                pair(QStringLiteral("Assistant's Name"), text(QStringLiteral("Assistant's Name")));
                pair(QStringLiteral("Manager's Name"), text(QStringLiteral("Manager's Name")));
            }
            if (m_options.personal) {
                memo(QStringLiteral("Home Address"), QStringLiteral("Address 4"));
                cityLine(QStringLiteral("Mail City,ST Zip"), 4);
                pair(QStringLiteral("BirthDate"), text(QStringLiteral("Birthdate")));
                pair(QStringLiteral("Anniversary"), text(QStringLiteral("Anniversary")));
                pair(QStringLiteral("Nick Name"), text(QStringLiteral("Nick Name")));
                pair(QStringLiteral("Spouse's name"), text(QStringLiteral("Spouse's name")));
                memo(QStringLiteral("Children's name"), QStringLiteral("Children's Name"));
            }
            if (m_options.other) {
                // The first text of each pair is the printed label, the second the field name.
                const char *const other[][2] = {{"Commision %", "Commision"}, {"Hourly rate", "Hourly"},
                                                {"Photo Rate", "Photo"},      {"Mileage Rate", "Mileage"},
                                                {"SSN", "Ssn"},               {"Federal TID#", "FTID"},
                                                {"License Number", "License"}, {"NFIP #", "NFIP"}};
                for (const auto &o : other)
                    pair(QLatin1String(o[0]), text(QLatin1String(o[1])));
                for (int i = 1; i <= 5; ++i) {
                    // The labels of these five fields are the user's own captions. Without a user
                    // row the value is still printed, after an empty label.
                    const QString caption = UserTable->active() && !UserTable->isEmpty()
                                                ? UserTable->fieldByName(QStringLiteral("MT User %1").arg(i))->asString()
                                                : QString();
                    pair(caption, text(QStringLiteral("User %1").arg(i)));
                }
            }
            if (m_options.phones) {
                static const char *const phones[] = {"Work 1", "Work 2", "Business Fax", "Pager",    "Cellular",
                                                     "Home",   "Home Fax", "Temp.",      "Temp. Fax"};
                // The labels count from 0 and the fields from 1, so "Phone 3" prints as "Business
                // Fax". The order of the labels must follow the field numbers.
                for (int i = 0; i < 9; ++i) {
                    const QString number = text(QStringLiteral("Phone %1").arg(i + 1));
                    // Tested here because the two spaces added before the extension would keep
                    // pair from ever seeing an empty value. An extension without a number is not
                    // printed.
                    if (!number.isEmpty())
                        pair(QLatin1String(phones[i]), number + QStringLiteral("  ") + text(QStringLiteral("Ext %1").arg(i + 1)));
                }
            }
            // Added without a check for room. If it passes the bottom, the next contact's first
            // lineCheck moves on to the next column.
            st.y += report.fontLineHeight(); // the blank line after the contact
            st.pageHasBody = true;
            return;
        } catch (const LetterBreak &) {
            // Every letter group after the first starts a page.
            report.newPage();
            MyNewPage(report);
        } catch (const ContactOverflow &) {
            // The part already printed is covered and the contact starts again from its
            // heading in the next column, or on a new page.
            report.setBold(false);
            report.setItalic(false);
            // Covers the column from just above the contact's start to the bottom. That start
            // follows the blank line after the previous contact, and the column has not changed
            // yet, so colLeft() still points at the part to cover.
            report.fillRect(colLeft(), start - 0.1, colLeft() + width, report.bottomLimit(), Qt::white);
            st.lastLetter = saved.lastLetter;
            nextColumn(report);
        }
    }
}
