/*
 * Answers the guard's events: a failed login marks the start-up as failed, and the other handlers
 * write their verdict into the caller's flag. HookSecurityEvents hands them to a guard, which
 * calls them from its login and user-list code. The list verdict reads the global level afresh at
 * each call.
 */
#include "app/security/SecurityEvents.h"

#include "app/security/SecurityGuard.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "platform/core/MessageService.h"

namespace {

const QString kManager = QStringLiteral("MANAGER");

} // namespace

void Security1FailedLogIn()
{
    StartupOK = false;
}

void Security1AllowList(const QString &userName, bool &allow)
{
    // Folded first, so "Manager" and "MANAGER" get the same verdict.
    const QString name = userName.toUpper();
    if (name == QLatin1String(kHiddenMakerUser))
        allow = false;
    else if (name == kManager)
        allow = CurrentAccessLevel >= kManagerListLevel;
    else
        allow = true;
}

void Security1AllowAdd(const QString &userName, bool &allow)
{
    allow = userName.toUpper() != kManager;
    if (!allow)
        orv::Messages().messageDlg(QStringLiteral("Illegal User Name"), orv::MsgDlgType::Information, orv::mbOK);
}

void Security1AllowDelete(const QString &userName, bool &allow)
{
    allow = userName != kManager;
}

void HookSecurityEvents(orv::SecurityGuard &guard)
{
    guard.failedLogIn = Security1FailedLogIn;
    guard.allowList = Security1AllowList;
    guard.allowAdd = Security1AllowAdd;
    guard.allowDelete = Security1AllowDelete;
}
