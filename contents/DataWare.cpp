/*
 * Runs a search dialog over vendor price tables in eight categories, asking one question at a time
 * and showing the matches in a grid. A category picks a page of hidden question panels; an answer
 * hides the questions after it, closes the old result and shows the next question or runs the
 * search. Typed answers search after a pause in typing, picked ones at once, and both go through
 * runSearch and ShowResults. The pages share the Add button, the counter and the dialog's queries.
 * The chosen class, type and maker codes are kept in members between the electronics questions, so
 * a handler must store its code before the next search reads it.
 */
#include "contents/DataWare.h"

#include "contents/AddWhat.h"
#include "contents/VendorTables.h"
#include "foundation/HelpTopics.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Height in pixels of one question panel. panel() fixes a panel to it and updateQuestionHeight
// multiplies it by the visible panels, so both must use this one value.
constexpr int kPanelHeight = 30;
// Milliseconds without a further keystroke before a typed text is searched.
constexpr int kTypeAhead = 2000;
// The captions of the category combo. Their order is the category number: the combo's index goes
// straight into Pages and kPageNames and is compared with the dc constants, so an entry can't be
// moved here alone.
const char *const kCategories[] = {"China",      "Cookware", "Crystal", "Cutlery", "Electronics and Appliances",
                                   "Figurines", "Silver",   "Tools"};
// Parallel to kCategories. These names end up in object names and, through pageTable, as table
// names in SQL for the pattern categories, so changing one changes which table is read.
const char *const kPageNames[] = {"China", "Cookware", "Crystal", "Cutlery", "Electronics", "Figurines", "Silver", "Tools"};
// The electronics classifications and their codes.
const std::pair<const char *, const char *> kClasses[] = {
    {"AUDIO EQUIPMENT", "A"},      {"CAR STEREO", "C"},           {"PHOTOGRAPHY", "P"},      {"VIDEO EQUIPMENT", "V"},
    {"TELEVISION", "T"},           {"HOUSEHOLD APPLIANCES", "H"}, {"OFFICE EQUIPMENT", "O"}, {"TOOLS", "Z"}};
// Both the entries of the figurine maker combo and the names of the tables searched for them;
// FigurineMaker lets no other text through into the SQL.
const char *const kFigurineMakers[] = {"HUMMEL", "LLADRO", "SWAROVSK"};

// The five categories that are asked maker, pattern and setting and share one set of result
// columns. Electronics, figurines and tools have question paths of their own.
bool isPatternCategory(int c)
{
    return c == dcChina || c == dcCookware || c == dcCrystal || c == dcCutlery || c == dcSilver;
}

// The result is joined into SQL text unquoted, which works because it comes from the fixed list
// and not from user input. An index outside 0 to 7 would read past the array.
QString pageTable(int c)
{
    return QLatin1String(kPageNames[c]);
}

// Keeps the replaceable pause in a function-local static, so it exists from the first use on,
// whichever caller comes first. While it is empty, TDatawareWait sleeps by itself.
TDatawarePause &pauseHook()
{
    static TDatawarePause pause;
    return pause;
}

} // namespace

// Installs another way of waiting and hands back the one before it, so a caller can put it back
// afterwards. An empty pause brings back the plain sleep.
TDatawarePause SetDatawarePause(TDatawarePause pause)
{
    TDatawarePause previous = std::move(pauseHook());
    pauseHook() = std::move(pause);
    return previous;
}

// Shows the wait window for the life of the object, and for at least half a second, so that a
// quick search doesn't just make it flicker.
TDatawareWait::TDatawareWait(const QString &caption) : m_window(ShowWaitAnim(caption, aviFindFolder))
{
    // Lets the window paint before the thread blocks. Other waiting events are delivered here too,
    // timer ticks included, which is one reason the timer handlers need their busy flags.
    QApplication::processEvents();
    if (pauseHook())
        pauseHook()(500);
    else
        QThread::msleep(500);
}

// Runs on leaving the scope, also when the search throws, so the wait window can't be left
// standing.
TDatawareWait::~TDatawareWait()
{
    CloseWaitAnim(static_cast<TForm_WaitAnim *>(m_window));
}

