#pragma once
// The window "ORVANE Warehouse Messages": the message list of all the user's claims.

#include <QDialog>

#include <memory>

class QPushButton;
class QWidget;
class TfrmMessages;

class TfrmMessagesLoad : public QDialog {
    Q_OBJECT
public:
    TfrmMessagesLoad(QWidget *owner, unsigned options);
    ~TfrmMessagesLoad() override;

    // The list form; hidden, its tree shown on the client panel.
    TfrmMessages *List() const { return m_list.get(); }
    QWidget *pnlClient;
    QPushButton *btnDone, *btnHelp;

private:
    std::unique_ptr<TfrmMessages> m_list;
};

// Registers the claim's "Messages" document ("TfrmMessages") and the messages window
// ("TfrmMessagesLoad"), and frees the open message dialogs at program end.
void RegisterWarehouseMessages();
