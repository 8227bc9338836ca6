#pragma once
// The list of warehouse messages as a tree of threads: for one claim (the claim's
// "Messages" document) or for all the user's claims by drawer and claim (inside the
// "ORVANE Warehouse Messages" window). A thread is a message from the warehouse and the
// replies to it; the user only replies. The list query keeps its changes cached and
// writes them at once after every post and delete.

#include "foundation/OrvaneReportForm.h"

#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
namespace orv::db {
class DataSet;
class Query;
} // namespace orv::db

// The options of the list.
enum TMessagesOption : unsigned {
    moClaimOnly = 1,
    moUrgentOnly = 2,
    moFlaggedOnly = 4,
};

// The record of one message node; drawer and claim nodes have none.
struct TDataObj {
    int UMessageId = 0;
    QString From, To, Subject;
    bool IsOwner = false, IsNew = false, IsUrgent = false, IsFlagged = false, IsFlagComplete = false;
    QDateTime Sent, Received; // local time; invalid: no time
    QDate ReplyBy;            // invalid: none
};

// The images of the tree by role.
enum TMessageImage {
    imgRead = 0,
    imgUnread = 1,
    imgNotPickedUp = 2,
    imgOpen = 3,
    imgEdit = 4,
    imgReply = 5,
    imgDelete = 6,
    imgUrgent = 7,
    imgFlagged = 8,
    imgFlagComplete = 9,
    imgNotUploaded = 10,
};
QIcon MessageImage(int index);

// The list query's text; `srvClaimId` is used with moClaimOnly, `userId` without.
QString BuildListQueryText(unsigned options, int srvClaimId, int userId);
// The record of the current row of a message dataset.
TDataObj ReadDataObj(const orv::db::DataSet &row);

class TfrmMessages : public TOrvaneReportForm {
    Q_OBJECT
public:
    // Builds and opens the queries and fills the tree; with moClaimOnly the claim is the
    // current row of the shared claims table.
    TfrmMessages(QWidget *owner, unsigned options);
    ~TfrmMessages() override;

    void PrintDocument() override {}

    // Column numbers of the tree.
    enum Column { colUrgent = 0, colState, colFlag, colDescription, colFrom, colTo, colSubject, colSent, colReceived };
    // The item data role holding a column's image index (-1: none).
    static constexpr int ImageRole = Qt::UserRole + 1;

    QTreeWidget *tvMessages;
    QMenu *pmMessages;
    QAction *miOpen, *miEdit, *miReply, *miMarkUnread, *miMarkRead, *miDelete, *miFlagComplete, *miFlagIncomplete;
    std::unique_ptr<orv::db::Query> qryList, qryThreads;

    unsigned Options() const { return m_options; }
    void BuildListQuery();
    void FillMessageTree();
    // The record of a message node; null for drawer and claim nodes.
    static TDataObj *DataOf(QTreeWidgetItem *node);
    // Sets which menu items show for `node`.
    void UpdateMenuItems(QTreeWidgetItem *node);
    void ApplyMessageUpdates();

    // The commands on the selected node.
    void miOpenEditClick();
    void miReplyClick();
    void miMarkReadClick();
    void miDeleteClick();
    void miFlagCompleteClick();

private:
    void contextMenuRequested(const QPoint &pos);
    void nodeDoubleClicked(QTreeWidgetItem *node);
    void styleNode(QTreeWidgetItem *node);
    bool locateMessage(int messageId);
    void postList();
    void CreateReply(QTreeWidgetItem *selected);

    unsigned m_options;
    bool m_insertPending = false;
};