// Builds the window in an order that matters: the pages and their queries first, then the vendor
// folder that the queries read from, then the reset, which touches widgets that buildPage creates.
TForm_DataWare::TForm_DataWare(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_DataWare"));
    setWindowTitle(QStringLiteral("Dataware Database Search"));
    resize(820, 600);
    auto *main = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    // Buttons appear in the bar in the order of these calls, since the helper adds each one to the
    // layout as it makes it.
    auto button = [&](const char *name, const char *text, const char *hint) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        bar->addWidget(b);
        return b;
    };
    SBReset = button("SBReset", "Reset Search", "Reset Search Screen");
    SBAdd = button("SBAdd", "Add Item", "Add Selected Item");
    SBClose = button("SBClose", "Close", "Exit DataWare Screen");
    SBHelp = button("SBHelp", "Help", "Help on Dataware Database Search");
    CBMaximize = new QCheckBox(QStringLiteral("Maximize on Start-up"), this);
    CBMaximize->setObjectName(QStringLiteral("CBMaximize"));
    bar->addWidget(CBMaximize);
    bar->addStretch();
    LDTIDate = new QLabel(QStringLiteral("DTI Date: "), this);
    LDTIDate->setObjectName(QStringLiteral("LDTIDate"));
    bar->addWidget(LDTIDate);
    main->addLayout(bar);

    auto *categoryRow = new QHBoxLayout;
    categoryRow->addWidget(new QLabel(QStringLiteral("Pick a Category:"), this));
    CBCategory = new QComboBox(this);
    CBCategory->setObjectName(QStringLiteral("CBCategory"));
    for (const char *c : kCategories)
        CBCategory->addItem(QLatin1String(c));
    categoryRow->addWidget(CBCategory);
    LCounter = new QLabel(this);
    LCounter->setObjectName(QStringLiteral("LCounter"));
    categoryRow->addWidget(LCounter, 1);
    main->addLayout(categoryRow);
    auto *banner = new QLabel(QStringLiteral("Answer the Questions below to view search results in bottom grid."), this);
    banner->setObjectName(QStringLiteral("LBanner"));
    main->addWidget(banner);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TSBlank = new QWidget(PageControl1);
    TSBlank->setObjectName(QStringLiteral("TSBlank"));
    PageControl1->addWidget(TSBlank);
    main->addWidget(PageControl1, 1);

    // The dialog is the parent of these queries, so findChildren reaches them when the folder is
    // set and when they are closed, and they are deleted with the dialog.
    auto query = [&](const char *name) {
        auto *q = new orv::db::Query(this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    m_typeQuery = query("QType");
    m_mfgQuery = query("QMfg");
    m_featureQuery = query("QFeature");
    m_pickQuery = query("QPick");
    m_itemFeatureQuery = query("QItemFeatures");
    for (int c = 0; c < 8; ++c)
        buildPage(c);

    // These timers repeat by default. Nothing starts them here; a change of text does so through
    // restart, and the handler stops its timer before searching, so one pause in typing gives one
    // search.
    auto timer = [&](const char *name) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(kTypeAhead);
        return t;
    };
    Timer1 = timer("Timer1");
    Timer_Fig_Model = timer("Timer_Fig_Model");
    Timer_Fig_Desc = timer("Timer_Fig_Desc");
    Timer_T_Model = timer("Timer_T_Model");
    Timer_T_Desc = timer("Timer_T_Desc");
    connect(Timer1, &QTimer::timeout, this, &TForm_DataWare::Timer1Timer);
    connect(Timer_Fig_Model, &QTimer::timeout, this, &TForm_DataWare::Timer_Fig_ModelTimer);
    connect(Timer_Fig_Desc, &QTimer::timeout, this, &TForm_DataWare::Timer_Fig_DescTimer);
    connect(Timer_T_Model, &QTimer::timeout, this, &TForm_DataWare::Timer_T_ModelTimer);
    connect(Timer_T_Desc, &QTimer::timeout, this, &TForm_DataWare::Timer_T_DescTimer);

    connect(SBReset, &QPushButton::clicked, this, &TForm_DataWare::SBResetClick);
    connect(SBAdd, &QPushButton::clicked, this, &TForm_DataWare::SBAddClick);
    // Leaves with the cancel result; SBAddClick gives the OK result after an item was added, which
    // is how the caller can tell the two apart.
    connect(SBClose, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(SBHelp, &QPushButton::clicked, this, &TForm_DataWare::SBHelpClick);
    connect(CBMaximize, &QCheckBox::clicked, this, &TForm_DataWare::CBMaximizeClick);
    connect(CBCategory, &QComboBox::activated, this, &TForm_DataWare::CBCategoryChange);

    // The vendor folder: its delivered files are taken in first when they are new.
    m_folder = VendorFolder();
    // Must come before the queries get their folder and any of them is opened, so that they read
    // the tables just taken in.
    TakeInVendorTables(m_folder);
    for (orv::db::Query *q : findChildren<orv::db::Query *>())
        q->setDatabaseName(m_folder);
    // Puts the finished window into its starting state, with no category and the blank page in
    // front.
    SBResetClick();
    // Stays 0 when the topic lookup fails. A missing help topic then doesn't keep the search
    // window from opening, and SBHelpClick passes on whatever number is stored in the property.
    int topic = 0;
    orv::IgnoringFailures([&] { topic = GetHelpTopic(QStringLiteral("DTI Dataware KVA")); });
    setProperty("HelpContext", topic);
    // Queued, so it runs once control is back in the event loop and not inside the constructor.
    QMetaObject::invokeMethod(this, &TForm_DataWare::DateMessage, Qt::QueuedConnection);
}

// Closes the tables while the query objects still exist; as children of the dialog they are
// deleted later, by the base class destructor.
TForm_DataWare::~TForm_DataWare()
{
    closeQueries();
}

// Wraps an answer field and its caption into one row and takes over the field's ownership by
// giving it a parent. The row starts hidden and goes to the end of the page's questions, so the
// order of the calls is the order of the questions, which hideBelow depends on.
QWidget *TForm_DataWare::panel(Page &p, const char *name, const QString &caption, QWidget *field)
{
    auto *w = new QWidget(p.page);
    w->setObjectName(QLatin1String(name));
    w->setFixedHeight(kPanelHeight);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(2, 0, 2, 0);
    row->addWidget(new QLabel(caption, w));
    if (field) {
        field->setParent(w);
        row->addWidget(field, 1);
    }
    w->hide();
    p.questions->addWidget(w);
    return w;
}

// Builds one category's page: its question panels, the header bar, and a grid with its own query.
// There are three sets of questions: patterns, electronics, and the one shared by figurines and
// tools. The handlers get the category number by value, so one method can serve several pages.
void TForm_DataWare::buildPage(int c)
{
    Page &p = Pages[size_t(c)];
    p.page = new QWidget(PageControl1);
    p.page->setObjectName(QStringLiteral("TS") + QLatin1String(kPageNames[c]));
    PageControl1->addWidget(p.page);
    auto *column = new QVBoxLayout(p.page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    p.questions = new QVBoxLayout;
    p.questions->setSpacing(0);
    top->addLayout(p.questions);
    column->addLayout(top);

    auto combo = [&](const char *name) {
        auto *b = new QComboBox;
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Makes the pair of answers and hands the two buttons back through the reference arguments,
    // since the caller stores them in different members for the model and the maker question.
    auto yesNo = [&](QRadioButton *&yes, QRadioButton *&no, const char *yesName, const char *noName) {
        auto *w = new QWidget;
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        yes = new QRadioButton(QStringLiteral("Yes"), w);
        yes->setObjectName(QLatin1String(yesName));
        no = new QRadioButton(QStringLiteral("No"), w);
        no->setObjectName(QLatin1String(noName));
        // Both answers can be unchecked: the buttons are not exclusive among themselves;
        // a click on one unchecks the other.
        yes->setAutoExclusive(false);
        no->setAutoExclusive(false);
        row->addWidget(yes);
        row->addWidget(no);
        row->addStretch();
        return w;
    };
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        return e;
    };

    if (isPatternCategory(c)) {
        p.cbMfg = combo("CBMfg");
        p.panelMfg = panel(p, "PanelMfg", QStringLiteral("Pick a Manufacturer:"), p.cbMfg);
        p.cbPattern = combo("CBPattern");
        p.panelPattern = panel(p, "PanelPattern", QStringLiteral("Pick a Pattern :"), p.cbPattern);
        p.cbSetting = combo("CBSetting");
        p.panelSetting = panel(p, "PanelSetting", QStringLiteral("Pick a Setting :"), p.cbSetting);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // the code can refill and deselect these lists without setting off the next question.
        connect(p.cbMfg, &QComboBox::activated, this, [this, c] { MfgChosen(c); });
        connect(p.cbPattern, &QComboBox::activated, this, [this, c] { PatternChosen(c); });
        connect(p.cbSetting, &QComboBox::activated, this, [this, c] { SettingChosen(c); });
    } else if (c == dcElectronics) {
        p.panelKnowModel = panel(p, "PanelKnowModel", QStringLiteral("Know Model #?"),
                                 yesNo(p.rbModelYes, p.rbModelNo, "RBModelYes", "RBModelNo"));
        p.eModel = edit("EModel");
        p.panelModel = panel(p, "PanelModel", QStringLiteral("Enter Model # :"), p.eModel);
        CBClass = combo("CBClass");
        // The user sees the name, while the code travels as item data; ClassChosen reads it from
        // there for the search.
        for (const auto &[name, code] : kClasses)
            CBClass->addItem(QLatin1String(name), QLatin1String(code));
        PanelClass = panel(p, "PanelClass", QStringLiteral("Pick a Classification:"), CBClass);
        CBType = combo("CBType");
        PanelType = panel(p, "PanelType", QStringLiteral("Pick a Type :"), CBType);
        PanelKnowMfg = panel(p, "PanelKnowMfg", QStringLiteral("Know Manufacturer ?"),
                             yesNo(RBMfgYes, RBMfgNo, "RBMfgYes", "RBMfgNo"));
        CBEMfg = combo("CBEMfg");
        PanelEMfg = panel(p, "PanelEMfg", QStringLiteral("Pick Manufacturer :"), CBEMfg);
        // The stretch sits in the questions layout as an entry without a widget; loops over that
        // layout must allow for it.
        p.questions->addStretch();
        // Stands beside the questions and not in their layout. hideBelow therefore doesn't reach
        // it, and the handlers hide it themselves.
        PanelFeatures = new QWidget(p.page);
        PanelFeatures->setObjectName(QStringLiteral("PanelFeatures"));
        auto *fl = new QVBoxLayout(PanelFeatures);
        fl->setContentsMargins(2, 0, 2, 0);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral("Pick All Known Features:"), PanelFeatures));
        BClearList = new QPushButton(QStringLiteral("Clear List"), PanelFeatures);
        BClearList->setObjectName(QStringLiteral("BClearList"));
        head->addWidget(BClearList);
        fl->addLayout(head);
        CLBFeatures = new QListWidget(PanelFeatures);
        CLBFeatures->setObjectName(QStringLiteral("CLBFeatures"));
        // Mouse presses in a scrolling list arrive at its viewport, not at the list widget, so the
        // filter has to be installed there.
        CLBFeatures->viewport()->installEventFilter(this);
        fl->addWidget(CLBFeatures);
        PanelFeatures->hide();
        top->addWidget(PanelFeatures, 1);
        connect(p.rbModelYes, &QRadioButton::clicked, this, [this] { KnowModelClick(dcElectronics, true); });
        connect(p.rbModelNo, &QRadioButton::clicked, this, [this] { KnowModelClick(dcElectronics, false); });
        connect(p.eModel, &QLineEdit::textChanged, this, [this] { restart(Timer1); });
        connect(CBClass, &QComboBox::activated, this, &TForm_DataWare::ClassChosen);
        connect(CBType, &QComboBox::activated, this, &TForm_DataWare::TypeChosen);
        connect(RBMfgYes, &QRadioButton::clicked, this, [this] { KnowMfgClick(true); });
        connect(RBMfgNo, &QRadioButton::clicked, this, [this] { KnowMfgClick(false); });
        connect(CBEMfg, &QComboBox::activated, this, &TForm_DataWare::EMfgChosen);
        // Setting a check state in code raises this signal as well as a click does. The flag keeps
        // a refill or a clearing of the list from starting a search for each row.
        connect(CLBFeatures, &QListWidget::itemChanged, this, [this] {
            if (!m_filling)
                FeatureSearch();
        });
        connect(BClearList, &QPushButton::clicked, this, &TForm_DataWare::BClearListClick);
    } else {
        // Figurines and tools: the maker, then a model number or words of the description.
        p.cbMfg = combo("CBMfg");
        if (c == dcFigurines) {
            for (const char *maker : kFigurineMakers)
                p.cbMfg->addItem(QLatin1String(maker));
        } else {
            p.cbMfg->addItem(QStringLiteral("SNAPON"));
            // The second tool maker is optional: with no table for it, the combo offers the first
            // one alone.
            const TToolMaker second = SecondToolMaker();
            if (!second.table.isEmpty())
                p.cbMfg->addItem(second.name);
        }
        p.panelMfg = panel(p, "PanelMfg", QStringLiteral("Pick a Manufacturer:"), p.cbMfg);
        p.panelKnowModel = panel(p, "PanelKnowModel", QStringLiteral("Know Model #?"),
                                 yesNo(p.rbModelYes, p.rbModelNo, "RBModelYes", "RBModelNo"));
        p.eModel = edit("EModel");
        p.panelModel = panel(p, "PanelModel", QStringLiteral("Enter Model # :"), p.eModel);
        p.eDesc = edit("EDesc");
        p.panelDesc = panel(p, "PanelDesc", QStringLiteral("Search Description:"), p.eDesc);
        connect(p.cbMfg, &QComboBox::activated, this, [this, c] { MfgChosen(c); });
        connect(p.rbModelYes, &QRadioButton::clicked, this, [this, c] { KnowModelClick(c, true); });
        connect(p.rbModelNo, &QRadioButton::clicked, this, [this, c] { KnowModelClick(c, false); });
        QTimer *modelTimer = nullptr;
        QTimer *descTimer = nullptr;
        // The timer member is read when the text changes, not when the connection is made. That is
        // why the pages can be built before the constructor creates the timers.
        connect(p.eModel, &QLineEdit::textChanged, this,
                [this, c] { restart(c == dcFigurines ? Timer_Fig_Model : Timer_T_Model); });
        connect(p.eDesc, &QLineEdit::textChanged, this,
                [this, c] { restart(c == dcFigurines ? Timer_Fig_Desc : Timer_T_Desc); });
        Q_UNUSED(modelTimer);
        Q_UNUSED(descTimer);
    }
    // Pushes the panels to the top of the column. The electronics branch has already added its
    // stretch.
    if (c != dcElectronics)
        p.questions->addStretch();

    p.header = new QLabel(c == dcTools ? QStringLiteral("D.T.I. Database Search Results  (Double Click to View Replacement Status)")
                                       : QStringLiteral("D.T.I. Database Search Results  (Double Click to Select for Estimate)"),
                          p.page);
    p.header->setObjectName(QStringLiteral("LHeader"));
    p.header->setAutoFillBackground(true);
    p.header->setStyleSheet(QStringLiteral("background-color: #000080; color: white;"));
    column->addWidget(p.header);
    // A child of the dialog like the shared queries, so the constructor's loop gives it the folder
    // and closeQueries closes it.
    p.query = new orv::db::Query(this);
    p.query->setObjectName(QStringLiteral("Q") + QLatin1String(kPageNames[c]));
    p.source = new orv::dataui::DataSource(p.query, this);
    p.grid = new orv::dataui::DataGrid(p.page);
    p.grid->setObjectName(QStringLiteral("Grid"));
    p.grid->setReadOnly(true);
    p.grid->setRowSelect(true);
    // The rows keep the order given by the search's SQL; a click on a column title doesn't sort
    // them.
    p.grid->setTitleClickSorts(false);
    p.grid->setDataSource(p.source);
    using orv::dataui::makeColumn;
    if (c == dcElectronics)
        p.grid->setColumns({makeColumn(QStringLiteral("MfgDesc"), QStringLiteral("Manufacturer"), 20),
                            makeColumn(QStringLiteral("TypeDesc"), QStringLiteral("Item Type"), 20),
                            makeColumn(QStringLiteral("YR"), QStringLiteral("Year"), 6),
                            makeColumn(QStringLiteral("MODEL"), QStringLiteral("Model #"), 16),
                            makeColumn(QStringLiteral("LIST"), QStringLiteral("MSRP Cost"), 10)});
    else if (c == dcFigurines)
        p.grid->setColumns({makeColumn(QStringLiteral("HUM_NUM"), QStringLiteral("Number"), 10),
                            makeColumn(QStringLiteral("HUM_NAM"), QStringLiteral("Name"), 30),
                            makeColumn(QStringLiteral("HUM_SIZ"), QStringLiteral("Size"), 8),
                            makeColumn(QStringLiteral("HUM_TDM"), QStringLiteral("Trademark"), 10),
                            makeColumn(QStringLiteral("RETAIL"), QStringLiteral("MSRP Cost"), 10),
                            makeColumn(QStringLiteral("REPLCOST"), QStringLiteral("DTI Cost"), 10)});
    else if (c == dcTools)
        p.grid->setColumns({makeColumn(QStringLiteral("MODEL"), QStringLiteral("Model"), 16),
                            makeColumn(QStringLiteral("DESC"), QStringLiteral("Description"), 40),
                            makeColumn(QStringLiteral("LIST"), QStringLiteral("MSRP Cost"), 10),
                            makeColumn(QStringLiteral("REPLCOST"), QStringLiteral("DTI Cost"), 10)});
    else
        p.grid->setColumns({makeColumn(QStringLiteral("MFG"), QStringLiteral("Manufacturer"), 16),
                            makeColumn(QStringLiteral("PATTERN"), QStringLiteral("Pattern"), 16),
                            makeColumn(QStringLiteral("SETTING"), QStringLiteral("Setting"), 12),
                            makeColumn(QStringLiteral("DESC"), QStringLiteral("Description"), 30),
                            makeColumn(QStringLiteral("PIECES"), QStringLiteral("Pieces"), 6),
                            makeColumn(QStringLiteral("RETAIL"), QStringLiteral("MSRP Cost"), 10),
                            makeColumn(QStringLiteral("REPLCOST"), QStringLiteral("DTI Cost"), 10)});
    // Stays hidden until ShowResults has rows to put in it. FeatureSearch relies on this state to
    // tell whether anything was found.
    p.grid->hide();
    column->addWidget(p.grid, 1);
    // A double click takes the same path as the Add button, including its check that adding is
    // allowed at the moment.
    connect(p.grid, &QAbstractItemView::doubleClicked, this, &TForm_DataWare::SBAddClick);
}

