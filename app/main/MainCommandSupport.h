#pragma once
// Small guards that the main window's commands share: the claim table's controls held
// still, and the progress window of a run over several claims.

#include "foundation/waitloaddb.h"
#include "platform/db/DataSet.h"

#include <QString>

// Keeps a dataset's controls suspended while it lives.
class ControlsSuspended {
public:
    explicit ControlsSuspended(orv::db::DataSet *dataSet) : m_dataSet(dataSet) { m_dataSet->disableControls(); }
    ~ControlsSuspended() { m_dataSet->enableControls(); }
    ControlsSuspended(const ControlsSuspended &) = delete;
    ControlsSuspended &operator=(const ControlsSuspended &) = delete;

private:
    orv::db::DataSet *m_dataSet;
};

// Shows the progress window while it lives.
class ProgressShown {
public:
    ProgressShown(const QString &caption, int total) : m_total(total)
    {
        WaitForm = new TWaitForm;
        WaitForm->SetCaption(caption);
        WaitForm->SetStep(1);
        WaitForm->SetProgress(0, total);
    }
    ~ProgressShown()
    {
        delete WaitForm;
        WaitForm = nullptr;
    }
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;
    void advance() { WaitForm->SetProgress(++m_done, m_total); }

private:
    int m_total;
    int m_done = 0;
};
