#include "wizards/Finalw2.h"

#include "claims/ClaimScreenSupport.h"
#include "claims/PartySlots.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "platform/db/Table.h"
#include "wizards/BoxGroupRules.h"
#include "wizards/SetupParties.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using K = TAnswerKind;

constexpr int kMsgId = 999;
const char *const kMortgageesName = "MORTAGAGEE(S)";

// The date and amount edits and the two radio groups of each prior loss.
const struct {
    const char *date, *amount, *repairs, *insured;
} kLosses[] = {
    {"Edit4", "Edit13", "RadioGroup1", "RadioGroup2"},
    {"Edit1", "Edit11", "RadioGroup3", "RadioGroup4"},
    {"Edit2", "Edit12", "RadioGroup5", "RadioGroup6"},
};

const QStringList kDurations = {"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11", "CheckBox12"};

// "MORTAGAGEE(S)" is written from the page's phone-book reading and never read.
class MortgageesAnswerRule : public TPageRule {
public:
    bool Read(TReportWizardPage &, const QString &name, const QString &) const override
    {
        return name == QLatin1String(kMortgageesName);
    }
    bool Write(const TReportWizardPage &page, const QString &name, std::optional<QString> &result,
               bool &) const override
    {
        if (name != QLatin1String(kMortgageesName))
            return false;
        if (const auto *wiz2 = qobject_cast<const TFinal_Wiz2 *>(&page))
            result = wiz2->MortgageesAnswer();
        return true;
    }
};

TAnswerControl radioGroup(const char *objectName, QStringList names, QStringList items, const char *label,
                          const QString &group)
{
    TAnswerControl control = AnswerControl(QLatin1String(objectName), K::YesNo, std::move(names),
                                           QLatin1String(label), group);
    control.items = std::move(items);
    control.columns = control.items.size() > 3 ? 2 : 3;
    return control;
}

