/*
 * Converts the estimates of a claim from Veltrum repair data to KVA repair data, working on the
 * estimate table that the caller has open. One click runs three passes: two over building and APS
 * estimates, one for each source database, and one over contents estimates. A building pass turns
 * every database line into a custom line numbered from its area's HighestCustom counter,
 * translates its trade, and then points the estimate at the target database. The contents pass
 * only raises the counters of the areas and sets the new GMT name. The passes change the registry
 * selection and the table's filter for their own use, and both are put back at the end, also after
 * an exception.
 */
#include "pricing/Veltrum2KVAEst.h"

#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "pricing/Locfacc.h"
#include "pricing/PricingCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// Lines whose Unique is below kCustomBase count as database lines, those from it upwards as custom
// ones. kSplitBase is the lowest value that the contents pass leaves in HighestSplit.
constexpr int kCustomBase = 100000;
constexpr int kSplitBase = 200000;

int integer(const orv::db::DataSet *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asInteger();
}

QString text(const orv::db::DataSet *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asString();
}

// Either field is enough: an estimate whose EstimateType has changed is still found by its
// OrigEstType.
bool isKind(const orv::db::DataSet &estimate, std::initializer_list<int> kinds)
{
    const int type = integer(&estimate, "EstimateType"), orig = integer(&estimate, "OrigEstType");
    for (int k : kinds)
        if (type == k || orig == k)
            return true;
    return false;
}

void showError(const QString &message)
{
    orv::Messages().messageDlg(message, orv::MsgDlgType::Error, orv::mbOK);
}

// Keeps the registry's selection of before and puts it back at the end of a pass.
class RememberedSelection {
public:
    RememberedSelection()
    {
        if (DBRegistry && DBRegistry->Selected) {
            m_db = DBRegistry->GetDatabaseName();
            m_gmt = DBRegistry->GetGMTName();
        }
    }
    // Runs on every way out of a pass, early returns and exceptions included. An empty name means
    // that nothing was selected before, so the selection is cleared rather than set.
    ~RememberedSelection()
    {
        if (!DBRegistry)
            return;
        if (m_db.isEmpty())
            DBRegistry->ClearSelection();
        else
            DBRegistry->Select(m_db, m_gmt);
    }
    RememberedSelection(const RememberedSelection &) = delete;
    RememberedSelection &operator=(const RememberedSelection &) = delete;

private:
    QString m_db, m_gmt;
};

// Folder, name and exclusive mode have to be set while the table is still closed, so they come
// before the open. A failed open goes to AbortIfFailed, so no caller tests a result.
void openOrAbort(orv::db::Table &table, const QString &folder, const QString &name, bool exclusive = false)
{
    table.setDatabaseName(folder);
    table.setTableName(name);
    table.setExclusive(exclusive);
    AbortIfFailed(SafeOpen(&table, 999));
}

} // namespace

// `upperName` must already be in upper case, since only the section name is converted. The first
// matching section wins and is returned in its own spelling. Without a match both results are
// empty; a section without a GMT entry gives an empty `gmt`, and that is what the passes test.
void FindTargetDatabase(const QString &upperName, QString &database, QString &gmt)
{
    database.clear();
    gmt.clear();
    const orv::IniFile names(ResolvePath(DataRoot(), QStringLiteral("GMTNames.ini")));
    for (const QString &section : names.readSections())
        if (section.toUpper() == upperName) {
            database = section;
            gmt = names.readString(section, QStringLiteral("GMT"), QString());
            return;
        }
}

TFormVeltrum2KVAEst *TFormVeltrum2KVAEst::CreateForEstimate(QWidget *owner, orv::db::Table *estimates)
{
    return new TFormVeltrum2KVAEst(owner, estimates);
}

