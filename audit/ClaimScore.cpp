/*
 * Runs the evaluation of a claim's estimates, then shows the findings in a modal tree window that
 * can also print them. The registered command has the data-mine engine write the score file into
 * the claim folder and opens the window on that folder. On first show the window reads the file
 * through a memory table into m_rows, and both the tree and the report draw on that copy through
 * RowsOfType. Grouping in both relies on the order RowsOfType gives: a change of category or
 * sub-category between neighbouring rows starts a new group. The report is driven by canvas
 * callbacks that share the saved tab sets, the current group's heading and the page-began flag.
 */
#include "audit/ClaimScore.h"

#include "audit/DataMine.h"
#include "appcore/ClaimCommandServices.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/Formatting.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/dataui/DataGrid.h"
#include "platform/lzh/LhcStream.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::report::BoxAll;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// Column 0 of a node holds the address of its TTreeInfo under this role, stored as a void pointer;
// the delegate and TreeInfo() cast it back to the same type.
constexpr int kInfoRole = Qt::UserRole + 1;
constexpr double kItemColumnInset = 0.2; // inches inside each side of the "Item" column

// The order here is the order of the tree's branches and of the report's sections. Rows whose
// estimate type is not in the table appear in neither.
const struct {
    int type;
    const char *treeTitle;
    const char *reportTitle;
} kTypes[] = {{2, "Building Estimate", "Building Estimate"},
              {9, "Contents Estimate", "Contents Estimate"},
              {8, "A.P.S. Estimate", "APS Estimate"}};

// A blank value counts as 0. The leading space adds to the one that already ends labels such as "
// -- Cost: ", so two spaces stand before the amount.
QString money(const TScoreRow &row)
{
    return QLatin1Char(' ') + FormatMoneyText(row.value.toDouble());
}

// 12.5 gives "12.50", and a blank value gives "0.00".
QString twoDecimals(const QVariant &value)
{
    return QString::number(value.toDouble(), 'f', 2);
}

// Meant for group headings: a "Per Occurrence" group says "List" there, while its detail lines
// show the row's own parameter text.
QString parameterOf(const TScoreRow &row)
{
    return row.scoreParam == QLatin1String("Per Occurrence") ? QStringLiteral("List") : row.scoreParam;
}

// Both ends are included, so between(s, 21, 27) accepts 21 and 27.
bool between(int value, int low, int high)
{
    return value >= low && value <= high;
}

QString dash()
{
    return QStringLiteral(" -- ");
}

// Paints the nodes as the window shows them: black estimate-type and group nodes, blue
// details, the estimate types in bold, the description 4 pixels in from its cell's edge,
// parameter and score centred, every cell on one line cut with an ellipsis.
class ScoreTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Qt calls this for each cell before painting, so changes to the option affect how that cell
    // is drawn and leave the item's data alone.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The info pointer is stored in column 0 alone, so cells of the other columns have to look
        // it up through their sibling there.
        const auto *info = static_cast<const TTreeInfo *>(index.siblingAtColumn(0).data(kInfoRole).value<void *>());
        // An item without attached info keeps the default style.
        if (!info)
            return;
        option->palette.setColor(QPalette::Text, info->level == 2 ? QColor(Qt::blue) : QColor(Qt::black));
        if (index.column() == 0 && info->level == 0)
            option->font.setBold(true);
        option->displayAlignment = Qt::AlignVCenter | (index.column() >= 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        option->textElideMode = Qt::ElideRight;
        option->features &= ~QStyleOptionViewItem::WrapText;
        // Moving just the left edge narrows the cell by 4 pixels, so the ellipsis is still placed
        // against the unchanged right edge.
        if (index.column() == 1)
            option->rect.adjust(4, 0, 0, 0);
    }
};

} // namespace

// ---------------------------------------------------------------- detail lines

