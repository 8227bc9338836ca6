/*
 * Keeps a claim's three billing lines (services, expenses, retainage), fills them from the invoice
 * figures and marks in red the cells that no longer agree with those figures. Opening the screen
 * fills just the lines never billed, while the import button refills them all; both go through
 * fillLines, which walks the table in line order and rebuilds the totals. A manual edit instead
 * adjusts the running totals through the table's edit, post and cancel handlers, and two flags
 * keep the form's own writes from being counted twice. Changed totals are also written into the
 * claim record. Two small dialogs at the end edit the invoice's rates and miscellaneous expenses
 * through linked boxes.
 */
#include "practice/MTBill.h"

#include "claims/ClaimScreenSupport.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/PracticeGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The grid's columns.
enum Column { cInvoiced, cInvoicedDate, cOwed, cOwedDate, cPaid, cPaidDate, cOutstanding };

// Indexed by billing line, so the order must stay services, expenses, retainage. A preference that
// isn't set gives 0 days.
const char *const kDuePrefs[3] = {"R-Serv-Due", "R-Exp-Due", "R-Ret-Due"};

// A box of a data field with its caption on a grid layout, read-only or not.
QLineEdit *fieldBox(QWidget *owner, QGridLayout *grid, int row, int column, const char *name, const QString &caption,
                    DataSource *source, const QString &field, bool readOnly = false)
{
    // The caption takes the given column and the box the next one, so a second pair on the same
    // row starts two columns further on, as the calls with columns 0 and 2 do.
    auto *box = new QLineEdit(owner);
    box->setObjectName(QLatin1String(name));
    orv::dataui::FieldLink *link = orv::dataui::linkLineEdit(box, source, field);
    if (readOnly)
        link->setReadOnly(true);
    grid->addWidget(new QLabel(caption, owner), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

// Money is compared with a tolerance of 0.005, so rounding noise in a double doesn't count as a
// change: 100.00 and 100.001 are the same amount, 100.00 and 100.01 are not.
bool differs(double a, double b)
{
    return !FloatsEqual(a, b, 0.005);
}

} // namespace

QLineEdit *ShownFieldBox(QWidget *owner, QGridLayout *grid, int row, int column, const char *name, const char *caption,
                         DataSource *source, const char *field)
{
    return fieldBox(owner, grid, row, column, name, QLatin1String(caption), source, QLatin1String(field), true);
}

// ---------------------------------------------------------------- Billing Screen

TForm_MTBill::TForm_MTBill(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTBill"));
    setWindowTitle(QStringLiteral("Billing Screen"));
    const QString claimDir = GetClaimDir();
    CopyEmptyClaimComponent(claimDir, QStringLiteral("mtbill.*"));
    BillTable = std::make_unique<Table>(claimDir, QStringLiteral("MTBill.db"));
    BillTable->addCalculatedField(QStringLiteral("Outstanding"), orv::db::FieldType::Money);
    // Outstanding is worked out from the record and not typed in: with 500 owed and 200 paid it is
    // 300. The totals and the grid's last column both read it.
    BillTable->onCalcFields = [](orv::db::DataSet &d) {
        d.fieldByName(QStringLiteral("Outstanding"))
            ->setAsFloat(d.fieldByName(QStringLiteral("Owed"))->asFloat() - d.fieldByName(QStringLiteral("Paid"))->asFloat());
    };
    AbortIfFailed(SafeOpen(BillTable.get(), kMsgId));
    // The rest of the form finds a line by its position, so the lines have to be in place before
    // the grid and the totals use them.
    EnsureBillingLines(BillTable.get());
    // Read once: the red cells compare the due dates at every paint.
    for (int line = Services; line <= Retainage; ++line)
        m_dueDays[line] = ReadUserPrefInt(QLatin1String(kDuePrefs[line]), 0);
    // The handlers are attached only after the opening and the line setup, so nothing posted there
    // reaches the totals. From here on each edit takes a line out of the totals, and either the
    // post or the cancel puts it back.
    BillTable->afterEdit = [this](orv::db::DataSet &) { lineEdited(); };
    BillTable->afterPost = [this](orv::db::DataSet &) { linePosted(); };
    // A cancelled edit puts back what lineEdited took out. The record holds its old values again
    // by now, so the totals end where they began.
    BillTable->afterCancel = [this](orv::db::DataSet &) {
        if (!m_bulk) {
            addLine(int(value("Index")) != Retainage);
            showTotals();
        }
    };
    DS_Bill = new DataSource(BillTable.get(), this);
    // Made without a data set, so the claim boxes can be linked first. invoiceDate and showTotals
    // both allow for a claim that is absent or closed.
    DS_Claim = new DataSource(this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BB_Done = AddScreenButton(this, top, "BB_Done", QStringLiteral("Done"), QStringLiteral("Exit Billing Screen"));
    BB_Done->setDefault(true);
    BB_Help = AddScreenButton(this, top, "BB_Help", QStringLiteral("Help"),
                              QStringLiteral("Help on Billing Information Screen"));
    top->addStretch();
    layout->addLayout(top);

    auto *claim = new QGridLayout;
    ShownFieldBox(this, claim, 0, 0, "EClaimNumber", "Our File Number", DS_Claim, "ClaimNumber");
    ShownFieldBox(this, claim, 0, 2, "EDateOfLoss", "Date of Loss", DS_Claim, "DateOfLoss");
    ShownFieldBox(this, claim, 1, 0, "ELastName", "Last Name / Business", DS_Claim, "Primary Ins Last Name");
    ShownFieldBox(this, claim, 1, 2, "EFirstName", "First Name", DS_Claim, "Primary Ins First Name");
    ShownFieldBox(this, claim, 2, 0, "EDInvoiced", "Invoice Date", DS_Claim, "DInvoiced");
    ShownFieldBox(this, claim, 2, 2, "EDClosed", "Date Closed", DS_Claim, "DClosed");
    ShownFieldBox(this, claim, 3, 0, "EAdjLastName", "Adjuster Last Name", DS_Claim, "ADJLastname");
    ShownFieldBox(this, claim, 3, 2, "EAdjFirstName", "Adj. First Name", DS_Claim, "ADJFirstName");
    ShownFieldBox(this, claim, 4, 0, "EDPaid", "Date Paid", DS_Claim, "DPaid");
    layout->addLayout(claim);

    auto *lines = new QHBoxLayout;
    auto *captions = new QVBoxLayout;
    captions->addSpacing(24);
    // These captions stand beside the grid in place of a row header, so their order must match the
    // order of the table's lines.
    for (const char *caption : {"Services", "Expenses", "Retainage"})
        captions->addWidget(new QLabel(QLatin1String(caption), this));
    captions->addStretch();
    lines->addLayout(captions);
    wwDBGrid1 = new DataGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setDataSource(DS_Bill);
    wwDBGrid1->setShowIndicator(false);
    wwDBGrid1->setColumns({makeColumn(QStringLiteral("Invoiced"), QStringLiteral("Invoiced"), 10),
                           makeColumn(QStringLiteral("Invoiced Date"), QStringLiteral("Date Inv."), 10),
                           makeColumn(QStringLiteral("Owed"), QStringLiteral("Owed"), 10),
                           makeColumn(QStringLiteral("Owed Date"), QStringLiteral("Date Due"), 10),
                           makeColumn(QStringLiteral("Paid"), QStringLiteral("Paid"), 10),
                           makeColumn(QStringLiteral("Paid Date"), QStringLiteral("Date Paid"), 10),
                           makeColumn(QStringLiteral("Outstanding"), QStringLiteral("Outstanding"), 10)});
    // Called while cells are painted, so the test behind it must stay cheap and must not move the
    // table's current record.
    wwDBGrid1->setCellColorHook([this](const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &) {
        if (CellDiffers(cell.row, cell.column)) {
            text = Qt::white;
            background = Qt::red;
        }
    });
    lines->addWidget(wwDBGrid1, 1);
    layout->addLayout(lines, 1);
    // A child of the viewport and not of the form, because visualRect gives positions in viewport
    // coordinates. It covers the two invoice cells of the retainage line.
    LNotApplicable = new QLabel(QStringLiteral("Not Applicable"), wwDBGrid1->viewport());
    LNotApplicable->setObjectName(QStringLiteral("LNotApplicable"));
    LNotApplicable->setAlignment(Qt::AlignCenter);
    LNotApplicable->setAutoFillBackground(true);

    auto *totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("Totals"), this), 0, 0);
    // The box comes in as a reference to the member pointer, so each call below both creates the
    // widget and sets the member that showTotals fills.
    auto total = [this, totals](QLineEdit *&box, const char *name, const char *caption, int column) {
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        totals->addWidget(new QLabel(QLatin1String(caption), this), 0, column);
        totals->addWidget(box, 1, column);
    };
    total(ETotInvoiced, "ETotInvoiced", "Invoiced", 1);
    total(ETotOwed, "ETotOwed", "Owed", 2);
    total(ETotPaid, "ETotPaid", "Paid", 3);
    total(ETotOutstanding, "ETotOutstanding", "Outstanding", 4);
    layout->addLayout(totals);
    BB_Import = AddScreenButton(this, nullptr, "BB_Import",
                                QStringLiteral("Import Info from Current Claim Invoice"), QString());
    layout->addWidget(BB_Import);

    m_helpTopic = ScreenHelpTopic(QStringLiteral("Billing KVW"));
    setProperty("HelpContext", m_helpTopic);
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });
    connect(BB_Import, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_ImportClick(); }); });
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // Leaving a cell of a line being edited for another column saves the line.
                if (now.row() == before.row() && now.column() != before.column() && IsInEditMode(BillTable.get()))
                    RunGuarded([this] { AbortIfFailed(SafePost(BillTable.get(), kMsgId)); });
                // Deferred so that the current cell isn't moved from inside the signal reporting
                // its move. The correction fires this signal once more, but by then the column is
                // Owed and nothing further happens.
                QTimer::singleShot(1, this, [this] { keepOffRetainageInvoice(); });
            });
    connect(DS_Bill, &DataSource::dataChange, this,
            [this](orv::db::Field *) { QTimer::singleShot(1, this, [this] { keepOffRetainageInvoice(); }); });
    setFixedSize(760, 420);
}

