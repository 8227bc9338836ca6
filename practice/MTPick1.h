#pragma once
// The contact picker: finds a contact of the slot's kind in the contact manager and copies
// it into a claim party slot. A screen makes one picker and calls PickParty as often as it
// likes; the sort direction chosen by a title click stays with the picker.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace orv::db {
class DataSet;
class Query;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TForm_MTPick1 : public QDialog {
    Q_OBJECT
public:
    static TForm_MTPick1 *CreatePicker(QWidget *owner);
    ~TForm_MTPick1() override;

    // Prepares the dialog for the slot (-1 to -9) and shows it modally. On Accept the
    // party row and the slot's claim fields are written.
    void PickParty(orv::db::DataSet *party, int slot, const QString &search);

    void Edit1Change(); // the search
    void TitleClick(const QString &fieldName);
    void BB_AcceptClick();
    void BB_ClearClick();
    // Enter: Accept, then closed with OK whatever the answer to the question was.
    void AcceptAndClose();

    const QString &SortField() const { return m_sortField; }
    bool SortAscending() const { return m_ascending; }
    orv::dataui::DataGrid *VisibleGrid() const;
    orv::db::Query *Result() const { return m_query; }

    orv::dataui::DataGrid *NameGrid, *CompanyGrid;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QRadioButton *RBStarts, *RBContains;
    QPushButton *BB_Accept, *BB_Help, *BB_Cancel, *BB_Clear;
    QCheckBox *CB_Confirm;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TForm_MTPick1(QWidget *owner);
    void showSortMark();

    orv::db::Query *m_query;
    orv::dataui::DataSource *m_source;
    orv::db::DataSet *m_party = nullptr;
    int m_slot = -1;
    QString m_sortField = QStringLiteral("Last Name");
    bool m_ascending = true;
    bool m_settingUp = false;
    int m_helpTopic = 0;
};