QString ScoreTreeLine(const TScoreRow &r)
{
    // The first matching test wins, and the category and sub-category pair picks the wording. For
    // example, category 13, sub-category 1, name "Carpet" and value 12.5 give "Carpet -- Waste
    // Percent: 12.50" after the three-space indent.
    const int c = r.categoryId, s = r.subCatId;
    QString line;
    // This test comes before the category tests, so a name beginning with "N/A" leaves just the
    // location, whatever the category.
    if (r.name.startsWith(QLatin1String("N/A")))
        line = r.location;
    else if (c == 10 && s == 10)
        line = r.location + dash() + r.name + QStringLiteral(" -- Cost: ") + money(r);
    else if (c == 10 && s == 18)
        line = r.location + dash() + r.detail;
    else if (c == 10 && s == 19)
        line = r.location + dash() + r.name + dash() + r.detail;
    else if ((c == 10 && between(s, 21, 27)) || (c == 17 && between(s, 11, 13)) || (c == 17 && s == 6))
        line = r.location + dash() + r.name + QStringLiteral(" -- Cost: ") + money(r);
    else if (c == 13 && s == 1)
        line = r.name + QStringLiteral(" -- Waste Percent: ") + twoDecimals(r.value);
    else if (c == 9 && s == 0)
        line = r.location + dash() + r.name + QStringLiteral(" -- Amount: ") + money(r);
    else if ((c == 4 && between(s, 1, 3)) || (c == 17 && (s == 2 || s == 4)))
        line = r.location + dash() + r.name + dash() + QStringLiteral("  ( Cost Diff. ") + QLatin1Char(' ') +
               twoDecimals(r.value) + QStringLiteral("%)");
    else if (c == 14 && s == 0)
        line = r.location + QStringLiteral(" -- Cost: ") + money(r);
    else if (c == 18 && s == 3)
        line = r.location + dash() + r.name;
    else
        line = r.location + QStringLiteral(" -- Item: ") + r.name;
    // The indent is added here once for all the branches, which is why none of them adds its own.
    return QStringLiteral("   ") + line;
}

QString ScoreReportLine(const TScoreRow &r)
{
    // The paper wording is chosen separately from ScoreTreeLine, so a change to a category's text
    // in one does not reach the other. There is no common indent here: the branches that want one
    // add it themselves.
    const int c = r.categoryId, s = r.subCatId;
    const QString three = QStringLiteral("   ");
    if (r.name.startsWith(QLatin1String("N/A")))
        return r.location;
    if (c == 10 && s == 17)
        return r.location + dash() + r.detail;
    if (c == 10 && s == 18)
        return r.location + dash() + r.name + QStringLiteral("\r\n") + r.detail;
    if ((c == 10 && between(s, 21, 27)) || (c == 17 && between(s, 11, 13)))
        return r.location + dash() + r.name + QStringLiteral(" -- Cost: ") + money(r);
    if (c == 17 && s == 6)
        return three + r.location + dash() + r.name + QStringLiteral(" -- Cost: ") + money(r);
    // Whole percents padded to three characters, unlike the tree's two decimals: 15 prints as "
    // 15" here and as "15.00" there.
    if (c == 13 && s == 1)
        return r.name + QStringLiteral(" -- Waste Percent: ") + QString::asprintf("%3.0f", r.value.toDouble());
    if (c == 9 && s == 0)
        return r.location + dash() + r.name + QStringLiteral(" -- Amount: ") + money(r);
    // The line break puts the cost difference on a line of its own, so such a detail takes more
    // than one line of the Item column.
    if (c == 4 && between(s, 1, 3))
        return r.location + dash() + r.name + QStringLiteral("\r\n") + QStringLiteral("     ( Cost Diff.: ") +
               QLatin1Char(' ') + twoDecimals(r.value) + QStringLiteral("%)");
    if (c == 17 && (s == 2 || s == 4))
        return three + r.location + dash() + r.name + dash() + QStringLiteral("  ( Cost Diff. ") + QLatin1Char(' ') +
               twoDecimals(r.value) + QStringLiteral("%)");
    if (c == 14 && s == 0)
        return r.location + QStringLiteral(" -- Cost: ") + money(r);
    if (c == 18 && s == 3)
        return three + r.location + dash() + r.name;
    return r.location + QStringLiteral(" -- Item: ") + r.name;
}

// ---------------------------------------------------------------- the window

std::unique_ptr<TForm_ClaimScore> TForm_ClaimScore::CreateForClaim(QWidget *owner, const QString &insuredName,
                                                                   const QString &policyNumber,
                                                                   const QString &claimNumber, const QString &claimDir)
{
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new inside this member.
    return std::unique_ptr<TForm_ClaimScore>(
        new TForm_ClaimScore(owner, insuredName, policyNumber, claimNumber, claimDir));
}

