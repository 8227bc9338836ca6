#pragma once
// PracticeFixture with the claim's activity log and diary tables and the activity manager
// document, freed at the end of each test.

#include "practice/ActivityManager.h"
#include "practice/tests/PracticeFixture.h"

#include <QTabWidget>

class ActivityFixture : public PracticeFixture {
public:
    std::unique_ptr<TForm_ToDO> form;

    void SetUp() override
    {
        PracticeFixture::SetUp();
        for (const char *mask : {"mtts.*", "mtdiary.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
    }
    void TearDown() override
    {
        form.reset();
        PracticeFixture::TearDown();
    }
    // The document shown on `page`.
    void openDocument(int page)
    {
        form = std::make_unique<TForm_ToDO>(nullptr);
        form->show();
        form->PageControl1->setCurrentIndex(page);
    }
};
