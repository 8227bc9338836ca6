/*
 * Asks the user, in a modal dialog, with what quantity, percentage and height one pasted or macro
 * item should enter the target area. Run drives it: it builds the dialog, lets SetUp fill in the
 * proposal, shows it, and has ReadAnswer copy the controls into the answer. While it is open, a
 * new height or percentage recalculates the raw quantity from the current area. Two check boxes
 * that exclude each other let the user settle all items at once and lock the single-item fields.
 */
#include "scope/EGPstOvr.h"

#include "scope/Fpvss.h"

#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shared by both percentage lists. The boxes are editable, so other values can be typed.
const QStringList kPercents = {QStringLiteral("100.0"), QStringLiteral("75.0"), QStringLiteral("50.0"),
                               QStringLiteral("25.0")};

QString number(double value)
{
    return FloatToText(0, 1, value).trimmed();
}

// A text that is no number reads as 0.
double readNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Enabled controls are drawn in the window colour, disabled and read-only ones in the
// button face's.
void paintBase(QWidget *w, bool window)
{
    QPalette pal = w->palette();
    // The colour is taken from the application's palette, not the widget's own, so switching back
    // and forth finds the right shade each time.
    pal.setColor(QPalette::Base, QApplication::palette().color(window ? QPalette::Base : QPalette::Button));
    w->setPalette(pal);
}
void enable(QWidget *w, bool on)
{
    w->setEnabled(on);
    paintBase(w, on);
}

bool contentsDatabase()
{
    // A missing tree or header counts as not being a contents database.
    return CostDbOutline && CostDbOutline->Header() &&
           CostDbOutline->Header()->DatabaseKind.compare(QLatin1String("CONTENTS"), Qt::CaseInsensitive) == 0;
}

} // namespace

TEGPstOvrDlg *TEGPstOvrDlg::CreateForItem(QWidget *owner, int scope, TDBRepair *item)
{
    return new TEGPstOvrDlg(owner, scope, item);
}

