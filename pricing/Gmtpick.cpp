/*
 * Lets the user change an open estimate's GMT and its burden switch while the database itself
 * stays fixed. The constructor builds the widgets and then loads the estimate's current settings,
 * which stay the baseline for every later comparison. Each edit is measured against that baseline,
 * and the update choices are enabled only while something differs. Done, Escape and the window's
 * own close all meet in the close event, which asks for confirmation and turns the checked choice
 * into the modal result. The estimate's fields are only read here, so applying the new settings is
 * left to the caller.
 */
#include "pricing/Gmtpick.h"

#include "appcore/ProgInfo.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "pricing/PricingCommon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const char *const kRB5Text =
    "This option replaces previous GPT with current GPT settings. All Estimate Line Item values remain as is.";
const char *const kRB2Text =
    "This option will update ALL line item costs in the estimate.  ALL costs will be set to the current factor "
    "workscreen values.  Items overriden will also be set to new workscreen values.  ALL OVERRIDES WILL BE LOST.  "
    "Custom items will not be changed.";
const char *const kRB1Text =
    "This option will return all the factors to the values that were in place prior to entering this screen.";

} // namespace

TDBChanger::TDBChanger(QWidget *parent) : QDialog(parent)
{
    build();
    m_helpContext = GetHelpTopic(QStringLiteral("GMT Selection"));
    // Needs the widgets from build(), which it fills and enables.
    FormCreate();
}

void TDBChanger::build()
{
    setObjectName(QStringLiteral("DBChanger"));
    setWindowTitle(QStringLiteral("Global Modification Table Selection"));
    auto *layout = new QVBoxLayout(this);
    Notice = new QLabel(
        QStringLiteral("This Estimate Has Line Items/Depreciations Selected.\nOnly The Global Mod Table/Factors May Be Changed."),
        this);
    Notice->setObjectName(QStringLiteral("Notice"));
    layout->addWidget(Notice);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Selected Database"), this), 0, 0);
    DBName = new QLineEdit(this);
    DBName->setObjectName(QStringLiteral("DBName"));
    DBName->setReadOnly(true);
    DBName->setMinimumWidth(320);
    grid->addWidget(DBName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Global Modification Table"), this), 1, 0);
    CBGMT = new QComboBox(this);
    CBGMT->setObjectName(QStringLiteral("CBGMT"));
    grid->addWidget(CBGMT, 1, 1);
    layout->addLayout(grid);
    CBOP = new QCheckBox(QStringLiteral("Include Subcontractor's O&&P"), this);
    CBOP->setObjectName(QStringLiteral("CBOP"));
    // Hidden, but still loaded from the estimate and compared in CBGMTChange(), so the stored O&P
    // switch stays part of the baseline.
    CBOP->hide();
    CBBurden = new QCheckBox(QStringLiteral("Include General Contractor's Burden"), this);
    CBBurden->setObjectName(QStringLiteral("CBBurden"));
    layout->addWidget(CBOP);
    layout->addWidget(CBBurden);

    RB2 = new QRadioButton(QStringLiteral("Update All Line Items in This Estimate"), this);
    RB3 = new QRadioButton(QStringLiteral("Update Only Line Items Not Overridden"), this);
    RB4 = new QRadioButton(QStringLiteral("Update All Items, Prompt For Overridden Items"), this);
    RB1 = new QRadioButton(QStringLiteral("Abort All Changes"), this);
    RB5 = new QRadioButton(QStringLiteral("Preserve Estimate Pricing and Switch to New Settings"), this);
    const std::pair<QRadioButton *, const char *> named[] = {
        {RB2, "RB2"}, {RB3, "RB3"}, {RB4, "RB4"}, {RB1, "RB1"}, {RB5, "RB5"}};
    for (const auto &[rb, name] : named)
        rb->setObjectName(QLatin1String(name));
    // Has to come before the connects below: Label11, BB_Done and BB_Help are handed in here and
    // get no value elsewhere in build().
    LayOutChoices(this, layout, {RB2, RB3, RB4, RB1, RB5}, Label11, BB_Done, BB_Help,
                  [](QWidget *form) { static_cast<TDBChanger *>(form)->RB1Click(); });

    connect(CBGMT, &QComboBox::currentIndexChanged, this, &TDBChanger::CBGMTChange);
    connect(CBOP, &QCheckBox::toggled, this, &TDBChanger::CBGMTChange);
    connect(CBBurden, &QCheckBox::toggled, this, &TDBChanger::CBGMTChange);
    connect(BB_Done, &QPushButton::clicked, this, &TDBChanger::BB_DoneClick);
    connect(BB_Help, &QPushButton::clicked, this, &TDBChanger::BB_HelpClick);
}

void TDBChanger::FormCreate()
{
    // Signals stay blocked until this method returns, so filling the controls does not run
    // CBGMTChange() against a half-loaded baseline. The choices and m_changed are therefore set by
    // hand at the end.
    const QSignalBlocker blockGmt(CBGMT), blockOp(CBOP), blockBurden(CBBurden);
    auto disableChoices = [this] {
        CBGMT->clear();
        for (QWidget *w : std::initializer_list<QWidget *>{CBGMT, CBOP, CBBurden})
            w->setEnabled(false);
    };
    if (EstimateIsOpen()) {
        m_gmtName = EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString();
        m_includeOP = EstimateTable->fieldByName(QStringLiteral("IncludeOP"))->asBoolean();
        m_includeBurden = EstimateTable->fieldByName(QStringLiteral("IncludeBurden"))->asBoolean();
        SetRegistryKindsFromEstimateType(EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger());
        if (DBRegistry)
            DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(), m_gmtName);
        if (DBRegistry && DBRegistry->DatabaseSelected) {
            DBName->setText(DBRegistry->GetDatabaseName());
            QStringList gmts;
            DBRegistry->GetGMTNames(gmts, DBRegistry->GetDatabaseName());
            CBGMT->addItems(gmts);
            // The database can be found while the estimate's GMT is not. The combo then shows no
            // entry, and picking one counts as a change.
            CBGMT->setCurrentIndex(DBRegistry->Selected ? CBGMT->findText(DBRegistry->GetGMTName(), Qt::MatchFixedString) : -1);
            CBOP->setChecked(m_includeOP);
            CBBurden->setChecked(m_includeBurden);
        } else {
            DBName->setText(QStringLiteral("INVALID DATABASE NAME IN ESTIMATE"));
            disableChoices();
        }
    } else {
        DBName->setText(QStringLiteral("INVALID ESTIMATE DATABASE - CALL ") + GetCompanyName() + QLatin1Char('.'));
        disableChoices();
    }
    RB1->setEnabled(true);
    RB1->setChecked(true);
    for (QRadioButton *rb : {RB2, RB3, RB4, RB5})
        rb->setEnabled(false);
    m_changed = false;
}

