/*
 * Runs each practice window as a modal form on the stack: the owner is passed to the constructor,
 * ShowModal blocks until the form closes, and the form is destroyed on return.
 * RegisterPracticeServices passes the start-up registration on to three modules.
 */
#include "practice/PracticeScreens.h"

#include "controls/ModalRunner.h"
#include "practice/ActivityManager.h"
#include "practice/ClaimParties.h"
#include "practice/MTAddr.h"
#include "practice/MTApptBk.h"
#include "practice/MTAdHoc.h"
#include "practice/MTDiaryP.h"
#include "practice/MTInv.h"

void ShowContactManager(QWidget *owner)
{
    TForm_mtaddr form(owner);
    orv::controls::ShowModal(form);
}

void ShowAppointmentBook(QWidget *owner)
{
    TForm_MTApptBk form(owner);
    orv::controls::ShowModal(form);
}

void ShowDiaryReport(QWidget *owner)
{
    TForm_MTDiaryP form(owner);
    orv::controls::ShowModal(form);
}

void ShowManagementReports(QWidget *owner)
{
    TForm_MTAdHoc form(owner);
    orv::controls::ShowModal(form);
}

void RegisterPracticeServices()
{
    RegisterClaimPartyServices();
    RegisterInvoiceDocument();
    RegisterActivityManagerDocument();
}
