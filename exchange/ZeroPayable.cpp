/*
 * Finds claims whose covered estimates come to nothing and presents them for review. Scan walks
 * the claim ids given to the constructor and calls scanClaim, which opens the tables in the
 * claim's own folder and adds a row to Results for an estimate with coverage applied. EstType is
 * filled in only on rows that meet the zero test, and fillTree uses that to choose what goes into
 * Tree and Nodes. WriteReport prints from Nodes rather than from the database, so Scan has to run
 * before the window is shown or its listing saved.
 */
#include "exchange/ZeroPayable.h"

#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/Windows1252.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using orv::db::FieldType;

// The claim amount that each estimate type is tested against.
QString claimAmountField(int estimateType)
{
    // A type outside these four gives an empty name, which scanClaim takes as no amount to test,
    // so such an estimate never counts as zero payable. Type 2 is tested against Building_Claim,
    // type 3 against nothing.
    switch (estimateType) {
    case 2: return QStringLiteral("Building_Claim");
    case 8: return QStringLiteral("APS_Claim");
    case 9: return QStringLiteral("Contents_Claim");
    case 10: return QStringLiteral("ALE_Claim");
    default: return QString();
    }
}

bool nearZero(double value)
{
    // Amounts are floating point, so an exact comparison with 0 could miss a rounding remainder.
    // 0.004 and -0.004 count as zero, 0.01 does not.
    return std::fabs(value) < 0.01;
}

QString text(orv::db::DataSet &t, const char *field)
{
    // A field the table lacks reads as an empty string here, whereas callers of fieldByName go on
    // as if the field exists.
    orv::db::Field *f = t.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Pads with spaces up to `width`; a longer value keeps its length.
QString pad(const QString &value, int width)
{
    return value.leftJustified(width, QLatin1Char(' '), false);
}

} // namespace

const QStringList &TFormZeroPayable::ColumnCaptions()
{
    // This is the tree's column order. fillTree builds its claim rows from seven strings in the
    // same sequence, so a caption added or moved here needs the same change there.
    static const QStringList captions = {QStringLiteral("Drawer"),         QStringLiteral("Our File #"),
                                         QStringLiteral("Ins Last Name"),  QStringLiteral("Ins First Name"),
                                         QStringLiteral("Policy #"),       QStringLiteral("Claim #"),
                                         QStringLiteral("Date Of Loss")};
    return captions;
}

