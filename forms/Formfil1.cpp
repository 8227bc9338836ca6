/*
 * Walks the dynamic text items of one form and exchanges their answers with a callback: a resolver
 * that recomputes them, a reader that looks at them or a writer that replaces them. The three
 * exchanges share one path: InstanceUse claims the tables, openForm reads the form's row and
 * ranges the item table, visitDynamicTexts runs a step per item and closeItems ends the range. The
 * two that write rebuild an item's Text answer by answer and post the row when something differs.
 * Callbacks run while the item table stands on their row, so they must not start another exchange;
 * g_running refuses it.
 */
#include "forms/Formfil1.h"

#include "forms/ClaimFormFields.h"
#include "forms/Interp2.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QStringList>

namespace orv::forms {

using orv::db::DataSetState;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
constexpr int kDynamicText = 5;
// Posts of one fill share a transaction this many rows at a time.
constexpr int kBatchRows = 64;
const QString kSeparator = QStringLiteral("\\\r\n");

TFillInFormForm *g_instance = nullptr;
// True from the end of InstanceUse's constructor to its destructor.
bool g_running = false;

// The instance for one call: the existing one, or one made for the call and freed at its
// end. A call made while another runs on the instance (from inside a callback) would move
// the tables under it, so it is refused.
class InstanceUse {
public:
    // The refusal comes before the flag is set. A constructor that throws gets no destructor call,
    // so a refused inner call leaves the outer call's flag standing.
    InstanceUse()
    {
        if (g_running)
            throw orv::Exception(QStringLiteral("The form's answers are already being exchanged"));
        // The new object enters itself in g_instance from its own constructor, which is where
        // form() finds it.
        if (!g_instance)
            m_owned = std::make_unique<TFillInFormForm>();
        g_running = true;
    }
    // The flag falls before m_owned is destroyed; an instance made for this call then clears
    // g_instance in its destructor.
    ~InstanceUse() { g_running = false; }
    InstanceUse(const InstanceUse &) = delete;
    InstanceUse &operator=(const InstanceUse &) = delete;
    TFillInFormForm &form() const { return *g_instance; }

private:
    std::unique_ptr<TFillInFormForm> m_owned;
};

bool bit(qint32 bits, int i) { return (quint32(bits) & AnswerBitMask(i)) != 0; }

// Works on unsigned values so that bit 31 is handled like the others. With bits 5, switching bit 1
// on gives 7 and switching bit 2 off gives 1.
qint32 withBit(qint32 bits, int i, bool on)
{
    const quint32 mask = AnswerBitMask(i);
    return qint32(on ? quint32(bits) | mask : quint32(bits) & ~mask);
}

// Opening steps 1 and 2: the form's Description (and whether the form is locked), and the
// item table on the form's rows.
QString openForm(TFillInFormForm &form, const QString &claimFolder, int formId, bool *locked = nullptr)
{
    Table *forms = form.FormTable.get();
    // Closed first, because the table may still be open on the claim folder of an earlier call.
    AbortIfFailed(SafeClose(forms, kMsgId));
    forms->setDatabaseName(claimFolder);
    AbortIfFailed(SafeOpen(forms, kMsgId));
    // A form id without a row is no error here: the description stays empty and the form counts as
    // unlocked.
    const bool found = forms->findKey({formId});
    const QString description = found ? forms->fieldByName(QStringLiteral("Description"))->asString() : QString();
    if (locked)
        *locked = found && forms->fieldByName(QStringLiteral("LockForm"))->asBoolean();
    AbortIfFailed(SafeClose(forms, kMsgId));

    Table *items = form.FormItemTable.get();
    OpenFormRows(items, claimFolder, formId);
    // visitDynamicTexts starts from wherever the cursor stands, so the range has to be entered at
    // its first row here.
    items->first();
    return description;
}

// Step 3: the item step at every dynamic text, in key order.
template<typename Step>
void visitDynamicTexts(Table *items, Step step)
{
    // The field is looked up once and read again after each move, when it gives the value of the
    // new current row. The step must therefore leave the cursor on the row it was called for.
    const orv::db::Field *type = items->fieldByName(QStringLiteral("ItemType"));
    for (; !items->eof(); items->next())
        if (type->asInteger() == kDynamicText)
            step();
}

// With `close` false the table stays open but without its range; the next openForm closes and
// reopens it.
void closeItems(TFillInFormForm &form, bool close)
{
    form.FormItemTable->cancelRange();
    if (close)
        AbortIfFailed(SafeClose(form.FormItemTable.get(), kMsgId));
}

// The item's answers as the expression names them.
struct Answers {
    QStringList names;
    QString text;

