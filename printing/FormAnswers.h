#pragma once
// The answers stored with a dynamic item of a fill-in form, as the forms interpreter lists
// them: the answer names (the first argument of each GET and GETMONEY call of the item's
// prompt expression, in order) and the stored answer of the same number (the stored
// answers are separated by a backslash). The forms interpreter installs its own lister;
// until then a plain scan of the expression serves.

#include <QString>
#include <QStringList>

#include <functional>

namespace TInterpreter2 {

void ListPromptAnswers(const QString &prompt, const QString &answers, QStringList &names, QStringList &values);

using PromptAnswerLister = std::function<void(const QString &, const QString &, QStringList &, QStringList &)>;
void SetPromptAnswerLister(PromptAnswerLister lister);

// The plain scan: GET and GETMONEY (any case) followed by "(" and a quoted name.
void ScanPromptAnswers(const QString &prompt, const QString &answers, QStringList &names, QStringList &values);

} // namespace TInterpreter2
