// The toolbox's "Download Claims" page: the search of the warehouse's claims through a
// count query and a search query stored on the server, the grid of the answer, and the
// download of the chosen claims into the local claim database.

#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/WarehouseSearch.h"
#include "exchange/zuk2.h"
#include "foundation/DataRoot.h"
#include "foundation/MessageRoutines.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"
#include "platform/net/KRTFtp.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kMgrFolder = QStringLiteral("C:\\VIRTUAL\\MGR\\");
const QString kKvmFolder = QStringLiteral("C:\\VIRTUAL\\KVM\\");
// The highest count that RunSearchQuery lets through: 5000 matches go ahead, 5001 ask the user to
// narrow the search.
constexpr int kSearchLimit = 5000;

// The fields of a search answer that the page reads.
const char *const kResultFields[] = {"CompanyUID",   "RegionUID",   "OfficeUID",     "DepartmentUID",  "EmployeeUID",
                                     "ClaimUID",     "ClaimNumber", "PolicyNumber",  "Claim_Version",  "Adj_LastName",
                                     "Prim_Ins_LastName", "UsersClaimName", "DateOfLoss"};
// The values are positions in kResultFields, and result rows are filled in that order. A field
// added to or moved in one list needs the same change in the other, or columns would show the
// wrong field.
enum ResultField { rfCompany, rfRegion, rfOffice, rfDepartment, rfEmployee, rfClaim, rfClaimNumber, rfPolicy, rfVersion,
                   rfAdjLast, rfInsuredLast, rfUsersClaimName, rfDateOfLoss, rfCount };

struct GridColumn {
    const char *caption;
    int field;
};
// The order here is the order of the grid's columns. The last entry is hidden by
// buildDownloadPage, so a new visible column belongs before it.
const GridColumn kGridColumns[] = {{"Adj Last Name", rfAdjLast},         {"Claim Number", rfClaimNumber},
                                   {"Insured Last Name", rfInsuredLast}, {"Policy Number", rfPolicy},
                                   {"Users Claim Name", rfUsersClaimName}, {"Date Of Loss", rfDateOfLoss},
                                   {"Server Claim ID", rfClaim}};
constexpr int kGridColumnCount = int(std::size(kGridColumns));

// 226 and 250 are the FTP replies for a completed transfer and a completed file action. The
// callers test this in addition to the transfer's own result.
bool transferDone(int status) { return status == 226 || status == 250; }

// A memory table of the compressed container.
std::unique_ptr<orv::db::MemTable> containerTable()
{
    // The decompression hook is set when the table is made, so it is in place before loadContainer
    // first reads a compressed container.
    auto t = std::make_unique<orv::db::MemTable>();
    t->onDecompressLoad = orv::lzh::DecompressLHC;
    return t;
}

// Replaces the table's contents with the container in `bytes`. QBuffer works on the array it is
// given without copying it, so the by-value parameter keeps the data alive for the whole load. The
// table is open on return, whether the loader opened it or not. A damaged container raises an
// exception that the callers catch.
void loadContainer(orv::db::MemTable &table, QByteArray bytes)
{
    table.close();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    orv::db::loadTableText(table, in);
    if (!table.active())
        table.open();
}

// A field that the answer does not contain yields an empty text and no error, so a row still gets
// its entry and the later fields keep their positions. Dates and timestamps are shown as a date
// alone.
QString fieldText(orv::db::MemTable &t, const char *name)
{
    const orv::db::Field *f = t.findField(QLatin1String(name));
    if (!f)
        return QString();
    if (f->dataType() == orv::db::FieldType::Date || f->dataType() == orv::db::FieldType::Timestamp)
        return orv::controls::DateToText(f->asDate());
    return f->asString();
}

QString quoted(const QString &text) { return QLatin1Char('"') + text.trimmed() + QLatin1Char('"'); }

} // namespace

