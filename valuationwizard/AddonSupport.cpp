/*
 * Holds the small conversions and widget builders that the add-on pages and their dialogs use in
 * common. Heights and qualities are stored as numbers but chosen by position, so the conversions
 * come in pairs that must stay inverse to each other. The row helpers run after a store: one
 * rewrites the sort number of the row, the other rereads the engine's table and reprices. The
 * dialog frame is assembled from the button helpers and leaves an empty grid for a derived dialog
 * to fill before it calls Run.
 */
#include "valuationwizard/AddonSupport.h"

#include "controls/ModalRunner.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/I2vwizc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {
constexpr int kMsgId = 999;
// "On Grade" plus eight half-foot steps; the list and the range test in ConcreteDeckEntry both
// depend on it.
constexpr int kHeightEntries = 9;
constexpr int kSliderMax = 10;
} // namespace

// The whole text must match, whatever its case; the literal has to stay in capitals because the
// input is upper-cased first.
bool IsConcreteDeckFactor(const QString &factorText)
{
    return factorText.toUpper() == QLatin1String("HEIGHT ABOVE GRADE (FT.)");
}

void FillConcreteDeckHeights(QComboBox *list)
{
    list->clear();
    list->addItem(QStringLiteral("On Grade"));
    // Entry 3 gives 3 / 2 = 1 and an odd remainder, so it reads 1' 6"; the last entry, 8, reads 4'
    // 0".
    for (int n = 1; n < kHeightEntries; ++n)
        list->addItem(QStringLiteral("%1' %2\"").arg(n / 2).arg(n % 2 ? 6 : 0));
}

int ConcreteDeckEntry(double height)
{
    // A height of 1.75 gives 3.5, cut to entry 3 (1.5 ft); 4.5 gives 9, which is past the list and
    // returns -1.
    const double entry = std::trunc(height * 2);
    return entry >= 0 && entry < kHeightEntries ? int(entry) : -1;
}

double ConcreteDeckHeight(int entry)
{
    // The caller must rule out -1 first, since it would come back as -0.5 ft.
    return entry * 0.5;
}

QSlider *MakeQualitySlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("QualitySlider"));
    slider->setRange(0, kSliderMax);
    slider->hide();
    return slider;
}

int QualitySliderPosition(double quality)
{
    // The default rounding mode rounds halves to even.
    const double position = std::nearbyint(quality * 2);
    // Written as a negation so that a NaN also ends at 0 instead of reaching the conversion to
    // int.
    if (!(position > 0))
        return 0;
    return position > kSliderMax ? kSliderMax : int(position);
}

double QualityOfSliderPosition(int position)
{
    return position / 2.0;
}

void RenumberAddonRow(orv::db::DataSet &rows, bool &busy)
{
    if (busy)
        return;
    const int unique = rows.fieldByName(QStringLiteral("UniqueIndex"))->asInteger();
    orv::db::Field *inverse = rows.fieldByName(QStringLiteral("InverseIndex"));
    // A row that carries its number already needs no second write.
    if (!inverse->isNull() && inverse->asInteger() == -unique)
        return;
    // The post below can lead back here through the caller's after-post handling; the flag stops
    // that second pass, and the scope guard lowers it even when a failed store leaves by
    // exception.
    busy = true;
    const auto done = qScopeGuard([&busy] { busy = false; });
    AbortIfFailed(SafeEdit(&rows, kMsgId));
    rows.fieldByName(QStringLiteral("InverseIndex"))->setAsInteger(-unique);
    AbortIfFailed(SafePost(&rows, kMsgId));
}

void RepriceAddonRows(int kind)
{
    if (!VCostForm1)
        return;
    // The engine's cursor reads the rows it knew when it last read them: the rows that a
    // page or dialog stored since then must be read again first.
    if (orv::db::Table *rows = VCostForm1->AddonTable(); rows && rows->active())
        rows->refresh();
    VCostForm1->UpdateAddonBuiltinCost(kind);
}

DialogButtons MakeDialogButtons(QDialog *dialog, const QString &okText)
{
    auto make = [dialog](const QString &text, const char *name) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        // Without this a focused button would take over Enter from the default button set below.
        b->setAutoDefault(false);
        return b;
    };
    DialogButtons b{make(okText, okText == QLatin1String("OK") ? "OKBtn" : "DoneBtn"),
                    make(QStringLiteral("Cancel"), "CancelBtn"), make(QStringLiteral("Help"), "HelpBtn")};
    b.ok->setDefault(true);
    return b;
}

QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

void ConnectHelpButton(QDialog *dialog, QPushButton *help, const QString &screenKey)
{
    // The key is captured by value because the click comes long after the caller's string may be
    // gone; the dialog as context ends the connection with it.
    QObject::connect(help, &QPushButton::clicked, dialog, [screenKey] {
        ValuationGuarded([&screenKey] { ShowHelpTopic(GetHelpTopic(screenKey)); });
    });
}

// ---------------------------------------------------------------- item dialog frame

TAddonItemDialog::TAddonItemDialog(QWidget *owner, const QString &objectName, const QString &caption,
                                   const QString &helpKey)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    DescriptionMemo = new QPlainTextEdit(this);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    DescriptionMemo->setFixedSize(ScaledSize(417, 73));
    QuantityEdit = new QSpinBox(this);
    QuantityEdit->setObjectName(QStringLiteral("QuantityEdit"));
    // A spin box clamps what it is given, and its standard range ends at 99.
    QuantityEdit->setRange(INT_MIN, INT_MAX);
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("OK"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;

    m_values = new QGridLayout;
    auto *quantity = new QHBoxLayout;
    auto *quantityLabel = new QLabel(QStringLiteral("Quantity"), this);
    quantityLabel->setBuddy(QuantityEdit);
    quantity->addWidget(quantityLabel);
    quantity->addWidget(QuantityEdit);
    quantity->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DescriptionMemo);
    layout->addLayout(m_values);
    layout->addLayout(quantity);
    layout->addLayout(ButtonRow({OKBtn, CancelBtn, HelpBtn}));

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHelpButton(this, HelpBtn, helpKey);
    DisableSystemClose(this);
}

bool TAddonItemDialog::Run(const QString &description, double quantity)
{
    DescriptionMemo->setPlainText(description);
    // The spin box holds whole numbers, so 2.75 is shown as 2.
    QuantityEdit->setValue(int(quantity));
    return orv::controls::ShowModal(*this) == QDialog::Accepted;
}
