#include "foundation/OrvaneReportForm.h"

TOrvaneReportForm::TOrvaneReportForm(QWidget *parent) : QWidget(parent) {}

void TOrvaneReportForm::setBReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    setEnabled(!readOnly);
    m_readOnly = readOnly;
}

void TOrvaneReportForm::DeleteKeyPressed() {}

bool TOrvaneReportForm::CloseDocument()
{
    return false;
}
