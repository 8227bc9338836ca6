#pragma once
// A claim whose insurer report form a test makes afresh for each case.

#include "wizards/ReportWizardPage.h"
#include "wizards/tests/WizardFormFixture.h"

#include <memory>

using Answers = QList<std::pair<QString, QString>>;

inline const QString kTick = QStringLiteral("X");
inline const QString kClear = QStringLiteral("  ");

class InsurerPagesFixture : public WizardFormFixture {
public:
    template<typename Page>
    std::unique_ptr<Page> page(const char *form, const Answers &answers)
    {
        makeNextForm(QLatin1String(form), answers);
        return std::make_unique<Page>(nullptr, true);
    }
    // A form of its own for each case of a test.
    void makeForm(const QString &form, const Answers &answers) { makeNextForm(form, answers); }
};
