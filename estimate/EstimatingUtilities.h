#pragma once
// Small services that live with the estimating routines but serve the whole program:
// the login log and the name of the resource library that holds the logo pictures.
#include <QString>

// Append "<user> logged IN on <date> at <time>" (or "logged OUT") to Log.ini in the data
// root, keeping the last ten lines. Best effort: every failure is swallowed.
void LogUserLogin();
void LogUserLogout();

// The resource library of this edition and brand: "KVW_RESG.DLL" for the Grelland brand,
// "KVW_RES.DLL" for every other brand, "DORV_RES.DLL" in the contractor edition.
QString GetResourceDllName();
