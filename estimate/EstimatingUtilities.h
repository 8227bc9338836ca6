#pragma once
// Small services that live with the estimating routines but serve the whole program:
// the login log, the supplement-lock journal, the claim-type names, the name of the
// resource library that holds the logo pictures, and the calculation's money rounding.
#include "foundation/Formatting.h"

#include <QDateTime>
#include <QString>

#include <array>

// Append "<user> logged IN on <date> at <time>" (or "logged OUT") to Log.ini in the data
// root, keeping the last ten lines. Best effort: every failure is swallowed.
void LogUserLogin();
void LogUserLogout();

// The resource library of this edition and brand: "KVW_RESG.DLL" for the Grelland brand,
// "KVW_RES.DLL" for every other brand, "DORV_RES.DLL" in the contractor edition.
QString GetResourceDllName();

// Appends one row to the current claim's supplement-lock journal (suplocks.db), making the
// table from the claim template when it is missing. Lock types: 1 fill-in form and 2 report
// locked when the claim was closed, 3 fill-in form and 4 report locked or unlocked by the
// user.
void AddSupplementLock(int itemId, int lockType, bool locked, const QDateTime &lockedOn, int lockedBy);

// The claim types, code and name.
struct TClaimType {
    int Code;
    const char *Name;
};
extern const std::array<TClaimType, 13> ClaimTypes;
// The name of a claim-type code; "Unknown" for any other code.
void GetClaimTypeName(int code, QString &text);

// Whether the system is of the 95/98/ME family of Windows, which some report printing
// works around: never here.
bool GetWindowsVersionKind();

// Money is rounded to cents at every stored step of the estimate calculation.
inline double RoundMoney(double value)
{
    return RoundPlaces(value, 2);
}
