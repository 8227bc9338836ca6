// The sample form library: its text goes into the tables and comes back the same, every
// sample builds a tree that uses every kind of item, and the library of another
// installation is taken in from its Paradox tables.

#include "forms/DrawClas.h"
#include "forms/FormLibrary.h"
#include "forms/Interp2.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

using namespace orv::forms;
using orv::db::Table;

namespace {
// The forms of the shipped sample library.
constexpr int kSampleForms = 23;
} // namespace

TEST(FormLibrary, SampleTextGoesToTablesAndBackUnchanged)
{
    orv::test::TempDir dir;
    EXPECT_EQ(FillFormLibrary(dir.path()), kSampleForms);
    for (const QString &name : FormLibraryTables())
        EXPECT_EQ(QString::fromUtf8(LibraryTableText(dir.path(), name)), QString::fromUtf8(SampleLibraryText(name)))
            << name.toStdString();
    // A library that holds something is left alone.
    EXPECT_EQ(FillFormLibrary(dir.path()), 0);
    Table forms(dir.path(), QStringLiteral("ZFORMS.DB"));
    forms.open();
    EXPECT_EQ(forms.recordCount(), kSampleForms);
}

namespace {

// The sample library in a folder of its own, its forms and items open.
struct SampleLibrary {
    orv::test::TempDir dir;
    Table forms, items;
    SampleLibrary() : forms(dir.path(), QStringLiteral("ZFORMS.DB")), items(dir.path(), QStringLiteral("ZFORMITM.DB"))
    {
        FillFormLibrary(dir.path());
        forms.open();
        items.open();
    }
};

} // namespace

