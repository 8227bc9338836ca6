/*
 * Prints a one-page service invoice for the current claim: heading and parties, claim boxes, item
 * table, totals and an optional comment box. BeginPrint picks the source, either values handed
 * over by SetScreenInvoice or the claim's stored invoice, and loads it into hidden line edits,
 * rates and flags. Print then draws from top to bottom, and EndPrint releases a table that
 * BeginPrint opened. The drawing methods share the canvas position and its current tab cells, so
 * their order matters, and they take widths, shading and the net choice from m_width, m_shade and
 * m_net.
 */
#include "reports/InvoicePrint.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"
#include "reports/ActLogPrint.h"
#include "reports/PrintItemOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using orv::report::BoxAll;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
constexpr int kCellMargin = 3;
const QString kFour = QStringLiteral("    ");

// Switches captions only: the values printed under them are the same in both editions.
bool contractor()
{
    return CurrentEdition() == Edition::Contractor;
}

// A party of the invoice: a phone-book row chosen by its role, or the insured.
struct Party {
    // Fields stay empty when the phone book, the claims table or a matching row is missing; the
    // invoice then still prints, with blanks in their place.
    QString company, first, initial, last, street, city, state, zip, taxId;
    bool person = false; // printed by name rather than company
};

// A phone-book text; one that begins with the blank mark counts as empty.
QString bookText(const orv::db::Table &book, const char *field)
{
    // A missing column gives an empty text here, because findField may return null and that is
    // checked before use.
    const orv::db::Field *f = book.findField(QLatin1String(field));
    const QString text = f ? f->asString() : QString();
    return text.startsWith(QChar(0xA0)) ? QString() : text;
}

// Maps a role as stored in the invoice to the yes/no column that marks its rows in the phone book.
// The match is exact, including case and the spaces around the slash. A null result makes
// bookParty read without a filter.
const char *roleColumn(const QString &role)
{
    if (role == QLatin1String("Adjuster"))
        return "Adjuster";
    if (role == QLatin1String("Adjusting Company"))
        return "AdjCompany";
    if (role == QLatin1String("Contractor"))
        return "Contractor";
    if (role == QLatin1String("Carrier / Client"))
        return "Carrier";
    if (role == QLatin1String("Estimator"))
        return "MT Bool";
    return nullptr;
}

// The phone-book row of a role (the first of several; any row for an unknown role).
Party bookParty(const QString &claimDir, const QString &role)
{
    Party p;
    // Set before the early returns, so even a party without a row keeps the right kind of name.
    p.person = role == QLatin1String("Adjuster") || role == QLatin1String("Estimator");
    if (!orv::db::tableExists(claimDir, QStringLiteral("LocalPB.db")))
        return p;
    orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
    AbortIfFailed(SafeOpen(&book, kMsgId));
    // Declared after the table, so it is destroyed first and closes the table while it still
    // exists, on the early return as well.
    SafeCloseScope closing(&book);
    if (const char *column = roleColumn(role)) {
        const QString name = QLatin1String(column);
        // The column name is captured by value because the filter runs later, as first() looks for
        // a matching row.
        book.setFilterRecord([name](orv::db::DataSet &row) { return row.fieldByName(name)->asBoolean(); });
        book.setFiltered(true);
    }
    book.first();
    if (book.eof())
        return p;
    p.company = bookText(book, "Company");
    p.first = bookText(book, "First Name");
    p.initial = bookText(book, "MI").toUpper();
    p.last = bookText(book, "Last Name");
    // The printed address comes from the book's columns ending in 2, and all four parts must stay
    // in that same set.
    p.street = bookText(book, "Address 2");
    p.city = bookText(book, "City 2");
    p.state = bookText(book, "State 2");
    p.zip = bookText(book, "Zip 2");
    p.taxId = bookText(book, "FTID");
    return p;
}