TForm_MTBill::~TForm_MTBill()
{
    // The handlers go before the close, so that a post or cancel during it can't run addLine and
    // showTotals and put the claim into edit while the form is going away.
    BillTable->afterEdit = nullptr;
    BillTable->afterPost = nullptr;
    BillTable->afterCancel = nullptr;
    RunGuarded([this] { AbortIfFailed(SafeClose(BillTable.get(), kMsgId)); });
}

// Reads the table's current record, so the caller must have positioned the table first. For
// another row's values see CellDiffers, which fetches the record itself.
double TForm_MTBill::value(const char *field) const
{
    return BillTable->fieldByName(QLatin1String(field))->asFloat();
}

QDate TForm_MTBill::invoiceDate() const
{
    // Without an open claim the result is a null date, which then goes into the comparisons and
    // the due date calculation.
    orv::db::DataSet *claim = DS_Claim->dataSet();
    return claim && claim->active() ? claim->fieldByName(QStringLiteral("Dinvoiced"))->asDate() : QDate();
}

void TForm_MTBill::showEvent(QShowEvent *event)
{
    // A dialog can get several show events, but the lines are to be filled only at the first;
    // later ones just place the label again.
    if (!m_shownOnce) {
        m_shownOnce = true;
        DisableSystemClose(this);
        RunGuarded([this] { FormShow(); });
    }
    QDialog::showEvent(event);
    placeNotApplicable();
}