TReportPageTable page2()
{
    TReportPageTable pageTable = MakePageTable("TFinal_Wiz2", "Final Report - (2 of 4)", "NFIP Wizard 2", "Edit4", 2);
    pageTable.columns = 2;
    int n = 0;
    for (const auto &loss : kLosses) {
        ++n;
        const QString group = QStringLiteral("Prior Loss #%1 (date / amount)").arg(n);
        const auto name = [n](const char *pattern) { return QString::fromLatin1(pattern).arg(n); };
        pageTable.controls.insert(
            pageTable.controls.end(),
            {
                AnswerControl(QLatin1String(loss.date), K::Edit, {name("LOSS %1 DATE")}, QStringLiteral("Date"),
                              group),
                AnswerControl(QLatin1String(loss.amount), K::Money, {name("LOSS %1 AMOUNT")}, QStringLiteral("$$"),
                              group),
                radioGroup(loss.repairs, {name("LOSS %1 REPAIRS COMPLETED YES X"), name("LOSS %1 REPAIRS COMPLETED NO X")},
                           {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("BLANK")}, "Repairs Completed?",
                           group),
                // The no-claim answer has two blanks before its "X".
                radioGroup(loss.insured,
                           {name("LOSS %1 INSURED YES X"), name("LOSS %1 INSURED NO X"),
                            name("LOSS %1 INSURED/ NO CLAIM  X")},
                           {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("No claim made"),
                            QStringLiteral("BLANK")},
                           "Insured ?", group),
            });
        // A loss without an amount answers none of its questions.
        pageTable.rules.push_back(std::make_shared<TBlankWithoutTextRule>(
            QLatin1String(loss.amount), QStringList{QLatin1String(loss.repairs), QLatin1String(loss.insured)}));
    }
    const char *other = "Loss Payee(s) and Other Insurance";
    const char *flood = "Covers Flood ?";
    const char *duration = "Duration building will not be habitable:";
    // The other insurance's coverages are plain text, not money.
    pageTable.controls.insert(
        pageTable.controls.end(),
        {
            AnswerControl("Edit5", K::Edit, {"LOSS PAYEE(S)"}, "Loss Payee(s):", other, true),
            AnswerControl("Edit6", K::Edit, {"OTHER INSURANCE COMPANY"}, "Other Ins. Company:", other),
            AnswerControl("Edit7", K::Edit, {"OTHER INSURANCE TYPE"}, "Type:", other),
            AnswerControl("Edit8", K::Edit, {"OTHER INSURANCE POLICY NUMBER"}, "Policy Number:", other),
            AnswerControl("Edit9", K::Edit, {"OTHER INS. BLDG. COVERAGE"}, "Building Coverage:", other),
            AnswerControl("Edit10", K::Edit, {"OTHER INS. CTS. COVERAGE"}, "Contents Coverage:", other),
            AnswerControl("CheckBox25", K::Check, {"OTHER INS. COVERS FLOOD YES X"}, "Yes", flood),
            AnswerControl("CheckBox33", K::Check, {"OTHER INS. COVERS FLOOD NO X"}, "No", flood),
            AnswerControl("CheckBox8", K::Check, {"DURATION 1 X"}, "[1] 0-2 days", duration),
            AnswerControl("CheckBox9", K::Check, {"DURATION 2 X"}, "[2] 3-7 days", duration),
            AnswerControl("CheckBox10", K::Check, {"DURATION 3 X"}, "[3] 2-4 weeks", duration),
            AnswerControl("CheckBox11", K::Check, {"DURATION 4 X"}, "[4] 1-2 months", duration),
            AnswerControl("CheckBox12", K::Check, {"DURATION 5 X"}, "[5] > 2 months", duration),
        });
    pageTable.rules.insert(
        pageTable.rules.end(),
        {
            std::make_shared<TBoxGroupRule>(QStringList{"CheckBox25", "CheckBox33"}, TBoxGroupKind::ClearOthers),
            // Without a policy number the other insurance answers neither way.
            std::make_shared<TBlankWithoutTextRule>(QStringLiteral("Edit8"), QStringList{"CheckBox25", "CheckBox33"}),
            std::make_shared<TBoxGroupRule>(kDurations, TBoxGroupKind::ClearOthers, true),
            std::make_shared<MortgageesAnswerRule>(),
        });
    return pageTable;
}

} // namespace

const TReportPageTable &FinalPage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}