// ---- common mechanics

void TForm_DataWare::closeQueries()
{
    for (orv::db::Query *q : findChildren<orv::db::Query *>())
        if (q->active())
            q->close();
}

// Clears the questions of all pages, not just the current one, so a page returned to later starts
// afresh. The header bar stays; the grid is hidden by its own call.
void TForm_DataWare::hideAll()
{
    for (Page &p : Pages) {
        for (QWidget *w : p.page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != p.header && w != p.grid)
                w->hide();
        p.grid->hide();
    }
    CLBFeatures->clear();
    // Emptied together with the visible list, since its entries are matched to the rows by
    // position.
    m_features.clear();
    updateQuestionHeight();
}

// Fits the feature list to the height of the questions beside it. With three panels showing, the
// height is 2 + 3 * 30 = 92 pixels. It has to be called after panels are shown or hidden, or the
// list keeps its former height.
void TForm_DataWare::updateQuestionHeight()
{
    // The electronics question area: 2 pixels and each visible question panel.
    int height = 2;
    for (QWidget *w : {Pages[dcElectronics].panelKnowModel, Pages[dcElectronics].panelModel, PanelClass, PanelType,
                       PanelKnowMfg, PanelEMfg})
        if (!w->isHidden())
            height += kPanelHeight;
    PanelFeatures->setFixedHeight(std::max(height, 2));
}

