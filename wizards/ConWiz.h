#pragma once
// The job set-up wizard ("New Job Set-up Wizard"), mode 1 insurance job ("INS JOB") and
// mode 2 general job ("GEN JOB", which hides what concerns insurance): page 1 the job,
// its owner and its parties; page 2 the building and contents estimates, created once,
// with their databases, GMTs, location factors and deductibles; page 3 the destination.

#include "wizards/SetupPage.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm_MTPick1;
class TPartySlotTables;

class TForm_ConWiz1 : public TSetupWizardPage {
    Q_OBJECT
public:
    TForm_ConWiz1(QWidget *owner, int mode, bool live);
    ~TForm_ConWiz1() override;

    // Opens the claim row and the party tables; FormHide saves and closes them.
    void FormShow();
    void FormHide();
    void EPhoneChange();
    void dsEdtPhoneExit();
    void SB1Click(int slot);
    void BB_ContactClick(int slot);

    TPartySlotTables &Slot(int slot) const { return *m_slots[size_t(-slot - 1)]; }

    int Mode;
    QComboBox *PhoneKind = nullptr;
    QLineEdit *PhoneEdit = nullptr;
    QLabel *ExtLabel = nullptr;
    QLineEdit *ExtEdit = nullptr;
    QWidget *InsurancePanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString phoneField() const;
    std::array<std::unique_ptr<TPartySlotTables>, 8> m_slots;
    orv::dataui::FieldLink *m_extLink = nullptr;
    TForm_MTPick1 *m_picker = nullptr;
    bool m_open = false;
};

class TForm_ConWiz2 : public TSetupWizardPage {
    Q_OBJECT
public:
    TForm_ConWiz2(QWidget *owner, int mode, bool live);
    ~TForm_ConWiz2() override;

    void UpdateEstimateControls();
    void FormShow();
    void DeductibleChange(int row);

    TEstimateRowControls *Row(int index) const { return m_rows[size_t(index)]; }
    orv::db::Table &View(int index) const { return *m_views[size_t(index)]; }

    int Mode;
    bool Initialising = true;
    bool Applying = false;
    std::array<QLineEdit *, 2> Deductibles{};

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<std::unique_ptr<orv::db::Table>, 2> m_views; // kinds 2 and 9
    std::array<TEstimateRowControls *, 2> m_rows{};
    bool m_shown = false;
    bool m_closed = false;
};

class TForm_ConWiz3 : public TSetupWizardPage {
    Q_OBJECT
public:
    TForm_ConWiz3(QWidget *owner, int mode, bool live);
    ~TForm_ConWiz3() override;

    void UpdateExitChoices();

    TExitChoices *Choices = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<std::unique_ptr<orv::db::Table>, 2> m_views;
    bool m_shown = false;
    bool m_closed = false;
};
