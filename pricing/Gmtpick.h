#pragma once
// "Global Modification Table Selection": for an estimate that already has line items, the
// database stays, and the GMT and the two overhead switches may change; the dialog answers
// how the line items follow (its modal result) and the caller reprices them.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDBChanger : public QDialog {
    Q_OBJECT
public:
    explicit TDBChanger(QWidget *parent = nullptr);

    QLabel *Notice;
    QLineEdit *DBName;
    QComboBox *CBGMT;
    QCheckBox *CBOP; // hidden
    QCheckBox *CBBurden;
    QRadioButton *RB1, *RB2, *RB3, *RB4, *RB5;
    QLabel *Label11;
    QPushButton *BB_Done;
    QPushButton *BB_Help;

    bool Changed() const { return m_changed; }

public slots:
    void CBGMTChange();
    void RB1Click();
    void BB_DoneClick();
    void BB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void FormCreate();
    // Asks "<choice> And Exit"; true (with the result set) on Yes.
    bool FormCloseQuery();
    QRadioButton *chosen() const;

    QString m_gmtName;
    bool m_includeOP = false;
    bool m_includeBurden = false;
    bool m_changed = false;
    bool m_closing = false;
    int m_helpContext = 0;
};
