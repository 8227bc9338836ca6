// The item tree: building it from the records, its errors and skipped records, finding
// items, writing them back, printing them on a report and their preview outlines.

#include "appcore/ClaimCommandServices.h"
#include "forms/DrawClas.h"
#include "forms/Interp2.h"
#include "forms/tests/FormItemsFixture.h"
#include "platform/core/Errors.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportPreview.h"

#include <QRegularExpression>
#include <QScrollArea>

#include <cmath>

using namespace orv::forms;

namespace {

// Joins the ItemIndex numbers of a node's direct children with commas, in child order, for example
// "3,8". Handle boxes are left out, since a placeable item would otherwise open its list with
// eight entries that come from no record.
QString kindsOf(const TDrawRect *node)
{
    QStringList out;
    for (const auto &c : node->Children())
        if (c->Kind() != ikHandleBox)
            out << QString::number(static_cast<const TDrawRoot *>(c.get())->ItemIndex);
    return out.join(QLatin1Char(','));
}

// The texts, lines and margins the tree prints, one per line: "text J x 'text'" (the
// baseline left out, it depends on the font) and "line x1 y1 x2 y2".
QString printed(TDrawPage &root, double *leftMargin = nullptr)
{
    orv::report::ReportCanvas canvas;
    canvas.setPageSize(QSizeF(8.5, 11));
    // The tree prints from inside execute(), through this callback. Automatic page breaks are
    // turned off so that an item low on the page cannot start a new one, and the left margin is
    // read after Print() to get the value that printing left behind.
    canvas.onPrint = [&root, leftMargin](orv::report::ReportCanvas &c) {
        c.setAutoPageBreak(false);
        root.Print();
        if (leftMargin)
            *leftMargin = c.leftMargin();
    };
    SetDrawReport(&canvas);
    canvas.execute();
    // The report set above points to a local canvas, so it has to be cleared before this function
    // returns. The pages stay in the canvas's own store and can still be dumped below.
    SetDrawReport(nullptr);
    QStringList out;
    // Captures the justification letter, the x position and the quoted rest, and passes over the
    // number between them. A dump line such as text L 1.600 2.250 "Insured" comes out as text L
    // 1.600 "Insured".
    static const QRegularExpression text(QStringLiteral("^text (\\w) (\\S+) \\S+ (.*)$"));
    for (const QString &line : orv::report::textDump(canvas.pageStore()).split(QLatin1Char('\n'))) {
        if (const auto m = text.match(line); m.hasMatch())
            out << QStringLiteral("text %1 %2 %3").arg(m.captured(1), m.captured(2), m.captured(3));
        else if (line.startsWith(QLatin1String("line ")))
            out << line;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(FormItemsFixture, BuildsTheTreeOfTheForm)
{
    addSampleForm();
    addSampleForm(kForm + 1); // another form in the same table is not read
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    // Building narrows the shared table to one form's records. The range has to be gone
    // afterwards, or the next user of the table would see this form alone.
    EXPECT_FALSE(items->hasRange());
    EXPECT_EQ(root->ItemIndex, 1);
    EXPECT_EQ(root->GetX2(), 8.5);
    EXPECT_EQ(kindsOf(root.get()), QStringLiteral("2"));
    TDrawRoot *margins = root->FindItemByIndex(2);
    ASSERT_TRUE(margins);
    // A placeable item lists its eight handle boxes first.
    ASSERT_EQ(margins->Children().Count(), 10);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(margins->Children()[i]->Kind(), ikHandleBox);
    EXPECT_EQ(kindsOf(margins), QStringLiteral("3,8"));
    EXPECT_EQ(kindsOf(root->FindItemByIndex(3)), QStringLiteral("4,5,6,7"));
    auto *name = dynamic_cast<TDynamicText *>(root->FindItemByName(QStringLiteral("NAME")));
    ASSERT_TRUE(name);
    // The tree keeps the stored answer with its closing backslash. It is taken off at printing,
    // where the same item gives "Smith".
    EXPECT_EQ(name->Text, QStringLiteral("Smith\\"));
    // Stored positions are relative to the parent, so the absolute origin adds up the chain: the
    // frame starts at (1.5, 1.5) on the page and the text lies (0.1, 0.6) inside it.
    EXPECT_EQ(name->GetAbsoluteOrigin(), QPointF(1.6, 2.1));
    // Item names are matched with their case, so "name" does not find NAME.
    EXPECT_FALSE(root->FindItemByName(QStringLiteral("name")));
    auto *locked = dynamic_cast<TDynamicText *>(root->FindItemByIndex(7));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->AnswersLocked);
    EXPECT_EQ(dynamic_cast<TDrawLine *>(root->FindItemByIndex(8))->PenWidth, 2);
    EXPECT_EQ(locked->FormId(), kForm);
    EXPECT_EQ(locked->ItemTable(), items.get());
}

TEST_F(FormItemsFixture, StoredDetailsAreReadAsStored)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    // The unit of a pen width travels in its sign: a width stored with PenWidthInInches set
    // becomes negative, here 3 gives -3, while the plain width of the sample form's line stays 2.
    add(with(item(3, 2, 3, 1, 1, 2, 2), {{QStringLiteral("PenWidth"), 3}, {QStringLiteral("PenWidthInInches"), true}}));
    // Stored colours hold red in the lowest byte, so 0x0000ff is pure red and not blue as it would
    // be in Qt's own RGB order.
    add(with(item(4, 2, 4, 1, 1, 2, 2), {{QStringLiteral("FontSize"), 10.5}, {QStringLiteral("Color"), 0x0000ff}}));
    // A font size outside the allowed range is pulled to the nearer limit and not refused: 0 ends
    // at kMinFontSize and the 10000 of the next item at kMaxFontSize.
    add(with(item(5, 2, 4, 1, 1, 2, 2), {{QStringLiteral("FontSize"), 0}}));
    add(with(item(6, 2, 4, 1, 1, 2, 2), {{QStringLiteral("FontSize"), 10000}}));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    EXPECT_EQ(dynamic_cast<TDrawLine *>(root->FindItemByIndex(3))->PenWidth, -3);
    auto *text = dynamic_cast<TDrawText *>(root->FindItemByIndex(4));
    EXPECT_EQ(text->FontSize, 10); // rounded half to even, as the platform rounds
    EXPECT_EQ(ItemColor(text->Color), QColor(255, 0, 0));
    EXPECT_EQ(dynamic_cast<TDrawText *>(root->FindItemByIndex(5))->FontSize, kMinFontSize);
    EXPECT_EQ(dynamic_cast<TDrawText *>(root->FindItemByIndex(6))->FontSize, kMaxFontSize);
}

TEST_F(FormItemsFixture, FormsWhoseFirstRecordsAreWrongRaiseTheirError)
{
    struct Case {
        int firstType, secondType; // -1: no such record
        const char *error;
    };
    // The first record must be a page (type 0) and the second the margins (type 1). The first
    // record is judged before the second, so a form with no records at all reports the
    // first-record error.
    const Case cases[] = {
        {1, 1, kFirstRecordError},
        {-1, -1, kFirstRecordError},
        {0, -1, kSecondRecordError},
        {0, 2, kSecondRecordError},
        {0, 0, kSecondRecordError},
    };
    // The cases share one table, so each gets a form number of its own, from 101 up. Records left
    // by an earlier case then lie outside the range being read.
    int form = 100;
    for (const Case &c : cases) {
        ++form;
        if (c.firstType >= 0)
            add(item(1, 0, c.firstType, 0, 0, 8.5, 11), form);
        if (c.secondType >= 0)
            add(item(2, 1, c.secondType, 0.5, 0.5, 8, 10.5), form);
        std::unique_ptr<TDrawPage> root;
        try {
            BuildDrawTree(root, items.get(), form);
            ADD_FAILURE() << c.firstType << ' ' << c.secondType;
        } catch (const orv::Exception &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.error));
        }
        // A failed build still hands back a page, with no children, so a caller that catches the
        // error has a root to draw. The range on the table is lifted on this path too.
        ASSERT_TRUE(root);
        EXPECT_EQ(root->Children().Count(), 0);
        EXPECT_FALSE(items->hasRange());
    }
}

