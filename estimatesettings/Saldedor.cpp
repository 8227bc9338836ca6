/*
 * Lets the user put their own amount and reason in place of the estimate's salvage or deductible,
 * with one set of controls for both. The mode given at construction picks which fields of
 * EstimateTable's current row the check box, amount and reason are linked to. The constructor puts
 * that row into edit first, FormShow then sets what may be typed, and EORClick keeps the entries
 * in step with the check box. FormClose pushes the entries into the row; a deductible is posted
 * there, while a salvage change is left in edit for the caller.
 */
#include "estimatesettings/Saldedor.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orv::dataui::FieldLink;

namespace {
constexpr int kMsgId = 999;
}

// The header's extern declaration gives this const pointer external linkage; without it the name
// would be private to this source. FormClose wraps the text in QLatin1String, so it has to stay
// within Latin-1.
const char *const kDeductibleOverrideWarning =
    "WARNING:\r\nOverriding the deductible amount will alter form-related calculations.\r\n"
    "Be sure to review all forms and calculated values prior to submission\r\nto policyholders or clients.";

TSal_DedORForm *TSal_DedORForm::CreateOverride(QWidget *owner, double currentDeductible, int mode)
{
    return new TSal_DedORForm(owner, currentDeductible, mode);
}

TSal_DedORForm::TSal_DedORForm(QWidget *owner, double currentDeductible, int mode)
    : TTotalPageDialog(owner), CurrentDeductible(currentDeductible), OverrideMode(mode)
{
    setObjectName(QStringLiteral("TSal_DedORForm"));
    const bool contractor = CurrentEdition() == Edition::Contractor;
    const bool salvage = OverrideMode == SalvageMode;
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("DSEstimate"));

    auto *page = new QVBoxLayout(this);
    auto *current = new QGridLayout;
    LCurrent = new QLabel(QStringLiteral("Current Value in Estimate"), this);
    LCurrent->setObjectName(QStringLiteral("LCurrent"));
    LCurrent2 = new QLabel(QStringLiteral("Current Value in Estimate"), this);
    LCurrent2->setObjectName(QStringLiteral("LCurrent2"));
    // Stays hidden unless FormShow finds the contractor edition, where LCurrent takes a different
    // text and this label carries the original caption.
    LCurrent2->hide();
    ECurrent = new QLineEdit(this);
    ECurrent->setObjectName(QStringLiteral("ECurrent"));
    ECurrent->setReadOnly(true);
    ECurrent->setFocusPolicy(Qt::NoFocus);
    // A whole amount shows however narrow the layout would make the box.
    ECurrent->setMinimumWidth(ECurrent->fontMetrics().horizontalAdvance(QStringLiteral("$ 9,999,999.99")) + 16);
    PaintEntryBox(ECurrent, false);
    current->addWidget(LCurrent2, 0, 0);
    current->addWidget(LCurrent, 1, 0);
    current->addWidget(ECurrent, 1, 1);
    page->addLayout(current);

    EOR = new QCheckBox(QStringLiteral("Override Current Value"), this);
    EOR->setObjectName(QStringLiteral("EOR"));
    page->addWidget(EOR);
    GBNew = new QGroupBox(this);
    GBNew->setObjectName(QStringLiteral("GBNew"));
    auto *group = new QGridLayout(GBNew);
    ENew = new QLineEdit(GBNew);
    ENew->setObjectName(QStringLiteral("ENew"));
    EReason = new QPlainTextEdit(GBNew);
    EReason->setObjectName(QStringLiteral("EReason"));
    group->addWidget(new QLabel(QStringLiteral("New Value"), GBNew), 0, 0);
    group->addWidget(ENew, 0, 1);
    group->addWidget(new QLabel(QStringLiteral("Reason For Override"), GBNew), 1, 0, 1, 2);
    group->addWidget(EReason, 2, 0, 1, 2);
    page->addWidget(GBNew);
    LFlood = new QLabel(QStringLiteral("Changes to Flood Dedutible can only \r\nbe made from the Coverages Section."), this);
    LFlood->setObjectName(QStringLiteral("LFlood"));
    LFlood->hide();
    page->addWidget(LFlood);

    BB_Done = NamedButton(QStringLiteral("Done"), QStringLiteral("BB_Done"), QStringLiteral("Accept Current Data And Exit"));
    BB_Help = NamedButton(QStringLiteral("Help"), QStringLiteral("BB_Help"));
    AddDoneHelpRow(page, BB_Done, BB_Help, &TSal_DedORForm::BB_HelpClick);
    // clicked() is raised by the user's clicks but not when the link sets the box from the row, so
    // FormShow has to call EORClick once itself.
    connect(EOR, &QCheckBox::clicked, this, &TSal_DedORForm::EORClick);
    BB_Done->setFocus();

    m_source->setDataSet(EstimateTable);
    // The row must be in edit before the linked entries can write to it. A failure leaves the
    // constructor here, so no half-linked dialog is shown.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    if (salvage) {
        setWindowTitle(QStringLiteral("Salvage Amount Override"));
        // The salvage figure is read from the row through a read-only link. The deductible below
        // is the amount handed in by the caller, set as plain text with no field behind it.
        orv::dataui::linkLineEdit(ECurrent, m_source, QStringLiteral("Salvage"))->setReadOnly(true);
    } else {
        setWindowTitle(contractor ? QStringLiteral("Deductible Amount") : QStringLiteral("Deductible Amount Override"));
        ECurrent->setText(QStringLiteral("$ ") + FloatToText(1, 2, CurrentDeductible));
    }
    orv::dataui::linkCheckBox(EOR, m_source, salvage ? QStringLiteral("ORSalvage") : QStringLiteral("ORDeductible"));
    orv::dataui::linkLineEdit(ENew, m_source, salvage ? QStringLiteral("UserSalvage") : QStringLiteral("UserDeductible"));
    orv::dataui::linkMemo(EReason, m_source, salvage ? QStringLiteral("WhyORSalvage") : QStringLiteral("WhyORDeductible"));
    m_helpContext =
        GetHelpTopic(contractor ? QStringLiteral("Deductable Contractor") : QStringLiteral("deductible_dialog"));
    setProperty("helpContext", m_helpContext);
}

