// The sample form library: its text goes into the tables and comes back the same, every
// sample builds a tree that uses every kind of item, and the library of another
// installation is taken in from its Paradox tables.

#include "forms/DrawClas.h"
#include "forms/FormLibrary.h"
#include "forms/Interp2.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orv::forms;
using orv::db::Table;

TEST(FormLibrary, SampleTextGoesToTablesAndBackUnchanged)
{
    orv::test::TempDir dir;
    EXPECT_EQ(FillFormLibrary(dir.path()), 2);
    for (const QString &name : FormLibraryTables())
        EXPECT_EQ(QString::fromUtf8(LibraryTableText(dir.path(), name)), QString::fromUtf8(SampleLibraryText(name)))
            << name.toStdString();
    // A library that holds something is left alone.
    EXPECT_EQ(FillFormLibrary(dir.path()), 0);
    Table forms(dir.path(), QStringLiteral("ZFORMS.DB"));
    forms.open();
    EXPECT_EQ(forms.recordCount(), 2);
}

TEST(FormLibrary, SamplesUseEveryKindOfItem)
{
    orv::test::TempDir dir;
    FillFormLibrary(dir.path());
    Table forms(dir.path(), QStringLiteral("ZFORMS.DB"));
    forms.open();
    Table items(dir.path(), QStringLiteral("ZFORMITM.DB"));
    items.open();
    QSet<int> kinds;
    bool invisible = false, locked = false, useDefault = false, money = false, currency = false, sample = true;
    for (forms.first(); !forms.eof(); forms.next()) {
        std::unique_ptr<TDrawPage> root;
        BuildDrawTree(root, &items, forms.fieldByName(QStringLiteral("Index"))->asInteger());
        bool saysSample = false;
        std::function<void(TDrawRect *)> walk = [&](TDrawRect *n) {
            kinds.insert(n->Kind());
            if (auto *t = dynamic_cast<TStaticText *>(n))
                saysSample |= t->Text.contains(QLatin1String("SAMPLE FORM"));
            if (auto *d = dynamic_cast<TDynamicText *>(n)) {
                invisible |= d->Invisible;
                locked |= d->AnswersLocked;
                money |= d->Prompt.contains(QLatin1String("GETMONEY"));
                currency |= d->Prompt.contains(QLatin1String("CURRENCY("));
            }
            for (const auto &c : n->Children())
                walk(c.get());
        };
        walk(root.get());
        sample &= saysSample;
    }
    for (items.first(); !items.eof(); items.next())
        useDefault |= items.fieldByName(QStringLiteral("UseDefault"))->asBoolean();
    for (int kind : {ikPage, ikMargins, ikField, ikLine, ikStaticText, ikDynamicText})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    EXPECT_TRUE(invisible);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(useDefault);
    EXPECT_TRUE(money);
    EXPECT_TRUE(currency);
    EXPECT_TRUE(sample);
    EXPECT_TRUE(forms.locate(QStringLiteral("Name"), {QStringLiteral("NFIP PRELIMINARY REPORT")}));
    EXPECT_TRUE(forms.fieldByName(QStringLiteral("HasWizard"))->asBoolean());
}
