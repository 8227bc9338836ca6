#pragma once
// The bases of every wizard: TAbsWizAppForm, a page, and TAbsWizardForm, the window that
// walks the pages with Back and Next and a bar of page buttons. The forms wizard
// (Formwizc.h) and the building valuation wizard derive their hosts and pages from these.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QToolButton;
class TAbsWizardForm;

class TAbsWizAppForm : public QWidget {
    Q_OBJECT
public:
    explicit TAbsWizAppForm(QWidget *owner = nullptr);

    void SetWizard(TAbsWizardForm *host) { Wizard = host; }
    // The page's button (WizardsSpeedButton): its glyph and hint become the page's button
    // in the host's bar.
    virtual QToolButton *GetWizardButton() = 0;

    // The help topic of the page (0: none).
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int topic) { m_helpContext = topic; }

    // The host that added the page; not owned.
    TAbsWizardForm *Wizard = nullptr;

private:
    int m_helpContext = 0;
};

class TAbsWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit TAbsWizardForm(QWidget *owner = nullptr);
    ~TAbsWizardForm() override;

    // Frees every page and page button still held and empties both lists.
    void FreePages();

    virtual void SetNextEnabled(bool enabled) = 0;
    virtual void SetBackEnabled(bool enabled) = 0;
    virtual void SetCancelVisible(bool visible) = 0;
    virtual void ShowReport() = 0;

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int topic) { m_helpContext = topic; }

    // One entry per page: a live page object (a host that keeps its pages) or an empty
    // entry that only counts the page (the forms wizard).
    QList<QPointer<TAbsWizAppForm>> Pages;
    QList<QPointer<QAbstractButton>> PageButtons;
    int CurrentPage = 0;
    bool CanGoNext = true;
    bool CanGoBack = true;
    bool CancelAllowed = true;

private:
    int m_helpContext = 0;
};
