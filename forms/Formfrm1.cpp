#include "forms/Formfrm1.h"

#include "appcore/ClaimCommandServices.h"
#include "estimate/ClaimFigures.h"
#include "forms/Form02.h"
#include "forms/FormTemplates.h"
#include "forms/Formfil1.h"
#include "forms/FormsPrint.h"
#include "forms/Interp2.h"
#include "forms/SelectFormDlg.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "printing/FormAnswers.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

} // namespace

TFormForm01::TFormForm01(QWidget *owner, QTreeWidget *claimTree, int formId, const QString &claimDatabase)
    : TOrvaneReportForm(owner), m_claimTree(claimTree), m_formId(formId), m_claimDatabase(claimDatabase)
{
    setObjectName(QStringLiteral("TFormForm01"));
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setToolTip(QStringLiteral("Click in blue box to edit form field."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
    FormTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORM.DB"));
    FieldItemTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORMITEM.DB"));
}

TFormForm01 *TFormForm01::CreateForForm(QWidget *owner, QTreeWidget *claimTree, const QString &tableName, int formId,
                                        const QString &claimDatabase)
{
    Q_UNUSED(tableName);
    auto view = std::unique_ptr<TFormForm01>(new TFormForm01(owner, claimTree, formId, claimDatabase));
    view->Creating = true;
    orv::forms::OpenFormRows(view->FieldItemTable.get(), claimDatabase, formId);
    orv::forms::OpenFormRows(view->FormTable.get(), claimDatabase, formId);
    ApplyClaimCoverages();
    view->m_engine = orv::forms::TFormProcessForm::CreateWithPreview(view.get(), view->ScrollBox1);
    view->m_engine->OpenFormTables(claimDatabase);
    view->m_engine->SelectForm(formId);
    view->m_helpContext = GetHelpTopic(QStringLiteral("Quillform Overview FormFrm"));
    view->Creating = false;
    return view.release();
}

TFormForm01::~TFormForm01()
{
    if (FormTable->active() && (FormTable->state() == orv::db::DataSetState::Edit
                                || FormTable->state() == orv::db::DataSetState::Insert))
        SafePost(FormTable.get(), kMsgId);
    delete m_engine;
}

void TFormForm01::PrintDocument() { PrintActiveFillInForm(); }

void PrintActiveFillInForm()
{
    if (orv::forms::TFormProcessForm *engine = orv::forms::CurrentFormProcessForm()) {
        engine->RefreshForm();
        engine->PrintForm();
    }
}

void RegisterFillInFormServices()
{
    RegisterFormLibraryServices();
    RegisterFormsPrintItem();
    ClaimCommandServices services = GetClaimCommandServices();
    services.formFromTemplate = [](orv::db::Table *forms) { return InitializeNewForm(forms); };
    services.printFillInForm = [](QWidget *owner, const QString &folder, const QString &tableName, int formId) {
        std::unique_ptr<TFormForm01> view(TFormForm01::CreateForForm(owner, nullptr, tableName, formId, folder));
        PrintActiveFillInForm();
    };
    SetClaimCommandServices(services);
    // The flood audit lists a form's answers as the forms read them, each time with an
    // interpreter of its own.
    TInterpreter2::SetPromptAnswerLister(
        [](const QString &prompt, const QString &answers, QStringList &names, QStringList &values) {
            orv::forms::TInterpreter2().ListPromptAnswers(prompt, answers, names, values);
        });
}