// Builds the widgets, the table and the report system but reads no file; the claim's texts and
// rows are filled in by FormShow when the window is first shown. The child objects are parented to
// the window or its panels, so Qt frees them with it.
TForm_ClaimScore::TForm_ClaimScore(QWidget *owner, const QString &insuredName, const QString &policyNumber,
                                   const QString &claimNumber, const QString &claimDir)
    : QDialog(owner), m_claimNumber(claimNumber), m_policyNumber(policyNumber), m_claimDir(claimDir),
      m_scoreFile(QStringLiteral("Audit.asr")), m_insuredName(insuredName)
{
    setObjectName(QStringLiteral("Form_ClaimScore"));
    setWindowTitle(QStringLiteral("Estimate Evaluation"));
    ResizeScaled(this, 715, 480);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    top->setFixedHeight(75);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);

    Panel_Top = new QWidget(top);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    auto *strip = new QHBoxLayout(Panel_Top);
    strip->setContentsMargins(0, 0, 0, 0);
    bbtnPrint = new QPushButton(QStringLiteral("Print"), Panel_Top);
    bbtnPrint->setObjectName(QStringLiteral("bbtnPrint"));
    BB_Help = new QPushButton(QStringLiteral("Help"), Panel_Top);
    BB_Help->setObjectName(QStringLiteral("BB_Help"));
    BB_Help->setToolTip(QStringLiteral("Help on Estimate Evaluation"));
    ExitBtn = new QPushButton(QStringLiteral("Done"), Panel_Top);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->setToolTip(QStringLiteral("Estimate Evaluation"));
    ExitBtn->setDefault(true);
    strip->addWidget(bbtnPrint);
    strip->addStretch(1);
    strip->addWidget(BB_Help);
    strip->addWidget(ExitBtn);
    topLayout->addWidget(Panel_Top);

    auto caption = [top](const char *text) {
        auto *l = new QLabel(QLatin1String(text), top);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto value = [top](const char *name, const QString &text = QString()) {
        auto *l = new QLabel(text, top);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblClaimNumber = value("lblClaimNumber");
    lblInsuredName = value("lblInsuredName");
    lblPolicyNumber = value("lblPolicyNumber");
    // The question mark stays when the score file has no rows or is not read, and the report
    // prints whatever this label holds.
    lblVersion = value("lblVersion", QStringLiteral("?"));
    auto *line1 = new QHBoxLayout;
    line1->addWidget(caption("Claim Number:"));
    line1->addWidget(lblClaimNumber);
    line1->addSpacing(16);
    line1->addWidget(caption("Insured Name:"));
    line1->addWidget(lblInsuredName, 1);
    line1->addWidget(caption("Version:"));
    line1->addWidget(lblVersion);
    auto *line2 = new QHBoxLayout;
    line2->addWidget(caption("PolicyNumber:"));
    line2->addWidget(lblPolicyNumber, 1);
    topLayout->addLayout(line1);
    topLayout->addLayout(line2);
    outer->addWidget(top);

    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(4);
    Tree->setHeaderLabels({QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Parameter(s)"),
                           QStringLiteral("Score")});
    Tree->header()->setDefaultAlignment(Qt::AlignCenter);
    Tree->header()->setFixedHeight(19);
    // Without this the last visible column would be stretched over the spare width instead of
    // keeping the width set below.
    Tree->header()->setStretchLastSection(false);
    // The four widths add up to 683. FormShow later hides the last column and gives its 42 to the
    // description.
    const int widths[4] = {142, 415, 84, 42};
    for (int i = 0; i < 4; ++i)
        Tree->setColumnWidth(i, widths[i]);
    orv::dataui::widenColumnsToHeadings(Tree);
    // Lets the view take one row's height for all rows instead of measuring each; this holds
    // because the style sheet gives items a fixed height and the delegate turns wrapping off.
    Tree->setUniformRowHeights(true);
    // A view does not take ownership of its delegate, so the parent passed here is what frees it.
    Tree->setItemDelegate(new ScoreTreeDelegate(Tree));
    Tree->setStyleSheet(QStringLiteral("QTreeView::item { height: 18px; border-right: 1px solid #d0d0d0; "
                                       "border-bottom: 1px solid #d0d0d0; }"));
    outer->addWidget(Tree, 1);

    kbm_ScoreTable = new orv::db::MemTable(this);
    kbm_ScoreTable->setObjectName(QStringLiteral("kbm_ScoreTable"));
    // The compression hooks are attached here so that they are in place before FormShow loads the
    // score file into the table.
    kbm_ScoreTable->onDecompressLoad = orv::lzh::DecompressLHC;
    kbm_ScoreTable->onCompressSave = orv::lzh::CompressLHC;
    kbm_ScoreTable->onCompressBlobStream = orv::lzh::CompressLZHBlob;
    kbm_ScoreTable->onDecompressBlobStream = orv::lzh::DecompressLZHBlob;

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    ReportSystem1->TitleSetup = QStringLiteral("Output Options");
    ReportSystem1->TitleStatus = QStringLiteral("Report Status");
    ReportSystem1->TitlePreview = QStringLiteral("Report Preview");

    connect(ExitBtn, &QPushButton::clicked, this, [this] { orv::Quietly([this] { ExitBtnClick(); }); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { orv::Quietly([this] { BB_HelpClick(); }); });
    connect(bbtnPrint, &QPushButton::clicked, this, [this] { orv::Quietly([this] { bbtnPrintClick(); }); });
}

TForm_ClaimScore::~TForm_ClaimScore()
{
    // Runs while Tree still exists, since Qt deletes child widgets later, in the base destructor.
    // The infos are a member and would be freed before that, so the nodes pointing at them are
    // removed first. Failures are held back because an exception leaving a destructor ends the
    // program.
    orv::IgnoringFailures([this] { ClearScoreTree(); });
}

void TForm_ClaimScore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for example after the window was minimised; the file is loaded
    // for the first one only.
    if (m_shown)
        return;
    m_shown = true;
    // Starts as true so that the window stays open if FormShow ends without returning an answer.
    bool keep = true;
    orv::Quietly([&] { keep = FormShow(); });
    // Closing is put off until control is back in the event loop, because during the show event
    // the modal loop that done() has to end may not be running yet.
    if (!keep)
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}

void TForm_ClaimScore::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar does not pass through ExitBtnClick, so the clean-up is done here as
    // well.
    FormClose();
    QDialog::closeEvent(event);
}