// The insured from the claim folder's own claims row.
Party ownerParty(const QString &claimDir)
{
    // Fills no company and no tax number, so the insured is printed by personal name.
    Party p;
    p.person = true;
    if (!orv::db::tableExists(claimDir, QStringLiteral("Claims.db")))
        return p;
    orv::db::Table claims(claimDir, QStringLiteral("Claims.db"));
    AbortIfFailed(SafeOpen(&claims, kMsgId));
    SafeCloseScope closing(&claims);
    claims.first();
    if (claims.eof())
        return p;
    auto text = [&claims](const char *field) { return claims.fieldByName(QLatin1String(field))->asString(); };
    p.first = text("Primary Ins First Name");
    p.initial = text("Primary Ins Initial");
    p.last = text("Primary Ins Last Name");
    p.street = text("Primary Ins Street");
    p.city = text("Primary Ins City");
    p.state = text("Primary Ins State");
    p.zip = text("Primary Ins Zip");
    return p;
}

QString partyName(const Party &p)
{
    return p.person ? FormatPersonName(p.first, p.initial, p.last, false) : p.company;
}

// Leaves a cell blank instead of printing a zero amount. Only an exact 0 counts; a tiny remainder
// would still be formatted as money.
QString moneyOrEmpty(double value)
{
    return value == 0 ? QString() : FormatMoneyText(value);
}

} // namespace