// Builds and connects the controls but shows no item data; SetUp must follow before the dialog is
// shown. The item is kept as a plain pointer and read again on later changes, so it must outlive
// the dialog.
TEGPstOvrDlg::TEGPstOvrDlg(QWidget *owner, int scope, TDBRepair *item) : TFormDialog(owner), m_scope(scope), m_item(item)
{
    setObjectName(QStringLiteral("EGPstOvrDlg"));
    setWindowTitle(QStringLiteral("Paste Override"));
    // A failed topic lookup must not keep the dialog from opening. The property then stays unset
    // and BtnHelpClick passes 0.
    orv::IgnoringFailures([&] { setProperty("HelpContext", GetHelpTopic(QStringLiteral("Paste Override"))); });
    auto *outer = new QVBoxLayout(this);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);
    Label7->setMinimumHeight(2 * Label7->fontMetrics().height());
    outer->addWidget(Label7);

    auto *rows = new QGridLayout;
    const char *titles[] = {"RAW Quantity", "UOM", "% Affected", "Area\nHeight", "Item\nHeight"};
    // Column 0 holds the row captions, so the five titles go into columns 1 to 5.
    for (int c = 0; c < 5; ++c) {
        auto *title = new QLabel(QString::fromLatin1(titles[c]), this);
        title->setAlignment(Qt::AlignCenter);
        rows->addWidget(title, 0, c + 1);
    }
    rows->addWidget(new QLabel(QStringLiteral("Original Area Totals:"), this), 1, 0);
    rows->addWidget(new QLabel(QStringLiteral("New Area Totals:"), this), 2, 0);
    auto edit = [&](const char *name, int row, int column, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        // Read-only fields stay enabled, so their text can still be selected and copied; only the
        // background shows that they cannot be edited.
        if (readOnly)
            paintBase(e, false);
        rows->addWidget(e, row, column);
        return e;
    };
    auto combo = [&](const char *name, int row, int column, const QStringList &items) {
        auto *c = new TDropDownComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->addItems(items);
        rows->addWidget(c, row, column);
        return c;
    };
    // The only line edit the user can type into. Row 1 shows the source area's values, row 2 those
    // for the target.
    Edit8 = edit("Edit8", 2, 1, false);
    Edit7 = edit("Edit7", 1, 1, true);
    Edit5 = edit("Edit5", 1, 2, true);
    Edit6 = edit("Edit6", 2, 2, true);
    Edit1 = edit("Edit1", 1, 3, true);
    ComboBox2 = combo("ComboBox2", 2, 3, kPercents);
    Edit2 = edit("Edit2", 1, 4, true);
    Edit4 = edit("Edit4", 2, 4, true);
    Edit3 = edit("Edit3", 1, 5, true);
    QStringList heights;
    // A first list of 2 to 20 in steps of one; ComboBox1DropDown replaces it when the list is
    // opened.
    for (int h = 2; h <= 20; ++h)
        heights << number(h);
    // Kept under its own type because the OnDropDown handler is assigned through it further down.
    auto *itemHeight = combo("ComboBox1", 2, 5, heights);
    ComboBox1 = itemHeight;
    outer->addLayout(rows);

    auto *box = new QGroupBox(this);
    auto *choices = new QVBoxLayout(box);
    GlobalImportCB = new QCheckBox(
        QStringLiteral("Paste all items using Original Area's \"% Affected\" and \"Item Height\" values."), box);
    GlobalImportCB->setObjectName(QStringLiteral("GlobalImportCB"));
    GlobalAccept = new QCheckBox(QStringLiteral("Automatically accept all paste items using default settings below:"), box);
    GlobalAccept->setObjectName(QStringLiteral("GlobalAccept"));
    DefUOMAffected = new QCheckBox(QStringLiteral("% of Area affected:"), box);
    DefUOMAffected->setObjectName(QStringLiteral("DefUOMAffected"));
    CB_UOM = new QComboBox(box);
    CB_UOM->setObjectName(QStringLiteral("CB_UOM"));
    CB_UOM->setEditable(true);
    CB_UOM->addItems(kPercents);
    CB_UOM->setCurrentText(QStringLiteral("100.0"));
    RoomHeight = new QCheckBox(QStringLiteral("Affected Wall Height:"), box);
    RoomHeight->setObjectName(QStringLiteral("RoomHeight"));
    auto *wallHeight = new TDropDownComboBox(box);
    ComboBox3 = wallHeight;
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    choices->addWidget(GlobalImportCB);
    choices->addWidget(GlobalAccept);
    for (auto [check, value] : {std::pair<QCheckBox *, QComboBox *>{DefUOMAffected, CB_UOM}, {RoomHeight, ComboBox3}}) {
        auto *line = new QHBoxLayout;
        line->addSpacing(20);
        line->addWidget(check);
        line->addWidget(value);
        line->addStretch();
        choices->addLayout(line);
    }
    // Matches the unchecked GlobalAccept: these defaults have a meaning only when all items are
    // accepted automatically.
    for (QWidget *w : {static_cast<QWidget *>(DefUOMAffected), static_cast<QWidget *>(RoomHeight)})
        w->setEnabled(false);
    enable(CB_UOM, false);
    enable(ComboBox3, false);
    outer->addWidget(box);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromLatin1(hint));
        // Dialog buttons normally become the default when they get the focus. Turning that off
        // keeps the Enter key on Accept.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OkBtn = button("OkBtn", "Accept", "Accept");
    OkBtn->setDefault(true);
    BitBtn1 = button("BitBtn1", "Skip", "Skip this item ( Do Not Add to Current Estimate)");
    BtnHelp = button("BtnHelp", "Help", "Help");
    outer->addLayout(buttons);
    setTabOrder(Edit8, ComboBox2);

    // The two codes carry the answer: ReadAnswer treats mrIgnore as a skipped item and anything
    // else as accepted.
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(orv::mrIgnore); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // This signal also fires when code changes the text, which is why SetUp and ComboBox1DropDown
    // block it while they fill the boxes.
    for (QComboBox *c : {ComboBox1, ComboBox2, CB_UOM, ComboBox3})
        connect(c, &QComboBox::currentTextChanged, this, [this] { DataChange(); });
    // The check boxes use clicked, which setChecked does not emit. The handlers can therefore
    // clear each other's box without calling each other in a circle, but must call the other
    // handler themselves when its effects are wanted.
    connect(DefUOMAffected, &QCheckBox::clicked, this, [this] { DefUOMAffectedClick(); });
    connect(RoomHeight, &QCheckBox::clicked, this, [this] { RoomHeightClick(); });
    connect(GlobalAccept, &QCheckBox::clicked, this, [this] { GlobalAcceptClick(); });
    connect(GlobalImportCB, &QCheckBox::clicked, this, [this] { GlobalImportCBClick(); });
    itemHeight->OnDropDown = [this] { ComboBox1DropDown(ComboBox1); };
    wallHeight->OnDropDown = [this] { ComboBox1DropDown(ComboBox3); };
}