// The dialog keeps only the pointer to `estimates`, so the table must outlive it. Nothing is read
// or written until "Convert" is clicked.
TFormVeltrum2KVAEst::TFormVeltrum2KVAEst(QWidget *owner, orv::db::Table *estimates) :
    QDialog(owner), m_estimates(estimates)
{
    setObjectName(QStringLiteral("FormVeltrum2KVAEst"));
    setWindowTitle(QStringLiteral("Convert Veltrum Estimate to KVA Estimate"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("This estimate was created in Veltrum Claim Solution Product.\r\n\r\n"
                                       "For use in the Orvane For Adjusters (KVA) Program,\r\n"
                                       "the estimates must be converted from the VELTRUM \r\nrepair data to the current "
                                       "KVA repair data."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("NOTE: \r\n  When the estimates are converted for use in KVA, \r\n  any existing "
                                       "repair item pricing will not be modified.\r\n  Any addition activity will use "
                                       "the KVA repair data.\r\n\r\n  You are still able to print the Veltrum "
                                       "estimate.\r\n\r\n  Only run this conversion if you need to add or\r\n  modify "
                                       "repair item information in this estimate."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Press \"Convert\" to complete the process, otherwise press \"Cancel\"."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ConversionGauge = new QProgressBar(this);
    ConversionGauge->setObjectName(QStringLiteral("ConversionGauge"));
    ConversionGauge->setRange(0, 100);
    ConversionGauge->setValue(0);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Label3, ConversionGauge})
        layout->addWidget(w);
    auto *buttons = new QHBoxLayout;
    bbtnConvert = new QPushButton(QStringLiteral("Convert"), this);
    bbtnConvert->setObjectName(QStringLiteral("bbtnConvert"));
    bbtnConvert->setDefault(true);
    bbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    buttons->addStretch();
    buttons->addWidget(bbtnConvert);
    buttons->addWidget(bbtnCancel);
    layout->addLayout(buttons);
    connect(bbtnConvert, &QPushButton::clicked, this, &TFormVeltrum2KVAEst::bbtnConvertClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormVeltrum2KVAEst::bbtnConvertClick()
{
    if (!m_estimates || !m_estimates->active())
        return;
    // showProgress handles pending events during the conversion, so an enabled button could start
    // a second conversion inside the first or close the dialog halfway.
    bbtnConvert->setEnabled(false);
    bbtnCancel->setEnabled(false);
    const orv::db::Bookmark position = m_estimates->bookmark();
    const QString oldFilter = m_estimates->filter();
    const bool wasFiltered = m_estimates->filtered();
    // Used on success and on failure alike. The filter goes back before the position, so that the
    // bookmark is looked up among the rows the caller had in view.
    auto restore = [&] {
        m_estimates->setFiltered(false);
        m_estimates->setFilterRecord({});
        m_estimates->setFilter(oldFilter);
        m_estimates->setFiltered(wasFiltered);
        if (m_estimates->bookmarkValid(position))
            m_estimates->gotoBookmark(position);
        bbtnConvert->setEnabled(true);
        bbtnCancel->setEnabled(true);
    };
    auto filterTo = [this](std::initializer_list<int> kinds) {
        m_estimates->setFiltered(false);
        m_estimates->setFilter(QString());
        // The filter runs long after this call has returned, when the array behind the initializer
        // list is gone. The lambda therefore holds its own copy of the kinds.
        std::vector<int> k(kinds);
        m_estimates->setFilterRecord([k](orv::db::DataSet &row) {
            for (int kind : k)
                if (isKind(row, {kind}))
                    return true;
            return false;
        });
        m_estimates->setFiltered(true);
    };
    try {
        // The filter selects by kind only. Changing an estimate's database or GMT name during a
        // pass therefore does not drop the row from the set being walked.
        filterTo({etBuilding, etAPS});
        convertPass(QLatin1String(kVeltrumResidential), QStringLiteral("ORVANE COMMERCIAL/RESIDENTIAL"));
        convertPass(QLatin1String(kVeltrumCommercial), QStringLiteral("ORVANE COMMERCIAL (HEAVY)"));
        filterTo({etContents});
        contentsPass();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    done(orv::mrOk);
}

// Measures the lines converted so far against the current estimate's remaining lines times the
// number of estimates. With 12 converted, 20 remaining and 3 estimates that is 12 of 60, or 20
// percent, which is shown; 13 of 57 gives 22 and leaves the gauge alone, as only multiples of 5
// are drawn.
void TFormVeltrum2KVAEst::showProgress(int converted, int remaining, int estimates)
{
    // Computed in 64 bits because the product, and the multiplication by 100 below, could overflow
    // an int. A whole of zero is caught before the division.
    const qint64 whole = qint64(remaining) * estimates;
    const int percent = converted > whole ? 100 : whole == 0 ? 0 : int(qint64(converted) * 100 / whole);
    if ((percent % 5 == 0 || percent == 100) && percent != m_shownPercent) {
        m_shownPercent = percent;
        ConversionGauge->setValue(percent);
    }
    QCoreApplication::processEvents();
}

// `source` is compared with the upper-cased DatabaseName and must itself be in upper case.
// `target` is looked up the same way in GMTNames.ini. Once converted, an estimate carries the
// target's name, so it no longer matches `source`.
void TFormVeltrum2KVAEst::convertPass(const QString &source, const QString &target)
{
    QString targetDb, targetGmt;
    FindTargetDatabase(target, targetDb, targetGmt);
    RememberedSelection remembered;
    if (DBRegistry)
        DBRegistry->Select(targetDb, targetGmt);
    BusyCursor busy;
    // Without an installed target the pass converts nothing. `remembered` still puts the earlier
    // selection back.
    if (targetGmt.isEmpty() || !DBRegistry)
        return;

    const QString dbDir = DBRegistry->GetDatabaseDir();
    const QString claimDir = m_estimates->databaseName();
    orv::db::Table linkVeltrum, linkTrades, repairs, areas;
    // Each table is followed by its closing scope, so a failure at any later step closes those
    // already opened, in reverse order.
    openOrAbort(linkVeltrum, dbDir, QStringLiteral("LinkVeltrum.DB"));
    SafeCloseScope closeVeltrum(&linkVeltrum);
    openOrAbort(linkTrades, dbDir, QStringLiteral("LinkTrades.DB"));
    SafeCloseScope closeTrades(&linkTrades);
    const std::vector<TLocationRow> locations = ReadLocationTable(DBRegistry->GetGMTDir());
    // Opened exclusively, as the lines are renumbered in place. The link tables come from the
    // target database, the lines and areas from the claim's folder.
    openOrAbort(repairs, claimDir, QStringLiteral("Repairs.DB"), true);
    SafeCloseScope closeRepairs(&repairs);
    openOrAbort(areas, claimDir, QStringLiteral("Areas.DB"));
    SafeCloseScope closeAreas(&areas);
    LoadDatabase(true);

    const int estimateCount = m_estimates->recordCount();
    int converted = 0;
    for (m_estimates->first(); !m_estimates->eof(); m_estimates->next()) {
        if (text(m_estimates, "DatabaseName").toUpper() != source)
            continue;
        const int estimateId = integer(m_estimates, "UniqueTransaction");
        // The bookmarks are gathered before anything is edited. Renumbering lifts a line out of
        // the filter's range, so editing while walking the filtered rows would change the set
        // under the loop.
        std::vector<orv::db::Bookmark> lines;
        repairs.setFilterRecord([estimateId](orv::db::DataSet &row) {
            return integer(&row, "Estimate") == estimateId && integer(&row, "Unique") < kCustomBase;
        });
        repairs.setFiltered(true);
        for (repairs.first(); !repairs.eof(); repairs.next())
            lines.push_back(repairs.bookmark());
        repairs.setFiltered(false);
        repairs.setFilterRecord({});

        orv::db::BulkWrite batch(repairs);
        int remaining = int(lines.size());
        for (const orv::db::Bookmark &line : lines) {
            repairs.gotoBookmark(line);
            const int areaId = integer(&repairs, "Area");
            const QString name = text(&repairs, "Name");
            int matches = 0;
            // Stops at the second match: it only matters whether the area exists exactly once.
            for (areas.first(); !areas.eof() && matches < 2; areas.next())
                if (integer(&areas, "UniqueTransaction") == areaId)
                    ++matches;
            if (matches == 1) {
                areas.locate(QStringLiteral("UniqueTransaction"), {areaId});
                AbortIfFailed(SafeEdit(&areas, 999));
                // Takes the area's next custom number: a HighestCustom of 0 gives 100001, one of
                // 100007 gives 100008. The counter is posted before the line uses the number, so a
                // line that fails afterwards leaves a gap and not a number that is handed out
                // twice.
                const int highest = std::max(integer(&areas, "HighestCustom"), kCustomBase) + 1;
                areas.fieldByName(QStringLiteral("HighestCustom"))->setAsInteger(highest);
                SafePostOrAbort(&areas, 999);

                AbortIfFailed(SafeEdit(&repairs, 999));
                // The old number has to be saved before the next statement overwrites Unique.
                repairs.fieldByName(QStringLiteral("OrigUnique"))->setAsInteger(integer(&repairs, "Unique"));
                repairs.fieldByName(QStringLiteral("Unique"))->setAsInteger(highest);
                repairs.fieldByName(QStringLiteral("LinkedToDatabase"))->setAsBoolean(false);
                const int trade = integer(&repairs, "Trade"), subtrade = integer(&repairs, "SubTrade");
                bool linked = false;
                // An exception during the lookup is treated like a missing link: the line keeps
                // its trade, the user is told, and the renumbering is still posted.
                try {
                    linked = linkTrades.locate(QStringLiteral("m_trade;m_subtrade"), {trade, subtrade});
                    if (linked) {
                        const int sTrade = integer(&linkTrades, "S_Trade"), sSubtrade = integer(&linkTrades, "S_Subtrade");
                        // The trade fields are written only when the link leads to a different
                        // pair.
                        if (sTrade != trade || sSubtrade != subtrade) {
                            repairs.fieldByName(QStringLiteral("Trade"))->setAsInteger(sTrade);
                            repairs.fieldByName(QStringLiteral("SubTrade"))->setAsInteger(sSubtrade);
                        }
                    }
                } catch (const std::exception &) {
                    linked = false;
                }
                if (!linked)
                    showError(QStringLiteral("Missing trade or subtrade to convert the repairs in the estimate from\r\n"
                                             "using the Veltrum GMT to using the KVA GMT.\r\n\r\n"
                                             "This estimate will need the trade or subtrade of this repair item fixed:\r\n"
                                             "\"%1\"\r\n\r\nPlease edit this repair item and assign the trade or subtrade.")
                                  .arg(name));
                SafePost(&repairs, 999);
            } else {
                // A line whose area is missing or occurs more than once gets no number; it is
                // reported by name and deleted.
                showError(QStringLiteral("Could not find the appropriate Area ID.\r\nFor repair - %1\"").arg(name));
                SafeDelete(&repairs, 999);
            }
            batch.rowDone();
            --remaining;
            showProgress(++converted, remaining, estimateCount);
        }
        // The lines are committed before the estimate is renamed. If a line aborts the pass, the
        // estimate still carries the source name and a later run picks it up; its lines that are
        // already renumbered lie above the filter's limit and are not converted again.
        batch.commit();

        AbortIfFailed(SafeEdit(m_estimates, 999));
        m_estimates->fieldByName(QStringLiteral("DatabaseName"))->setAsString(targetDb);
        m_estimates->fieldByName(QStringLiteral("GMTName"))->setAsString(targetGmt);
        const QString basis = text(m_estimates, "LFBasis");
        // A basis such as "606 (Chicago, IL)" yields "606". Text that does not start with a
        // three-character number, and the two fixed words tested below, keep the factors as they
        // are.
        const QString zip = basis.left(3);
        bool isNumber = false;
        zip.toInt(&isNumber);
        if (basis.toUpper() != QLatin1String("SYSTEM DEFAULT") && basis.toUpper() != QLatin1String("USER DEFINED")
            && zip.size() == 3 && isNumber) {
            const TLocationRow *found = nullptr;
            int count = 0;
            // Counts all rows with this zip but keeps the first. The factors are replaced only
            // when the zip is unique in the table, so an unknown or ambiguous one leaves them
            // untouched.
            for (const TLocationRow &row : locations)
                if (row.Zip == zip && ++count == 1)
                    found = &row;
            if (count == 1) {
                // The table holds ratios and the estimate whole percentages: 1.07 becomes 107.
                // Rounding removes the small error that the multiplication can leave.
                m_estimates->fieldByName(QStringLiteral("LFMaterial"))->setAsFloat(std::round(found->Material * 100));
                m_estimates->fieldByName(QStringLiteral("LFLabor"))->setAsFloat(std::round(found->Labor * 100));
                m_estimates->fieldByName(QStringLiteral("LFEquipment"))->setAsFloat(std::round(found->Equipment * 100));
                m_estimates->fieldByName(QStringLiteral("LFBasis"))
                    ->setAsString(zip + QStringLiteral(" (") + found->City + QStringLiteral(", ") + found->StateAbb
                                  + QLatin1Char(')'));
            }
        }
        SafePostOrAbort(m_estimates, 999);
    }
}

// Handles every contents estimate in the filter, whatever its DatabaseName, and leaves that name
// and the repair lines alone. The registry selection is not needed here, as only the GMT name of
// the target is used.
void TFormVeltrum2KVAEst::contentsPass()
{
    QString targetDb, targetGmt;
    FindTargetDatabase(QStringLiteral("ORVANE PERSONAL PROPERTY"), targetDb, targetGmt);
    if (targetGmt.isEmpty())
        return;
    orv::db::Table areas;
    openOrAbort(areas, m_estimates->databaseName(), QStringLiteral("Areas.DB"));
    SafeCloseScope closeAreas(&areas);
    for (m_estimates->first(); !m_estimates->eof(); m_estimates->next()) {
        const int estimateId = integer(m_estimates, "UniqueTransaction");
        for (areas.first(); !areas.eof(); areas.next()) {
            // Areas are matched to their estimate by EstimateID; the UniqueTransaction used in
            // convertPass is the area's own number.
            if (integer(&areas, "EstimateID") != estimateId)
                continue;
            AbortIfFailed(SafeEdit(&areas, 999));
            // The counters are only ever raised: 0 becomes 100000, while 100012 stays. Running the
            // pass again therefore changes neither of them.
            areas.fieldByName(QStringLiteral("HighestCustom"))->setAsInteger(std::max(integer(&areas, "HighestCustom"), kCustomBase));
            areas.fieldByName(QStringLiteral("HighestSplit"))->setAsInteger(std::max(integer(&areas, "HighestSplit"), kSplitBase));
            SafePostOrAbort(&areas, 999);
        }
        // The estimate takes its new GMT name after its areas are posted, so a failure among the
        // areas leaves the old name in place.
        AbortIfFailed(SafeEdit(m_estimates, 999));
        m_estimates->fieldByName(QStringLiteral("GMTName"))->setAsString(targetGmt);
        SafePostOrAbort(m_estimates, 999);
    }
}
