/*
 * Turns the warehouse's claim list into the trees that compare it with the local claims.
 * ParseServerClaimList reads the records, and BuildClaimTree walks the user's drawers and passes
 * their claims through MatchLocalClaim, which draws on one TServerClaimMatcher. Because the
 * matcher removes what it hands out, the records left after the last drawer are the claims that
 * exist only on the server. The state records are held by shared pointer, and FillStatusTree reads
 * the state from them when it selects the claims of one state for a widget.
 */
#include "exchange/WarehouseClaims.h"

#include "estimate/EstimatingUtilities.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QtEndian>

// Records are 49 bytes long: the claim number in bytes 8 to 32, the server id at 33 and the
// version at 37, both little-endian. For 100 bytes the count is 2. The number ends at its first
// zero byte or after 25 characters.
QList<TServerClaim> ParseServerClaimList(const QByteArray &bytes)
{
    QList<TServerClaim> list;
    const int count = int(bytes.size() / kServerClaimRecordSize);
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *r = bytes.constData() + qsizetype(i) * kServerClaimRecordSize;
        TServerClaim c;
        c.claimNumber = QString::fromLatin1(r + 8, int(qstrnlen(r + 8, 25)));
        c.serverClaimId = qFromLittleEndian<qint32>(r + 33);
        c.version = qFromLittleEndian<qint32>(r + 37);
        list << c;
    }
    return list;
}

QByteArray ServerClaimRecordBytes(const TServerClaim &claim)
{
    QByteArray r(kServerClaimRecordSize, '\0');
    // Cut to 24 characters so that the 25-byte field keeps at least one zero at its end. The
    // reader then always stops inside the field.
    const QByteArray number = claim.claimNumber.toLatin1().left(24);
    std::copy(number.begin(), number.end(), r.begin() + 8);
    qToLittleEndian<qint32>(claim.serverClaimId, r.data() + 33);
    qToLittleEndian<qint32>(claim.version, r.data() + 37);
    return r;
}

// Keeps a reference to `list`, not a copy, so the list must outlive the matcher and stay
// unchanged; take() returns pointers into it as well. Indices are added in list order, which gives
// equal ids their order.
TServerClaimMatcher::TServerClaimMatcher(const QList<TServerClaim> &list) : m_list(list), m_taken(size_t(list.size()), false)
{
    for (int i = 0; i < list.size(); ++i)
        m_byId[list.at(i).serverClaimId].push_back(i);
}

// m_next holds, per id, how many of its records have been handed out. With server ids 7, 9, 7 the
// indices for 7 are 0 and 2: the first call returns record 0, the second record 2, the third null.
// Unknown ids return before m_next is touched, so they add no entry.
const TServerClaim *TServerClaimMatcher::take(qint32 serverClaimId)
{
    const auto it = m_byId.find(serverClaimId);
    if (it == m_byId.end())
        return nullptr;
    size_t &next = m_next[serverClaimId];
    if (next >= it->second.size())
        return nullptr;
    const int index = it->second[next++];
    m_taken[size_t(index)] = true;
    return &m_list.at(index);
}

QList<TServerClaim> TServerClaimMatcher::remaining() const
{
    QList<TServerClaim> rest;
    for (int i = 0; i < m_list.size(); ++i)
        if (!m_taken[size_t(i)])
            rest << m_list.at(i);
    return rest;
}

// Compares the local version with that of the server record it takes. Local 5 against server 3
// gives csServerOlder; local 3 against server 5 gives csServerNewer. A second local claim with the
// same server id finds the single record already taken and becomes csNotActive.
void MatchLocalClaim(TClaimStateRecord &record, TServerClaimMatcher &matcher)
{
    // Tested before the matcher is asked, so a claim that has no server id yet can never use up a
    // server record.
    if (record.serverClaimId == 0) {
        record.state = csNotOnServer;
        return;
    }
    const TServerClaim *server = matcher.take(record.serverClaimId);
    if (!server)
        record.state = csNotActive;
    else if (server->version == record.version)
        record.state = csInSync;
    else if (server->version < record.version)
        record.state = csServerOlder;
    else
        record.state = csServerNewer;
}

namespace {

// Decides by the name that the type code stands for, ignoring case, not by the code itself.
bool leftOut(int claimType)
{
    QString name;
    GetClaimTypeName(claimType, name);
    name = name.toUpper();
    return name == QLatin1String("TRAINING") || name == QLatin1String("DEMO/TESTING");
}

} // namespace