bool TForm_ClaimScore::FormShow()
{
    // Set here too, so that after a direct call the first show event does not load the file a
    // second time.
    m_shown = true;
    bbtnPrint->setVisible(true);
    bbtnPrint->setEnabled(true);
    // The score is still written to column 3 of the nodes but stays hidden; the description takes
    // over its width, 415 + 42 = 457.
    Tree->setColumnHidden(3, true);
    Tree->setColumnWidth(1, 415 + 42);
    lblClaimNumber->setText(m_claimNumber);
    lblPolicyNumber->setText(m_policyNumber);
    lblInsuredName->setText(m_insuredName);
    // Without a claim folder the window opens with the claim's texts, an empty tree and "?" as the
    // version.
    if (m_claimDir.isEmpty())
        return true;
    const QString file = QDir(m_claimDir).filePath(m_scoreFile);
    // A false return makes showEvent close the window once the user has dismissed the message.
    if (!QFileInfo::exists(file)) {
        orv::Messages().messageDlg(QStringLiteral("The estimate evaluation results could not be found!\r\n\r\n"
                                                  "The results was not written! \r\n\r\n"
                                                  "Please contact your system administrator to correct this problem."),
                                   orv::MsgDlgType::Warning, orv::mbOK, 0);
        setResult(QDialog::Accepted);
        return false;
    }
    // Opening, parsing and the field check share one handler, so a file that fails at one of these
    // steps gives one message and no rows are taken from it.
    try {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw orv::EFileError(QStringLiteral("Cannot open ") + QDir::toNativeSeparators(file) +
                                  QStringLiteral(": ") + in.errorString());
        orv::db::loadTableText(*kbm_ScoreTable, in);
        const auto need = {"ScoreTableVersion", "EstType", "CategoryID", "SubCatID", "DetailedItem", "Category",
                           "Item", "Location", "Name", "Value", "Detail", "Score", "ScoreParam"};
        // Checking the names up front lets the loop below use the field pointers without testing
        // them, and the message names the missing field.
        for (const char *f : need)
            if (!kbm_ScoreTable->findField(QLatin1String(f)))
                throw orv::EDatabaseError(QStringLiteral("The field ") + QLatin1String(f) +
                                          QStringLiteral(" is missing"));
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(QStringLiteral("The estimate evaluation results could not be read!\r\n\r\n") +
                                       QDir::toNativeSeparators(file) + QStringLiteral("\r\n") + e.message(),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        setResult(QDialog::Accepted);
        return false;
    }
    // Emptied first so that loading again replaces the rows instead of doubling them.
    m_rows.clear();
    const auto f = [this](const char *name) { return kbm_ScoreTable->fieldByName(QLatin1String(name)); };
    kbm_ScoreTable->first();
    // The version is taken from the first row and stands for the whole file.
    if (!kbm_ScoreTable->eof())
        lblVersion->setText(f("ScoreTableVersion")->asString());
    for (; !kbm_ScoreTable->eof(); kbm_ScoreTable->next()) {
        TScoreRow r;
        r.estType = f("EstType")->asInteger();
        r.categoryId = f("CategoryID")->asInteger();
        r.subCatId = f("SubCatID")->asInteger();
        r.detailedItem = f("DetailedItem")->asBoolean();
        r.category = f("Category")->asString();
        r.item = f("Item")->asString();
        r.location = f("Location")->asString();
        r.name = f("Name")->asString();
        r.detail = f("Detail")->asString();
        r.scoreParam = f("ScoreParam")->asString();
        r.value = f("Value")->value();
        r.score = f("Score")->asInteger();
        m_rows.push_back(std::move(r));
    }
    // Has to follow the loop, because the tree is built from m_rows and not from the table.
    FillScoreTree();
    Tree->expandAll();
    return true;
}

void TForm_ClaimScore::FormClose()
{
    setResult(QDialog::Accepted);
    ClearScoreTree();
}

void TForm_ClaimScore::ExitBtnClick()
{
    // The tree is cleared before done() hides the window, while the widgets are still in use by
    // the dialog.
    FormClose();
    done(QDialog::Accepted);
}

void TForm_ClaimScore::BB_HelpClick()
{
    orv::Messages().messageDlg(QStringLiteral("The help for this screen needs to be written!"),
                               orv::MsgDlgType::Information, orv::mbOK, 0);
}

std::vector<TScoreRow> TForm_ClaimScore::RowsOfType(int estType) const
{
    // The result holds copies, so callers may keep pointers into their own vector without
    // depending on m_rows.
    std::vector<TScoreRow> rows;
    // The second condition drops rows whose three numbers are all 0. It matters only when type 0
    // is asked for, since other types already fail to match such a row.
    for (const TScoreRow &r : m_rows)
        if (r.estType == estType && !(r.categoryId == 0 && r.subCatId == 0 && r.estType == 0))
            rows.push_back(r);
    // Sorting brings the rows of a group next to each other, which the tree and the report need to
    // find where groups begin. Categories 9, 10, 9 become 9, 9, 10, with the two 9s in file order
    // when their sub-categories are equal.
    std::stable_sort(rows.begin(), rows.end(), [](const TScoreRow &a, const TScoreRow &b) {
        return a.categoryId != b.categoryId ? a.categoryId < b.categoryId : a.subCatId < b.subCatId;
    });
    return rows;
}

QTreeWidgetItem *TForm_ClaimScore::AttachTreeInfo(QTreeWidgetItem *node, int level, const QString &score,
                                                  const QString &parameter, const QString &description,
                                                  const QString &category)
{
    // m_infos owns the info and the node keeps a bare pointer to it. The address stays good when
    // the unique_ptr is moved and when the vector grows, because the object itself does not move.
    auto info = std::make_unique<TTreeInfo>();
    info->node = node;
    info->level = level;
    info->score = score;
    info->parameter = parameter;
    info->description = description;
    info->category = category;
    node->setText(0, category);
    node->setText(1, description);
    node->setText(2, parameter);
    node->setText(3, score);
    // The pointer has to be read before the move in the next statement, which leaves info empty.
    node->setData(0, kInfoRole, QVariant::fromValue(static_cast<void *>(info.get())));
    m_infos.push_back(std::move(info));
    return node;
}

const TTreeInfo *TForm_ClaimScore::TreeInfo(QTreeWidgetItem *node) const
{
    // Gives null for a null node and also for a node without stored info, because an empty variant
    // converts to a null pointer.
    return node ? static_cast<const TTreeInfo *>(node->data(0, kInfoRole).value<void *>()) : nullptr;
}

void TForm_ClaimScore::FillScoreTree()
{
    // Adds to what the tree already holds, so ClearScoreTree has to run before a refill. Painting
    // is held back during the fill, and the guard turns it on again even if an exception ends the
    // method early.
    Tree->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { Tree->setUpdatesEnabled(true); });
    for (const auto &t : kTypes) {
        const std::vector<TScoreRow> rows = RowsOfType(t.type);
        // A type without rows gets no branch here, whereas the report still prints its heading.
        if (!rows.empty())
            FillScoreTreeForType(QLatin1String(t.treeTitle), rows);
    }
}

