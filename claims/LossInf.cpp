/*
 * Builds a page of controls bound to the current FolderTable row and to nine party tables, and
 * keeps that row in edit mode while the user works. The constructor creates the widgets first,
 * then puts the row in edit, opens the party views and loads the first tab. Signals and filtered
 * events lead to short handlers, mostly run through RunGuarded, so a failed one leaves the page
 * open. One set of insured boxes and one phone box serve four people: changing the tab or phone
 * type points them at other fields. Closing copies the party views into the row, closes them, and
 * posts the row last.
 */
#include "claims/LossInf.h"

#include "claims/ClaimScreenSupport.h"
#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "claims/ClaimAddressRules.h"
#include "claims/ClaimDialogs.h"
#include "claims/ClaimPickLists.h"
#include "claims/PartySlots.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextStream>
#include <QVBoxLayout>

using orv::dataui::FieldLink;

// The spacing matters: PhoneEnter compares the box with this exact text, and leaving an untouched
// empty box stores this same text in the field.
const QString TForm_LossInf::kEmptyPhone = QStringLiteral("(   )    -    ");

namespace {

constexpr int kMsgId = 999;
// The three bytes are equal, so the value reads the same in RGB and BGR order. QColor ignores the
// alpha byte of a QRgb, so the grey is opaque.
constexpr QRgb kFirstInsuredGrey = 0xD1D1D1; // colour value 13750737

// The static is built on the first call, so registering does not depend on the order in which
// globals are initialised. Until a function is registered its member is empty, and calling it
// throws std::bad_function_call, which RunGuarded does not catch.
LossInformationServices &services()
{
    static LossInformationServices s;
    return s;
}


// Position in the table decides the slot number: entry i is slot -(i + 1), so entry 0 is slot -1
// and entry 8 is slot -9. Reordering the entries would tie captions to the wrong rows. An empty
// `button` gives no button at the top and an empty `shown` gives no line among the parties.
struct PartySlot {
    const char *shown;  // the field the page shows; empty: none
    const char *caption;
    const char *button;
    const char *hint;
    const char *name;   // object name stem
};
// What the page shows of each slot; the slot's row and role are those of PartySlots.h.
constexpr PartySlot kSlots[TForm_LossInf::kSlotCount] = {
    {"Company", "Carrier:", "Carrier", "Client / Carrier Details", "Carrier"},
    {"Company", "Agency:", "Agency", "Agency Details", "Agency"},
    {"Company", "Adj. Co.:", "Adj. Co.", "Adjusting Company Details", "AdjCompany"},
    {"Last Name", "Adjuster:", "Adjuster", "Adjuster Details", "Adjuster"},
    {"Company", "Contractor:", "Cont.", "Contractor Details", "Contractor"},
    {"", "", "", "", "Estimator"},
    {"Company", "Mortgagee 1:", "Mort 1", "Mortgagee 1 Details", "Mortgagee1"},
    {"Company", "Mortgagee 2:", "Mort 2", "Mortgagee 2 Details", "Mortgagee2"},
    {"Last Name", "Other:", "Other", "Other Contact Details", "Other"},
};

// The insured boxes, in order: name, first name, initial, street, city, state, zip.
const char *const kInsuredCaptions[] = {"Insured Last Name or Business Name", "First Name", "MI", "Mailing Address",
                                        "City", "State", "Zip Code"};
// Runs parallel to kInsuredCaptions and to the first seven values of Part, so the three must keep
// the same order and length.
const char *const kInsuredBoxes[] = {"InsLastName", "InsFirstName", "InsMI", "InsStreet", "InsCity", "InsState", "InsZip"};
// The first seven values also index m_insuredLinks and m_insuredCaptions and serve as grid rows.
// Address parts must stay from pStreet to pZip, because buildPage uses `part >= pStreet` to choose
// the boxes that copy on exit.
enum Part { pLast, pFirst, pInitial, pStreet, pCity, pState, pZip, pHome, pWork, pExt, pFax };
// Indexed by Part. These are the tails of the claims-list field names, and City, State and Zip are
// also handed as they stand to InsuredCityStateZipExit.
const char *const kPartNames[] = {"Last Name", "First Name", "Initial", "Street", "City",     "State",
                                  "Zip",       "Home Phone", "Work Phone", "Work Ext", "Fax"};

// Builds the claims-list field name for a tab and a part. Tab 0 with pZip gives "Primary Ins Zip";
// tab 3 with pLast gives "Claimant_Last_Name".
QString fieldOfTab(int tab, int part)
{
    static const char *const prefixes[] = {"Primary Ins ", "Secondary Ins ", "Other Ins "};
    const QString name = QLatin1String(kPartNames[part]);
    if (tab >= 0 && tab < 3)
        return QLatin1String(prefixes[tab]) + name;
    // The claimant's fields are spelled with underscores instead of spaces. A tab outside 0 to 2
    // ends here, including the -1 that a tab bar without a current tab reports.
    return QStringLiteral("Claimant_") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Without grey, the colour comes from the application's palette and not from what the box had
// before, so repeated calls cannot leave a box grey by mistake.
void paintBox(QWidget *box, bool grey)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, grey ? QColor(kFirstInsuredGrey) : QApplication::palette().color(QPalette::Base));
    box->setPalette(palette);
}

