// Item tables from other installations are not trusted: mutated copies of the sample
// forms, a form nested 100,000 deep and one of a million items each build a tree or give
// one of the two errors of a form, and print, outline and hit-test without crashing or
// hanging.

#include "forms/DrawClas.h"
#include "forms/FormLibrary.h"
#include "forms/Interp2.h"
#include "forms/tests/FormItemsFixture.h"
#include "platform/core/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportPreview.h"
#include "platform/testsupport/TestSupport.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

using namespace orv::forms;

namespace {

class FormFuzzTest : public FormItemsFixture {
public:
    std::vector<QVariantMap> sample; // the items of the first sample form

    void SetUp() override
    {
        FormItemsFixture::SetUp();
        FillFormLibrary(dir.path());
        orv::db::Table library(dir.path(), QStringLiteral("ZFORMITM.DB"));
        library.open();
        library.setRange({1}, {1});
        for (library.first(); !library.eof(); library.next()) {
            QVariantMap row;
            // Index is left out because each mutated copy is stored under its own form number,
            // given to add().
            for (orv::db::Field *f : library.fieldList())
                if (f->fieldName() != QLatin1String("Index") && f->fieldName() != QLatin1String("DefaultValue"))
                    row.insert(f->fieldName(), f->value());
            sample.push_back(row);
        }
    }