void TForm_ClaimScore::FillScoreTreeForType(const QString &title, const std::vector<TScoreRow> &rows)
{
    // Expects the rows sorted by RowsOfType. Rows 10/21, 10/21, 10/22, all detailed, give two
    // group nodes under the type's node: the first with two details, the second with one.
    auto *root = new QTreeWidgetItem(Tree);
    AttachTreeInfo(root, 0, QString(), QString(), QString(), title);
    QList<QTreeWidgetItem *> pending;
    QTreeWidgetItem *group = nullptr;
    // Points into the caller's vector, which must stay unchanged during the loop.
    const TScoreRow *before = nullptr;
    for (const TScoreRow &r : rows) {
        const bool starts = !before || before->categoryId != r.categoryId || before->subCatId != r.subCatId;
        before = &r;
        if (r.categoryId == 99)
            continue; // the type's total score is not shown
        // The first row of a group decides its kind. A detailed one opens a heading with a blank
        // score that collects detail nodes; otherwise the node itself shows the row's score and
        // parameter and takes no children.
        if (starts) {
            group = nullptr;
            auto *node = new QTreeWidgetItem(root);
            if (r.detailedItem) {
                AttachTreeInfo(node, 1, QString(), parameterOf(r), r.item, r.category);
                group = node;
            } else {
                AttachTreeInfo(node, 1, QString::number(r.score), r.scoreParam, r.item, r.category);
            }
        }
        // Not an else branch: the row that opened a detailed group is also its first detail, so it
        // gets a node of its own beneath the heading.
        if (r.detailedItem && group) {
            auto *detail = new QTreeWidgetItem(group);
            AttachTreeInfo(detail, 2, QString::number(r.score), r.scoreParam, ScoreTreeLine(r), r.category);
        }
    }
}