TForm_InvoicePrint::TForm_InvoicePrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_InvoicePrint"));
    setWindowTitle(QStringLiteral("Invoice"));
    auto *layout = new QVBoxLayout(this);
    AddOptionsTitle(this, layout, QStringLiteral("Options for Invoice Printing"));
    CB1 = new QCheckBox(QStringLiteral("Show Adjuster % on Invoice"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Include Net on print out"));
    CB2 = new QCheckBox(QStringLiteral("Turn off Shading on print out"), this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setToolTip(QStringLiteral("Turn off Shading on print out"));
    layout->addWidget(CB1);
    layout->addWidget(CB2);
    layout->addStretch();

    m_source = new orv::dataui::DataSource(this);
    // The hidden edits hold the invoice's texts for printing. Linked to m_source they follow the
    // stored row; with a screen invoice BeginPrint fills them by hand. Either way the drawing code
    // reads them through shown() and need not know the source.
    auto hidden = [this](const char *name, const char *field) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setVisible(false);
        orv::dataui::linkLineEdit(edit, m_source, QLatin1String(field));
        return edit;
    };
    EHours = hidden("EHours", "Total Hours");
    EPhotos = hidden("EPhotos", "Total Photos");
    EMiles = hidden("EMiles", "Total Miles");
    EPhone = hidden("EPhone", "Total Phone Bill");
    ETolls = hidden("ETolls", "Total Tolls");
    EParking = hidden("EParking", "Total Parking");
    EReports = hidden("EReports", "Total Reports");
    EOther = hidden("EOther", "Total Other");
    // Both edits show the same stored field. They are separate because a screen invoice supplies
    // one text for time and expense and another for the fee schedule, and the totals use the one
    // that fits the billing method.
    EMiscTandE = hidden("EMiscTandE", "Total Misc");
    EMiscSch = hidden("EMiscSch", "Total Misc");
    ESubSch = hidden("ESubSch", "Schedule Sub Total");
    // The two hidden radio buttons carry the billing method from BeginPrint to Print and
    // PrintInvoiceTotals. They share a parent, so Qt keeps them exclusive: checking one unchecks
    // the other.
    RB_TandE = new QRadioButton(QStringLiteral("Time and Expense"), this);
    RB_TandE->setObjectName(QStringLiteral("RB_TandE"));
    RB_TandE->setVisible(false);
    RB_Sch = new QRadioButton(QStringLiteral("Fee Schedule"), this);
    RB_Sch->setObjectName(QStringLiteral("RB_Sch"));
    RB_Sch->setVisible(false);
}

TForm_InvoicePrint::~TForm_InvoicePrint()
{
    // EndPrint can throw when the table fails to close, and an exception leaving a destructor
    // would end the program.
    try {
        EndPrint();
    } catch (const orv::Exception &) {
    }
}

void TForm_InvoicePrint::SaveOptions(orv::db::Field &field)
{
    SaveCheckBoxOptions(field, {CB1, CB2});
}

// The boxes are listed in the same order as in SaveOptions; a box added to one list belongs at the
// same place in the other.
void TForm_InvoicePrint::LoadOptions(orv::db::Field &field)
{
    LoadCheckBoxOptions(field, {CB1, CB2});
}

// Call this before BeginPrint, which tests m_screen to choose the source. The invoice row it
// points to is not owned here and must stay valid until printing is over.
void TForm_InvoicePrint::SetScreenInvoice(const ScreenInvoice &screen)
{
    m_screen = screen;
}

void TForm_InvoicePrint::BeginPrint()
{
    if (m_screen) {
        // The screen's row may hold changes not saved yet: its texts are what is printed.
        m_source->setDataSet(nullptr);
        // The row is only borrowed from the screen. Table_MTInv is not used on this path, so
        // EndPrint has nothing to close.
        m_inv = m_screen->invoice;
        const std::pair<QLineEdit *, const QString *> texts[] = {
            {EHours, &m_screen->hours},     {EPhotos, &m_screen->photos},     {EMiles, &m_screen->miles},
            {EPhone, &m_screen->phone},     {ETolls, &m_screen->tolls},       {EParking, &m_screen->parking},
            {EReports, &m_screen->reports}, {EOther, &m_screen->other},       {EMiscTandE, &m_screen->miscTandE},
            {EMiscSch, &m_screen->miscSch}, {ESubSch, &m_screen->subSch}};
        for (const auto &[edit, text] : texts)
            edit->setText(*text);
        m_hourly = m_screen->hourly;
        m_mileage = m_screen->mileage;
        m_photo = m_screen->photo;
        CB1->setChecked(m_screen->showNet);
        CB2->setChecked(m_screen->noShading);
        // m_net is fixed here, while CB2 is read later, in Print. Changing CB1 between BeginPrint
        // and Print therefore has no effect on the columns.
        m_net = m_screen->showNet;
        RB_TandE->setChecked(m_screen->timeAndExpense);
        RB_Sch->setChecked(!m_screen->timeAndExpense);
        return;
    }
    Table_MTInv = std::make_unique<orv::db::Table>();
    OpenClaimInvoice(*Table_MTInv, GetClaimDir());
    m_inv = Table_MTInv.get();
    m_source->setDataSet(Table_MTInv.get());
    // Rates are rounded to two decimals before any multiplication, so a stored mileage rate of
    // 0.654 is both printed and charged as 0.65.
    auto rate = [this](const char *field) {
        return ParseMoneyRounded(Table_MTInv->fieldByName(QLatin1String(field))->asString(), 2);
    };
    m_hourly = rate("Hourly");
    m_mileage = rate("Mileage");
    m_photo = rate("Photo");
    m_net = CB1->isChecked();
    const bool timeAndExpense = Table_MTInv->fieldByName(QStringLiteral("TandE Boolean"))->asBoolean();
    // Both buttons are set because Qt ignores unchecking the checked button of an exclusive pair.
    // Going from time and expense to fee schedule, the first call does nothing and the second one
    // makes the switch.
    RB_TandE->setChecked(timeAndExpense);
    RB_Sch->setChecked(!timeAndExpense);
}

void TForm_InvoicePrint::EndPrint()
{
    if (m_screen)
        return;
    m_inv = nullptr;
    if (!Table_MTInv)
        return;
    // The edits are detached before the table closes, so none stays linked to a closed or
    // destroyed row. The failure is raised last: by then m_inv is null and the table is gone, and
    // a second EndPrint returns early.
    m_source->setDataSet(nullptr);
    const bool failed = SafeClose(Table_MTInv.get(), kMsgId);
    Table_MTInv.reset();
    AbortIfFailed(failed);
}

// Reads the number back from an edit's text, rounded to two decimals, so that calculations use the
// figure the invoice shows.
double TForm_InvoicePrint::shown(const QLineEdit *edit) const
{
    return ParseMoneyRounded(edit->text(), 2);
}

double TForm_InvoicePrint::invoiceMoney(const char *field) const
{
    return m_inv->fieldByName(QLatin1String(field))->asFloat();
}

// ---------------------------------------------------------------- the page

void TForm_InvoicePrint::Print(ReportCanvas &r)
{
    // m_inv is null until BeginPrint has run and again after EndPrint has closed a stored invoice;
    // there is nothing to draw then.
    if (!m_inv)
        return;
    m_shade = CB2->isChecked() ? 0 : 10;
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    PrintReportFooter(r, QStringLiteral("Invoice"), QStringLiteral("INV-1/") + GetVersionString());
    // Taken after the margins are set, since each table width below is a share of it. On a page
    // 8.5 in wide, two 0.5 in margins leave 7.5 in.
    m_width = r.pageWidth() - r.leftMargin() - r.rightMargin();
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(false);
    r.adjustLine();
    PrintInvoiceHeader(r);
    PrintClaimBoxes(r);
    r.newLine();
    if (RB_TandE->isChecked())
        PrintTimeAndExpenseItems(r);
    else
        PrintFeeScheduleItem(r);
    // The miscellaneous lines follow under either billing method and continue the table begun by
    // the title line. PrintInvoiceTotals then closes that table at the foot of the page.
    PrintMiscItems(r);
    PrintInvoiceTotals(r);
    if (m_inv->fieldByName(QStringLiteral("Include in Notes"))->asBoolean())
        PrintInvoiceComment(r);
}

void TForm_InvoicePrint::PrintInvoiceHeader(ReportCanvas &r)
{
    const double right = r.pageWidth() - r.rightMargin();
    r.setFontSize(16);
    r.home();
    r.newLine();
    r.printRight(QStringLiteral("SERVICE INVOICE"), right);
    r.setFontSize(10);
    r.adjustLine();

    // Defines the two cells, 1.0 and 1.5 in wide, that end at the right margin. They are set once
    // framed and shaded for the captions and once plain for the values, with equal positions so
    // that the values sit under their captions.
    auto dateCells = [&r, right, this](bool framed) {
        r.clearTabs();
        r.setTab(right - 2.5, Justify::Center, 1.0, kCellMargin, framed ? BoxAll : BoxNone, framed ? m_shade : 0);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.5, kCellMargin, framed ? BoxAll : BoxNone,
                 framed ? m_shade : 0);
    };
    dateCells(true);
    for (int i = 0; i < 4; ++i)
        r.newLine();
    r.printTab(QStringLiteral("DATE"));
    r.printTab(contractor() ? QStringLiteral("TOLK OFFICE") : QStringLiteral("OUR FILE NUMBER"));
    dateCells(false);
    r.newLine();
    r.printTab(ClaimFieldText("DInvoiced"));
    r.printTab(ClaimFieldText("ClaimNumber"));

    auto partyCells = [&r, right, this](bool framed) {
        r.clearTabs();
        r.setTab(r.leftMargin(), Justify::Left, 3.0, kCellMargin, framed ? BoxAll : BoxNone, framed ? m_shade : 0);
        r.setTab(right - 3.0, Justify::Left, 3.0, kCellMargin, framed ? BoxAll : BoxNone, framed ? m_shade : 0);
    };
    partyCells(true);
    for (int i = 0; i < 3; ++i)
        r.newLine();
    // The column of each party.
    const int fromTab = ToAddrRight ? 0 : 1;
    // The sender is in the left column (0) when ToAddrRight is set and in the right one (1)
    // otherwise; the recipient gets the other. Captions, names, addresses and the tax number must
    // all follow this choice.
    const int toTab = 1 - fromTab;
    r.printTab(ToAddrRight ? QStringLiteral("FROM:") : QStringLiteral("TO:"));
    r.printTab(ToAddrRight ? QStringLiteral("TO:") : QStringLiteral("FROM:"));
    partyCells(false);

    const QString claimDir = GetClaimDir();
    const QString fromRole = m_inv->fieldByName(QStringLiteral("From"))->asString();
    const QString toRole = m_inv->fieldByName(QStringLiteral("To"))->asString();
    const Party from = bookParty(claimDir, fromRole);
    Party to;
    if (toRole == QLatin1String("Owner")) {
        to = ownerParty(claimDir);
    } else {
        to = bookParty(claimDir, toRole);
        // The "To" side prints a person by name only when the role is a person's.
        to.person = toRole == QLatin1String("Adjuster") || toRole == QLatin1String("Estimator");
    }
    r.newLine();
    r.printTab(partyName(ToAddrRight ? from : to));
    r.printTab(partyName(ToAddrRight ? to : from));

    r.newLine();
    // The saved position is the top of both addresses: the first is printed, the position is
    // restored, and the second is printed beside it.
    r.pushPos();
    // Prints the street inside the cell's inner edges and then the city line in the same column.
    // It returns the height reached, which depends on whether the street took one line or two.
    auto address = [&r](const orv::report::TabStop &cell, const Party &p, int tab) {
        orv::report::MemoBuffer street(p.street);
        street.setPrintStart(cell.innerLeft());
        street.setPrintEnd(cell.innerRight());
        // One line of the street, or its first two.
        r.printMemo(street, r.memoLines(street) < 2 ? 1 : 2);
        r.setCurrentTab(tab);
        r.printTab(FormatCityStateZip(p.city, p.state, p.zip));
        return r.yPos();
    };
    const double fromEnd = address(r.tabStop(fromTab), from, fromTab);
    r.popPos();
    const double toEnd = address(r.tabStop(toTab), to, toTab);
    // The position is now at the end of the recipient's address. If the sender's street took two
    // lines and the recipient's one, the sender ends lower, and moving down keeps the next line
    // from printing over it.
    if (fromEnd > toEnd)
        r.setYPos(fromEnd);

    r.newLine();
    // The number belongs to the sender, so it goes in the sender's column, wherever that is.
    if (!from.taxId.isEmpty()) {
        r.setCurrentTab(fromTab);
        r.printTab(QStringLiteral("Fed. Tax ID : ") + from.taxId);
    }
}

