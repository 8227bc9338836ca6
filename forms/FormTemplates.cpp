/*
 * Turns a chosen forms template into new forms of the claim. The current picker gives the
 * template's number, InitializeNewForm walks the template's rows, and each library form still
 * present becomes a posted form record followed by its copied items.
 */
#include "forms/FormTemplates.h"

#include "forms/SelectFormDlg.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DialogsLibrary.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

FormsTemplatePicker &picker()
{
    static FormsTemplatePicker current = &SelectFormsTemplate;
    return current;
}

} // namespace

// Null restores the standard picker, so the stored pointer can be called without a check. The
// previous one is returned for the caller to put back.
FormsTemplatePicker SetFormsTemplatePicker(FormsTemplatePicker p)
{
    FormsTemplatePicker previous = picker();
    picker() = p ? p : &SelectFormsTemplate;
    return previous;
}

bool InitializeNewForm(Table *forms)
{
    const int templateId = picker()();
    if (templateId == -1)
        return false;
    const QString root = GetAliasDir(QLatin1String(kDataRootAlias));
    Table templateItems(root, QStringLiteral("Form_TmplItm.db"));
    Table libraryForms(root, QStringLiteral("ZForms.db"));
    templateItems.setFilter(QStringLiteral("Form_Template_GID = %1").arg(templateId));
    templateItems.setFiltered(true);
    AbortIfFailed(SafeOpen(&templateItems, kMsgId));
    const SafeCloseScope closeTemplate(&templateItems);
    AbortIfFailed(SafeOpen(&libraryForms, kMsgId));
    const SafeCloseScope closeLibrary(&libraryForms);
    bool added = false;
    for (templateItems.first(); !templateItems.eof(); templateItems.next()) {
        const int libraryId = templateItems.fieldByName(QStringLiteral("Form_ID"))->asInteger();
        // A template may name a library form that has gone since; a form without a name
        // and items would only fail each time it is opened.
        if (!libraryForms.findKey({libraryId}))
            continue;
        AbortIfFailed(SafeAppend(forms, kMsgId));
        // The number comes from the claim's counter, not from the library. The record and its
        // items must share it, or the items would belong to no form.
        const int id = GetClaimAutoInc(9);
        forms->fieldByName(QStringLiteral("Description"))->setValue(libraryForms.fieldByName(QStringLiteral("Name"))->value());
        forms->fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
        SafePostOrAbort(forms, kMsgId);
        CopyLibraryFormItems(forms->databaseName(), id, libraryId, false);
        added = true;
    }
    return added;
}