void TForm_MTBill::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeNotApplicable();
}

void TForm_MTBill::placeNotApplicable()
{
    auto *model = wwDBGrid1->model();
    // Row numbers start at 0, so a row count equal to Retainage means the retainage row itself
    // isn't there and the label has no cells to cover.
    if (model->rowCount() <= Retainage) {
        LNotApplicable->hide();
        return;
    }
    const QRect first = wwDBGrid1->visualRect(model->index(Retainage, cInvoiced));
    const QRect second = wwDBGrid1->visualRect(model->index(Retainage, cInvoicedDate));
    LNotApplicable->setGeometry(first.united(second));
    LNotApplicable->show();
    LNotApplicable->raise();
}

// Adds (or with sign -1 takes out) the current line's values to the totals.
void TForm_MTBill::addLine(bool withInvoiced, int sign)
{
    // The slots of m_totals are invoiced, owed, paid and outstanding, the same order as the boxes
    // in showTotals. Callers pass false for the retainage line, which has no invoiced amount, so
    // whatever its field holds stays out of the sum.
    if (withInvoiced)
        m_totals[0] += sign * value("Invoiced");
    m_totals[1] += sign * value("Owed");
    m_totals[2] += sign * value("Paid");
    m_totals[3] += sign * value("Outstanding");
}

