/*
 * Runs the living-expense worksheet of one estimate: its facts, the coverage applied to it and the
 * expense items of each category. The controls edit the current row of the shared EstimateTable
 * through m_estimateSource, while items, categories and coverages are read through tables the form
 * opens itself. A posted item leads to SumItems, which totals the estimate's items into that row,
 * and then to UpdateClaimFigures, which takes off advances and deductible and puts the result in
 * the claim's folder row. That order matters, because the second step reads the difference the
 * first one stored. The constructor releases the applied coverage and FormClose takes it again, so
 * the two must stay paired.
 */
#include "estimatesettings/Ale.h"

#include "appcore/DocumentForms.h"
#include "controls/XxDBDate.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Counters.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::dataui::DataSource;
using orv::db::DataSetState;
using orv::db::Table;

namespace {

constexpr int kMsgAle = 3131;
// Used as the limit when a coverage carries 0 or when none applies, so f.limit holds a usable
// number in both cases.
constexpr double kNoLimit = 99999999.99;
// Counter from which LUCatsNotInList takes the CatID of a new category.
constexpr int kCategorySlot = 13;

// Reads from whatever row EstimateTable stands on, so callers rely on the table being open and
// placed on this estimate. The methods that write through it on a recalculation check m_found
// first.
orv::db::Field *est(const char *name)
{
    return EstimateTable->fieldByName(QLatin1String(name));
}

// Accepts null and answers false for it. A freshly inserted row counts as being edited, so
// postItem posts it as well.
bool editing(const orv::db::DataSet *d)
{
    return d && (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert);
}

} // namespace

// Works from plain numbers and touches no table. With coverage, advances and deductible come off
// first, the result is held at zero, and only then is it cut to the limit. For example, a
// difference of 5000, advances of 500, a deductible of 1000 and a limit of 3000 give a deduction
// of 1500, leave 3500, and end as a total of 3000 with 500 over the limit. Without coverage only
// the advances are subtracted, and neither the zero floor nor the limit acts.
AleClaimFigures ComputeAleClaimFigures(bool applies, double limit, double deductible, double difference,
                                       double payment)
{
    AleClaimFigures f;
    if (applies) {
        // A limit of 0 means unlimited here, not that nothing is payable.
        f.limit = limit == 0 ? kNoLimit : limit;
        f.deductible = deductible;
        f.deduction = payment + deductible;
        double total = difference - f.deduction;
        if (total < 0) {
            total = 0;
        } else if (total > f.limit) {
            // The excess has to be taken before total is overwritten with the limit, or it would
            // come out as 0.
            f.overLimit = total - f.limit;
            total = f.limit;
            f.overLimitCaption = true;
        }
        f.total = total;
    } else {
        f.limit = kNoLimit;
        f.deduction = payment;
        f.total = difference - payment;
    }
    return f;
}

TForm_ALE *TForm_ALE::CreateForEstimate(QWidget *owner, const QString &claimFolder, int estimateId,
                                        const QString &estimateTableName, QTreeWidget *claimTree)
{
    return new TForm_ALE(owner, claimFolder, estimateId, estimateTableName, claimTree);
}

