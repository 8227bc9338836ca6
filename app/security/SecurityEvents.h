#pragma once
// The program's answers to the security guard's events: who the user list shows, which
// names may be added or deleted, and what a failed login does to the start.

#include <QString>

namespace orv {
class SecurityGuard;
}

// The maker's own account: never listed, so no user of the program sees it.
inline constexpr const char *kHiddenMakerUser = "ORVANE SUPER USER QWTTWQ";
// The account that only users of this level or more see in the list.
inline constexpr int kManagerListLevel = 100;

// The login failed: the start-up has failed and the main window closes.
void Security1FailedLogIn();
// Names are compared upper-cased. The maker's account is never listed; "MANAGER" only
// while the logged-in user's level (CurrentAccessLevel) is kManagerListLevel or more.
void Security1AllowList(const QString &userName, bool &allow);
// "MANAGER" in any case is refused with the information "Illegal User Name".
void Security1AllowAdd(const QString &userName, bool &allow);
// "MANAGER" is refused without a message.
void Security1AllowDelete(const QString &userName, bool &allow);

// Hooks the four handlers above into `guard`.
void HookSecurityEvents(orv::SecurityGuard &guard);
