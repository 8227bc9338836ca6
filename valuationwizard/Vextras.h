#pragma once
// The additional-component dialog "Additional Valuation Component" of the components page:
// title, description and cost of a custom component, collected in the claim's scratch table
// STEXTRA.DB (emptied at every opening, so that each addition starts empty) and handed to
// the cost engine on OK.

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXNumericDBEdit;
}

class TValuationExtraDlg : public QDialog {
    Q_OBJECT
public:
    explicit TValuationExtraDlg(QWidget *owner);
    ~TValuationExtraDlg() override;

    // Opens STEXTRA.DB of the engine's claim folder exclusively, empties it and starts its
    // one row. A failure (another user has the table) shows the safe operation's message
    // and raises the silent error: nothing is added then.
    void Open();
    // After the dialog closed: on OK posts the row and adds the component; closes the table.
    void Finish(int result);
    void UpdateOKButton();
    orv::db::Table *Extra() const { return m_extra.get(); }

    QLineEdit *TitleEdit;                      // "Additional Component Title"
    QPlainTextEdit *DescriptionMemo;           // "Additional Component Description"
    orv::controls::TXXNumericDBEdit *CostEdit; // "Add'l Component Cost"
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_extra;
    orv::dataui::DataSource *m_source;
};

// Runs the additional-component dialog for the valuation the engine is attached to.
void RunAdditionalComponentDialog(QWidget *owner);
