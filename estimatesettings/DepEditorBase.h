#pragma once
// What the estimate's depreciation rules editor and the cost database's depreciation
// table library editor share: the method group, the four rule grids on five cursors of one
// Deps.db (the rows of one owner: an estimate or a stored table), the trade chooser, the
// three quick-fill buttons, and the rebuild of the rules as zeroed rows per scope or per
// subtrade from the cost database's lists.

#include "areas/FormDialog.h"

#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
namespace orv::db {
class DataSet;
class Field;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TDepRulesEditor : public TFormDialog {
    Q_OBJECT
public:
    // The rule layouts a method index stands for.
    enum class Layout { None, Scope, Trade, AgedScope, AgedTrade };

    QGroupBox *RGMethod;
    QButtonGroup *MethodButtons;
    QCheckBox *CBMatOnly;
    QLabel *TradeLabel;
    QComboBox *TradeLU;
    QPushButton *SpeedButton3, *SpeedButton4, *SpeedButton5; // the three "All" buttons
    orv::dataui::DataGrid *scopegrid, *tradegrid, *AScopeGrid, *ATradeGrid;

    // The cursors on the rules' Deps.db.
    orv::db::Table *DepTbl, *Tbls, *TblAs, *Tblt, *TblAt;
    orv::dataui::DataSource *DSs, *Dsas, *DSt, *DSat;
    // The cost database's lists.
    orv::db::Table *ScopesTbl, *TradesTbl, *SubtradeTbl;

    // The method radio chosen; -1 when none.
    int MethodIndex() const;
    // Checks the radio of `index` (-1 clears the choice) and runs the method change, as
    // setting the group's index does.
    void SetMethodIndex(int index);

    bool Loading = false;

    // Copies the six values of a rule (all but its owner) from the current row of `from`
    // into the current row of `to` (in append or edit).
    static void CopyRuleValues(orv::db::DataSet &from, orv::db::DataSet &to);

    void BuildScopeRules();
    void BuildTradeRules();
    void TradeLUChange();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

protected:
    // `ownerField`: "EstimateID" or "TableID"; `rulesFolder`: the folder of the Deps.db.
    TDepRulesEditor(QWidget *owner, const QString &ownerField, const QString &rulesFolder,
                    const QString &listsFolder, const QStringList &methodCaptions);
    ~TDepRulesEditor() override;

    virtual int OwnerId() const = 0;
    virtual Layout LayoutOf(int index) const = 0;
    virtual void RGMethodClick() = 0;

    // Opens the five cursors and the three lists (failures abort silently after their
    // message, id 999); the grids' cursors are filtered to the owner.
    void OpenCursors();
    void CloseCursors();
    // Posts every cursor left in edit (id 999).
    void PostCursors();
    // Hides the grids, the trade controls and the quick-fill buttons.
    void HideLayouts();
    // Shows the controls of a layout; a trade layout selects its first trade.
    void ShowLayout(Layout layout);
    // The owner filter of the scope cursors and of DepTbl when `withDepTbl`.
    QString OwnerFilter() const;
    void FilterScopeCursors();
    void RefreshGridCursors();
    // Deletes the owner's rules through DepTbl (kept filtered as it was).
    void DeleteOwnerRules(int msgId = 999);
    // The trade chosen in TradeLU; -1 when none.
    int CurrentTrade() const;
    // The values warning of a changed percent.
    void WarnOfValue(orv::db::Field *field);

    virtual void ValuesChanged(orv::db::Field *field);
    virtual void RulesPosted() {}

    class QVBoxLayout *m_layout = nullptr;
    QString m_ownerField;
    QString m_rulesFolder;
    QString m_listsFolder;

private:
    void fillAll(const QString &prompt, const char *fieldName, orv::db::Table *cursor);
    void appendRule(int scopeOrTrade, int subtrade, const QString &screenName);
    orv::dataui::DataGrid *makeGrid(const char *name, orv::dataui::DataSource *source, bool aged, bool trade);
};
