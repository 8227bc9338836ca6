#include "wizards/AbsWizrd.h"

#include <QAbstractButton>

TAbsWizAppForm::TAbsWizAppForm(QWidget *owner) : QWidget(owner) {}

TAbsWizardForm::TAbsWizardForm(QWidget *owner) : QDialog(owner) {}

TAbsWizardForm::~TAbsWizardForm() { FreePages(); }

void TAbsWizardForm::FreePages()
{
    // The guarded pointers go empty when Qt frees an object first, so each is freed once.
    for (const QPointer<TAbsWizAppForm> &page : Pages)
        delete page.data();
    Pages.clear();
    for (const QPointer<QAbstractButton> &button : PageButtons)
        delete button.data();
    PageButtons.clear();
}
