#pragma once
// The pick lists of a claim's loss information, shared by every screen that edits it: the
// loss types (a Quenley installation's own list from "QYLossTypes.txt" in the data root
// replaces the built-in one), the claim types the installation's brand offers, and the
// state codes.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The built-in loss types, in their order: those of the set-up wizards, and those of the
// loss information page, which adds "Sewer Back-up".
extern const QStringList kSetupLossTypes;
extern const QStringList kLossTypes;
// The 54 state codes, sorted.
extern const QStringList kStates;
// Positions (from 1) of the claim-type table offered by the standard brands and by brand 6.
extern const QList<int> kClaimTypeSet;
extern const QList<int> kClaimTypeSetAlt;

// The loss types to offer now: the lines of "QYLossTypes.txt" for the Quenley brand when
// the data root holds it, else the built-in list.
QStringList ClaimLossTypes(const QStringList &builtIn = kLossTypes);
// The claim types to offer, as (name, code), in table order.
QList<std::pair<QString, int>> ClaimTypeChoices();
