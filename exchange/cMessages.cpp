/*
 * Shows claim messages as a tree of threads and carries out the actions of its context menu.
 * qryList holds the messages that match the options, with cached updates, while qryThreads holds
 * thread openers without those filters. FillMessageTree joins the two into nodes that each carry a
 * TDataObj, and styleNode turns that record into texts, icons and colours. An action finds its row
 * with locateMessage, edits it, saves through postList, then reads the record again and restyles
 * the node. New replies take a separate route, switched on by m_insertPending.
 */
#include "exchange/cMessages.h"

#include "controls/ModalRunner.h"
#include "exchange/dMessage.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Query;

namespace {

// Must match the column constants of TfrmMessages and the caption list in the constructor, since
// loops over the columns run to this number.
constexpr int kColumnCount = 9;
const QColor kOwnBackground(0xFF, 0xFF, 0x00); // yellow

// A node of the tree; message nodes hold their record.
class TMessageNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Stays null on drawer and claim nodes. The actions recognise a message by this pointer being
    // set.
    std::unique_ptr<TDataObj> data;
};

// Draws red overdue messages in the selection's colour while selected, and the
// description of a message indented a little.
class TMessageDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call puts the node's own foreground, red when overdue, into the Text colour, so
        // the replacement has to come after it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            option->palette.setBrush(QPalette::Text, option->palette.highlightedText());
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        // styleNode sets this role on message nodes only, so drawer and claim captions are drawn
        // without the indent.
        if (index.column() == TfrmMessages::colDescription && index.data(Qt::UserRole).toBool())
            o.rect.adjust(4, 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

QPixmap drawImage(int index)
{
    // The pixmap starts transparent, and an index without a case returns it that way. The
    // coordinates below assume the 16 by 16 size.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto envelope = [&p](const QColor &fill, bool open) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        p.drawRect(1, 4, 13, 9);
        if (open) {
            p.drawLine(1, 4, 7, 1);
            p.drawLine(14, 4, 7, 1);
        }
        p.drawLine(1, 4, 7, 9);
        p.drawLine(14, 4, 7, 9);
    };
    auto flag = [&p](const QColor &fill) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(3, 1, 3, 15);
        p.fillRect(4, 2, 10, 6, fill);
    };
    switch (index) {
    case imgRead: envelope(QColor(0xF0, 0xF0, 0xF0), true); break;
    case imgUnread: envelope(QColor(0xFF, 0xE0, 0x80), false); break;
    case imgNotPickedUp:
        envelope(QColor(0xC0, 0xE0, 0xFF), false);
        p.setPen(QPen(QColor(0, 0, 0xA0), 2));
        p.drawLine(9, 14, 15, 14);
        break;
    case imgOpen: envelope(Qt::white, true); break;
    case imgEdit:
        p.setPen(QPen(QColor(0x80, 0x40, 0), 3));
        p.drawLine(3, 13, 13, 3);
        break;
    case imgReply:
        p.setPen(QPen(QColor(0, 0x80, 0), 2));
        p.drawLine(2, 8, 14, 8);
        p.drawLine(2, 8, 6, 4);
        p.drawLine(2, 8, 6, 12);
        break;
    case imgDelete:
        p.setPen(QPen(QColor(0xC0, 0, 0), 2));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case imgUrgent:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0, 0));
        p.drawRect(6, 1, 4, 10);
        p.drawEllipse(6, 12, 4, 3);
        break;
    case imgFlagged: flag(QColor(0xD0, 0x20, 0x20)); break;
    case imgFlagComplete:
        p.setPen(QPen(QColor(0, 0x90, 0), 2));
        p.drawLine(2, 8, 6, 13);
        p.drawLine(6, 13, 14, 3);
        break;
    case imgNotUploaded:
        envelope(QColor(0xFF, 0xFF, 0xA0), false);
        p.setPen(QPen(QColor(0x80, 0x80, 0), 2));
        p.drawLine(12, 1, 12, 6);
        break;
    default: break;
    }
    return pm;
}

