#pragma once
// "National Unit Cost Query Engine": looks up what a catalogue item of the loaded cost
// database costs for a scope and a quantity, with the query's own location and mark-up
// factors (the "PriceCHK" group of the data root's settings) and a plus/minus range,
// without touching any estimate. Items are found by words of their description.

#include "pricing/Locfacc.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TDescriptionSearch;
class TDBRepair;

namespace orv {
class SoundPlayer;
}
namespace orv::controls {
class TMagicStringGrid;
}
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
}

// The query's factors: location percents (material, labor, equipment), mark-up percents
// and the basis text, kept in the data root's settings under "PriceCHK".
struct TPriceCheckFactors : TRootFactors {
    static TPriceCheckFactors Read();
};

// The costs of one row of the query: database, high and low for material, labor,
// equipment and their total, at quantity Q and range R percent.
struct TPriceCheckCosts {
    std::array<std::array<double, 3>, 4> rows{}; // [component][database, high, low]
};
TPriceCheckCosts ComputePriceCheckCosts(const TDBRepair &item, int scope, const TPriceCheckFactors &factors,
                                        double quantity, double rangePercent);

class TForm_PriceChk : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PriceChk(QWidget *parent = nullptr);
    ~TForm_PriceChk() override;

    QPushButton *BB_Done, *BB_Help, *BitBtn1, *BitBtn2;
    QCheckBox *CBMute, *CB_Graphic;
    QLineEdit *Edit1, *Edit2;
    orv::dataui::DataGrid *wwDBGrid4;
    QLabel *LCostDB, *LPriceTable, *LLoc, *LMat, *LLab, *LEquip;
    QLineEdit *Edit3, *Edit4;
    QComboBox *CBScope;
    QLineEdit *Range, *Quant;
    QPlainTextEdit *TSpecDisplay;
    orv::controls::TMagicStringGrid *Grid, *Grid1;
    QWidget *Panel2; // the main panel
    QWidget *Panel1; // the picture's panel
    QLabel *Thinking;
    TDescriptionSearch *Search;
    QTimer *Timer1; // the search's pause
    QTimer *Timer;  // the costs' pause

    TPriceCheckFactors Factors;
    // Counts the picture lookups (none while graphics are off).
    int ImageLookups = 0;

    bool GraphicEnlarged() const;

public slots:
    void Edit1Change();
    void Timer1Timer();
    void CBScopeChange();
    void TimerTimer();
    void BitBtn1Click();
    void BitBtn2Click();
    void CB_GraphicClick();
    void BB_HelpClick();
    // Fills the labels and both grids for the current row, scope, range and quantity.
    void ComputeCosts();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void showFactors();
    void clearCosts();
    void setGraphicHints(bool enlarged);
    void playSound(bool up);

    std::unique_ptr<orv::db::Table> m_gspecs, m_items, m_scopes;
    std::unique_ptr<orv::SoundPlayer> m_up, m_down;
    QString m_upFile, m_downFile;
    bool m_busy = false;
    bool m_shown = false;
    bool m_closed = false;
    int m_helpContext = 0;
};

// The main window's commands over a chosen cost database and GMT (0 the unit cost query,
// 1 the user cost book, 2 the GMT details): the database selection preset from the
// kind's remembered pair, both stored after OK, the database loaded while `run` works
// and freed afterwards, also on failure. False when cancelled or nothing was selected.
bool RunCostDatabaseCommand(int kind, const std::function<void()> &run);
// "Cost Query": the unit cost query over the chosen database.
void ShowCostQuery(QWidget *owner);