// Works in three steps: collect the user's catalogue rows by drawer, match them drawer by drawer
// in the order of `boxes`, then gather what the matcher still holds. With equal server ids, the
// claim met first takes the first record, so the drawer order affects the result.
TClaimTree BuildClaimTree(orv::db::DataSet &boxes, orv::db::DataSet &catalogue, int userId,
                          const QList<TServerClaim> &serverList)
{
    TClaimTree tree;
    TServerClaimMatcher matcher(serverList);
    // One pass over the user's claims in file-number order, grouped by drawer, instead of
    // one filtered pass per drawer: the same claims in the same order.
    struct LocalClaim {
        QString number;
        int claimId, serverId, version;
        bool leftOut;
    };
    std::unordered_map<int, std::vector<LocalClaim>> byDrawer;
    const QString oldIndex = catalogue.indexName();
    const QString oldFilter = catalogue.filter();
    const bool oldFiltered = catalogue.filtered();
    // The filter is switched off while its text changes, here and in the restore below. Filter and
    // index are both in place before first() starts the pass.
    catalogue.setFiltered(false);
    catalogue.setFilter(QStringLiteral("UserID=%1").arg(userId));
    catalogue.setFiltered(true);
    catalogue.setIndexName(QStringLiteral("File Number"));
    {
        orv::db::Field *box = catalogue.fieldByName(QStringLiteral("BoxID"));
        orv::db::Field *claimId = catalogue.fieldByName(QStringLiteral("ClaimId"));
        orv::db::Field *number = catalogue.fieldByName(QStringLiteral("ClaimNumber"));
        orv::db::Field *serverId = catalogue.fieldByName(QStringLiteral("SRVClaimID"));
        orv::db::Field *version = catalogue.fieldByName(QStringLiteral("CLVersion"));
        // The claim-type code; `NTypeOfClaim` is written as 1 for every claim and tells nothing.
        orv::db::Field *type = catalogue.fieldByName(QStringLiteral("ClaimType"));
        for (catalogue.first(); !catalogue.eof(); catalogue.next())
            byDrawer[box->asInteger()].push_back({number->asString(), claimId->asInteger(), serverId->asInteger(),
                                                  version->asInteger(), leftOut(type->asInteger())});
    }
    catalogue.setFiltered(false);
    catalogue.setFilter(oldFilter);
    // A filter that was on but had no text is not switched on again.
    catalogue.setFiltered(oldFiltered && !oldFilter.isEmpty());
    catalogue.setIndexName(oldIndex);

    for (boxes.first(); !boxes.eof(); boxes.next()) {
        if (boxes.fieldByName(QStringLiteral("UserID"))->asInteger() != userId)
            continue;
        TDrawerNode drawer;
        drawer.text = boxes.fieldByName(QStringLiteral("BoxName"))->asString();
        drawer.boxId = boxes.fieldByName(QStringLiteral("BoxID"))->asInteger();
        const auto claims = byDrawer.find(drawer.boxId);
        if (claims != byDrawer.end()) {
            // The drawer's picture counts every claim, training and demonstration ones too.
            drawer.hasClaims = !claims->second.empty();
            for (const LocalClaim &c : claims->second) {
                // A left-out claim never reaches the matcher, so a server record with its id stays
                // among the remaining ones.
                if (c.leftOut)
                    continue;
                auto record = std::make_shared<TClaimStateRecord>();
                record->claimId = c.claimId;
                record->serverClaimId = c.serverId;
                record->version = c.version;
                MatchLocalClaim(*record, matcher);
                drawer.claims.push_back({c.number, record});
            }
        }
        // Drawers without claims are added too, so the tree shows the user's drawers in full.
        tree.push_back(std::move(drawer));
    }

    // May only be asked after the last drawer: until then a record could still belong to a local
    // claim.
    const QList<TServerClaim> rest = matcher.remaining();
    if (!rest.isEmpty()) {
        TDrawerNode server;
        server.text = QStringLiteral("Server");
        server.serverNode = true;
        server.hasClaims = true;
        for (const TServerClaim &c : rest) {
            // claimId stays 0, since no local claim exists for this record.
            auto record = std::make_shared<TClaimStateRecord>();
            record->state = csServerOnly;
            record->serverClaimId = c.serverClaimId;
            record->version = c.version;
            server.claims.push_back({c.claimNumber, record});
        }
        tree.push_back(std::move(server));
    }
    return tree;
}

namespace {

// Check mark for equal versions, down arrow where the server has something to fetch, up arrow for
// the other states.
QStyle::StandardPixmap claimPicture(int state)
{
    switch (state) {
    case csInSync:
        return QStyle::SP_DialogApplyButton;
    case csServerNewer:
    case csServerOnly:
        return QStyle::SP_ArrowDown;
    default:
        return QStyle::SP_ArrowUp;
    }
}

} // namespace

// Builds the items without a parent widget and hands them to the tree in one call, after which the
// tree owns them. The local claim id and the drawer id are stored under Qt::UserRole.
void FillStatusTree(QTreeWidget *tree, const TClaimTree &master, int state)
{
    tree->clear();
    QStyle *style = QApplication::style();
    const QIcon claimIcon = style->standardIcon(claimPicture(state));
    const QIcon emptyDrawer = style->standardIcon(QStyle::SP_DirIcon);
    const QIcon fullDrawer = style->standardIcon(QStyle::SP_DirOpenIcon);
    QList<QTreeWidgetItem *> drawers;
    for (const TDrawerNode &drawer : master) {
        QTreeWidgetItem *item = nullptr;
        for (const TClaimNode &claim : drawer.claims) {
            if (claim.record->state != state)
                continue;
            // The drawer's item is made at its first claim of this state, so drawers without one
            // do not appear.
            if (!item) {
                item = new QTreeWidgetItem(QStringList{drawer.text});
                drawers << item;
                item->setIcon(0, drawer.hasClaims ? fullDrawer : emptyDrawer);
                item->setData(0, Qt::UserRole, drawer.boxId);
            }
            auto *child = new QTreeWidgetItem(item, QStringList{claim.text});
            child->setIcon(0, claimIcon);
            child->setData(0, Qt::UserRole, claim.record->claimId);
        }
    }
    tree->addTopLevelItems(drawers);
    tree->expandAll();
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}
