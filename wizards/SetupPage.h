#pragma once
// What the set-up wizards' pages share (the claim set-up wizard and the job set-up
// wizard): the page base with its title, page button, claim data source on FolderTable
// and captions; the estimate views, one per estimate kind; the row of controls that sets
// an estimate's cost database, GMT, location factors and depreciation table; and the
// destination page's options.
//
// Every table step goes through the safe operations; a failure has shown its message and
// ends the handler with the silent abort.

#include "wizards/AbsWizrd.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace orv::db {
class Field;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// The colour of the captions of the fields that the estimate printout uses.
inline constexpr unsigned kPrintedCaptionColour = 0x800000; // maroon

class TSetupWizardPage : public TAbsWizAppForm {
    Q_OBJECT
public:
    TSetupWizardPage(QWidget *owner, const QString &className, const QString &title, int pageNumber, bool live);

    QToolButton *GetWizardButton() override { return WizardsSpeedButton; }

    QToolButton *WizardsSpeedButton = nullptr;
    QLabel *TitleBar = nullptr;
    bool Live = false;
    QString ClaimDir;
    orv::dataui::DataSource *ClaimSource = nullptr;

    static orv::db::Field *ClaimField(const QString &name);

protected:
    // The page's help topic from its help name.
    void SetHelpName(const QString &name);
    // A caption: bold maroon for a field that the estimate printout uses.
    QLabel *Caption(const QString &text, bool printed = false);
    QLineEdit *ClaimEdit(const QString &objectName, const QString &field);
    orv::controls::TXXDateDBEdit *ClaimDate(const QString &objectName, const QString &field);
    QComboBox *ClaimStateList(const QString &objectName, const QString &field);
    // Connects a widget's leaving (its link's exited signal) to a guarded handler.
    void OnExit(orv::dataui::FieldLink *link, std::function<void()> handler);
};

// Sets a caption bold maroon or regular black.
void SetCaptionStyle(QLabel *label, bool printed);
// Paints an edit's background grey (disabled look) or white.
void PaintGrey(QWidget *box, bool grey);

// The claim's Estimate.DB filtered to one kind and on its first row.
void OpenEstimateView(orv::db::Table &view, const QString &claimDir, int kind);
// The number of estimates of the claim.
int ClaimEstimateCount(const QString &claimDir);
// The destination pages' saving when they are freed: the claim row posted, then each
// estimate view the page kept open posted and closed.
void SaveClaimAndEstimateViews(std::span<const std::unique_ptr<orv::db::Table>> views);

// The cost database, GMT, location factors and depreciation table of one estimate view.
struct TEstimateRowCaptions {
    QString database, gmt, factors;
    // The messages of a database or GMT that the registry does not hold.
    QString noGmt = QStringLiteral("A GMT For Selected Database Must Be Chosen");
    QString noDatabase = QStringLiteral("A Database and GMT Must Be Chosen");
    bool contents = false;
    QString material = QStringLiteral("Mat :"), labor = QStringLiteral("Lab :"), equipment = QStringLiteral("Eq :");
    bool depreciation = true; // a "Dep. Table" button and name
    bool defaultGmt = true;   // an estimate without a GMT takes the database's default
};

class TEstimateRowControls : public QObject {
    Q_OBJECT
public:
    // `stem` prefixes the controls' object names ("Dwelling", "APS", "Contents").
    TEstimateRowControls(QWidget *page, QGridLayout *grid, int row, const QString &stem, const TEstimateRowCaptions &captions,
                         bool *initialising, bool *applying);

    void SetView(orv::db::Table *view) { m_view = view; }
    orv::db::Table *View() const { return m_view; }
    bool HasRow() const;

    // Fills the database list from the registry's current switches.
    void FillDatabases();
    // Enabled (white) when the view has an estimate, else disabled and grey; the
    // "Dep. Table" button stays enabled.
    void UpdateEnabled();
    // On show: the row in edit, a single database chosen, the database and GMT selected.
    void ShowRow();
    void DatabaseChange();
    void GmtChange();
    void LocationFactorsClick();
    void DepTableClick();
    void FactorChange();

    QLabel *DatabaseLabel, *GmtLabel;
    QComboBox *DatabaseList, *GmtList;
    QPushButton *FactorsButton, *DepButton = nullptr;
    QLineEdit *Basis, *Material, *Labor, *Equipment, *DepName = nullptr;

private:
    void fillGmts();
    bool selectInRegistry();
    void showFactors();

    QWidget *m_page;
    TEstimateRowCaptions m_captions;
    bool *m_initialising;
    bool *m_applying;
    orv::db::Table *m_view = nullptr;
};

// A destination option: number, caption, and whether it is offered.
struct TExitOption {
    int number;
    QString caption;
    bool visible = true;
};

// The destination options of a set-up wizard's last page: radio buttons with an image and
// a label, the hand beside the focused option, the per-user preference of the choice.
class TExitChoices : public QObject {
    Q_OBJECT
public:
    TExitChoices(QWidget *page, QGridLayout *grid, const std::vector<TExitOption> &options, const QString &preference);

    void SetEnabled(int option, bool enabled);
    bool IsAvailable(int option) const;
    // Reads the preference: an available option is chosen, else option 1 and "1" written
    // back; any other value leaves option 1.
    void Restore();
    // A click on an option's image, label or button; a disabled option is ignored.
    void Select(int option);
    // The option chosen, 0 for none.
    int Chosen() const;
    QRadioButton *Button(int option) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        int number;
        QRadioButton *button;
        QLabel *image, *label, *hand;
    };
    std::vector<Row> m_rows;
    QString m_preference;
};