// Withdraws the questions that follow the given one, together with the results, because they
// rested on an answer that has just changed. The given panel and those above it stay as they are.
// The query isn't closed here; callers do that.
void TForm_DataWare::hideBelow(Page &p, QWidget *panel)
{
    bool below = false;
    for (int i = 0; i < p.questions->count(); ++i) {
        QWidget *w = p.questions->itemAt(i)->widget();
        // The stretch at the end of the layout has no widget.
        if (!w)
            continue;
        if (below)
            w->hide();
        // Set after the hiding test, so the given panel itself stays in view and hiding begins
        // with the next one.
        if (w == panel)
            below = true;
    }
    p.grid->hide();
    if (&p == &Pages[dcElectronics])
        updateQuestionHeight();
}

// Replaces the query's statement, binds the values and opens it behind the wait window. Table and
// column names are part of the text, while values belong in bind, which may be empty for a
// statement without parameters. The query stays open for the caller to read.
void TForm_DataWare::runSearch(orv::db::Query *query, const QString &sql, const std::function<void(orv::db::Query &)> &bind)
{
    const TDatawareWait wait(QStringLiteral("Searching for Matches in the Dataware Database"));
    query->close();
    query->setSql(sql);
    // The same query object serves statements with different parameters, so those of the previous
    // search must go before the new ones are set.
    query->clearParams();
    if (bind)
        bind(*query);
    query->open();
}

// Brings the grid, the Add button and the counter into line with the query. With rows, it shows
// the grid and the count; with none, or with a query that isn't open, it closes the query and
// disables adding. Callers that give their own message, or want none, pass false for notify.
void TForm_DataWare::ShowResults(orv::db::Query *query, orv::dataui::DataGrid *grid, bool notify)
{
    LCounter->clear();
    if (query->active() && !query->isEmpty()) {
        SBAdd->setEnabled(true);
        grid->show();
        query->first();
        LCounter->setText(QLatin1String(kVendorShortName) + QStringLiteral(" Database Search Results: ") +
                          QString::number(query->recordCount()) + QStringLiteral(" <Matches Found>"));
        return;
    }
    query->close();
    SBAdd->setEnabled(false);
    grid->hide();
    if (notify)
        orv::InformUser(QLatin1String(kVendorShortName) +
                        QStringLiteral(" database word-search can not locate a match based on the text you have entered. "
                                       "Please Try again."));
}

