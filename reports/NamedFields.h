#pragma once
// The named merge fields, one entry per UniqueIndex: the routine that gives its text and
// what the shipped catalogue says of it (group, code, name). The value routines and the
// catalogue both read this one list, so every named index has a catalogue row.

#include "reports/ReportFields.h"

#include <QString>

#include <functional>
#include <vector>

// Catalogue groups (QWTGroup). The claim import marks rows of group 6 as billing data.
enum TReportFieldGroup : int {
    RfgClaim = 1,
    RfgInsureds = 2,
    RfgClaimant = 3,
    RfgCarrier = 4,
    RfgAgent = 5,
    RfgBilling = 6,
    RfgAdjuster = 7,
    RfgEstimator = 8,
    RfgAdjCompany = 9,
    RfgContractor = 10,
    RfgMortgagee1 = 11,
    RfgMortgagee2 = 12,
    RfgOtherParty = 13,
    RfgBuilding = 14,
    RfgAps = 15,
    RfgContents = 16,
    RfgAle = 17,
    RfgClaimTotals = 18,
    RfgDiary = 19,
    RfgSolBuilding = 20,
    RfgSolAps = 21,
    RfgSolContents = 22,
    RfgSolAle = 23,
    RfgSolOther = 24,
};

// How a value is carried in the claim data export's table.
enum class TFieldValueType { Text, Money, Date, Number, Time };

struct TNamedFieldSpec {
    int index = 0;
    int group = RfgClaim;
    QString code; // at most 16 characters
    QString name; // at most 30 characters
    int kind = 0; // 0, or 3 where the claim import writes the value back
    TFieldValueType type = TFieldValueType::Text;
    QString databaseField; // billing fields that read a column of their own
    int record = 0;
    std::function<QString(TReportFieldSource &, const TReportField &)> value;
};

// Every named field, in catalogue order.
const std::vector<TNamedFieldSpec> &NamedFieldSpecs();
// The entry of `index`; null when there is none.
const TNamedFieldSpec *FindNamedFieldSpec(int index);
