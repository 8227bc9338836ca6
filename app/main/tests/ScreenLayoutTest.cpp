// Every screen of the program opened headless at the desktop's default font and at a
// font one size larger, each checked for text cut by a control smaller than its size hint
// and for controls lying on top of each other. The screens come from the program's own
// registries, so that a screen added later is checked without touching this test: the
// main window's commands (every dialog and window they open), the claim view's document
// forms (every document of the sample claim, and what their buttons open: the estimate
// settings, the scope sheet, the print manager, ...), and every page of each of them; the
// buttons of the screens opened are clicked in turn, a few clicks deep. Both editions.
#include "app/main/MainForm.h"
#include "app/main/ProgramEntry.h"
#include "app/main/tests/EditionRegistrations.h"
#include "app/main/tests/MainWindowFixture.h"
#include "app/prefs/Form_MTPref.h"
#include "appcore/DocumentForms.h"
#include "appcore/NewDocumentRecords.h"
#include "forms/FormLibrary.h"
#include "forms/SelectFormDlg.h"
#include "appcore/tests/TestEdition.h"
#include "foundation/DemoClaim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/testsupport/LayoutCheck.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTableWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The application font for a test's duration.
struct ScopedAppFont {
    QFont saved = QApplication::font();
    explicit ScopedAppFont(const QFont &font) { QApplication::setFont(font); }
    ~ScopedAppFont() { QApplication::setFont(saved); }
};

// The desktop's default font, `steps` sizes larger.
QFont fontLarger(int steps)
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + steps);
    else
        font.setPixelSize(font.pixelSize() + 2 * steps);
    return font;
}

QString screenName(const QWidget &w)
{
    QString name = w.objectName().isEmpty() ? QLatin1String(w.metaObject()->className()) : w.objectName();
    if (!w.windowTitle().isEmpty())
        name += QStringLiteral(" \"") + w.windowTitle() + QLatin1Char('"');
    return name;
}

// Commands that end the program, destroy data the later screens need, or leave it
// (the help viewer, the user's own tool programs, the mail server, the handheld).
const QSet<QString> kCommandsNotRun = {
    "Exit1",        "EmptyTrash1", "EmptyPDATrash1", "DeleteDrawer1", "DeleteClaim1",           "CloseClaim1",
    "DeleteGMT1",   "Contents1",   "ToolMenu11",     "ToolMenu21",    "ToolMenu31",             "ReceiveEmail1",
    "SendEmail1",   "ConnectToPDA1", "ORVANEWarehouseTools1", "ORVANEWarehouseMessages1", "DTIandContentsTutorial1",
    "ORVANEPreviewer1", "SBUp", "Grid1",
};

// Buttons that close, delete, lock or leave the document, or end the program.
const QStringList kWordsNotClicked = {"Delete", "Done",  "Close", "Exit",   "Lock",  "Unlock", "Help",  "Remove", "Cancel",
                                      "Clear",  "Reset", "Restore", "Pack", "Send",  "Scan",   "Import", "Paste", "Quit",
                                      "Log Off", "Logout", "Purge", "Erase", "Empty"};
// Besides, on the screens a command or a button opened: the buttons that print, accept
// the screen (and with it write what it holds), or reach out of the program.
const QStringList kWordsNotClickedDeeper = {"Print", "Preview", "OK", "Save", "Finish", "Apply", "Yes", "Accept",
                                            "Export", "Archive", "Mail", "Upload", "Download", "Connect", "Web",
                                            "Internet", "Tutorial", "Update", "Rebuild", "Repair", "Abort", "Stop"};