// Fills a combo from the first column of the statement, whatever that column is called, after an
// entry ALL that later steps read as no restriction. The box is left with nothing selected, so the
// user has to make a choice.
void TForm_DataWare::fillList(QComboBox *box, const QString &sql, const std::function<void(orv::db::Query &)> &bind)
{
    m_pickQuery->close();
    m_pickQuery->setSql(sql);
    m_pickQuery->clearParams();
    if (bind)
        bind(*m_pickQuery);
    // Opened directly and not through runSearch, so filling a pick list shows no wait window and
    // costs no pause.
    m_pickQuery->open();
    box->clear();
    box->addItem(QStringLiteral("ALL"));
    for (m_pickQuery->first(); !m_pickQuery->eof(); m_pickQuery->next())
        box->addItem(m_pickQuery->field(0)->asString());
    m_pickQuery->close();
    box->setCurrentIndex(-1);
}

// Starts the pause in typing over again. With keystrokes at 0, 500 and 1200 ms the search starts
// at 3200 ms, 2000 ms after the last of them.
void TForm_DataWare::restart(QTimer *timer)
{
    timer->stop();
    timer->start();
}

// ---- the tool bar

void TForm_DataWare::SBResetClick()
{
    hideAll();
    SBAdd->setEnabled(false);
    LCounter->clear();
    closeQueries();
    // No category: SBAddClick does nothing while this is negative.
    m_category = -1;
    CBCategory->setCurrentIndex(-1);
    PageControl1->setCurrentWidget(TSBlank);
}

void TForm_DataWare::SBHelpClick()
{
    ShowHelpTopic(property("HelpContext").toInt());
}

// Shows the date of the vendor data, or the bare caption when there is no valid date, and applies
// the stored window size preference.
void TForm_DataWare::DateMessage()
{
    const QDate date = VendorDataDate(m_folder);
    LDTIDate->setText(QStringLiteral("DTI Date: ") + (date.isValid() ? QLocale(QLocale::English).toString(date, QStringLiteral("MMMM d, yyyy")) : QString()));
    if (ReadUserPrefInt(QStringLiteral("DTI_Max_Screen"), 0) == 1) {
        CBMaximize->setChecked(true);
        // Called by hand, because checking the box in code doesn't raise the clicked signal that
        // is connected to this handler.
        CBMaximizeClick();
    }
}

// Stores the choice at once and applies it to the open window. Just the maximized bit is changed,
// so other window state flags are kept.
void TForm_DataWare::CBMaximizeClick()
{
    if (CBMaximize->isChecked()) {
        WriteUserPrefString(QStringLiteral("DTI_Max_Screen"), QStringLiteral("1"));
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        WriteUserPrefString(QStringLiteral("DTI_Max_Screen"), QStringLiteral("0"));
        setWindowState(windowState() & ~Qt::WindowMaximized);
    }
}

void TForm_DataWare::closeEvent(QCloseEvent *event)
{
    closeQueries();
    QDialog::closeEvent(event);
}

// Serves the button and the double click in the grid. A disabled button doesn't stop the double
// click, hence the test here. The window stays open when AddDatawareItem gives false, so the user
// can pick something else.
void TForm_DataWare::SBAddClick()
{
    if (m_category < 0 || !SBAdd->isEnabled())
        return;
    if (AddDatawareItem(this))
        done(orv::mrOk);
}

// ---- categories

void TForm_DataWare::CBCategoryChange(int index)
{
    if (index < 0 || index > 7)
        return;
    hideAll();
    closeQueries();
    SBAdd->setEnabled(false);
    LCounter->clear();
    m_category = index;
    // The electronics answers are members and outlive a page change. Without clearing them, a
    // maker from an earlier pass could narrow a new search.
    m_class.clear();
    m_type.clear();
    m_mfg.clear();
    Page &p = Pages[size_t(index)];
    if (isPatternCategory(index)) {
        // The pattern makers are read from the category's own table, so the list holds makers that
        // have rows there. Figurine and tool makers are fixed when the page is built.
        fillList(p.cbMfg, QStringLiteral("SELECT DISTINCT mfg   FROM ") + pageTable(index), {});
        p.cbMfg->setCurrentIndex(-1);
        p.panelMfg->show();
    } else if (index == dcElectronics) {
        p.rbModelYes->setChecked(false);
        p.rbModelNo->setChecked(false);
        p.panelKnowModel->show();
        updateQuestionHeight();
    } else {
        p.cbMfg->setCurrentIndex(-1);
        p.panelMfg->show();
    }
    // Comes last, so the page appears with its first question already in place.
    PageControl1->setCurrentWidget(p.page);
}

// ---- pattern categories (and the figurine and tool makers)

void TForm_DataWare::MfgChosen(int c)
{
    Page &p = Pages[size_t(c)];
    hideBelow(p, p.panelMfg);
    p.query->close();
    if (isPatternCategory(c)) {
        const QString mfg = p.cbMfg->currentText();
        if (mfg == QLatin1String("ALL"))
            fillList(p.cbPattern, QStringLiteral("SELECT DISTINCT Pattern FROM ") + pageTable(c), {});
        else
            fillList(p.cbPattern, QStringLiteral("SELECT DISTINCT Pattern FROM ") + pageTable(c) + QStringLiteral(" WHERE mfg = :mfg"),
                     [&](orv::db::Query &q) { q.setParam(QStringLiteral("mfg"), mfg); });
        p.panelPattern->show();
        return;
    }
    if (p.cbMfg->currentText().isEmpty())
        return;
    // The earlier answer belonged to another maker; both buttons are unchecked so that the
    // question is open again.
    p.rbModelYes->setChecked(false);
    p.rbModelNo->setChecked(false);
    p.panelKnowModel->show();
}

// Lists the settings that occur with the chosen pattern and maker. ALL leaves its column out of
// the condition: maker ALL with a given pattern gives WHERE Pattern = :pattern, and ALL for both
// gives no WHERE at all.
void TForm_DataWare::PatternChosen(int c)
{
    Page &p = Pages[size_t(c)];
    hideBelow(p, p.panelPattern);
    p.query->close();
    const QString mfg = p.cbMfg->currentText();
    const QString pattern = p.cbPattern->currentText();
    QStringList where;
    if (pattern != QLatin1String("ALL"))
        where << QStringLiteral("Pattern = :pattern");
    if (mfg != QLatin1String("ALL"))
        where << QStringLiteral("mfg = :mfg");
    fillList(p.cbSetting,
             QStringLiteral("SELECT DISTINCT Setting FROM ") + pageTable(c) +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
             [&](orv::db::Query &q) {
                 // A parameter is set under the same test that put it into the statement, so the
                 // text and the bound values match.
                 if (pattern != QLatin1String("ALL"))
                     q.setParam(QStringLiteral("pattern"), pattern);
                 if (mfg != QLatin1String("ALL"))
                     q.setParam(QStringLiteral("mfg"), mfg);
             });
    p.panelSetting->show();
}