void TForm_ClaimScore::ClearScoreTree()
{
    Tree->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { Tree->setUpdatesEnabled(true); });
    // Nodes go before infos, because they hold bare pointers that the delegate follows when
    // painting.
    Tree->clear();
    m_infos.clear();
}

// ---------------------------------------------------------------- the report

void TForm_ClaimScore::bbtnPrintClick()
{
    const Qt::CursorShape cursor = SetBusyCursor();
    // Puts the earlier cursor back on every way out, including an exception from the report run.
    const auto restore = qScopeGuard([cursor] { RestoreCursor(cursor); });
    // The footer counts up from here, so each print run begins at page 1 again.
    m_pageNumber = 1;
    ReportCanvas &report = ReportSystem1->Report;
    report.setOrientation(QPageLayout::Portrait);
    report.setMargins(0.5, 0.5, 0.5, 0.5);
    // The canvas calls these back while the report runs. They capture this window, so it must
    // outlive the run started below.
    report.onNewPage = [this](ReportCanvas &r) { ReportSystem1NewPage(r); };
    report.onPrintHeader = [this](ReportCanvas &r) { ReportSystem1PrintHeader(r); };
    report.onPrint = [this](ReportCanvas &r) { ReportSystem1Print(r); };
    report.onPrintFooter = [this](ReportCanvas &r) { ReportSystem1PrintFooter(r); };
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

void TForm_ClaimScore::ReportSystem1NewPage(ReportCanvas &report)
{
    // Margins below the printer's unprintable border are raised to it by the canvas.
    report.setMargins(0.5, 0.5, 0.5, 0.5);
    // On paper 8.5 inches wide with half-inch margins this is 7.5, which leaves 5.5 inches for the
    // value column of the title block.
    m_usableWidth = report.pageWidth() - report.leftMargin() - report.rightMargin();
    const double left = report.leftMargin();
    const double after = ReportCanvas::kAfterPrevious;
    // Tab sets are built one at a time and saved under a number. Set 1 is the two-column title
    // block, 2 the shaded-style heading row, 3 a fully boxed body row and 4 a body row with side
    // borders only. The other callbacks pick them by these numbers.
    report.clearTabs();
    report.setTab(left, Justify::Left, 2.0, 0, BoxNone);
    report.setTab(after, Justify::Left, m_usableWidth - 2.0, 0, BoxNone);
    report.saveTabs(1);
    // The widths of category, item and parameter, 6.75 inches together. PrintDetail and
    // ReportLineCount repeat the 1.5 and 4.0 as plain numbers, so a change here has to be made
    // there too.
    const double widths[3] = {1.5, 4.0, 1.25};
    report.clearTabs();
    for (int i = 0; i < 3; ++i)
        report.setTab(i == 0 ? left : after, Justify::Center, widths[i], 3, BoxAll, 20);
    report.saveTabs(2);
    const Justify body[3] = {Justify::Left, Justify::Left, Justify::Center};
    report.clearTabs();
    for (int i = 0; i < 3; ++i)
        report.setTab(i == 0 ? left : after, body[i], widths[i], 3, BoxAll);
    report.saveTabs(3);
    report.clearTabs();
    // With no top or bottom border, successive detail lines read as one tall cell under their
    // group's heading.
    for (int i = 0; i < 3; ++i)
        report.setTab(i == 0 ? left : after, body[i], widths[i], 3, BoxLeft | BoxRight);
    report.saveTabs(4);

    // The block keeps the body's font for the page's rows.
    report.pushFont();
    // The top margin has just been set afresh; otherwise it would still be at the height to which
    // the header callback moved it on the page before, and the title would start lower.
    report.setLineTop(report.topMargin() + 0.02);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(16);
    report.setBold(true);
    report.adjustLine();
    report.newLine();
    report.newLine();
    report.printCenter(QStringLiteral("CLAIM SCORING REPORT"), report.pageWidth() / 2);
    report.newLine();
    report.newLine();
    report.setFontSize(12);
    report.setBold(false);
    report.adjustLine();
    report.restoreTabs(1);
    const QLocale locale;
    const QString when = locale.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral("  ") +
                         locale.toString(QTime::currentTime(), QLocale::LongFormat);
    const std::pair<const char *, QString> lines[] = {
        {"Supervisor/Manager:", QString()},           {"Date of Report:", when},
        {"Claim Number:", m_claimNumber},             {"Policy Number:", m_policyNumber},
        {"Insured Name:", m_insuredName},             {"Claim Scoring Version:", lblVersion->text()},
    };
    // Tab set 1 has two columns, so each pair fills one line: the label on the left, its value on
    // the right.
    for (const auto &[label, value] : lines) {
        report.printTab(QLatin1String(label));
        report.printTab(value);
        report.newLine();
    }
    report.newLine();
    report.newLine();
    report.popFont();
}

void TForm_ClaimScore::ReportSystem1PrintHeader(ReportCanvas &report)
{
    // Uses tab set 2, so the new-page callback must have saved the sets before this runs.
    report.pushFont();
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.setBold(true);
    report.adjustLine();
    report.newLine();
    report.restoreTabs(2);
    report.printTab(QStringLiteral("Category"));
    report.printTab(QStringLiteral("Item"));
    report.printTab(QStringLiteral("Parameter"));
    report.setBold(false);
    report.newLine();
    report.popFont();
    // Comes after popFont so that the line is adjusted to the body's font and not to the 12-point
    // heading.
    report.adjustLine();
    // The body of the page begins below the title block and the headings.
    report.setTopMargin(report.lineTop());
    // Leaves the boxed body columns active for the rows that follow.
    report.restoreTabs(3);
}

void TForm_ClaimScore::ReportSystem1PrintFooter(ReportCanvas &report)
{
    // The footer can come in the middle of the body, so font and position are saved and put back
    // around it.
    report.pushFont();
    report.pushPos();
    report.setBold(true);
    report.gotoXY(report.leftMargin(), report.bottomLimit() + 0.1);
    report.printRight(QStringLiteral("Page Number ") + QString::number(m_pageNumber),
                      report.pageWidth() - report.rightMargin() - 0.02);
    report.popPos();
    report.popFont();
    // Raised after printing, so the first footer shows the 1 set by bbtnPrintClick.
    ++m_pageNumber;
}

void TForm_ClaimScore::LineCheck(ReportCanvas &report)
{
    // Moves down first and then tests what is left: with 3 lines left it stays on the page, with 2
    // it starts a new one. The repeated heading is left to the caller, which is told of the break
    // by m_pageBegan.
    report.newLine();
    if (report.linesLeft() <= 2) {
        report.newPage();
        m_pageBegan = true;
    }
}

void TForm_ClaimScore::PrintContinued(ReportCanvas &report)
{
    // Prints from the m_group fields, so they must be set beforehand. It leaves tab set 3 active,
    // and a caller in the middle of details has to restore set 4.
    report.restoreTabs(3);
    report.printTab(m_groupCategory);
    report.printTab(m_groupItem + QStringLiteral(" (Continued)"));
    report.printTab(m_groupParam);
    report.newLine();
    // Marks the break as dealt with, so the next check does not repeat the heading once more.
    m_pageBegan = false;
}

int TForm_ClaimScore::ReportLineCount(ReportCanvas &report, const QString &line) const
{
    // Measures with the font size and width that PrintDetail prints with, 4.0 - 2 * 0.2 = 3.6
    // inches; if the two differed, the page-break tests would count the wrong number of lines. An
    // empty text still counts as one line.
    report.pushFont();
    report.setFontSize(8);
    const int count = std::max<int>(1, int(report.wrap(line, 4.0 - 2 * kItemColumnInset).size()));
    report.popFont();
    return count;
}

void TForm_ClaimScore::PrintDetail(ReportCanvas &report, const TScoreRow &row, const QString &line, int lines)
{
    report.restoreTabs(4);
    // Tested again here because the caller may have printed a heading and moved down a line since
    // its own test.
    if (report.linesLeft() < lines + 2) {
        report.newPage();
        PrintContinued(report);
        report.restoreTabs(4);
    }
    report.printTab(row.category);
    // The Item cell is printed empty to draw its borders; the text is placed over it below, in a
    // smaller font and inset from the edge.
    report.printTab(QString());
    report.printTab(row.scoreParam);
    report.pushFont();
    report.setFontSize(8);
    // With a half-inch left margin this is 0.5 + 1.5 + 0.2 = 2.2 inches from the paper's edge.
    const double x = report.leftMargin() + 1.5 + kItemColumnInset;
    const auto wrapped = report.wrap(line, 4.0 - 2 * kItemColumnInset);
    for (size_t i = 0; i < wrapped.size(); ++i) {
        // The first piece shares the line of the cells printed above. Later pieces need a new
        // line, on which the side borders are drawn again so the columns stay unbroken.
        if (i > 0) {
            report.newLine();
            report.drawTabCells();
        }
        report.printLeft(wrapped[i].text, x);
    }
    report.popFont();
}

void TForm_ClaimScore::ReportSystem1Print(ReportCanvas &report)
{
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(10);
    report.adjustLine();
    // Cleared so that a break left over from an earlier run does not print a heading at the start
    // of this one.
    m_pageBegan = false;
    bool firstType = true;
    for (const auto &t : kTypes) {
        const std::vector<TScoreRow> rows = RowsOfType(t.type);
        // The first section starts where the page heading left off; later ones first move off the
        // last row of the section before.
        if (!firstType)
            LineCheck(report);
        firstType = false;
        report.restoreTabs(2);
        report.setBold(true);
        report.printTab(QLatin1String(t.reportTitle));
        report.setBold(false);
        report.printTab(QString());
        report.printTab(QString());
        const TScoreRow *before = nullptr;
        for (const TScoreRow &r : rows) {
            const bool continues = before && before->categoryId == r.categoryId && before->subCatId == r.subCatId;
            // A continuing row takes its heading texts from the row before it, and the first row
            // of a group takes its own. The reference is bound to the row, not to the pointer, so
            // moving before on in the next statement does not change it.
            const TScoreRow &source = continues ? *before : r;
            before = &r;
            LineCheck(report);
            report.restoreTabs(3);
            // Set before the test below, because PrintContinued prints from these fields.
            m_groupCategory = source.category;
            m_groupItem = source.item;
            m_groupParam = parameterOf(source);
            if (m_pageBegan)
                PrintContinued(report);
            // The type's total is left out as in the tree, after the line has already been
            // advanced for it.
            if (r.categoryId == 99)
                continue;
            if (!r.detailedItem) {
                report.printTab(r.category);
                report.printTab(r.item);
                report.printTab(r.scoreParam);
                continue;
            }
            const QString line = ScoreReportLine(r);
            // Needed before printing, so that a detail too long for the rest of the page can start
            // on the next one. A detail of 3 lines asks for 5 free lines.
            const int lines = ReportLineCount(report, line);
            if (!continues) {
                if (report.linesLeft() < lines + 2) {
                    // A direct newPage does not set m_pageBegan, so the heading is repeated here
                    // by an explicit call.
                    report.newPage();
                    PrintContinued(report);
                }
                report.restoreTabs(3);
                report.printTab(r.category);
                report.printTab(r.item);
                report.printTab(parameterOf(r));
                // Moves from the heading line to the line of the first detail; if that starts a
                // page, the heading is repeated before the detail is printed.
                LineCheck(report);
                if (m_pageBegan)
                    PrintContinued(report);
            } else if (report.linesLeft() < lines + 2) {
                report.newPage();
                PrintContinued(report);
            }
            PrintDetail(report, r, line, lines);
        }
    }
    // Moves off the last printed row, since rows are printed without a line feed after them.
    report.newLine();
}

// ---------------------------------------------------------------- registration

void RegisterEstimateEvaluation()
{
    // Reads the current set of services, replaces one entry and writes the set back, so the
    // commands others have registered are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.evaluateEstimates = [](QWidget *owner, int claimId, const QStringList &databaseFolders,
                                    const QString &claimDir, const QString &insured, const QString &policy,
                                    const QString &claimNumber) {
        {
            // The inner block ends before the window is created, so the animation is gone by then.
            // Locals are destroyed in reverse order: the engine goes first and the guard then
            // closes the animation, also when the engine throws, in which case no window opens.
            TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Evaluating Estimate"), aviFindFolder);
            const auto close = qScopeGuard([wait] { CloseWaitAnim(wait); });
            orv::audit::TForm_DataMine engine(qApp);
            engine.Build_DataMine_File(claimId, QStringLiteral("Audit"), claimDir, databaseFolders, false, false,
                                       true);
        }
        // The window is owned here and freed when the command returns, after the modal call has
        // ended.
        const auto form = TForm_ClaimScore::CreateForClaim(owner, insured, policy, claimNumber, claimDir);
        orv::controls::ShowModal(*form);
    };
    SetClaimCommandServices(services);
}