bool containsWord(const QAbstractButton *b, const QStringList &words)
{
    const QString text = b->text().remove(QLatin1Char('&'));
    for (const QString &word : words) {
        // Short words count as whole words only ("OK" is not in "Book"), longer ones
        // wherever they stand ("Delete" in "Delete Area").
        if (word.size() <= 3) {
            const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption);
            if (text.contains(whole) || b->toolTip().contains(whole))
                return true;
        } else if (text.contains(word, Qt::CaseInsensitive) || b->toolTip().contains(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool mayClick(const QAbstractButton *b, bool deeper)
{
    return !containsWord(b, kWordsNotClicked) && !(deeper && containsWord(b, kWordsNotClickedDeeper));
}

// The buttons of a screen that may be clicked to reach the screens behind them.
QList<QPointer<QAbstractButton>> clickableButtons(QWidget &screen, bool deeper)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : screen.findChildren<QAbstractButton *>())
        if (!qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b) && b->isVisibleTo(&screen)
            && b->isEnabled() && mayClick(b, deeper))
            buttons << b;
    return buttons;
}

// A menu popped up by a button, or a modal window that runs its own loop instead of the
// program's modal runner (a file chooser, say), would wait for a user forever: each is
// closed as soon as it shows, and named.
class StrayLoopCloser : public QObject {
public:
    QStringList closed;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && w && w->isWindow()
            && (qobject_cast<QMenu *>(w) || (qobject_cast<QDialog *>(w) && w->isModal() && !w->property(kRunByRunner).toBool()))) {
            closed << screenName(*w);
            QTimer::singleShot(0, w, [w] {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                w->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    static constexpr const char *kRunByRunner = "orvLayoutRunByRunner";
};

struct Case {
    Edition edition;
    int fontSteps;
};

class ScreenLayout : public MainWindowFixture, public ::testing::WithParamInterface<Case> {
public:
    // The most clicks from a command or a document to a screen the walk checks: the
    // screens behind the buttons of the screens behind those are still reached, and the
    // walk stays within a few minutes.
    static constexpr int kMostClicks = 3;

    std::unique_ptr<ScopedTestEdition> edition;
    std::unique_ptr<ScopedAppFont> font;
    QStringList faults;
    QStringList screensChecked;
    QString claimDir;
    // The clicks made to reach the screen shown now, and the way there for the report.
    int clicks = 0;
    QString way;
    // The screens whose buttons were clicked already: each kind once per test.
    QSet<QString> walked;
    StrayLoopCloser strayLoops;

    ScreenLayout() { demoCostDatabase = true; }

    void SetUp() override
    {
        edition = std::make_unique<ScopedTestEdition>(GetParam().edition);
        font = std::make_unique<ScopedAppFont>(fontLarger(GetParam().fontSteps));
        MainWindowFixture::SetUp();
        RegisterEditionScreens();
        loginAs(kUser, kPassword);
        claimDir = MakeDemoClaimInDataRoot(root, kUser);
        // A fill-in form with its wizard, as the set-up program's sample claim holds.
        FillFormLibrary(root);
        AddLibraryFormToClaim(root, claimDir, QStringLiteral("P.I.L.R."));
        QApplication::instance()->installEventFilter(&strayLoops);
        orv::controls::SetModalRunner([this](QDialog &d) {
            dialogsRun << d.objectName();
            d.setProperty(StrayLoopCloser::kRunByRunner, true);
            if (auto *preferences = qobject_cast<TForm_MTPref *>(&d))
                checkPreferencePages(*preferences);
            else if (d.objectName() != QLatin1String("Form_Splash") && d.objectName() != QLatin1String("LoginDialog"))
                walk(d, way.isEmpty() ? screenName(d) : way + QStringLiteral(" -> ") + screenName(d));
            const auto it = scripts.find(d.objectName());
            if (it == scripts.end())
                d.reject();
            else
                it->second(d);
            // A modal run ends with the window hidden, as the program's own does.
            d.hide();
            return d.result();
        });
    }
    void TearDown() override
    {
        QApplication::instance()->removeEventFilter(&strayLoops);
        if (!strayLoops.closed.isEmpty())
            std::cout << "Closed, as they ran a loop of their own: "
                      << strayLoops.closed.join(QStringLiteral(", ")).toStdString() << std::endl;
        TearDownScreens();
        MainWindowFixture::TearDown();
        font.reset();
        edition.reset();
    }

    void addFaults(const QStringList &found)
    {
        for (const QString &f : found)
            if (!faults.contains(f))
                faults << f;
    }

    // Lets the layouts and the window system's answers to them (a window grown to what
    // its layout needs) come through.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // With ORV_LAYOUT_PICTURES naming a folder, each screen checked is kept there as a
    // picture too, for looking at the screens as the user sees them.
    static void keepPicture(QWidget &screen, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ORV_LAYOUT_PICTURES");
        if (folder.isEmpty())
            return;
        QString file = name.left(120);
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        const QString prefix = QLatin1String(CurrentEdition() == Edition::Contractor ? "C" : "A")
                               + QString::number(QApplication::font().pointSize()) + QLatin1Char('_');
        screen.grab().save(QDir(folder).filePath(prefix + file + QStringLiteral(".png")));
    }

    // Checks the shown screen and each page of its page stacks.
    void check(QWidget &screen, const QString &name)
    {
        screensChecked << name;
        if (!screen.isVisible())
            screen.show();
        settle();
        addFaults(orv::test::layoutFaults(&screen, name));
        keepPicture(screen, name);
        for (QStackedWidget *stack : screen.findChildren<QStackedWidget *>()) {
            if (!stack->isVisibleTo(&screen))
                continue;
            const int current = stack->currentIndex();
            // A tab's page is shown as a click on its tab shows it, so that what the
            // screen does on a change of tab (sizing its grids, say) is done.
            auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
            for (int i = 0; i < stack->count(); ++i) {
                if (i == current)
                    continue;
                if (tabs && tabs->widget(i) == stack->widget(i)) {
                    tabs->setCurrentIndex(i);
                } else {
                    const QSignalBlocker quiet(stack);
                    stack->setCurrentIndex(i);
                }
                settle();
                QWidget *page = stack->widget(i);
                addFaults(orv::test::layoutFaults(page, name + QStringLiteral(" / page ") +
                                                            (page->objectName().isEmpty() ? QString::number(i)
                                                                                           : page->objectName())));
            }
            if (tabs && tabs->widget(current) == stack->widget(current)) {
                tabs->setCurrentIndex(current);
            } else {
                const QSignalBlocker quiet(stack);
                stack->setCurrentIndex(current);
            }
        }
    }

    // Every page of the preference list, each as the list shows it.
    void checkPreferencePages(TForm_MTPref &preferences)
    {
        const QStringList categories = TForm_MTPref::Categories();
        auto *list = preferences.findChild<QListWidget *>(QStringLiteral("CategoryList"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), categories.size());
        for (int row = 0; row < categories.size(); ++row) {
            list->setCurrentRow(row);
            check(preferences, screenName(preferences) + QStringLiteral(" / ") + categories[row]);
        }
    }

    // Checks the windows that appeared besides `before` and closes them.
    void checkNewWindows(const QList<QWidget *> &before, const QString &opener)
    {
        // Windows that close themselves at once (a queued close) are gone first.
        QTest::qWait(20);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != form.get() && !qobject_cast<QMenu *>(w)) {
                walk(*w, opener + QStringLiteral(" -> ") + screenName(*w));
                w->close();
            }
    }

    // Clicks the button as the user does, the way to the screens it opens noted.
    void click(const std::function<void()> &press, const QString &opener)
    {
        const QString wayBefore = way;
        way = opener;
        ++clicks;
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        try {
            press();
        } catch (...) {
            // A command that gave up (a silent abort) has shown what it had to show.
        }
        QApplication::processEvents();
        checkNewWindows(before, opener);
        --clicks;
        way = wayBefore;
    }

    // Checks the screen and, the first time a screen of its kind is met and while the
    // clicks allow, the screens its buttons open, as long as the screen stays.
    void walk(QWidget &screen, const QString &name)
    {
        check(screen, name);
        const QString kind = QLatin1String(screen.metaObject()->className()) + QLatin1Char('/') + screen.objectName();
        if (clicks >= kMostClicks || walked.contains(kind))
            return;
        walked << kind;
        const QPointer<QWidget> alive(&screen);
        for (const QPointer<QAbstractButton> &b : clickableButtons(screen, true)) {
            if (!alive || !screen.isVisible())
                break;
            if (!b || !b->isVisible() || !b->isEnabled())
                continue;
            click([&] { b->click(); }, name + QStringLiteral(" button ") + orv::test::describeControl(b));
        }
    }

    void start() { startOnTheSampleClaim(); }

    // The claim tree's items in order.
    QList<QTreeWidgetItem *> treeItems() const
    {
        QList<QTreeWidgetItem *> items;
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            items << item;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < form->ODetails->topLevelItemCount(); ++i)
            walk(form->ODetails->topLevelItem(i));
        return items;
    }

    // Opens the tree item as a click does, at once.
    void openItem(QTreeWidgetItem *item)
    {
        form->ODetails->setCurrentItem(item);
        if (form->Timer_TreeClick->isActive()) {
            form->Timer_TreeClick->stop();
            form->Timer_TreeClickTimer();
        }
        QApplication::processEvents();
    }

    QString report() const
    {
        return QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.join(QLatin1Char('\n'));
    }
    void TearDownScreens()
    {
        QStringList names = screensChecked;
        names.removeDuplicates();
        std::cout << names.size() << " screens checked:\n  " << names.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    }
};