TEST_F(FormItemsFixture, NoFormBuildsAnEmptyPageWithoutReading)
{
    // The table passed is null, so an id of 0 or below must be turned away before the table is
    // touched. The page that comes back has no children and zero width.
    for (int id : {0, -1}) {
        std::unique_ptr<TDrawPage> root;
        BuildDrawTree(root, nullptr, id);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->Children().Count(), 0);
        EXPECT_EQ(root->GetX2(), 0);
    }
}

TEST_F(FormItemsFixture, SkipsRecordsWithoutAParentOrKind)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    add(item(3, 2, 0, 1, 1, 2, 2));  // a later page record
    add(item(4, 3, 4, 0, 0, 1, 1));  // names it as parent
    // Parents are looked up among the items already built, in a single pass. Item 5 names 9, which
    // does not exist yet, and is dropped for good; item 9 turning up later does not bring it back.
    add(item(5, 9, 2, 1, 1, 2, 2));  // its parent comes later
    add(item(6, 5, 4, 0, 0, 1, 1));  // a child of the skipped one
    add(item(7, 2, 12, 1, 1, 2, 2)); // no such kind
    add(item(8, 2, 2, 1, 1, 2, 2));
    add(item(9, 2, 2, 1, 1, 2, 2));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    // Records 3 to 7 leave no trace and raise no error, and the valid items after them are still
    // added in record order.
    EXPECT_EQ(kindsOf(root->FindItemByIndex(2)), QStringLiteral("8,9"));
}

