#pragma once
// "Item Cost and Quantity": edits an addition or built-in row of the valuation in place:
// its description, quantity, dimensions (on the page of its pricing strategy) and an
// override of its cost. Every key typed into a dimension posts the row and lets the cost
// engine reprice the additions and built-ins, so the costs shown follow the typing; Cancel
// puts back the values the row had when the dialog opened.

#include <QDialog>
#include <QVariant>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

class TVBuiltinOverrideForm : public QDialog {
    Q_OBJECT
public:
    explicit TVBuiltinOverrideForm(QWidget *owner);
    ~TVBuiltinOverrideForm() override;

    // The caller's cursor on StAddon.db, standing on the row to edit, and its data source.
    orv::db::DataSet *ItemTable = nullptr;
    orv::dataui::DataSource *ItemSource = nullptr;

    // Shows the dialog on the row; returns the modal result.
    int Execute();
    // Posts what was typed, lets the engine reprice both kinds and edits the row again.
    // `typedIn` is the dimension edit that was typed into, if any.
    void Recalculate(QLineEdit *typedIn = nullptr);
    // The total from the quantity shown and the unit cost in force.
    void TotalUpdate();
    void HeightComboChange();
    void DoneBtnClick();
    void CancelBtnClick();
    bool IsCustomRow() const { return m_custom; }

    QPlainTextEdit *DescriptionMemo;
    QStackedWidget *Notebook1;   // one page per kind of strategy
    QWidget *DefaultPage;
    QWidget *AreaPage;           // "% of Main", "Unit Area", "Quality Area", "Sq. Ft. Area", "Area Cost", "Quality Cost"
    QWidget *FactorPage;         // "Factor"
    QWidget *LinearPage;         // "Unit Linear Ft."
    QWidget *EachPage;           // "Each", "MF Bathroom", "Elevator"
    QLineEdit *AreaEdit;         // Dim1 on the area page
    QLineEdit *FactorAreaEdit;   // Dim1 on the factor page
    QLabel *FactorLabel;         // the item's factor text
    QLineEdit *FactorEdit;       // Dim2
    QWidget *HeightPanel;        // "Height above grade", the list, "Ft."
    QComboBox *HeightCombo;
    QLineEdit *LengthEdit;       // Dim1 on the length page
    QDoubleSpinBox *QuantityEdit;
    QLabel *CalcCostLabel;       // "Calculated Cost", "Unit Cost" for a custom row
    QLineEdit *CalcCostEdit;
    QLineEdit *TotalCostEdit;
    QLabel *OverrideLabel;       // "Override Cost"
    QLabel *OverrideDollar;
    QLineEdit *OverrideCostEdit;
    QCheckBox *UseOverrideCheck; // "Use Override"
    QPushButton *DoneBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind();
    void showStrategyPage(const QString &strategy, const QString &factorText);
    void restoreSaved();

    std::unique_ptr<orv::db::Table> m_catalogue;
    std::vector<orv::dataui::FieldLink *> m_links;
    orv::dataui::FieldLink *m_calcLink = nullptr;
    std::vector<QVariant> m_saved; // of the restored fields, in their order
    bool m_showing = false;
    bool m_custom = false;
};