void TForm_MTBill::showTotals()
{
    QLineEdit *boxes[4] = {ETotInvoiced, ETotOwed, ETotPaid, ETotOutstanding};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(FormatMoneyText(m_totals[i]));
    orv::db::DataSet *claim = DS_Claim->dataSet();
    if (!claim || !claim->active())
        return;
    // The claim is put into edit and left so; nothing here posts it. Billed receives the total
    // owed, not the total invoiced.
    AbortIfFailed(SafeEdit(claim, kMsgId));
    claim->fieldByName(QStringLiteral("Billed"))->setAsFloat(m_totals[1]);
    claim->fieldByName(QStringLiteral("Outstanding"))->setAsFloat(m_totals[3]);
}

// What the invoice implies for a line: its invoiced and its owed amount.
double TForm_MTBill::invoicedFigure(int line) const
{
    // Anything but services gets the expenses figure, so callers must rule out the retainage line
    // first, as fillLine and CellDiffers do.
    return line == Services ? Figures.services : Figures.expenses;
}

double TForm_MTBill::owedFigure(int line) const
{
    return line == Services ? Figures.netServicesDue : line == Expenses ? Figures.expensesDue : Figures.retainage;
}

// Writes the invoice's figures into the current line; the retainage line has only an
// owed amount.
void TForm_MTBill::fillLine(Line line)
{
    // Works on the current record: the caller must have moved to the record that matches the line
    // passed, or the figures land in the wrong one. Paid and Paid Date are left as they are.
    const QDate invoiced = invoiceDate();
    AbortIfFailed(SafeEdit(BillTable.get(), kMsgId));
    auto set = [this](const char *field, double v) { BillTable->fieldByName(QLatin1String(field))->setAsFloat(v); };
    if (line != Retainage) {
        set("Invoiced", invoicedFigure(line));
        BillTable->fieldByName(QStringLiteral("Invoiced Date"))->setAsDate(invoiced);
    }
    set("Owed", owedFigure(line));
    BillTable->fieldByName(QStringLiteral("Owed Date"))->setAsDate(BillingDueDate(invoiced, m_dueDays[line]));
    // This post runs linePosted, which returns at once because fillLines has set m_bulk; the line
    // is counted there by addLine instead.
    SafePostOrAbort(BillTable.get(), kMsgId);
}

void TForm_MTBill::FormShow()
{
    // Lines billed earlier keep their stored amounts when the screen opens, even if the invoice
    // has changed since; the red cells show the difference.
    fillLines(true);
}

void TForm_MTBill::BB_ImportClick()
{
    // In silent mode the question is skipped and the import goes ahead. It overwrites invoiced and
    // owed amounts typed by hand, along with their dates.
    if (!Silent && !AnsweredYes(QStringLiteral("Update Information from current Invoice and current Rates?")))
        return;
    fillLines(false);
}

