#pragma once
// Rules of report pages over groups of check boxes that answer one tick-one question, and
// over answers that only count while another field holds text.

#include "wizards/ReportWizardPage.h"

enum class TBoxGroupKind {
    // Ticking a box, by the user or by loading, clears the others; unticking changes
    // nothing, so the group may be left with no box ticked.
    ClearOthers,
    // Every change of a box's tick, by a click or by loading, leaves that box the only
    // one ticked: a ticked box cannot be cleared.
    AlwaysOne,
};

class TBoxGroupRule : public TPageRule {
public:
    // `numbered`: a clear box is written as its position in the group ("1" for the first),
    // not as two blanks; a ticked one as "X".
    TBoxGroupRule(QStringList boxes, TBoxGroupKind kind, bool numbered = false)
        : m_boxes(std::move(boxes)), m_kind(kind), m_numbered(numbered)
    {
    }
    void Attach(TReportWizardPage &page) const override;
    bool Write(const TReportWizardPage &page, const QString &name, std::optional<QString> &result,
               bool &overridden) const override;

private:
    QStringList m_boxes;
    TBoxGroupKind m_kind;
    bool m_numbered;
};

// The answers of `controls` are written as two blanks while the edit `edit` is empty,
// whatever the controls show.
class TBlankWithoutTextRule : public TPageRule {
public:
    TBlankWithoutTextRule(QString edit, QStringList controls) : m_edit(std::move(edit)), m_controls(std::move(controls))
    {
    }
    bool Write(const TReportWizardPage &page, const QString &name, std::optional<QString> &result,
               bool &overridden) const override;

private:
    QString m_edit;
    QStringList m_controls;
};
