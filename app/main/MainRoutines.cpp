// Small routines of the main window: the reset of the claim tree panel, the claim counts
// behind the status bar and the start-up warning about too many claims, the owner and
// user-name lookups, and the search of the claim tree for a document section.
#include "app/main/MainForm.h"

#include "appcore/Edition.h"
#include "app/security/SecurityGuard.h"
#include "claims/ClaimDialogs.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;
constexpr std::size_t kNodeBlockSize = 4;
constexpr int kNodeTableRole = Qt::UserRole;
constexpr int kNodeBlockRole = Qt::UserRole + 1;

void paint(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

// The counts of the data root's claims (`where` chooses them; empty for all), all and
// closed ones, read in one pass over the table: on a large data root each pass is a
// noticeable part of the start.
void countClaims(const QString &where, int &total, int &closed)
{
    // Both counts are read from one index (made once) instead of every claim's row. A data
    // root that cannot be written counts on, only slower.
    orv::IgnoringFailures([] {
        orv::db::ensureSearchIndex(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"),
                                   {QStringLiteral("UserID"), QStringLiteral("ClaimIsClosed"), QStringLiteral("ClaimId")});
    });
    orv::db::Query query(QLatin1String(kDataRootAlias),
                         QStringLiteral("Select Count(CA.ClaimID) as ClaimCount,\n"
                                        "  Count(Case When CA.ClaimIsClosed = 'T' Then CA.ClaimID End) as ClosedCount\n"
                                        "from Claims CA")
                             + (where.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where));
    if (SafeOpen(&query, kMsgId))
        orv::SilentAbort();
    total = query.fieldByName(QStringLiteral("ClaimCount"))->asInteger();
    closed = query.fieldByName(QStringLiteral("ClosedCount"))->asInteger();
    SafeClose(&query, kMsgId);
}

// The `result` field of the first row of a data-root table whose `key` field holds `id`;
// `none` when no row does.
QVariant lookupById(const QString &tableName, const QString &key, int id, const QString &result, const QVariant &none)
{
    orv::db::Table table(QLatin1String(kDataRootAlias), tableName);
    if (SafeOpen(&table, kMsgId))
        orv::SilentAbort();
    QVariant found = none;
    for (table.first(); !table.eof(); table.next())
        if (table.fieldByName(key)->asInteger() == id) {
            found = table.fieldByName(result)->value();
            break;
        }
    SafeClose(&table, kMsgId);
    return found;
}

// The first level-2 node of the section kind, numbered from 1; 0 when there is none.
int sectionNode(const QTreeWidget *tree, int kind)
{
    const int count = OutlineItemCount(tree);
    for (int i = 1; i <= count; ++i) {
        const QTreeWidgetItem *item = OutlineItem(tree, i);
        if (OutlineLevel(item) != 2)
            continue;
        if (const QObject *table = TMainForm::NodeTable(item); table && table->property("Tag").toInt() == kind)
            return i;
    }
    return 0;
}

} // namespace

void TMainForm::SetNodeTable(QTreeWidgetItem *item, QObject *table)
{
    item->setData(0, kNodeTableRole, QVariant::fromValue(table));
}

QObject *TMainForm::NodeTable(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kNodeTableRole).value<QObject *>() : nullptr;
}

void TMainForm::SetNodeBlock(QTreeWidgetItem *item, void *block)
{
    item->setData(0, kNodeBlockRole, QVariant::fromValue(reinterpret_cast<quintptr>(block)));
}

void *TMainForm::NodeBlock(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<void *>(item->data(0, kNodeBlockRole).value<quintptr>()) : nullptr;
}

