#pragma once
// The forms wizard ("Forms Wizard"): made with a name (a fill-in form's description, or
// a set-up keyword), it finds the wizard of that name in the wizard table and walks its
// pages, one live page at a time, in the page area FP1. The wizard table is filled by
// registration: each wizard adds its row when the program starts.

#include "wizards/AbsWizrd.h"

#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// Makes a page of a wizard: the host as owner and the live flag.
using TWizardPageFactory = std::function<TAbsWizAppForm *(QWidget *owner, bool live)>;

struct TFormWizardRow {
    QStringList names;   // upper case, compared exactly
    QString caption = QStringLiteral("Forms Wizard");
    std::vector<TWizardPageFactory> pages;
    // A set-up keyword: the caption is set and the close button hidden for the whole run,
    // and the window is 485 high on page 0.
    bool setupKeyword = false;
    // The caption line black and regular, maroon and bold on page 0.
    bool page0CaptionEmphasis = false;
};

// Adds a row (a row with one of its names already registered is replaced).
void RegisterFormWizard(const TFormWizardRow &row);
// Adds a "Forms Wizard" row of report pages, each made with (owner, live).
template<typename... Pages>
void RegisterFormWizardPages(QStringList names)
{
    TFormWizardRow row;
    row.names = std::move(names);
    row.pages = {[](QWidget *owner, bool live) -> TAbsWizAppForm * { return new Pages(owner, live); }...};
    RegisterFormWizard(row);
}
// Removes the row that holds `name`.
void UnregisterFormWizard(const QString &name);
// The row of the upper-cased name, or null.
const TFormWizardRow *FindFormWizard(const QString &name);

class TFormWizard : public TAbsWizardForm {
    Q_OBJECT
public:
    static TFormWizard *CreateForFormName(QWidget *owner, const QString &name);

    void SetNextEnabled(bool enabled) override;
    void SetBackEnabled(bool enabled) override;
    void SetCancelVisible(bool visible) override;
    void ShowReport() override {}

    // The page docked in the page area, or null.
    TAbsWizAppForm *ShownPage() const;
    void GoToPage(int page);
    void RefreshButtons();

    QWidget *ButtonPanel = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QScrollArea *FP1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *BackBtn = nullptr;
    QPushButton *NextBtn = nullptr;

    bool FirstButtonPending = true;
    QString WizardName;
    bool Finished = false;

public slots:
    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TFormWizard(QWidget *owner, const QString &name);
    void AddPage(TAbsWizAppForm *page);
    TAbsWizAppForm *CreatePageToShow(int index);
    void Dock(TAbsWizAppForm *page);
    void FreeShownPage();

    TFormWizardRow m_row;
    bool m_found = false;
    bool m_built = false;
};