// Fills the lines from the figures, all of them or only those never filled (the retainage
// line goes with the services line), and counts the totals anew.
void TForm_MTBill::fillLines(bool onlyNeverBilled)
{
    m_bulk = true;
    // The guard clears the flag on an abort too; otherwise later manual edits would no longer
    // reach the totals.
    const auto bulkOff = qScopeGuard([this] { m_bulk = false; });
    std::fill(std::begin(m_totals), std::end(m_totals), 0.0);
    // A pending edit is saved while m_bulk is set, so linePosted doesn't add the line to the
    // totals just zeroed. The walk below then counts it once.
    AbortIfFailed(SafePost(BillTable.get(), kMsgId));
    EnsureBillingLines(BillTable.get());
    BillTable->first();
    // Read before fillLine overwrites the marker, and kept for the retainage line, whose own
    // Invoiced is never filled and so can't tell whether it was billed.
    const bool fillServices = !onlyNeverBilled || value("Invoiced") == kNeverBilled;
    if (fillServices)
        fillLine(Services);
    // Every line is counted whether or not it was just filled, since the totals started from zero.
    addLine(true);
    BillTable->next();
    if (!onlyNeverBilled || value("Invoiced") == kNeverBilled)
        fillLine(Expenses);
    addLine(true);
    BillTable->next();
    if (fillServices)
        fillLine(Retainage);
    addLine(false);
    BillTable->first();
    showTotals();
}

void TForm_MTBill::lineEdited()
{
    // Runs when the edit begins, while the fields still hold the old values. With a paid total of
    // 300 and a line's Paid going from 100 to 150, the total drops to 200 here and linePosted
    // brings it to 350.
    if (m_bulk || m_reposting)
        return;
    addLine(int(value("Index")) != Retainage, -1);
    m_paidBefore = value("Paid");
}

void TForm_MTBill::linePosted()
{
    if (m_bulk || m_reposting)
        return;
    // A payment that changed without a date gets today's; a date the user entered is kept. So Paid
    // going from 0 to 250 with an empty Paid Date is stamped, while a change to Owed alone isn't.
    if (differs(value("Paid"), m_paidBefore) && BillTable->fieldByName(QStringLiteral("Paid Date"))->isNull()) {
        // The date needs a second edit and post from inside the post handler. The flag makes both
        // handlers ignore that round, which would otherwise take the line out and add it again
        // before the count below.
        m_reposting = true;
        const auto done = qScopeGuard([this] { m_reposting = false; });
        AbortIfFailed(SafeEdit(BillTable.get(), kMsgId));
        BillTable->fieldByName(QStringLiteral("Paid Date"))->setAsDate(QDate::currentDate());
        SafePostOrAbort(BillTable.get(), kMsgId);
    }
    addLine(int(value("Index")) != Retainage);
    showTotals();
}

void TForm_MTBill::keepOffRetainageInvoice()
{
    const QModelIndex current = wwDBGrid1->currentIndex();
    // The two invoice cells of the retainage line lie under the "Not Applicable" label, so the
    // cursor is sent on to Owed in the same row.
    if (current.isValid() && current.row() == Retainage && (current.column() == cInvoiced || current.column() == cInvoicedDate))
        wwDBGrid1->setCurrentIndex(wwDBGrid1->model()->index(Retainage, cOwed));
}

bool TForm_MTBill::CellDiffers(int row, int column)
{
    if (row < 0 || row > Retainage || !BillTable->active())
        return false;
    // Fetches the painted row's own record, because value() would give the current line's figures
    // for every row.
    const std::vector<orv::db::Record> records = BillTable->recordsAt(row, 1);
    if (records.empty())
        return false;
    const orv::db::Record &rec = records.front();
    auto number = [&rec, this](const char *field) {
        return rec[BillTable->fieldByName(QLatin1String(field))->index()].toDouble();
    };
    auto date = [&rec, this](const char *field) {
        return rec[BillTable->fieldByName(QLatin1String(field))->index()].toDate();
    };
    // The line comes from the stored Index and not from the row, so the comparison uses the
    // figures that belong to the record. An index outside the three lines is never marked.
    const int line = int(number("Index"));
    if (line < Services || line > Retainage)
        return false;
    const QDate invoiced = invoiceDate();
    switch (column) {
    case cInvoiced:
        return line != Retainage && differs(number("Invoiced"), invoicedFigure(line));
    case cOwed:
        return differs(number("Owed"), owedFigure(line));
    case cInvoicedDate:
        // Two null dates are equal, so an empty date isn't red while the claim has no invoice date
        // either.
        return line != Retainage && date("Invoiced Date") != invoiced;
    case cOwedDate:
        return date("Owed Date") != BillingDueDate(invoiced, m_dueDays[line]);
    // The paid amount, its date and the outstanding amount have no counterpart in the invoice
    // figures and stay in normal colours.
    default:
        return false;
    }
}