void TForm_InvoicePrint::PrintClaimBoxes(ReportCanvas &r)
{
    const double u = m_width;
    // Three equal cells across the full width. Captions get the shade and values none, so the
    // cells are defined again before each line.
    auto cells = [&r, u](int shade) {
        r.clearTabs();
        for (int i = 0; i < 3; ++i)
            r.setTab(i == 0 ? r.leftMargin() : ReportCanvas::kAfterPrevious, Justify::Left, u / 3, kCellMargin, BoxAll,
                     shade);
    };
    const QString adjuster = [] {
        const Party p = bookParty(GetClaimDir(), QStringLiteral("Adjuster"));
        return FormatPersonName(p.first, p.initial, p.last, true);
    }();
    const double amount = invoiceMoney("Claim Amount");
    const bool c = contractor();
    // Indexed by box row, then captions (0) or values (1), then column. A caption and its value
    // share row and column and must be moved together.
    const QString rows[3][2][3] = {
        {{c ? "CLIENT NAME" : "INSURED", c ? "FILE NUMBER" : "POLICY NUMBER", c ? "CASE NUMBER" : "CLAIM NUMBER"},
         {GetClaimPartyName(1, true), ClaimFieldText("PolicyNumber"), ClaimFieldText("UsersClaimName")}},
        {{c ? "BANKRUPTCY" : "TYPE OF LOSS", c ? "VERIFICATION DATE" : "DATE OF LOSS", c ? "TECHNICIAN" : "ADJUSTER"},
         {ClaimFieldText("TypeOfLoss"), ClaimFieldText("DateOfLoss"), adjuster}},
        {{c ? "DATE RECEIVED" : "DATE RECEIVED", c ? "OFFICE USE ONLY" : "DATE CLOSED",
          c ? "TOTAL ASSETS" : "CLAIM AMOUNT"},
         {ClaimFieldText("DReceived"), ClaimFieldText("DClosed"), moneyOrEmpty(amount)}},
    };
    for (int row = 0; row < 3; ++row) {
        r.newLine();
        if (row == 0)
            r.newLine();
        cells(m_shade);
        for (const QString &label : rows[row][0])
            r.printTab(label);
        r.newLine();
        cells(0);
        for (const QString &value : rows[row][1])
            r.printTab(value);
    }
}

