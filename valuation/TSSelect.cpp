/*
 * Lets the user choose blank appraisal worksheets and sends them to the report system as one
 * report. Execute opens the tables of a cost-data folder and attaches the tabs; a change of tab
 * leads to CategoryChanged, which refills the type list. A print button stores its choice in
 * m_mode, and for a single type in m_typeIndex, then starts the report system. That calls back
 * into printReport, which has setsToPrint turn the stored choice into category and type pairs and
 * draws them in turn.
 */
#include "valuation/TSSelect.h"

#include "appcore/ClaimCommandServices.h"
#include "controls/ModalRunner.h"
#include "controls/VZTabSet.h"
#include "foundation/CurrentUser.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "printing/Mtprtq.h"
#include "valuation/TicPrint.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

// Builds the widgets and their connections only. The tables get their folder, names and indexes in
// Execute, so handlers that can run earlier test active() first.
TTickSheetSelectDlg::TTickSheetSelectDlg(QWidget *owner)
    : QDialog(owner),
      CategoryTable(std::make_unique<orv::db::Table>()),
      TypeTable(std::make_unique<orv::db::Table>()),
      CategoryTable1(std::make_unique<orv::db::Table>()),
      TypeTable1(std::make_unique<orv::db::Table>())
{
    setObjectName(QStringLiteral("TTickSheetSelectDlg"));
    setWindowTitle(QStringLiteral("Select Appraisal Worksheet for Printing"));
    DisableSystemClose(this);

    CategoryTable->setObjectName(QStringLiteral("CategoryTable"));
    TypeTable->setObjectName(QStringLiteral("TypeTable"));
    CategoryTable1->setObjectName(QStringLiteral("CategoryTable1"));
    TypeTable1->setObjectName(QStringLiteral("TypeTable1"));
    m_categorySource = new orv::dataui::DataSource(CategoryTable.get(), this);

    DoneBtn = new QPushButton(QStringLiteral("Done"), this);
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    DoneBtn->setToolTip(QStringLiteral("Return to Main Window"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help on Form Selection"));

    TypeList = new QListWidget(this);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->setSelectionMode(QAbstractItemView::SingleSelection);
    TypeList->setSelectionBehavior(QAbstractItemView::SelectRows);

    CategoryTabs = new orv::controls::TMagicDBTabSet(this);
    CategoryTabs->setObjectName(QStringLiteral("CategoryTabs"));
    CategoryTabs->SetDataField(QStringLiteral("Description"));

    auto wide = [this](const QString &name, QStyle::StandardPixmap picture) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(picture));
        button->setMinimumHeight(36);
        return button;
    };
    PrintTypeBtn = wide(QStringLiteral("PrintTypeBtn"), QStyle::SP_FileIcon);
    PrintCategoryBtn = wide(QStringLiteral("PrintCategoryBtn"), QStyle::SP_DirIcon);
    PrintAllBtn = wide(QStringLiteral("PrintAllBtn"), QStyle::SP_DriveHDIcon);
    PrintTypeBtn->setText(QStringLiteral("Print "));
    PrintCategoryBtn->setText(QStringLiteral("Print All  Models"));
    PrintAllBtn->setText(QStringLiteral("Print All Building Types and Models"));
    PrintTypeBtn->setEnabled(false);

    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->setObjectName(QStringLiteral("ReportSystem1"));
    // The titles and status texts are the report system's own ("Report Setup", "Report
    // Status", "Report Preview", "Generating page %p", "Printing page %p").
    ReportSystem1->BLOBDataField = QStringLiteral("mtfile");
    // The callback receives only the canvas, so what to print has to be in the members before the
    // report starts.
    ReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &report) { printReport(report); };

    auto *top = new QHBoxLayout;
    top->addWidget(DoneBtn);
    top->addWidget(HelpBtn);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TypeList, 1);
    layout->addWidget(CategoryTabs);
    layout->addWidget(PrintTypeBtn);
    layout->addWidget(PrintCategoryBtn);
    layout->addWidget(PrintAllBtn);
    resize(460, 420);

    connect(DoneBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("TTickSheetSelectDlg"))); });
    // The category cursor moves when a tab is chosen; the tab set also puts it back on the
    // tab's row at every repaint, which is no change of category.
    auto followCategory = [this] {
        // Both connections below may report the same move. Whichever comes second finds the number
        // already in m_shownCategory and does nothing. Without this test a repaint would refill
        // the list and throw the user's selection back to the first row.
        if (CategoryTable->active() && !CategoryTable->eof()
            && CategoryTable->fieldByName(QStringLiteral("CategoryIndex"))->asInteger() != m_shownCategory)
            CategoryChanged();
    };
    connect(m_categorySource, &orv::dataui::DataSource::dataChange, this, [followCategory](orv::db::Field *field) {
        // Only a notice without a field counts as a move of the cursor; one that names a single
        // field is passed over.
        if (!field)
            followCategory();
    });
    connect(CategoryTabs, &orv::controls::TMagicDBTabSet::OnTabChangeDone, this, followCategory);
    connect(TypeList, &QListWidget::currentRowChanged, this, &TTickSheetSelectDlg::TypeSelectionChanged);
    connect(PrintTypeBtn, &QPushButton::clicked, this, &TTickSheetSelectDlg::PrintTypeClick);
    connect(PrintCategoryBtn, &QPushButton::clicked, this, &TTickSheetSelectDlg::PrintCategoryClick);
    connect(PrintAllBtn, &QPushButton::clicked, this, &TTickSheetSelectDlg::PrintAllClick);
}