TFormZeroPayable::TFormZeroPayable(QWidget *owner, const QList<int> &claimIds) : QDialog(owner), m_claimIds(claimIds)
{
    setObjectName(QStringLiteral("FormZeroPayable"));
    setWindowTitle(QStringLiteral("Claims with Zero Claim Payable Amount"));
    auto *layout = new QVBoxLayout(this);
    LblInstruction = new QLabel(
        QStringLiteral("Please review the following claims to verify that the Coverage Limits and/or Estimate Totals are correct. "),
        this);
    LblInstruction->setObjectName(QStringLiteral("LblInstruction"));
    LblInstruction->setWordWrap(true);
    QFont bold = LblInstruction->font();
    bold.setBold(true);
    LblInstruction->setFont(bold);
    QPalette red = LblInstruction->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LblInstruction->setPalette(red);
    layout->addWidget(LblInstruction);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(int(ColumnCaptions().size()));
    Tree->setHeaderLabels(ColumnCaptions());
    Tree->header()->setDefaultAlignment(Qt::AlignCenter);
    Tree->setTextElideMode(Qt::ElideRight);
    Tree->setRootIsDecorated(true);
    layout->addWidget(Tree, 1);
    auto *bottom = new QHBoxLayout;
    EFileName = new QLineEdit(this);
    EFileName->setObjectName(QStringLiteral("EFileName"));
    BtnSave = new QPushButton(QStringLiteral("Save Listing"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    bottom->addWidget(EFileName, 1);
    bottom->addWidget(BtnSave);
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);
    // Exceptions must not travel out of a slot into Qt's event loop, so errors raised while saving
    // are shown here. A silent one ends the click without a message.
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        try {
            SaveListingClick();
        } catch (const orv::Exception &e) {
            if (!e.isSilent())
                orv::Messages().showException(e.message());
        }
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    Results = new orv::db::MemTable(this);
    Results->addField(QStringLiteral("Drawer"), FieldType::Alpha, 20);
    // A row where this field stays null was examined but did not meet the zero test; fillTree
    // passes over it.
    Results->addField(QStringLiteral("EstType"), FieldType::Long);
    Results->addField(QStringLiteral("UsersClaimName"), FieldType::Alpha, 24);
    Results->addField(QStringLiteral("InsLastName"), FieldType::Alpha, 40);
    Results->addField(QStringLiteral("InsFirstName"), FieldType::Alpha, 18);
    Results->addField(QStringLiteral("PolicyNumber"), FieldType::Alpha, 30);
    Results->addField(QStringLiteral("ClaimNumber"), FieldType::Alpha, 24);
    Results->addField(QStringLiteral("DateOfLoss"), FieldType::Timestamp);
    Results->open();
}

TFormZeroPayable::~TFormZeroPayable()
{
    // An exception that leaves a destructor ends the program, hence the wrapper around close. The
    // table object itself is a child of the dialog and is deleted with it afterwards.
    orv::IgnoringFailures([this] { Results->close(); });
}

bool TFormZeroPayable::Scan()
{
    bool found = false;
    // The flag is declared outside the lambda and captured by reference, so what scanClaim sets is
    // still there to return once Quietly comes back.
    orv::Quietly([this, &found] {
        orv::db::Table claims(DataRoot(), QStringLiteral("Claims.DB"));
        orv::db::Table drawers(DataRoot(), QStringLiteral("Boxes.DB"));
        claims.setReadOnly(true);
        drawers.setReadOnly(true);
        if (SafeOpen(&claims, 999) || SafeOpen(&drawers, 999))
            orv::SilentAbort();
        // locate leaves the claims cursor on the matching row, and scanClaim reads the claim from
        // that position. An id that is not in the table is skipped.
        for (const int claimId : std::as_const(m_claimIds))
            if (claims.locate(QStringLiteral("ClaimId"), {claimId}))
                scanClaim(claims, drawers, found);
        SafeClose(&drawers, 999);
        SafeClose(&claims, 999);
    });
    return found;
}

void TFormZeroPayable::scanClaim(orv::db::Table &claims, orv::db::Table &drawers, bool &found)
{
    const QString subDir = text(claims, "ClaimSubDir");
    const QString folder = ResolvePath(DataRoot(), text(claims, "ClaimDir") + QLatin1Char('/') + subDir);
    // A claim without its folder's table is passed over; the claims after it are still
    // examined.
    if (subDir.isEmpty() || !QFileInfo::exists(ResolvePath(folder, QStringLiteral("claims.db"))))
        return;
    if (!QFileInfo::exists(ResolvePath(folder, QStringLiteral("Estimate.DB"))))
        return;
    orv::db::Table estimates(folder, QStringLiteral("Estimate.DB"));
    orv::db::Table coverage(folder, QStringLiteral("Coverage.DB"));
    estimates.setReadOnly(true);
    coverage.setReadOnly(true);
    // Closes both tables on every way out of the method, including an exception from the loop
    // below. It is declared after the tables, so it is destroyed before them and its references
    // are still valid.
    struct Closer {
        orv::db::Table &a, &b;
        ~Closer()
        {
            SafeClose(&a, 999);
            SafeClose(&b, 999);
        }
    } closer{estimates, coverage};
    if (SafeOpen(&estimates, 999) || SafeOpen(&coverage, 999))
        orv::SilentAbort();
    QString drawer;
    // Without a matching box the name stays empty, and the claim is later grouped under a drawer
    // node with no caption.
    if (drawers.locate(QStringLiteral("BoxID"), {claims.fieldByName(QStringLiteral("BoxID"))->value()}))
        drawer = text(drawers, "BoxName");
    for (estimates.first(); !estimates.eof(); estimates.next()) {
        if (!estimates.fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean())
            continue;
        // Besides checking that the estimate's coverage exists, this moves the coverage cursor to
        // that row; the ActualLimit read further down depends on it.
        if (!coverage.locate(QStringLiteral("UniqueTransaction"), {estimates.fieldByName(QStringLiteral("Coverage"))->value()}))
            continue;
        // The row is added before the zero test, so an estimate with a real amount leaves a row
        // too, only without an EstType.
        Results->append();
        Results->fieldByName(QStringLiteral("Drawer"))->setAsString(drawer.left(20));
        Results->fieldByName(QStringLiteral("UsersClaimName"))->setAsString(text(claims, "UsersClaimName"));
        Results->fieldByName(QStringLiteral("InsLastName"))->setAsString(text(claims, "Primary Ins Last Name"));
        Results->fieldByName(QStringLiteral("InsFirstName"))->setAsString(text(claims, "Primary Ins First Name"));
        Results->fieldByName(QStringLiteral("PolicyNumber"))->setAsString(text(claims, "PolicyNumber"));
        Results->fieldByName(QStringLiteral("ClaimNumber"))->setAsString(text(claims, "ClaimNumber"));
        Results->fieldByName(QStringLiteral("DateOfLoss"))->setValue(claims.fieldByName(QStringLiteral("DateOfLoss"))->value());
        const int type = estimates.fieldByName(QStringLiteral("EstimateType"))->asInteger();
        const QString amount = claimAmountField(type);
        orv::db::Field *claimAmount = amount.isEmpty() ? nullptr : claims.findField(amount);
        // Both amounts must be zero. With type 2, a limit of 0.00 and a Building_Claim of 0.004
        // mark the row; a limit of 5000 does not, whatever the claim amount. A Claims table
        // without the field gives a null pointer and no mark.
        if (claimAmount && nearZero(coverage.fieldByName(QStringLiteral("ActualLimit"))->asFloat())
            && nearZero(claimAmount->asFloat())) {
            Results->fieldByName(QStringLiteral("EstType"))->setAsInteger(type);
            // Only a zero payable amount is worth the window.
            found = true;
        }
        Results->post();
    }
}

void TFormZeroPayable::showEvent(QShowEvent *event)
{
    // The tree is built at the first showing and kept when the window is hidden and shown again.
    if (Nodes.isEmpty())
        fillTree();
    QDialog::showEvent(event);
}

void TFormZeroPayable::fillTree()
{
    // Clearing the tree deletes its items, so Nodes must be emptied along with it or its records
    // would keep pointers to deleted items.
    Tree->clear();
    Nodes.clear();
    // One drawer node per drawer, in the order met, with its claims beneath, each once.
    QList<QString> drawerOrder;
    QHash<QString, QList<TTreeInfo>> claimsOf;
    QSet<QString> listed;
    for (Results->first(); !Results->eof(); Results->next()) {
        if (Results->fieldByName(QStringLiteral("EstType"))->isNull())
            continue;
        const QString drawer = text(*Results, "Drawer");
        TTreeInfo info;
        info.level = 1;
        info.fileNumber = text(*Results, "UsersClaimName");
        info.lastName = text(*Results, "InsLastName");
        info.firstName = text(*Results, "InsFirstName");
        info.policyNumber = text(*Results, "PolicyNumber");
        info.claimNumber = text(*Results, "ClaimNumber");
        const QDateTime loss = Results->fieldByName(QStringLiteral("DateOfLoss"))->asDateTime();
        info.dateOfLoss = loss.isValid() ? loss.date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
        // A claim with several zero estimates has several rows but should appear once. The
        // separator, a control character, keeps neighbouring parts apart: without it \"AB\" and
        // \"C\" would give the same key as \"A\" and \"BC\". First name and date of loss do not
        // take part.
        const QString key = QStringList{drawer, info.fileNumber, info.claimNumber, info.policyNumber, info.lastName}.join(QChar(1));
        if (listed.contains(key))
            continue;
        listed.insert(key);
        if (!claimsOf.contains(drawer))
            drawerOrder << drawer;
        claimsOf[drawer] << info;
    }
    for (const QString &drawer : std::as_const(drawerOrder)) {
        auto *drawerItem = new QTreeWidgetItem(Tree, {drawer});
        QFont bold = drawerItem->font(0);
        bold.setBold(true);
        drawerItem->setFont(0, bold);
        TTreeInfo d;
        d.item = drawerItem;
        d.level = 0;
        d.drawer = drawer;
        Nodes << d;
        // The loop variable is a copy, so its item pointer can be set before it is stored. Each
        // drawer record is followed directly by its claims, and WriteReport relies on that order.
        for (TTreeInfo info : claimsOf.value(drawer)) {
            info.item = new QTreeWidgetItem(drawerItem, {QString(), info.fileNumber, info.lastName, info.firstName,
                                                         info.policyNumber, info.claimNumber, info.dateOfLoss});
            Nodes << info;
        }
        drawerItem->setExpanded(true);
    }
}

void TFormZeroPayable::SaveListingClick()
{
    QString name = EFileName->text();
    if (name.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Please enter a valid file name"), orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    const QFileInfo info(name);
    if (info.suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) != 0) {
        // Swaps a foreign suffix for .txt: \"list.csv\" has 8 characters and a suffix of 3, so the
        // first 4 are kept and the result is \"list.txt\". A plain \"list\" only gains the suffix,
        // and \"list.TXT\" is left alone.
        const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - int(info.suffix().size()) - 1);
        name = base + QStringLiteral(".txt");
        EFileName->setText(name);
    }
    // Override cursors stack up, so the restore must run exactly once on both the normal and the
    // failing path; otherwise the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (Nodes.isEmpty())
            fillTree();
        WriteReport(name);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    orv::InformUser(QStringLiteral("Export Complete"));
}