void TMainForm::ClearDetailView()
{
    const int count = OutlineItemCount(ODetails);
    for (int i = 1; i <= count; ++i) {
        QTreeWidgetItem *item = OutlineItem(ODetails, i);
        const int level = OutlineLevel(item);
        if (level == 2) {
            delete NodeTable(item);
            SetNodeTable(item, nullptr);
        } else if (level == 3 || level == 4) {
            if (void *block = NodeBlock(item)) {
                FreeTrackedMem(block, kNodeBlockSize, QStringLiteral("ClearDetailView"));
                SetNodeBlock(item, nullptr);
            }
        }
    }
    ODetails->clear();

    const QColor buttonFace = palette().color(QPalette::Button);
    auto disableTreeButton = [&] {
        sbOpen->setProperty("Tag", 0);
        sbOpen->setText(QStringLiteral("Enclosure Tree Disabled"));
        sbOpen->setEnabled(false);
        paint(Panel3, buttonFace);
    };
    if (SelectedClaimCount() > 1) {
        disableTreeButton();
        pnClaim->setText(QStringLiteral("MULTI-SELECT ENABLED"));
        Panel_Tree->hide();
        return;
    }
    Panel_Tree->show();
    if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty()) {
        OpenClaimId = -1;
        disableTreeButton();
        Panel_Message->hide();
    } else {
        OpenClaimId = FolderTable->fieldByName(QStringLiteral("ClaimId"))->asInteger();
        sbOpen->setProperty("Tag", 1);
        sbOpen->setText(CurrentEdition() == Edition::Contractor ? QStringLiteral("SHOW File Enclosure Tree")
                                                                : QStringLiteral("SHOW Claim Enclosure Tree"));
        sbOpen->setEnabled(true);
        paint(Panel3, Qt::red);
        Panel_Message->show();
    }
}

int TMainForm::CountDrawerClaims(int drawerId)
{
    if (!Security1 || !Security1->isLoggedIn() || !FolderTable)
        return 0;
    orv::db::Table claims(FolderTable->databaseName(), FolderTable->tableName());
    claims.setObjectName(QStringLiteral("CountDrawerClaims"));
    QString filter = QStringLiteral("(BoxID = ") + QString::number(drawerId) + QLatin1Char(')');
    if (CurrentAccessLevel != 10)
        filter += QStringLiteral(" and (UserID = ") + QString::number(CurrentUserID) + QLatin1Char(')');
    claims.setFilter(filter);
    claims.setFiltered(true);
    if (SafeOpen(&claims, kMsgId))
        orv::SilentAbort();
    const int count = claims.recordCount();
    SafeClose(&claims, kMsgId);
    return count;
}

void TMainForm::GetUserClaimCounts(int &total, int &closed)
{
    total = -1;
    closed = -1;
    // Level 10 sees every drawer, so its counts are over every claim.
    countClaims(CurrentAccessLevel == 10 ? QString()
                                         : QStringLiteral("(CA.UserID = ") + QString::number(CurrentUserID) + QLatin1Char(')'),
                total, closed);
}

void TMainForm::WarnExcessiveClaims()
{
    if (CurrentEdition() != Edition::Adjuster)
        return;
    const bool show = ReadUserPrefBool(QStringLiteral("ShowExcessiveClaimWarn"), true);
    if (!show)
        return;
    const bool allUsers = CurrentAccessLevel == 10;
    const int threshold = allUsers ? 500 : 250;
    int total = 0, closed = 0;
    GetUserClaimCounts(total, closed);
    if (total < threshold)
        return;
    std::unique_ptr<TFormExcessiveClaims> form(TFormExcessiveClaims::CreateWithCounts(this, allUsers, show, total, closed));
    orv::controls::ShowModal(*form);
}

int TMainForm::GetDrawerOwner(int drawerId)
{
    return lookupById(QStringLiteral("Boxes.db"), QStringLiteral("BoxID"), drawerId, QStringLiteral("UserID"), -1).toInt();
}

QString TMainForm::GetUserName(int userId)
{
    return lookupById(QStringLiteral("Control.db"), QStringLiteral("UserID"), userId, QStringLiteral("UserName"),
                      QStringLiteral("Unknown"))
        .toString();
}

int TMainForm::FindSectionNode(const QTreeWidget *tree, int kind)
{
    const int node = sectionNode(tree, kind);
    return node > 0 ? node : 1;
}

int TMainForm::FindSectionPageNode(const QTreeWidget *tree, int kind)
{
    const int node = sectionNode(tree, kind);
    return node > 0 ? node + 2 : 1;
}