TFinal_Wiz2::TFinal_Wiz2(QWidget *owner, bool live) : TReportWizardPage(owner, FinalPage2Table(), live)
{
    m_slots = {std::make_unique<TPartySlotTables>(-7), std::make_unique<TPartySlotTables>(-8)};

    // The mortgagee fields, above the loss payees.
    auto *box = new QGroupBox(QStringLiteral("Mortgagee:"), this);
    box->setObjectName(QStringLiteral("MortgageePanel"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setColumnStretch(1, 1);
    for (int slot : {-7, -8}) {
        auto *combo = new QComboBox(box);
        combo->setObjectName(slot == -7 ? QStringLiteral("CB_Mort1") : QStringLiteral("CB_Mort2"));
        combo->setProperty("Tag", slot);
        auto *label = new QLabel(slot == -7 ? QStringLiteral("1:") : QStringLiteral("2:"), box);
        label->setBuddy(combo);
        const int row = -slot - 7;
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        auto *lookup = new TPartyLookup(combo, Mortgagee(slot));
        m_lookups[size_t(row)] = lookup;
        // A change of the field is posted into the claim row at once.
        connect(lookup, &TPartyLookup::Left, this, [] { RunGuarded([] { AbortIfFailed(SafePost(FolderTable, kMsgId)); }); });
        (slot == -7 ? CB_Mort1 : CB_Mort2) = combo;
    }
    if (QWidget *payees = Control(QStringLiteral("Edit5")))
        if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
            page->insertWidget(page->indexOf(payees->parentWidget()), box);

    for (const auto &loss : kLosses)
        for (const char *edit : {loss.date, loss.amount})
            if (auto *e = qobject_cast<QLineEdit *>(Control(QLatin1String(edit))))
                connect(e, &QLineEdit::textChanged, this, [this] {
                    // Loading applies the rule once, when every answer is in.
                    if (!Loading)
                        Edit4Change();
                });
    Edit4Change();
    ClaimFolder = GetClaimDir();
    openMortgagees();
}

TFinal_Wiz2::~TFinal_Wiz2()
{
    // A field still holding the focus has not been left: leaving the page by its button
    // bar or by closing the window moves no focus. Its rule runs now, before the
    // write-back, or what was picked or typed into it would be lost.
    if (QWidget *focus = QApplication::focusWidget())
        for (TPartyLookup *lookup : m_lookups)
            if (lookup && (focus == lookup->Combo() || lookup->Combo()->isAncestorOf(focus)))
                RunGuarded([lookup] { lookup->Exit(); });
    // The fields' rule must not run on the tables once they are gone, as the page's
    // controls lose their focus while they are destroyed.
    for (TPartyLookup *&lookup : m_lookups) {
        delete lookup;
        lookup = nullptr;
    }
    try {
        WriteBackMortgagees(Mortgagee(-7), Mortgagee(-8));
        if (Live)
            m_mortgagees = mortgageesFromPhoneBook();
    } catch (const orv::Exception &e) {
        // A failed table step has shown its message; the answers are not saved.
        if (!e.isSilent())
            orv::Messages().showException(e.message());
        DiscardAnswers();
        return;
    }
    SaveAnswers();
}

void TFinal_Wiz2::Edit4Change()
{
    for (const auto &loss : kLosses) {
        const auto *amount = qobject_cast<QLineEdit *>(Control(QLatin1String(loss.amount)));
        const bool held = amount && !amount->text().isEmpty();
        for (const char *name : {loss.repairs, loss.insured}) {
            auto *group = qobject_cast<TRadioGroup *>(Control(QLatin1String(name)));
            if (!group)
                continue;
            group->setEnabled(held);
            if (!held)
                group->SetItemIndex(-1);
            else if (group->ItemIndex() < 0)
                group->SetItemIndex(int(group->Buttons.size()) - 1); // "BLANK"
        }
    }
}

void TFinal_Wiz2::openMortgagees()
{
    // A phone book without a row for a slot gets one marked with the slot's MTIndex and
    // the Mortgagee flag, so that what is written into it is found again. The page made
    // only for its button writes the rows back and lists no contacts.
    // A slot whose tables did not open (the failed step has shown its message) could keep
    // nothing typed into it: its field stays disabled, and so do the slots after it, which
    // are not tried.
    bool opened = true;
    for (int slot : {-7, -8}) {
        if (opened) {
            opened = false;
            RunGuarded([&] {
                if (Live)
                    Mortgagee(slot).Open(ClaimFolder);
                else
                    OpenPartySlotRow(*Mortgagee(slot).Book, ClaimFolder, slot);
                MortgageeLookup(slot)->Load();
                opened = true;
            });
        }
        MortgageeLookup(slot)->Combo()->setEnabled(opened);
    }
}

QString TFinal_Wiz2::mortgageesFromPhoneBook() const
{
    orv::db::Table book(ClaimFolder, QStringLiteral("LocalPB.db"));
    SafeCloseScope closer(&book);
    AbortIfFailed(SafeOpen(&book, kMsgId));
    QStringList companies;
    for (int slot : {-7, -8}) {
        book.setFilter(PartySlotBookFilter(slot));
        book.setFiltered(true);
        book.first();
        const QString company = book.isEmpty() ? QString() : book.fieldByName(QStringLiteral("Company"))->asString();
        if (!company.isEmpty())
            companies << company;
    }
    return companies.join(QStringLiteral(" & "));
}