// ---------------------------------------------------------------- the items

void TForm_InvoicePrint::itemCells(ReportCanvas &r, bool filler)
{
    // Sets the columns for item lines, or for the empty filler rows that stretch the table. Each
    // variant adds up to m_width, so the outer borders meet the title and total rows. With net and
    // a width of 7.5 in, an item line has 1.375 + 3.75 + 0.2 + 1.0875 + 1.0875 = 7.5; the filler
    // joins the second and third into one cell of 3.95.
    const double u = m_width;
    r.clearTabs();
    if (m_net && filler) {
        r.setTab(r.leftMargin(), Justify::Right, u / 4 - 0.5, kCellMargin, BoxLeft);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, u / 2 + 0.2, kCellMargin, BoxLeft | BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, u / 8 + 0.15, kCellMargin, BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, u / 8 + 0.15, kCellMargin, BoxRight);
    } else if (m_net) {
        const double money = (u / 4 - 0.2) / 2 + 0.25;
        r.setTab(r.leftMargin(), Justify::Right, u / 4 - 0.5, kCellMargin, BoxLeft);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, u / 2, kCellMargin, BoxLeft);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.2, kCellMargin, BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, money, kCellMargin, BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, money, kCellMargin, BoxRight);
    } else {
        r.setTab(r.leftMargin(), Justify::Right, u / 4, kCellMargin, BoxLeft);
        r.setTab(ReportCanvas::kAfterPrevious, filler ? Justify::Center : Justify::Left, u / 2, kCellMargin, BoxLeft);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.2, kCellMargin, BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, u / 4 - 0.4, kCellMargin, BoxNone);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.2, kCellMargin, BoxRight);
    }
}