TForm_ALE::TForm_ALE(QWidget *owner, const QString &claimFolder, int estimateId, const QString &estimateTableName,
                     QTreeWidget *claimTree)
    : TOrvaneReportForm(owner), m_claimFolder(claimFolder), m_estimateId(estimateId), m_tree(claimTree)
{
    setObjectName(QStringLiteral("TForm_ALE"));
    setWindowTitle(QStringLiteral("A.L.E.Worksheet"));
    // The tree item is remembered at opening, so that typing a title later renames this document's
    // item even if the tree's selection has moved.
    m_node = m_tree ? m_tree->currentItem() : nullptr;
    // Both sources must exist before build(), which links the controls to m_estimateSource. They
    // have no data set yet, as the tables are opened further down.
    m_estimateSource = new DataSource(this);
    m_itemsSource = new DataSource(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, [this] { orv::Quietly([this] { Timer1Timer(); }); });
    build();

    // 1. and 2. The shared estimate table stays where the claim view pointed it unless it
    // is not this claim's.
    if (EstimateTable->databaseName() != m_claimFolder || !EstimateTable->active()) {
        SafeClose(EstimateTable, kMsgAle);
        EstimateTable->setDatabaseName(m_claimFolder);
        EstimateTable->setTableName(estimateTableName.isEmpty() ? QStringLiteral("Estimate.db") : estimateTableName);
        AbortIfFailed(SafeOpen(EstimateTable, kMsgAle));
    }
    // Separate table objects for this form, so the filters and positions set on them below belong
    // to the worksheet alone.
    m_coverage = std::make_unique<Table>(m_claimFolder, QStringLiteral("Coverage.db"));
    m_cats = std::make_unique<Table>(m_claimFolder, QStringLiteral("ALECATS.DB"));
    m_items = std::make_unique<Table>(m_claimFolder, QStringLiteral("AleItems.db"));
    AbortIfFailed(SafeOpen(m_coverage.get(), kMsgAle));
    AbortIfFailed(SafeOpen(m_cats.get(), kMsgAle));
    AbortIfFailed(SafeOpen(m_items.get(), kMsgAle));

    // 3. Without its row the worksheet would show and overwrite whatever estimate is
    // current, so it stays read-only and writes nothing.
    m_found = (est("UniqueTransaction")->asInteger() == m_estimateId && !EstimateTable->eof())
              || EstimateTable->findKey({m_estimateId});
    if (!m_found) {
        orv::Messages().messageDlg(QStringLiteral("Can not find ALE %1").arg(m_estimateId), orv::MsgDlgType::Error,
                                   orv::mbOK);
        setBReadOnly(true);
    } else {
        // The folder row is put into edit now because UpdateClaimFigures stores the claim total
        // only while that table is being edited.
        if (FolderTable && FolderTable->active() && !FolderTable->eof())
            AbortIfFailed(SafeEdit(FolderTable, kMsgAle));
        AbortIfFailed(SafeEdit(EstimateTable, kMsgAle));
        // Attached only when the row was found; otherwise the linked boxes have no record to show
        // or change.
        m_estimateSource->setDataSet(EstimateTable);
        // 4. The applied coverage is released while the worksheet is open, so that its own
        // choice lists it.
        if (est("ApplyCoverage")->asBoolean()
            && !MarkCoverageInUse(m_coverage.get(), est("Coverage")->asInteger(), false, kMsgAle))
            est("ApplyCoverage")->setAsBoolean(false);
    }
    // 5.
    m_coverage->setFilterRecord(
        [](orv::db::DataSet &row) { return !row.fieldByName(QStringLiteral("InUse"))->asBoolean(); });
    m_coverage->setFiltered(true);
    m_coverage->first();
    // Tested after the filter is on and after this estimate's own coverage was released, so the
    // box is usable only while at least one coverage is not in use.
    DBCheckBox1->setEnabled(m_found && !m_coverage->isEmpty());
    m_coverageLink = new orv::dataui::LookupComboLink(wwCoverageLookup, m_estimateSource, QStringLiteral("Coverage"));
    m_coverageLink->setLookup(m_coverage.get(), QStringLiteral("UniqueTransaction"), QStringLiteral("Description;Title"));
    // The activated signal comes only from a choice by the user, not from the code setting the
    // index. The choice is written to the field at once, and the recordChanged handler below
    // recalculates from there.
    connect(wwCoverageLookup, &QComboBox::activated, this,
            [this] { orv::Quietly([this] { m_coverageLink->fieldLink()->updateRecord(); }); });
    const bool applied = m_found && est("ApplyCoverage")->asBoolean();
    wwCoverageLookup->setEnabled(applied);
    PaintEntryBox(wwCoverageLookup, applied);

    // 6.
    m_items->onNewRecord = [this](orv::db::DataSet &items) { TblAleItemsNewRecord(items); };
    // Any post of an item refreshes the totals through this hook, whichever path caused it.
    m_items->afterPost = [this](orv::db::DataSet &) { TblAleItemsAfterPost(); };
    m_cats->first();
    fillCategories();
    // The filter needs the current category, so it follows fillCategories, and it is in place
    // before the grid is given the table.
    filterItems();
    m_itemsSource->setDataSet(m_items.get());
    wwDBGrid1->setDataSource(m_itemsSource);
    wwDBGrid1->setReadOnly(!m_found);
    connect(m_itemsSource, &DataSource::recordChanged, this, [this](orv::db::Field *) { wwDBGrid1FieldChanged(); });
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { orv::Quietly([this] { wwDBGrid1CellChanged(); }); });
    // Reacts to the field rather than to the control. A null field names no single change and is
    // skipped. The sums that SumItems stores in the same row match neither name, so they do not
    // start another recalculation here.
    connect(m_estimateSource, &DataSource::recordChanged, this, [this](orv::db::Field *field) {
        if (m_creating || !field)
            return;
        orv::Quietly([this, field] {
            if (field->fieldName().compare(QLatin1String("ApplyCoverage"), Qt::CaseInsensitive) == 0)
                DBCheckBox1Click();
            else if (field->fieldName().compare(QLatin1String("Coverage"), Qt::CaseInsensitive) == 0)
                wwCoverageLookupChange();
        });
    });

    // 7.
    setProperty("helpContext", GetHelpTopic(QStringLiteral("ALE Overview")));
    EDate->SetHelpContext(GetHelpTopic(QStringLiteral("Calendar")));
    // Must be cleared before the calls below, since UpdateClaimFigures returns at once while it is
    // set.
    m_creating = false;
    SumItems();
    UpdateClaimFigures();
}

