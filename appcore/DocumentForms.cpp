#include "appcore/DocumentForms.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

int NewClaimWizardResult = 0;
bool DetailsOpenedByMouse = false;

namespace {

QHash<QString, DocumentFormFactory> &factories()
{
    static QHash<QString, DocumentFormFactory> registered;
    return registered;
}

ClaimViewServices claimViewServices;

} // namespace

void RegisterDocumentForm(const QString &formClass, DocumentFormFactory factory)
{
    if (factory)
        factories().insert(formClass, std::move(factory));
    else
        factories().remove(formClass);
}

bool IsDocumentFormRegistered(const QString &formClass)
{
    return factories().contains(formClass);
}

QStringList RegisteredDocumentForms()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

TOrvaneReportForm *CreateDocumentForm(const QString &formClass, const QString &documentName,
                                      const DocumentFormRequest &request)
{
    TOrvaneReportForm *form = nullptr;
    if (const auto it = factories().constFind(formClass); it != factories().constEnd())
        form = (*it)(request);
    if (!form)
        form = new TPlaceholderDocumentForm(documentName, request.owner);
    form->setObjectName(formClass);
    if (request.readOnly)
        form->setBReadOnly(true);
    return form;
}

TPlaceholderDocumentForm::TPlaceholderDocumentForm(const QString &documentName, QWidget *parent)
    : TOrvaneReportForm(parent), m_documentName(documentName)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(documentName, this);
    title->setObjectName(QStringLiteral("DocumentNameLabel"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto *notice = new QLabel(QStringLiteral("The screen of this document is not available in this version."), this);
    notice->setObjectName(QStringLiteral("NotAvailableLabel"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(notice);
    layout->addStretch(1);
}

void TPlaceholderDocumentForm::PrintDocument()
{
    // Nothing to print: the document's own screen prints it once it exists.
}

void SetClaimViewServices(const ClaimViewServices &services)
{
    claimViewServices = services;
}

const ClaimViewServices &GetClaimViewServices()
{
    return claimViewServices;
}
