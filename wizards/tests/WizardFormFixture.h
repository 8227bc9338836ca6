#pragma once
// A claim with a fill-in form whose answer items carry the names a wizard test needs, one
// answer per item, and the form chosen as the one the wizard edits.

#include "appcore/ClaimCommandServices.h"
#include "forms/tests/FormViewFixture.h"
#include "wizards/ReportWizardPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

class WizardFormFixture : public FormViewFixture {
public:
    static constexpr int kForm = 60;

    void TearDown() override
    {
        FormWizardTransaction = 0;
        FormViewFixture::TearDown();
    }

    // The form `description` (numbered `id`) with one item per answer: name and stored
    // answer; the form that the wizard edits and the answers below look at.
    void makeForm(const QString &description, const QList<std::pair<QString, QString>> &answers, int id = kForm)
    {
        addForm(id, description, true);
        m_form = id;
        m_items.clear();
        int index = 10;
        for (const auto &[name, stored] : answers) {
            // A quote inside the name is doubled, as the forms language writes it.
            const QString quoted = QString(name).replace(QLatin1Char('\''), QStringLiteral("''"));
            addAnswer(id, index, QStringLiteral("GET('%1')").arg(quoted), stored + QStringLiteral("\\\r\n"));
            m_items.insert(name, index++);
        }
        FormWizardTransaction = id;
    }
    // A form of its own, numbered on from the last, for each case of a test.
    void makeNextForm(const QString &description, const QList<std::pair<QString, QString>> &answers)
    {
        makeForm(description, answers, ++m_lastForm);
    }

    // The stored answer of `name` without its separator, and its override bit.
    QString answer(const QString &name) const
    {
        QString text = item(m_form, m_items.value(name), "Text").toString();
        if (text.endsWith(QStringLiteral("\\\r\n")))
            text.chop(3);
        else if (text.endsWith(QLatin1Char('\\')))
            text.chop(1);
        return text;
    }
    // The stored answers of `names`, in turn.
    QStringList answers(const QStringList &names) const
    {
        QStringList values;
        for (const QString &name : names)
            values << answer(name);
        return values;
    }
    bool overridden(const QString &name) const { return item(m_form, m_items.value(name), "Integer3").toInt() & 1; }
    // Marks the stored answer of `name` as the user's, as an earlier edit would have.
    void setOverridden(const QString &name) const
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        ASSERT_TRUE(t.findKey({m_form, m_items.value(name)}));
        t.edit();
        t.fieldByName(QStringLiteral("Integer3"))->setValue(1);
        t.post();
    }

    // The page's control of that name and kind; a missing one fails the test.
    template<typename W>
    static W *get(QWidget *page, const QString &name)
    {
        auto *w = page->findChild<W *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    static QCheckBox *box(QWidget *p, const QString &name) { return get<QCheckBox>(p, name); }
    static QLineEdit *edit(QWidget *p, const QString &name) { return get<QLineEdit>(p, name); }
    static QRadioButton *radio(QWidget *p, const QString &name) { return get<QRadioButton>(p, name); }
    static TRadioGroup *group(QWidget *p, const QString &name) { return get<TRadioGroup>(p, name); }
    static QPlainTextEdit *memo(QWidget *p, const QString &name) { return get<QPlainTextEdit>(p, name); }
    // The user leaves the field, as a Tab does.
    static void leave(QLineEdit *e, const QString &text = QString())
    {
        e->setText(text);
        Q_EMIT e->editingFinished();
    }

private:
    QHash<QString, int> m_items;
    int m_form = kForm;
    int m_lastForm = kForm;
};