TForm_ALE::~TForm_ALE()
{
    // Covers a form destroyed without CloseDocument. Failures are swallowed because an exception
    // leaving a destructor would end the program.
    if (!m_closed)
        orv::IgnoringFailures([this] { FormClose(); });
    // The sources go while their controls can still be shown blank.
    delete m_estimateSource;
    delete m_itemsSource;
}

// Creates the controls and links them to their fields. It runs before any table of the form is
// open, so nothing in it may read a record.
void TForm_ALE::build()
{
    auto *page = new QVBoxLayout(this);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto lineEdit = [&](const char *name, const char *field) {
        auto *e = new QLineEdit(this);
        named(e, name);
        orv::dataui::linkLineEdit(e, m_estimateSource, QLatin1String(field));
        return e;
    };
    auto choice = [&](const char *name, const char *field, QStringList texts) {
        auto *c = new QComboBox(this);
        named(c, name);
        c->addItems(texts);
        orv::dataui::linkComboBox(c, m_estimateSource, QLatin1String(field));
        return c;
    };
    auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        named(l, name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    auto *head = new QGridLayout;
    DBEdit1 = lineEdit("DBEdit1", "Description");
    connect(DBEdit1, &QLineEdit::textEdited, this, &TForm_ALE::DBEdit1Change);
    EDate = new orv::controls::TXXDateDBEdit(this);
    named(EDate, "EDate");
    EDate->SetDataSource(m_estimateSource);
    EDate->SetDataField(QStringLiteral("DateOfEstimate"));
    DBMemo1 = new QPlainTextEdit(this);
    named(DBMemo1, "DBMemo1");
    DBMemo1->setMaximumHeight(60);
    orv::dataui::linkMemo(DBMemo1, m_estimateSource, QStringLiteral("Notes"));
    head->addWidget(new QLabel(QStringLiteral("Title:"), this), 0, 0);
    head->addWidget(DBEdit1, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Date of Estimate:"), this), 0, 2);
    head->addWidget(EDate, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Notes:"), this), 1, 0);
    head->addWidget(DBMemo1, 1, 1, 1, 3);
    page->addLayout(head);

    auto *facts = new QGroupBox(this);
    named(facts, "GBFacts");
    auto *f = new QGridLayout(facts);
    eresidents = lineEdit("eresidents", "Residents");
    eincome = lineEdit("eincome", "InsuredIncome");
    erepairs = lineEdit("erepairs", "CostOfRepairs");
    etimetorepair = lineEdit("etimetorepair", "TimeToRepair");
    cbtimeagreed = choice("cbtimeagreed", "TimeAgreedWith", {QStringLiteral("Contractor"), QStringLiteral("Insured")});
    emonthlyfrv = lineEdit("emonthlyfrv", "MonthlyFRV");
    cbfrvbasis = choice("cbfrvbasis", "FRVBasis", {QStringLiteral("Furnished"), QStringLiteral("Unfurnished")});
    cbfrvsource = choice("cbfrvsource", "FRVSource", {QStringLiteral("Real Estate Agent"), QStringLiteral("Classifieds")});
    epayment = lineEdit("epayment", "Payment");
    // The link object is a child of its edit box; its exited signal is what makes a changed
    // advance reach the claim figures.
    if (auto *link = epayment->findChild<orv::dataui::FieldLink *>())
        connect(link, &orv::dataui::FieldLink::exited, this, [this] { orv::Quietly([this] { epaymentExit(); }); });
    const std::pair<const char *, QWidget *> rows[] = {
        {"Members Of Household:", eresidents}, {"Insured Annual Income:", eincome},
        {"Est. Cost Of Repairs:", erepairs},   {"Estimated Repair Time:", etimetorepair},
        {"Time Agreed With:", cbtimeagreed},   {"Monthly F.R.V:", emonthlyfrv},
        {"Basis of F.R.V.:", cbfrvbasis},      {"Source of F.R.V.:", cbfrvsource},
        {"Paid Advances:", epayment},
    };
    int r = 0;
    // Every box shows a whole amount however the columns share the width.
    const int amountWidth = eresidents->fontMetrics().horizontalAdvance(QStringLiteral("$9,999,999.99")) + 12;
    for (const auto &[caption, w] : rows) {
        if (qobject_cast<QLineEdit *>(w))
            w->setMinimumWidth(amountWidth);
        // Three caption and box pairs share a grid row: the fifth entry, r = 4, lands in row 1
        // with its caption in column 2 and its box in column 3.
        f->addWidget(new QLabel(QLatin1String(caption), facts), r / 3, (r % 3) * 2);
        f->addWidget(w, r / 3, (r % 3) * 2 + 1);
        ++r;
    }
    page->addWidget(facts);

    auto *coverage = new QHBoxLayout;
    DBCheckBox1 = new QCheckBox(QStringLiteral("Apply Coverage"), this);
    named(DBCheckBox1, "DBCheckBox1");
    orv::dataui::FieldLink *applyLink =
        orv::dataui::linkCheckBox(DBCheckBox1, m_estimateSource, QStringLiteral("ApplyCoverage"));
    // The box takes effect at once, not only when the focus leaves it.
    connect(DBCheckBox1, &QCheckBox::clicked, this, [applyLink] { orv::Quietly([applyLink] { applyLink->updateRecord(); }); });
    wwCoverageLookup = new QComboBox(this);
    named(wwCoverageLookup, "wwCoverageLookup");
    coverage->addWidget(DBCheckBox1);
    coverage->addWidget(wwCoverageLookup, 1);
    page->addLayout(coverage);

    auto *cats = new QHBoxLayout;
    LUCats = new QComboBox(this);
    named(LUCats, "LUCats");
    // Typing is allowed, but the box does not add the text by itself. LUCatsNotInList stores a new
    // name in the table and reloads the list, so each entry keeps a CatID as its data.
    LUCats->setEditable(true);
    LUCats->setInsertPolicy(QComboBox::NoInsert);
    connect(LUCats, &QComboBox::activated, this, [this](int i) { orv::Quietly([this, i] { LUCatsChange(i); }); });
    connect(LUCats->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { orv::Quietly([this] { LUCatsNotInList(LUCats->currentText()); }); });
    cats->addWidget(new QLabel(QStringLiteral("Category:"), this));
    cats->addWidget(LUCats, 1);
    page->addLayout(cats);

    wwDBGrid1 = new orv::dataui::DataGrid(this);
    named(wwDBGrid1, "wwDBGrid1");
    wwDBGrid1->setTitleClickSorts(false);
    wwDBGrid1->setColumns({orv::dataui::makeColumn(QStringLiteral("Title"), QStringLiteral("Living Expense Item"), 44),
                           orv::dataui::makeColumn(QStringLiteral("Normal"), QStringLiteral("Normal"), 10),
                           orv::dataui::makeColumn(QStringLiteral("Actual"), QStringLiteral("Actual"), 10)});
    // Lets eventFilter see the grid losing the focus and the Ctrl+Tab keys.
    wwDBGrid1->installEventFilter(this);
    page->addWidget(wwDBGrid1, 1);

    auto *totals = new QGridLayout;
    LActual = label("LActual");
    LNormal = label("LNormal");
    LDifference = label("LDifference");
    LEstimate = label("LEstimate");
    LDeduction = label("LDeduction");
    LTotalCaption = new QLabel(QStringLiteral("Total A.L.E.:"), this);
    named(LTotalCaption, "LTotalCaption");
    LTotal = label("LTotal");
    const std::pair<QString, QLabel *> sums[] = {
        {QStringLiteral("Actual:"), LActual},
        {QStringLiteral("Normal:"), LNormal},
        {QStringLiteral("Difference:"), LDifference},
    };
    int c = 0;
    for (const auto &[caption, l] : sums) {
        totals->addWidget(new QLabel(caption, this), 0, c);
        totals->addWidget(l, 0, c + 1);
        c += 2;
    }
    totals->addWidget(new QLabel(QStringLiteral("A.L.E. Estimate:"), this), 1, 0);
    totals->addWidget(LEstimate, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("Less Deductible/Advances:"), this), 1, 2);
    totals->addWidget(LDeduction, 1, 3);
    totals->addWidget(LTotalCaption, 1, 4);
    totals->addWidget(LTotal, 1, 5);
    page->addLayout(totals);
}

// FormClose sets m_closed as its first step, so a repeated call does no second closing. The answer
// is false in either case.
bool TForm_ALE::CloseDocument()
{
    if (!m_closed)
        orv::Quietly([this] { FormClose(); });
    return false;
}

void TForm_ALE::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // Qt can send a show event again, for instance after the window was hidden. Without the flag
    // each one would pull the focus back to the title.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_ALE::FormShow()
{
    DBEdit1->setFocus();
    // Setting the index from code does not raise activated, so LUCatsChange does not run and the
    // item filter stays as the constructor left it.
    const int i = LUCats->findData(currentCategory());
    if (i >= 0)
        LUCats->setCurrentIndex(i);
}

// The category is the row m_cats stands on, not the text in the combo box. With no category it is
// 0, and the items then shown or added carry CatID 0.
int TForm_ALE::currentCategory() const
{
    if (!m_cats || !m_cats->active() || m_cats->isEmpty())
        return 0;
    return m_cats->fieldByName(QStringLiteral("CatID"))->asInteger();
}

// Reloads the list while keeping the table's position, since that position is the current
// category. The bookmark undoes the walk to the end of the table. With an empty table the bookmark
// is not used, and findData gives -1, which leaves nothing selected.
void TForm_ALE::fillCategories()
{
    const QSignalBlocker block(LUCats);
    LUCats->clear();
    const orv::db::Bookmark here = m_cats->bookmark();
    for (m_cats->first(); !m_cats->eof(); m_cats->next())
        LUCats->addItem(m_cats->fieldByName(QStringLiteral("Category"))->asString(),
                        m_cats->fieldByName(QStringLiteral("CatID"))->asInteger());
    if (!m_cats->isEmpty())
        m_cats->gotoBookmark(here);
    LUCats->setCurrentIndex(LUCats->findData(currentCategory()));
}

// Category and estimate are copied into the filter when it is set. Moving m_cats alone therefore
// does not change the grid; this has to be called again after each change of category.
void TForm_ALE::filterItems()
{
    const int cat = currentCategory();
    const int id = m_estimateId;
    m_items->setFilterRecord([cat, id](orv::db::DataSet &row) {
        return row.fieldByName(QStringLiteral("CatID"))->asInteger() == cat
               && row.fieldByName(QStringLiteral("EstID"))->asInteger() == id;
    });
    m_items->setFiltered(true);
    m_items->first();
}

// Does nothing unless a row is being edited or inserted. A post also runs TblAleItemsAfterPost, so
// the totals are refreshed before this returns.
void TForm_ALE::postItem()
{
    if (editing(m_items.get())) {
        AbortIfFailed(SafePost(m_items.get(), kMsgAle));
    }
}

// Totals the items of all categories of this estimate and leaves the estimate row in edit with the
// new sums. For example, actual costs of 1200 and 300 against normal costs of 800 and 0 store
// 1500, 800 and a difference of 700. Without the estimate's row it does nothing, as the sums would
// land in another estimate.
void TForm_ALE::SumItems()
{
    if (!m_found)
        return;
    if (!editing(EstimateTable))
        AbortIfFailed(SafeEdit(EstimateTable, kMsgAle));
    double actual = 0;
    double normal = 0;
    {
        // A second table object is opened on the same file because m_items is filtered to one
        // category, and moving it would also move the grid's row. It reads what is stored, so
        // pending edits have to be posted before they can count.
        Table items(m_claimFolder, QStringLiteral("AleItems.db"));
        SafeCloseScope closeIt(&items);
        AbortIfFailed(SafeOpen(&items, kMsgAle));
        orv::db::Field *estId = items.fieldByName(QStringLiteral("EstID"));
        orv::db::Field *actualField = items.fieldByName(QStringLiteral("Actual"));
        orv::db::Field *normalField = items.fieldByName(QStringLiteral("Normal"));
        for (items.first(); !items.eof(); items.next()) {
            // The file holds the items of other estimates of the claim too.
            if (estId->asInteger() != m_estimateId)
                continue;
            actual += actualField->asFloat();
            normal += normalField->asFloat();
        }
    }
    // The estimate's general amount columns are reused here: RCV carries the actual cost,
    // NonRecoverable the normal cost, and ACV the difference between them.
    est("RCV")->setAsFloat(actual);
    est("NonRecoverable")->setAsFloat(normal);
    est("ACV")->setAsFloat(actual - normal);
    showTotals();
}

// Shows what is stored in the estimate row instead of recalculating, so it belongs after the sums
// are written. Difference and estimate are the same amount until advances and deductible come off
// in UpdateClaimFigures.
void TForm_ALE::showTotals()
{
    LActual->setText(FormatMoneyText(est("RCV")->asFloat()));
    LNormal->setText(FormatMoneyText(est("NonRecoverable")->asFloat()));
    LDifference->setText(FormatMoneyText(est("ACV")->asFloat()));
    LEstimate->setText(FormatMoneyText(est("ACV")->asFloat()));
}

// Needs an up-to-date ACV, so callers that changed items run SumItems first. Nothing is calculated
// while the form is being created or when its estimate was not found.
void TForm_ALE::UpdateClaimFigures()
{
    if (m_creating || !m_found)
        return;
    bool applies = false;
    double limit = 0;
    double deductible = 0;
    GetCurrentCoverageTerms(applies, limit, deductible);
    // Limit and deductible come from the coverage terms, but whether they apply is decided by this
    // estimate's own field.
    applies = est("ApplyCoverage")->asBoolean();
    m_figures = ComputeAleClaimFigures(applies, limit, deductible, est("ACV")->asFloat(), est("Payment")->asFloat());
    LDeduction->setText(FormatMoneyText(m_figures.deduction));
    LTotal->setText(FormatMoneyText(m_figures.total));
    LTotalCaption->setText(m_figures.overLimitCaption ? QStringLiteral("Total A.L.E. (Over Limit):")
                                                      : QStringLiteral("Total A.L.E.:"));
    // Outside edit mode the labels are still updated, but the folder row is left alone.
    if (editing(FolderTable))
        FolderTable->fieldByName(QStringLiteral("ALE_CLAIM"))->setAsFloat(m_figures.total);
}

void TForm_ALE::DBEdit1Change(const QString &text)
{
    // An empty title is not passed on, so the tree keeps the last text while the user clears the
    // box to type a new one.
    if (m_node && !text.isEmpty())
        m_node->setText(0, text);
}

// Called once the field has changed, so it reads the stored value. The coverage choice opens or
// closes with the box, and the deductible and limit enter or leave the total.
void TForm_ALE::DBCheckBox1Click()
{
    const bool on = est("ApplyCoverage")->asBoolean();
    wwCoverageLookup->setEnabled(on);
    PaintEntryBox(wwCoverageLookup, on);
    UpdateClaimFigures();
}

void TForm_ALE::wwCoverageLookupChange()
{
    UpdateClaimFigures();
}

void TForm_ALE::epaymentExit()
{
    UpdateClaimFigures();
}

void TForm_ALE::LUCatsChange(int index)
{
    if (index < 0)
        return;
    // The pending row belongs to the old category and is posted before the filter changes
    // underneath it.
    postItem();
    // If the category is no longer found, the grid keeps its present filter.
    if (m_cats->locate(QStringLiteral("CatID"), {LUCats->itemData(index)}))
        filterItems();
}

// Handles Enter in the category box. A blank name is ignored, a known one is simply selected, and
// any other becomes a new category that is made current.
void TForm_ALE::LUCatsNotInList(const QString &name)
{
    const QString typed = name.trimmed();
    if (typed.isEmpty() || !m_found)
        return;
    // MatchFixedString compares whole names without regard to case, so typing "meals" selects an
    // existing "Meals" instead of adding a second one.
    const int known = LUCats->findText(typed, Qt::MatchFixedString);
    if (known >= 0) {
        LUCats->setCurrentIndex(known);
        // Called directly because setCurrentIndex does not raise activated.
        LUCatsChange(known);
        return;
    }
    postItem();
    AbortIfFailed(SafeAppend(m_cats.get(), kMsgAle));
    m_cats->fieldByName(QStringLiteral("CatID"))->setAsInteger(GetClaimAutoInc(kCategorySlot));
    m_cats->fieldByName(QStringLiteral("Category"))->setAsString(typed);
    SafePostOrAbort(m_cats.get(), kMsgAle);
    // The list is reloaded before the items are filtered, so the combo box and the grid both
    // follow the category the table now stands on.
    fillCategories();
    filterItems();
}

// CatID and EstID must match the filter set by filterItems, or the new row would not belong to the
// list it was added in. Zero amounts let an item with only a title be summed.
void TForm_ALE::TblAleItemsNewRecord(orv::db::DataSet &items)
{
    items.fieldByName(QStringLiteral("CatID"))->setAsInteger(currentCategory());
    items.fieldByName(QStringLiteral("Normal"))->setAsFloat(0);
    items.fieldByName(QStringLiteral("Actual"))->setAsFloat(0);
    items.fieldByName(QStringLiteral("EstID"))->setAsInteger(m_estimateId);
}

void TForm_ALE::TblAleItemsAfterPost()
{
    orv::Quietly([this] {
        // The sums come first, because the claim figures are worked out from the difference they
        // store.
        SumItems();
        UpdateClaimFigures();
    });
}

void TForm_ALE::wwDBGrid1CellChanged()
{
    // A row just inserted and not typed in yet is not posted as an empty item.
    if (m_items->modified())
        postItem();
    SumItems();
    UpdateClaimFigures();
}

// Delays the posting, so that it does not happen inside the change notification itself. A running
// timer is not restarted: the row is posted 250 ms after the first change, even if typing goes on.
void TForm_ALE::wwDBGrid1FieldChanged()
{
    if (!m_creating && !Timer1->isActive())
        Timer1->start();
}

void TForm_ALE::wwDBGrid1Exit()
{
    postItem();
}

void TForm_ALE::Timer1Timer()
{
    // A QTimer repeats until stopped, so this makes each start give a single posting.
    Timer1->stop();
    postItem();
    SumItems();
    UpdateClaimFigures();
}

bool TForm_ALE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1) {
        // When no widget has the focus, focusWidget() is null and the grid counts as left as well,
        // so the row is posted then too.
        if (event->type() == QEvent::FocusOut) {
            // A cell editor taking the focus is no exit from the grid.
            if (!wwDBGrid1->isAncestorOf(QApplication::focusWidget()))
                orv::Quietly([this] { wwDBGrid1Exit(); });
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            // Qt reports Shift+Tab as Key_Backtab, so the direction is read from the key and Shift
            // needs no test.
            if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                // Tab moves between cells, so Ctrl+Tab leaves the grid for the main window's
                // next (or with Shift previous) control.
                QWidget *window = parentWidget() ? parentWidget()->window() : this->window();
                QWidget *next = key->key() == Qt::Key_Backtab ? wwDBGrid1->previousInFocusChain()
                                                              : wwDBGrid1->nextInFocusChain();
                // Walks the focus chain past controls that are disabled, hidden, unable to take
                // the focus, in another window or part of the grid itself. The chain is a ring, so
                // the walk ends at the grid when nothing else qualifies.
                while (next && next != wwDBGrid1 && (!next->isEnabled() || !next->isVisible()
                                                     || next->focusPolicy() == Qt::NoFocus
                                                     || next->window() != window || wwDBGrid1->isAncestorOf(next)))
                    next = key->key() == Qt::Key_Backtab ? next->previousInFocusChain() : next->nextInFocusChain();
                // After a full circle the focus stays where it is. The key is still consumed, so
                // the grid does not treat it as a move between cells.
                if (next && next != wwDBGrid1)
                    next->setFocus(key->key() == Qt::Key_Backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
        }
    }
    return TOrvaneReportForm::eventFilter(watched, event);
}

void TForm_ALE::FormClose()
{
    // Set before any step that can fail, so neither CloseDocument nor the destructor starts the
    // closing again after a failure partway.
    m_closed = true;
    // A late tick would otherwise post and total on tables that are already closed.
    Timer1->stop();
    // With no estimate row nothing is posted and no coverage is marked; the form only closes its
    // own tables.
    if (!m_found) {
        SafeClose(m_items.get(), kMsgAle);
        SafeClose(m_cats.get(), kMsgAle);
        SafeClose(m_coverage.get(), kMsgAle);
        return;
    }
    // 1.
    if (editing(FolderTable))
        AbortIfFailed(SafePost(FolderTable, kMsgAle));
    AbortIfFailed(SafePost(EstimateTable, kMsgAle));
    postItem();
    AbortIfFailed(SafeClose(m_items.get(), kMsgAle));
    AbortIfFailed(SafeClose(m_cats.get(), kMsgAle));
    // 2. The applied coverage is held again, so that no other estimate can choose it.
    if (est("ApplyCoverage")->asBoolean()) {
        // If the coverage cannot be held, the estimate gives it up, so it is not stored as
        // applying a coverage it does not hold. The row was posted above and needs a new edit for
        // that. m_coverage is closed last because this step still uses it.
        if (!MarkCoverageInUse(m_coverage.get(), est("Coverage")->asInteger(), true, kMsgAle)) {
            AbortIfFailed(SafeEdit(EstimateTable, kMsgAle));
            est("ApplyCoverage")->setAsBoolean(false);
            AbortIfFailed(SafePost(EstimateTable, kMsgAle));
        }
    }
    // 3. The shared estimate table stays open for the claim view.
    AbortIfFailed(SafeClose(m_coverage.get(), kMsgAle));
}

// Ties the form's name to its factory, so that a document request is enough to open the worksheet.
// The request's documentId becomes the estimate's UniqueTransaction, and an empty table name falls
// back to Estimate.db in the constructor.
void RegisterAleWorksheet()
{
    RegisterDocumentForm(QStringLiteral("TForm_ALE"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TForm_ALE::CreateForEstimate(r.owner, r.claimDir, r.documentId, r.tableName, r.claimTree);
    });
}
