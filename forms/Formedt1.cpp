/*
 * Edits the answers of one form item in a modal dialog and stores them in the item's row together
 * with override marks. EditFormField supplies the dialog; EditAnswers opens the claim's tables,
 * turns away locked forms and items with nothing to ask, picks a page by the number of answers and
 * the item's kind, and writes back on OK. Several answers pass through a work table that holds
 * each text beside its original, which is how changed answers are told from untouched ones. That
 * table is opened exclusively and emptied at the start of an edit, so the ways out after that go
 * through closeTables.
 */
#include "forms/Formedt1.h"

#include "controls/ModalRunner.h"
#include "forms/Form02.h"
#include "forms/Formfil1.h"
#include "forms/Interp2.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// EditAnswers calls this after an accepted dialog, even when the row did not change. It may be
// unset.
TFormFieldEditedEvent OnFormFieldEdited;

namespace {

constexpr int kMsgId = 999;
// The kinds that EditAnswers finds in the low four bits of Subfield00_07.
constexpr int kMoneyKind = 1;
constexpr int kTextKind = 0;
const QString kHelpName = QStringLiteral("Editing Info On A Form");

// Set while EditFormField runs its dialog; it does not own the dialog.
TFormFieldEditDlg *g_dialog = nullptr;

// Bit i (mod 32) of an answer's override mark.
qint32 withOverride(qint32 bits, int i) { return qint32(quint32(bits) | orv::forms::AnswerBitMask(i)); }

QString beforeBackslash(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\\'));
    return at < 0 ? text : text.left(at);
}

// Text that cannot be read as money counts as 0, so entering 0 over such an answer is not taken as
// a change.
double moneyValue(const QString &text)
{
    double value = 0;
    return TryParseMoneyText(text, value) ? value : 0;
}

} // namespace

TFormFieldEditDlg::TFormFieldEditDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormFieldEditDlg"));
    setWindowTitle(QStringLiteral("Edit Field Data"));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    auto *single = new QWidget;
    single->setObjectName(QStringLiteral("Single"));
    Label1 = new QLabel(single);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBMemo1 = new QPlainTextEdit(single);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    auto *singleLayout = new QVBoxLayout(single);
    singleLayout->addWidget(Label1);
    singleLayout->addWidget(DBMemo1);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFormFieldEditDlg::DBMemo1Change);

    auto *multiple = new QWidget;
    multiple->setObjectName(QStringLiteral("Multiple"));
    wwDBGrid1 = new QTableWidget(0, 2, multiple);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Sub Field"), QStringLiteral("Text")});
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    auto *multipleLayout = new QVBoxLayout(multiple);
    multipleLayout->addWidget(wwDBGrid1);

    auto *money = new QWidget;
    money->setObjectName(QStringLiteral("Money"));
    Label2 = new QLabel(money);
    Label2->setObjectName(QStringLiteral("Label2"));
    MoneyDBEdit = new QLineEdit(money);
    MoneyDBEdit->setObjectName(QStringLiteral("MoneyDBEdit"));
    auto *moneyLayout = new QVBoxLayout(money);
    moneyLayout->addWidget(Label2);
    moneyLayout->addWidget(MoneyDBEdit);
    moneyLayout->addStretch();

    // The order of these calls gives the page numbers, so it must agree with SinglePage,
    // MultiplePage and MoneyPage.
    Notebook1->addWidget(single);
    Notebook1->addWidget(multiple);
    Notebook1->addWidget(money);

    // Kept for the several-answer rebuild; never shown.
    DBMemo2 = new QPlainTextEdit(this);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->hide();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    OKBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Accept Edit Field Data"));
    OKBtn->setDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Edit"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), Panel1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help On Edit Field Data"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TFormFieldEditDlg::HelpBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1);
    layout->addWidget(Panel1);
    ResizeScaled(this, 420, 260);

    // The folder stays empty until EditAnswers sets it, so the same dialog can serve any claim.
    FormTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORM.DB"));
    FormItemTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORMITEM.DB"));
    FormEditTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORMEDIT.DB"));

    m_helpContext = GetHelpTopic(kHelpName);
}

// Without this, EditFormField would call into a destroyed dialog. The comparison keeps another
// instance from clearing a pointer that is not its own.
TFormFieldEditDlg::~TFormFieldEditDlg()
{
    if (g_dialog == this)
        g_dialog = nullptr;
}

void TFormFieldEditDlg::DBMemo1Change() { m_changed = true; }

void TFormFieldEditDlg::HelpBtnClick() { ShowHelpTopic(GetHelpTopic(kHelpName)); }

