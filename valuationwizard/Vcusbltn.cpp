/*
 * Lets the user enter one new row of StAddon.db through controls linked to the table's fields.
 * Execute opens the table, starts an insert and shows the dialog; while the row is being edited, a
 * change of quantity or unit cost recomputes the total. OKBtnClick adds the keys the user doesn't
 * see and posts, and CancelBtnClick drops the row. The form owns the table and the data source
 * points to it, so the source has to be detached before the table is closed or replaced.
 */
#include "valuationwizard/Vcusbltn.h"

#include "controls/ModalRunner.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuationwizard/AddonSupport.h"
#include "valuationwizard/I2vwizc.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using orv::db::Table;

namespace {
constexpr int kMsgId = 999;
constexpr int kDescriptionLength = 255;
} // namespace

TCustomBuiltinForm::TCustomBuiltinForm(QWidget *owner) : QDialog(owner), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TCustomBuiltinForm"));
    setWindowTitle(QStringLiteral("Custom Built-in Item"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    DescriptionEdit = named(new QPlainTextEdit(this), "DescriptionEdit");
    DescriptionEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QuantityEdit = named(new QDoubleSpinBox(this), "QuantityEdit");
    // The range is the same on both sides of zero, so a negative quantity can be entered as well.
    QuantityEdit->setRange(-kQuantityLimit, kQuantityLimit);
    QuantityEdit->setDecimals(2);
    UnitCostEdit = named(new QLineEdit(this), "UnitCostEdit");
    TotalCostEdit = named(new QLineEdit(this), "TotalCostEdit");
    TotalCostEdit->setReadOnly(true);
    QPalette silver = TotalCostEdit->palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    TotalCostEdit->setPalette(silver);
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("OK"));
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(DescriptionEdit, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Quantity"), this), 1, 0);
    grid->addWidget(QuantityEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Unit Cost"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("$"), this), 2, 1, Qt::AlignRight);
    grid->addWidget(UnitCostEdit, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Total Cost"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("$"), this), 3, 1, Qt::AlignRight);
    grid->addWidget(TotalCostEdit, 3, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({OKBtn, CancelBtn, HelpBtn}));

    using namespace orv::dataui;
    linkMemo(DescriptionEdit, m_source, QStringLiteral("Description"));
    linkSpinBox(QuantityEdit, m_source, QStringLiteral("Quantity"));
    linkLineEdit(UnitCostEdit, m_source, QStringLiteral("UnitCost"));
    linkLineEdit(TotalCostEdit, m_source, QStringLiteral("TotalCost"))->setReadOnly(true);
    // The description is stored in 255 characters: no more can be typed.
    connect(DescriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = DescriptionEdit->toPlainText();
        // Setting the shortened text raises textChanged once more; that second pass finds exactly
        // 255 characters and stops. The cursor is put at the end because setPlainText moves it to
        // the start.
        if (text.size() > kDescriptionLength) {
            DescriptionEdit->setPlainText(text.left(kDescriptionLength));
            DescriptionEdit->moveCursor(QTextCursor::End);
        }
    });
    // Writing TotalCost can bring a report back here, but its name is neither of the two tested
    // below, so the calculation can't trigger itself. Reports without a field, or outside an edit,
    // are passed over.
    connect(m_source, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field || !m_rows || !IsInEditMode(m_rows.get()))
            return;
        const QString name = field->fieldName();
        if (name.compare(QLatin1String("Quantity"), Qt::CaseInsensitive) != 0
            && name.compare(QLatin1String("UnitCost"), Qt::CaseInsensitive) != 0)
            return;
        ValuationGuarded([this] {
            // The total is taken from the fields and not from the edits' texts: 1.25 times 9.99 is
            // 12.4875 and is stored as 12.49.
            const double total = m_rows->fieldByName(QStringLiteral("Quantity"))->asFloat()
                                 * m_rows->fieldByName(QStringLiteral("UnitCost"))->asFloat();
            m_rows->fieldByName(QStringLiteral("TotalCost"))->setAsFloat(RoundPlaces(total, 2));
        });
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { CancelBtnClick(); }); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        ValuationGuarded([this] { ShowHelpTopic(GetHelpTopic(m_helpKey)); });
    });
}