void TForm_InvoicePrint::PrintSpacerRow(ReportCanvas &r)
{
    // Draws a thin row in the tab cells currently set, so itemCells must run first. The smaller
    // font makes the row low, and restoring the font keeps the following text at its normal size.
    r.pushFont();
    r.setFontSize(4);
    r.newLine();
    r.adjustLine();
    for (int i = 0; i < 10; ++i)
        r.printTab(QString());
    r.popFont();
}

void TForm_InvoicePrint::itemLine(ReportCanvas &r, bool spacer, const QString &label, const QString &description,
                                  const QString &amount, const QString &net)
{
    // Set again for each line, because the title row leaves other cells behind.
    itemCells(r, false);
    if (spacer)
        PrintSpacerRow(r);
    r.newLine();
    r.adjustLine();
    r.printTab(label);
    r.printTab(description);
    // The third cell is a narrow empty strip that carries the border to the right of the
    // description. Skipping it would put the amount in the wrong column.
    r.printTab(QString());
    r.printTab(amount);
    // Without the net column the fifth cell is an empty strip that closes the table's right
    // border.
    r.printTab(m_net ? net : QString());
}

void TForm_InvoicePrint::titleLine(ReportCanvas &r)
{
    // The title cells share their outer edges with itemCells. Without net, the amount title is u/4
    // - 0.2 wide, which covers the amount cell of u/4 - 0.4 and the 0.2 strip beside it.
    const double u = m_width;
    r.clearTabs();
    if (m_net) {
        const double money = (u / 4 - 0.2) / 2 + 0.25;
        r.setTab(r.leftMargin(), Justify::Center, u / 4 - 0.5, kCellMargin, BoxAll, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, u / 2, kCellMargin, BoxLeft | BoxTop | BoxBottom, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.2, kCellMargin, BoxRight | BoxTop | BoxBottom, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, money, kCellMargin, BoxAll, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, money, kCellMargin, BoxAll, m_shade);
    } else {
        r.setTab(r.leftMargin(), Justify::Center, u / 4, kCellMargin, BoxAll, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, u / 2, kCellMargin, BoxLeft | BoxTop | BoxBottom, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.2, kCellMargin, BoxRight | BoxTop | BoxBottom, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, u / 4 - 0.2, kCellMargin, BoxAll, m_shade);
    }
    r.newLine();
    r.printTab(QStringLiteral("ITEM"));
    r.printTab(QStringLiteral("DESCRIPTION"));
    r.printTab(QString());
    if (m_net) {
        r.printTab(QStringLiteral("GROSS"));
        r.printTab(QStringLiteral("NET"));
    } else {
        r.printTab(QStringLiteral("AMOUNT"));
    }
}