    // The names come from Prompt and fix how many answers the item has. The values listed beside
    // them are dropped, because stored() fetches a single answer from the text by number.
    explicit Answers(const Table *items)
    {
        text = items->fieldByName(QStringLiteral("Text"))->asString();
        QStringList stored;
        TInterpreter2().ListPromptAnswers(items->fieldByName(QStringLiteral("Prompt"))->asString(), text, names,
                                          stored);
    }
    // The result is the answer's length, which callers test against 0 to recognise an empty
    // answer.
    int stored(int i, QString &value) const { return TInterpreter2::GetAnswer(value, i, text); }
};

// The values of one item row that a fill reads and may write.
struct ItemValues {
    qint32 integer1 = 0, integer2 = 0, integer3 = 0;
    bool logical1 = false, logical2 = false, logical3 = false;
    double real1 = 0, real2 = 0, real3 = 0;

    static constexpr const char *kIntegers[] = {"Integer1", "Integer2", "Integer3"};
    static constexpr const char *kLogicals[] = {"Logical1", "Logical2", "Logical3"};
    static constexpr const char *kReals[] = {"Real1", "Real2", "Real3"};

    // The pointer arrays run parallel to the name arrays, so index k must mean the same field in
    // both, and the same again in write().
    void read(const Table *items)
    {
        qint32 *ints[] = {&integer1, &integer2, &integer3};
        bool *flags[] = {&logical1, &logical2, &logical3};
        double *reals[] = {&real1, &real2, &real3};
        for (int k = 0; k < 3; ++k) {
            *ints[k] = items->fieldByName(QLatin1String(kIntegers[k]))->asInteger();
            *flags[k] = items->fieldByName(QLatin1String(kLogicals[k]))->asBoolean();
            *reals[k] = items->fieldByName(QLatin1String(kReals[k]))->asFloat();
        }
    }
    void write(Table *items) const
    {
        const qint32 ints[] = {integer1, integer2, integer3};
        const bool flags[] = {logical1, logical2, logical3};
        const double reals[] = {real1, real2, real3};
        for (int k = 0; k < 3; ++k) {
            items->fieldByName(QLatin1String(kIntegers[k]))->setValue(ints[k]);
            items->fieldByName(QLatin1String(kLogicals[k]))->setValue(flags[k]);
            items->fieldByName(QLatin1String(kReals[k]))->setValue(reals[k]);
        }
    }
    // Compares all nine values exactly; a fill uses it to see whether the resolver changed a
    // number although the text came out the same.
    bool operator==(const ItemValues &) const = default;
};

// Order matters: name, size, then the four styles, which readFont and writeFont reach as k + 2.
constexpr const char *kFontFields[] = {"Font", "FontSize", "Bold", "Italic", "Underline", "Strikeout"};

void readFont(const Table *items, TFormFont &font)
{
    font.Name = items->fieldByName(QLatin1String(kFontFields[0]))->asString();
    font.Size = items->fieldByName(QLatin1String(kFontFields[1]))->asInteger();
    bool *styles[] = {&font.Bold, &font.Italic, &font.Underline, &font.Strikeout};
    for (int k = 0; k < 4; ++k)
        *styles[k] = items->fieldByName(QLatin1String(kFontFields[k + 2]))->asBoolean();
}

void writeFont(Table *items, const TFormFont &font)
{
    items->fieldByName(QLatin1String(kFontFields[0]))->setValue(font.Name);
    items->fieldByName(QLatin1String(kFontFields[1]))->setValue(font.Size);
    const bool styles[] = {font.Bold, font.Italic, font.Underline, font.Strikeout};
    for (int k = 0; k < 4; ++k)
        items->fieldByName(QLatin1String(kFontFields[k + 2]))->setValue(styles[k]);
}

} // namespace

