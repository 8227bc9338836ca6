#pragma once
// The estimate figures that insurer forms ask for: the estimate of each kind (2 building,
// 8 A.P.S., 9 contents, 10 A.L.E.) as the claim's estimate table holds it, its field
// values, claim figures and coverage terms, and the answer names that each family of forms
// (proofs of loss, flood reports, short form reports ...) fills from them.
//
// One TFormEstimateFigures serves one fill: the estimates do not change while a form is
// filled, so each kind is looked up once and its figures computed once.

#include "estimate/ClaimFigures.h"

#include <QString>

#include <map>

namespace orv::db {
class Table;
}

namespace orv::forms {

inline constexpr int kBuildingEstimate = 2;
inline constexpr int kAPSEstimate = 8;
inline constexpr int kContentsEstimate = 9;
inline constexpr int kALEEstimate = 10;

class TFormEstimateFigures {
public:
    // `estimates`: an open Estimate.db of the claim folder (coverage tables beside it);
    // null for a claim without estimates.
    explicit TFormEstimateFigures(orv::db::Table *estimates);

    // The estimate of the type exists and has both ApplyCoverage and UseOnForms.
    bool IsEstimateTypeOnForms(int type);
    // Zero money text / empty text / 0 unless the estimate of the type is on forms. Always true.
    bool GetEstimateTypeMoneyText(int type, const QString &field, QString &text);
    bool GetEstimateTypeFieldText(int type, const QString &field, QString &text);
    bool GetEstimateTypeFieldValue(int type, const QString &field, double &value);

    // The claim figures of the type's estimate (recalculation off); all zero when it is
    // not on forms.
    const TEstimateClaimFigures &Figures(int type);
    // The coverage limit and deductible of the type's estimate; 0 when not on forms.
    double CoverageLimit(int type);
    double CoverageDeductible(int type);
    // The entered limit of the type's main coverage (0 for a sub-coverage); 0 when not on forms.
    double EnteredCoverageLimit(int type);

private:
    struct TypeState {
        bool looked = false;
        bool onForms = false;
        qint64 row = -1; // the estimate's UniqueTransaction
        bool figuresRead = false;
        TEstimateClaimFigures figures;
        bool termsRead = false;
        double limit = 0, deductible = 0;
        bool enteredRead = false;
        double entered = 0;
    };
    TypeState &lookup(int type);
    // Makes the type's estimate the table's current row.
    void goTo(const TypeState &state);

    orv::db::Table *m_estimates;
    std::map<int, TypeState> m_types;
};

// The value of `name` (upper-cased) for the form family of `form` (upper-cased form
// name). True when the family knows the name: `value` and `handled` are then set; else
// both are left alone. A form of no family knows no name.
bool LookupFormGroupValue(TFormEstimateFigures &figures, const QString &form, const QString &name, QString &value,
                          bool &handled);

} // namespace orv::forms
