/*
 * Sets each flag before calling FormShow or FormClose, so neither step can start again from within
 * itself.
 */
#include "areas/FormDialog.h"

void TFormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormDialog::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFormDialog::reject()
{
    if (!DoneOnly)
        QDialog::reject();
}