TEST_P(ScreenLayout, TheMainWindowsCommandsAndTheirScreens)
{
    start();
    check(*form, QStringLiteral("Main window"));
    QList<QAction *> commands;
    std::function<void(QWidget *)> collect = [&](QWidget *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator() && !a->objectName().isEmpty())
                commands << a;
        }
    };
    collect(form->menuBar());
    ASSERT_GT(commands.size(), 40);
    int run = 0;
    for (QAction *a : commands) {
        form->UpdateCommands();
        if (kCommandsNotRun.contains(a->objectName()) || !a->isEnabled() || !a->isVisible())
            continue;
        click([a] { a->trigger(); }, QStringLiteral("command ") + a->objectName());
        ++run;
    }
    EXPECT_GT(run, 30);
    EXPECT_TRUE(faults.isEmpty()) << report().toStdString();
}

TEST_P(ScreenLayout, TheClaimDocumentsAndWhatTheirButtonsOpen)
{
    // The sample claim gets one document of each kind it lacks.
    const struct {
        void (*ensure)(const QString &);
        const char *table;
    } kinds[] = {{&EnsureNotebookTable, "BOOKS.db"},
                 {&EnsureReportTable, "Report.db"},
                 {&EnsureScanDocTable, "ScnDoc.db"},
                 {&EnsureAttachmentTable, "Attachdoc.db"}};
    for (const auto &kind : kinds) {
        kind.ensure(claimDir);
        orv::db::Table t(claimDir, QLatin1String(kind.table));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(1001);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(kind.table));
        if (orv::db::Field *locked = t.findField(QStringLiteral("Locked")))
            locked->setAsBoolean(false);
        t.post();
    }
    start();
    QSet<QString> formsShown;
    const int count = int(treeItems().size());
    for (int i = 0; i < count; ++i) {
        const QList<QTreeWidgetItem *> items = treeItems();
        if (i >= items.size())
            break;
        QTreeWidgetItem *item = items[i];
        const QString node = item->text(0);
        openItem(item);
        QWidget *document = form->ShownDocument();
        if (!document)
            continue;
        formsShown << document->objectName();
        const QString name = document->objectName() + QStringLiteral(" (") + node + QLatin1Char(')');
        check(*form, name);
        // What the document's buttons open, while the document stays.
        for (const QPointer<QAbstractButton> &b : clickableButtons(*document, false)) {
            if (!b || form->ShownDocument() != document || !b->isVisibleTo(document) || !b->isEnabled())
                continue;
            click([&] { b->click(); }, name + QStringLiteral(" button ") + orv::test::describeControl(b));
        }
        // The main window's "Print" of the shown document (the print manager of an
        // estimate, the print set-up of the others).
        form->UpdateCommands();
        QAction *print = form->findChild<QAction *>(QStringLiteral("Print1"));
        if (print && print->isEnabled() && form->ShownDocument() == document)
            click([print] { print->trigger(); }, name + QStringLiteral(" Print"));
    }
    // Every registered document form the sample claim holds was shown.
    const QStringList expectedForms =
        GetParam().edition == Edition::Contractor
            ? QStringList{"TLegalWizForm", "TECoverForm", "TPFScope", "TPFTotalPage", "TFormForm01"}
            : QStringList{"TForm_LossInf", "TECoverForm", "TPFScope", "TPFTotalPage", "TForm_History", "TFormForm01"};
    for (const QString &expected : expectedForms)
        EXPECT_TRUE(formsShown.contains(expected)) << expected.toStdString();
    QStringList notShown;
    for (const QString &registered : RegisteredDocumentForms())
        if (!formsShown.contains(registered))
            notShown << registered;
    std::cout << "Document forms the sample claim does not hold: " << notShown.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    EXPECT_TRUE(faults.isEmpty()) << report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EditionsAndFonts, ScreenLayout,
                         ::testing::Values(Case{Edition::Adjuster, 0}, Case{Edition::Adjuster, 1},
                                           Case{Edition::Contractor, 0}, Case{Edition::Contractor, 1}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.edition == Edition::Contractor ? "Contractor" : "Adjuster")
                                    + (info.param.fontSteps == 0 ? "DefaultFont" : "OneSizeLarger");
                         });