void setImage(QTreeWidgetItem *node, int column, int image)
{
    // The number is kept beside the icon, so it can be read back from the node to tell which image
    // is shown. A negative image, such as -1 for a message that is not urgent, clears the icon.
    node->setData(column, TfrmMessages::ImageRole, image);
    node->setIcon(column, image < 0 ? QIcon() : MessageImage(image));
}

void makeVisible(QTreeWidgetItem *node)
{
    // Opens the ancestors only; the node's own children stay as they were. It has an effect only
    // once the node hangs in the tree.
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
}

int intOf(const DataSet &row, const char *name)
{
    return row.fieldByName(QLatin1String(name))->asInteger();
}

bool isBlank(const DataSet &row, const char *name) { return row.fieldByName(QLatin1String(name))->isNull(); }

} // namespace

QIcon MessageImage(int index)
{
    // Built at the first call, not at program start, because pixmaps need a running QApplication.
    // The loop ends at imgNotUploaded, so a new image number placed after it would get an empty
    // icon until the bound is moved.
    static QList<QIcon> images = [] {
        QList<QIcon> list;
        for (int i = 0; i <= imgNotUploaded; ++i)
            list << QIcon(drawImage(i));
        return list;
    }();
    return index >= 0 && index < images.size() ? images.at(index) : QIcon();
}

QString BuildListQueryText(unsigned options, int srvClaimId, int userId)
{
    // The claim form selects no box or claim columns, so FillMessageTree must not ask for them in
    // that mode. In the other form the condition on B.UserId also drops messages without a claim
    // or box, because a null user id never equals the given one.
    QStringList sql;
    if (options & moClaimOnly) {
        sql << QStringLiteral("SELECT M.*") << QStringLiteral("FROM Messages M")
            << QStringLiteral("WHERE (M.SRVClaimId = %1)").arg(srvClaimId);
    } else {
        sql << QStringLiteral("SELECT M.*, C.ClaimId, C.UsersClaimName, B.BoxId, B.BoxName")
            << QStringLiteral("FROM Messages M LEFT JOIN Claims C ON M.SRVClaimId = C.SRVClaimId LEFT JOIN Boxes B ON "
                              "C.BoxId = B.BoxId")
            << QStringLiteral("WHERE (B.UserId = %1)").arg(userId);
    }
    const bool urgent = options & moUrgentOnly;
    const bool flagged = options & moFlaggedOnly;
    // With both filters set a message needs only one of the marks, not both.
    if (urgent && flagged)
        sql << QStringLiteral(" AND ((M.IsUrgent = 'T') OR (M.IsFlagged = 'T'))");
    else if (urgent)
        sql << QStringLiteral(" AND (M.IsUrgent = 'T')");
    else if (flagged)
        sql << QStringLiteral(" AND (M.IsFlagged = 'T')");
    // Ascending order is what FillMessageTree counts on: it walks the rows backwards to get the
    // newest first.
    sql << QStringLiteral("ORDER BY M.UMessageId ASC");
    return sql.join(QLatin1Char('\n'));
}

TDataObj ReadDataObj(const DataSet &row)
{
    // Reads the row the cursor stands on into a copy that stays valid when the cursor moves. It
    // serves both queries. Sent and Received go through MessageTimeToLocal, while ReplyBy is a
    // plain date and is taken as stored.
    TDataObj d;
    auto text = [&row](const char *name) { return row.fieldByName(QLatin1String(name))->asString(); };
    auto flag = [&row](const char *name) { return row.fieldByName(QLatin1String(name))->asBoolean(); };
    d.UMessageId = intOf(row, "UMessageId");
    d.From = text("From");
    d.To = text("To");
    d.Subject = text("Subject");
    d.IsOwner = flag("IsOwner");
    d.IsNew = flag("IsNew");
    d.IsUrgent = flag("IsUrgent");
    d.IsFlagged = flag("IsFlagged");
    d.IsFlagComplete = flag("IsFlagComplete");
    d.Sent = MessageTimeToLocal(row.fieldByName(QStringLiteral("Sent"))->asDateTime());
    d.Received = MessageTimeToLocal(row.fieldByName(QStringLiteral("Received"))->asDateTime());
    d.ReplyBy = row.fieldByName(QStringLiteral("ReplyBy"))->asDate();
    return d;
}