// The last pattern question runs the search. Parameters are numbered by column position, not by
// how many are used: with ALL for maker and setting, the condition is Pattern = :v1, and v0 and v2
// appear neither in the text nor in the binding.
void TForm_DataWare::SettingChosen(int c)
{
    Page &p = Pages[size_t(c)];
    const QString values[] = {p.cbMfg->currentText(), p.cbPattern->currentText(), p.cbSetting->currentText()};
    const char *columns[] = {"mfg", "Pattern", "Setting"};
    QStringList where;
    for (int i = 0; i < 3; ++i)
        if (values[i] != QLatin1String("ALL"))
            where << QStringLiteral("%1 = :v%2").arg(QLatin1String(columns[i])).arg(i);
    runSearch(p.query,
              QStringLiteral("SELECT * FROM ") + pageTable(c) +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
              [&](orv::db::Query &q) {
                  for (int i = 0; i < 3; ++i)
                      if (values[i] != QLatin1String("ALL"))
                          q.setParam(QStringLiteral("v%1").arg(i), values[i]);
              });
    ShowResults(p.query, p.grid, true);
}

// ---- model number or description questions

void TForm_DataWare::KnowModelClick(int c, bool yes)
{
    Page &p = Pages[size_t(c)];
    (yes ? p.rbModelNo : p.rbModelYes)->setChecked(false);
    (yes ? p.rbModelYes : p.rbModelNo)->setChecked(true);
    if (c == dcElectronics) {
        hideBelow(p, p.panelKnowModel);
        // Going back to this question drops the whole electronics path, so the type, maker and
        // feature queries are closed as well as the results.
        closeQueries();
        CLBFeatures->clear();
        m_features.clear();
        PanelFeatures->hide();
        SBAdd->setEnabled(false);
        LCounter->clear();
        if (yes) {
            // Clearing the field would otherwise raise textChanged and start the timer, and a
            // search on an empty text would follow two seconds later.
            const QSignalBlocker block(p.eModel);
            p.eModel->clear();
            p.panelModel->show();
        } else {
            CBClass->setCurrentIndex(-1);
            PanelClass->show();
        }
        // Needed again although hideBelow has done it, because a panel has been shown since then.
        updateQuestionHeight();
        return;
    }
    if (c == dcFigurines) {
        Timer_Fig_Model->stop();
        Timer_Fig_Desc->stop();
    }
    hideBelow(p, p.panelKnowModel);
    QLineEdit *edit = yes ? p.eModel : p.eDesc;
    {
        const QSignalBlocker block(edit);
        edit->clear();
    }
    (yes ? p.panelModel : p.panelDesc)->show();
}

// Searches one column for the typed text, ignoring case by raising both sides to capitals. The
// model flag chooses between number and description for figurines and tools; electronics has a
// model search here and nothing else.
void TForm_DataWare::textSearch(int c, bool model, const QString &typed)
{
    Page &p = Pages[size_t(c)];
    // An emptied field takes the old results away without a message, since the user hasn't
    // searched for anything yet.
    if (typed.isEmpty()) {
        p.query->close();
        ShowResults(p.query, p.grid, false);
        return;
    }
    const QString text = typed.toUpper();
    if (c == dcElectronics) {
        // Query is the name of a vendor table here. The text is matched from the start of the
        // model: abc is bound as ABC%.
        runSearch(p.query, QStringLiteral("SELECT * FROM Query WHERE UPPER(Model) LIKE :text ORDER BY MFG, Model"),
                  [&](orv::db::Query &q) { q.setParam(QStringLiteral("text"), text + QLatin1Char('%')); });
    } else if (c == dcFigurines) {
        // The maker becomes the table name in the statement, so it has to be one of the fixed
        // names; without one there is nothing to search.
        const QString maker = FigurineMaker();
        if (maker.isEmpty())
            return;
        runSearch(p.query,
                  QStringLiteral("SELECT * FROM %1 WHERE UPPER(%2) LIKE :text ORDER BY HUM_NUM, HUM_NAM, HUM_SIZ, HUM_TDM")
                      .arg(maker, model ? QStringLiteral("HUM_NUM") : QStringLiteral("HUM_NAM")),
                  [&](orv::db::Query &q) {
                      // A number is matched from its start and a name anywhere: 12 becomes 12%,
                      // while girl becomes %GIRL%.
                      q.setParam(QStringLiteral("text"), model ? text + QLatin1Char('%') : QLatin1Char('%') + text + QLatin1Char('%'));
                  });
        // Column 3, counted from 0, is the trademark; it is shown for the HUMMEL table and hidden
        // for the other makers.
        p.grid->setColumnHidden(3, maker != QLatin1String("HUMMEL"));
    } else {
        QString table = QStringLiteral("SNAPON");
        // The second maker's caption in the combo can differ from its table name, so the table is
        // taken from its record and not from the combo text. A text that fits neither maker ends
        // the search.
        const TToolMaker second = SecondToolMaker();
        if (p.cbMfg->currentText() != QLatin1String("SNAPON")) {
            if (second.table.isEmpty() || p.cbMfg->currentText() != second.name)
                return;
            table = second.table;
        }
        const QString column = model ? QStringLiteral("MODEL") : QStringLiteral("DESC");
        runSearch(p.query, QStringLiteral("SELECT * FROM %1 WHERE UPPER(%2) LIKE :text ORDER BY %2").arg(table, column),
                  [&](orv::db::Query &q) { q.setParam(QStringLiteral("text"), text + QLatin1Char('%')); });
    }
    ShowResults(p.query, p.grid, true);
}

