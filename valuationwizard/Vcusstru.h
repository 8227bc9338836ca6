#pragma once
// The component dialog of the valuation's components page. For a component that the year's
// cost data describes in several qualities ("Standard Component") the user picks the
// assembly description of another quality, overrides the cost or raises it by a
// percentage (either one cancels the other); for a component without quality rows, one the
// user added ("Additional Component"), name, description and cost are edited directly and
// the component can be deleted. The dialog edits the component row itself: OK posts it,
// Cancel drops the changes, and a deletion ends it with its own result.

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TVCompQualForm : public QDialog {
    Q_OBJECT
public:
    explicit TVCompQualForm(QWidget *owner);
    ~TVCompQualForm() override;

    // Opens the row'th component row (counted from 1 in key order) of the valuation and
    // the component's qualities; then ShowModal. orv::mrOk: the row was posted;
    // orv::mrRetry: the component was deleted; otherwise nothing changed.
    void Open(int category, int type, const QString &claimFolder, int valuationKey, const QString &componentName,
              int row);
    // After the dialog closed: posts on OK, cancels otherwise, and closes the tables.
    void Finish(int result);

    void QualityGridDblClick();
    void AdjustmentExit();
    void OverrideCostChange();
    void UpdateOKButton();
    void NameKeyUp();
    void DeleteBtnClick();
    void LinesChange(int lines);

    bool HasQualities() const { return m_hasQualities; }
    int SelectedQuality() const { return m_selectedQuality; }
    int QualityOffset() const { return m_offset; }
    orv::db::Table *Components() const { return m_components.get(); }
    orv::db::Table *Qualities() const { return m_qualities.get(); }

    QStackedWidget *Notebook1;        // pages "SystemDefined" and "UserDefined"
    QWidget *SystemDefined;
    QWidget *UserDefined;
    orv::dataui::DataGrid *QualityGrid;
    QSpinBox *LinesEdit;              // "Number of Lines:"
    QPlainTextEdit *DescriptionMemo;  // "Selected Valuation Component Description"
    QLineEdit *OverrideCostEdit;      // "Override Cost"
    QCheckBox *UseOverrideCheck;      // "Use Override Cost"
    QLineEdit *CalculatedCostEdit;    // "Calculated Cost"
    QLineEdit *AdjustmentEdit;        // "Adjustment %"
    QLineEdit *NameEdit;              // "Component Name"
    QPlainTextEdit *UserDescriptionMemo; // "Component Description"
    QLineEdit *UserCostEdit;          // "Component Cost"
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QPushButton *DeleteBtn;           // "Delete"

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCaption(const QString &name);

    std::unique_ptr<orv::db::Table> m_components, m_headings, m_qualities;
    orv::dataui::DataSource *m_componentSource;
    orv::dataui::DataSource *m_qualitySource;
    int m_category = 0, m_type = 0, m_componentIndex = 0, m_row = 0;
    int m_selectedQuality = 0;
    int m_offset = 0;
    bool m_hasQualityIndex = false;
    bool m_hasQualities = false;
    double m_lastOverride = 0;
    bool m_busy = false;
    double m_aspect = 0; // height / width when made
    bool m_resizing = false;
};

// Runs the component dialog on a component row; the modal result (see TVCompQualForm::Open).
int RunComponentDialog(QWidget *owner, int category, int type, const QString &claimFolder, int valuationKey,
                       const QString &componentName, int row);
