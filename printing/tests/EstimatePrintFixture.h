/*
 * SetUp builds a claim folder on disk, opens its estimate table behind the global EstimateTable
 * and installs the print source, the print item classes and the product hooks, and TearDown takes
 * them back. A test then makes one options form with item(), or lets printKind() build a manager
 * from the print source, adjust its first form and print it. The printed file is loaded again as
 * text, so tests judge what reached the pages. BrandKind and CurrentEstimate are globals shared
 * with the code under test, and TearDown resets both.
 */
#pragma once
// The demonstration claim with its three estimates, the estimate report registered, and
// helpers that print a print manager's list and give its pages as text.

#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"

#include "platform/testsupport/InstalledTools.h"

#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/DemoClaim.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/ProductHooks.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using orv::report::ReportCanvas;

class EstimatePrintTest : public orv::test::OneClaimDataRoot {
protected:
    orv::ScopedMessageRecorder messages;
    // Owns the open table that EstimateTable points at between SetUp and TearDown.
    std::unique_ptr<orv::db::Table> estimates;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {}, {{"UsersClaimName", "DEMO-1"}, {"Primary Ins Last Name", "Sample"}});
        MakeDemoEstimateClaim(claimDir, scaledAreas, itemsPerArea);
        estimates = std::make_unique<orv::db::Table>(claimDir, "Estimate.db");
        estimates->open();
        EstimateTable = estimates.get();
        // The lambda holds the fixture's this pointer, so TearDown has to clear the provider
        // before the fixture goes.
        SetClaimPrintSourceProvider([this] {
            TClaimPrintSource source;
            source.ClaimFolder = claimDir;
            // These numbers are the kinds given to printKind: 2 building, 9 contents, 8 APS. The
            // types given to item() differ: 7 building, 8 contents, 9 APS.
            source.Sections = {{2, {kDemoBuildingEstimateId}}, {9, {kDemoContentsEstimateId}},
                               {8, {kDemoAPSEstimateId}}};
            return source;
        });
        RegisterEstimatePrintItem();
        BrandKind = 0;
        // Both texts show up in expected output: the program name in the totals mismatch message,
        // and 2.6 after the slash in the page footers.
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
    }
    void TearDown() override
    {
        for (int type : {7, 8, 9})
            UnregisterPrintItemClass(type);
        SetClaimPrintSourceProvider(nullptr);
        SetProductHooks({});
        // Deleting null does nothing, so this also serves tests that never set a current estimate.
        delete CurrentEstimate;
        CurrentEstimate = nullptr;
        EstimateTable = nullptr;
        estimates.reset();
        BrandKind = 0;
        OneClaimDataRoot::TearDown();
    }
    // Ownership passes from the base pointer to the derived one. The cast is unchecked, so type
    // must be 7, 8 or 9.
    std::unique_ptr<TForm_EstimatePrint> item(int type, qint32 estimate, bool singleArea = false, qint32 area = 0)
    {
        TSourceIdent ident{type, estimate, singleArea, area};
        std::unique_ptr<TForm_ORVPrint> made = CreatePrintItem(&ident);
        return std::unique_ptr<TForm_EstimatePrint>(static_cast<TForm_EstimatePrint *>(made.release()));
    }
    static QStringList lineItemCaptions(const TForm_EstimatePrint &form)
    {
        QStringList out;
        for (int i = 0; i < form.clbShowLineItem->count(); ++i)
            out << form.clbShowLineItem->item(i)->text();
        return out;
    }
    // Prints the print manager's list for `kind` as a print file and gives its pages' text.
    QString printText(TForm_GPrint &manager)
    {
        const QString file = root.file(QStringLiteral("estimate.KVP"));
        // A file left by an earlier print in the same test must not be read back as the result of
        // this one.
        QFile::remove(file);
        // Takes the place of the setup dialog; returning true lets the print go on without a user.
        manager.ReportSystem1->setupDialog = [file](TDBReportSystem &s) {
            s.OutputDest = TReportDest::File;
            s.OutputFileName = file;
            return true;
        };
        manager.BitBtn_PrintClick();
        const orv::report::PageStore pages = orv::report::loadPrintFile(file);
        lastPageCount = pages.pageCount();
        return orv::report::pagesAsText(pages);
    }
    QString printKind(int kind, const std::function<void(TForm_EstimatePrint &)> &options = {})
    {
        std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, kind));
        // front() needs a list that is not empty, so kind must be one of the sections the provider
        // offers.
        auto *estimate = static_cast<TForm_EstimatePrint *>(manager->PrintList().front());
        if (options)
            options(*estimate);
        return printText(*manager);
    }
    // Prints the manager's list to a PDF file and reads it back with pdftotext; a missing
    // file or tool fails the test.
    QString printPdfText(TForm_GPrint &manager)
    {
        const QString pdf = root.file(QStringLiteral("estimate.pdf"));
        manager.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        manager.BitBtn_PrintClick();
        EXPECT_TRUE(QFileInfo(pdf).size() > 0) << "no PDF file was written";
        return orv::test::runInstalledTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    }
    int lastPageCount = 0;
    // Set before SetUp: the building estimate with that many rooms of that many line items.
    int scaledAreas = 0, itemsPerArea = 0;
};
