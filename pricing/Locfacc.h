#pragma once
// The "Location and Mark-Up Factor Entry" screen: an estimate's (or a drawer's default)
// material, labor and equipment factors, each a location percent from the selected GMT's
// location table (by zip code or by state and city) plus a typed mark-up percent, and the
// choice of how the estimate's line items follow a change. The split between location and
// mark-up is kept in the settings table of the claim, the drawer or the data root.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orv::db {
class Table;
}

// One row of a location table.
struct TLocationRow {
    QString Zip, City, State, StateAbb;
    double Material = 0, Labor = 0, Equipment = 0;
};

class TForm_LocFacC : public QDialog {
    Q_OBJECT
public:
    // `estimate` is the open estimate's table, or null or closed for a drawer's defaults
    // (the current CabinetTable row, `contents` choosing its C_ or B_ fields). The
    // registry's selected GMT gives the location table; a table that cannot be opened
    // ends with the silent abort after its message.
    static TForm_LocFacC *CreateForEstimate(QWidget *owner, orv::db::Table *estimate, bool contents,
                                            const QString &claimFolder);
    TForm_LocFacC(QWidget *owner, orv::db::Table *estimate, bool contents, const QString &claimFolder);
    ~TForm_LocFacC() override;

    QComboBox *LUst;
    QLabel *LabelList;
    QListWidget *LBlf;
    QPushButton *BB_Change;
    QWidget *PanelLocation;
    QWidget *PanelMarkup;
    QWidget *PanelTotal;
    std::array<QLabel *, 3> LocationLabels;
    std::array<QLabel *, 3> MarkupLabels;
    std::array<QLabel *, 3> TotalLabels;
    QLineEdit *EL1, *EL2, *EL3;
    QLineEdit *EM1, *EM2, *EM3;
    QLineEdit *E1, *E2, *E3;
    QLineEdit *EBasis;
    QRadioButton *RB1, *RB2, *RB3, *RB4;
    QLabel *Label11; // the explanation of the chosen update
    QPushButton *BB_Done;
    QPushButton *BB_Help;

    // Set by the caller before showing (the unit cost query): the settings group, its home
    // in the data root, and a basis that replaces the shown one.
    QString SettingsGroup;
    bool SettingsInRoot = false;
    QString PresetBasis;

    // Read by the callers after closing: which totals changed.
    bool MaterialChanged = false;
    bool LaborChanged = false;
    bool EquipmentChanged = false;

    bool ZipMode() const { return m_zipMode; }
    bool HasLineItems() const { return m_hasLineItems; }

public slots:
    void LUstChange();
    void LBlfDblClick();
    void EL1Change();
    void EM1Change();
    void RB1Click();
    void BB_DoneClick();
    void BB_HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Only "Done" closes the screen, not the Escape key.
    void reject() override {}

private:
    void build();
    void FormCreate();
    void FormShow();
    // Asks "<choice> And Exit"; on Yes saves (unless aborting) and sets the result.
    bool FormCloseQuery();
    void FormClose();

    bool estimateOpen() const;
    QString settingsFolder() const;
    void loadSavedSplit();
    void saveSplit();
    void writeNewFactors();
    void fillLocationList();
    void applyEntry(const QString &entry);
    void updateTotals();
    void updateChoices();
    bool factorsChanged() const;
    void setLocation(double material, double labor, double equipment);
    void lockForQuenley();
    QLineEdit *location(int i) const;
    QLineEdit *markup(int i) const;
    QLineEdit *total(int i) const;
    QString zipStateAbb() const;

    orv::db::Table *m_estimate;
    bool m_contents;
    QString m_claimFolder;
    bool m_zipMode = false;
    bool m_loading = false;
    bool m_shown = false;
    bool m_hasLineItems = false;
    std::array<double, 3> m_start = {100, 100, 100};
    QString m_startBasis;
    QString m_lossZip, m_lossCity;
    int m_result = 0;
    int m_helpContext = 0;
    std::vector<TLocationRow> m_rows;          // the location table (zip mode: by zip)
    std::vector<const TLocationRow *> m_listed; // the rows of the list after its filter
    std::vector<std::pair<QString, QString>> m_states; // zip mode: STATES.DB (abbreviation, name)
    int m_stateRow = -1; // zip mode: the current row of the state table
};

// The zip entry of a location row: "zip (city, ST)".
QString ZipEntryText(const TLocationRow &row);
// Reads a location table (locfacs5.db of the GMT folder when present, else locfacs.db),
// in zip order when it has the index "ByZip". Ends with the silent abort after the safe
// open's message when neither can be opened.
std::vector<TLocationRow> ReadLocationTable(const QString &gmtFolder);

// Factors that a screen keeps apart from every estimate (the unit cost query, the cost
// book): location percents (material, labor, equipment), mark-up percents and a basis
// text in a settings group of the data root, items "EL1".."EL3" (default 100), "EM1"..
// "EM3" (default 0) and "Basis" (default "User Override").
struct TRootFactors {
    std::array<double, 3> location = {100, 100, 100};
    std::array<double, 3> markup = {0, 0, 0};
    QString basis = QStringLiteral("User Override");

    // Location plus mark-up of component i (0 material, 1 labor, 2 equipment), percent.
    double total(int i) const { return location[size_t(i)] + markup[size_t(i)]; }
    static TRootFactors Read(const QString &group);
};

// Opens the factor screen over the data root's settings group `group`, without an
// estimate (so that no estimate is ever rewritten), with the data root's "temp" folder as
// claim folder, the six edits filled from `factors` (two decimals) and their basis as
// preset; `prepare` adjusts the screen's choices before it shows. After "Accept New
// Factors" each edit that reads as a number replaces its percent and the basis is taken
// back; true then.
bool EditRootFactors(QWidget *owner, const QString &group, bool contents, TRootFactors &factors,
                     const std::function<void(TForm_LocFacC &)> &prepare);