// An item whose parent number is 0 belongs to the first depth-first node numbered 0: the
// first handle box of the page's first item.
TEST_F(FormItemsFixture, ParentZeroIsTheFirstHandleBoxOfThePagesFirstItem)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    add(item(3, 0, 4, 0, 0, 1, 1));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    TDrawRect *box = root->FindItemByIndex(2)->Children()[0];
    ASSERT_EQ(box->Children().Count(), 1);
    EXPECT_EQ(static_cast<TDrawRoot *>(box->Children()[0])->ItemIndex, 3);
    // Handle boxes carry the number 0. The depth-first search meets the page (1), the margins (2)
    // and then the margins' first handle, so this is where a lookup of 0 stops and where item 3
    // was hung.
    EXPECT_EQ(box, root->FindItemByIndex(0));
}

TEST_F(FormItemsFixture, FindsTheDeepestFirstItemAtAPoint)
{
    addSampleForm();
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    struct Case {
        double x, y;
        int expectedKind;
        int expectedIndex; // -1: a handle box
    };
    // The field frame spans (1.5, 1.5) to (5.5, 3.5) on the page; the name text (1.6, 2.1)
    // to (4.5, 2.4); the line runs from (0.5, 4.5) to (7.5, 4.5).
    const Case cases[] = {
        {3.0, 2.2, ikDynamicText, 5},
        {4.5, 2.3, ikDynamicText, 5},  // on the right edge
        {4.51, 2.3, ikField, 3},
        {1.6, 2.1, ikHandleBox, -1},   // the text's corner handle
        {3.0, 4.51, ikLine, 8},
        {3.0, 4.519, ikLine, 8},
        {3.0, 4.521, ikMargins, 2},     // 0.02 inch off the line
        {0.2, 0.2, ikPage, 1},
    };
    // Children are tried before their parent, so a point falls through to the enclosing item once
    // it misses the inner one: x = 4.5 still hits the text, x = 4.51 lands on the frame. Handles
    // are children as well and therefore win at a corner.
    for (const Case &c : cases) {
        TDrawRoot *found = FindItemAt(root.get(), c.x, c.y);
        ASSERT_TRUE(found) << c.x << ',' << c.y;
        EXPECT_EQ(found->ItemKind, c.expectedKind) << c.x << ',' << c.y;
        if (c.expectedIndex >= 0) {
            EXPECT_EQ(found->ItemIndex, c.expectedIndex) << c.x << ',' << c.y;
        }
    }
    // The page is 8.5 by 11 inches, so (9, 12) lies outside the root itself and the result is
    // null, not the page.
    EXPECT_FALSE(FindItemAt(root.get(), 9, 12));
}

