#pragma once
// Choosing the cost database and GMT that an estimate is priced from: the "Database
// Selection" dialog, its twin "User GMT Update", and the three entry routines through
// which the other screens choose the pair or make the open estimate's pair the registry's
// selection (and the loaded item tree's).

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The standard databases preselected when nothing else applies.
inline constexpr const char *kStandardBuildingDatabase = "ORVANE Commercial/Residential";
inline constexpr const char *kStandardContentsDatabase = "ORVANE Personal Property";

class TDBPickForm : public QDialog {
    Q_OBJECT
public:
    // Runs the creation steps: the kind filters from the open estimate's type, the
    // database list and the preselected pair.
    explicit TDBPickForm(QWidget *parent = nullptr);

    QLabel *Label1; // over CBDB
    QLabel *Label2; // over CBGMT
    QComboBox *CBDB;
    QComboBox *CBGMT;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpButton;

    int HelpContext() const { return m_helpContext; }

public slots:
    // Refills the GMT list for the database shown and chooses its GMT.
    void CBDBChange();
    void HelpButtonClick();

protected:
    // `contentsOnlyWithoutEstimate`: the contractor edition's "User GMT Update" shows only
    // contents databases when no estimate is open.
    TDBPickForm(QWidget *parent, const QString &helpScreen, bool contentsOnlyWithoutEstimate);
    void showEvent(QShowEvent *event) override;
    virtual void FormShow();

private:
    void build();
    void FormCreate(bool contentsOnlyWithoutEstimate);

    int m_helpContext = 0;
    bool m_filling = false;
};

// "User GMT Update": the same lists and creation steps under other captions; the choice
// it leaves is only the registry selection.
class TGMTFixForm : public TDBPickForm {
    Q_OBJECT
public:
    explicit TGMTFixForm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
};

// Both kind filters on, the dialog shown: on "Done" the pair shown is selected in the
// registry (callers test DBRegistry->Selected: an empty GMT list leaves it false) and the
// answer is true; on Cancel the selection is cleared and the answer is false.
bool PickEstimateDatabase();
// The same with the kind filters given (the open estimate's type still decides).
bool PickEstimateDatabaseOfKind(bool showContents, bool showBuilding);
// Makes the open estimate's pair the registry's selection and, with `reload`, the loaded
// item tree's. An estimate without a pair asks for one and stores it. False when the pair
// is named but missing (after the message that says so), when the question is cancelled
// or ends without a complete pair, or when storing the names failed.
bool SelectEstimateDatabase(bool reload);