void TFormZeroPayable::WriteReport(const QString &fileName) const
{
    // A listed claim brings at least two nodes, its drawer and itself. With fewer there is nothing
    // to print, and no file is created or truncated.
    if (Nodes.size() <= 1)
        return;
    QStringList lines;
    lines << QStringLiteral("Drawer        Users Claim #             Insured Name                              Policy #    "
                            "                    Claim #                   Loss Date")
          << QStringLiteral("------------  ------------------------  ----------------------------------------  ----------"
                            "--------------------  ------------------------  ---------");
    for (const TTreeInfo &node : Nodes) {
        if (node.level == 0) {
            lines << pad(node.drawer, 12);
        } else if (!node.fileNumber.isEmpty()) {
            // Column widths follow the ruled header: 14 blanks cover the 12 of the drawer column
            // and its gap of 2, then come 24, 40, 30, 24 and 9. The date takes 10 characters,
            // which pad keeps whole; as the last column it shifts nothing.
            lines << QString(14, QLatin1Char(' ')) + pad(node.fileNumber, 24) + QStringLiteral("  ")
                         + pad(node.lastName + QStringLiteral(", ") + node.firstName, 40) + QStringLiteral("  ")
                         + pad(node.policyNumber, 30) + QStringLiteral("  ") + pad(node.claimNumber, 24)
                         + QStringLiteral("  ") + pad(node.dateOfLoss, 9) + QStringLiteral("  ");
        }
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw orv::EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // Windows-1252 uses one byte per character, so the padded columns stay aligned in the file.
    // The byte count is then compared with what write accepted, to catch a short write.
    const QByteArray bytes = orv::toWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (file.write(bytes) != bytes.size())
        throw orv::EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}