TTickSheetSelectDlg::~TTickSheetSelectDlg()
{
    // The tab set is a child widget, which Qt deletes in the base class destructor, after the
    // source and the tables are gone. It has to let go of the source here.
    CategoryTabs->SetDataSource(nullptr);
    // The source goes before the tables it watches.
    delete m_categorySource;
}

int TTickSheetSelectDlg::Execute(const QString &folder)
{
    m_folder = folder;
    const struct {
        orv::db::Table *table;
        const char *name, *index;
    } tables[] = {{CategoryTable.get(), "STRUCCAT.DB", "Order"},
                  {TypeTable.get(), "STRUTYPE.DB", "CatOrder"},
                  {CategoryTable1.get(), "STRUCCAT.DB", "Order"},
                  {TypeTable1.get(), "STRUTYPE.DB", "CatOrder"}};
    for (const auto &t : tables) {
        // A second Execute on the same dialog finds the tables still open from the first, so they
        // are closed before they are pointed at another folder.
        if (t.table->active())
            t.table->close();
        t.table->setDatabaseName(folder);
        t.table->setTableName(QLatin1String(t.name));
        // The index sets the order of tabs, list and printout. The type tables also need it for
        // setRange, which is given a category number alone, so the category must lead the
        // "CatOrder" key.
        t.table->setIndexName(QLatin1String(t.index));
        t.table->setReadOnly(true);
    }
    CategoryTable->open();
    CategoryTable1->open();
    TypeTable->open();
    TypeTable1->open();
    CategoryTabs->SetDataSource(m_categorySource);
    CategoryTable->first();
    // Called directly because followCategory would skip a category whose number equals the one
    // last shown, even though the tables may now belong to another folder.
    CategoryChanged();
    return orv::controls::ShowModal(*this);
}

void TTickSheetSelectDlg::CategoryChanged()
{
    if (!CategoryTable->active())
        return;
    // With no category to stand on, -1 serves as the number, the same value the member starts
    // with.
    m_shownCategory = CategoryTable->eof() ? -1 : CategoryTable->fieldByName(QStringLiteral("CategoryIndex"))->asInteger();
    PrintCategoryBtn->setText(QStringLiteral("Print All ")
                              + CategoryTable->fieldByName(QStringLiteral("Description"))->asString()
                              + QStringLiteral(" Models"));
    if (!TypeTable->active())
        return;
    // The types of the category, kept to it by a range (the tab set moves the category
    // with its controls held, which a master link would not follow).
    TypeTable->setRange({m_shownCategory}, {m_shownCategory});
    TypeList->setUpdatesEnabled(false);
    {
        // Clearing, filling and selecting would each be able to fire currentRowChanged on a
        // half-built list. The signals are held for this block, and TypeSelectionChanged is called
        // once after it.
        const QSignalBlocker quiet(TypeList);
        TypeList->clear();
        for (TypeTable->first(); !TypeTable->eof(); TypeTable->next()) {
            auto *item = new QListWidgetItem(TypeTable->fieldByName(QStringLiteral("Description"))->asString());
            // The row number is only a position in index order, so the item carries its TypeIndex
            // for PrintTypeClick to read back.
            item->setData(Qt::UserRole, TypeTable->fieldByName(QStringLiteral("TypeIndex"))->asInteger());
            TypeList->addItem(item);
        }
        if (TypeList->count() > 0)
            TypeList->setCurrentRow(0);
    }
    TypeList->setUpdatesEnabled(true);
    TypeSelectionChanged();
}

