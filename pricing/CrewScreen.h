#pragma once
// "Labor Rates / Labor Crews": the hourly laborers of one GMT (HOURLY.DB) and its labor
// crews (CREWS.DB) made of laborers in given quantities (SUBCREWS.DB). A crew's rates are
// the quantity-weighted averages of its laborers' rates; line items refer to a crew by
// its code.

#include <QDialog>
#include <memory>
#include <vector>

namespace orv::db {
class Table;
}
namespace orv::controls {
class TMagicStringGrid;
}
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QToolButton;
class QPushButton;
class TDBReportSystem;

// A laborer's hourly rates.
struct LaborRates {
    double base = 0;
    double withFringe = 0;
    double withBurden = 0;
    double total = 0;
};
// The rates of a laborer from its base wage, fringe benefits and burden (to cents).
LaborRates LaborerRates(double base, double fringe, double burden);
// The averaged rates of a crew from (quantity, laborer rates) pairs; `quantity` receives
// the summed quantity. With no quantity the rates are all 0.
LaborRates CrewAverageRates(const std::vector<std::pair<double, LaborRates>> &members, double *quantity = nullptr);

class TCrewScreen : public QDialog {
    Q_OBJECT
public:
    explicit TCrewScreen(QWidget *parent, const QString &gmtFolder);
    ~TCrewScreen() override;

    QToolButton *DoneBtn, *PrintBtn, *AddLaborerBtn, *AddCrewBtn, *DeleteCrewBtn, *DeleteLaborerBtn, *HelpBtn;
    QLineEdit *EDescription, *EBook, *EBase, *EFringe, *EBurden, *ETotal, *EQuantity;
    QDateEdit *EDate;
    QCheckBox *CBResidential;
    QListWidget *LBLaborers, *LBCrews, *LBComposition;
    QPushButton *AddOneBtn, *RemoveOneBtn;
    orv::controls::TMagicStringGrid *CrewGrid;
    TDBReportSystem *ReportSystem1;
    // Named in the crew listing's page header; the registry's selection when the screen
    // opens.
    QString DatabaseName, GMTName;

    orv::db::Table *Hourly() const { return m_hourly.get(); }
    orv::db::Table *Crews() const { return m_crews.get(); }
    orv::db::Table *Subcrews() const { return m_subcrews.get(); }

    void SelectLaborer(int index);
    void SelectCrew(int index);
    void AddLaborerClick();
    void AddCrewClick();
    void DeleteCrewClick();
    void DeleteLaborerClick();
    void AddOneClick();
    void RemoveOneClick();
    void RateChanged();   // leaving "Base Wage", "Fringe Benifits" or "Burden"
    void QuantityChanged();
    // "Print Crew Listing": every crew with its laborers and rates, for the signed-on user.
    void PrintBtnClick();
    // Posts the tables and, when a laborer's rates changed, recomputes every crew.
    void CloseTables();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void ShowCrew();
    void LoadLaborer();
    bool SaveLaborer();
    bool FindLaborer(int code, LaborRates &rates, QString &craft) const;
    // The composition rows of the current crew: (UNIQUE, CRAFTCODE, QUANTITY).
    struct Member {
        int unique;
        int craftCode;
        double quantity;
    };
    std::vector<Member> Members(const QString &crew);
    LaborRates RecomputeCrew(const QString &crew, double *quantity);

    std::unique_ptr<orv::db::Table> m_hourly, m_crews, m_subcrews;
    QString m_gmtFolder;
    std::vector<int> m_laborCodes;        // per entry of LBLaborers
    std::vector<int> m_memberUniques;     // per entry of LBComposition
    bool m_ratesChanged = false;
    bool m_loading = false;
    bool m_closed = false;
};

// "Edit Crews": chooses a cost database and GMT and edits its crews (nothing on Cancel).
void EditCrews(QWidget *owner);