// The table is a member and is destroyed before the data source, which is a child object deleted
// later by the base class. The results of the cancel and the close are ignored here, since an
// exception must not leave a destructor.
TCustomBuiltinForm::~TCustomBuiltinForm()
{
    m_source->setDataSet(nullptr);
    if (m_rows) {
        if (IsInEditMode(m_rows.get()))
            SafeCancel(m_rows.get(), kMsgId);
        SafeClose(m_rows.get(), kMsgId);
    }
}

int TCustomBuiltinForm::Execute(int kind, int key, const QString &claimFolder)
{
    m_renumbering = false;
    m_kind = kind;
    m_key = key;
    setWindowTitle(kind == 1 ? QStringLiteral("Custom Addition") : QStringLiteral("Custom Built-in"));
    if (kind == 1)
        m_helpKey = QStringLiteral("Custom Building Addition");

    // A second Execute on the same form replaces the table, so the source has to let go of the old
    // one first.
    m_source->setDataSet(nullptr);
    if (m_rows)
        AbortIfFailed(SafeClose(m_rows.get(), kMsgId));
    m_rows = std::make_unique<Table>(claimFolder, QStringLiteral("StAddon.db"));
    // Set before the table opens, so the handler is in place for the post in OKBtnClick. The flag
    // is a member because it has to last from one call of the handler to the next.
    m_rows->afterPost = [this](orv::db::DataSet &rows) { RenumberAddonRow(rows, m_renumbering); };
    AbortIfFailed(SafeOpen(m_rows.get(), kMsgId));
    m_source->setDataSet(m_rows.get());
    AbortIfFailed(SafeInsert(m_rows.get(), kMsgId));
    m_rows->fieldByName(QStringLiteral("Quantity"))->setAsFloat(1);
    m_rows->fieldByName(QStringLiteral("UnitCost"))->setAsFloat(0);
    m_rows->fieldByName(QStringLiteral("TotalCost"))->setAsFloat(0);

    const int result = orv::controls::ShowModal(*this);
    // A window closed without OK leaves the new row pending: it is dropped, never stored
    // half made (without kind, valuation or group).
    if (IsInEditMode(m_rows.get()))
        AbortIfFailed(SafeCancel(m_rows.get(), kMsgId));
    // By now the row is either posted or dropped, so closing can't meet a pending edit.
    m_source->setDataSet(nullptr);
    AbortIfFailed(SafeClose(m_rows.get(), kMsgId));
    return result;
}

void TCustomBuiltinForm::OKBtnClick()
{
    auto field = [this](const char *name) { return m_rows->fieldByName(QLatin1String(name)); };
    field("AddonBuiltinType")->setAsInteger(m_kind);
    // The inverse is the negative of the row's own index as it stands before the post: 12 gives
    // -12.
    field("InverseIndex")->setAsInteger(-field("UniqueIndex")->asInteger());
    field("DBKey")->setAsInteger(m_key);
    field("GroupIndex")->setAsInteger(-1);
    field("ItemIndex")->setAsInteger(-1);
    // A failed post doesn't reach accept, so the dialog isn't closed as if the row had been
    // stored.
    AbortIfFailed(SafePost(m_rows.get(), kMsgId));
    accept();
}

// Cancels the insert itself, so Execute finds no edit left to cancel. Escape or the window's close
// button doesn't come through here; Execute's own check covers those.
void TCustomBuiltinForm::CancelBtnClick()
{
    AbortIfFailed(SafeCancel(m_rows.get(), kMsgId));
    reject();
}

void TCustomBuiltinForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DescriptionEdit->setFocus();
}