void setBold(QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}


} // namespace

// The whole set is replaced. A subsystem that supplies only its own function must start from a
// copy of GetLossInformationServices(), or it empties the functions registered before it.
void SetLossInformationServices(const LossInformationServices &s)
{
    services() = s;
}

const LossInformationServices &GetLossInformationServices()
{
    return services();
}

// ---------------------------------------------------------------- creation

TForm_LossInf *TForm_LossInf::CreateInPanel(QWidget *owner, QLabel *hostPanel, const QString &caption,
                                            const QString &claimDir)
{
    return new TForm_LossInf(owner, hostPanel, caption, claimDir);
}

TForm_LossInf::TForm_LossInf(QWidget *owner, QLabel *hostPanel, const QString &caption, const QString &claimDir)
    : TOrvaneReportForm(owner), m_claimDir(claimDir), m_hostPanel(hostPanel),
      m_claims(new orv::dataui::DataSource(FolderTable, this))
{
    setObjectName(QStringLiteral("TForm_LossInf"));
    setWindowTitle(caption);
    // The sources must exist before buildPage, which links the party edits to them. They hold no
    // table until openPartyViews attaches one.
    for (auto &source : m_slotSources)
        source = new orv::dataui::DataSource(this);
    buildPage();
    // The steps stop at the first failure: if the row cannot be put in edit, no party view is
    // opened and m_slots stays empty, which the closing code allows for. TabSet1Change is called
    // directly because the tab bar's signal for its first tab came before the handler was
    // connected.
    RunGuarded([this] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        m_phoneType->setCurrentIndex(0);
        openPartyViews();
        TabSet1Change(0);
    });
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Loss Information KVW"));
    setProperty("HelpContext", m_helpTopic);
}

TForm_LossInf::~TForm_LossInf()
{
    // Covers a page destroyed without CloseDocument. The guard also keeps an orv::Exception from
    // leaving the destructor, which would end the program.
    if (!m_closed)
        RunGuarded([this] { FormClose(); });
}

void TForm_LossInf::PrintDocument()
{
    // The claim's data prints through the loss control sheet and the report forms.
}

// The answer is false whether the closing steps ran now, had run earlier or stopped with a
// message, so it says nothing about whether the data was stored.
bool TForm_LossInf::CloseDocument()
{
    if (!m_closed)
        RunGuarded([this] { FormClose(); });
    return false;
}

void TForm_LossInf::openPartyViews()
{
    for (int i = 0; i < kSlotCount; ++i) {
        auto &view = m_slots[size_t(i)];
        // The page owns the tables; SlotView and the data sources only lend out raw pointers,
        // which are good while the page lives.
        view = std::make_unique<orv::db::Table>();
        OpenPartySlotRow(*view, m_claimDir, -(i + 1));
        // Attached only after OpenPartySlotRow returns. If that raises an exception, this slot's
        // source and the later ones stay without a table.
        m_slotSources[size_t(i)]->setDataSet(view.get());
    }
}

