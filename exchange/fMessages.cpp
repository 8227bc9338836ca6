/*
 * Builds the window that shows the warehouse messages and registers how it and the claim's message
 * document are opened. The window creates a list form that stays hidden and borrows its tree; the
 * form must live as long as the tree is shown, and the destructor puts the two together again.
 * Registration is skipped for one edition; otherwise it also arranges that open message dialogs
 * are freed when the application quits.
 */
#include "exchange/fMessages.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/cMessages.h"
#include "exchange/dMessage.h"
#include "platform/core/MessageService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmMessagesLoad::TfrmMessagesLoad(QWidget *owner, unsigned options) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMessagesLoad"));
    setWindowTitle(QStringLiteral("ORVANE Warehouse Messages"));
    auto *layout = new QVBoxLayout(this);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlClient, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setToolTip(QStringLiteral("Close Form and Exit"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(QStringLiteral("Help"));
    buttons->addWidget(btnDone);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        orv::Messages().showMessage(QStringLiteral(
            "Messages about your claims come down from the warehouse at every login of the warehouse toolbox.\n"
            "Right-click a message to open, reply, mark it read or unread, or complete its flag; your replies "
            "go up at the next login."));
    });

    // The list form stays hidden; its tree moves onto the client panel.
    m_list = std::make_unique<TfrmMessages>(nullptr, options);
    m_list->hide();
    // addWidget makes pnlClient the tree's parent, so until the destructor moves it back Qt counts
    // it among the panel's children.
    client->addWidget(m_list->tvMessages);
    resize(900, 520);
}

// The body runs before the QWidget base deletes its children, so the tree is still alive here.
// Back under the list form it is deleted once, with that form, and pnlClient no longer lists it
// when its own turn comes.
TfrmMessagesLoad::~TfrmMessagesLoad()
{
    // The tree belongs to the list form: it goes with it.
    m_list->tvMessages->setParent(m_list.get());
    m_list.reset();
}

void RegisterWarehouseMessages()
{
    // The contractor edition has no warehouse messages.
    if (CurrentEdition() == Edition::Contractor)
        return;
    RegisterDocumentForm(QStringLiteral("TfrmMessages"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return new TfrmMessages(r.owner, moClaimOnly);
    });
    RegisterExchangeWindow(QStringLiteral("TfrmMessagesLoad"), [](QWidget *owner) -> TExchangeWindowResult {
        TfrmMessagesLoad window(owner, 0);
        orv::controls::ShowModal(window);
        return {};
    });
    static bool hooked = false;
    // The flag is set only when an application object exists, so a call that comes too early can
    // be repeated. A second connection would run the freeing twice at quit.
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { TdlgMessage::FreeOpenDialogs(); });
    }
}