// Ends the exclusive use of the work table, so each edit has to ask for it again before opening.
// With formItems false the item table stays open until the next EditAnswers closes it.
void TFormFieldEditDlg::closeTables(bool formItems)
{
    if (formItems)
        AbortIfFailed(SafeClose(FormItemTable.get(), kMsgId));
    AbortIfFailed(SafeClose(FormEditTable.get(), kMsgId));
    FormEditTable->setExclusive(false);
}

// Returns true when an answer counts as changed, which is not the same as a write: entering
// 1200.50 where 1200.5 was stored saves the new text but returns false, because the amount is
// equal.
bool TFormFieldEditDlg::EditAnswers(const QString &claimFolder, int formId, int itemIndex)
{
    // Each table is closed before it is pointed at the claim's folder, since an earlier edit may
    // have left it open on another one.
    AbortIfFailed(SafeClose(FormTable.get(), kMsgId));
    FormTable->setDatabaseName(claimFolder);
    AbortIfFailed(SafeOpen(FormTable.get(), kMsgId));
    // A form that is not there has nothing to edit; going on with another form's row
    // would let that form's lock decide.
    if (!FormTable->findKey({formId})) {
        DebugError(QStringLiteral("Can't find Form Instance %1").arg(formId));
        return false;
    }
    if (FormTable->fieldByName(QStringLiteral("LockForm"))->asBoolean()) {
        orv::Messages().messageDlg(QStringLiteral("Form contents are locked!"), orv::MsgDlgType::Warning, orv::mbOK);
        AbortIfFailed(SafeClose(FormTable.get(), kMsgId));
        return false;
    }

    orv::db::Table *items = FormItemTable.get();
    AbortIfFailed(SafeClose(items, kMsgId));
    items->setDatabaseName(claimFolder);
    AbortIfFailed(SafeOpen(items, kMsgId));
    orv::db::Table *work = FormEditTable.get();
    AbortIfFailed(SafeClose(work, kMsgId));
    work->setDatabaseName(claimFolder);
    // The rows are scratch data of one edit. A second user emptying the table halfway would lose
    // the answers, so exclusive use is asked for before the open.
    work->setExclusive(true);
    AbortIfFailed(SafeOpen(work, kMsgId));
    // There is no next() because a delete makes the following row current. Rows left from an
    // earlier edit would otherwise be taken for answers of this item.
    for (work->first(); !work->eof();)
        AbortIfFailed(SafeDelete(work, kMsgId));

    if (!items->findKey({formId, itemIndex})) {
        closeTables(false);
        return false;
    }
    if (items->fieldByName(QStringLiteral("Logical2"))->asBoolean()) {
        closeTables(true);
        return false;
    }

    const QString stored = items->fieldByName(QStringLiteral("Text"))->asString();
    QStringList names, answers;
    // Names and answers run in parallel, and the same index later serves as the grid row and as
    // the number of the override bit.
    orv::forms::TInterpreter2().ListPromptAnswers(items->fieldByName(QStringLiteral("Prompt"))->asString(), stored,
                                                  names, answers);
    if (names.isEmpty()) {
        closeTables(true);
        return false;
    }

    // The upper bits are masked off, so 0x21 gives kind 1, money. The kind matters only for a
    // single answer; several answers go to the grid whatever it is.
    const int kind = items->fieldByName(QStringLiteral("Subfield00_07"))->asInteger() & 0xF;
    const bool single = names.size() == 1;
    const bool hadBackslash = stored.contains(QLatin1Char('\\'));
    QString loaded;
    if (single && kind == kMoneyKind) {
        ResizeScaled(this, 270, 110);
        Notebook1->setCurrentIndex(MoneyPage);
        Label2->setText(names.first());
        loaded = beforeBackslash(stored);
        MoneyDBEdit->setText(FormatMoneyText(moneyValue(loaded)));
    } else if (single && kind == kTextKind) {
        if (IsBlank(names.first())) {
            closeTables(true);
            return false;
        }
        Notebook1->setCurrentIndex(SinglePage);
        Label1->setText(names.first());
        // The memo shows the answer alone; the stored text changes only on OK.
        loaded = beforeBackslash(stored);
        DBMemo1->setPlainText(loaded);
    } else if (!single) {
        Notebook1->setCurrentIndex(MultiplePage);
        wwDBGrid1->setRowCount(0);
        for (int i = 0; i < names.size(); ++i) {
            AbortIfFailed(SafeAppend(work, kMsgId));
            work->fieldByName(QStringLiteral("ExternalDataName"))->setValue(names.at(i).left(32));
            work->fieldByName(QStringLiteral("ExternalDataText"))->setValue(answers.at(i).left(255));
            // Text and original are cut alike. Cutting only one would make an untouched answer of
            // more than 255 characters look edited.
            work->fieldByName(QStringLiteral("ExternalDataTextOriginal"))->setValue(answers.at(i).left(255));
            AbortIfFailed(SafePost(work, kMsgId));
            auto *name = new QTableWidgetItem(work->fieldByName(QStringLiteral("ExternalDataName"))->asString());
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            wwDBGrid1->insertRow(i);
            wwDBGrid1->setItem(i, 0, name);
            wwDBGrid1->setItem(i, 1, new QTableWidgetItem(work->fieldByName(QStringLiteral("ExternalDataText"))->asString()));
        }
    }

    // Filling the memo above also fires textChanged, so the flag is cleared last; otherwise merely
    // opening the dialog would count as an edit.
    m_changed = false;
    bool result = false;
    if (orv::controls::ShowModal(*this) == QDialog::Accepted) {
        QString text = stored;
        // The stored marks are the starting point, so answers marked in earlier edits stay marked.
        // The single-answer branches assign 1, the bit of answer 0.
        qint32 overrides = items->fieldByName(QStringLiteral("Integer3"))->asInteger();
        if (single && kind == kMoneyKind) {
            double value = 0;
            // An entry that is no number is reported and leaves text and marks as stored, so
            // nothing is written. The dialog is not shown again.
            if (TryParseMoneyText(MoneyDBEdit->text(), value)) {
                text = MoneyDBEdit->text();
                // Amounts are compared, not texts, since the field was filled with a reformatted
                // value that may differ in spelling from the stored one.
                if (value != moneyValue(loaded)) {
                    overrides = 1;
                    result = true;
                }
            } else {
                orv::Messages().messageDlg(QStringLiteral("This Entry MUST be a Numeric Value"),
                                           orv::MsgDlgType::Error, orv::mbOK);
            }
        } else if (single && kind == kTextKind) {
            if (hadBackslash) {
                if (DBMemo1->toPlainText() != loaded) {
                    overrides = 1;
                    result = true;
                }
                text = DBMemo1->toPlainText() + QLatin1Char('\\');
            } else {
                if (m_changed) {
                    overrides = 1;
                    result = true;
                }
                text = DBMemo1->toPlainText();
            }
        } else if (!single) {
            // The grid's texts go to the work table, which cuts them to its width.
            int row = 0;
            // Grid row n was made from the n-th work row, so this relies on the table giving its
            // rows in the order they were appended.
            for (work->first(); !work->eof() && row < wwDBGrid1->rowCount(); work->next(), ++row) {
                const QString typed = wwDBGrid1->item(row, 1) ? wwDBGrid1->item(row, 1)->text() : QString();
                if (typed == work->fieldByName(QStringLiteral("ExternalDataText"))->asString())
                    continue;
                AbortIfFailed(SafeEdit(work, kMsgId));
                work->fieldByName(QStringLiteral("ExternalDataText"))->setValue(typed.left(255));
                AbortIfFailed(SafePost(work, kMsgId));
            }
            QStringList lines;
            int i = 0;
            for (work->first(); !work->eof(); work->next(), ++i) {
                const QString edited = work->fieldByName(QStringLiteral("ExternalDataText"))->asString();
                if (edited != work->fieldByName(QStringLiteral("ExternalDataTextOriginal"))->asString()) {
                    overrides = withOverride(overrides, i);
                    result = true;
                    lines << edited + QLatin1Char('\\');
                } else {
                    // An answer the user left alone keeps its whole text, however long.
                    lines << answers.value(i) + QLatin1Char('\\');
                }
            }
            DBMemo2->setPlainText(lines.join(QLatin1Char('\n')));
            // The stored text is joined from the lines, not read back from the memo, because a
            // plain text edit returns bare newlines and the row keeps CR LF between answers.
            text = lines.join(QStringLiteral("\r\n"));
        }
        // The marks are compared as well as the text, and the row is left untouched when neither
        // differs.
        if (text != stored || overrides != items->fieldByName(QStringLiteral("Integer3"))->asInteger()) {
            AbortIfFailed(SafeEdit(items, kMsgId));
            items->fieldByName(QStringLiteral("Text"))->setValue(text);
            items->fieldByName(QStringLiteral("Integer3"))->setValue(overrides);
            AbortIfFailed(SafePost(items, kMsgId));
        }
        if (OnFormFieldEdited)
            OnFormFieldEdited(this);
    }
    closeTables(true);
    return result;
}

bool EditFormField(const QString &claimFolder, int formId, int itemIndex)
{
    // The pointer is set only for the length of the call below, so a call arriving while that
    // dialog is up uses it again.
    if (g_dialog)
        return g_dialog->EditAnswers(claimFolder, formId, itemIndex);
    std::unique_ptr<TFormFieldEditDlg> dialog(new TFormFieldEditDlg(QApplication::activeWindow()));
    // The dialog is destroyed on return, also when EditAnswers throws, and its destructor then
    // clears this pointer.
    g_dialog = dialog.get();
    return dialog->EditAnswers(claimFolder, formId, itemIndex);
}
