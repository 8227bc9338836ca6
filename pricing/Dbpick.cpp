/*
 * Lets the user pick a cost database and a GMT, and makes the registry's selection follow the open
 * estimate. Constructing the dialog reads the registry's kind filters, fills the lists and already
 * moves the registry's selection, so a caller sets the filters first. Done only closes the window;
 * PickEstimateDatabaseOfKind then hands the two combo texts to the registry.
 * SelectEstimateDatabase tries the names stored in the estimate, opens the dialog only when both
 * are empty, writes the choice back to the estimate and, if asked, loads the item tree.
 */
#include "pricing/Dbpick.h"

#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "pricing/PricingCommon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Chooses the item of `box` whose text is `name` without regard to case; none (-1) when
// the list has no such item.
void chooseText(QComboBox *box, const QString &name)
{
    // findText also answers -1 for a miss, so callers can test currentIndex() < 0 to see whether
    // the name was found.
    box->setCurrentIndex(name.isEmpty() ? -1 : box->findText(name, Qt::MatchFixedString));
}

} // namespace

TDBPickForm::TDBPickForm(QWidget *parent) :
    TDBPickForm(parent, QStringLiteral("Database Selection KVW"), false)
{
}

TDBPickForm::TDBPickForm(QWidget *parent, const QString &helpScreen, bool contentsOnlyWithoutEstimate) :
    QDialog(parent)
{
    // The controls must exist before FormCreate fills them. FormShow is left to showEvent, because
    // a virtual call from this constructor would not reach the override in TGMTFixForm.
    build();
    m_helpContext = GetHelpTopic(helpScreen);
    FormCreate(contentsOnlyWithoutEstimate);
}

