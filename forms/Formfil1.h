#pragma once
// The answers of a claim's fill-in form outside the render engine: refilling them from
// the claim's data through a resolver, handing them to a report wizard page or the form
// view's field list, and writing back what a wizard page holds with the answers' override
// bits.
//
// Each dynamic text item (ItemType 5) keeps its answers in Text, each answer followed by
// "\" CR LF; its Prompt expression names them through GET and GETMONEY. Bit i of Integer3
// marks answer i as overridden by the user, bit i of Integer1 as supplied from the claim
// the last time it was asked for; so at most 32 answers of an item are told apart, and
// answer i past the 32nd shares bit i mod 32 with the answer 32 places before it.
//
// A failing table operation has shown its message and ends the call with the silent
// abort; items already written stay written.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orv::db {
class Table;
}

namespace orv::forms {

// The font of the items of one fill.
struct TFormFont {
    QString Name;
    int Size = 0;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false;
    bool operator==(const TFormFont &) const = default;
};

// The resolver of FillFormWithClaimData, asked once per answer: the answer's name, the
// form's Description and the answer's number; it sets the value text, or the separate
// (multi-line) value text that then replaces it, and `handled` when it supplied the
// answer; the item's numbers, flags, reals and font are its to change.
using TFormFieldResolver = std::function<void(
    const QString &name, const QString &description, int answer, QString &value, std::optional<QString> &separateValue,
    bool &handled, qint32 &integer1, qint32 &integer2, qint32 &integer3, bool &logical1, bool &logical2,
    bool &logical3, double &real1, double &real2, double &real3, TFormFont &font)>;

// The read callback of LoadFormFieldsToWizard: the answer's name, its stored text (empty
// for an empty answer), the form's Description, the item's ItemIndex, the answer's number,
// the item's Required, the answer's Integer1 bit, whether the stored answer is empty, its
// override bit, and the item's Logical2, which the callback may change.
using TFormFieldReader = std::function<void(const QString &name, const QString &stored, const QString &description,
                                            int itemIndex, int answer, bool required, bool fromClaim, bool empty,
                                            bool overridden, bool &logical2)>;

// The write callback of SaveWizardFieldsToForm: the answer's name; the callback sets
// `result` when it knows the name, and may change `overridden` (on entry the current bit,
// also passed as `currentBit`).
using TFormFieldWriter =
    std::function<void(const QString &name, std::optional<QString> &result, bool &overridden, bool currentBit)>;

// The mask of answer `answer` (from 0) in Integer1 and Integer3: bit answer mod 32; none
// for a negative number.
quint32 AnswerBitMask(int answer);

// Opens `table` (FORM.DB or FORMITEM.DB) in `claimFolder` afresh, kept to the rows of
// form `formId` by a range. A failing close or open has shown its message and aborts.
void OpenFormRows(orv::db::Table *table, const QString &claimFolder, int formId);

// Recomputes the answers of every dynamic text of form `formId` in `claimFolder`. With
// `keepOverrides` the overridden answers stay as stored; without, every override bit of
// the form is dropped and every answer recomputed.
void FillFormWithClaimData(const QString &claimFolder, int formId, bool keepOverrides,
                           const TFormFieldResolver &resolver);
// Hands every answer of the form to `reader`. Leaves the form's item table open.
void LoadFormFieldsToWizard(const QString &claimFolder, int formId, const TFormFieldReader &reader);
// Asks `writer` for every answer of the form and writes the answers and override bits; a
// locked form (LockForm) is left as it is, without asking.
void SaveWizardFieldsToForm(const QString &claimFolder, int formId, const TFormFieldWriter &writer);

// The fill's tables. Never shown; one instance at a time serves nested and repeated calls
// (FillInFormForm), made by the outermost call that finds none and freed when it ends,
// unless a caller made it and keeps it.
class TFillInFormForm {
public:
    TFillInFormForm();
    ~TFillInFormForm();
    TFillInFormForm(const TFillInFormForm &) = delete;
    TFillInFormForm &operator=(const TFillInFormForm &) = delete;

    std::unique_ptr<orv::db::Table> FormTable;     // FORM.DB
    std::unique_ptr<orv::db::Table> FormItemTable; // FORMITEM.DB
};

// The current instance; null when none exists.
TFillInFormForm *FillInFormForm();

} // namespace orv::forms
