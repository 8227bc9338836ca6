// The render engine over a claim form made from the sample library: the preview, its
// zooms and menu, clicks in the field boxes, field lookups between items, the blank form
// print and the answer lister the flood audit uses.

#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "forms/Form02.h"
#include "forms/Formfrm1.h"
#include "forms/SelectFormDlg.h"
#include "forms/tests/FormsInClaimFixture.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "printing/FormAnswers.h"
#include "printing/Mtprtq.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>

using namespace orv::forms;

namespace {

class FormEngineTest : public FormsInClaimFixture {
public:
    static constexpr int kId = 1001;
    QScrollArea area;
    TFormProcessForm *engine = nullptr;

    void SetUp() override
    {
        FormsInClaimFixture::SetUp();
        area.resize(800, 600);
        makeForm(kId, QStringLiteral("CLAIM SUMMARY"));
        engine = TFormProcessForm::CreateWithPreview(nullptr, &area);
        engine->FilePreview1->setScreenResolution(96);
        engine->OpenFormTables(claimDir);
    }
    void TearDown() override
    {
        delete engine;
        SetFormFieldEditor({});
        FormsInClaimFixture::TearDown();
    }

    void makeForm(int id, const QString &name)
    {
        newRow(id);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), id, name), 1);
        forms->post();
    }

    // Sets the stored answers of the claim item named `name` of form `id`.
    void setAnswers(const QString &name, const QString &text, int id = kId)
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Index;ItemName"), {id, name}));
        t.edit();
        t.fieldByName(QStringLiteral("Text"))->setValue(text);
        t.post();
    }

    QString dump() const { return engine->Pages() ? orv::report::textDump(*engine->Pages()) : QString(); }
};

} // namespace

TEST_F(FormEngineTest, RendersTheFormIntoThePreview)
{
    setAnswers(QStringLiteral("INSURED NAME"), QStringLiteral("Pat Smith\\"));
    setAnswers(QStringLiteral("BUILDING LOSS"), QStringLiteral("1000\\"));
    setAnswers(QStringLiteral("CONTENTS LOSS"), QStringLiteral("250.50\\"));
    engine->SelectForm(kId);
    EXPECT_EQ(engine->CurrentFormId(), kId);
    engine->RefreshForm();
    const QString out = dump();
    EXPECT_TRUE(out.contains(QLatin1String("\"Pat Smith\"")));
    EXPECT_TRUE(out.contains(QLatin1String("\"$1,000.00\"")));
    // Sums of other fields and their defaults: 1,250.50 less the default deductible 500.
    EXPECT_TRUE(out.contains(QLatin1String("\"$1,250.50\"")));
    EXPECT_TRUE(out.contains(QLatin1String("\"$750.50\"")));
    EXPECT_FALSE(out.contains(QLatin1String("File:"))); // the invisible item
    EXPECT_EQ(engine->FilePreview1->pageCount(), 1);
    EXPECT_EQ(engine->FilePreview1->scrollArea(), &area);
    // The first refresh fits the page width; later ones keep the zoom.
    EXPECT_DOUBLE_EQ(engine->GetZoom(), engine->GetPageWidthZoom());
    engine->SetZoom(75);
    engine->RefreshForm();
    EXPECT_DOUBLE_EQ(engine->GetZoom(), 75);
    EXPECT_EQ(DrawPreview(), engine->FilePreview1);
}

TEST_F(FormEngineTest, AFormThatIsNotThereShowsAnEmptyPage)
{
    engine->SelectForm(4242);
    EXPECT_EQ(engine->CurrentFormId(), -1);
    engine->RefreshForm();
    EXPECT_EQ(engine->FilePreview1->pageCount(), 1);
    EXPECT_FALSE(dump().contains(QLatin1String("text ")));
}

