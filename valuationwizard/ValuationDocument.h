#pragma once
// The valuation document of the claim view: the valuation wizard host docked at full size
// in the document panel, without its Cancel button and with Next hidden on the last page,
// so that the user leaves the valuation by opening another document. Removing the
// document saves the valuation (the host's hide steps) before it is freed.

#include "foundation/OrvaneReportForm.h"
#include "valuationwizard/I2vwizc.h"

#include <QPointer>

class QTreeWidget;

class TValuationDocumentForm : public TOrvaneReportForm {
    Q_OBJECT
public:
    TValuationDocumentForm(QWidget *owner, int valuationId, const QString &claimFolder, QTreeWidget *claimTree);
    ~TValuationDocumentForm() override;

    void PrintDocument() override {}
    bool CloseDocument() override;

    TWizardControllerForm *Wizard() const { return m_wizard; }

protected:
    void ApplyReadOnly(bool readOnly) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<TWizardControllerForm> m_wizard;
};

// Registers the document form "TWizardControllerForm" and the wizard's pages.
void RegisterValuationWizard();
