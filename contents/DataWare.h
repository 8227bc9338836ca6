#pragma once
// "Dataware Database Search": the adjuster looks up the replacement price of a contents
// item in the Dataware vendor's price tables by answering a short chain of questions per
// category, and adds the chosen row as a custom line item of the scope sheet's current
// area (AddWhat.h). The scope sheet opens it modally; OK means one item was added and is
// RepairsTable's current row.

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace orv::db {
class DataSet;
class Query;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// The categories in the order of "Pick a Category:".
enum TDatawareCategory { dcChina, dcCookware, dcCrystal, dcCutlery, dcElectronics, dcFigurines, dcSilver, dcTools };

// The pause the searches make behind their wait window (500 ms); tests put their own
// clock here. Returns the previous one; an empty one restores the real pause.
using TDatawarePause = std::function<void(int milliseconds)>;
TDatawarePause SetDatawarePause(TDatawarePause pause);
// Shows the wait window with `caption`, lets pending events run and pauses; the window
// closes when the returned guard goes.
class TDatawareWait {
public:
    explicit TDatawareWait(const QString &caption);
    ~TDatawareWait();
    TDatawareWait(const TDatawareWait &) = delete;
    TDatawareWait &operator=(const TDatawareWait &) = delete;

private:
    void *m_window;
};

class TForm_DataWare : public QDialog {
    Q_OBJECT
public:
    explicit TForm_DataWare(QWidget *owner = nullptr);
    ~TForm_DataWare() override;

    // One page of the page control: its question panels, its results grid and query.
    struct Page {
        QWidget *page = nullptr;
        QVBoxLayout *questions = nullptr;
        QLabel *header = nullptr;
        orv::dataui::DataGrid *grid = nullptr;
        orv::dataui::DataSource *source = nullptr;
        orv::db::Query *query = nullptr;
        QWidget *panelMfg = nullptr, *panelPattern = nullptr, *panelSetting = nullptr;
        QComboBox *cbMfg = nullptr, *cbPattern = nullptr, *cbSetting = nullptr;
        QWidget *panelKnowModel = nullptr, *panelModel = nullptr, *panelDesc = nullptr;
        QRadioButton *rbModelYes = nullptr, *rbModelNo = nullptr;
        QLineEdit *eModel = nullptr, *eDesc = nullptr;
    };

    QPushButton *SBReset, *SBAdd, *SBClose, *SBHelp;
    QCheckBox *CBMaximize;  // "Maximize on Start-up"
    QLabel *LDTIDate;       // "DTI Date: " and the date of the vendor data
    QComboBox *CBCategory;  // "Pick a Category:"
    QLabel *LCounter;
    QStackedWidget *PageControl1;
    QWidget *TSBlank;
    std::array<Page, 8> Pages;
    // The electronics questions beyond the common ones.
    QWidget *PanelClass, *PanelType, *PanelKnowMfg, *PanelEMfg, *PanelFeatures;
    QComboBox *CBClass, *CBType, *CBEMfg;
    QRadioButton *RBMfgYes, *RBMfgNo;
    QListWidget *CLBFeatures; // "Pick All Known Features:"
    QPushButton *BClearList;  // "Clear List"
    QTimer *Timer1, *Timer_Fig_Model, *Timer_Fig_Desc, *Timer_T_Model, *Timer_T_Desc;

    // What the item entry reads.
    int Category() const { return m_category; }
    orv::db::Query *ResultsQuery(int category) const { return Pages[size_t(category)].query; }
    QString FigurineMaker() const;
    QString ToolMaker() const;
    const QString &DataFolder() const { return m_folder; }
    // The CODEDESC texts of the features of a Query row, joined by `separator`.
    QString GetItemFeatureText(orv::db::DataSet *row, const QString &separator);
    // The electronics page's feature rows (CODE, SCNX), by list position.
    const std::vector<std::pair<QString, QString>> &FeatureRows() const { return m_features; }

    void SBResetClick();
    void SBAddClick();
    void SBHelpClick();
    void CBMaximizeClick();
    void CBCategoryChange(int index);
    void MfgChosen(int category);
    void PatternChosen(int category);
    void SettingChosen(int category);
    void KnowModelClick(int category, bool yes);
    void ClassChosen();
    void TypeChosen();
    void KnowMfgClick(bool yes);
    void EMfgChosen();
    void FeatureSearch();
    void BClearListClick();
    void Timer1Timer();
    void Timer_Fig_ModelTimer();
    void Timer_Fig_DescTimer();
    void Timer_T_ModelTimer();
    void Timer_T_DescTimer();
    // The queued message of the opening: the date label and the preference.
    void DateMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPage(int category);
    QWidget *panel(Page &p, const char *name, const QString &caption, QWidget *field);
    void hideBelow(Page &p, QWidget *panel);
    void closeQueries();
    void hideAll();
    // Runs `query` behind the wait window.
    void runSearch(orv::db::Query *query, const QString &sql, const std::function<void(orv::db::Query &)> &bind);
    void ShowResults(orv::db::Query *query, orv::dataui::DataGrid *grid, bool notify);
    void fillList(QComboBox *box, const QString &sql, const std::function<void(orv::db::Query &)> &bind);
    void fillFeatures(const QString &sql, const std::function<void(orv::db::Query &)> &bind);
    void restart(QTimer *timer);
    void textSearch(int category, bool model, const QString &text);
    void updateQuestionHeight();

    QString m_folder;
    int m_category = -1;
    QString m_class, m_type, m_mfg;
    std::vector<std::pair<QString, QString>> m_features;
    std::vector<QString> m_featureTexts;
    orv::db::Query *m_typeQuery, *m_mfgQuery, *m_featureQuery, *m_pickQuery, *m_itemFeatureQuery;
    bool m_filling = false;
    bool m_busy[5] = {};
};