TEST(DrawTree, GeometryRules)
{
    TDrawPage page;
    page.StoreX2(8);
    page.StoreY2(10);
    auto field = std::make_unique<TDrawField>();
    // The page's child list takes ownership in the next line; the plain pointer is kept to reach
    // the field afterwards and is valid as long as the page is.
    TDrawField *f = field.get();
    page.Children().Add(std::move(field));
    f->StoreX1(1);
    f->StoreY1(1);
    f->StoreX2(3);
    f->StoreY2(2);
    // The handles sit on the corners and edge midpoints.
    const auto *h3 = static_cast<THandleBox *>(f->Children()[3]);
    EXPECT_EQ(h3->HandleNumber, 3);
    // Handle positions are relative to their own item. The field is 2 wide and 1 high, so handle
    // 3, the middle of the right edge, is centred on (2, 0.5) and reaches 0.025 to either side.
    EXPECT_DOUBLE_EQ(h3->GetX1(), 2 - 0.025);
    EXPECT_DOUBLE_EQ(h3->GetY2(), 0.5 + 0.025);
    EXPECT_EQ(f->GetBottomLeft(), QPointF(1, 2));
    // This moves the left and bottom edges and leaves the other two alone. The field now runs from
    // (0.5, 1) to (3, 3), which is what the checks below count on.
    f->SetBottomLeft(QPointF(0.5, 3));
    EXPECT_EQ(f->GetBottomLeft(), QPointF(0.5, 3));
    // A setter given a value it cannot accept keeps the old one and does not clamp: X2 stays 3 and
    // does not become the page width of 8. The same goes for a top edge below the bottom.
    f->SetX2(9); // beyond the page
    EXPECT_EQ(f->GetX2(), 3);
    f->SetY1(4); // below its bottom
    EXPECT_EQ(f->GetY1(), 1);
    // The field is 2.5 wide and 2 high by now. Moved to (5, 7) it ends at (7.5, 9), inside the 8
    // by 10 page; moved to x = 5.6 it would end at 8.1.
    EXPECT_TRUE(f->CanMoveTo(QPointF(5, 7)));
    EXPECT_FALSE(f->CanMoveTo(QPointF(5.6, 7)));
    auto line = std::make_unique<TDrawLine>();
    TDrawLine *l = line.get();
    page.Children().Add(std::move(line));
    EXPECT_TRUE(l->CanSetBounds(5, 6, 1, 2)); // a line may run any way
    EXPECT_FALSE(l->CanSetBounds(5, 9, 1, 2));
    // Handle n and handle n + 4 share a cursor, so the four values run through twice: handles 3
    // and 7 both give -9.
    const std::pair<int, int> cursors[] = {{0, -8}, {1, -7}, {2, -6}, {3, -9}, {4, -8}, {5, -7}, {6, -6}, {7, -9}};
    for (const auto &[handle, cursor] : cursors)
        EXPECT_EQ(THandleRect::GetHandleCursor(handle), cursor);
}