// The tables get no database name yet; openForm supplies the claim folder per call. The first
// instance becomes the shared one, and a further one leaves it in place.
TFillInFormForm::TFillInFormForm()
    : FormTable(std::make_unique<Table>(QString(), QStringLiteral("FORM.DB"))),
      FormItemTable(std::make_unique<Table>(QString(), QStringLiteral("FORMITEM.DB")))
{
    if (!g_instance)
        g_instance = this;
}

TFillInFormForm::~TFillInFormForm()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TFillInFormForm *FillInFormForm() { return g_instance; }

// Answer 3 gives 8, answer 33 gives 2 as answer 1 does, and -1 gives 0, so testing or setting a
// negative answer has no effect.
quint32 AnswerBitMask(int answer) { return answer < 0 ? 0u : 1u << (answer % 32); }

void OpenFormRows(Table *table, const QString &claimFolder, int formId)
{
    AbortIfFailed(SafeClose(table, kMsgId));
    table->setDatabaseName(claimFolder);
    AbortIfFailed(SafeOpen(table, kMsgId));
    table->setRange({formId}, {formId});
}

// Example: an item stores A and B, bit 0 is set, and the resolver supplies C and D. With
// keepOverrides the new text holds A and D; without it, C and D, and Integer3 is 0.
void FillFormWithClaimData(const QString &claimFolder, int formId, bool keepOverrides,
                           const TFormFieldResolver &resolver)
{
    InstanceUse use;
    TFillInFormForm &form = use.form();
    // What the claim's resolver reads once for the whole fill.
    TClaimFormDataScope claimData;
    const QString description = openForm(form, claimFolder, formId);
    Table *items = form.FormItemTable.get();
    {
        // The enclosing block ends the batch before closeItems closes the table it works on.
        orv::db::BulkWrite batch(*items, kBatchRows);
        // Not reset between answers: the resolver sets them itself.
        QString value;
        bool handled = false;
        TFormFont font;
        visitDynamicTexts(items, [&] {
            ItemValues stored;
            stored.read(items);
            // Posted on its own, so the bits are dropped even when no answer of the item is
            // supplied and the step returns early below.
            if (!keepOverrides && stored.integer3 != 0) {
                AbortIfFailed(SafeEdit(items, kMsgId));
                items->fieldByName(QStringLiteral("Integer3"))->setValue(0);
                AbortIfFailed(SafePost(items, kMsgId));
                batch.rowDone();
                stored.integer3 = 0;
            }
            // The resolver works on this copy. `stored` stays untouched as the measure for changes
            // and as the source of the override bits.
            ItemValues item = stored;
            readFont(items, font);
            const TFormFont storedFont = font;
            const Answers answers(items);
            QString newText;
            bool changed = false;
            bool supplied = false;
            for (int i = 0; i < answers.names.size(); ++i) {
                QString old;
                answers.stored(i, old);
                std::optional<QString> separate;
                // Overridden answers are asked for too: their text is kept, but the changes made
                // to the item's numbers and font stay in `item` and `font`.
                resolver(answers.names.at(i), description, i, value, separate, handled, item.integer1,
                         item.integer2, item.integer3, item.logical1, item.logical2, item.logical3, item.real1,
                         item.real2, item.real3, font);
                // Tests the stored bits, not item.integer3, which the resolver may have altered by
                // now.
                if (keepOverrides && bit(stored.integer3, i)) {
                    newText += old;
                } else if (handled) {
                    newText += separate ? *separate : value;
                    changed = true;
                    supplied = true;
                } else {
                    newText += old;
                }
                newText += kSeparator;
                // Marks the item as changed even when nothing was supplied, so that a new font can
                // still be saved, and discards bits the resolver may have set.
                if (!keepOverrides) {
                    changed = true;
                    item.integer3 = 0;
                }
            }
            // Reached with keepOverrides when each answer was overridden or not supplied; a
            // changed font is then not saved either.
            if (!changed)
                return;
            // The new answers and the resolver's numbers go in whenever any answer of the
            // item was supplied, not only when its last one was.
            const bool writeAnswers = supplied && (newText != answers.text || !(item == stored));
            const bool fontChanged = font != storedFont;
            if (!writeAnswers && !fontChanged)
                return;
            AbortIfFailed(SafeEdit(items, kMsgId));
            if (writeAnswers) {
                items->fieldByName(QStringLiteral("Text"))->setValue(newText);
                item.write(items);
            }
            writeFont(items, font);
            AbortIfFailed(SafePost(items, kMsgId));
            // Counts posts, not items: one whose overrides were dropped and whose text also
            // changed counts twice.
            batch.rowDone();
        });
    }
    closeItems(form, true);
}