double TEGPstOvrDlg::targetAreaHeight() const
{
    // Reads the current row of the shared table. A table that is not open gives 0, and one without
    // an IsVaulted field uses the plain Height.
    if (!AreaTable || !AreaTable->active())
        return 0;
    const orv::db::Field *vaulted = AreaTable->findField(QStringLiteral("IsVaulted"));
    return AreaTable->fieldByName(vaulted && vaulted->asBoolean() ? QStringLiteral("VaultHeight") : QStringLiteral("Height"))
        ->asFloat();
}

void TEGPstOvrDlg::SetUp(const TPasteOverrideRequest &request)
{
    // The proposal is the caller's until the user changes something.
    const QSignalBlocker b1(ComboBox1), b2(ComboBox2), b3(ComboBox3);
    if (request.macro) {
        setWindowTitle(QStringLiteral("Macro"));
        GlobalImportCB->setText(
            QStringLiteral("Process all macro items using Original Area's \"% Affected\" and \"Item Height\" values."));
    }
    Label7->setText(QString(request.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    Edit1->setText(number(request.walls));
    Edit2->setText(number(request.areaHeight));
    Edit3->setText(number(request.sourceHeight));
    Edit7->setText(number(request.sourceRaw));
    // The target starts with the source's percentage, so accepting unchanged keeps it.
    ComboBox2->setCurrentText(Edit1->text());
    ComboBox1->setCurrentText(number(request.height));
    ComboBox3->setCurrentText(number(request.height));
    Edit4->setText(number(targetAreaHeight()));
    const int uom = m_item ? m_item->UOM : 0;
    // Scope 8 outside a contents database shows MC whatever the item's unit. Otherwise the unit's
    // code is an index into UOMNames, and a code beyond the table shows nothing.
    const QString unit = m_scope == 8 && !contentsDatabase() ? QStringLiteral("MC")
                                                               : uom < kUOMCount ? UOMNames[size_t(uom)] : QString();
    Edit5->setText(unit);
    Edit6->setText(unit);
    // Shows the caller's proposal as it is, not a recalculation; with the signals blocked,
    // DataChange has not run.
    Edit8->setText(number(request.proposedRaw));
    if (m_scope == 8) {
        enable(ComboBox1, false);
        enable(ComboBox2, false);
    } else {
        // Height and percentage can be changed only for units whose quantity depends on them; for
        // Scope 8 both are locked.
        enable(ComboBox1, InHeightUOMs(uom));
        enable(ComboBox2, InWallsUOMs(uom));
    }
}

void TEGPstOvrDlg::ReadAnswer(TPasteOverrideAnswer &answer) const
{
    // Depends on Run having stored the modal result in the dialog first.
    answer.skip = result() == orv::mrIgnore;
    answer.itemHeight = readNumber(ComboBox1->currentText());
    answer.percent = readNumber(ComboBox2->currentText());
    answer.raw = readNumber(Edit8->text());
    answer.acceptAll = GlobalAccept->isChecked();
    answer.areaPercent = DefUOMAffected->isChecked();
    // The default values are filled in whether or not their boxes are checked. The caller has to
    // look at acceptAll, areaPercent and affectedWallHeight to know if they apply; unchecking
    // GlobalAccept does not clear the latter two.
    answer.defaultPercent = readNumber(CB_UOM->currentText());
    answer.affectedWallHeight = RoomHeight->isChecked();
    answer.defaultHeight = readNumber(ComboBox3->currentText());
    answer.useSourceValues = GlobalImportCB->isChecked();
}

void TEGPstOvrDlg::FormShow()
{
    // Accept or Skip are the only ways out; the raw quantity comes first.
    DisableSystemClose(this);
    Edit8->setFocus();
}

void TEGPstOvrDlg::DataChange()
{
    TAreaTable *area = CurrentAreaTable();
    // Without a current area or an item there is nothing to calculate from, and the raw quantity
    // stays as typed.
    if (!area || !m_item)
        return;
    const double height = readNumber(ComboBox1->currentText());
    const double percent = readNumber(ComboBox2->currentText());
    // Replaces whatever is in the field, including a quantity typed by hand, so a manual value
    // must be entered after height and percentage.
    Edit8->setText(number(RoundPlaces(area->GetQuantity(m_item->UOM, percent, height), 3)));
}

void TEGPstOvrDlg::ComboBox1DropDown(QComboBox *box)
{
    // Refilling the list changes the box's text for a moment. Unblocked, that would run DataChange
    // and overwrite the raw quantity although the user has only opened the list.
    const QSignalBlocker block(box);
    const QString current = box->currentText();
    // The conversion drops the fraction, so an area height of 9.5 is passed as 9. The text saved
    // above is put back afterwards, even if it is not in the new list.
    FillEvenHeights(box, int(targetAreaHeight()));
    box->setCurrentText(current);
}

void TEGPstOvrDlg::DefUOMAffectedClick()
{
    enable(CB_UOM, DefUOMAffected->isChecked());
}

void TEGPstOvrDlg::RoomHeightClick()
{
    enable(ComboBox3, RoomHeight->isChecked());
}

void TEGPstOvrDlg::GlobalAcceptClick()
{
    const bool on = GlobalAccept->isChecked();
    // The two ways of handling all items exclude each other, so choosing this one clears the
    // other.
    if (on)
        GlobalImportCB->setChecked(false);
    DefUOMAffected->setEnabled(on);
    RoomHeight->setEnabled(on);
    // A default value can be edited only while both GlobalAccept and its own box are checked. Its
    // check mark survives switching GlobalAccept off and counts again when that is switched back
    // on.
    enable(CB_UOM, on && DefUOMAffected->isChecked());
    enable(ComboBox3, on && RoomHeight->isChecked());
    // Skipping one item makes no sense once all are to be accepted.
    BitBtn1->setEnabled(!on);
    for (QWidget *w : {static_cast<QWidget *>(Edit8), static_cast<QWidget *>(ComboBox2), static_cast<QWidget *>(ComboBox1)})
        enable(w, !on);
}

void TEGPstOvrDlg::GlobalImportCBClick()
{
    // The order matters: the other handler is run first to lock the defaults and unlock Skip, but
    // it also enables the three item fields, which the loop below must then lock again if this box
    // is checked.
    GlobalAccept->setChecked(false);
    GlobalAcceptClick();
    const bool on = GlobalImportCB->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(Edit8), static_cast<QWidget *>(ComboBox2), static_cast<QWidget *>(ComboBox1)})
        enable(w, !on);
}

void TEGPstOvrDlg::BtnHelpClick()
{
    ShowHelpTopic(property("HelpContext").toInt());
}

void TEGPstOvrDlg::Run(QWidget *owner, const TPasteOverrideRequest &request, TPasteOverrideAnswer &answer)
{
    std::unique_ptr<TEGPstOvrDlg> dialog(CreateForItem(owner, request.scope, request.item));
    dialog->SetUp(request);
    // ShowModal hands back the closing code, which is stored here because ReadAnswer looks for it
    // in result().
    dialog->setResult(orv::controls::ShowModal(*dialog));
    // The answer is filled after a skip too, so the caller must test its skip flag before using
    // the values. The controls are read before the dialog is destroyed on return.
    dialog->ReadAnswer(answer);
}