// Only creates, links and connects; no table is opened or put in edit here. The tab strip and
// phone selector are filled before their signals are connected, so filling them does not run
// handlers that need boxes not yet created.
void TForm_LossInf::buildPage()
{
    auto *layout = new QVBoxLayout(this);

    // Buttons along the top.
    auto *top = new QHBoxLayout;
    auto addButton = [this, top](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        top->addWidget(b);
        return b;
    };
    connect(addButton("CoverBtn", QStringLiteral("Cover."), QStringLiteral("Setup Claim Coverages")), &QPushButton::clicked,
            this, [this] { RunGuarded([this] { CoverClick(); }); });
    connect(addButton("SOLBtn", QStringLiteral("SOL"), QStringLiteral("Statement of Loss Generator")),
            &QPushButton::clicked, this, [this] { RunGuarded([this] { SOLClick(); }); });
    for (int i = 0; i < kSlotCount; ++i) {
        if (!*kSlots[i].button)
            continue;
        // Captured by value below, since the click comes long after the loop has ended.
        const int slot = -(i + 1);
        // The temporary byte array lives until the end of this full statement, which covers the
        // call that copies the name. Entry 0 becomes "CarrierBtn".
        auto *b = addButton((QLatin1String(kSlots[i].name) + QStringLiteral("Btn")).toLatin1().constData(),
                            QLatin1String(kSlots[i].button), QLatin1String(kSlots[i].hint));
        connect(b, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { EditPartyClick(slot); }); });
    }
    connect(addButton("DatesBtn", QStringLiteral("Dates"), QStringLiteral("Important Dates")), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DatesClick(); }); });
    connect(addButton("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help")), &QPushButton::clicked, this,
            [this] { ShowHelpTopic(m_helpTopic); });
    layout->addLayout(top);

    // The claim's own fields.
    auto *claim = new QGridLayout;
    int row = 0;
    auto caption = [this, claim](const QString &text, int r, int c) {
        auto *l = new QLabel(text, this);
        claim->addWidget(l, r, c);
        return l;
    };
    // Returns the link beside the edit, because the city and zip boxes need the link's `exited`
    // signal while other callers take only `.first`.
    auto lineEdit = [this](const char *name, const char *field) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return std::make_pair(e, orv::dataui::linkLineEdit(e, m_claims, QLatin1String(field)));
    };
    auto [fileNumber, fileLink] = lineEdit("ClaimNumberEdit", "ClaimNumber");
    Q_UNUSED(fileLink);
    // textEdited is emitted for typing and not for setText, so text set by the program does not
    // touch the window title or the host panel. The panel may be null.
    connect(fileNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        setWindowTitle(text);
        if (m_hostPanel)
            m_hostPanel->setText(text);
    });
    caption(QStringLiteral("Our File #:"), row, 0);
    claim->addWidget(fileNumber, row, 1);
    caption(QStringLiteral("Policy #:"), row, 2);
    claim->addWidget(lineEdit("PolicyNumberEdit", "PolicyNumber").first, row, 3);
    // The first caption of a grid line advances `row` with ++row; the calls after it reuse the new
    // value, so their order matters.
    caption(QStringLiteral("Claim #:"), ++row, 0);
    claim->addWidget(lineEdit("UsersClaimNameEdit", "UsersClaimName").first, row, 1);
    caption(QStringLiteral("Loss Date:"), row, 2);
    auto *lossDate = new orv::controls::TXXDateDBEdit(this);
    lossDate->setObjectName(QStringLiteral("DateOfLossEdit"));
    lossDate->SetDataSource(m_claims);
    lossDate->SetDataField(QStringLiteral("Dateofloss"));
    connect(lossDate, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { LossDateExit(); }); });
    claim->addWidget(lossDate, row, 3);

    caption(QStringLiteral("Loss Type:"), ++row, 0);
    auto *lossType = new QComboBox(this);
    lossType->setObjectName(QStringLiteral("TypeOfLossCombo"));
    // Editable, so a loss type that is not in ClaimLossTypes() can be typed in.
    lossType->setEditable(true);
    lossType->setMaxVisibleItems(14);
    lossType->addItems(ClaimLossTypes());
    orv::dataui::linkComboBox(lossType, m_claims, QStringLiteral("TypeOfLoss"));
    claim->addWidget(lossType, row, 1);
    caption(QStringLiteral("Claim Type:"), row, 2);
    auto *claimType = new QComboBox(this);
    claimType->setObjectName(QStringLiteral("ClaimTypeCombo"));
    for (const auto &[name, code] : ClaimTypeChoices())
        claimType->addItem(name, code);
    orv::dataui::linkComboBox(claimType, m_claims, QStringLiteral("ClaimType"));
    claim->addWidget(claimType, row, 3);
    caption(QStringLiteral("Loss Payee:"), ++row, 0);
    claim->addWidget(lineEdit("LossPayeeEdit", "losspayee").first, row, 1);
    caption(QStringLiteral("Cat:"), row, 2);
    claim->addWidget(lineEdit("CatNumberEdit", "CatNumber").first, row, 3);

    caption(QStringLiteral("Loss Address:"), ++row, 0);
    auto *lossStreet = new QPlainTextEdit(this);
    lossStreet->setObjectName(QStringLiteral("LossStreetMemo"));
    lossStreet->setMaximumHeight(50);
    // The filter handles only the selection on entry and exit; the copying to the insureds hangs
    // on the link's `exited` signal.
    lossStreet->installEventFilter(this);
    connect(orv::dataui::linkMemo(lossStreet, m_claims, QStringLiteral("LSTREET")), &FieldLink::exited, this,
            [this] { RunGuarded([this] { LossStreetExit(); }); });
    claim->addWidget(lossStreet, row, 1, 1, 3);
    caption(QStringLiteral("City"), ++row, 0);
    auto [lossCity, lossCityLink] = lineEdit("LossCityEdit", "LCITY");
    claim->addWidget(lossCity, row, 1);
    connect(lossCityLink, &FieldLink::exited, this, [this] { RunGuarded([this] { LossCityStateZipExit(QStringLiteral("City")); }); });
    caption(QStringLiteral("State"), row, 2);
    auto *lossState = new QComboBox(this);
    lossState->setObjectName(QStringLiteral("LossStateCombo"));
    lossState->addItems(kStates);
    connect(orv::dataui::linkComboBox(lossState, m_claims, QStringLiteral("lstate")), &FieldLink::exited, this,
            [this] { RunGuarded([this] { LossCityStateZipExit(QStringLiteral("State")); }); });
    claim->addWidget(lossState, row, 3);
    caption(QStringLiteral("Zip Code"), ++row, 0);
    auto [lossZip, lossZipLink] = lineEdit("LossZipEdit", "lzip");
    claim->addWidget(lossZip, row, 1);
    connect(lossZipLink, &FieldLink::exited, this, [this] { RunGuarded([this] { LossCityStateZipExit(QStringLiteral("Zip")); }); });
    layout->addLayout(claim);

    // The insureds and the claimant.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    for (const char *tab : {"1st Insured", "2nd Insured", "3rd Insured", "Claimant"})
        m_tabs->addTab(QLatin1String(tab));
    layout->addWidget(m_tabs);
    auto *insured = new QGridLayout;
    // Builds the boxes once, linked to the first insured's fields. TabSet1Change later points the
    // same seven links at another person's fields, so no box exists per tab.
    for (int part = 0; part < 7; ++part) {
        auto *label = new QLabel(QLatin1String(kInsuredCaptions[part]), this);
        label->setObjectName(QLatin1String(kInsuredBoxes[part]) + QStringLiteral("Label"));
        m_insuredCaptions[size_t(part)] = label;
        QWidget *box = nullptr;
        const QString field = fieldOfTab(0, part);
        if (part == pStreet) {
            auto *memo = new QPlainTextEdit(this);
            memo->setMaximumHeight(50);
            memo->installEventFilter(this);
            m_insuredLinks[size_t(part)] = orv::dataui::linkMemo(memo, m_claims, field);
            box = memo;
        } else if (part == pState) {
            auto *combo = new QComboBox(this);
            combo->addItems(kStates);
            m_insuredLinks[size_t(part)] = orv::dataui::linkComboBox(combo, m_claims, field);
            box = combo;
        } else {
            auto *edit = new QLineEdit(this);
            m_insuredLinks[size_t(part)] = orv::dataui::linkLineEdit(edit, m_claims, field);
            box = edit;
        }
        box->setObjectName(QLatin1String(kInsuredBoxes[part]));
        // Only the address parts, pStreet to pZip, offer their value to the second insured on
        // exit; the three name boxes have no such handler.
        if (part >= pStreet)
            connect(m_insuredLinks[size_t(part)], &FieldLink::exited, this, [this, part] {
                RunGuarded([this, part] {
                    if (part == pStreet)
                        InsuredStreetExit();
                    else
                        InsuredCityStateZipExit(QLatin1String(kPartNames[part]));
                });
            });
        insured->addWidget(label, part, 0);
        insured->addWidget(box, part, 1, 1, 3);
    }
    m_phoneType = new QComboBox(this);
    m_phoneType->setObjectName(QStringLiteral("PhoneTypeCombo"));
    m_phoneType->addItems({QStringLiteral("Home Phone"), QStringLiteral("Work Phone"), QStringLiteral("Facsimile")});
    // Unlike its neighbours this box is linked to no field. PhoneTypeChange loads it and PhoneExit
    // stores it, with m_phoneField naming the field in between.
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("PhoneEdit"));
    m_phone->installEventFilter(this);
    m_extCaption = new QLabel(QStringLiteral("Ext:"), this);
    m_extCaption->setObjectName(QStringLiteral("ExtLabel"));
    m_ext = new QLineEdit(this);
    m_ext->setObjectName(QStringLiteral("ExtEdit"));
    m_extLink = orv::dataui::linkLineEdit(m_ext, m_claims, fieldOfTab(0, pExt));
    // Rows 0 to 6 hold the parts pLast to pZip, so the phone line takes row 7.
    insured->addWidget(m_phoneType, 7, 0);
    insured->addWidget(m_phone, 7, 1);
    insured->addWidget(m_extCaption, 7, 2);
    insured->addWidget(m_ext, 7, 3);
    layout->addLayout(insured);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { RunGuarded([this, tab] { TabSet1Change(tab); }); });
    connect(m_phoneType, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { PhoneTypeChange(); }); });

    // The parties.
    auto *parties = new QGridLayout;
    // Counts the lines actually shown, so the skipped slot -6 leaves no gap: Mortgagee 1 is entry
    // 6 but sits on row 5.
    int partyRow = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        if (!*kSlots[i].shown)
            continue;
        const int slot = -(i + 1);
        const QString stem = QLatin1String(kSlots[i].name);
        auto *label = new QLabel(QLatin1String(kSlots[i].caption), this);
        label->setObjectName(stem + QStringLiteral("Label"));
        // Slot -9 gets neither the hint nor the filter, so a double click on its label clears
        // nothing.
        if (slot != -9) {
            // chopped(1) drops the caption's colon: "Carrier:" ends the hint as "Carrier".
            label->setToolTip(QStringLiteral("Double Click Here To Clear ") + QString(QLatin1String(kSlots[i].caption)).chopped(1));
            label->setProperty("PartySlot", slot);
            label->installEventFilter(this);
        }
        auto *edit = new QLineEdit(this);
        edit->setObjectName(stem + QStringLiteral("Edit"));
        edit->setProperty("PartySlot", slot);
        orv::dataui::linkLineEdit(edit, m_slotSources[size_t(i)], QLatin1String(kSlots[i].shown));
        // Slot numbers run downwards, so this means slots -1 to -5. Only their edits open the
        // picker with Alt+Down; the others use the "..." button.
        if (slot >= -5)
            edit->installEventFilter(this);
        auto *pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(stem + QStringLiteral("PickBtn"));
        pick->setToolTip(QStringLiteral("Access Contact Manager"));
        connect(pick, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { PickPartyClick(slot); }); });
        auto *details = new QPushButton(QStringLiteral("E"), this);
        details->setObjectName(stem + QStringLiteral("DetailsBtn"));
        details->setToolTip(QStringLiteral("Edit ") + QString(QLatin1String(kSlots[i].caption)).chopped(1) +
                            QStringLiteral(" Contact Information"));
        connect(details, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { EditPartyClick(slot); }); });
        parties->addWidget(label, partyRow, 0);
        parties->addWidget(edit, partyRow, 1);
        parties->addWidget(pick, partyRow, 2);
        parties->addWidget(details, partyRow, 3);
        ++partyRow;
    }
    layout->addLayout(parties);
    layout->addStretch(1);
}

