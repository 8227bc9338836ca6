/*
 * Keeps the table that maps a form's class name to its factory, and the set of claim view
 * services; registering a class name again replaces its factory.
 */
#include "appcore/DocumentForms.h"

#include "appcore/AppException.h"

#include <QHash>

int NewClaimWizardResult = 0;
bool DetailsOpenedByMouse = false;

namespace {

QHash<QString, DocumentFormFactory> &factories()
{
    // Created on first use, so a registration made during static initialisation finds the table
    // ready.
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

TOrvaneReportForm *CreateDocumentForm(const QString &formClass, const DocumentFormRequest &request)
{
    const auto it = factories().constFind(formClass);
    if (it == factories().constEnd())
        ProgrammingError(QStringLiteral("no document form is registered as ") + formClass);
    // ProgrammingError does not return, so the iterator is valid here. The factory must return a
    // form, as the result is used at once.
    TOrvaneReportForm *form = (*it)(request);
    form->setObjectName(formClass);
    // Read-only is only switched on here; a form that its factory made read-only stays so.
    if (request.readOnly)
        form->setBReadOnly(true);
    return form;
}

void SetClaimViewServices(const ClaimViewServices &services)
{
    claimViewServices = services;
}

const ClaimViewServices &GetClaimViewServices()
{
    return claimViewServices;
}