void LoadFormFieldsToWizard(const QString &claimFolder, int formId, const TFormFieldReader &reader)
{
    InstanceUse use;
    TFillInFormForm &form = use.form();
    const QString description = openForm(form, claimFolder, formId);
    Table *items = form.FormItemTable.get();
    visitDynamicTexts(items, [&] {
        const Answers answers(items);
        const int itemIndex = items->fieldByName(QStringLiteral("ItemIndex"))->asInteger();
        const bool required = items->fieldByName(QStringLiteral("Required"))->asBoolean();
        const qint32 integer1 = items->fieldByName(QStringLiteral("Integer1"))->asInteger();
        const qint32 integer3 = items->fieldByName(QStringLiteral("Integer3"))->asInteger();
        for (int i = 0; i < answers.names.size(); ++i) {
            QString stored;
            const int length = answers.stored(i, stored);
            // Read afresh per answer, so a change the reader made at one answer of the item is
            // what it sees at the next.
            const bool logical2 = items->fieldByName(QStringLiteral("Logical2"))->asBoolean();
            bool flag = logical2;
            reader(answers.names.at(i), stored, description, itemIndex, i, required, bit(integer1, i), length == 0,
                   bit(integer3, i), flag);
            if (flag != logical2) {
                items->edit();
                items->fieldByName(QStringLiteral("Logical2"))->setValue(flag);
                items->post();
            }
        }
    });
    closeItems(form, false);
}

void SaveWizardFieldsToForm(const QString &claimFolder, int formId, const TFormFieldWriter &writer)
{
    InstanceUse use;
    TFillInFormForm &form = use.form();
    bool locked = false;
    // The lock flag is read along with the description, before any item is visited.
    openForm(form, claimFolder, formId, &locked);
    // A locked form's answers are read-only everywhere: nothing of it is rewritten.
    if (locked) {
        closeItems(form, true);
        return;
    }
    Table *items = form.FormItemTable.get();
    // The answers a page changed go in together, as those of a fill do.
    orv::db::BulkWrite batch(*items, kBatchRows);
    visitDynamicTexts(items, [&] {
        const Answers answers(items);
        const qint32 integer3 = items->fieldByName(QStringLiteral("Integer3"))->asInteger();
        // Starts from the stored bits, so bits beyond the item's last answer survive the rewrite.
        qint32 newBits = integer3;
        QString newText;
        bool answered = false;
        for (int i = 0; i < answers.names.size(); ++i) {
            QString stored;
            const int length = answers.stored(i, stored);
            const bool current = bit(integer3, i);
            bool overridden = current;
            std::optional<QString> result;
            writer(answers.names.at(i), result, overridden, current);
            // An empty but present result clears the answer; without a result the stored text is
            // carried over unchanged.
            if (result) {
                newText += *result;
                answered = true;
            } else if (length > 0) {
                newText += stored;
            }
            newText += kSeparator;
            if (overridden != current)
                newBits = withBit(newBits, i, overridden);
        }
        // Without a single result from the writer the text is left alone, even if joining the
        // pieces again gave a different string; changed bits are still saved.
        const bool writeText = answered && newText != answers.text;
        if (newBits == integer3 && !writeText)
            return;
        AbortIfFailed(SafeEdit(items, kMsgId));
        items->fieldByName(QStringLiteral("Integer3"))->setValue(newBits);
        if (writeText)
            items->fieldByName(QStringLiteral("Text"))->setValue(newText);
        AbortIfFailed(SafePost(items, kMsgId));
        batch.rowDone();
    });
    // Committed explicitly, since `batch` lives to the end of the function and the table is closed
    // before that.
    batch.commit();
    closeItems(form, true);
}

} // namespace orv::forms