void TTickSheetSelectDlg::TypeSelectionChanged()
{
    const QListWidgetItem *item = TypeList->currentItem();
    // A category without types has nothing the one-type button could print.
    PrintTypeBtn->setEnabled(item != nullptr);
    PrintTypeBtn->setText(QStringLiteral("Print ") + (item ? item->text() : QString()));
}

void TTickSheetSelectDlg::PrintTypeClick()
{
    const QListWidgetItem *item = TypeList->currentItem();
    if (!item)
        return;
    // Stored before run, since setsToPrint reads it from inside the report callback.
    m_typeIndex = item->data(Qt::UserRole).toInt();
    run(0);
}

void TTickSheetSelectDlg::PrintCategoryClick()
{
    run(1);
}

void TTickSheetSelectDlg::PrintAllClick()
{
    const int answer = orv::Messages().messageDlg(
        QStringLiteral("Selecting this print option produces worksheets \r\nfor all building types and models (over "
                       "1800 pages).\r\nDo you still wish to continue printing?"),
        orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo);
    if (answer == orv::mrNo)
        return;
    run(2);
}

void TTickSheetSelectDlg::run(int mode)
{
    // Must come before ExecuteForUser, because the print callback picks its sets by this mode.
    m_mode = mode;
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Turns the stored mode into pairs. If category 1 has types 1 and 2 and category 2 has type 1,
// mode 2 gives (1,1), (1,2), (2,1), while mode 1 with category 1 showing gives the first two.
std::vector<std::pair<int, int>> TTickSheetSelectDlg::setsToPrint()
{
    std::vector<std::pair<int, int>> sets;
    const int category = CategoryTable->fieldByName(QStringLiteral("CategoryIndex"))->asInteger();
    switch (m_mode) {
    case 0: sets.emplace_back(category, m_typeIndex); break;
    case 1:
        // Relies on the range CategoryChanged left on TypeTable. Moving this cursor does not
        // disturb the list, which holds its own copies of the rows.
        for (TypeTable->first(); !TypeTable->eof(); TypeTable->next())
            sets.emplace_back(category, TypeTable->fieldByName(QStringLiteral("TypeIndex"))->asInteger());
        break;
    default:
        // Walks the second pair of tables, so the cursor behind the tabs and the range behind the
        // list stay where the user left them.
        for (CategoryTable1->first(); !CategoryTable1->eof(); CategoryTable1->next()) {
            const int each = CategoryTable1->fieldByName(QStringLiteral("CategoryIndex"))->asInteger();
            // Each pass replaces the previous category's range; a category without types adds no
            // pair.
            TypeTable1->setRange({each}, {each});
            for (TypeTable1->first(); !TypeTable1->eof(); TypeTable1->next())
                sets.emplace_back(each, TypeTable1->fieldByName(QStringLiteral("TypeIndex"))->asInteger());
        }
        break;
    }
    return sets;
}

void TTickSheetSelectDlg::printReport(orv::report::ReportCanvas &report)
{
    const WorksheetMetafile metafile;
    // One worksheet printer serves the whole run.
    std::unique_ptr<TTicPrintForm> printer;
    // A printer is made only when no instance exists yet, and it is then kept until the last set
    // has been drawn.
    if (!TTicPrintForm::Instance())
        printer = std::make_unique<TTicPrintForm>();
    const auto sets = setsToPrint();
    for (size_t i = 0; i < sets.size(); ++i) {
        // Pages are broken between sets only: three sets need two breaks, and none follows the
        // last.
        if (i > 0)
            report.newPage();
        TTicPrintForm::PrintWorksheets(sets[i].first, sets[i].second, m_folder, metafile, report);
    }
}

void RegisterAppraisalWorksheets()
{
    // Works on a copy of the current services and changes one entry before handing it back, so the
    // other registered commands are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.printAppraisalWorksheets = [](QWidget *owner, const QString &folder) {
        TTickSheetSelectDlg dialog(owner);
        dialog.Execute(folder);
    };
    SetClaimCommandServices(services);
}
