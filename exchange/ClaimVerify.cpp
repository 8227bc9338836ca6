/*
 * Lets the user fill in a claim's empty required fields before upload, then brings the claim
 * folder's own table up to date. One table of field descriptions drives the building of the
 * controls, the check and the focus, and its index is shared by controls, labels and field links.
 * The window needs this order: construct, test created(), call FindClaim, call
 * CheckRequiredFields, show. Showing puts the row in edit state. The buttons set Cancelled and
 * leave through done(), which posts the row, copies it to the folder unless cancelled, and closes
 * both tables.
 */
#include "exchange/ClaimVerify.h"

#include "claims/ClaimPickLists.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Selects the control built for a field. LastName is a text field that also brings the first name
// and initial edits, and LossType is the one combo box that accepts free typing.
enum class Kind { Text, Date, Policy, LossType, ClaimType, LastName, Memo, State };

// One checked field and its control. The position in kFields is also the index into Controls,
// Labels and m_links, and the constructor and showEvent use some positions as plain numbers, so a
// reordering must be carried through there.
struct RequiredField {
    const char *field;
    const char *name; // the control's component name
    const char *label;
    // Runs from 1 to 14 without repeats and is separate from the checking order: TypeOfPolicy is
    // checked fifth but has code 9. Zero must stay unused, because it stands for nothing missing.
    int focusCode;
    Kind kind;
};

// The fields in the order of checking.
constexpr RequiredField kFields[TFormClaimVerify::kRequired] = {
    {"UsersClaimName", "DBEUsersClaimName", "Our File #:", 1, Kind::Text},
    {"ClaimNumber", "DBEClaimNumber", "Claim #:", 2, Kind::Text},
    {"PolicyNumber", "DBEPolicyNumber", "Policy #:", 3, Kind::Text},
    {"DateOfLoss", "DBDLoss", "Loss Date:", 4, Kind::Date},
    {"TypeOfPolicy", "DBLCBPolicyType", "Type of Policy:", 9, Kind::Policy},
    {"TypeOfLoss", "DBCBLossType", "Loss Type:", 8, Kind::LossType},
    {"ClaimType", "DBCBClaimType", "Claim Type:", 7, Kind::ClaimType},
    {"DReceived", "DBDReceived", "Received:", 5, Kind::Date},
    {"DAssigned", "DBDAssigned", "Assigned:", 6, Kind::Date},
    {"Primary Ins Last Name", "DBELastName", "Home Owner\r\nor Business:", 10, Kind::LastName},
    {"LStreet", "DBMStreet", "Loss Address:", 11, Kind::Memo},
    {"LCity", "DBECity", "City, State, Zip:", 12, Kind::Text},
    {"LState", "DBCBState", "City, State, Zip:", 13, Kind::State},
    {"LZip", "DBEZip", "City, State, Zip:", 14, Kind::Text},
};

const QString kAllowIgnoreText = QStringLiteral(
    "Click IGNORE to bypass Verifcation for this claim and upload it.\r\nClick IGNORE ALL to bypass Verification for all "
    "claims to be uploaded.\r\nClick OK once you have entered all required fields.\r\nClick CANCEL to skip uploading this "
    "claim.");
const QString kOkCancelText =
    QStringLiteral("Click OK once you have entered all required fields.\r\nClick CANCEL to skip uploading this claim.");

// Takes the colour from the application's palette, not the widget's own, because the widget's Base
// entry is overwritten here and a second call must not build on the first.
void setBackground(QWidget *w, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(role));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

void CopyCatalogueRowToClaimFolder(int claimId)
{
    orv::Quietly([claimId] {
        // This is a separate view of the catalogue, so a caller with pending edits must post them
        // before calling.
        orv::db::Table catalogue(DataRoot(), QStringLiteral("Claims.db"));
        // The safe operations return true on failure, here and below.
        if (SafeOpen(&catalogue, 999))
            orv::SilentAbort();
        if (!catalogue.locate(QStringLiteral("ClaimID"), {claimId})) {
            SafeClose(&catalogue, 999);
            return;
        }
        const QString subDir = catalogue.fieldByName(QStringLiteral("ClaimSubDir"))->asString();
        const QString folder = ResolvePath(DataRoot(), catalogue.fieldByName(QStringLiteral("ClaimDir"))->asString()
                                                           + QLatin1Char('/') + subDir);
        // With an empty ClaimSubDir the path would be ClaimDir itself and not the claim's own
        // folder, so such a row is passed over quietly, as is a folder without the table.
        if (subDir.isEmpty() || !QFileInfo::exists(ResolvePath(folder, QStringLiteral("claims.db")))) {
            SafeClose(&catalogue, 999);
            return;
        }
        orv::db::Table own(folder, QStringLiteral("Claims.db"));
        if (SafeOpen(&own, 999))
            orv::SilentAbort();
        own.first();
        // An empty table stands at its end right after first(), so it gets a new row; otherwise
        // its first row is overwritten.
        const bool failed = own.eof() ? SafeAppend(&own, 999) : SafeEdit(&own, 999);
        if (failed)
            orv::SilentAbort();
        CopyRecordFields(&catalogue, &own);
        if (SafePost(&own, 999) || SafeClose(&own, 999) || SafeClose(&catalogue, 999))
            orv::SilentAbort();
    });
}

