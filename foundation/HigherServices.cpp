/*
 * Holds the callbacks that higher subsystems register, one struct for each group, every struct in
 * a function-local static that is built on first use, so that registration works at any point of
 * start-up. A set call replaces the whole struct. The getters return references to the live
 * objects, so a later registration shows through a reference taken earlier.
 */
#include "foundation/HigherServices.h"

#include "platform/core/MessageService.h"

orv::db::Table *AreaTable = nullptr;
orv::db::Table *RepairsTable = nullptr;

namespace {
EstimatingServices &estimating()
{
    static EstimatingServices s;
    return s;
}
// Without a registered text dialog the lines still reach the user, as a message box.
void showTextAsMessage(const QString &caption, const QStringList &lines)
{
    orv::Messages().messageBox(lines.join(QLatin1Char('\n')), caption, orv::MB_OK | orv::MB_ICONINFORMATION);
}
DialogServices &dialogs()
{
    static DialogServices s = [] {
        DialogServices d;
        d.showTextDialog = showTextAsMessage;
        return d;
    }();
    return s;
}
MaintenanceServices &maintenance()
{
    static MaintenanceServices s;
    return s;
}
} // namespace

void SetEstimatingServices(const EstimatingServices &services)
{
    estimating() = services;
}
const EstimatingServices &GetEstimatingServices()
{
    return estimating();
}
void SetDialogServices(const DialogServices &services)
{
    dialogs() = services;
    // The assignment above also overwrites the default, so it is put back when the caller gave no
    // text dialog; showTextDialog is therefore never null.
    if (!dialogs().showTextDialog)
        dialogs().showTextDialog = showTextAsMessage;
}
const DialogServices &GetDialogServices()
{
    return dialogs();
}
void SetMaintenanceServices(const MaintenanceServices &services)
{
    maintenance() = services;
}
const MaintenanceServices &GetMaintenanceServices()
{
    return maintenance();
}
