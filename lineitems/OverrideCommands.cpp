// The button bar of the line item override screen: the calculators, the split of a
// contents item, the GMT and LMT saves, the item's written description and the spell checks.
#include "lineitems/Override.h"
#include "lineitems/OverrideSupport.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "areas/MTCom1.h"
#include "calculators/Mtarea.h"
#include "calculators/Mtcalc.h"
#include "calculators/Mtlandm.h"
#include "calculators/Vzcalc.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemStore.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>

#include <cmath>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

using namespace orv::lineitems;

namespace {

// Message id handed to the table calls below; savedForLater and the other notices do not use it.
constexpr int kMsgId = 999;

void inform(const QString &message)
{
    orv::Messages().messageDlg(message, orv::MsgDlgType::Information, orv::mbOK, 0);
}
// Shared closing notice of SBGMTClick and SBLMTClick: a saved price does not reach copies of the
// item already entered in the estimate.
void savedForLater()
{
    inform(QStringLiteral("The New Information Saved Will Be Used From Now On.\n"
                          "If This Item ALREADY Exists Elsewhere In This Estimate,\n"
                          "You Must Use Global Update To Correct Them If Desired."));
}
// The database item number of a line: a split row stands for its OrigUnique.
int catalogueNumber(const DataSet *t)
{
    const int unique = integer(t, "Unique");
    return unique > kSplitItemBase ? integer(t, "OrigUnique") : unique;
}
// Fixed notation with a decimal point whatever the system locale, so nineFormat(2.5, 4) gives
// "2.5000".
QString nineFormat(double v, int places)
{
    return QString::number(v, 'f', places);
}

} // namespace

// ------------------------------------------------------------------ calculators

void TOverrideForm::SBUOMClick()
{
    Table *t = RepairsTable;
    const int code = integer(t, "UOMCode");
    const bool roofOrElevation = flag(AreaTable, "IsRoof") || flag(AreaTable, "IsElevated") ||
                                 flag(AreaTable, "IsElevation");
    // Two calculators serve this button. An ordinary area with any other unit code gets the
    // calculator for that code; roof and elevation areas, and codes 23 and 6 anywhere, go on to
    // the area calculator, which works on a temporary table in the claim folder.
    if (!roofOrElevation && code != 23 && code != 6) {
        std::unique_ptr<TForm_MTCalc> calc(TForm_MTCalc::CreateWithKind(this, code));
        if (orv::controls::ShowModal(*calc) == orv::mrOk) {
            // The row is put in edit state only after OK, so a cancelled calculator leaves it as
            // it was. RawUnits must be set before QuantityRule runs.
            AbortIfFailed(SafeEdit(t, kMsgId));
            set(t, "RawUnits", RoundPlaces(calc->ResultValue, 1));
            QuantityRule();
        }
        return;
    }
    const QString claim = GetClaimDir();
    // Asked again after the copy as well: the method goes on only when the table really exists,
    // not just when the copy reports success.
    auto made = [&] { return orv::db::tableExists(claim, QStringLiteral("TmpDiags.db")); };
    if (!made() && (!MakeTempEmptyCopy(claim, QStringLiteral("Diags"), QStringLiteral("TmpDiags")) || !made()))
        return;
    // Removes every TmpDiags file on each way out of the method, an exception included. It is
    // declared before the block that opens the table, so the table object is already gone when the
    // files are deleted.
    struct Cleanup {
        QString claim;
        ~Cleanup()
        {
            const QStringList files = QDir(claim).entryList({QStringLiteral("TmpDiags.*")}, QDir::Files);
            for (const QString &f : files)
                QFile::remove(QDir(claim).filePath(f));
        }
    } cleanup{claim};
    // These carry the result out of the block below, where both the dialog and the temporary table
    // end.
    double total = 0, squares = 0, rounded = 0, waste = 0;
    bool ok = false;
    {
        Table diags(claim, QStringLiteral("TmpDiags.db"));
        AbortIfFailed(SafeOpen(&diags, kMsgId));
        // An existing TmpDiags table may already hold a row. That row is reused; an empty table
        // gets its first one.
        if (diags.isEmpty())
            AbortIfFailed(SafeAppend(&diags, kMsgId));
        else
            AbortIfFailed(SafeEdit(&diags, kMsgId));
        set(&diags, "waste", num(t, "Waste"));
        set(&diags, "Fl/Sq", code != 23);
        TForm_MTArea calc(this);
        orv::dataui::DataSource source(&diags);
        calc.DataSource2 = &source;
        calc.SB_Cancel->show();
        calc.DBCheckBox1->setChecked(code != 23);
        // The box follows from the unit code and is locked, so the user cannot set it against the
        // unit of the line.
        calc.DBCheckBox1->setEnabled(false);
        calc.ExchangeText.clear();
        orv::controls::ShowModal(calc);
        // The dialog reports acceptance through Result; the return value of ShowModal is not used
        // here.
        if (calc.Result == 1) {
            ok = true;
            total = calc.Total();
            waste = num(&diags, "Waste");
            squares = total / 100;
            // Waste is read back from the temporary row, which started with the line's own figure,
            // so a change made in the dialog counts. The value returned here is needed only for
            // code 6 below.
            rounded = ApplyShapeWasteAndRounding(&diags, total, waste);
        }
        // The row may have left edit state while the dialog was open, so it is posted only if an
        // edit is still pending.
        if (editing(&diags))
            SafePost(&diags, kMsgId);
        SafeClose(&diags, kMsgId);
    }
    // A cancelled dialog ends here, before the line item is touched.
    if (!ok)
        return;
    AbortIfFailed(SafeEdit(t, kMsgId));
    // Code 6 stores a hundredth of the total, and its waste percent is worked back from the
    // rounded figure. A total of 2450 gives 24.5; if the rounded figure is 27, waste is (27 -
    // 24.5) * 100 / 24.5, or 10.2. Other codes store the total and the dialog's waste directly.
    if (code != 6) {
        set(t, "RawUnits", total);
        CalculatorWaste = waste;
    } else {
        set(t, "RawUnits", squares);
        // The limit keeps a zero or tiny area from being used as the divisor.
        CalculatorWaste = squares <= 0.001 ? 0 : RoundPlaces((rounded - squares) * 100 / squares, 2);
    }
    // CalculatorWaste keeps the figure for every scope, but the line takes it only for scopes 2, 3
    // and 9 and gets 0 for the rest. Both must be in place before QuantityRule.
    const int scope = integer(t, "Scope");
    set(t, "Waste", (scope == 2 || scope == 3 || scope == 9) ? CalculatorWaste : 0.0);
    QuantityRule();
}

