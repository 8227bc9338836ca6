#pragma once
// Forms from a forms template: the template picker of the dialogs library gives a
// template, and every library form of it is added to the claim as a new form.

namespace orv::db {
class Table;
}

// Asks the dialogs library's picker for a template and adds its forms to the claim whose
// open FORM.DB is `forms`, the last one current. False when nothing was chosen (or the
// library cannot be reached). A template row whose library form no longer exists adds
// nothing.
bool InitializeNewForm(orv::db::Table *forms);

// The picker that InitializeNewForm asks (the dialogs library's unless replaced; tests
// answer here). Returns the chosen template's UID or -1.
using FormsTemplatePicker = int (*)();
FormsTemplatePicker SetFormsTemplatePicker(FormsTemplatePicker picker);