TEST(DrawTree, DistanceToALine)
{
    TDrawPage page;
    page.StoreX2(10);
    page.StoreY2(10);
    auto owned = std::make_unique<TDrawLine>();
    TDrawLine *line = owned.get();
    page.Children().Add(std::move(owned));
    line->StoreX1(1);
    line->StoreY1(1);
    line->StoreX2(3);
    line->StoreY2(3); // a diagonal from (1, 1) to (3, 3)
    EXPECT_NEAR(line->DistanceSquared(2, 2), 0, 1e-12);
    // Beside the segment this is the squared perpendicular distance: (1, 3) is the square root of
    // 2 away from the diagonal, which gives 2. Past an end the rule changes: (4, 4) is 1 outside
    // in x and 1 in y, and the larger one squared gives 1, not 2.
    EXPECT_NEAR(line->DistanceSquared(1, 3), 2, 1e-12);
    EXPECT_NEAR(line->DistanceSquared(4, 4), 1, 1e-12); // beyond the end: the larger outside distance
    line->StoreX2(1);                                   // vertical
    EXPECT_NEAR(line->DistanceSquared(1.5, 2), 0.25, 1e-12);
    line->StoreX1(3); // drawn leftwards: from (3, 1) to (1, 3)
    EXPECT_TRUE(line->ContainsPoint(2, 2));
    // The point (2.1, 2.1) is about 0.14 inch off the line, well past the 0.02 inch within which a
    // line counts as hit.
    EXPECT_FALSE(line->ContainsPoint(2.1, 2.1));
}