TEST_F(FormEngineTest, TheZoomMenu)
{
    engine->SelectForm(kId);
    engine->RefreshForm();
    EXPECT_EQ(engine->FormViewPopupMenu->objectName(), QStringLiteral("FormViewPopupMenu"));
    const std::pair<const char *, double> items[] = {{"N2001", 200}, {"N1502", 150}, {"N1501", 100}, {"N751", 75}, {"N501", 50}};
    for (const auto &[name, zoom] : items) {
        auto *action = engine->FormViewPopupMenu->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
        EXPECT_DOUBLE_EQ(engine->GetZoom(), zoom) << name;
    }
    engine->FormViewPopupMenu->findChild<QAction *>(QStringLiteral("FullPage1"))->trigger();
    EXPECT_DOUBLE_EQ(engine->GetZoom(), engine->GetFullPageZoom());
    engine->FormViewPopupMenu->findChild<QAction *>(QStringLiteral("FitWidth1"))->trigger();
    EXPECT_DOUBLE_EQ(engine->GetZoom(), engine->GetPageWidthZoom());
    QStringList captions;
    for (QAction *a : engine->FormViewPopupMenu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Full Page", "Page Width", "200 %", "150 %", "100 %", "75 %", "50 %"}));
}

TEST_F(FormEngineTest, AClickInAFieldBoxOpensTheFieldEditor)
{
    engine->SelectForm(kId);
    engine->RefreshForm();
    QList<int> edited;
    bool change = false;
    SetFormFieldEditor([&](const QString &folder, int formId, int itemIndex) {
        EXPECT_EQ(folder, claimDir);
        EXPECT_EQ(formId, kId);
        edited << itemIndex;
        return change;
    });
    TDrawRoot *name = engine->Root()->FindItemByName(QStringLiteral("INSURED NAME"));
    ASSERT_TRUE(name);
    const QPointF o = name->GetAbsoluteOrigin();
    const QPointF inside = o + QPointF(name->GetWidth() / 2, name->GetHeight() / 2);
    engine->SetZoom(100);
    engine->PreviewMouseDown(inside, Qt::LeftButton, QPoint());
    EXPECT_EQ(edited, QList<int>{name->ItemIndex});
    EXPECT_DOUBLE_EQ(engine->GetZoom(), 100);
    // Its corner is its handle box; a static text and the page do nothing.
    engine->PreviewMouseDown(o, Qt::LeftButton, QPoint());
    engine->PreviewMouseDown(QPointF(0.1, 0.1), Qt::LeftButton, QPoint());
    engine->PreviewMouseDown(QPointF(1.0, 0.6), Qt::LeftButton, QPoint()); // the title
    EXPECT_EQ(edited.size(), 1);
    // A change rebuilds the tree.
    change = true;
    setAnswers(QStringLiteral("INSURED NAME"), QStringLiteral("Lee Jones\\"));
    engine->PreviewMouseDown(inside, Qt::LeftButton, QPoint());
    EXPECT_TRUE(dump().contains(QLatin1String("\"Lee Jones\"")));
    // Outlines are drawn for the editable fields only.
    OutlineSet outlines;
    engine->Root()->DrawOutlines(outlines);
    EXPECT_GT(outlines.boxes.size(), 5u);
}

// Field lookups that lead back to the item itself, or to an item that is no answer item,
// count as not found.
TEST_F(FormEngineTest, LookupsBetweenItems)
{
    orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("Index;ItemName"), {kId, QStringLiteral("TOTAL LOSS")}));
    t.edit();
    t.fieldByName(QStringLiteral("Prompt"))->setValue(QStringLiteral("CURRENCY('NET CLAIM + 1')"));
    t.post();
    ASSERT_TRUE(t.locate(QStringLiteral("Index;ItemName"), {kId, QStringLiteral("REMARKS")}));
    t.edit();
    t.fieldByName(QStringLiteral("Prompt"))->setValue(QStringLiteral("'x' + Parties"));
    t.post();
    t.close();
    engine->SelectForm(kId);
    engine->RefreshForm();
    const QString out = dump();
    // NET CLAIM asks TOTAL LOSS, which asks NET CLAIM again: that lookup is not found, its
    // sum fails, and the failed sum is no number to the outer one.
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Invalid number:  SyntaxError 3\nAnswer set to 0.0")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("\"$1.00\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("\"xSyntaxError 5\"")));
    QString value;
    bool found = true;
    engine->LookupDynamicText(value, found, QStringLiteral("Parties")); // a field frame
    EXPECT_FALSE(found);
    engine->LookupDynamicText(value, found, QStringLiteral("DEDUCTIBLE"));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, QStringLiteral("$500.00"));
}