// The check itself: a caption made too long for its button is found and named, and so
// are controls on top of each other; a sound screen passes.
TEST(ScreenLayoutCheck, FindsACaptionTooLongForItsButtonAndOverlaps)
{
    QWidget screen;
    screen.setObjectName(QStringLiteral("Sample"));
    screen.resize(ScaledSize(400, 200));
    auto *ok = new QPushButton(QStringLiteral("OK"), &screen);
    ok->setObjectName(QStringLiteral("OKBtn"));
    PlaceScaled(ok, 10, 10, 75, 25);
    auto *label = new QLabel(QStringLiteral("Name"), &screen);
    PlaceScaled(label, 10, 50, 60, 17);
    screen.show();
    EXPECT_EQ(orv::test::layoutFaults(&screen, QStringLiteral("Sample")), QStringList());

    ok->setText(QStringLiteral("A caption far too long for a button of this width"));
    const QStringList cut = orv::test::layoutFaults(&screen, QStringLiteral("Sample"));
    ASSERT_EQ(cut.size(), 1) << cut.join('\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith(QLatin1String("Sample: QPushButton 'OKBtn' \"A caption far too long")));
    EXPECT_TRUE(cut[0].contains(QLatin1String(" cut: ")));

    ok->setText(QStringLiteral("OK"));
    label->move(ok->pos() + QPoint(4, 4));
    const QStringList over = orv::test::layoutFaults(&screen, QStringLiteral("Sample"));
    ASSERT_EQ(over.size(), 1) << over.join('\n').toStdString();
    EXPECT_TRUE(over[0].contains(QLatin1String(" overlaps ")));

    label->move(ScaleX(390), ScaleY(50));
    const QStringList outside = orv::test::layoutFaults(&screen, QStringLiteral("Sample"));
    ASSERT_EQ(outside.size(), 1) << outside.join('\n').toStdString();
    EXPECT_TRUE(outside[0].contains(QLatin1String(" outside its parent ")));
}

// The grid, edit and window checks: a column narrower than its heading or a value it
// shows, an edit narrower than its text or than its short field's longest value, and a
// window larger than the desktop are each named; wide enough ones pass.
TEST(ScreenLayoutCheck, FindsCutColumnsCutEditsAndWindowsLargerThanTheScreen)
{
    QWidget screen;
    screen.setObjectName(QStringLiteral("Sample"));
    screen.resize(600, 300);
    auto *grid = new QTableWidget(2, 2, &screen);
    grid->setObjectName(QStringLiteral("Grid"));
    grid->setGeometry(10, 10, 500, 150);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setHorizontalHeaderLabels({QStringLiteral("Our File #"), QStringLiteral("Name")});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("SAMPLE-0001")));
    grid->setColumnWidth(0, 200);
    grid->setColumnWidth(1, 200);
    auto *zip = new QLineEdit(&screen);
    zip->setObjectName(QStringLiteral("Zip"));
    zip->setMaxLength(10);
    zip->setGeometry(10, 200, 200, zip->sizeHint().height());
    screen.show();
    EXPECT_EQ(orv::test::layoutFaults(&screen, QStringLiteral("Sample")), QStringList());

    const QFontMetrics metrics(grid->font());
    grid->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("SAMPLE-0")));
    grid->setColumnWidth(1, 8);
    zip->resize(metrics.horizontalAdvance(QStringLiteral("00000")), zip->height());
    QStringList faults = orv::test::layoutFaults(&screen, QStringLiteral("Sample"));
    faults.sort();
    ASSERT_EQ(faults.size(), 4) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("'Zip'")) && faults[0].contains(QLatin1String("text cut: 10 characters")))
        << faults[0].toStdString();
    EXPECT_TRUE(faults[1].contains(QLatin1String("grid 'Grid' column \"Name\" column cut: heading")));
    EXPECT_TRUE(faults[2].contains(QLatin1String("grid 'Grid' column \"Our File #\" column cut: heading")));
    EXPECT_TRUE(faults[3].contains(QLatin1String("column \"Our File #\" column cut: value \"SAMPLE-0001\"")));

    // A figure cut reads as another one; typed free text scrolls, but not in a read-only box.
    zip->setMaxLength(32767);
    zip->setText(QStringLiteral("$1,234,567,890.00"));
    EXPECT_TRUE(orv::test::layoutFaults(&screen, QStringLiteral("Sample")).join('\n').contains(QLatin1String("'Zip' \"$1,234,567,890.00\" text cut: text needs")));
    zip->setText(QStringLiteral("a text far wider than its box"));
    EXPECT_FALSE(orv::test::layoutFaults(&screen, QStringLiteral("Sample")).join('\n').contains(QLatin1String("'Zip'")));
    zip->setReadOnly(true);
    EXPECT_TRUE(orv::test::layoutFaults(&screen, QStringLiteral("Sample")).join('\n').contains(QLatin1String("'Zip' \"a text far wider than its box\" text cut: text needs")));

    QWidget tall;
    tall.resize(800, 1200);
    tall.show();
    EXPECT_TRUE(orv::test::windowSizeFault(&tall, QStringLiteral("Tall")).contains(QLatin1String("larger than the screen")));
    tall.resize(800, 600);
    EXPECT_EQ(orv::test::windowSizeFault(&tall, QStringLiteral("Tall")), QString());
}

