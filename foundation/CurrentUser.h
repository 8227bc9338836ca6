#pragma once
// The user of this run: before the login the name "FIXCLAIMS" (so preferences read and
// written before the login use that section) and id -1; the login sets them.
#include <QString>

extern QString CurrentUserName;
extern int CurrentUserID;
extern int CurrentAccessLevel;
extern int CurrentUserRecNo; // rows of the users table at login
