/*
 * Copies the caption, help context and date into a calendar dialog and runs it through ShowModal,
 * so a replaced runner applies here too. The picked date is copied back only on Accepted;
 * otherwise Date keeps its earlier value.
 */
#include "controls/VZCalend.h"

#include "controls/Calendun.h"
#include "controls/ModalRunner.h"

namespace orv::controls {

bool TMagicCalendar::Execute()
{
    TCalendarDlg dialog;
    dialog.setWindowTitle(Caption);
    dialog.HelpContext = HelpContext;
    dialog.Date = Date;
    dialog.FormActivate();
    m_modalResult = ShowModal(dialog);
    const bool ok = m_modalResult == QDialog::Accepted;
    if (ok)
        Date = dialog.Date;
    return ok;
}

} // namespace orv::controls