// ---------------------------------------------------------------- the two entry dialogs

TForm_MTInvRat::TForm_MTInvRat(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTInvRat"));
    setWindowTitle(QStringLiteral("Adjuster Rates Entry"));
    // Has no data set yet; the boxes show and edit the invoice once one is assigned to this
    // source.
    DS_Invoice = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Adjuster Billing Info"), this));
    auto *grid = new QGridLayout;
    ECommission = fieldBox(this, grid, 0, 0, "ECommission", QStringLiteral("Commission %"), DS_Invoice, QStringLiteral("Commision"));
    EExpense = fieldBox(this, grid, 1, 0, "EExpense", QStringLiteral("Expense %"), DS_Invoice, QStringLiteral("Expense"));
    ERetainage = fieldBox(this, grid, 2, 0, "ERetainage", QStringLiteral("Retainage %"), DS_Invoice, QStringLiteral("Retainage"));
    EPhoto = fieldBox(this, grid, 0, 2, "EPhoto", QStringLiteral("Photo Rate"), DS_Invoice, QStringLiteral("Photo"));
    EMileage = fieldBox(this, grid, 1, 2, "EMileage", QStringLiteral("Mileage"), DS_Invoice, QStringLiteral("Mileage"));
    EHourly = fieldBox(this, grid, 2, 2, "EHourly", QStringLiteral("Hourly Rate"), DS_Invoice, QStringLiteral("Hourly"));
    layout->addLayout(grid);
    BB_Done = AddScreenButton(this, nullptr, "BB_Done", QStringLiteral("Done"), QString());
    layout->addWidget(BB_Done, 0, Qt::AlignRight);
    // Done just closes the dialog. The edits aren't posted here, so saving the invoice record is
    // left to the code that opened it.
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
}

TForm_MTInvExp::TForm_MTInvExp(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTInvExp"));
    setWindowTitle(QStringLiteral("Miscellaneous Expense Entry"));
    DS_Invoice = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Expense Description"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Expense Amount"), this), 0, 1);
    // Names, fields and grid rows count from 1: n = 0 gives EDesc1 and EAmount1 on the fields
    // "Misc Desc1" and "Misc1", in row 1 below the captions.
    for (int n = 0; n < 5; ++n) {
        EDesc[n] = new QLineEdit(this);
        EDesc[n]->setObjectName(QStringLiteral("EDesc%1").arg(n + 1));
        orv::dataui::linkLineEdit(EDesc[n], DS_Invoice, QStringLiteral("Misc Desc%1").arg(n + 1));
        EAmount[n] = new QLineEdit(this);
        EAmount[n]->setObjectName(QStringLiteral("EAmount%1").arg(n + 1));
        orv::dataui::linkLineEdit(EAmount[n], DS_Invoice, QStringLiteral("Misc%1").arg(n + 1));
        grid->addWidget(EDesc[n], n + 1, 0);
        grid->addWidget(EAmount[n], n + 1, 1);
    }
    layout->addLayout(grid);
    BB_Done = AddScreenButton(this, nullptr, "BB_Done", QStringLiteral("Done"), QString());
    layout->addWidget(BB_Done, 0, Qt::AlignRight);
    connect(BB_Done, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
}

void TForm_MTInvExp::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}
