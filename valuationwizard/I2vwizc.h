#pragma once
// The building valuation wizard: the host TWizardControllerForm that the claim view docks
// for a valuation document (claim document kind 6), and the common base of its pages. The
// host attaches the shared cost engine to the valuation, makes the pages, moves between
// them with Back, Next, the page buttons and Page Up / Page Down, refuses to leave a page
// while what the next pages need is missing, rebuilds the valuation's components when the
// building type or location changed, and saves the valuation when it is hidden.
//
// The valuation row (the current row of ValueTable) and the claim row (FolderTable) stay
// in edit while the wizard shows: the pages write into them directly.

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "wizards/AbsWizrd.h"

#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class TWizardControllerForm;

// Runs a handler of a wizard event: a failure shows its message (nothing for the silent
// abort, whose message was shown) and the wizard stays.
template <typename F>
void ValuationGuarded(F &&handler)
{
    try {
        handler();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
}

// The base of the valuation pages: the page's hidden button (glyph and hint for the page
// bar), its instruction line (the page's tool tip) and its help topic.
class TValuationWizPage : public TAbsWizAppForm {
    Q_OBJECT
public:
    TValuationWizPage(QWidget *owner, int pageNumber, const QString &buttonHint, const QString &instruction);
    QToolButton *GetWizardButton() override { return WizardsSpeedButton; }

    TWizardControllerForm *Host() const;

    QToolButton *WizardsSpeedButton = nullptr;

protected:
    // The page's caption bar, in the selection colours.
    QLabel *MakeTitleBar(const QString &caption);
    // Sets the help topic from the help-topic table's key (the default topic when it
    // cannot be read).
    void SetHelpKey(const QString &screenKey);
};

// The pages of the sequence; the host makes each through its registered factory. The
// program registers every kind when it starts; a kind without a page is a programming error.
enum class ValuationPage { Property, BuildingType, BuildingInfo, Components, Additions, BuiltIns, Totals };
using ValuationPageFactory = std::function<TAbsWizAppForm *(TWizardControllerForm *host)>;
// Registers (or with an empty factory removes) the page of a kind.
void RegisterValuationPage(ValuationPage kind, ValuationPageFactory factory);
bool IsValuationPageRegistered(ValuationPage kind);
// The sequence with or without the year's cost data.
std::vector<ValuationPage> ValuationPageSequence(bool costDataPresent);

class TWizardControllerForm : public TAbsWizardForm {
    Q_OBJECT
    Q_PROPERTY(bool HideDoneIfDisabled READ HideDoneIfDisabled WRITE SetHideDoneIfDisabled)
    Q_PROPERTY(bool bReadOnly READ bReadOnly WRITE setBReadOnly)
public:
    // The caller has made the valuation row current in ValueTable; the id and folder are
    // accepted and not used.
    static TWizardControllerForm *CreateForValuation(QWidget *owner, int valuationId, const QString &claimFolder);
    ~TWizardControllerForm() override;

    void SetNextEnabled(bool enabled) override;
    void SetBackEnabled(bool enabled) override;
    void SetCancelVisible(bool visible) override;
    // Prints the valuation report ("Valuation Report"); the totals page offers it.
    void ShowReport() override;

    bool HideDoneIfDisabled() const { return m_hideDoneIfDisabled; }
    void SetHideDoneIfDisabled(bool hide) { m_hideDoneIfDisabled = hide; UpdateButtons(); }
    bool bReadOnly() const { return m_readOnly; }
    void setBReadOnly(bool readOnly);

    void CreatePages();
    void AddPage(TAbsWizAppForm *page);
    void UpdateButtons();
    void GoToPage(int target);
    bool CheckPageExit(int from, int to);
    // Posts the valuation and claim rows and frees the engine when this host made it
    // (which writes the totals back). Runs once per show.
    void ReleaseValuation();
    // The page docked in the page panel, or null.
    TAbsWizAppForm *ShownPage() const;
    // Whether the host is between its show and its hide steps.
    bool IsOpen() const { return m_open; }
    bool EngineCreated() const { return m_engineCreated; }

    // The claim view's enclosure tree, whose selected node the first page renames.
    QTreeWidget *ClaimOutline = nullptr;

    QWidget *ButtonPanel = nullptr;
    QScrollArea *FP1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *NextBtn = nullptr;
    QPushButton *BackBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *BitBtn1 = nullptr;

public slots:
    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick();
    void PageButtonClick();
    void BitBtn1Click();

protected:
    explicit TWizardControllerForm(QWidget *owner);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormHide();
    void ShowInPanel(TAbsWizAppForm *page);
    void PressButton(int page, bool pressed);
    void RebuildComponents();

    bool m_firstButton = true;
    bool m_hideDoneIfDisabled = false;
    bool m_readOnly = false;
    bool m_engineCreated = false;
    bool m_open = false;
};
