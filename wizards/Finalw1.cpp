/*
 * Describes the page as data and leaves the rest to the base class. page1() pairs the name of each
 * edit or box with the answer it stands for and adds the rules that tie boxes together;
 * FinalPage1Table() keeps the one finished table, and the constructor passes it to
 * TReportWizardPage. The footnote alone is made by hand, after the base constructor has set up the
 * layout.
 */
#include "wizards/Finalw1.h"

#include "wizards/BoxGroupRules.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using K = TAnswerKind;

TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TFinal_Wiz1", "Final Report - (1 of 4)", "NFIP Wizard 1", "Edit1", 1);
    pageTable.columns = 4;
    const char *risk = "Risk";
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"RISK CONSTRUCTION DATE"}, "Date Risk was originally constructed:", risk),
        AnswerControl("Edit2", K::Edit, {"INSURED AT PREMISES SINCE"}, "Insured at premises since:", risk),
    };
    // Each alteration row: its edits and boxes, and the spelling of its answers. Row 3's
    // Recondition box answers to a name without a blank after the stop.
    const struct {
        // The loop below picks edits and boxes by position: date, description, market value and
        // cost, then repair, recondition, improvement, yes and no. An entry out of place would tie
        // a control to another question's answer.
        const char *edits[4];
        const char *boxes[5];
        // Spelled out in full because the numbered pattern would give "ALT. 3 RECONSTRUCTION X"
        // for row 3, which does not match "ALT.3 RECONSTRUCTION X".
        const char *reconstruction;
    } rows[] = {
        {{"Edit3", "Edit4", "Edit5", "Edit6"},
         {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"},
         "ALT. 1 RECONSTRUCTION X"},
        {{"Edit7", "Edit8", "Edit9", "Edit10"},
         {"CheckBox6", "CheckBox7", "CheckBox8", "CheckBox9", "CheckBox10"},
         "ALT. 2 RECONSTRUCTION X"},
        {{"Edit11", "Edit12", "Edit13", "Edit14"},
         {"CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15"},
         "ALT.3 RECONSTRUCTION X"},
    };
    int n = 0;
    for (const auto &row : rows) {
        ++n;
        const QString alteration = QStringLiteral("Alteration %1").arg(n);
        const QString type = alteration + QStringLiteral(" - Type of Alteration");
        // The asterisk points to the footnote that the constructor puts on the page.
        const QString substantial = alteration + QStringLiteral(" - *Substantial Improvement?");
        // Puts the row number into an answer name: in the second row "ALT. %1 REPAIR X" becomes
        // "ALT. 2 REPAIR X".
        const auto name = [n](const char *pattern) { return QString::fromLatin1(pattern).arg(n); };
        pageTable.controls.insert(
            pageTable.controls.end(),
            {
                AnswerControl(QLatin1String(row.edits[0]), K::Edit, {name("DATE OF ALTERATION %1")},
                              QStringLiteral("Date"), alteration),
                AnswerControl(QLatin1String(row.edits[1]), K::Edit, {name("DESC. OF ALTERATION %1")},
                              QStringLiteral("Brief Description of Alteration"), alteration),
                AnswerControl(QLatin1String(row.edits[2]), K::Money, {name("ALT. %1 MARKET VALUE")},
                              QStringLiteral("Market Value"), alteration),
                AnswerControl(QLatin1String(row.edits[3]), K::Money, {name("COST OF ALTERATION %1")},
                              QStringLiteral("Cost of Alteration"), alteration),
                AnswerControl(QLatin1String(row.boxes[0]), K::Check, {name("ALT. %1 REPAIR X")},
                              QStringLiteral("Repair"), type),
                AnswerControl(QLatin1String(row.boxes[1]), K::Check, {QLatin1String(row.reconstruction)},
                              QStringLiteral("Recondition"), type),
                AnswerControl(QLatin1String(row.boxes[2]), K::Check, {name("ALT. %1 IMPROVEMENT X")},
                              QStringLiteral("Improvement"), type),
                AnswerControl(QLatin1String(row.boxes[3]), K::Check, {name("ALT. %1 SUBSTANTIAL IMPROVEMENT YES X")},
                              QStringLiteral("Yes"), substantial),
                AnswerControl(QLatin1String(row.boxes[4]), K::Check, {name("ALT. %1 SUBSTANTIAL IMPROVEMENT NO X")},
                              QStringLiteral("No"), substantial),
            });
        // The type boxes and the Yes/No boxes get separate rules, so ticking Yes clears No but
        // leaves the chosen type alone. Joined in one group, they could not both hold an answer.
        pageTable.rules.push_back(std::make_shared<TBoxGroupRule>(
            QStringList{QLatin1String(row.boxes[0]), QLatin1String(row.boxes[1]), QLatin1String(row.boxes[2])},
            TBoxGroupKind::ClearOthers));
        pageTable.rules.push_back(std::make_shared<TBoxGroupRule>(
            QStringList{QLatin1String(row.boxes[3]), QLatin1String(row.boxes[4])}, TBoxGroupKind::ClearOthers));
    }
    return pageTable;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference given to the base
// class stays valid however many pages are made and freed.
const TReportPageTable &FinalPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

TFinal_Wiz1::TFinal_Wiz1(QWidget *owner, bool live) : TReportWizardPage(owner, FinalPage1Table(), live)
{
    auto *footnote = new QLabel(QStringLiteral("*Defined as any repair, reconstruction, or improvement, the cost of which "
                                               "equals or exceeds 50% of the market value of the structure before the "
                                               "damage occurred or the reconstruction or improvement was begun."),
                                this);
    footnote->setObjectName(QStringLiteral("Footnote"));
    footnote->setWordWrap(true);
    // Appended to the layout after what the base constructor has placed there.
    layout()->addWidget(footnote);
}