void TDBChanger::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows the explanation of the checked choice before the user has clicked anything.
    RB1Click();
}

void TDBChanger::CBGMTChange()
{
    // Compares with the loaded values instead of noting that an edit took place. Going from GMT A
    // to B and back to A therefore ends as unchanged, and the update choices are disabled again.
    m_changed = CBGMT->currentText() != m_gmtName || CBOP->isChecked() != m_includeOP
                || CBBurden->isChecked() != m_includeBurden;
    // RB1 takes the check mark back first; otherwise a choice that is about to be disabled could
    // stay checked and chosen() would still return it.
    if (!m_changed)
        RB1->setChecked(true);
    for (QRadioButton *rb : {RB2, RB3, RB4, RB5})
        rb->setEnabled(m_changed);
}

QRadioButton *TDBChanger::chosen() const
{
    for (QRadioButton *rb : {RB2, RB3, RB4, RB5})
        if (rb->isChecked())
            return rb;
    return RB1;
}

void TDBChanger::RB1Click()
{
    QRadioButton *rb = chosen();
    const char *text = rb == RB5 ? kRB5Text : rb == RB4 ? kPromptOverriddenText : rb == RB3 ? kNotOverriddenText : rb == RB2 ? kRB2Text : kRB1Text;
    ShowChoiceExplanation(Label11, rb, QString::fromLatin1(text));
}

bool TDBChanger::FormCloseQuery()
{
    QRadioButton *rb = chosen();
    if (ConfirmYesNo(rb->text(), QStringLiteral("And Exit")) != orv::mrYes)
        return false;
    // Without a change the answer is mrCancel whichever button is checked. With one, the codes
    // tell the caller what to do: for example, a toggled burden switch with RB3 checked gives
    // mrYes, and RB5 gives mrIgnore.
    int result = orv::mrCancel;
    if (m_changed)
        result = rb == RB2 ? orv::mrOk : rb == RB3 ? orv::mrYes : rb == RB4 ? orv::mrNo : rb == RB5 ? orv::mrIgnore
                                                                                                      : orv::mrCancel;
    setResult(result);
    return true;
}

void TDBChanger::closeEvent(QCloseEvent *event)
{
    // A close event that arrives while done() below is running goes straight to QDialog, so the
    // user is not asked a second time.
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    // Ends the dialog with the code that FormCloseQuery() has just stored through setResult().
    done(result());
    m_closing = false;
    event->accept();
}

void TDBChanger::reject()
{
    // Escape ends up here. Going through close() makes it ask the same question as Done, where
    // QDialog's own reject() would leave without asking.
    close();
}

void TDBChanger::BB_DoneClick()
{
    close();
}

void TDBChanger::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}