TfrmMessages::TfrmMessages(QWidget *owner, unsigned options) : TOrvaneReportForm(owner), m_options(options)
{
    setObjectName(QStringLiteral("TfrmMessages"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tvMessages = new QTreeWidget(this);
    tvMessages->setObjectName(QStringLiteral("tvMessages"));
    tvMessages->setColumnCount(kColumnCount);
    // Puts the branch lines and expand marks into the Description column; by default they would
    // sit in the first column, which is a narrow icon column here.
    tvMessages->setTreePosition(colDescription);
    tvMessages->setItemDelegate(new TMessageDelegate(tvMessages));
    tvMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the tree measure one row instead of all, which is correct only while every row has the
    // same height.
    tvMessages->setUniformRowHeights(true);
    QTreeWidgetItem *header = tvMessages->headerItem();
    const char *const captions[kColumnCount] = {"", "", "", "Description", "From", "To", "Subject", "Sent", "Received"};
    for (int c = 0; c < kColumnCount; ++c) {
        header->setText(c, QLatin1String(captions[c]));
        header->setTextAlignment(c, Qt::AlignCenter);
    }
    header->setIcon(colUrgent, MessageImage(imgUrgent));
    header->setIcon(colState, MessageImage(imgUnread));
    header->setIcon(colFlag, MessageImage(imgFlagged));
    for (int c = colUrgent; c <= colFlag; ++c)
        tvMessages->setColumnWidth(c, 24);
    tvMessages->setColumnWidth(colDescription, 220);
    layout->addWidget(tvMessages);

    pmMessages = new QMenu(this);
    pmMessages->setObjectName(QStringLiteral("pmMessages"));
    // Open and Edit share one slot, as do the two read items and the two flag items. The slot
    // looks at the message's state, not at which item was chosen.
    auto item = [this](const char *name, const char *text, int image, void (TfrmMessages::*slot)()) {
        QAction *a = pmMessages->addAction(MessageImage(image), QString::fromLatin1(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    miOpen = item("miOpen", "&Open", imgOpen, &TfrmMessages::miOpenEditClick);
    miEdit = item("miEdit", "&Edit", imgEdit, &TfrmMessages::miOpenEditClick);
    miReply = item("miReply", "&Reply", imgReply, &TfrmMessages::miReplyClick);
    miMarkUnread = item("miMarkUnread", "Mark as U&nread", imgUnread, &TfrmMessages::miMarkReadClick);
    miMarkRead = item("miMarkRead", "Mar&k as Read", imgRead, &TfrmMessages::miMarkReadClick);
    miDelete = item("miDelete", "&Delete", imgDelete, &TfrmMessages::miDeleteClick);
    miFlagComplete = item("miFlagComplete", "Flag Com&plete", imgFlagComplete, &TfrmMessages::miFlagCompleteClick);
    miFlagIncomplete = item("miFlagIncomplete", "Flag &Incomplete", imgFlagged, &TfrmMessages::miFlagCompleteClick);

    connect(tvMessages, &QTreeWidget::customContextMenuRequested, this, &TfrmMessages::contextMenuRequested);
    connect(tvMessages, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) { nodeDoubleClicked(node); });

    qryList = std::make_unique<Query>();
    qryThreads = std::make_unique<Query>();
    BuildListQuery();
    qryList->open();
    qryThreads->setDatabaseName(DataRoot());
    // Takes the thread openers regardless of claim, user, urgency or flag. When the list is
    // limited to urgent messages, an urgent reply can still be shown beneath its opener that is
    // not urgent.
    qryThreads->setSql(QStringLiteral("SELECT *\nFrom Messages M\nWHERE (SRVParentMessageId is null)\nORDER BY M.SRVMessageId ASC"));
    qryThreads->open();
    // Comes last because it reads both queries, which must be open by then.
    FillMessageTree();
}

TfrmMessages::~TfrmMessages()
{
    tvMessages->clear();
    qryList->close();
    qryThreads->close();
}

void TfrmMessages::BuildListQuery()
{
    // Stays 0 when the claim view is asked for while no folder table is open; the query then looks
    // for claim number 0. The query is only prepared here, and the caller opens it.
    int srvClaimId = 0;
    if ((m_options & moClaimOnly) && FolderTable && FolderTable->active())
        srvClaimId = FolderTable->fieldByName(QStringLiteral("SRVClaimId"))->asInteger();
    qryList->close();
    qryList->setDatabaseName(DataRoot());
    qryList->setSql(BuildListQueryText(m_options, srvClaimId, CurrentUserID));
    qryList->setCachedUpdates(true);
    // The first statement is left empty because new rows do not go through the query;
    // ApplyMessageUpdates writes them through the table. The other two find their row by the old
    // key value. From and To are quoted in the update because they are SQL keywords.
    qryList->setUpdateSql(
        QString(),
        QStringLiteral("UPDATE Messages SET SRVClaimId = :SRVClaimId, SRVMessageId = :SRVMessageId, "
                       "SRVParentMessageId = :SRVParentMessageId, SRVParentReplyMessageId = :SRVParentReplyMessageId, "
                       "\"From\" = :From, \"To\" = :To, Sent = :Sent, Received = :Received, Subject = :Subject, "
                       "Message = :Message, IsOwner = :IsOwner, IsNew = :IsNew, IsUrgent = :IsUrgent, "
                       "IsFlagged = :IsFlagged, IsFlagComplete = :IsFlagComplete, ReplyBy = :ReplyBy, "
                       "HasFlagChanged = :HasFlagChanged WHERE UMessageId = :OLD_UMessageId"),
        QStringLiteral("DELETE FROM Messages WHERE UMessageId = :OLD_UMessageId"));
}

TDataObj *TfrmMessages::DataOf(QTreeWidgetItem *node)
{
    // The cast holds because all nodes put into this tree are TMessageNode objects; a plain
    // QTreeWidgetItem added here would break it. A null node is accepted and gives null, as does a
    // drawer or claim node.
    auto *n = static_cast<TMessageNode *>(node);
    return n ? n->data.get() : nullptr;
}

void TfrmMessages::styleNode(QTreeWidgetItem *node)
{
    const TDataObj *d = DataOf(node);
    if (!d)
        return;
    // Every column is written on each call, with an empty brush where nothing applies, so a node
    // can be restyled after a change without traces of its former state.
    for (int c = 0; c < kColumnCount; ++c)
        node->setBackground(c, d->IsOwner ? QBrush(kOwnBackground) : QBrush());
    node->setData(colDescription, Qt::UserRole, true);
    node->setText(colDescription, d->Subject);
    node->setText(colFrom, d->From);
    node->setText(colTo, d->To);
    node->setText(colSubject, d->Subject);
    node->setText(colSent, MessageTimeText(d->Sent));
    node->setText(colReceived, MessageTimeText(d->Received));
    setImage(node, colUrgent, d->IsUrgent ? imgUrgent : -1);
    // The cases go from general to particular. An own message that is still new has not been
    // uploaded; once uploaded it counts as not picked up until it has a Received time, and then
    // shows as read.
    int state = d->IsNew ? imgUnread : imgRead;
    if (d->IsOwner && d->IsNew)
        state = imgNotUploaded;
    else if (d->IsOwner && !d->Received.isValid())
        state = imgNotPickedUp;
    setImage(node, colState, state);
    setImage(node, colFlag, d->IsFlagged ? (d->IsFlagComplete ? imgFlagComplete : imgFlagged) : -1);
    const bool bold = !d->IsOwner && d->IsNew;
    // A flagged, unfinished message without a reply date counts as overdue at once. With a date it
    // turns red the day after, so one due today is not yet red.
    const bool overdue = d->IsFlagged && !d->IsFlagComplete && (!d->ReplyBy.isValid() || d->ReplyBy < QDate::currentDate());
    QFont font = tvMessages->font();
    font.setBold(bold);
    for (int c = 0; c < kColumnCount; ++c) {
        node->setFont(c, font);
        node->setForeground(c, overdue ? QBrush(Qt::red) : QBrush());
    }
    // Messages that still ask for attention are brought into view by opening the branches above
    // them. Nothing is closed again when that state ends.
    if (d->IsNew || (d->IsFlagged && !d->IsFlagComplete))
        makeVisible(node);
}

void TfrmMessages::FillMessageTree()
{
    tvMessages->setUpdatesEnabled(false);
    tvMessages->clear();
    const bool claimOnly = m_options & moClaimOnly;
    // The first messages of the threads, by server id.
    QHash<int, TDataObj> firsts;
    // Openers without a server id are left out, since no reply can refer to them.
    for (qryThreads->first(); !qryThreads->eof(); qryThreads->next())
        if (!isBlank(*qryThreads, "SRVMessageId"))
            firsts.insert(intOf(*qryThreads, "SRVMessageId"), ReadDataObj(*qryThreads));
    QHash<int, QTreeWidgetItem *> threads, drawers, claimNodes;
    QList<QTreeWidgetItem *> styled;

    // Finds or creates the drawer and claim nodes for the current row of qryList. The references
    // point into the hashes, so assigning a new node also stores it for the next message of the
    // same box or claim.
    auto claimNode = [&]() -> QTreeWidgetItem * {
        const int boxId = intOf(*qryList, "BoxId");
        QTreeWidgetItem *&drawer = drawers[boxId];
        if (!drawer) {
            drawer = new TMessageNode(tvMessages);
            drawer->setText(colDescription, qryList->fieldByName(QStringLiteral("BoxName"))->asString());
        }
        const int claimId = intOf(*qryList, "ClaimId");
        QTreeWidgetItem *&claim = claimNodes[claimId];
        if (!claim) {
            claim = new TMessageNode(drawer);
            claim->setText(colDescription, qryList->fieldByName(QStringLiteral("UsersClaimName"))->asString());
        }
        return claim;
    };
    auto newNode = [&](QTreeWidgetItem *parent, TDataObj record) {
        auto *node = parent ? new TMessageNode(parent) : new TMessageNode(tvMessages);
        node->data = std::make_unique<TDataObj>(std::move(record));
        styled << node;
        return node;
    };

    // Walking from the last row to the first puts a thread where its newest message falls. Take
    // rows with server ids 10, 11 and 12, where 12 answers 10: row 12 creates thread 10 and hangs
    // beneath it, row 11 follows as the second thread, and row 10 finds its thread already there.
    for (int recNo = qryList->recordCount(); recNo >= 1; --recNo) {
        qryList->setRecNo(recNo);
        const bool hasParent = !isBlank(*qryList, "SRVParentMessageId");
        const bool hasId = !isBlank(*qryList, "SRVMessageId");
        // A reply is filed under the id of its thread's opener, and an opener under its own id, so
        // both reach the same entry in threads.
        const int key = hasParent ? intOf(*qryList, "SRVParentMessageId") : intOf(*qryList, "SRVMessageId");
        QTreeWidgetItem *thread = (hasParent || hasId) ? threads.value(key) : nullptr;
        const auto first = firsts.constFind(key);
        if (!thread && (hasParent || hasId) && first != firsts.constEnd()) {
            thread = newNode(claimOnly ? nullptr : claimNode(), *first);
            threads.insert(key, thread);
        }
        if (!thread) {
            // A message whose thread's first message is missing (or a first message without
            // a server id) stands as a thread of its own.
            QTreeWidgetItem *own = newNode(claimOnly ? nullptr : claimNode(), ReadDataObj(*qryList));
            // Older replies to the same absent opener then gather beneath this node. A message
            // with neither id has no usable key and is not registered.
            if (hasParent || hasId)
                threads.insert(key, own);
        } else if (hasParent) {
            newNode(thread, ReadDataObj(*qryList));
        }
    }
    // The list holds message nodes only; drawers and claims keep their plain captions.
    for (QTreeWidgetItem *node : styled)
        styleNode(node);
    tvMessages->setUpdatesEnabled(true);
}

void TfrmMessages::UpdateMenuItems(QTreeWidgetItem *node)
{
    // Hidden items follow from who wrote the message and its state. An own message not yet
    // uploaded offers Edit and Delete only; a received, unread and flagged one offers Open, Reply,
    // Mark as Read and Flag Complete.
    const TDataObj *d = DataOf(node);
    const bool own = d && d->IsOwner;
    const bool isNew = d && d->IsNew;
    const bool flagged = d && d->IsFlagged;
    const bool complete = d && d->IsFlagComplete;
    miOpen->setVisible(!(own && isNew));
    miEdit->setVisible(own && isNew);
    miReply->setVisible(!own);
    miMarkUnread->setVisible(!isNew && !own);
    miMarkRead->setVisible(isNew && !own);
    miDelete->setVisible(own && isNew);
    miFlagComplete->setVisible(!own && flagged && !complete);
    miFlagIncomplete->setVisible(!own && flagged && complete);
}

void TfrmMessages::contextMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *node = tvMessages->itemAt(pos);
    if (!node)
        return;
    // The menu's slots work on the current item, so the clicked node must become current before
    // the menu opens. Drawer and claim nodes get no menu.
    tvMessages->setCurrentItem(node);
    if (!DataOf(node))
        return;
    UpdateMenuItems(node);
    pmMessages->popup(tvMessages->viewport()->mapToGlobal(pos));
}

void TfrmMessages::nodeDoubleClicked(QTreeWidgetItem *node)
{
    if (DataOf(node)) {
        // miOpenEditClick reads the current item, not the node passed in here.
        tvMessages->setCurrentItem(node);
        miOpenEditClick();
    }
}

bool TfrmMessages::locateMessage(int messageId)
{
    // Moves the list's cursor, which the edits after it depend on. It fails for a message outside
    // the list, for example a thread opener that came from qryThreads.
    return qryList->locate(QStringLiteral("UMessageId"), {messageId});
}

void TfrmMessages::postList()
{
    // post only places the change in the query's cache; the second step carries it to the
    // database.
    qryList->post();
    ApplyMessageUpdates();
}

void TfrmMessages::ApplyMessageUpdates()
{
    if (!m_insertPending) {
        qryList->applyUpdates();
        return;
    }
    // Cleared before the work starts, so that a failure below does not send the next ordinary edit
    // down the insert route.
    m_insertPending = false;
    // A new row goes in through the table, which gives it its key.
    orv::db::Table table(DataRoot(), QStringLiteral("Messages.DB"));
    table.open();
    table.append();
    auto copy = [&](const char *name) {
        table.fieldByName(QLatin1String(name))->setValue(qryList->fieldByName(QLatin1String(name))->value());
    };
    // SRVMessageId, Sent and Received are not copied and stay unset in the new row. IsNew is
    // forced to true, which together with IsOwner marks the message as not yet uploaded.
    for (const char *name : {"SRVClaimId", "SRVParentMessageId", "SRVParentReplyMessageId", "From", "To", "Subject",
                             "Message", "IsOwner", "IsUrgent", "IsFlagged", "IsFlagComplete", "HasFlagChanged"})
        copy(name);
    table.fieldByName(QStringLiteral("IsNew"))->setAsBoolean(true);
    const QDate replyBy = qryList->fieldByName(QStringLiteral("ReplyBy"))->asDate();
    // A date on or before DayZero is treated as no date, and the field is left unset.
    if (replyBy.isValid() && replyBy > orv::DayZero())
        copy("ReplyBy");
    table.post();
    const int newId = table.fieldByName(QStringLiteral("UMessageId"))->asInteger();
    table.close();
    // The cached row is dropped because the table already holds it. Reopening the query then
    // brings in the stored row with its new key, and the cursor is left on it, which CreateReply
    // relies on.
    qryList->cancelUpdates();
    qryList->close();
    qryList->open();
    if (!locateMessage(newId))
        throw orv::Exception(QStringLiteral("Message may not have been updated."));
}

void TfrmMessages::miOpenEditClick()
{
    QTreeWidgetItem *node = tvMessages->currentItem();
    TDataObj *d = DataOf(node);
    if (!d || TdlgMessage::OpenFor(d->UMessageId) || !locateMessage(d->UMessageId))
        return;
    // Only an own message that has not been uploaded may be changed; others open read-only.
    const bool editable = d->IsOwner && d->IsNew;
    TdlgMessage dlg(d->UMessageId, !editable, this);
    const TDataObj row = ReadDataObj(*qryList);
    dlg.setFrom(row.From);
    dlg.setTo(row.To);
    dlg.setIsUrgent(row.IsUrgent);
    dlg.setReplyBy(row.ReplyBy);
    dlg.setIsFlagged(row.IsFlagged);
    dlg.setSent(row.Sent);
    dlg.setReceived(row.Received);
    dlg.setSubject(row.Subject);
    dlg.setLines(qryList->fieldByName(QStringLiteral("Message"))->asString());
    const int result = orv::controls::ShowModal(dlg);
    if (editable) {
        // The cursor may have moved while the dialog was open, so the row is located again before
        // editing. A cancelled dialog leaves it untouched.
        if (result != QDialog::Accepted || !locateMessage(d->UMessageId))
            return;
        qryList->edit();
        qryList->fieldByName(QStringLiteral("Subject"))->setAsString(dlg.Subject());
        qryList->fieldByName(QStringLiteral("IsUrgent"))->setAsBoolean(dlg.IsUrgent());
        qryList->fieldByName(QStringLiteral("IsFlagged"))->setAsBoolean(dlg.IsFlagged());
        qryList->fieldByName(QStringLiteral("ReplyBy"))->setAsDate(dlg.ReplyBy());
        qryList->fieldByName(QStringLiteral("Message"))->setAsString(dlg.Lines());
        postList();
        *d = ReadDataObj(*qryList);
        styleNode(node);
    } else if (!d->IsOwner && d->IsNew) {
        // Opening a received message counts as reading it. The call toggles the mark, so it must
        // be made only while the message is still new.
        miMarkReadClick();
    }
}

void TfrmMessages::miMarkReadClick()
{
    QTreeWidgetItem *node = tvMessages->currentItem();
    TDataObj *d = DataOf(node);
    if (!d || !locateMessage(d->UMessageId))
        return;
    qryList->edit();
    Field *isNew = qryList->fieldByName(QStringLiteral("IsNew"));
    // Flips the stored value, which lets one slot serve both Mark as Read and Mark as Unread.
    isNew->setAsBoolean(!isNew->asBoolean());
    postList();
    *d = ReadDataObj(*qryList);
    styleNode(node);
    RefreshNewMessages();
}

void TfrmMessages::miDeleteClick()
{
    QTreeWidgetItem *node = tvMessages->currentItem();
    TDataObj *d = DataOf(node);
    if (!d || !locateMessage(d->UMessageId))
        return;
    qryList->deleteRecord();
    ApplyMessageUpdates();
    // Removed last, so the node remains if the database step throws. Its record goes with it, and
    // d must not be used afterwards.
    delete node;
}

void TfrmMessages::miFlagCompleteClick()
{
    QTreeWidgetItem *node = tvMessages->currentItem();
    TDataObj *d = DataOf(node);
    if (!d || !locateMessage(d->UMessageId))
        return;
    qryList->edit();
    // HasFlagChanged is flipped together with the flag, so two changes cancel out: from false and
    // false the first click gives true and true, the second returns both to false.
    for (const char *name : {"IsFlagComplete", "HasFlagChanged"}) {
        Field *f = qryList->fieldByName(QLatin1String(name));
        f->setAsBoolean(!f->asBoolean());
    }
    postList();
    *d = ReadDataObj(*qryList);
    styleNode(node);
}

void TfrmMessages::miReplyClick()
{
    QTreeWidgetItem *node = tvMessages->currentItem();
    // CreateReply opens its dialog with id 0, so this check keeps a second new message from being
    // started while one is open. It also guarantees the record that CreateReply uses without
    // testing.
    if (!DataOf(node) || TdlgMessage::OpenFor(0))
        return;
    CreateReply(node);
}

void TfrmMessages::CreateReply(QTreeWidgetItem *selected)
{
    TDataObj *d = DataOf(selected);
    TdlgMessage dlg(0, false, this);
    dlg.setFrom(d->To);
    dlg.setTo(d->From);
    dlg.setIsUrgent(false);
    dlg.setIsFlagged(false);
    dlg.setSubject(QStringLiteral("RE: ") + d->Subject);
    if (orv::controls::ShowModal(dlg) != QDialog::Accepted)
        return;
    // Threads are one level deep. An answer to a reply goes under the reply's parent; when the
    // parent is a claim node or absent, the selected message is itself the thread's head.
    QTreeWidgetItem *thread = selected->parent() && DataOf(selected->parent()) ? selected->parent() : selected;
    if (!locateMessage(d->UMessageId))
        return;
    bool readChanged = false;
    // Answering settles the message: it becomes read, and an open flag becomes complete. If
    // neither applies, nothing is written.
    if (d->IsNew || (d->IsFlagged && !d->IsFlagComplete)) {
        qryList->edit();
        if (d->IsNew) {
            qryList->fieldByName(QStringLiteral("IsNew"))->setAsBoolean(false);
            readChanged = true;
        }
        if (d->IsFlagged && !d->IsFlagComplete) {
            qryList->fieldByName(QStringLiteral("IsFlagComplete"))->setAsBoolean(true);
            Field *changed = qryList->fieldByName(QStringLiteral("HasFlagChanged"));
            changed->setAsBoolean(!changed->asBoolean());
        }
        postList();
        *d = ReadDataObj(*qryList);
        styleNode(selected);
    }
    // Must be read while the cursor is still on the answered message, as the search for the thread
    // below moves it.
    const QVariant answered = qryList->fieldByName(QStringLiteral("SRVMessageId"))->value();
    if (readChanged)
        RefreshNewMessages();
    // The thread's first message; a thread that stands for a reply whose first message is
    // missing takes the server id of that first message from the reply.
    const int threadMessage = DataOf(thread)->UMessageId;
    QVariant threadId, claimId;
    if (locateMessage(threadMessage)) {
        threadId = qryList->fieldByName(QStringLiteral("SRVParentMessageId"))->value();
        if (threadId.isNull())
            threadId = qryList->fieldByName(QStringLiteral("SRVMessageId"))->value();
        claimId = qryList->fieldByName(QStringLiteral("SRVClaimId"))->value();
    } else if (qryThreads->locate(QStringLiteral("UMessageId"), {threadMessage})) {
        threadId = qryThreads->fieldByName(QStringLiteral("SRVMessageId"))->value();
        claimId = qryThreads->fieldByName(QStringLiteral("SRVClaimId"))->value();
    } else {
        return;
    }
    qryList->append();
    // The new row names two messages: SRVParentMessageId is the thread's opener,
    // SRVParentReplyMessageId the message actually answered. In a reply to reply 12 of thread 10
    // they are 10 and 12. Its own server id stays null.
    auto set = [this](const char *name, const QVariant &value) { qryList->fieldByName(QLatin1String(name))->setValue(value); };
    set("SRVClaimId", claimId);
    set("SRVMessageId", QVariant());
    set("SRVParentMessageId", threadId);
    set("SRVParentReplyMessageId", answered);
    set("From", dlg.From());
    set("To", dlg.To());
    set("IsOwner", true);
    set("IsNew", true);
    set("IsUrgent", dlg.IsUrgent());
    set("IsFlagged", dlg.IsFlagged());
    set("IsFlagComplete", false);
    set("HasFlagChanged", false);
    const QDate replyBy = dlg.ReplyBy();
    set("ReplyBy", replyBy.isValid() ? QVariant(replyBy) : QVariant());
    set("Subject", dlg.Subject());
    set("Message", dlg.Lines());
    // Has to be set before postList; otherwise the row would go to applyUpdates, which has no
    // insert statement for it.
    m_insertPending = true;
    postList();

    // The newest message comes first.
    auto *node = new TMessageNode;
    // Position 0 matches the order FillMessageTree produces. The node must be in the tree before
    // it is styled, because making it visible works through its parents.
    thread->insertChild(0, node);
    node->data = std::make_unique<TDataObj>();
    TDataObj &record = *node->data;
    // The cursor is on the freshly stored row here, so this is the key given by the table. Later
    // actions on the node find their row by it.
    record.UMessageId = intOf(*qryList, "UMessageId");
    record.From = dlg.From();
    record.To = dlg.To();
    record.Subject = dlg.Subject();
    record.IsOwner = true;
    record.IsNew = true;
    record.IsUrgent = dlg.IsUrgent();
    record.IsFlagged = dlg.IsFlagged();
    record.ReplyBy = replyBy;
    styleNode(node);
    makeVisible(node);
}
