/*
 * Keeps a group of check boxes to one tick and decides how some answers are written. Attach acts
 * while the page is in use, by linking the boxes to each other. The Write methods act on output:
 * they claim an answer by returning true with `result` set, or return false and leave it
 * untouched.
 */
#include "wizards/BoxGroupRules.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

void TBoxGroupRule::Attach(TReportWizardPage &page) const
{
    // Names with no check box on the page are skipped.
    QList<QCheckBox *> boxes;
    for (const QString &name : m_boxes)
        if (auto *box = qobject_cast<QCheckBox *>(page.Control(name)))
            boxes << box;
    // Clearing the other boxes changes their ticks too: the flag keeps those changes from
    // running the rule again.
    auto busy = std::make_shared<bool>(false);
    const TBoxGroupKind kind = m_kind;
    for (QCheckBox *box : boxes)
        QObject::connect(box, &QCheckBox::toggled, box, [boxes, box, busy, kind](bool ticked) {
            // With AlwaysOne an untick passes this test, and the setChecked(true) below puts the
            // tick back.
            if (*busy || (kind == TBoxGroupKind::ClearOthers && !ticked))
                return;
            *busy = true;
            for (QCheckBox *other : boxes)
                if (other != box)
                    other->setChecked(false);
            box->setChecked(true);
            *busy = false;
        });
}

bool TBoxGroupRule::Write(const TReportWizardPage &page, const QString &name, std::optional<QString> &result,
                          bool &) const
{
    if (!m_numbered)
        return false;
    const TAnswerControl *control = page.AnswerControlOf(name);
    const qsizetype position = control ? m_boxes.indexOf(control->objectName) : -1;
    if (position < 0)
        return false;
    const auto *box = qobject_cast<QCheckBox *>(page.Control(control->objectName));
    // Positions count from 0, so the third box of a group has position 2 and is written as "3"
    // while clear.
    result = box && box->isChecked() ? QStringLiteral("X") : QString::number(position + 1);
    return true;
}

bool TBlankWithoutTextRule::Write(const TReportWizardPage &page, const QString &name, std::optional<QString> &result,
                                  bool &) const
{
    const TAnswerControl *control = page.AnswerControlOf(name);
    if (!control || !m_controls.contains(control->objectName))
        return false;
    const auto *edit = qobject_cast<QLineEdit *>(page.Control(m_edit));
    if (!edit || !edit->text().isEmpty())
        return false;
    result = QStringLiteral("  ");
    return true;
}
