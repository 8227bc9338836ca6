#pragma once
// The practice windows that the main window opens from its menus, and the registration of
// the claim-party services and the invoice document at start-up.

class QWidget;

// "Contacts...": the contact manager, modal, freed when it closes.
void ShowContactManager(QWidget *owner);
// "Appointment Book...": the user's appointment book, modal, freed when it closes.
void ShowAppointmentBook(QWidget *owner);
// "Fee Schedules...": "Maintain Schedules", modal, freed when it closes.
void ShowFeeSchedules(QWidget *owner);
// "Diary Report...": the diary report of all claims, modal, freed when it closes.
void ShowDiaryReport(QWidget *owner);
// "Management Reports...": the management report generator, modal, freed when it closes.
void ShowManagementReports(QWidget *owner);
// Fills the services that lower screens reach the practice routines through.
void RegisterPracticeServices();
