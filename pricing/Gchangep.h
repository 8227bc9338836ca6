#pragma once
// "Global Change Progress": reprices the open estimate's line items after a change of its
// GMT, location factors or depreciation tables. The update mode picks the items, the
// change set the values; overridden items may be put to the user one by one. The recap
// shows the estimate's totals before and after. The run starts by itself a second after
// the window opens and cannot be cancelled: the window refuses to close until it ends.

#include <QDialog>

#include <optional>
#include <utility>

#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
namespace orv::controls {
class TMagicStringGrid;
}

// Update modes.
enum : quint8 {
    UpdateAll = 0,
    UpdateNotOverridden = 1,
    UpdatePromptOverridden = 2,
};
// Change sets (bits).
enum : int {
    ChangePrices = 1,
    ChangeDepreciation = 2,
    ChangeMaterial = 4,
    ChangeEquipment = 8,
    ChangeLabor = 16,
};

class TGlobalChangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TGlobalChangeForm(QWidget *parent = nullptr);
    ~TGlobalChangeForm() override;

    // Set by the creator before the window is shown.
    quint8 UpdateMode = UpdateAll;
    int ChangeSet = 0;

    orv::controls::TMagicStringGrid *SGRecap;
    QProgressBar *PB;
    QPushButton *BitBtn3; // "&Done"
    QWidget *ORPanel;
    QLineEdit *EArea, *EQuant, *Erep, *euom, *ENotes, *EUC, *ERCV, *EDep, *edepp, *EACV;
    QLabel *LabelRCV, *LabelDep, *LabelPercent, *LabelACV;
    QLabel *Label6; // "Update This Item?"
    QPushButton *BitBtn1; // "&Yes"
    QPushButton *BitBtn2; // "&No"
    QTimer *Timer1;

    bool Running() const { return m_running; }
    bool RunEnded() const { return m_ended; }

public slots:
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // The run waits for the answer to "Update This Item?" about the current line item.
    void Prompting();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void FormCreate();
    void run();
    void repriceCurrentItem();
    bool decideUpdate();
    bool notOverridden() const;
    bool prompt();
    void clearPrompt();
    void finishRun();
    void writeRecapRow(int row, const std::array<double, 3> &values);
    std::array<double, 3> estimateTotals() const;

    std::array<double, 3> m_start = {};
    std::array<double, 3> m_end = {};
    bool m_yes = false;
    bool m_no = false;
    bool m_running = false;
    bool m_ended = false;
    int m_helpContext = 0;
};

// Shows the window for one run over the open estimate (what RunGlobalChange calls).
void ShowGlobalChange(quint8 mode, int changeSet);

// The mark of a repricing under way on an estimate of a claim folder: made before the
// first line item is written and removed once the estimate is retotalled, so that one
// cut short (a kill, a crash) is found when the estimate is next opened.
void MarkRepricing(const QString &claimFolder, int estimateId, quint8 mode, int changeSet);
void ClearRepricingMark(const QString &claimFolder, int estimateId);
// The mode and change set of a repricing left unfinished; none when it is not marked.
std::optional<std::pair<quint8, int>> RepricingMark(const QString &claimFolder, int estimateId);
// For the open estimate (EstimateTable): when a repricing of it was cut short, offers to
// run it again; declined, the estimate is retotalled and keeps its mark.
void OfferInterruptedRepricing();
