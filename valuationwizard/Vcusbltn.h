#pragma once
// "Custom Built-in Item": adds an addition or built-in row that is not in the year's
// catalogue, with a unit cost typed by the user. The row is stored only through OK.

#include <QDialog>

#include <memory>

class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}

class TCustomBuiltinForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomBuiltinForm(QWidget *owner);
    ~TCustomBuiltinForm() override;

    // Kind 1 (addition) or 2 (built-in) of valuation `key` in `claimFolder`; returns the
    // modal result. Closing the window without OK stores nothing.
    int Execute(int kind, int key, const QString &claimFolder);
    void OKBtnClick();
    void CancelBtnClick();
    QString HelpKey() const { return m_helpKey; }
    // The dialog's own cursor on StAddon.db (open while the dialog shows).
    orv::db::Table *Rows() const { return m_rows.get(); }

    QPlainTextEdit *DescriptionEdit; // "Description"
    QDoubleSpinBox *QuantityEdit;    // "Quantity"
    QLineEdit *UnitCostEdit;         // "Unit Cost"
    QLineEdit *TotalCostEdit;        // "Total Cost"
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_rows;
    orv::dataui::DataSource *m_source;
    QString m_helpKey = QStringLiteral("Custom Build In Item");
    int m_kind = 0;
    int m_key = 0;
    bool m_renumbering = false;
};
