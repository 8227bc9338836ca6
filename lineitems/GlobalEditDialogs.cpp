/*
 * Builds two small modal-style dialogs for the global line item edit: one asks for a recoverable
 * status, the other asks which components to update. Neither touches the estimate. Their buttons
 * end the dialog through done() with an orv::mr code, and the choices stay in the public radio
 * buttons and check boxes for the caller to read. Widgets are created in the constructors and
 * owned by their Qt parents, while edition-dependent changes wait until the options dialog is
 * shown.
 */
#include "lineitems/GlobalEditDialogs.h"

#include "appcore/Edition.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given with its own type, so a widget can be created, named and stored
// in its member in one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TRCDepForm::TRCDepForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RCDepForm"));
    setWindowTitle(QStringLiteral("Global Recoverable Status Changer"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    auto *layout = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Recoverable Status For This Item"), this), "RadioGroup1");
    auto *choices = new QVBoxLayout(group);
    Recoverable = named(new QRadioButton(QStringLiteral("Mark All Depreciation Recoverable"), group), "Recoverable");
    NonRecoverable =
        named(new QRadioButton(QStringLiteral("Mark All Depreciation Non-recoverable"), group), "NonRecoverable");
    // Radio buttons under one parent are mutually exclusive, so starting with one checked means
    // exactly one stays checked, and OK needs to test only this one.
    Recoverable->setChecked(true);
    choices->addWidget(Recoverable);
    choices->addWidget(NonRecoverable);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OKBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The answer travels in the result code: with NonRecoverable picked, Recoverable is unchecked
    // and OK gives mrNo. Cancel therefore needs a code of its own, mrAbort, to stay distinct from
    // that "no".
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(Recoverable->isChecked() ? orv::mrYes : orv::mrNo); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrAbort); });
    m_helpContext = GetHelpTopic(QStringLiteral("Global Recov Status Changer"));
}

TFormGOpts::TFormGOpts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGOpts"));
    setWindowTitle(QStringLiteral("Global Update Options"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    auto *layout = new QVBoxLayout(this);
    Label1 = named(new QLabel(QStringLiteral("Select Components to Update in Existing Estimate Line Items. Global Add "
                                             "Option Automatically Includes  All Line Item Components Listed Below"),
                              this),
                   "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    // Adds the box to the layout as it creates it, so the order of the calls below is the order on
    // screen. That order also matches TGlobalEdit::Component, from cDescription to cAppend.
    auto box = [this, layout](const char *name, const char *caption) {
        auto *b = named(new QCheckBox(QLatin1String(caption), this), name);
        layout->addWidget(b);
        return b;
    };
    cbdesc = box("cbdesc", " Item Description");
    cbuc = box("cbuc", " Unit Cost Info");
    cbdep = box("cbdep", " Depreciation");
    cbtrade = box("cbtrade", " Trade/Subtrade Designation");
    cbwalls = box("cbwalls", " % of Quantity");
    cbheight = box("cbheight", " Height of Damage");
    cbnotes = box("cbnotes", " User Notes");
    CBappend = box("CBappend", "Append To Current");
    auto *buttons = new QHBoxLayout;
    AllBtn = named(new QPushButton(QStringLiteral("&All"), this), "AllBtn");
    // An explicit hide() outlasts showing the parent dialog, so the button stays invisible and
    // takes no room in the row.
    AllBtn->hide();
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    buttons->addWidget(AllBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(AllBtn, &QPushButton::clicked, this, &TFormGOpts::AllBtnClick);
}

// Ticks the seven component boxes and finishes with the same result as OK. CBappend keeps its
// state, because it selects how notes are applied and is not a component itself.
void TFormGOpts::AllBtnClick()
{
    for (QCheckBox *b : {cbdesc, cbuc, cbdep, cbtrade, cbwalls, cbheight, cbnotes})
        b->setChecked(true);
    done(orv::mrOk);
}

void TFormGOpts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    // Disabling the box stops the user from changing it but leaves its check state as it was. Both
    // calls set fixed values, so showing the dialog again does no harm.
    if ((CurrentEdition() == Edition::Contractor)) {
        cbdep->setEnabled(false);
        cbdep->setText(QStringLiteral(" Depreciation (ADJUSTER Ver. Only)"));
    }
}