// A window higher than the screen is found, also where its layout's minimum made it so;
// a window within the screen passes.
TEST(ScreenLayoutCheck, FindsAWindowHigherThanTheScreen)
{
    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    const struct {
        int height, minimumHeight;
        const char *fault; // null: none
    } cases[] = {
        {available - 100, 0, nullptr},
        {available + 11, 0, "x%1 larger than the screen"},
        {available - 100, available + 50, "x%1 larger than the screen"},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.setObjectName(QStringLiteral("Tall"));
        window.setMinimumHeight(c.minimumHeight);
        window.resize(400, std::max(c.height, c.minimumHeight));
        window.show();
        const QStringList faults = orv::test::layoutFaults(&window, QStringLiteral("Tall"));
        if (!c.fault) {
            EXPECT_EQ(faults, QStringList()) << c.height;
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << c.height << " " << c.minimumHeight;
        EXPECT_TRUE(faults[0].contains(QString::fromLatin1(c.fault).arg(window.frameGeometry().height())))
            << faults[0].toStdString();
    }
}

} // namespace

// The screens are tried on a desktop of 1600 x 1000 pixels at 96 dots per inch (the
// offscreen platform's own screen is smaller than a main window at a larger font).
int main(int argc, char **argv)
{
    orv::test::useMemoryTempFolder();
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/orv-layout-screen-XXXXXX.json"));
    if (!screens.open())
        return 2;
    screens.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneTests"));
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
