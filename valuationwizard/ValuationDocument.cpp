/*
 * Docks the wizard host as a child filling a report form, and registers the factories that build
 * the document form and the wizard's pages. Data goes straight from the request into the host, and
 * the form itself keeps only a guarded pointer to it. Explicit closing and destruction share one
 * path, CloseDocument, so the host is hidden while it still exists.
 */
#include "valuationwizard/ValuationDocument.h"

#include "appcore/DocumentForms.h"
#include "valuationwizard/AddonBuiltinPages.h"
#include "valuationwizard/FI2VWz2.h"
#include "valuationwizard/FI2VWz3.h"
#include "valuationwizard/FI2vw1.h"
#include "valuationwizard/Fi2vwz4.h"
#include "valuationwizard/I2vwizc.h"

#include <QShowEvent>
#include <QVBoxLayout>

TValuationDocumentForm::TValuationDocumentForm(QWidget *owner, int valuationId, const QString &claimFolder,
                                               QTreeWidget *claimTree)
    : TOrvaneReportForm(owner)
{
    setObjectName(QStringLiteral("TWizardControllerForm"));
    m_wizard = TWizardControllerForm::CreateForValuation(this, valuationId, claimFolder);
    // Qt::Widget drops the top-level window flag, so the layout below can hold the host inside
    // this form instead of it opening as a window of its own.
    m_wizard->setWindowFlags(Qt::Widget);
    m_wizard->ClaimOutline = claimTree;
    m_wizard->SetCancelVisible(false);
    m_wizard->SetHideDoneIfDisabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wizard);
    setProperty("helpContext", m_wizard->HelpContext());
}

TValuationDocumentForm::~TValuationDocumentForm()
{
    // Must run here: the host is a child widget, and Qt deletes children only later, in the base
    // destructor.
    CloseDocument();
}

// The QPointer reads as null if the host was deleted before this form, so the call may be repeated
// or come late.
bool TValuationDocumentForm::CloseDocument()
{
    // The host saves when it is hidden; hiding it again does nothing.
    if (m_wizard && m_wizard->IsOpen())
        m_wizard->hide();
    return false;
}

void TValuationDocumentForm::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // The wizard has shown its first page by now: the document takes that page's topic.
    if (m_wizard)
        setProperty("helpContext", m_wizard->HelpContext());
}

void TValuationDocumentForm::ApplyReadOnly(bool readOnly)
{
    if (m_wizard)
        m_wizard->setBReadOnly(readOnly);
}

void RegisterValuationWizard()
{
    RegisterAddonBuiltinPages();
    // The name is the same as the object name set in the constructor. The new form belongs to the
    // owner given in the request.
    RegisterDocumentForm(QStringLiteral("TWizardControllerForm"), [](const DocumentFormRequest &request) -> TOrvaneReportForm * {
        return new TValuationDocumentForm(request.owner, request.documentId, request.claimDir, request.claimTree);
    });
    RegisterValuationPage(ValuationPage::Property, [](TWizardControllerForm *host) { return new TFI2VWizForm1(host); });
    RegisterValuationPage(ValuationPage::BuildingType, [](TWizardControllerForm *host) { return new TFI2VWizForm2(host); });
    RegisterValuationPage(ValuationPage::BuildingInfo, [](TWizardControllerForm *host) { return new TFI2VWizForm3(host); });
    RegisterValuationSummaryPages();
}
