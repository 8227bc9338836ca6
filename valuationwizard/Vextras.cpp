/*
 * Collects one custom valuation component in a modal dialog and passes it to the cost engine.
 * RunAdditionalComponentDialog drives the fixed order: Open leaves one blank appended row in the
 * table behind m_source, the edits write into that row through their field links, and Finish posts
 * or cancels it and closes the table. The dialog result decides between the two ends, and an
 * exception before Finish takes the cancel path.
 */
#include "valuationwizard/Vextras.h"

#include "controls/ModalRunner.h"
#include "controls/XxDBNum.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/I2vwizc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// A lookup that raises an orv exception falls back to the default topic, so it cannot keep the
// dialog from being built.
int helpTopic(const QString &key)
{
    try {
        return GetHelpTopic(key);
    } catch (const orv::Exception &) {
        return kDefaultHelpTopic;
    }
}

} // namespace

TValuationExtraDlg::TValuationExtraDlg(QWidget *owner) : QDialog(owner), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TValuationExtraDlg"));
    setWindowTitle(QStringLiteral("Additional Valuation Component"));
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    DescriptionMemo = new QPlainTextEdit(this);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    CostEdit = new orv::controls::TXXNumericDBEdit(this);
    CostEdit->setObjectName(QStringLiteral("CostEdit"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // Qt makes a focused auto-default button the one that Enter presses; switching that off here
    // keeps Enter on OK.
    for (QPushButton *b : {CancelBtn, HelpBtn})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Additional Component Title"), this));
    layout->addWidget(TitleEdit);
    layout->addWidget(new QLabel(QStringLiteral("Additional Component Description"), this));
    layout->addWidget(DescriptionMemo, 1);
    layout->addWidget(new QLabel(QStringLiteral("Add'l Component Cost"), this));
    layout->addWidget(CostEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    orv::dataui::linkLineEdit(TitleEdit, m_source, QStringLiteral("ComponentName"));
    orv::dataui::linkMemo(DescriptionMemo, m_source, QStringLiteral("ComponentText"));
    CostEdit->SetDataSource(m_source);
    CostEdit->SetDataField(QStringLiteral("ComponentCost"));
    CostEdit->SetHelpContext(helpTopic(QStringLiteral("VZCalc Help")));
    connect(TitleEdit, &QLineEdit::textChanged, this, &TValuationExtraDlg::UpdateOKButton);
    connect(DescriptionMemo, &QPlainTextEdit::textChanged, this, &TValuationExtraDlg::UpdateOKButton);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(helpTopic(QStringLiteral("Custom Addition Val Comp"))); });
    resize(ScaledSize(420, 300));
}

TValuationExtraDlg::~TValuationExtraDlg()
{
    // m_extra is destroyed before m_source, which as a child object lives until the QObject base
    // is torn down. Detaching first keeps the source from pointing at a table that is gone.
    m_source->setDataSet(nullptr);
}

void TValuationExtraDlg::Open()
{
    if (m_extra)
        SafeClose(m_extra.get(), kMsgId);
    m_extra = std::make_unique<orv::db::Table>(VCostForm1 ? VCostForm1->DatabaseName() : QString(),
                                               QStringLiteral("STEXTRA.DB"));
    // Exclusive mode has to be set before the open, because the loop below deletes every row in
    // the table regardless of who wrote it.
    m_extra->setExclusive(true);
    AbortIfFailed(SafeOpen(m_extra.get(), kMsgId));
    // A component added before must not show again.
    m_extra->first();
    while (!m_extra->isEmpty()) {
        m_extra->first();
        AbortIfFailed(SafeDelete(m_extra.get(), kMsgId));
    }
    AbortIfFailed(SafeAppend(m_extra.get(), kMsgId));
    m_source->setDataSet(m_extra.get());
    UpdateOKButton();
}

void TValuationExtraDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; the focus then stays where the user left it.
    if (!event->spontaneous())
        TitleEdit->setFocus();
}

void TValuationExtraDlg::UpdateOKButton()
{
    // The cost is not tested, so a component with a title and a description but no cost can be
    // confirmed.
    OKBtn->setEnabled(!IsBlank(TitleEdit->text()) && !IsBlank(DescriptionMemo->toPlainText()));
}

void TValuationExtraDlg::Finish(int result)
{
    // Without a table, Open never got as far as creating one, and there is no row to end.
    if (!m_extra)
        return;
    orv::db::Table &t = *m_extra;
    if (result == orv::mrOk) {
        // The post comes first: if it fails, AbortIfFailed leaves before AddComponent, and the
        // engine gets no component that the table refused.
        AbortIfFailed(SafePost(&t, kMsgId));
        if (VCostForm1)
            VCostForm1->AddComponent(t.fieldByName(QStringLiteral("ComponentName"))->asString(),
                                     t.fieldByName(QStringLiteral("ComponentText"))->asString(),
                                     t.fieldByName(QStringLiteral("ComponentCost"))->asFloat());
    } else {
        AbortIfFailed(SafeCancel(&t, kMsgId));
    }
    m_source->setDataSet(nullptr);
    AbortIfFailed(SafeClose(&t, kMsgId));
}

void RunAdditionalComponentDialog(QWidget *owner)
{
    TValuationExtraDlg dialog(owner);
    int result = orv::mrCancel;
    try {
        dialog.Open();
        result = orv::controls::ShowModal(dialog);
    } catch (...) {
        // Failures while cancelling are swallowed so that the rethrow below still carries the
        // first error, not a follow-up one.
        orv::IgnoringFailures([&] { dialog.Finish(orv::mrCancel); });
        throw;
    }
    dialog.Finish(result);
}