// The rows of the search answer as the grid shows them.
class TFindResultsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Each row holds one text per entry of kResultFields, not per grid column; data() translates
    // the column through kGridColumns. That is how DownloadClaimsClick finds ids that the grid
    // does not show.
    std::vector<QStringList> rows;
    // -1 until the first sort, so the first click on any heading sorts ascending.
    int sortColumn = -1;
    Qt::SortOrder order = Qt::AscendingOrder;

    // A valid parent has no rows and no columns below it, as Qt expects from a flat table.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kGridColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows[size_t(index.row())].at(kGridColumns[index.column()].field);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kGridColumnCount)
            return QString::fromLatin1(kGridColumns[section].caption);
        return QAbstractTableModel::headerData(section, o, role);
    }
    // The reset tells the view that the old indexes are void. It also emits modelReset, to which
    // the page has tied the fitting of the column widths.
    void setRows(std::vector<QStringList> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    void sortBy(int column, Qt::SortOrder how)
    {
        sortColumn = column;
        order = how;
        const int field = kGridColumns[column].field;
        beginResetModel();
        // The stable sort keeps rows with equal text in their previous order, so sorting by policy
        // and then by name leaves the policies ordered within a name. Descending order uses c > 0
        // and not a negated "less", since equal rows must compare false both ways.
        std::stable_sort(rows.begin(), rows.end(), [field, how](const QStringList &a, const QStringList &b) {
            const int c = a.at(field).compare(b.at(field), Qt::CaseInsensitive);
            return how == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        endResetModel();
    }
};

// Creates the criteria, the options and buttons, the result grid with its menu, and the two memory
// tables that receive the answers. The local helpers `edit` and `button` also add their widget to
// the layout, so the order of the calls is the order on the page.
void TForm_ZUK2::buildDownloadPage()
{
    auto *page = new QVBoxLayout(PDownload);
    auto *top = new QHBoxLayout;
    auto *criteria = new QGroupBox(QStringLiteral("Warehouse Search Criteria"), PDownload);
    auto *form = new QFormLayout(criteria);
    auto edit = [criteria, form](const char *name, const char *caption) {
        auto *e = new QLineEdit(criteria);
        e->setObjectName(QLatin1String(name));
        form->addRow(QString::fromLatin1(caption), e);
        return e;
    };
    EdtInsuredLast = edit("EdtInsuredLast", "Insured Last:");
    EdtPolicyNumber = edit("EdtPolicyNumber", "Policy Number:");
    EdtClaimNumber = edit("EdtClaimNumber", "Claim Number:");
    EdtVendorNumber = edit("EdtVendorNumber", "Vendor File Number:");
    EdtAdjLast = edit("EdtAdjLast", "Adjuster Last:");
    cmbxDateBasedOn = new QComboBox(criteria);
    cmbxDateBasedOn->setObjectName(QStringLiteral("cmbxDateBasedOn"));
    // The index chosen in this box goes to BuildSearchConditions as dateBasis, so the order of the
    // entries carries meaning.
    for (const char *entry : kDateBasisEntries)
        cmbxDateBasedOn->addItem(QString::fromLatin1(entry));
    form->addRow(QStringLiteral("Find Based On:"), cmbxDateBasedOn);
    auto *dates = new QHBoxLayout;
    MagicDateEdit3 = new orv::controls::TMagicDateEdit(criteria);
    MagicDateEdit3->setObjectName(QStringLiteral("MagicDateEdit3"));
    MagicDateEdit4 = new orv::controls::TMagicDateEdit(criteria);
    MagicDateEdit4->setObjectName(QStringLiteral("MagicDateEdit4"));
    dates->addWidget(MagicDateEdit3, 1);
    dates->addWidget(new QLabel(QStringLiteral("and"), criteria));
    dates->addWidget(MagicDateEdit4, 1);
    form->addRow(QStringLiteral("between"), dates);
    top->addWidget(criteria, 1);

    auto *side = new QVBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Search Options"), PDownload);
    options->setObjectName(QStringLiteral("rgSearchOptions"));
    auto *optionsLayout = new QVBoxLayout(options);
    rbSearchMyClaims = new QRadioButton(QStringLiteral("Search My Claims"), options);
    rbSearchMyClaims->setObjectName(QStringLiteral("rbSearchMyClaims"));
    rbSearchMyClaims->setChecked(true);
    rbSearchAllCompanyClaims = new QRadioButton(QStringLiteral("Search All Company Claims"), options);
    rbSearchAllCompanyClaims->setObjectName(QStringLiteral("rbSearchAllCompanyClaims"));
    optionsLayout->addWidget(rbSearchMyClaims);
    optionsLayout->addWidget(rbSearchAllCompanyClaims);
    side->addWidget(options);
    auto button = [this, side](const char *name, const char *caption, void (TForm_ZUK2::*slot)()) {
        auto *b = new QPushButton(QString::fromLatin1(caption), PDownload);
        b->setObjectName(QLatin1String(name));
        side->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    BBtn_FindClaim = button("BBtn_FindClaim", "Find Now", &TForm_ZUK2::BBtn_FindClaimClick);
    BBtn_ShowAll = button("BBtn_ShowAll", "Show All", &TForm_ZUK2::BBtn_ShowAllClick);
    BBtn_ClearQuery = button("BBtn_ClearQuery", "Clear Query", &TForm_ZUK2::BBtn_ClearQueryClick);
    side->addStretch(1);
    top->addLayout(side);
    page->addLayout(top);

    FindResults = new TFindResultsModel(this);
    exdbgdFindResults = new QTableView(PDownload);
    exdbgdFindResults->setObjectName(QStringLiteral("exdbgdFindResults"));
    // The model is set before the column is hidden further down, because the header has no
    // sections to hide until it knows the columns.
    exdbgdFindResults->setModel(FindResults);
    exdbgdFindResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    exdbgdFindResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    exdbgdFindResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    exdbgdFindResults->setColumnHidden(kGridColumnCount - 1, true);
    exdbgdFindResults->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row height follows the font, six pixels more than its height, but is never less than 20.
    exdbgdFindResults->verticalHeader()->setDefaultSectionSize(std::max(20, fontMetrics().height() + 6));
    // The columns take the width of their headings and of the claims found.
    exdbgdFindResults->resizeColumnsToContents();
    connect(FindResults, &QAbstractItemModel::modelReset, exdbgdFindResults, &QTableView::resizeColumnsToContents);
    page->addWidget(exdbgdFindResults, 1);
    pmFindResults = new QMenu(this);
    pmFindResults->setObjectName(QStringLiteral("pmFindResults"));
    miDownloadClaims = pmFindResults->addAction(QStringLiteral("Download Claim(s)"));
    miDownloadClaims->setObjectName(QStringLiteral("miDownloadClaims"));
    connect(miDownloadClaims, &QAction::triggered, this, &TForm_ZUK2::DownloadClaimsClick);
    // A double click takes the same path as the menu entry and works on the whole selection. The
    // lambda drops the index that the signal delivers.
    connect(exdbgdFindResults, &QTableView::doubleClicked, this, [this] { DownloadClaimsClick(); });
    connect(exdbgdFindResults->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm_ZUK2::exdbgdFindResultsTitleClick);
    connect(exdbgdFindResults, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click selects the row under the pointer only when nothing is selected. An
        // existing selection of several claims therefore survives the click and can be downloaded
        // together.
        if (!exdbgdFindResults->selectionModel()->hasSelection()) {
            const QModelIndex at = exdbgdFindResults->indexAt(pos);
            if (at.isValid())
                exdbgdFindResults->selectRow(at.row());
        }
        pmFindResults->popup(exdbgdFindResults->viewport()->mapToGlobal(pos));
    });
    Kbm_TmpQuery = containerTable();
    ClaimListMemTable = containerTable();
}

// Sets the range from the first day of the current month to today: on 17 May it runs from 1 May to
// 17 May. Dates entered before the call are replaced.
void TForm_ZUK2::DownloadPageShow()
{
    const QDate today = QDate::currentDate();
    MagicDateEdit4->SetValue(today);
    MagicDateEdit3->SetValue(QDate(today.year(), today.month(), 1));
}

// Empties both dates together, which the search accepts as "no date range"; emptying only one
// would be refused. The date basis and the choice between own and company claims stay as they are.
void TForm_ZUK2::BBtn_ClearQueryClick()
{
    for (QLineEdit *e : {EdtInsuredLast, EdtPolicyNumber, EdtClaimNumber, EdtVendorNumber, EdtAdjLast})
        e->clear();
    MagicDateEdit3->SetText(QString());
    MagicDateEdit4->SetText(QString());
}

// Runs the search with no texts and no dates, so what limits it is the chosen search option. The
// search takes a TransferScope of its own inside this one.
void TForm_ZUK2::BBtn_ShowAllClick()
{
    const TransferScope transfer(*this);
    BBtn_ClearQueryClick();
    BBtn_FindClaimClick();
}

// A click on the column that is already sorted ascending turns it round; any other click sorts
// ascending. Only the field's name is saved, not the direction, so the next search starts
// ascending on that field.
void TForm_ZUK2::exdbgdFindResultsTitleClick(int column)
{
    if (column < 0 || column >= kGridColumnCount)
        return;
    const Qt::SortOrder order = FindResults->sortColumn == column && FindResults->order == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    FindResults->sortBy(column, order);
    WriteUserPrefString(QStringLiteral("ZUK_FindGridField"), QString::fromLatin1(kResultFields[kGridColumns[column].field]));
}

// Asks the server how many claims match before the full list is requested. The count query is
// stored as REPORT.MGR, and the answer is read from MGR.MGR as a table whose field Cnt holds the
// number. True means that an answer was read and its count is within `limit`; a count of 0 also
// passes. When the result is false because of the count or the answer, the user has already been
// told why.
bool TForm_ZUK2::RunSearchQuery(const QStringList &conditions, int limit)
{
    Kbm_TmpQuery->close();
    const QByteArray query = CountQueryText(conditions).toLatin1();
    if (query.isEmpty()) {
        orv::InformUser(QStringLiteral("Error creating SearchList file for transfer."));
        return false;
    }
    // The size is set before the timeout is worked out from it.
    ExpectedSize = query.size();
    FtpClient1->timeoutSeconds = TransferTimeout(QStringLiteral("PUT"), ExpectedSize);
    PB->setValue(0);
    lblStatus->setText(QStringLiteral("Sending Search Table Query"));
    if (!ReconnectToWarehouse(true))
        return false;
    ProgressOnBar = true;
    if (!FtpClient1->storeFromBuffer(query, QStringLiteral("REPORT.MGR")) || !transferDone(FtpClient1->statusCode()))
        orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + QStringLiteral("Error in data transfer."));
    ProgressOnBar = false;
    bool result = false;
    // The answer is fetched only while the session is still up. After a lost connection the result
    // stays false, and the search does not go on.
    if (FtpClient1->connected()) {
        FtpClient1->timeoutSeconds = TransferTimeout(QStringLiteral("GET"), 0);
        lblStatus->setText(QStringLiteral("Requesting Search Query Results"));
        QByteArray answer;
        const bool got = FtpClient1->changeDirectory(kMgrFolder) && FtpClient1->retrieveToBuffer(QStringLiteral("MGR.MGR"), answer)
                         && transferDone(FtpClient1->statusCode());
        if (got) {
            lblStatus->setText(QStringLiteral("Processing Search List Results"));
            // An answer without any bytes is taken as zero matches and ends the search, since
            // there is no table in it to load.
            if (answer.isEmpty()) {
                orv::InformUser(QStringLiteral("Your request will produce 0 (ZERO) records.\r\n\r\nPlease correct your search criteria."));
            } else {
                try {
                    loadContainer(*Kbm_TmpQuery, answer);
                    Kbm_TmpQuery->first();
                    const orv::db::Field *cnt = Kbm_TmpQuery->findField(QStringLiteral("Cnt"));
                    // A missing Cnt field or a table without rows counts as 0, which the panel
                    // shows as "No Matches".
                    const int count = cnt && !Kbm_TmpQuery->isEmpty() ? cnt->asInteger() : 0;
                    pnlResults->setText(count == 0 ? QStringLiteral("No Matches")
                                        : count == 1 ? QStringLiteral("1 Match")
                                                     : QString::number(count) + QStringLiteral(" Matches"));
                    if (count > limit)
                        orv::InformUser(QStringLiteral("Your request will produce a result with more than ") + QString::number(limit)
                                        + QStringLiteral(" records.\r\n\r\nPlease narrow down your search criteria."));
                    else
                        result = true;
                } catch (const orv::Exception &e) {
                    // A damaged answer: the search does not go ahead.
                    orv::InformUser(e.message() + QLatin1Char('\n') + QStringLiteral("Error in data transfer."));
                }
            }
        } else {
            orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + QStringLiteral("MGR.MGR") + QLatin1Char('\n')
                            + QStringLiteral("Error in data transfer."));
        }
        ReturnToHomeFolder();
        lblStatus->setText(QStringLiteral("Idle"));
        PB->setValue(0);
        // The count has been copied by now, so the table is closed and does not hold the answer
        // until the next search.
        Kbm_TmpQuery->close();
    }
    return result;
}

