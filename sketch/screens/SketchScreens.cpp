#include "sketch/screens/SketchScreens.h"

#include "app/core/ClaimCommandServices.h"
#include "sketch/screens/DiagramSheet.h"

void RegisterSketchScreens()
{
    ClaimCommandServices services = GetClaimCommandServices();
    services.printBlankDiagramSheet = [](QWidget *, QTreeWidget *, const QString &) { PrintBlankDiagramSheet(); };
    SetClaimCommandServices(services);
}
