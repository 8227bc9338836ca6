/*
 * Defines the shared user globals with the values that hold until login.
 */
#include "foundation/CurrentUser.h"

QString CurrentUserName = QStringLiteral("FIXCLAIMS");
int CurrentUserID = -1;
int CurrentAccessLevel = 0;
int CurrentUserRecNo = 0;