// Runs the search in two rounds over the same conditions: RunSearchQuery for the count and, if
// that passes, the search query itself, whose answer fills the grid. Input is checked first, so a
// wrong date costs no connection.
void TForm_ZUK2::BBtn_FindClaimClick()
{
    const TransferScope transfer(*this);
    // 1.
    const QString first = MagicDateEdit3->Text().trimmed();
    const QString second = MagicDateEdit4->Text().trimmed();
    // True when exactly one of the two dates is filled in. Both empty means no date range; both
    // filled means from and to.
    if (first.isEmpty() != second.isEmpty()) {
        orv::ShowErrorMessage(QStringLiteral("Please fill out both Date of Loss\r\nFrom and To date for claim selection."));
        return;
    }
    TSearchCriteria criteria;
    try {
        if (!first.isEmpty()) {
            criteria.from = orv::controls::TextToDate(first);
            criteria.to = orv::controls::TextToDate(second);
        }
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return;
    }
    // 2.
    if (!ReconnectToWarehouse(true))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    exdbgdFindResults->setUpdatesEnabled(false);
    // Undoes the hourglass and the suspended repainting on every way out of the method, including
    // the return in the middle of step 5. Without it a failed reconnect would leave the grid
    // frozen.
    struct Restore {
        TForm_ZUK2 *f;
        ~Restore()
        {
            f->exdbgdFindResults->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    lblStatus->setText(QStringLiteral("Retrieving Claim info matching search criteria"));
    // The old results go before the new query is sent, so a search that fails leaves an empty grid
    // and not rows that no longer fit the criteria.
    FindResults->setRows({});
    ClaimListMemTable->close();
    // 3.
    criteria.insuredLast = EdtInsuredLast->text();
    criteria.policyNumber = EdtPolicyNumber->text();
    criteria.claimNumber = EdtClaimNumber->text();
    criteria.vendorNumber = EdtVendorNumber->text();
    criteria.adjusterLast = EdtAdjLast->text();
    criteria.dateBasis = cmbxDateBasedOn->currentIndex();
    criteria.allCompany = rbSearchAllCompanyClaims->isChecked();
    criteria.employeeUID = EmployeeUID;
    criteria.companyUID = CompanyUID;
    criteria.dataAccessLevel = DataAccessLevel;
    // Built once and used for both queries, so that the count describes the same claims as the
    // list that follows.
    const QStringList conditions = BuildSearchConditions(criteria);
    const bool countPassed = RunSearchQuery(conditions, kSearchLimit);
    // 4. The query file lies in the user's own folder.
    const QString local = WorkFolder + QStringLiteral("CLMLST.MGR");
    QFile::remove(local);
    {
        // The inner block closes the file, which writes out its buffer. Only then does the size
        // read below, and the upload, cover the whole query.
        QFile file(local);
        if (file.open(QIODevice::WriteOnly))
            file.write(SearchQueryText(conditions).toLatin1());
    }
    // 5.
    if (countPassed) {
        // If the file could not be opened or written, its size is 0 and the user gets the error
        // message in place of an upload.
        ExpectedSize = QFileInfo(local).size();
        if (ExpectedSize < 1) {
            orv::InformUser(QStringLiteral("Error creating SearchList file for transfer."));
        } else {
            FtpClient1->timeoutSeconds = TransferTimeout(QStringLiteral("PUT"), ExpectedSize);
            PB->setValue(0);
            if (!ReconnectToWarehouse(true)) {
                QFile::remove(local);
                return;
            }
            ProgressOnBar = true;
            if (!FtpClient1->storeFromFile(local, QStringLiteral("CLMLST.MGR")) || !transferDone(FtpClient1->statusCode()))
                orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + QStringLiteral("Error in data transfer."));
            ProgressOnBar = false;
        }
        if (FtpClient1->connected()) {
            // The same path now takes the answer, so the query text is removed first and cannot be
            // mistaken for a result.
            QFile::remove(local);
            FtpClient1->timeoutSeconds = TransferTimeout(QStringLiteral("GET"), 0);
            lblStatus->setText(QStringLiteral("Requesting Search Query Results"));
            // The size of the answer is not known in advance; 0 replaces the size of the query
            // that was just sent.
            ExpectedSize = 0;
            ProgressOnBar = true;
            const bool got = FtpClient1->changeDirectory(kMgrFolder)
                             && FtpClient1->retrieveToFile(QStringLiteral("CLMLST.MGR"), local)
                             && transferDone(FtpClient1->statusCode());
            ProgressOnBar = false;
            if (got) {
                lblStatus->setText(QStringLiteral("Processing Search Query Results"));
                QFile file(local);
                QByteArray bytes;
                if (file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
                // Closed before the removal below, since Windows would refuse to delete the file
                // while it is open.
                file.close();
                std::vector<QStringList> rows;
                if (!bytes.isEmpty()) {
                    try {
                        loadContainer(*ClaimListMemTable, bytes);
                        rows.reserve(size_t(ClaimListMemTable->recordCount()));
                        for (ClaimListMemTable->first(); !ClaimListMemTable->eof(); ClaimListMemTable->next()) {
                            // Copies the fields in kResultFields order, the order on which the
                            // ResultField positions rely.
                            QStringList row;
                            for (const char *name : kResultFields)
                                row << fieldText(*ClaimListMemTable, name);
                            rows.push_back(std::move(row));
                        }
                    } catch (const orv::Exception &e) {
                        orv::InformUser(e.message() + QLatin1Char('\n') + QStringLiteral("Error in data transfer."));
                        // Rows read before the damage was noticed are dropped too, so the grid
                        // shows a complete answer or nothing.
                        ClaimListMemTable->close();
                        rows.clear();
                    }
                }
                ReturnToHomeFolder();
                QFile::remove(local);
                lblStatus->setText(QStringLiteral("Idle"));
                PB->setValue(0);
                FindResults->setRows(std::move(rows));
                // The order the user chose last.
                const QString sortField = ReadUserPrefString(QStringLiteral("ZUK_FindGridField"), QString());
                for (int c = 0; c < kGridColumnCount; ++c)
                    if (sortField.compare(QLatin1String(kResultFields[kGridColumns[c].field]), Qt::CaseInsensitive) == 0)
                        FindResults->sortBy(c, Qt::AscendingOrder);
                if (FindResults->rowCount() > 0)
                    exdbgdFindResults->setCurrentIndex(FindResults->index(0, 0));
            } else {
                orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + local + QLatin1Char('\n')
                                + QStringLiteral("Error in data transfer."));
                ReturnToHomeFolder();
                QFile::remove(local);
            }
        }
    }
    // Also covers the case in which the count did not pass: the query file was written in step 4
    // but never sent.
    QFile::remove(local);
}

// Returns the number of the matching claim state: 0 same version, 1 local is newer, 3 server is
// newer, 4 no local copy. Local version 2 against server version 5 gives 3; local 5 against server
// 2 gives 1. localClaimId is 0 in case 4 and otherwise names the local claim.
int TForm_ZUK2::CompareWithLocalClaim(int serverClaimId, int serverVersion, int &localClaimId)
{
    orv::db::Table catalogue(DataRoot(), QStringLiteral("CLAIMS.DB"));
    catalogue.open();
    localClaimId = 0;
    // An id of 0 must not be looked up: local claims that were never stored carry 0 as their
    // server id, so the search could hit an unrelated claim.
    if (serverClaimId == 0 || !catalogue.locate(QStringLiteral("SrvClaimID"), {serverClaimId}))
        return 4;
    localClaimId = catalogue.fieldByName(QStringLiteral("ClaimID"))->asInteger();
    const int local = catalogue.fieldByName(QStringLiteral("CLVersion"))->asInteger();
    if (local < serverVersion)
        return 3;
    return local > serverVersion ? 1 : 0;
}

// The order matters: the status trees are filled from ClaimTree, so they come after the server
// list and the claims tree have been renewed.
void TForm_ZUK2::rebuildClaimTrees()
{
    GetServerClaimList();
    FillClaimsTree();
    FillStatusTree(tvInSync, ClaimTree, csInSync);
    FillStatusTree(tvNotActive, ClaimTree, csNotActive);
    UploadPageShow();
}

// Takes the selected claims one after another: fetch the archive, compare it with the local
// catalogue, ask where local work or numbering is affected, then unpack. A claim that fails is
// skipped and the others go on; a failed reconnect or a request to close ends the loop. The
// clean-up after the loop still runs in both cases.
void TForm_ZUK2::DownloadClaimsClick()
{
    // The row numbers are copied before the loop, because processEvents and the questions inside
    // it let the user change the selection.
    QList<int> selected;
    for (const QModelIndex &i : exdbgdFindResults->selectionModel()->selectedRows())
        selected << i.row();
    if (selected.isEmpty())
        return;
    const TransferScope transfer(*this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool allCompany = rbSearchAllCompanyClaims->isChecked();
    // Holds a "Yes to All" or "No to All" answer for the rest of this run. It starts at askEach
    // with each new download.
    enum { askEach, takeAll, skipAll } choice = askEach;
    bool unpackedAny = false;
    QStringList downloaded;
    const QString local = QDir(GetTempDir()).filePath(QStringLiteral("retrtest.kvz"));
    for (int r : selected) {
        // Checked at the start of a round, so a request to close takes effect between two claims
        // and not in the middle of one.
        if (m_closeRequested)
            break;
        const QStringList row = FindResults->rows[size_t(r)];
        const QString claimNumber = row.at(rfClaimNumber).trimmed();
        // 1.
        lblStatus->setText(QStringLiteral("Retrieving Claim: ") + claimNumber);
        QCoreApplication::processEvents();
        if (!ReconnectToWarehouse(true))
            break;
        // 2.
        const QString remote = QStringList{row.at(rfCompany), row.at(rfRegion), row.at(rfOffice), row.at(rfDepartment),
                                           row.at(rfEmployee), row.at(rfClaim)}
                                   .join(QLatin1Char('_'))
                               + QStringLiteral(".KVZ");
        // One temporary file serves all claims of the run. Removing it first makes sure that a
        // failed fetch cannot leave the previous claim's archive to be unpacked under this claim's
        // number.
        QFile::remove(local);
        FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
        const bool got = FtpClient1->changeDirectory(kKvmFolder) && FtpClient1->retrieveToFile(remote, local)
                         && transferDone(FtpClient1->statusCode());
        // A failed transfer is reported, an empty archive is passed over without a message. Both
        // return to the home folder before the next claim.
        if (!got || QFileInfo(local).size() <= 0) {
            if (!got)
                orv::InformUser(QStringLiteral("Error in Get Claim data transfer."));
            QFile::remove(local);
            ReturnToHomeFolder();
            continue;
        }
        // 3.
        int localClaimId = 0;
        const int comparison = CompareWithLocalClaim(row.at(rfClaim).toInt(), row.at(rfVersion).toInt(), localClaimId);
        const QString head = QStringLiteral("The claim #: ") + quoted(claimNumber) + QStringLiteral(",\r\n       policy #: \" ")
                             + row.at(rfPolicy).trimmed() + QStringLiteral("\"\r\n");
        // Puts an arrow on top of the hourglass for the length of the question and takes it off
        // again, so the wait cursor of the whole run is back afterwards.
        auto ask = [](const QString &text, orv::MsgDlgButtons buttons) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int answer = orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, buttons);
            QApplication::restoreOverrideCursor();
            return answer;
        };
        // Stays -1 unless a branch below decides to unpack. That holds only as long as the em...
        // values are not negative.
        int mode = -1;
        bool resetIds = false;
        // Tested before the company-wide case, so a claim with an older local copy is always asked
        // about on its own, even after "Yes to All" or "No to All", and resetIds stays false for
        // it.
        if (comparison == 3) {
            if (ask(QStringLiteral("The selected claim ") + quoted(claimNumber) + QStringLiteral(" has a newer version on the server.\r\n\r\n"
                                                                                         "Do you want to download the newer version from the server\r\n"
                                                                                         "replacing the older local version of claim?"),
                    orv::mbYes | orv::mbNo)
                == orv::mrYes)
                mode = emServerNewer;
        } else if (allCompany) {
            if (choice == askEach) {
                const int answer = ask(head + QStringLiteral("was not found on your system!\r\n\r\n"
                                                             "This claim will be considered \"new\".  If it is uploaded to\r\n"
                                                             "the Data Warehouse, it will be stored as a \"new\" claim. \r\n \r\n"
                                                             "Do you want to download this claim?"),
                                       orv::mbYes | orv::mbNo | orv::mbNoToAll | orv::mbYesToAll);
                if (answer == orv::mrYesToAll)
                    choice = takeAll;
                else if (answer == orv::mrNoToAll)
                    choice = skipAll;
                // "No" skips this claim alone. "No to All" also sets skipAll, and later claims
                // that reach this branch are then skipped without a question.
                if (answer == orv::mrYes || answer == orv::mrYesToAll)
                    mode = emNoLocalClaim;
            } else if (choice == takeAll) {
                mode = emNoLocalClaim;
            }
            resetIds = true;
        } else {
            unpackedAny = true;
            // For the user's own claims, an equal version or a missing local copy is unpacked
            // without a question. Only a newer local version needs consent, because unpacking
            // would overwrite edits.
            if (comparison == 0)
                mode = emSameVersion;
            else if (comparison == 4)
                mode = emNoLocalClaim;
            else if (ask(head + QStringLiteral("has a newer version on your local computer!\r\n\r\n"
                                               "If you download this claim, any new estimate information\r\n"
                                               "you may have edited will be LOST. \r\n \r\n"
                                               "Do you want to download this claim?"),
                         orv::mbYes | orv::mbNo)
                     == orv::mrYes)
                mode = emLocalNewer;
        }
        if (mode >= 0) {
            unpackedAny = true;
            try {
                ExtractClaimArchive(WFolderTable.get(), local, mode, resetIds, localClaimId);
                // Reached only when the unpacking raised no exception, so the closing notice names
                // or counts just the claims that arrived.
                downloaded << claimNumber;
            } catch (const orv::Exception &e) {
                // This claim stays where it was; the others go on.
                orv::Messages().showException(e.message());
            }
        }
        QFile::remove(local);
        // 4.
        ReturnToHomeFolder();
    }
    // The trees are rebuilt once after the loop and not per claim, since each rebuild begins by
    // asking for the server's claim list again.
    if (unpackedAny)
        rebuildClaimTrees();
    lblStatus->setText(QStringLiteral("Idle"));
    PB->setValue(0);
    QApplication::restoreOverrideCursor();
    // One claim is named by its number, several are counted, as in "3 claims downloaded from the
    // warehouse".
    if (!downloaded.isEmpty())
        ShowStatusNotice((downloaded.size() == 1 ? downloaded.first() : QStringLiteral("%1 claims").arg(downloaded.size()))
                         + QStringLiteral(" downloaded from the warehouse"));
}