void TSal_DedORForm::FormShow()
{
    DisableSystemClose(this);
    EORClick();
    // The contractor edition returns early, so the flood restriction below is not applied there.
    if (CurrentEdition() == Edition::Contractor) {
        EOR->setText(QStringLiteral("Add or Override Deductible"));
        LCurrent->setText(QStringLiteral("(Editable from the Adj Version Coverage Screen)"));
        LCurrent2->show();
        return;
    }
    // A flood policy's deductible is changed on its coverage; an override made earlier
    // can still be edited or removed here.
    if (OverrideMode == DeductibleMode && IsFloodPolicy()) {
        LFlood->show();
        if (!EstimateTable->fieldByName(QStringLiteral("ORDeductible"))->asBoolean()) {
            EOR->setEnabled(false);
            // Disabling the group also shuts off ENew and EReason inside it, whatever EORClick has
            // just set for them.
            GBNew->setEnabled(false);
        }
    }
}

void TSal_DedORForm::EORClick()
{
    const bool on = EOR->checkState() == Qt::Checked; // a blank flag shows greyed: no override
    // Unticking locks the amount and reason but does not clear them, so ticking again brings them
    // back while the dialog is open.
    for (QWidget *w : std::initializer_list<QWidget *>{ENew, EReason}) {
        w->setEnabled(on);
        PaintEntryBox(w, on);
    }
}

void TSal_DedORForm::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

void TSal_DedORForm::FormClose()
{
    // A value still being typed may not have reached the row, so the links are flushed before
    // ORDeductible is read below.
    for (FieldLink *link : findChildren<FieldLink *>())
        link->updateRecord();
    // The salvage row stays in edit: the retotal that follows writes it.
    if (OverrideMode != DeductibleMode)
        return;
    // The warning has a single OK button and its result is not used, so it informs without
    // stopping the post. With the override off the amount is reset: 500 typed and then unticked is
    // stored as 0, while the reason text stays as it is.
    if (EstimateTable->fieldByName(QStringLiteral("ORDeductible"))->asBoolean())
        orv::Messages().messageDlg(QLatin1String(kDeductibleOverrideWarning), orv::MsgDlgType::Warning, orv::mbOK);
    else
        EstimateTable->fieldByName(QStringLiteral("UserDeductible"))->setAsFloat(0);
    // Ends the edit begun in the constructor. On failure the abort leaves FormClose before the
    // base class closes the dialog, so the entries stay on screen.
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
}
