#pragma once
// A claim whose insurer report form a test makes afresh for each case, with the finders
// of a page's controls and the user's ways of leaving a field.

#include "wizards/ReportWizardPage.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>

using Answers = QList<std::pair<QString, QString>>;

inline const QString kTick = QStringLiteral("X");
inline const QString kClear = QStringLiteral("  ");

class InsurerPagesFixture : public WizardFormFixture {
public:
    template<typename Page>
    std::unique_ptr<Page> page(const char *form, const Answers &answers)
    {
        WizardFormFixture::makeForm(QLatin1String(form), answers, ++m_id);
        return std::make_unique<Page>(nullptr, true);
    }
    // A form of its own for each case of a test.
    void makeForm(const QString &form, const Answers &answers) { WizardFormFixture::makeForm(form, answers, ++m_id); }

private:
    int m_id = kForm;

public:
    template<typename W>
    static W *get(QWidget *page, const char *name)
    {
        auto *w = page->findChild<W *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QCheckBox *box(QWidget *p, const char *name) { return get<QCheckBox>(p, name); }
    static QLineEdit *edit(QWidget *p, const char *name) { return get<QLineEdit>(p, name); }
    static QRadioButton *radio(QWidget *p, const char *name) { return get<QRadioButton>(p, name); }
    static TRadioGroup *group(QWidget *p, const char *name) { return get<TRadioGroup>(p, name); }
    static QPlainTextEdit *memo(QWidget *p, const char *name) { return get<QPlainTextEdit>(p, name); }
    // The user leaves the field, as a Tab does.
    static void leave(QLineEdit *e, const QString &text = QString())
    {
        e->setText(text);
        Q_EMIT e->editingFinished();
    }
    // The stored answers of `names`, in turn.
    QStringList answers(const QStringList &names) const
    {
        QStringList values;
        for (const QString &name : names)
            values << answer(name);
        return values;
    }
};