void TOverrideForm::SB10KeyClick()
{
    // Kind 7 is fixed here, unlike SBUOMClick, which passes the unit code of the line.
    std::unique_ptr<TForm_MTCalc> calc(TForm_MTCalc::CreateWithKind(this, 7));
    // Not every calculator form need have a PocketCalc, hence the test before its entry is
    // cleared.
    if (calc->PocketCalc)
        calc->PocketCalc->ResetEntry();
    if (orv::controls::ShowModal(*calc) == orv::mrOk) {
        AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
        set(RepairsTable, "RawUnits", RoundPlaces(calc->ResultValue, 1));
        QuantityRule();
    }
}

void TOverrideForm::SBUnitCostClick()
{
    Table *t = RepairsTable;
    const QString tail = QStringLiteral("\nNo Data to haggle over.\n\nHit OK to continue");
    // A missing quantity is only a warning: OK carries on with zero, Abort puts the cursor in the
    // field to be filled. The message appears only when the value is zero, and the unit cost below
    // is handled the same way.
    if (zero(num(t, "Quantity")) &&
        orv::Messages().messageDlg(QStringLiteral("There is no QUANTITY entered.") + tail, orv::MsgDlgType::Error,
                                   orv::mbOK | orv::mbAbort, 0) == orv::mrAbort) {
        EUnits->setFocus();
        return;
    }
    if (zero(num(t, "UCTotal")) &&
        orv::Messages().messageDlg(QStringLiteral("There is no UNIT COST entered.") + tail, orv::MsgDlgType::Error,
                                   orv::mbOK | orv::mbAbort, 0) == orv::mrAbort) {
        ELabor->setFocus();
        return;
    }
    auto calc = std::make_unique<TForm_MTLandM>(this);
    // The global pointer is valid only while this dialog lives. It is cleared after the dialog is
    // destroyed at the end of the method.
    Form_MTLandM = calc.get();
    calc->Memo1->setPlainText(text(t, "Name"));
    // The dialog works with RawUnits, the figure before waste, although the warning above tests
    // Quantity.
    calc->Q = RoundPlaces(num(t, "RawUnits"), 4);
    calc->Label28->setText(nineFormat(calc->Q, 4));
    calc->Label29->setText(nineFormat(num(t, "UCTotal"), 2));
    calc->Label39->setText(text(t, "UOM"));
    const int scope = integer(t, "Scope");
    if (DbItem) {
        calc->tnedit3->setText(nineFormat(RoundPlaces(GetFactoredCrewRate(DbItem->GetCrew(scope)), 2), 2));
        const double umh = DbItem->GetUMH(scope);
        // The field shows the reciprocal of the UMH value: 0.25 appears as 4.0000. A value that
        // rounds to zero at four places shows 0.0 instead of being used as a divisor.
        calc->tnedit4->setText(!zero(RoundPlaces(umh, 4)) ? nineFormat(RoundPlaces(1 / umh, 4), 4)
                                                          : QStringLiteral("0.0"));
        calc->tnedit8->setText(nineFormat(RoundPlaces(DbItem->GetMaterialCost(scope), 2), 2));
        calc->tnedit14->setText(nineFormat(RoundPlaces(DbItem->GetEquipmentCost(scope), 2), 2));
    } else {
        // Without a database item there are no component costs to start from, so the four inputs
        // begin at zero.
        for (QLineEdit *e : std::initializer_list<tnedit *>{calc->tnedit3, calc->tnedit4, calc->tnedit8,
                                                                calc->tnedit14})
            e->setText(QStringLiteral("0.0"));
    }
    // Brings the result labels in line with the inputs just filled in, since OK reads the prices
    // from those labels.
    calc->Recalculate();
    const int result = orv::controls::ShowModal(*calc);
    // The row goes into edit state whether or not the dialog was accepted, because recompute runs
    // in both cases. Only the four prices depend on OK.
    AbortIfFailed(SafeEdit(t, kMsgId));
    if (result == orv::mrOk) {
        set(t, "UCEquipment", TextToFloat(calc->Label31->text()));
        set(t, "UCMaterial", TextToFloat(calc->Label30->text()));
        set(t, "UCLabor", TextToFloat(calc->Label15->text()));
        set(t, "UCTotal", TextToFloat(calc->Label5->text()));
    }
    calc.reset();
    Form_MTLandM = nullptr;
    recompute();
}