TEST_F(FormEngineTest, ABlankFormPrintsWithBlankMoneyFields)
{
    const QString pdf = dir.file(QStringLiteral("blank.pdf"));
    std::unique_ptr<TFormForm01> view(TFormForm01::CreateForForm(nullptr, nullptr, QStringLiteral("Form.db"), kId, claimDir));
    TFormProcessForm *printing = CurrentFormProcessForm();
    ASSERT_EQ(printing, view->Engine());
    printing->DBReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    PrintingBlankForm = true;
    PrintActiveFillInForm();
    PrintingBlankForm = false;
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    const QString previewed = orv::report::textDump(*printing->Pages());
    // Zero amounts print as the blank-form text: the "$" alone on the field's line.
    EXPECT_EQ(previewed.count(QLatin1String(" \"$\"\n")), 4) << previewed.toStdString();
    EXPECT_FALSE(previewed.contains(QLatin1String("$0.00")));
    EXPECT_TRUE(previewed.contains(QLatin1String("\"$500.00\""))); // a default answer stays
}

// Every render and every print evaluates the whole form: two invalid money answers make
// one box per refresh, and a print run, nobody sitting by it, shows none (they count as 0).
TEST_F(FormEngineTest, AnInvalidMoneyAnswerIsSaidOncePerRefreshAndNeverWhilePrinting)
{
    setAnswers(QStringLiteral("BUILDING LOSS"), QStringLiteral("lots\\"));
    setAnswers(QStringLiteral("CONTENTS LOSS"), QStringLiteral("many\\"));
    std::unique_ptr<TFormForm01> view(TFormForm01::CreateForForm(nullptr, nullptr, QStringLiteral("Form.db"), kId, claimDir));
    TFormProcessForm *shown = CurrentFormProcessForm();
    ASSERT_EQ(shown, view->Engine());
    rec->clear();
    for (int refresh = 1; refresh <= 2; ++refresh) {
        shown->RefreshForm();
        ASSERT_EQ(rec->texts().size(), refresh);
        EXPECT_TRUE(rec->texts().back().endsWith(QLatin1String("\" is not a valid currency amount.")));
    }
    EXPECT_EQ(rec->shown().back().type, orv::MsgDlgType::Error);
    EXPECT_FALSE(orv::report::textDump(*shown->Pages()).contains(QLatin1String("lots")));
    rec->clear();
    const QString pdf = dir.file(QStringLiteral("money.pdf"));
    shown->DBReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    PrintActiveFillInForm();
    shown->PrintForm();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    // Out of the print run the view says it again.
    shown->RefreshForm();
    EXPECT_EQ(rec->texts().size(), 1);
}

TEST(FormAnswerLister, TheFloodAuditListsAnswersAsTheFormsDo)
{
    const QString prompt = QStringLiteral("GET('A' , 'B')");
    QStringList names, values;
    ::TInterpreter2::SetPromptAnswerLister({});
    ::TInterpreter2::ListPromptAnswers(prompt, QStringLiteral("1\\"), names, values);
    EXPECT_EQ(names, QStringList{QStringLiteral("A")}); // the plain scan
    RegisterFillInFormServices();
    ::TInterpreter2::ListPromptAnswers(prompt, QStringLiteral("1\\"), names, values);
    EXPECT_TRUE(names.isEmpty()); // the forms cannot read this prompt
    ::TInterpreter2::ListPromptAnswers(QStringLiteral("GET('A') + GETMONEY('B')"), QStringLiteral("1\\\r\n2\\"), names,
                                       values);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(GetClaimCommandServices().printFillInForm);
    EXPECT_TRUE(GetClaimCommandServices().formFromTemplate);
    ::TInterpreter2::SetPromptAnswerLister({});
    SetClaimCommandServices({});
    SetClaimViewServices({});
}
