#pragma once
// The claim's data behind the answer names of fill-in forms: the claim row (FolderTable),
// the claim's phone book (one entry per role), its insureds, today's date and the
// estimate figures of FormFigures.h. GetClaimFormFieldValue is the resolver that the
// fill of Formfil1.h is given for the claim's forms; the report wizard pages know the
// same names.

#include "forms/Formfil1.h"

#include <QString>

namespace orv::forms {

// The resolver: supplies answer `answer` named `name` of the form `description` from the
// current claim. An overridden answer (bit `answer` of integer3) is left alone, handled
// flag included; otherwise bit `answer` of integer1 records whether the name was known.
// Multi-line values come back in `separateValue`. Changes nothing else of the item.
void GetClaimFormFieldValue(const QString &name, const QString &description, int answer, QString &value,
                            std::optional<QString> &separateValue, bool &handled, qint32 &integer1,
                            qint32 &integer2, qint32 &integer3, bool &logical1, bool &logical2, bool &logical3,
                            double &real1, double &real2, double &real3, TFormFont &font);

// The first-last (or last-first) names of the primary, secondary and other insured that
// are not empty, joined by " & ".
QString GetAllInsuredNames(bool lastFirst);

// While one lives, the resolver reads each phone-book role and the claim's estimates once
// and keeps them; the fill makes one. Nested scopes share the outermost one.
class TClaimFormDataScope {
public:
    TClaimFormDataScope();
    ~TClaimFormDataScope();
    TClaimFormDataScope(const TClaimFormDataScope &) = delete;
    TClaimFormDataScope &operator=(const TClaimFormDataScope &) = delete;

private:
    bool m_outermost;
};

} // namespace orv::forms