void TDBPickForm::build()
{
    setObjectName(QStringLiteral("DBPickForm"));
    setWindowTitle(QStringLiteral("Database Selection"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Database Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CBDB = new QComboBox(this);
    CBDB->setObjectName(QStringLiteral("CBDB"));
    CBDB->setMinimumWidth(320);
    Label2 = new QLabel(QStringLiteral("Global Modification Table"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CBGMT = new QComboBox(this);
    CBGMT->setObjectName(QStringLiteral("CBGMT"));
    layout->addWidget(Label1);
    layout->addWidget(CBDB);
    layout->addWidget(Label2);
    layout->addWidget(CBGMT);

    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("Done"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setToolTip(QStringLiteral("Close Database Selection"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Database Selection"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setToolTip(QStringLiteral("Help on Database Selection"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);
    // The window takes its size from the layout, so it cannot be resized by hand and follows the
    // longer captions a derived form sets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TDBPickForm::HelpButtonClick);
    // Filling the list also raises this signal, since Qt makes the first item added to an empty
    // combo box current. While m_filling is set the refill is skipped, and FormCreate calls
    // CBDBChange itself once the right database is chosen.
    connect(CBDB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            CBDBChange();
    });
}

void TDBPickForm::FormCreate(bool contentsOnlyWithoutEstimate)
{
    // Without a registry both lists stay empty.
    if (!DBRegistry)
        return;
    const bool estimateOpen = EstimateIsOpen();
    if (estimateOpen) {
        // The type of the open estimate replaces whatever filters the caller set. This has to come
        // before GetDatabaseNames, which is asked for the names under the filters in force.
        SetRegistryKindsFromEstimateType(EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger());
    } else if (contentsOnlyWithoutEstimate) {
        DBRegistry->ShowContents = true;
        DBRegistry->ShowBuilding = false;
    }
    QStringList names;
    DBRegistry->GetDatabaseNames(names);
    m_filling = true;
    CBDB->addItems(names);
    CBDB->setCurrentIndex(-1);
    m_filling = false;

    // This moves the shared selection before the user has answered anything; a cancelled pick
    // therefore has to clear it again.
    if (estimateOpen)
        DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                           EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    else
        DBRegistry->ClearSelection();

    m_filling = true;
    if (DBRegistry->Selected) {
        // The selected GMT is kept aside and chosen last, because CBDBChange refills the GMT list
        // and picks an entry by its own rules.
        const QString gmt = DBRegistry->GetGMTName();
        chooseText(CBDB, DBRegistry->GetDatabaseName());
        CBDBChange();
        chooseText(CBGMT, gmt);
    } else {
        // No pair is selected, either because no estimate is open or because its names were not
        // found. The building database is offered when building databases are shown, the contents
        // one otherwise.
        chooseText(CBDB, QLatin1String(DBRegistry->ShowBuilding ? kStandardBuildingDatabase : kStandardContentsDatabase));
        CBDBChange();
    }
    m_filling = false;
}

// The GMT is looked for in this order: the cabinet record's, if it uses a template from the
// database shown; the registry's, if the estimate uses this database; otherwise the default for
// the database. A name missing from the list falls back to the last entry.
void TDBPickForm::CBDBChange()
{
    const QString shown = CBDB->currentText();
    CBGMT->clear();
    QStringList gmts;
    if (DBRegistry && !shown.isEmpty())
        DBRegistry->GetGMTNames(gmts, shown);
    CBGMT->addItems(gmts);
    if (gmts.isEmpty())
        return;
    CBGMT->setCurrentIndex(0);

    if (EstimateIsOpen()) {
        const QString estimateDb = EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString();
        if (estimateDb != shown) {
            if (CabinetTable && CabinetTable->active()
                && CabinetTable->fieldByName(QStringLiteral("UseTemplate"))->asBoolean()
                && CabinetTable->fieldByName(QStringLiteral("B_DB"))->asString() == shown) {
                // This choice ends the method, so the default GMT does not replace the template's.
                chooseText(CBGMT, CabinetTable->fieldByName(QStringLiteral("B_GMT"))->asString());
                if (CBGMT->currentIndex() < 0)
                    CBGMT->setCurrentIndex(CBGMT->count() - 1);
                return;
            }
            chooseText(CBGMT, GetDefaultGMTName(shown));
        } else {
            // DBRegistry needs no test here: the GMT list can only have entries when it exists.
            chooseText(CBGMT, DBRegistry->GetGMTName());
        }
    } else {
        chooseText(CBGMT, GetDefaultGMTName(shown));
    }
    // A list that is not empty thus ends with a choice: with three GMTs and no match, index 2 is
    // taken.
    if (CBGMT->currentIndex() < 0)
        CBGMT->setCurrentIndex(CBGMT->count() - 1);
}

void TDBPickForm::showEvent(QShowEvent *event)
{
    // FormShow is virtual and runs at each showing, after construction is complete, so a derived
    // form's version is the one called.
    QDialog::showEvent(event);
    FormShow();
}

void TDBPickForm::FormShow()
{
    if (IsContractorEdition())
        Label2->setText(QStringLiteral("Global Pricing Tables"));
}

void TDBPickForm::HelpButtonClick()
{
    ShowHelpTopic(m_helpContext);
}

// ---------------------------------------------------------------- TGMTFixForm

TGMTFixForm::TGMTFixForm(QWidget *parent) :
    TDBPickForm(parent, QStringLiteral("Database Selection KVW"), IsContractorEdition())
{
    // The base constructor has already built and filled the dialog, so only names and captions are
    // replaced here.
    setObjectName(QStringLiteral("GMTFixForm"));
    setWindowTitle(QStringLiteral("User GMT Update"));
    Label1->setText(QStringLiteral("Database Containing GMT To Update"));
    Label2->setText(QStringLiteral("User GMT To Update"));
    OkBtn->setText(QStringLiteral("Update"));
}

// Left empty on purpose of keeping "User GMT To Update": the base version would overwrite that
// caption in the contractor edition.
void TGMTFixForm::FormShow()
{
}

// ---------------------------------------------------------------- entry routines

bool PickEstimateDatabaseOfKind(bool showContents, bool showBuilding)
{
    if (!DBRegistry)
        return false;
    // Both filters must be set before the form is made, as its constructor reads them. They keep
    // their values after the dialog closes.
    DBRegistry->ShowContents = showContents;
    DBRegistry->ShowBuilding = showBuilding;
    TDBPickForm form;
    if (orv::controls::ShowModal(form) == QDialog::Accepted) {
        DBRegistry->Select(form.CBDB->currentText(), form.CBGMT->currentText());
        return true;
    }
    DBRegistry->ClearSelection();
    return false;
}

bool PickEstimateDatabase()
{
    return PickEstimateDatabaseOfKind(true, true);
}

namespace {

// True when the loaded item tree was built from the registry's selected pair.
bool treeHoldsSelection()
{
    // An empty tree, or one without a header, counts as not holding the selection, which makes a
    // reload due.
    if (!CostDbOutline || CostDbOutline->ItemCount() == 0 || !CostDbOutline->Header())
        return false;
    const TDBHeader *header = CostDbOutline->Header();
    return header->DatabaseName == DBRegistry->GetDatabaseName() && header->GMTName == DBRegistry->GetGMTName();
}

bool loadSelectionIfAsked(bool reload)
{
    // The tree is loaded only when it differs from the selection, so repeated calls with the same
    // pair do not load it again. Without `reload` a differing tree stays as it is.
    if (!treeHoldsSelection() && reload) {
        BusyCursor busy;
        LoadDatabase(true);
    }
    return true;
}

QString conversionNotice(const QString &databaseName, const QString &target)
{
    // The empty entry becomes a blank line between the two sentences once the lines are joined.
    return QStringList{QStringLiteral("Repair Database used was the \"%1\".").arg(databaseName),
                       QStringLiteral("Scoping can not be opened until the estimate has been converted"),
                       QStringLiteral("to use the \"%1\" pricing database (GMT).").arg(target),
                       QString(),
                       QStringLiteral("Choose the Pellworth/Orvane pricing database (GMT) from the "),
                       QStringLiteral("Building Estimate->Database button.")}
        .join(QStringLiteral("\r\n"));
}

void showError(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

} // namespace

bool SelectEstimateDatabase(bool reload)
{
    if (!DBRegistry || !EstimateIsOpen())
        return false;
    const QString databaseName = EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString();
    const QString gmtName = EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString();
    DBRegistry->Select(databaseName, gmtName);
    if (DBRegistry->Selected)
        return loadSelectionIfAsked(reload);

    // An estimate that names a pair which cannot be selected gets a message and no dialog, so its
    // stored names are never replaced here.
    if (!databaseName.isEmpty() || !gmtName.isEmpty()) {
        // The name is compared in capitals, so the two constants tested below have to be in
        // capitals to match.
        const QString upper = databaseName.toUpper();
        if (DBRegistry->DatabaseSelected)
            showError(QStringLiteral("GMT Not Found [%1].\nChoose a Different One From The Estimate Cover Page").arg(gmtName));
        else if (upper == QLatin1String(kVeltrumResidential))
            orv::Messages().messageDlg(conversionNotice(databaseName, QStringLiteral("Pellworth/ORVANE Commercial/Residential")),
                                       orv::MsgDlgType::Information, orv::mbOK);
        else if (upper == QLatin1String(kVeltrumCommercial))
            orv::Messages().messageDlg(conversionNotice(databaseName, QStringLiteral("Pellworth/ORVANE Commercial")),
                                       orv::MsgDlgType::Information, orv::mbOK);
        else
            showError(QStringLiteral("Repair Database Not Found [%1].\nEstimate Cannot Be Accessed.").arg(databaseName));
        return false;
    }

    // A pick that ends without a complete pair (a database without GMTs, an estimate type
    // that offers no databases) stores nothing: the caller must not go on without a
    // loaded database.
    if (!PickEstimateDatabase() || !DBRegistry->Selected)
        return false;
    const QString chosenDb = DBRegistry->GetDatabaseName();
    const QString chosenGmt = DBRegistry->GetGMTName();
    // A record the caller was already editing is posted and put back into edit mode; otherwise the
    // edit is opened and closed here. Either way the caller finds the table in the mode it left
    // it.
    const bool wasEditing = IsInEditMode(EstimateTable);
    if (!wasEditing)
        AbortIfFailed(SafeEdit(EstimateTable, 999));
    EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->setAsString(chosenDb);
    EstimateTable->fieldByName(QStringLiteral("GMTName"))->setAsString(chosenGmt);
    if (wasEditing)
        PostAndEdit(EstimateTable);
    else
        SafePostOrAbort(EstimateTable, 999);
    return loadSelectionIfAsked(reload);
}
