#pragma once
// Prints a print manager's list to a PDF file, as the user does who picks the PDF output
// in the set-up dialog.

#include "printing/GPrint.h"
#include "printing/Mtprtq.h"
#include "platform/report/ReportExport.h"

inline void PrintListToPdf(TForm_GPrint &manager, const QString &pdf)
{
    manager.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
    manager.BitBtn_PrintClick();
}