    // Builds, prints, outlines and hit-tests form `id`; the error text when it fails.
    QString exercise(int id)
    {
        std::unique_ptr<TDrawPage> root;
        TInterpreter2 interp;
        QString error;
        try {
            BuildDrawTree(root, items.get(), id);
        } catch (const orv::Exception &e) {
            error = e.message();
        }
        // A failed build comes through here too, so BuildDrawTree has to leave a page in root even
        // when it throws. Whatever was built by then must still print and draw.
        root->Interpreter = &interp;
        orv::report::ReportCanvas canvas;
        canvas.onPrint = [&root](orv::report::ReportCanvas &c) {
            c.setAutoPageBreak(false);
            root->Print();
        };
        // The report and the preview are set for all drawing code and point to locals of this
        // method, so each is cleared again before its object goes away.
        SetDrawReport(&canvas);
        canvas.execute();
        SetDrawReport(nullptr);
        orv::report::ReportPreview preview;
        SetDrawPreview(&preview);
        OutlineSet outlines;
        root->DrawOutlines(outlines);
        SetDrawPreview(nullptr);
        for (double x : {0.0, 1.0, 2.5, 7.9})
            FindItemAt(root.get(), x, x);
        return error;
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(FormFuzzTest, MutatedSampleForms)
{
    quint32 state = 2026;
    const auto rnd = [&state](quint32 n) {
        // A linear congruential generator with a fixed start, so a failing case number can be run
        // again. Its low bits repeat after short periods, hence the shift by 8 before the
        // remainder. The bound n must not be 0.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    // A comparison with NaN is false in both directions, so a range check can miss it where it
    // catches the infinities and the huge values.
    const QVariant weird[] = {kNaN, kInf, -kInf, 1e30, -1e30, 0, -5, 3.3e5};
    constexpr int kCases = 300;
    items->beginBatch();
    for (int c = 1; c <= kCases; ++c) {
        std::vector<QVariantMap> rows = sample;
        for (int m = 0, n = 1 + int(rnd(5)); m < n; ++m) {
            QVariantMap &row = rows[rnd(quint32(rows.size()))];
            switch (rnd(8)) {
            case 0: row[QStringLiteral("ItemType")] = int(rnd(14)) - 1; break;
            // Runs from -1 to one more than the number of rows: with 20 rows, rnd(23) - 1 gives -1
            // to 21. That covers missing parents, an item as its own parent, and loops.
            case 1: row[QStringLiteral("ParentIndex")] = int(rnd(quint32(rows.size() + 3))) - 1; break;
            case 2: std::swap(row[QStringLiteral("ItemIndex")], rows[rnd(quint32(rows.size()))][QStringLiteral("ItemIndex")]); break;
            case 3: {
                const char *coords[] = {"X1", "X2", "Y1", "Y2"};
                row[QLatin1String(coords[rnd(4)])] = weird[rnd(8)];
                break;
            }
            case 4: row[QStringLiteral("FontSize")] = QVariant(rnd(2) ? 0.0 : (rnd(2) ? 10000.0 : kNaN)); break;
            // Up to 199,999 equal letters without a break, closed by a single backslash.
            case 5: row[QStringLiteral("Text")] = QString(int(rnd(200000)), QChar(u'x' + int(rnd(3)))) + QStringLiteral("\\"); break;
            case 6: {
                QString bytes;
                for (int k = 0, len = int(rnd(60)); k < len; ++k)
                    bytes += QChar(char16_t(rnd(0x2100)));
                row[rnd(2) ? QStringLiteral("Prompt") : QStringLiteral("Text")] = bytes;
                break;
            }
            default: row[QStringLiteral("Justify")] = int(rnd(40)) - 20; break;
            }
        }
        // Swapped numbers may clash; a clash keeps the first row, as a keyed table does.
        QSet<int> used;
        for (const QVariantMap &row : rows)
            if (!used.contains(row.value(QStringLiteral("ItemIndex")).toInt())) {
                used.insert(row.value(QStringLiteral("ItemIndex")).toInt());
                add(row, c);
            }
    }
    items->commitBatch();
    int trees = 0;
    for (int c = 1; c <= kCases; ++c) {
        const orv::test::ThreadCpuTimer timer;
        const QString error = exercise(c);
        EXPECT_TRUE(error.isEmpty() || error == QLatin1String(kFirstRecordError)
                    || error == QLatin1String(kSecondRecordError))
            << c << ' ' << error.toStdString();
        trees += error.isEmpty();
        EXPECT_LT(timer.elapsed(), 1000) << c;
    }
    // More than 150 of the 300 forms must build without an error; otherwise the test could pass by
    // having nearly every form refused.
    EXPECT_GT(trees, kCases / 2);
}

TEST_F(FormFuzzTest, AFormNested100000Deep)
{
    items->beginBatch();
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    // Each item names the one before it as its parent, so items 3 to 100002 form a single chain.
    for (int i = 3; i < 100003; ++i)
        add(item(i, i - 1, 2, 0.001, 0.001, 7, 9));
    items->commitBatch();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(exercise(kForm).isEmpty());
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    int depth = 0;
    // Goes down in a loop rather than by recursion, following the last field or margins child of
    // each node. The final step finds no such child and adds nothing to depth.
    for (TDrawRect *n = root.get(); n;) {
        TDrawRect *next = nullptr;
        for (const auto &c : n->Children())
            if (c->Kind() == ikField || c->Kind() == ikMargins)
                next = c.get();
        n = next;
        depth += next != nullptr;
    }
    // The build gave no error, so the levels beyond kMaxDepth are cut from the nesting without the
    // form being refused.
    EXPECT_EQ(depth, kMaxDepth);
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(FormFuzzTest, AFormOfAMillionItems)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    items->close();
    // A million lines in one statement: the cross product of two lists of 1,000 numbers.
    orv::db::MemTable seed;
    seed.addField(QStringLiteral("K"), orv::db::FieldType::Long);
    seed.open();
    for (int k = 0; k < 1000; ++k) {
        seed.append();
        seed.fieldByName(QStringLiteral("K"))->setValue(k);
        seed.post();
    }
    // A.K and B.K both run from 0 to 999, so the item numbers 3 to 1000002 come up once each: 2
    // and 5 give 2008. Items 1 and 2 exist already, and 2 is the parent of all the new ones. The
    // form number 7 is written out here and has to equal kForm, by which the tree is built.
    orv::db::Query fill(dir.path(), QStringLiteral("INSERT INTO FORMITEM (\"Index\", ItemIndex, ParentIndex, ItemType, X1, "
                                                   "X2, Y1, Y2) SELECT 7, A.K * 1000 + B.K + 3, 2, 3, 0, 7, 1, 1 FROM A, B"));
    // One table serves under both names, which makes the join pair its 1,000 rows with themselves.
    fill.addDataSet(QStringLiteral("A"), &seed);
    fill.addDataSet(QStringLiteral("B"), &seed);
    EXPECT_EQ(fill.execSql(), 1000000);
    items->open();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    // Items above the limit are left out quietly: the count stops at a figure set by kMaxItems,
    // and the next check expects no error text.
    EXPECT_EQ(root->FindItemByIndex(2)->Children().Count(), 8 + kMaxItems - 1); // the first items that fit
    EXPECT_TRUE(exercise(kForm).isEmpty());
    // The time covers two builds, the one above and the one inside exercise(), along with printing
    // and drawing.
    EXPECT_LT(timer.elapsed(), 10000);
}