// Writing every item puts back the fields that a write writes.
TEST_F(FormItemsFixture, WritingTheTreeGivesTheSameRecords)
{
    addSampleForm();
    const QStringList written{QStringLiteral("ParentIndex"), QStringLiteral("ItemType"), QStringLiteral("ItemName"),
                              QStringLiteral("X1"),          QStringLiteral("X2"),       QStringLiteral("Y1"),
                              QStringLiteral("Y2"),          QStringLiteral("Color"),    QStringLiteral("PenStyle"),
                              QStringLiteral("PenWidth"),    QStringLiteral("Font"),     QStringLiteral("FontSize"),
                              QStringLiteral("Bold"),        QStringLiteral("Justify")};
    const auto snapshot = [&] {
        QStringList rows;
        for (items->first(); !items->eof(); items->next()) {
            QStringList row;
            for (const QString &f : written)
                row << items->fieldByName(f)->asString();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    };
    // Fill the fields the way a stored form has them.
    for (items->first(); !items->eof(); items->next()) {
        items->edit();
        // Colours differ from item to item (item 3 gets 3000), so a value written to the wrong
        // record shows up in the comparison.
        items->fieldByName(QStringLiteral("Color"))->setValue(items->fieldByName(QStringLiteral("ItemIndex"))->asInteger() * 1000);
        items->fieldByName(QStringLiteral("Bold"))->setValue(items->fieldByName(QStringLiteral("ItemType"))->asInteger() == 4);
        items->post();
    }
    const QStringList before = snapshot();
    std::unique_ptr<TDrawPage> root;
    // The tree has to be built between the filling and the blanking, because from then on it holds
    // the values that are to be written back.
    BuildDrawTree(root, items.get(), kForm);
    // Blank what the write of each kind of item writes.
    const QStringList base{QStringLiteral("ParentIndex"), QStringLiteral("ItemType"), QStringLiteral("ItemName"),
                           QStringLiteral("X1"),          QStringLiteral("X2"),       QStringLiteral("Y1"),
                           QStringLiteral("Y2"),          QStringLiteral("Color")};
    const QStringList line{QStringLiteral("PenStyle"), QStringLiteral("PenWidth"), QStringLiteral("PenWidthInInches")};
    const QStringList text{QStringLiteral("Font"), QStringLiteral("FontSize"), QStringLiteral("Bold"),
                           QStringLiteral("Justify")};
    for (items->first(); !items->eof(); items->next()) {
        // The type is read before the loop below, which clears ItemType along with the rest.
        // ItemIndex is not cleared, so the records keep their identity.
        const int type = items->fieldByName(QStringLiteral("ItemType"))->asInteger();
        items->edit();
        for (const QString &f : base + (type == 3 ? line : type >= 4 ? text : QStringList()))
            items->fieldByName(f)->clear();
        items->post();
    }
    // Writes a node before its children and goes down the whole tree. It is a std::function
    // because a lambda held in auto could not call itself by name.
    std::function<void(TDrawRect *)> writeAll = [&](TDrawRect *n) {
        if (auto *r = dynamic_cast<TDrawRoot *>(n))
            r->Write();
        for (const auto &c : n->Children())
            writeAll(c.get());
    };
    writeAll(root.get());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(FormItemsFixture, PrintsTheFormOnTheReport)
{
    addSampleForm();
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    TInterpreter2 interp;
    root->Interpreter = &interp;
    double left = 0;
    // Positions are measured from the page's edge. The letter is the justification, and the
    // closing backslash of the stored "Smith\" is not printed.
    EXPECT_EQ(printed(*root, &left), QStringLiteral("text L 1.600 \"Insured\"\n"
                                                    "text L 1.600 \"Smith\"\n"
                                                    "text C 3.050 \"$12.50\"\n"
                                                    "line 0.500 4.500 7.500 4.500"));
    EXPECT_DOUBLE_EQ(left, 0.5);
}

TEST_F(FormItemsFixture, PrintingEdgeCases)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    // Lower than one line: the static text prints no line, the dynamic one a line.
    add(with(item(3, 2, 4, 1, 1, 3, 1.05), {{QStringLiteral("Text"), QStringLiteral("low")}, {QStringLiteral("Justify"), 1}}));
    add(with(item(4, 2, 5, 1, 2, 3, 2.05),
             {{QStringLiteral("Prompt"), QStringLiteral("'low'")}, {QStringLiteral("Justify"), 1}}));
    // A line drawn leftwards prints from its X1 to its X2.
    add(item(5, 2, 3, 5, 5, 2, 6));
    // Two lines of room for a text of three lines.
    add(with(item(6, 2, 4, 1, 7, 1.4, 7.4),
             {{QStringLiteral("Text"), QStringLiteral("a\r\nb\r\nc")}, {QStringLiteral("Justify"), 1},
              {QStringLiteral("FontSize"), 10}}));
    // Centred and right-justified texts.
    add(with(item(7, 2, 4, 1, 8, 3, 8.5), {{QStringLiteral("Text"), QStringLiteral("mid")}, {QStringLiteral("Justify"), 0}}));
    add(with(item(8, 2, 4, 1, 9, 3, 9.5), {{QStringLiteral("Text"), QStringLiteral("end")}, {QStringLiteral("Justify"), 2}}));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    const QString out = printed(*root);
    // Item positions are relative to the margins, so 0.5 is added to each. The x of a text depends
    // on Justify: for a box from 1.5 to 3.5, 1 prints from the left edge at 1.5, 0 around the
    // middle at 2.5 and 2 up to the right edge at 3.5. Item 3 is missing, and so is the "c" of
    // item 6.
    EXPECT_EQ(out, QStringLiteral("text L 1.500 \"low\"\n"
                                  "line 5.500 5.500 2.500 6.500\n"
                                  "text L 1.500 \"a\"\n"
                                  "text L 1.500 \"b\"\n"
                                  "text C 2.500 \"mid\"\n"
                                  "text R 3.500 \"end\""));
}

TEST_F(FormItemsFixture, ALongTextWarnsOnlyForLaterFormVersions)
{
    add(item(1, 0, 0, 0, 0, 8.5, 11));
    add(item(2, 1, 1, 0.5, 0.5, 8, 10.5));
    // One answer of three lines, since the backslash that ends an answer comes after "three". The
    // box is 0.2 inch high and has room for one of them.
    add(with(item(3, 2, 5, 1, 1, 3, 1.2),
             {{QStringLiteral("ItemName"), QStringLiteral("Remarks")}, {QStringLiteral("Prompt"), QStringLiteral("GET('R')")},
              {QStringLiteral("Text"), QStringLiteral("one\r\ntwo\r\nthree\\")}}));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    for (int version : {0, 1, 2}) {
        rec->clear();
        // The version is a global that printing reads, so it is set back to 0 right after the run;
        // otherwise it would carry over into later tests.
        PrintFormVersion = version;
        printed(*root);
        PrintFormVersion = 0;
        if (version > 1)
            EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Field Data Too Long For: Remarks\nLines Available: 1\n"
                                                               "Lines of Data: 3\nTruncating Data For Printing.")});
        else
            EXPECT_TRUE(rec->texts().isEmpty()) << version;
    }
}