// ------------------------------------------------------------------ split

void TOverrideForm::SBSplitClick()
{
    Table *t = RepairsTable;
    // Text still waiting in a control is written to the row first; otherwise the split would count
    // an outdated Quantity.
    for (orv::dataui::FieldLink *l : m_links)
        if (l->modified())
            l->updateRecord();
    const double quantity = num(t, "Quantity");
    // The fraction is tested before the conversion to int, which would silently turn 3.5 into 3.
    if (std::trunc(quantity) != quantity) {
        inform(QStringLiteral("You can only split an item when the Total Quantity is an whole number.  If you "
                              "require a non whole number split simply create the split then change the quantity."));
        return;
    }
    const int n = int(std::trunc(quantity));
    // Zero and negative quantities stop here too, so splitInto gets a count of at least 2.
    if (n < 2) {
        inform(QStringLiteral("You cannot split an item when the Total Quantity is less than two."));
        return;
    }
    if (orv::Messages().messageDlg(QStringLiteral("Split this Scope into ") + QString::number(n) +
                                       QStringLiteral(" individual items?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    splitInto(n);
    ShowScopeButtons();
    ShowOverrideMarks();
    inform(QStringLiteral("This contents item has been split into ") + QString::number(n) +
           QStringLiteral(" individual items."));
}

void TOverrideForm::splitInto(int n)
{
    Table *t = RepairsTable;
    BusyCursor busy;
    TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Splitting Item"), 0);
    // The catalogue number is passed instead of Unique, so splitting a row that came from an
    // earlier split still refers to the original database item.
    const bool split = SplitLineItemIntoSingles(t, DbItem, n, catalogueNumber(t), integer(t, "Scope"));
    // The outcome is held back until the wait window is closed and the row is in edit state again,
    // so a failed split leaves both in order before the abort.
    CloseWaitAnim(wait);
    AbortIfFailed(SafeEdit(t, kMsgId));
    if (!split)
        orv::SilentAbort();
}

// ------------------------------------------------------------------ GMT and LMT

void TOverrideForm::SBGMTClick()
{
    Table *t = RepairsTable;
    if (orv::Messages().messageDlg(contractor() ? QStringLiteral("Save Line Item to Global Pricing Table?")
                                                : QStringLiteral("Save Line Item to GMT?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    // With no price database selected or its cost table closed, the command ends without a
    // message.
    if (!DBRegistry || !DBRegistry->Selected || !CostItemsTable || !CostItemsTable->active())
        return;
    if (!DBRegistry->IsGMTWritable()) {
        inform(contractor() ? QStringLiteral("Cannot change item prices in a ") + GetCompanyName() +
                                  QStringLiteral(" Standard Pricing Table.")
                            : QStringLiteral("You Cannot Change A Standard Global Mod Table"));
        return;
    }
    // Moving the focus ends typing in the field the user was in; then the changed controls are
    // written to the row so that the save reads current values.
    ENotes->setFocus();
    for (orv::dataui::FieldLink *l : m_links)
        if (l->modified())
            l->updateRecord();
    const bool fixed = orv::Messages().messageDlg(QStringLiteral("Make Cost Information Fixed?"),
                                                  orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo,
                                                  0) == orv::mrYes;
    // Location factors are kept as percents. With a material factor of 110, fm is 1.1 and a price
    // of 22.00 on the line is stored as 20.00 in the shared table.
    const double fm = num(EstimateTable, "LFMaterial") / 100, fe = num(EstimateTable, "LFEquipment") / 100,
                 fl = num(EstimateTable, "LFLabor") / 100;
    // A fixed price is stored undivided, so the factors do not matter for it. The labor factor is
    // left out of this test because the UMH calculation below handles a zero by itself.
    if (!fixed && (fm <= 0 || fe <= 0)) {
        // The GMT is shared by every estimate: prices divided by a zero factor would be
        // infinite there.
        orv::Messages().messageDlg(
            QStringLiteral("The line item cannot be saved to the GMT: this estimate's material or equipment location "
                           "factor is not above 0."),
            orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    Table *gmt = CostItemsTable;
    // The table holds one entry per item and scope, so both must match; a line without such an
    // entry ends the command with nothing written.
    if (!gmt->locate(QStringLiteral("Unique;Scope"), {catalogueNumber(t), integer(t, "Scope")}))
        return;
    // Both rows are edited together: trade, waste and prices go to the shared table and also to
    // the DB fields of the line, so the two agree afterwards. Waste is a percent on the line but a
    // fraction in the table, so 10 is stored as 0.1.
    AbortIfFailed(SafeEdit(gmt, kMsgId));
    AbortIfFailed(SafeEdit(t, kMsgId));
    set(gmt, "FixMaterial", fixed);
    set(gmt, "FixLabor", fixed);
    set(gmt, "FixEquipment", fixed);
    const QString source = text(t, "Source");
    set(gmt, "Book", source);
    {
        // The sources in use are listed one per line in pubs.txt beside the table. A new source is
        // added by rewriting the whole file; a known one leaves the file alone.
        const QString pubs = QDir(gmt->databaseName()).filePath(QStringLiteral("pubs.txt"));
        QStringList list;
        QFile in(pubs);
        if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream s(&in);
            while (!s.atEnd())
                list << s.readLine();
        }
        if (!list.contains(source)) {
            list << source;
            QFile out(pubs);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
                QTextStream s(&out);
                for (const QString &line : list)
                    s << line << '\n';
            }
        }
    }
    set(gmt, "Make", text(t, "Make"));
    set(gmt, "Model", text(t, "Model"));
    set(gmt, "Trade", integer(t, "Trade"));
    set(t, "DBTrade", integer(t, "Trade"));
    set(gmt, "SubTrade", integer(t, "SubTrade"));
    set(t, "DBSubtrade", integer(t, "SubTrade"));
    set(gmt, "Waste", num(t, "Waste") / 100);
    set(t, "DBWaste", num(t, "Waste"));
    set(t, "DBQuantity", RoundPlaces(num(t, "DBRawUnits") * (1 + num(t, "DBWaste") / 100), 1));
    set(gmt, "options", flag(t, "Recoverable") ? 4 : 0);
    // The crew comes from the table entry, not from the line, so the labor price is converted at
    // that entry's own rate.
    const QString crew = text(gmt, "crew");
    const double rate = GetCrewRate(crew);
    double material, equipment, umh;
    if (fixed) {
        material = num(t, "UCMaterial");
        equipment = num(t, "UCEquipment");
        // Labor is stored as UMH, not as money: 30.00 at a crew rate of 60 gives 0.5. A rate of
        // zero gives 0.
        umh = rate > 0 ? num(t, "UCLabor") / rate : 0;
    } else {
        material = RoundPlaces(num(t, "UCMaterial") / fm, 2);
        equipment = RoundPlaces(num(t, "UCEquipment") / fe, 2);
        // The labor factor is taken out as well: 30.00 at a rate of 60 and a factor of 1.25 gives
        // 0.4.
        umh = rate > 0 && fl > 0 ? num(t, "UCLabor") / rate / fl : 0;
    }
    set(gmt, "Material", material);
    set(t, "DBUCMaterial", material);
    set(gmt, "Equipment", equipment);
    set(t, "DBUCEquipment", equipment);
    set(gmt, "UMH", umh);
    set(t, "DBUCUMH", umh);
    set(t, "DBUCLabor", num(t, "UCLabor"));
    // Only the shared table is posted here. The line stays in edit state with its new DB values.
    SafePostOrAbort(gmt, kMsgId);
    ShowOverrideMarks();
    savedForLater();
}

void TOverrideForm::SBLMTClick()
{
    Table *t = RepairsTable;
    if (orv::Messages().messageDlg(contractor() ? QStringLiteral("Save Line Item to Local Pricing Table?")
                                                : QStringLiteral("Save Line Item to LMT?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    const QString claim = GetClaimDir();
    auto made = [&] { return orv::db::tableExists(claim, QStringLiteral("LMT.DB")); };
    // The local table has the structure of Repairs and is created empty in the claim folder the
    // first time it is needed.
    if (!made() && (!MakeTempEmptyCopy(claim, QStringLiteral("Repairs"), QStringLiteral("LMT")) || !made())) {
        orv::Messages().messageDlg((contractor() ? QStringLiteral("Can't Make Local Pricing Table File, Please Call ")
                                                 : QStringLiteral("Can't Make LMT File, Please Call ")) +
                                       GetCompanyName() + QLatin1Char('.'),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    for (orv::dataui::FieldLink *l : m_links)
        if (l->modified())
            l->updateRecord();
    // The line is posted before SaveLineItemToLMT so that no value is left in the edit buffer,
    // then put back into edit state because the form is still working on it.
    SafePostOrAbort(t, kMsgId);
    SaveLineItemToLMT();
    AbortIfFailed(SafeEdit(t, kMsgId));
    savedForLater();
}

// ------------------------------------------------------------------ written description

void TOverrideForm::SBSpecClick()
{
    Table *t = RepairsTable;
    Table *gmt = CostItemsTable;
    if (!gmt || !gmt->active() || !gmt->locate(QStringLiteral("Unique;Scope"), {catalogueNumber(t), integer(t, "Scope")}))
        return;
    AbortIfFailed(SafeEdit(t, kMsgId));
    const QString spec = text(gmt, "Tspec");
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The text also goes to the clipboard, replacing what was there.
    clipboard->setText(spec);
    QTextCursor caret = ENotes->textCursor();
    // Goes in at the cursor; text selected in the notes is replaced.
    caret.insertText(spec);
    // The notes are stored as one line: each line is trimmed, blank ones are dropped and the rest
    // joined by spaces. "Remove paint", an empty line and " Prime " become "Remove paint Prime".
    QStringList lines = ENotes->toPlainText().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    set(t, "Notes", lines.join(QLatin1Char(' ')));
    // Shows the notes from the top instead of at the end of the inserted text.
    QTextCursor start = ENotes->textCursor();
    start.movePosition(QTextCursor::Start);
    ENotes->setTextCursor(start);
    // Only contents items take over the vendor, make and model of the catalogue entry.
    if (isContents()) {
        set(t, "Source", GetCatalogVendor(text(gmt, "Book")));
        set(t, "Make", text(gmt, "Make"));
        set(t, "Model", text(gmt, "Model"));
    }
}

// ------------------------------------------------------------------ the rest of the bar

void TOverrideForm::SBSpellNotesClick()
{
    // The corrected text is in the control only, so its own link is written to the row at once;
    // other pending controls are left alone.
    SpellCheckMemo(this, ENotes);
    for (orv::dataui::FieldLink *l : m_links)
        if (l->control() == ENotes && l->modified())
            l->updateRecord();
}

void TOverrideForm::SBSpellDescClick()
{
    SpellCheckMemo(this, EDescription);
    for (orv::dataui::FieldLink *l : m_links)
        if (l->control() == EDescription && l->modified())
            l->updateRecord();
}

void TOverrideForm::SBHelpClick()
{
    // The topic changes with the page on show; BuildCustomItemsPage, for one, sets its own.
    ShowHelpTopic(m_helpTopic);
}
