/*
 * Keeps a document's read-only state and passes only real changes on to ApplyReadOnly, whose
 * default disables the whole widget.
 */
#include "foundation/OrvaneReportForm.h"

TOrvaneReportForm::TOrvaneReportForm(QWidget *parent) : QWidget(parent) {}

void TOrvaneReportForm::setBReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    // Set first, so that an override of ApplyReadOnly already reads the new state from bReadOnly.
    m_readOnly = readOnly;
    ApplyReadOnly(readOnly);
}

void TOrvaneReportForm::ApplyReadOnly(bool readOnly)
{
    setEnabled(!readOnly);
}

void TOrvaneReportForm::DeleteKeyPressed() {}

bool TOrvaneReportForm::CloseDocument()
{
    return false;
}
