#pragma once
// Page 2 of the claim set-up wizard: the policy and its coverages. TFlood_Wiz2 (flood
// claims) builds the claim's coverages from the chosen flood policy's template;
// TFlood_Wiz5 (homeowner and business claims) fills in the coverages the claim has. Both
// decide which estimates are created when the page is left: one per ticked box, only
// when the page is live and the claim has no estimate yet.
//
// A coverage view sits on the first coverage row whose description begins with its key;
// a view that finds no row shows nothing, its box stays clear and disabled, and no
// estimate is linked through it.

#include "wizards/SetupPage.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm_MTPick1;
class TPartyLookup;
class TPartySlotTables;

class TPolicyCoveragePage : public TSetupWizardPage {
    Q_OBJECT
public:
    struct CoverageView {
        QString key;
        std::unique_ptr<orv::db::Table> table;
        orv::dataui::DataSource *source = nullptr;
        bool found = false;
        double Limit() const;
        int Id() const;
    };
    struct EstimateBox {
        QCheckBox *box;
        int view;        // index of its coverage view
        int kind;        // estimate kind created
        QString word;    // in the message
        bool armed = false;
    };

    TPolicyCoveragePage(QWidget *owner, const QString &className, bool live);
    ~TPolicyCoveragePage() override;

    void LocateCoverageRows();
    void RefreshAutoCreate();
    // Leaving a limit field or clicking a box: a recalculation is requested.
    void RequestRefresh();
    void EdolExit();

    CoverageView &View(int index) { return m_views[size_t(index)]; }
    TPartySlotTables &Mortgagee(int slot) const { return *m_mortgagees[size_t(-slot - 7)]; }
    TPartyLookup *MortgageeLookup(int slot) const { return m_lookups[size_t(-slot - 7)]; }

    QLabel *RangeWarning = nullptr;
    QLabel *MessagePanel = nullptr;
    std::vector<EstimateBox> Boxes;
    bool Pending = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void addView(const QString &key);
    // A limit or deductible edit of a view; a limit's leaving requests a recalculation.
    QLineEdit *viewEdit(const QString &objectName, int view, const QString &field, bool limit);
    QComboBox *mortgageeLookup(int slot);
    void addBox(QCheckBox *box, int view, int kind, const QString &word);
    // Whether the box's automatic tick applies now.
    virtual bool boxCondition(const EstimateBox &box) const = 0;
    // The message when no box is counted; empty keeps the message as it is.
    virtual QString emptyMessage() const = 0;
    void openTables();
    void armBoxes();
    // The estimates of the ticked boxes, in page order; `configure` sets what a page adds.
    void createEstimates(const std::function<void(orv::db::Table &, const EstimateBox &)> &configure);
    void closeTables();
    int estimateCount() const;
    void pickMortgagee(int slot);
    void editMortgagee(int slot);

    std::vector<CoverageView> m_views;
    std::unique_ptr<orv::db::Table> m_estimates;
    std::array<std::unique_ptr<TPartySlotTables>, 2> m_mortgagees;
    std::array<TPartyLookup *, 2> m_lookups{};
    TForm_MTPick1 *m_picker = nullptr;
    bool m_closed = false;
};

class TFlood_Wiz2 : public TPolicyCoveragePage {
    Q_OBJECT
public:
    enum { Dwelling, Contents, Aps };
    TFlood_Wiz2(QWidget *owner, bool live);
    ~TFlood_Wiz2() override;

    void UpdateCoverageControls();
    // A policy chosen in the list: the claim's coverages rebuilt from its template.
    void LUPolicyCloseUp(int index);

    QComboBox *LUPolicy = nullptr;
    std::array<QLineEdit *, 4> Amounts{};

protected:
    void showEvent(QShowEvent *event) override;
    bool boxCondition(const EstimateBox &box) const override;
    QString emptyMessage() const override;

private:
    void save();
    std::unique_ptr<orv::db::Table> m_policies;
    QString m_policyShown;
    bool m_shown = false;
};

class TFlood_Wiz5 : public TPolicyCoveragePage {
    Q_OBJECT
public:
    enum { Building, Contents, Aps, Ale };
    // Mode 2 homeowner, 3 business.
    TFlood_Wiz5(QWidget *owner, int mode, bool live);
    ~TFlood_Wiz5() override;

    void ecdedtypeChange();

    int Mode;
    QComboBox *DeductibleType = nullptr;
    QLabel *DeductibleCaption = nullptr;
    QLineEdit *DeductibleEdit = nullptr;
    QCheckBox *AleUnlimited = nullptr, *RcClause = nullptr, *ForceRc = nullptr;
    QLabel *ImportLabel = nullptr;
    QWidget *LowerPanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool boxCondition(const EstimateBox &box) const override;
    QString emptyMessage() const override;

private:
    void save();
    orv::dataui::FieldLink *m_deductibleLink = nullptr;
    bool m_shown = false;
};