QColor TFormClaimVerify::MissingColour()
{
    return QColor(0x80, 0, 0);
}

// Builds the controls from kFields, then opens the tables, fills the lists and links the combo
// boxes. If a table does not open, it returns early with m_created still false and the combo boxes
// unlinked, so the caller must test created().
TFormClaimVerify::TFormClaimVerify(QWidget *owner, bool allowIgnore) : QDialog(owner), m_allowIgnore(allowIgnore)
{
    setObjectName(QStringLiteral("FormClaimVerify"));
    setWindowTitle(QStringLiteral("Claim Verification"));
    ClaimsTable = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("Claims.DB"));
    PoliciesTable = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("POLICIES.DB"));
    m_source = new orv::dataui::DataSource(ClaimsTable.get(), this);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    for (int i = 0; i < kRequired; ++i) {
        const RequiredField &f = kFields[i];
        const QString field = QLatin1String(f.field);
        QWidget *control = nullptr;
        // Stays null for combo boxes in this loop, as they are linked once their lists are filled.
        // Code that walks m_links therefore tests for null.
        orv::dataui::FieldLink *link = nullptr;
        switch (f.kind) {
        case Kind::Text:
        case Kind::LastName: {
            auto *edit = new QLineEdit(this);
            link = orv::dataui::linkLineEdit(edit, m_source, field);
            control = edit;
            break;
        }
        case Kind::Date: {
            auto *edit = new QDateEdit(this);
            edit->setCalendarPopup(true);
            // A QDateEdit shows its special text when it stands at its minimum date, so 30
            // December 1899 appears as a blank.
            edit->setMinimumDate(QDate(1899, 12, 30));
            edit->setSpecialValueText(QStringLiteral(" "));
            link = orv::dataui::linkDateEdit(edit, m_source, field);
            edit->setWhatsThis(QString::number(GetHelpTopic(QStringLiteral("Calendar"))));
            control = edit;
            break;
        }
        case Kind::Policy:
        case Kind::ClaimType:
        case Kind::State:
        case Kind::LossType: {
            auto *combo = new QComboBox(this);
            combo->setEditable(f.kind == Kind::LossType);
            if (f.kind == Kind::State)
                combo->addItems(kStates);
            control = combo;
            break;
        }
        case Kind::Memo: {
            auto *memo = new QPlainTextEdit(this);
            memo->setMaximumHeight(50);
            link = orv::dataui::linkMemo(memo, m_source, field);
            control = memo;
            break;
        }
        }
        control->setObjectName(QLatin1String(f.name));
        Controls[i] = control;
        m_links[i] = link;
        Labels[i] = new QLabel(QString::fromLatin1(f.label).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
        Labels[i]->setObjectName(QStringLiteral("Lbl_") + QLatin1String(f.name));
        grid->addWidget(Labels[i], row, 0);
        grid->addWidget(control, row, 1);
        // First name and initial are not checked themselves; through setEditable they open and
        // close together with the last name.
        if (f.kind == Kind::LastName) {
            LblLastName = new QLabel(QStringLiteral("Last Name"), this);
            LblLastName->setObjectName(QStringLiteral("LblLastNameCaption"));
            DBEFirstName = new QLineEdit(this);
            DBEFirstName->setObjectName(QStringLiteral("DBEFirstName"));
            DBEInitial = new QLineEdit(this);
            DBEInitial->setObjectName(QStringLiteral("DBEInitial"));
            DBEInitial->setMaximumWidth(30);
            m_firstNameLink = orv::dataui::linkLineEdit(DBEFirstName, m_source, QStringLiteral("Primary Ins First Name"));
            m_initialLink = orv::dataui::linkLineEdit(DBEInitial, m_source, QStringLiteral("Primary Ins Initial"));
            auto *names = new QHBoxLayout;
            names->addWidget(LblLastName);
            names->addWidget(DBEFirstName);
            names->addWidget(DBEInitial);
            grid->addLayout(names, row, 2);
        }
        ++row;
    }
    // These numbers are positions in kFields. The casts do not check the type, so position 3 must
    // stay a date, 5, 6 and 12 combo boxes, and 13 a line edit.
    DBDLoss = static_cast<QDateEdit *>(Controls[3]);
    DBCBLossType = static_cast<QComboBox *>(Controls[5]);
    DBCBClaimType = static_cast<QComboBox *>(Controls[6]);
    DBCBState = static_cast<QComboBox *>(Controls[12]);
    DBEZip = static_cast<QLineEdit *>(Controls[13]);

    LblInstructions = new QLabel(allowIgnore ? kAllowIgnoreText : kOkCancelText, this);
    LblInstructions->setObjectName(QStringLiteral("LblInstructions"));
    layout->addWidget(LblInstructions);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OKBtn = button("OKBtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    IgnoreBtn = button("IgnoreBtn", "Ignore");
    IgnoreAllBtn = button("IgnoreAllBtn", "Ignore All");
    layout->addLayout(buttons);
    IgnoreBtn->setVisible(allowIgnore);
    IgnoreBtn->setEnabled(allowIgnore);
    IgnoreAllBtn->setVisible(allowIgnore);
    IgnoreAllBtn->setEnabled(allowIgnore);
    connect(OKBtn, &QPushButton::clicked, this, [this] { orv::Quietly([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] { IgnoreBtnClick(); });
    connect(IgnoreAllBtn, &QPushButton::clicked, this, [this] { IgnoreAllBtnClick(); });

    if (SafeOpen(ClaimsTable.get(), 999) || SafeOpen(PoliciesTable.get(), 999))
        return;
    // The policy types from their table.
    auto *policies = static_cast<QComboBox *>(Controls[4]);
    for (PoliciesTable->first(); !PoliciesTable->eof(); PoliciesTable->next())
        policies->addItem(PoliciesTable->fieldByName(QStringLiteral("PolicyName"))->asString());
    fillLossTypes();
    fillClaimTypes();
    m_links[4] = orv::dataui::linkComboBox(policies, m_source, QStringLiteral("TypeOfPolicy"));
    m_links[5] = orv::dataui::linkComboBox(DBCBLossType, m_source, QStringLiteral("TypeOfLoss"));
    m_links[6] = orv::dataui::linkComboBox(DBCBClaimType, m_source, QStringLiteral("ClaimType"));
    m_links[12] = orv::dataui::linkComboBox(DBCBState, m_source, QStringLiteral("LState"));
    connect(m_links[3], &orv::dataui::FieldLink::exited, this, [this] { orv::Quietly([this] { LossDateExit(); }); });
    connect(m_links[13], &orv::dataui::FieldLink::exited, this, [this] { ZipExit(); });
    makeAllReadOnly();
    m_created = true;
}

TFormClaimVerify::~TFormClaimVerify()
{
    // Covers a window destroyed without passing through done(). Failures are swallowed because an
    // exception must not leave a destructor.
    if (!m_closed)
        orv::IgnoringFailures([this] { closeWindow(); });
}

void TFormClaimVerify::fillLossTypes()
{
    // Rebuilding the list can change the edit text, so it is saved and put back. As the box is
    // editable, a loss type that is not in the list survives too.
    const QString current = DBCBLossType->currentText();
    const QSignalBlocker block(DBCBLossType);
    DBCBLossType->clear();
    DBCBLossType->addItems(ClaimLossTypes());
    DBCBLossType->setCurrentText(current);
}

void TFormClaimVerify::fillClaimTypes()
{
    const QSignalBlocker block(DBCBClaimType);
    DBCBClaimType->clear();
    for (const auto &[name, code] : ClaimTypeChoices())
        DBCBClaimType->addItem(name + QLatin1Char('\t') + QString::number(code), code);
}

// Switches one field between open and closed, so that its link, background and label colour change
// together.
void TFormClaimVerify::setEditable(int index, bool editable)
{
    auto apply = [editable](QWidget *control, orv::dataui::FieldLink *link) {
        if (link)
            link->setReadOnly(!editable);
        setBackground(control, editable ? QPalette::Base : QPalette::Button);
    };
    apply(Controls[index], m_links[index]);
    if (kFields[index].kind == Kind::LastName) {
        apply(DBEFirstName, m_firstNameLink);
        apply(DBEInitial, m_initialLink);
    }
    setLabelColour(Labels[index], editable ? MissingColour() : QColor(Qt::black));
}

void TFormClaimVerify::makeAllReadOnly()
{
    for (int i = 0; i < kRequired; ++i)
        setEditable(i, false);
}

// Also false when the table is not open. It must come before CheckRequiredFields, which reads
// whatever row is current.
bool TFormClaimVerify::FindClaim(int claimId)
{
    return ClaimsTable->active() && ClaimsTable->locate(QStringLiteral("ClaimID"), {claimId});
}

// Opens each empty field and keeps the focus code of the first. With PolicyNumber and DReceived
// empty, both open and the code is 3. A later call starts the code afresh but closes nothing, so
// fields opened before stay editable. A field the table lacks counts as missing.
void TFormClaimVerify::CheckRequiredFields()
{
    m_focusCode = 0;
    for (int i = 0; i < kRequired; ++i) {
        orv::db::Field *f = ClaimsTable->findField(QLatin1String(kFields[i].field));
        if (f && !f->asString().isEmpty())
            continue;
        setEditable(i, true);
        if (m_focusCode == 0)
            m_focusCode = kFields[i].focusCode;
    }
}

// No entry of kFields has code 0, so the search ends in null when nothing is missing.
QWidget *TFormClaimVerify::FocusControl() const
{
    for (int i = 0; i < kRequired; ++i)
        if (kFields[i].focusCode == m_focusCode)
            return Controls[i];
    return nullptr;
}

void TFormClaimVerify::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored, and
    // must not move the user's focus.
    if (event->spontaneous())
        return;
    if (SafeEdit(ClaimsTable.get(), 999))
        return;
    fillClaimTypes();
    fillLossTypes();
    // The lists were rebuilt: show the row's values in them again.
    for (int i : {5, 6})
        if (m_links[i])
            m_links[i]->show();
    if (QWidget *focus = FocusControl())
        focus->setFocus();
}

void TFormClaimVerify::OKBtnClick()
{
    // What is being typed counts.
    for (orv::dataui::FieldLink *link : m_links)
        if (link && link->modified())
            link->updateRecord();
    CheckRequiredFields();
    if (m_focusCode != 0) {
        orv::Messages().messageDlg(QStringLiteral("Please fill in all required data. \r\nData required is marked in RED."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    // Set before accept(), because done() runs inside it and closeWindow decides by this flag
    // whether to copy the row.
    Cancelled = false;
    accept();
}

void TFormClaimVerify::CancelBtnClick()
{
    Cancelled = true;
    reject();
}

void TFormClaimVerify::IgnoreBtnClick()
{
    Cancelled = false;
    accept();
}

void TFormClaimVerify::IgnoreAllBtnClick()
{
    Cancelled = false;
    m_ignoreAll = true;
    accept();
}

// Refuses a loss date later than today: after the message the field is cleared, so the next check
// counts it as missing. Today's date passes, and so does an empty one.
void TFormClaimVerify::LossDateExit()
{
    orv::db::Field *f = ClaimsTable->fieldByName(QStringLiteral("DateOfLoss"));
    if (f->isNull() || f->asDate() <= QDate::currentDate())
        return;
    orv::Messages().messageDlg(QStringLiteral("Cannot enter future date into Date of Loss. Please Try again."),
                               orv::MsgDlgType::Error, orv::mbOK);
    if (SafeEdit(ClaimsTable.get(), 999))
        orv::SilentAbort();
    f->clear();
}

void TFormClaimVerify::ZipExit()
{
    const QString zip = ClaimsTable->fieldByName(QStringLiteral("LZip"))->asString();
    if (zip.isEmpty())
        return;
    bool ok = false;
    // The first five characters have to form a number: "12345-6789" passes by its "12345", while
    // "12A45" brings the message. The value stays as typed.
    zip.left(5).toInt(&ok);
    if (!ok)
        orv::Messages().messageDlg(QStringLiteral("The Insured Property Zipcode must contain numeric values. Please try again."),
                                   orv::MsgDlgType::Error, orv::mbOK);
}

void TFormClaimVerify::done(int result)
{
    // A close by the window's frame is a Cancel.
    if (result != QDialog::Accepted)
        Cancelled = true;
    // Comes before QDialog::done, so the post and the copy have been attempted when the caller
    // gets its result.
    orv::Quietly([this] { closeWindow(); });
    QDialog::done(result);
}

void TFormClaimVerify::closeWindow()
{
    if (m_closed)
        return;
    // Set before the work, so a close that fails half-way is not started again by the destructor.
    m_closed = true;
    // Typed values stay in the claims list even after Cancel; the claim folder's copy is
    // brought up to date only when the claim goes on.
    for (orv::dataui::FieldLink *link : m_links)
        if (link && link->modified())
            orv::IgnoringFailures([link] { link->updateRecord(); });
    // The post must come before the copy, because CopyCatalogueRowToClaimFolder reads the row
    // through a table of its own.
    if (SafePost(ClaimsTable.get(), 999))
        orv::SilentAbort();
    if (!Cancelled && ClaimsTable->active())
        CopyCatalogueRowToClaimFolder(ClaimsTable->fieldByName(QStringLiteral("ClaimId"))->asInteger());
    SafeClose(ClaimsTable.get(), 999);
    SafeClose(PoliciesTable.get(), 999);
}