void TForm_InvoicePrint::PrintTimeAndExpenseItems(ReportCanvas &r)
{
    titleLine(r);
    const double commission = invoiceMoney("Commision");
    const double expense = invoiceMoney("Expense");
    bool first = true;
    // Net is the adjuster's share in percent: an amount of 337.50 at 60 gives 202.50. The first
    // line has no spacer above it, as it follows the title row directly.
    auto line = [&](const char *label, const QString &description, double amount, double percent) {
        itemLine(r, !first, QLatin1String(label) + kFour, description, FormatMoneyText(amount),
                 FormatMoneyText(percent * amount / 100));
        first = false;
    };
    struct Priced {
        const char *label, *total, *unit;
        const QLineEdit *edit;
        double rate;
        bool commission;
    };
    const Priced priced[] = {
        {"Services:", "Total Hours", " Hours @ ", EHours, m_hourly, true},
        {"Photographs:", "Total Photos", " Photos @ ", EPhotos, m_photo, false},
        {"Miles:", "Total Miles", " Miles @ ", EMiles, m_mileage, false},
    };
    for (const Priced &p : priced) {
        // The stored total decides whether the line appears, while the quantity printed and
        // multiplied comes from the edit.
        if (invoiceMoney(p.total) == 0)
            continue;
        // Quantity times rate, rounded to cents: 7.5 hours at 45.00 give 337.50. Hours earn the
        // commission percentage; photos and miles earn the expense percentage.
        const double amount = RoundPlaces(shown(p.edit) * p.rate, 2);
        line(p.label, p.edit->text() + QLatin1String(p.unit) + FormatMoneyText(p.rate), amount,
             p.commission ? commission : expense);
    }
    const std::pair<const char *, const char *> charges[] = {{"Official Reports:", "Total Reports"},
                                                             {"Tolls:", "Total Tolls"},
                                                             {"Phone:", "Total Phone Bill"},
                                                             {"Parking:", "Total Parking"},
                                                             {"Other:", "Total Other"}};
    for (const auto &[label, total] : charges) {
        const double amount = invoiceMoney(total);
        if (amount != 0)
            line(label, QString(), amount, expense);
    }
}

void TForm_InvoicePrint::PrintFeeScheduleItem(ReportCanvas &r)
{
    // The title row is printed even when the subtotal is zero, so the miscellaneous lines and the
    // filler still have a table head.
    titleLine(r);
    const double subtotal = invoiceMoney("Schedule Sub Total");
    if (subtotal == 0)
        return;
    const QString name = m_inv->fieldByName(QStringLiteral("Schedule Name"))->asString();
    itemLine(r, false, QStringLiteral("Services:") + kFour,
             name.isEmpty() ? QString() : QStringLiteral("Fee Based on ") + name, FormatMoneyText(subtotal),
             FormatMoneyText(invoiceMoney("Commision") * subtotal / 100));
}

void TForm_InvoicePrint::PrintMiscItems(ReportCanvas &r)
{
    const double expense = invoiceMoney("Expense");
    for (int n = 1; n <= 5; ++n) {
        const QString description = m_inv->fieldByName(QStringLiteral("Misc Desc%1").arg(n))->asString();
        // The temporary Latin-1 text lives until the end of this statement, which is long enough
        // for the call; the pointer must not be kept.
        const double amount = invoiceMoney(QStringLiteral("Misc%1").arg(n).toLatin1().constData());
        // A line needs a description or an amount. A description alone is printed with blank money
        // cells, and an amount alone with a blank description.
        if (description.isEmpty() && amount == 0)
            continue;
        itemLine(r, true, QStringLiteral("Misc:") + kFour, description, moneyOrEmpty(amount),
                 moneyOrEmpty(expense * amount / 100));
    }
}