TEST(FormLibrary, SamplesUseEveryKindOfItem)
{
    SampleLibrary library;
    Table &forms = library.forms;
    Table &items = library.items;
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

// The preliminary report's wizard fills some answers under two spellings at once (the
// building worksheets tick and count, the first other enclosure): a form that read both
// would print the tick twice, so each preliminary report reads one spelling of each.
TEST(FormLibrary, PreliminaryReportsPrintEachTwinAnswerOnce)
{
    SampleLibrary library;
    Table &forms = library.forms;
    Table &items = library.items;
    const std::pair<const char *, const char *> twins[] = {
        {"BLGD. WORKSHEETS X", "BLDG. WORKSHEETS X"},
        {"BLGD WORKSHEETS COUNT", "BLDG WORKSHEETS COUNT"},
        {"OTHER ENCL. 1 X", "OTHRE ENCL. 1 X"},
    };
    for (const char *name : {"NFIP PRELIMINARY REPORT", "(NFIP) PRELIMINARY REPORT"}) {
        ASSERT_TRUE(forms.locate(QStringLiteral("Name"), {QLatin1String(name)})) << name;
        std::unique_ptr<TDrawPage> root;
        BuildDrawTree(root, &items, forms.fieldByName(QStringLiteral("Index"))->asInteger());
        QString prompts;
        std::function<void(TDrawRect *)> walk = [&](TDrawRect *n) {
            if (auto *d = dynamic_cast<TDynamicText *>(n))
                prompts += d->Prompt + QLatin1Char('\n');
            for (const auto &c : n->Children())
                walk(c.get());
        };
        walk(root.get());
        for (const auto &[one, other] : twins) {
            const auto reads = [&](const char *answer) {
                return prompts.contains(QStringLiteral("GET('%1')").arg(QLatin1String(answer)));
            };
            EXPECT_FALSE(reads(one) && reads(other)) << name << ": " << one << " and " << other;
            EXPECT_TRUE(reads(one) || reads(other)) << name << ": " << one;
        }
    }
}

namespace {

QByteArray fileBytes(const QString &path)
{
    return orv::test::readFile(path);
}

// Exports the sample library of a new folder `source` as the Paradox tables of another
// installation into `paradox`.
void makeParadoxLibrary(const QString &source, const QString &paradox)
{
    for (const QString &d : {source, paradox})
        QDir().mkpath(d);
    FillFormLibrary(source);
    for (const QString &name : FormLibraryTables())
        orv::paradox::exportParadoxTable(source, name, paradox + QLatin1Char('/') + name);
}

} // namespace

// The library of another installation arrives as Paradox tables; it is taken in under
// new numbers and gives the same forms. A damaged one changes nothing.
TEST(FormLibrary, ImportsTheParadoxLibraryOfAnotherInstallation)
{
    orv::test::TempDir dir;
    const QString source = dir.file(QStringLiteral("source")), paradox = dir.file(QStringLiteral("paradox")),
                  target = dir.file(QStringLiteral("target"));
    makeParadoxLibrary(source, paradox);
    QDir().mkpath(target);

    EXPECT_EQ(ImportFormLibrary(paradox, target), kSampleForms);
    for (const QString &name : FormLibraryTables())
        EXPECT_EQ(QString::fromUtf8(LibraryTableText(target, name)), QString::fromUtf8(LibraryTableText(source, name)))
            << name.toStdString();
    // Again: the same groups, the forms once more under new numbers with their own items.
    EXPECT_EQ(ImportFormLibrary(paradox, target), kSampleForms);
    Table groups(target, QStringLiteral("ZFORMGRP.DB"));
    groups.open();
    EXPECT_EQ(groups.recordCount(), 3);
    Table items(target, QStringLiteral("ZFORMITM.DB"));
    items.open();
    std::unique_ptr<TDrawPage> first, copy;
    BuildDrawTree(first, &items, 1);
    // The second import numbers its copies after the forms of the first.
    BuildDrawTree(copy, &items, kSampleForms + 1);
    ASSERT_TRUE(copy->FindItemByName(QStringLiteral("NET CLAIM")));
    EXPECT_EQ(copy->FindItemByName(QStringLiteral("NET CLAIM"))->GetAbsoluteOrigin(),
              first->FindItemByName(QStringLiteral("NET CLAIM"))->GetAbsoluteOrigin());
    items.close();

    // A damaged item table: nothing is added, and the folder it came from stays as it was.
    const QString damaged = dir.file(QStringLiteral("damaged"));
    orv::test::copyFolder(paradox, damaged);
    QByteArray bytes = fileBytes(damaged + QStringLiteral("/ZFORMITM.DB"));
    bytes.truncate(bytes.size() / 2);
    orv::test::writeFile(damaged + QStringLiteral("/ZFORMITM.DB"), bytes);
    const QString before = QString::fromUtf8(LibraryTableText(target, QStringLiteral("ZFORMS.DB")));
    EXPECT_THROW(ImportFormLibrary(damaged, target), orv::Exception);
    EXPECT_EQ(QString::fromUtf8(LibraryTableText(target, QStringLiteral("ZFORMS.DB"))), before);
    EXPECT_EQ(fileBytes(damaged + QStringLiteral("/ZFORMITM.DB")), bytes);
    // A folder without the item table is refused as well.
    QFile::remove(damaged + QStringLiteral("/ZFORMITM.DB"));
    EXPECT_THROW(ImportFormLibrary(damaged, target), orv::Exception);
}

namespace {

// The items of each form of the library in `folder`, by the form's name; `forms` gets the
// forms listed.
QHash<QString, int> itemsByForm(const QString &folder, int &forms)
{
    Table items(folder, QStringLiteral("ZFORMITM.DB"));
    items.setReadOnly(true);
    items.open();
    QHash<int, int> byIndex;
    for (items.first(); !items.eof(); items.next())
        ++byIndex[items.fieldByName(QStringLiteral("Index"))->asInteger()];
    Table library(folder, QStringLiteral("ZFORMS.DB"));
    library.setReadOnly(true);
    library.open();
    forms = library.recordCount();
    QHash<QString, int> result;
    for (library.first(); !library.eof(); library.next()) {
        const QString name = library.fieldByName(QStringLiteral("Name"))->asString();
        const int count = byIndex.value(library.fieldByName(QStringLiteral("Index"))->asInteger());
        // Every copy of a form has the same items.
        EXPECT_EQ(result.value(name, count), count) << name.toStdString();
        result.insert(name, count);
    }
    return result;
}

// The second process: imports the library of PARADOX into TARGET again and again.
const bool importLoopRegistered = orv::test::registerChildWork("form-import-loop", [](const QStringList &a) {
    if (a.size() != 2)
        return 2;
    try {
        std::cout << "ready" << std::endl;
        for (;;)
            ImportFormLibrary(a[0], a[1]);
    } catch (const orv::Exception &e) {
        std::cout << "error " << e.message().toStdString() << std::endl;
        return 1;
    }
});

} // namespace

// An import killed at any moment leaves, once the next import (or the database check)
// has finished what it left, every form listed with all of its items, and no file of its
// own in the data root.
TEST(FormLibraryKill, AnImportKilledAtAnyMomentListsEveryFormWhole)
{
    ASSERT_TRUE(importLoopRegistered);
    orv::test::TempDir dir;
    const QString paradox = dir.file(QStringLiteral("paradox")), target = dir.file(QStringLiteral("target"));
    makeParadoxLibrary(dir.file(QStringLiteral("source")), paradox);
    int forms = 0;
    const QHash<QString, int> sample = itemsByForm(dir.file(QStringLiteral("source")), forms);
    ASSERT_EQ(sample.size(), kSampleForms);
    QDir().mkpath(target);
    FillFormLibrary(target);
    // The imports' own temporary folders, which a kill leaves, stay in the test's folder.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.file(QStringLiteral("tmp")).toLocal8Bit());
    QDir().mkpath(dir.file(QStringLiteral("tmp")));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    // The kills spread over the first two imports of each round: one import is timed here
    // first, into a library of its own (the Paradox tables are converted first).
    QDir().mkpath(dir.file(QStringLiteral("timed")));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(ImportFormLibrary(paradox, dir.file(QStringLiteral("timed"))), kSampleForms);
    const int spread = 2 * int(timer.elapsed()) + 100;
    int grown = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        {
            auto other = orv::test::startChildWork(QStringLiteral("form-import-loop"), {paradox, target});
            ASSERT_TRUE(other->ready());
            QThread::msleep(QRandomGenerator::global()->bounded(50, spread));
            other->kill();
        }
        FinishFormLibraryImport(target);
        const int before = forms;
        EXPECT_EQ(itemsByForm(target, forms), sample);
        EXPECT_EQ(forms % kSampleForms, 0) << forms;
        grown += forms > before ? 1 : 0;
        EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty())
            << QDir(target).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    }
    // Imports did complete between the kills (reported, for a test that would otherwise
    // prove nothing).
    RecordProperty("rounds_with_new_forms", grown);
    EXPECT_GT(grown, 0);
}