namespace {
// A timer handler's busy flag: a tick while the handler runs is ignored; cleared when the
// handler ends, also when it fails.
struct Busy {
    bool &flag;
    explicit Busy(bool &f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};
} // namespace

// The pattern of the five timer handlers: stop the repeating timer, leave if a search of this kind
// is still running, then search for the text as it stands now, not as it was when the timer was
// started.
void TForm_DataWare::Timer1Timer()
{
    Timer1->stop();
    if (m_busy[0])
        return;
    // Made after the test on purpose. Built before it, its destructor would clear the flag of the
    // handler that is still running.
    const Busy busy(m_busy[0]);
    textSearch(dcElectronics, true, Pages[dcElectronics].eModel->text());
}

void TForm_DataWare::Timer_Fig_ModelTimer()
{
    Timer_Fig_Model->stop();
    if (m_busy[1])
        return;
    const Busy busy(m_busy[1]);
    textSearch(dcFigurines, true, Pages[dcFigurines].eModel->text());
}

void TForm_DataWare::Timer_Fig_DescTimer()
{
    Timer_Fig_Desc->stop();
    if (m_busy[2])
        return;
    const Busy busy(m_busy[2]);
    textSearch(dcFigurines, false, Pages[dcFigurines].eDesc->text());
}

void TForm_DataWare::Timer_T_ModelTimer()
{
    Timer_T_Model->stop();
    if (m_busy[3])
        return;
    const Busy busy(m_busy[3]);
    textSearch(dcTools, true, Pages[dcTools].eModel->text());
}

void TForm_DataWare::Timer_T_DescTimer()
{
    Timer_T_Desc->stop();
    if (m_busy[4])
        return;
    const Busy busy(m_busy[4]);
    textSearch(dcTools, false, Pages[dcTools].eDesc->text());
}

// Gives the chosen maker when it is one of the known figurine tables, otherwise an empty text, as
// when nothing is selected.
QString TForm_DataWare::FigurineMaker() const
{
    const QString maker = Pages[dcFigurines].cbMfg->currentText();
    for (const char *m : kFigurineMakers)
        if (maker == QLatin1String(m))
            return maker;
    return {};
}

// The maker as the combo shows it, which for the second maker is its name and not its table; empty
// when none is selected.
QString TForm_DataWare::ToolMaker() const
{
    return Pages[dcTools].cbMfg->currentText();
}

// ---- electronics by classification, type, maker and features

void TForm_DataWare::ClassChosen()
{
    Page &p = Pages[dcElectronics];
    if (CBClass->currentIndex() < 0)
        return;
    m_class = CBClass->currentData().toString();
    hideBelow(p, PanelClass);
    PanelFeatures->hide();
    CLBFeatures->clear();
    m_features.clear();
    p.query->close();
    runSearch(m_typeQuery, QStringLiteral("SELECT * FROM TypeTbl WHERE UPPER(CAT) = :cat ORDER BY TypeDesc"),
              [&](orv::db::Query &q) { q.setParam(QStringLiteral("cat"), m_class.toUpper()); });
    CBType->clear();
    for (m_typeQuery->first(); !m_typeQuery->eof(); m_typeQuery->next())
        CBType->addItem(m_typeQuery->fieldByName(QStringLiteral("TYPEDESC"))->asString(),
                        m_typeQuery->fieldByName(QStringLiteral("TYPE"))->asString());
    CBType->setCurrentIndex(-1);
    // The type list has just been replaced, so a type code from the earlier class no longer
    // applies.
    m_type.clear();
    PanelType->show();
    updateQuestionHeight();
}

// Keeps the type code and asks whether the maker is known. Nothing is searched yet; KnowMfgClick
// or EMfgChosen does that.
void TForm_DataWare::TypeChosen()
{
    if (CBType->currentText().isEmpty())
        return;
    m_type = CBType->currentData().toString();
    hideBelow(Pages[dcElectronics], PanelType);
    PanelFeatures->hide();
    CLBFeatures->clear();
    m_features.clear();
    Pages[dcElectronics].query->close();
    RBMfgYes->setChecked(false);
    RBMfgNo->setChecked(false);
    PanelKnowMfg->show();
    updateQuestionHeight();
}

// Fills the check list and m_features in the same loop, so row i of the list has its code and
// choice at m_features[i]. The panel is shown only when there is at least one feature to pick.
void TForm_DataWare::fillFeatures(const QString &sql, const std::function<void(orv::db::Query &)> &bind)
{
    runSearch(m_featureQuery, sql, bind);
    // Making a row checkable and setting its state raises itemChanged, which must not search while
    // the list is half built. The flag is set after the query has run, so a failing query leaves
    // it untouched.
    m_filling = true;
    CLBFeatures->clear();
    m_features.clear();
    for (m_featureQuery->first(); !m_featureQuery->eof(); m_featureQuery->next()) {
        auto *item = new QListWidgetItem(m_featureQuery->fieldByName(QStringLiteral("CODEDESC"))->asString(), CLBFeatures);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_features.emplace_back(m_featureQuery->fieldByName(QStringLiteral("CODE"))->asString(),
                                m_featureQuery->fieldByName(QStringLiteral("SCNX"))->asString());
    }
    m_filling = false;
    PanelFeatures->setVisible(CLBFeatures->count() > 0);
}

// With a known maker, lists the makers recorded for the chosen type and waits for the choice.
// Without one, it offers the features of the type and searches at once, for the type as a whole.
void TForm_DataWare::KnowMfgClick(bool yes)
{
    (yes ? RBMfgNo : RBMfgYes)->setChecked(false);
    (yes ? RBMfgYes : RBMfgNo)->setChecked(true);
    hideBelow(Pages[dcElectronics], PanelKnowMfg);
    PanelFeatures->hide();
    if (yes) {
        runSearch(m_mfgQuery,
                  QStringLiteral("SELECT * FROM MfgTbl WHERE Mfg IN (SELECT Mfg FROM MfgType WHERE type = :type) ORDER BY MfgDesc"),
                  [&](orv::db::Query &q) { q.setParam(QStringLiteral("type"), m_type); });
        CBEMfg->clear();
        for (m_mfgQuery->first(); !m_mfgQuery->eof(); m_mfgQuery->next())
            CBEMfg->addItem(m_mfgQuery->fieldByName(QStringLiteral("MFGDESC"))->asString(),
                            m_mfgQuery->fieldByName(QStringLiteral("MFG"))->asString());
        CBEMfg->setCurrentIndex(-1);
        m_mfg.clear();
        PanelEMfg->show();
        updateQuestionHeight();
        return;
    }
    // An empty maker code tells FeatureSearch to leave the maker out of the condition.
    m_mfg.clear();
    fillFeatures(QStringLiteral("SELECT * FROM Feature WHERE UPPER(Type) = :type ORDER BY CodeDesc"),
                 [&](orv::db::Query &q) { q.setParam(QStringLiteral("type"), m_type.toUpper()); });
    updateQuestionHeight();
    FeatureSearch();
}

// Keeps the maker code, offers the features recorded for this type and maker, and searches at
// once. The maker must be stored first, because both the feature list and the search use it.
void TForm_DataWare::EMfgChosen()
{
    if (CBEMfg->currentIndex() < 0)
        return;
    m_mfg = CBEMfg->currentData().toString();
    fillFeatures(QStringLiteral("SELECT * FROM NewFeat WHERE UPPER(Type) = :type AND UPPER(MFG) = :mfg ORDER BY CodeDesc"),
                 [&](orv::db::Query &q) {
                     q.setParam(QStringLiteral("type"), m_type.toUpper());
                     q.setParam(QStringLiteral("mfg"), m_mfg.toUpper());
                 });
    updateQuestionHeight();
    FeatureSearch();
}

// Searches by class, type, optional maker and the checked features. An item holds its features in
// twenty pairs of columns, C1 and F1 to C20 and F20, in any of which a feature may stand. So a
// checked feature becomes an OR over the twenty pairs, and the features are joined by AND: an item
// must have all of them.
void TForm_DataWare::FeatureSearch()
{
    Page &p = Pages[dcElectronics];
    QString sql = QStringLiteral("SELECT * FROM Query WHERE Cat = :cat AND Type = :type");
    if (!m_mfg.isEmpty())
        sql += QStringLiteral(" AND Mfg = :mfg");
    // Row numbers of the checked features. The statement and the binding both go by the position
    // in this list, so they must use the same one.
    std::vector<int> checked;
    for (int i = 0; i < CLBFeatures->count() && i < int(m_features.size()); ++i)
        if (CLBFeatures->item(i)->checkState() == Qt::Checked)
            checked.push_back(i);
    // For the first checked feature, k = 0, the third pair reads (C3 = :c0 AND F3 = :s0). Its two
    // parameters are used in all twenty pairs, so two checked features need four feature values,
    // not eighty.
    for (size_t k = 0; k < checked.size(); ++k) {
        QStringList anySlot;
        for (int n = 1; n <= 20; ++n)
            anySlot << QStringLiteral("(C%1 = :c%2 AND F%1 = :s%2)").arg(n).arg(k);
        sql += QStringLiteral(" AND (") + anySlot.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY MFG, Model");
    runSearch(p.query, sql, [&](orv::db::Query &q) {
        q.setParam(QStringLiteral("cat"), m_class);
        q.setParam(QStringLiteral("type"), m_type);
        if (!m_mfg.isEmpty())
            q.setParam(QStringLiteral("mfg"), m_mfg);
        for (size_t k = 0; k < checked.size(); ++k) {
            q.setParam(QStringLiteral("c%1").arg(k), m_features[size_t(checked[k])].first);
            q.setParam(QStringLiteral("s%1").arg(k), m_features[size_t(checked[k])].second);
        }
    });
    // Without the standard message, since that one speaks of entered text; the messages below fit
    // a search by picked answers.
    ShowResults(p.query, p.grid, false);
    if (!p.grid->isHidden())
        return;
    // With the feature list in view, the checked features are named, so the user can see what to
    // uncheck. Otherwise the message speaks of the criteria in general.
    if (!PanelFeatures->isHidden()) {
        QString text = QStringLiteral("You have eliminated all Items. Please review the selected features:");
        for (int i : checked)
            text += QLatin1Char('\n') + CLBFeatures->item(i)->text();
        orv::InformUser(text);
    } else {
        orv::InformUser(QStringLiteral("There are no items to select based on your search criteria. Please review/modify "
                                       "the selection criteria."));
    }
}

// Unchecks the features after a question to the user and then searches once for the whole change;
// m_filling holds back the search that each unchecked row would start.
void TForm_DataWare::BClearListClick()
{
    if (!orv::AskYesNo(QStringLiteral("Clear Feature list?")))
        return;
    m_filling = true;
    for (int i = 0; i < CLBFeatures->count(); ++i)
        CLBFeatures->item(i)->setCheckState(Qt::Unchecked);
    m_filling = false;
    FeatureSearch();
}

// Makes the text of a feature act like its check box. Changing the state raises itemChanged, and
// so runs the search in the same way as a click on the box.
bool TForm_DataWare::eventFilter(QObject *watched, QEvent *event)
{
    // A press on a feature's text (15 pixels or more from the list's left edge) toggles it
    // too; presses on the check boxes themselves behave as usual.
    if (CLBFeatures && watched == CLBFeatures->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->position().x() >= 15)
            if (QListWidgetItem *item = CLBFeatures->itemAt(mouse->position().toPoint())) {
                CLBFeatures->setCurrentItem(item);
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                // The press is used up here; passed on, the list would handle it a second time.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns the coded feature pairs of an item into their descriptions, joined by the separator. A
// query of its own does the lookup, so the row being read keeps its place. The result is empty
// when the row has no feature codes or none of them is found.
QString TForm_DataWare::GetItemFeatureText(orv::db::DataSet *row, const QString &separator)
{
    QStringList pairs;
    std::vector<std::pair<QString, QString>> values;
    for (int n = 1; n <= 20; ++n) {
        // A row without such a column counts as having an empty value there, so rows from tables
        // with fewer pairs can be passed in.
        const orv::db::Field *c = row->findField(QStringLiteral("C%1").arg(n));
        const orv::db::Field *f = row->findField(QStringLiteral("F%1").arg(n));
        const QString code = c ? c->asString() : QString();
        const QString choice = f ? f->asString() : QString();
        // A pair is left out when both halves are empty; one with a single half filled is still
        // looked up.
        if (code.isEmpty() && choice.isEmpty())
            continue;
        // Values and conditions grow together, and the number of a parameter is its position in
        // values. With just pairs 1 and 4 filled, the parameters are c0, s0 and c1, s1.
        values.emplace_back(code.toUpper(), choice.toUpper());
        pairs << QStringLiteral("(UPPER(Code) = :c%1 AND UPPER(Scnx) = :s%1)").arg(values.size() - 1);
    }
    if (values.empty())
        return {};
    orv::db::Query &q = *m_itemFeatureQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT CODEDESC FROM Feature WHERE Type = :type AND (") + pairs.join(QStringLiteral(" OR ")) +
             QLatin1Char(')'));
    q.clearParams();
    q.setParam(QStringLiteral("type"), row->fieldByName(QStringLiteral("Type"))->asString());
    for (size_t i = 0; i < values.size(); ++i) {
        q.setParam(QStringLiteral("c%1").arg(i), values[i].first);
        q.setParam(QStringLiteral("s%1").arg(i), values[i].second);
    }
    // Opened without the wait window, as this is a lookup for one item and not a search by the
    // user.
    q.open();
    QStringList texts;
    for (q.first(); !q.eof(); q.next())
        texts << q.fieldByName(QStringLiteral("CODEDESC"))->asString();
    q.close();
    return texts.join(separator);
}