// ---------------------------------------------------------------- focus and keys

void TForm_LossInf::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // Checked each time the page is shown, not just the first. The box is found by its object
    // name, as the page keeps no pointer to it.
    if (DetailsOpenedByMouse)
        if (auto *file = findChild<QLineEdit *>(QStringLiteral("ClaimNumberEdit")))
            file->setFocus();
}

bool TForm_LossInf::eventFilter(QObject *watched, QEvent *event)
{
    // The phone box is tested first because it is also a QLineEdit. Otherwise it would fall into
    // the Alt+Down branch below, and it carries no PartySlot.
    if (watched == m_phone) {
        // The filter sees the event before the edit does. Queuing PhoneEnter lets the edit finish
        // its own focus handling first, which could otherwise move the cursor again.
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { PhoneEnter(); }, Qt::QueuedConnection);
        else if (event->type() == QEvent::FocusOut)
            RunGuarded([this] { PhoneExit(); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(watched)) {
        // The address memos select their whole text on entry and drop the selection on exit.
        if (event->type() == QEvent::FocusIn)
            memo->selectAll();
        else if (event->type() == QEvent::FocusOut) {
            // textCursor() returns a copy, so the cleared selection has to be set back to take
            // effect.
            QTextCursor c = memo->textCursor();
            c.clearSelection();
            memo->setTextCursor(c);
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QLabel *>(watched)) {
        // toInt() gives 0 when the property is missing, and SlotView cannot index slot 0. A label
        // given this filter must therefore have its PartySlot set, as buildPage does.
        const int slot = watched->property("PartySlot").toInt();
        RunGuarded([this, slot] { ClearPartyClick(slot); });
        return true;
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Other keys fall through to the base class and the edit; only this combination is
        // consumed, by returning true.
        if (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier)) {
            const int slot = watched->property("PartySlot").toInt();
            RunGuarded([this, slot] { PickPartyClick(slot); });
            return true;
        }
    }
    return TOrvaneReportForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- insureds and phones

QString TForm_LossInf::tabField(int part) const
{
    // Takes the tab from the strip itself. PhoneTypeChange depends on this, so TabSet1Change must
    // be called with the tab that is already current.
    return fieldOfTab(m_tabs->currentIndex(), part);
}

orv::db::Field *TForm_LossInf::claimField(const QString &name) const
{
    return FolderTable->fieldByName(name);
}

void TForm_LossInf::TabSet1Change(int tab)
{
    // Posted while the boxes still point at the previous person's fields, so what was typed there
    // is stored before the links move. A failure here leaves the old fields in place.
    SafePostOrAbort(FolderTable, kMsgId);
    const bool first = tab == 0;
    for (int part = 0; part < 7; ++part) {
        // With tab 1 the first box moves to "Secondary Ins Last Name". Only the first insured's
        // boxes are grey with bold captions.
        m_insuredLinks[size_t(part)]->setFieldName(fieldOfTab(tab, part));
        setBold(m_insuredCaptions[size_t(part)], first);
        paintBox(m_insuredLinks[size_t(part)]->control(), first);
    }
    // The post ended edit mode, so the row is put back in edit for the newly shown fields.
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    // The phone field depends on the tab as well as the phone type, so the phone box is reloaded
    // too.
    PhoneTypeChange();
}

void TForm_LossInf::PhoneTypeChange()
{
    // Starts from the plain look without the extension; the cases below add back only what
    // applies.
    paintBox(m_phone, false);
    setBold(m_phoneType, false);
    m_extCaption->hide();
    m_ext->hide();
    const int type = m_phoneType->currentIndex();
    // Type 1 on the second tab gives "Secondary Ins Work Phone" and type 2 on the first gives
    // "Primary Ins Fax". Other values, including -1 for no selection, mean the home phone.
    m_phoneField = tabField(type == 1 ? pWork : type == 2 ? pFax : pHome);
    if (type == 1) {
        // The extension link moves only for the work phone. For the other types it keeps its
        // earlier field, but its box is hidden.
        m_extLink->setFieldName(tabField(pExt));
        m_extCaption->show();
        m_ext->show();
    }
    if (m_phoneField == QLatin1String("Primary Ins Home Phone")) {
        paintBox(m_phone, true);
        setBold(m_phoneType, true);
    }
    QString value;
    // A field that cannot be read shows the empty pattern, just as an empty value does, so the box
    // is never left with the previous person's number.
    try {
        value = claimField(m_phoneField)->asString();
    } catch (const orv::Exception &) {
        value = kEmptyPhone;
    }
    m_phone->setText(value.isEmpty() ? kEmptyPhone : value);
}

void TForm_LossInf::PhoneEnter()
{
    // Position 1 lies just after the opening bracket, where the first digit of the area code goes.
    // A box with a number in it keeps its cursor.
    if (m_phone->text() == kEmptyPhone)
        m_phone->setCursorPosition(1);
}

void TForm_LossInf::PhoneExit()
{
    // The field name is empty until PhoneTypeChange has first run, and the claims table may
    // already be closed when focus leaves; in both cases nothing can be stored.
    if (m_phoneField.isEmpty() || !FolderTable->active())
        return;
    try {
        // Only a row in browse state needs edit(); a row already being edited is left as it is.
        if (FolderTable->state() == orv::db::DataSetState::Browse)
            FolderTable->edit();
        claimField(m_phoneField)->setAsString(m_phone->text());
    } catch (const orv::Exception &) {
        // When the text cannot be stored, the field gets the empty pattern instead, and the box
        // keeps what was typed.
        claimField(m_phoneField)->setAsString(kEmptyPhone);
    }
    // Only the first insured's home phone is passed on to the second; the other phone types and
    // people stay separate.
    if (m_phoneField == QLatin1String("Primary Ins Home Phone"))
        CopyPrimaryHomePhoneToSecondary(kEmptyPhone);
}

// ---------------------------------------------------------------- defaults copied

void TForm_LossInf::LossDateExit()
{
    RejectFutureLossDate();
}

void TForm_LossInf::LossStreetExit()
{
    // buildPage always makes this box a QPlainTextEdit, so the cast succeeds. The text is read
    // from the box on screen and so belongs to the person whose tab is selected.
    auto *insuredStreet = qobject_cast<QPlainTextEdit *>(m_insuredLinks[pStreet]->control());
    CopyLossStreetToInsureds(insuredStreet->toPlainText().isEmpty());
}

void TForm_LossInf::LossCityStateZipExit(const QString &part)
{
    CopyLossPartToInsureds(part);
}

void TForm_LossInf::InsuredStreetExit()
{
    // The link's field name tells whose street the box holds; it has this value only while linked
    // for tab 0.
    if (m_insuredLinks[pStreet]->fieldName() == QLatin1String("Primary Ins Street"))
        CopyPrimaryStreetToSecondary();
}

void TForm_LossInf::InsuredCityStateZipExit(const QString &part)
{
    if (m_tabs->currentIndex() == 0)
        CopyPrimaryPartToSecondary(part);
}

// ---------------------------------------------------------------- buttons

void TForm_LossInf::CoverClick()
{
    const auto &s = services();
    s.newCoverage(this);
    // Without an estimate file in the claim's folder, or without the shared table, there are no
    // stored totals to bring up to date after the worksheet closes.
    if (!QFileInfo::exists(QDir(m_claimDir).filePath(QStringLiteral("Estimate.db"))) || !EstimateTable)
        return;
    // The shared table may still be open on something else, so it is closed before its database
    // and table name are changed.
    SafeClose(EstimateTable, kMsgId);
    EstimateTable->setDatabaseName(m_claimDir);
    EstimateTable->setTableName(QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
    // Lives to the end of the function, so it covers the early return, the loop and an exception
    // raised in either.
    SafeCloseScope closeEstimates(EstimateTable);
    if (EstimateTable->isEmpty()) {
        ApplyClaimCoverages();
        return;
    }
    // StoreClaimBreakoutTotals takes no argument; what differs between its calls is the table's
    // current row, so the loop must not move the table before calling it. Rows of other types are
    // passed over.
    for (EstimateTable->first(); !EstimateTable->eof(); EstimateTable->next()) {
        const int type = EstimateTable->fieldByName(QStringLiteral("EstimateType"))->asInteger();
        if (type == 2 || type == 8 || type == 9)
            StoreClaimBreakoutTotals();
    }
}

void TForm_LossInf::SOLClick()
{
    const auto &s = services();
    s.statementOfLoss(this);
}

void TForm_LossInf::DatesClick()
{
    // The dialog can live on the stack because ShowModal returns only once it is closed. It gets
    // the same FolderTable the page has in edit, not a copy.
    TPropertyInfo dates(this);
    dates.setLocalClaimSource(FolderTable);
    orv::controls::ShowModal(dates);
}

void TForm_LossInf::EditPartyClick(int slot)
{
    const auto &s = services();
    s.editClaimParty(this, slot, SlotView(slot));
}

// Reached from the "..." button and from Alt+Down. pickParty takes the view before the slot, the
// reverse of the other two contact operations.
void TForm_LossInf::PickPartyClick(int slot)
{
    const auto &s = services();
    s.pickParty(this, SlotView(slot), slot, QString());
}

void TForm_LossInf::ClearPartyClick(int slot)
{
    const auto &s = services();
    s.clearClaimParty(slot, SlotView(slot));
}

// ---------------------------------------------------------------- closing

void TForm_LossInf::copySlotsToClaim()
{
    if (FolderTable->state() == orv::db::DataSetState::Browse)
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    // Slot numbers are negative, so the loop counts down from the first slot to the last.
    for (int slot = kFirstPartySlot; slot >= kLastPartySlot; --slot) {
        orv::db::Table *view = SlotView(slot);
        // A view that was never opened is skipped, so the claim's fields for that party keep their
        // stored values instead of being overwritten.
        if (view && view->active())
            WriteClaimPartyFields(slot, view);
    }
}

void TForm_LossInf::FormClose()
{
    if (m_closed)
        return;
    // Set before the work starts, so a later call, such as the one from the destructor, does
    // nothing even if a step below fails. The closing steps are therefore tried only once.
    m_closed = true;
    // What the phone box holds is written before the row is posted.
    if (m_phone->hasFocus())
        PhoneExit();
    // Must come before the loop below, which closes the views these values are read from.
    if (FolderTable && FolderTable->active())
        copySlotsToClaim();
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_slots[size_t(i)])
            continue;
        // Detached first, so the linked edit no longer refers to the table while it is posted and
        // closed. A failure in one slot ends the closing and leaves the later slots and the claims
        // row unposted.
        m_slotSources[size_t(i)]->setDataSet(nullptr);
        AbortIfFailed(SafePost(m_slots[size_t(i)].get(), kMsgId));
        AbortIfFailed(SafeClose(m_slots[size_t(i)].get(), kMsgId));
    }
    // Last of the posts, because the phone box and the party copies have just changed this row.
    // The due dates are recomputed only if it succeeds.
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    RecalcDiaryDueDates();
}

// ---------------------------------------------------------------- registration

void RegisterLossInformationPage()
{
    // The form is looked up by this name, so registration must run before a claim view asks for
    // the page. The lambda captures nothing and takes what it needs from the request.
    RegisterDocumentForm(QStringLiteral("TForm_LossInf"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TForm_LossInf::CreateInPanel(r.owner, r.captionBar, r.claimCaption, r.claimDir);
    });
}