void TForm_InvoicePrint::PrintInvoiceTotals(ReportCanvas &r)
{
    const double u = m_width;
    itemCells(r, true);
    const bool notes = m_inv->fieldByName(QStringLiteral("Include in Notes"))->asBoolean();
    // Keeps room at the foot of the page: 1.8 in when the comment box follows, otherwise 0.3, plus
    // 0.4 for the two percentage lines when net is shown. With a height of 11 in and a bottom
    // margin of 0.5, comment and net together give 11 - 0.5 - 1.8 - 0.4 = 8.3. The notes flag is
    // the one Print tests before drawing the comment box.
    const double limit = r.pageHeight() - r.bottomMargin() - (notes ? 1.8 : 0.3) - (m_net ? 0.4 : 0);
    // Empty bordered rows carry the column lines down to the limit. At least one is drawn even if
    // the items already reach past it, and the loop ends on the first row below the limit.
    do {
        r.newLine();
        r.drawTabCells();
    } while (r.yPos() <= limit);

    const double commission = invoiceMoney("Commision");
    const double expense = invoiceMoney("Expense");
    if (m_net) {
        // Percentages are printed from the field's own text, without money formatting, and a zero
        // percentage leaves the description blank.
        itemLine(r, false, QStringLiteral("Commission:") + kFour,
                 commission != 0 ? m_inv->fieldByName(QStringLiteral("Commision"))->asString() + QStringLiteral("%")
                                 : QString(),
                 QString(), QString());
        itemLine(r, false, QStringLiteral("Expense:") + kFour,
                 expense != 0 ? m_inv->fieldByName(QStringLiteral("Expense"))->asString() + QStringLiteral("%")
                              : QString(),
                 QString(), QString());
    }

    r.clearTabs();
    // The columns repeat the widths of itemCells, so the total row closes the table with its
    // borders in line.
    const double item = m_net ? u / 4 - 0.5 : u / 4;
    r.setTab(r.leftMargin(), Justify::Center, item, kCellMargin, BoxAll, m_shade);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, u / 2, kCellMargin, BoxLeft | BoxTop | BoxBottom, m_shade);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.2, kCellMargin, BoxRight | BoxTop | BoxBottom, m_shade);
    if (m_net) {
        const double money = (u / 4 - 0.2) / 2 + 0.25;
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, money, kCellMargin, BoxAll, m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, money, kCellMargin, BoxAll, m_shade);
    } else {
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, u / 4 - 0.4, kCellMargin, BoxLeft | BoxTop | BoxBottom,
                 m_shade);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.2, kCellMargin, BoxRight | BoxTop | BoxBottom, m_shade);
    }
    r.newLine();
    r.printTab(QString());
    r.printTab(m_net ? QStringLiteral("Total Amount Due / Amount Due Adjuster") : QStringLiteral("Total Amount Due"));
    r.printTab(QString());

    QString gross, net;
    if (RB_TandE->isChecked()) {
        gross = moneyOrEmpty(invoiceMoney("Time and Expense Cost"));
        // Each product is rounded as in PrintTimeAndExpenseItems, so the net starts from the
        // amounts printed above. The gross, by contrast, is read from the invoice. With hours of
        // 500.00 at a commission of 60 and all other charges of 100.00 at an expense share of 50,
        // net is 50 + 300 = 350.00.
        const double hours = RoundPlaces(shown(EHours) * m_hourly, 2);
        const double miles = RoundPlaces(shown(EMiles) * m_mileage, 2);
        const double photos = RoundPlaces(shown(EPhotos) * m_photo, 2);
        net = moneyOrEmpty(expense *
                               (miles + photos + shown(EPhone) + shown(ETolls) + shown(EParking) + shown(EReports) +
                                shown(EOther) + shown(EMiscTandE)) /
                               100 +
                           commission * hours / 100);
    } else {
        gross = moneyOrEmpty(invoiceMoney("Schedule Cost"));
        // Under the fee schedule the miscellaneous total earns the expense percentage and the
        // schedule subtotal the commission.
        net = moneyOrEmpty(expense * shown(EMiscSch) / 100 + commission * shown(ESubSch) / 100);
    }
    r.printTab(gross);
    r.printTab(m_net ? net : QString());
}

void TForm_InvoicePrint::PrintInvoiceComment(ReportCanvas &r)
{
    // The box is placed from the bottom margin, not from the current line, and fits the space
    // PrintInvoiceTotals kept free. With the bottom margin at 10.5 in, it runs from 9.2 to 10.2
    // and its text starts at 9.4.
    const double line = r.pageHeight() - r.bottomMargin();
    const double left = r.leftMargin();
    const double right = r.pageWidth() - r.rightMargin();
    // A clear brush draws the outline without filling the box.
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, line - 1.3, right, line - 0.3);
    r.setLineTop(line - 1.1);
    orv::report::MemoBuffer memo(m_inv->fieldByName(QStringLiteral("Comment"))->asString());
    memo.setPrintStart(left + 0.1);
    memo.setPrintEnd(right - 0.1);
    // Asks for at most five lines, which keeps a long comment from running out of the box.
    r.printMemo(memo, 5);
}
