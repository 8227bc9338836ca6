#pragma once
// The warehouse's list of the user's claims ("claims.dat") and the matching of the local
// claims against it: each local claim, and each server claim without a local copy, gets
// one state record that its nodes in every claim tree share.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QTreeWidget;

namespace orv::db {
class DataSet;
}

// One record of "claims.dat".
struct TServerClaim {
    QString claimNumber;
    qint32 serverClaimId = 0;
    qint32 version = 0;
};
inline constexpr int kServerClaimRecordSize = 49;
// The records of `bytes`; a short remainder is ignored.
QList<TServerClaim> ParseServerClaimList(const QByteArray &bytes);
// One record as the warehouse writes it (the bytes the client does not read are zero).
QByteArray ServerClaimRecordBytes(const TServerClaim &claim);

// The claim states.
enum TClaimState {
    csUnmatched = -1,
    csInSync = 0,       // same server id and version on both sides, or stored in this window
    csServerOlder = 1,  // the local version is higher: needs storing
    csNotOnServer = 2,  // no server claim id yet
    csServerNewer = 3,  // the server holds a newer version
    csServerOnly = 4,   // listed under "Server"
    csNotActive = 5,    // a server claim id the server does not list
};

struct TClaimStateRecord {
    int state = csUnmatched;
    int claimId = 0;
    int serverClaimId = 0;
    int version = 0;
};

// The working copy of the server list: records are taken out as local claims match them,
// found through a hash of their server ids (the first of equal ids first).
class TServerClaimMatcher {
public:
    explicit TServerClaimMatcher(const QList<TServerClaim> &list);
    // Takes the first remaining record with `serverClaimId`; nullptr when none is left.
    const TServerClaim *take(qint32 serverClaimId);
    // The records not taken, in list order.
    QList<TServerClaim> remaining() const;

private:
    const QList<TServerClaim> &m_list;
    std::vector<bool> m_taken;
    std::unordered_map<qint32, std::vector<int>> m_byId; // indices in list order
    std::unordered_map<qint32, size_t> m_next;
};

// Sets the state of a local claim's record and takes its server record out of `matcher`.
void MatchLocalClaim(TClaimStateRecord &record, TServerClaimMatcher &matcher);

struct TClaimNode {
    QString text;
    std::shared_ptr<TClaimStateRecord> record;
};
struct TDrawerNode {
    QString text;
    int boxId = 0;
    bool serverNode = false;
    bool hasClaims = false;
    std::vector<TClaimNode> claims;
};
using TClaimTree = std::vector<TDrawerNode>;

// Builds the tree of the drawers of `userId` in `boxes` (fields BoxName, BoxID, UserID)
// with their claims from `catalogue` (ordered by its "File Number" index; training and
// demonstration claims left out), matched against `serverList`, and a last node "Server"
// for the server claims left over. The catalogue's filter and index are restored.
TClaimTree BuildClaimTree(orv::db::DataSet &boxes, orv::db::DataSet &catalogue, int userId,
                          const QList<TServerClaim> &serverList);

// Fills `tree` with the claims of `state` and the drawers that still hold some.
void FillStatusTree(QTreeWidget *tree, const TClaimTree &master, int state);
