/*
 * Checks the texts and settings that describe the product: version, names by edition and brand,
 * support details and pictures. The values depend on state shared by the whole test program,
 * namely the test edition, InstallationBrand and the workstation settings file. Tests that change
 * one of these set it back before they end, because later tests read the same globals.
 */
#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "appcore/tests/TestEdition.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/ProductHooks.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgInfo, VersionTexts)
{
    EXPECT_EQ(GetVersionString(), "2.6-SP3 f");
    EXPECT_EQ(GetMajorVersion(), 2);
    EXPECT_EQ(GetMinorVersion(), 6);
    EXPECT_EQ(GetServicePack(), 3);

    // Each row leaves out different parts to show that the separators go with them: without a
    // service pack there is no "-SP", and without a minor version no dot.
    struct Case {
        VersionParts parts;
        const char *text;
    } cases[] = {
        {{"2", "6", "", "f"}, "2.6 f"},
        {{"2", "", "3", ""}, "2-SP3"},
        {{"3", "", "", ""}, "3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionText(c.parts), c.text);
}

TEST(ProgInfo, NamesByEditionAndBrand)
{
    EXPECT_EQ(GetProductName(false), "ORVANE® For Adjusters");
    EXPECT_EQ(GetProductName(true), "ORVANE® For Adjusters 2.6-SP3 f");
    {
        // The inner braces end the contractor edition here, so the checks after them run as
        // Adjuster again.
        ScopedTestEdition contractor(Edition::Contractor);
        EXPECT_EQ(GetProductName(false), "ORVANE® For CONTRACTORS");
    }
    EXPECT_EQ(GetCompanyName(), "ORVANE®");
    EXPECT_EQ(GetSupportHours(), "9:00 AM - 5:30 PM EST");

    // Only 3 and 4 have names of their own; 0, 5 and 99 show that other numbers fall back to the
    // default name.
    struct Case {
        int brand;
        const char *name;
    } cases[] = {{3, "GRELLAND"}, {4, "Quenley"}, {0, "ORVANE®"}, {5, "ORVANE®"}, {99, "ORVANE®"}};
    for (const Case &c : cases) {
        InstallationBrand = c.brand;
        EXPECT_EQ(GetBrandName(), c.name) << c.brand;
    }
    InstallationBrand = 0;
}

TEST(ProgInfo, InstallationSettings)
{
    orv::test::TempDir dir;
    SetWorkstationSettingsFile(dir.file("Workstation.ini"));
    // Nothing has been written yet, so these two reads pin the defaults: an empty phone and brand
    // 0.
    EXPECT_EQ(GetSupportPhone(), "");
    EXPECT_EQ(ReadInstallationBrand(), 0);
    orv::IniFile ini(WorkstationSettingsFile());
    ini.writeString("Installation", "SupportPhone", "(800) 555-0100");
    ini.writeInteger("Installation", "Brand", 4);
    EXPECT_EQ(GetSupportPhone(), "(800) 555-0100");
    EXPECT_EQ(ReadInstallationBrand(), 4);
    // Clears the path so that later tests do not read this test's file.
    SetWorkstationSettingsFile(QString());
}

TEST(ProgInfo, SharedRoutinesLearnTheProductFromTheApplication)
{
    // The application object of this test program registered the hooks.
    EXPECT_EQ(ProductCompanyName(), "ORVANE®");
    EXPECT_FALSE(IsContractorEdition());
    ScopedTestEdition contractor(Edition::Contractor);
    EXPECT_TRUE(IsContractorEdition());

    // Records the message in place of a user having to answer it, so the exact text can be
    // compared.
    orv::ScopedMessageRecorder rec;
    ShowUnexpectedException("Bad value");
    EXPECT_EQ(rec->texts(), QStringList{"Unexpected Exception\nBad value\nPlease Notify ORVANE®"});
}

TEST(ProgInfo, ProductPictures)
{
    EXPECT_FALSE(GetProductBitmap("About_BMP").isNull());
    EXPECT_FALSE(GetProductBitmap("Logo_BMP").isNull());
    EXPECT_TRUE(GetProductBitmap("NoSuch_BMP").isNull());
}

} // namespace