TEST_F(FormItemsFixture, OutlinesMarkTheEditableAnswerFields)
{
    addSampleForm();
    add(with(item(9, 3, 5, 0.1, 1.8, 3, 1.9), {{QStringLiteral("Prompt"), QStringLiteral("'fixed'")}}));
    std::unique_ptr<TDrawPage> root;
    BuildDrawTree(root, items.get(), kForm);
    OutlineSet none;
    // With no preview set there is no scale to turn inches into pixels, and the outline set stays
    // empty.
    SetDrawPreview(nullptr);
    root->DrawOutlines(none);
    EXPECT_TRUE(none.boxes.empty());

    QScrollArea area;
    orv::report::ReportPreview preview;
    preview.setScreenResolution(96);
    preview.setZoom(200);
    SetDrawPreview(&preview);
    OutlineSet out;
    root->DrawOutlines(out);
    // Only NAME: the invisible, the locked and the fixed texts have no box. At 200 % on a
    // 96 pixels-per-inch screen an inch is 192 pixels.
    ASSERT_EQ(out.boxes.size(), 1u);
    // At 192 pixels to the inch, 1.6 and 2.1 give 307.2 and 403.2, and 4.5 and 2.4 give 864 and
    // 460.8; each is rounded to the nearest pixel. A QRect made from two points includes both
    // corners.
    EXPECT_EQ(out.boxes[0], QRect(QPoint(307, 403), QPoint(864, 461)));
    EXPECT_EQ(InchesToPreviewPixels(1), 192);
    EXPECT_DOUBLE_EQ(PreviewPixelsToInches(96), 0.5);
    // The boxes follow the widget's own scale at every zoom.
    for (double zoom : {50.0, 75.0, 100.0, 133.0, 150.0, 200.0}) {
        preview.setZoom(zoom);
        EXPECT_EQ(QPointF(InchesToPreviewPixels(1.6), InchesToPreviewPixels(2.1)),
                  QPointF(std::nearbyint(preview.pageToWidget(QPointF(1.6, 2.1)).x()),
                          std::nearbyint(preview.pageToWidget(QPointF(1.6, 2.1)).y())));
    }
    // Showing a text toggles its outline; showing it hidden again restores the image.
    auto *label = root->FindItemByIndex(4);
    label->SetShowing(true);
    OutlineSet shown;
    root->DrawOutlines(shown);
    EXPECT_EQ(shown.toggled.size(), 1u);
    label->SetShowing(true);
    label->SetShowing(false);
    // A fresh set is used for each drawing so that the toggle collected in the previous one is not
    // counted again.
    OutlineSet back;
    root->DrawOutlines(back);
    EXPECT_TRUE(back.toggled.empty());
    // The preview is a local object, so the global pointer to it is cleared before the test ends.
    SetDrawPreview(nullptr);
}

TEST(DrawTree, HalvesRoundToEven)
{
    orv::report::ReportPreview preview;
    preview.setScreenResolution(100);
    preview.setZoom(100);
    SetDrawPreview(&preview);
    // Resolution 100 at 100 % makes 100 pixels to the inch, so the inputs land on halves: 2.5 goes
    // to 2, 3.5 to 4 and -2.5 to -2. Rounding halves upwards would give 3 for the first.
    EXPECT_EQ(InchesToPreviewPixels(0.025), 2);
    EXPECT_EQ(InchesToPreviewPixels(0.035), 4);
    EXPECT_EQ(InchesToPreviewPixels(-0.025), -2);
    SetDrawPreview(nullptr);
}
