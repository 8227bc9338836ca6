/*
 * Writes forms straight into the claim's FORM.DB and FORMITEM.DB and reads single fields back, so
 * that a test can compare what the view has stored. addForm lays down the form's row with items 1
 * and 2, and addAnswer then hangs its items under item 2. The item writer and the two readers open
 * a table of their own for each call and keep none open in between.
 */
#pragma once
// A claim (FormsInClaimFixture) with a hand-made form in it: a letter page with its
// margins and the answer items a test adds, and the help to answer the modal windows a
// test opens.

#include "forms/tests/FormsInClaimFixture.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class FormViewFixture : public FormsInClaimFixture {
public:
    using Values = std::vector<std::pair<const char *, QVariant>>;

    void SetUp() override
    {
        FormsInClaimFixture::SetUp();
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("formedit.*")));
    }

    void addForm(int id, const QString &description, bool hasWizard = false, bool locked = false)
    {
        newRow(id);
        forms->fieldByName(QStringLiteral("Description"))->setValue(description);
        forms->fieldByName(QStringLiteral("HasWizard"))->setValue(hasWizard);
        forms->fieldByName(QStringLiteral("LockForm"))->setValue(locked);
        forms->post();
        addItem(id, {{"ItemIndex", 1}, {"ParentIndex", 0}, {"ItemType", 0}, {"X1", 0}, {"X2", 8.5}, {"Y1", 0}, {"Y2", 11}});
        addItem(id, {{"ItemIndex", 2}, {"ParentIndex", 1}, {"ItemType", 1}, {"X1", 0.5}, {"X2", 8}, {"Y1", 0.5}, {"Y2", 10.5}});
    }

    // An answer item at row `row` of the page, its answers stored as `text`.
    void addAnswer(int form, int itemIndex, const QString &prompt, const QString &text, const Values &more = {})
    {
        // Rows are 0.3 apart and 0.25 high, so they do not overlap: item 10 lies at 3.0 to 3.25,
        // item 11 at 3.3 to 3.55.
        const double y = 0.3 * itemIndex;
        Values values{{"ItemIndex", itemIndex}, {"ParentIndex", 2},      {"ItemType", 5},   {"X1", 0.2},
                           {"X2", 5},                {"Y1", y},               {"Y2", y + 0.25},  {"Prompt", prompt},
                           {"Text", text},           {"Font", QStringLiteral("Arial")}, {"FontSize", 10},
                           {"Integer1", 0},          {"Integer3", 0},         {"Logical2", false}, {"Subfield00_07", 0}};
        // A later pair wins, because addItem sets the fields in order: Integer1 is 0 above and
        // becomes 1 when `more` says so.
        for (const auto &m : more)
            values.push_back(m);
        addItem(form, values);
    }

    void addItem(int form, const Values &values) const
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Index"))->setValue(form);
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    QVariant item(int form, int itemIndex, const char *field) const
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        // A missing row fails the test without ending it; gtest's ASSERT macros cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(t.findKey({form, itemIndex}));
        return t.fieldByName(QLatin1String(field))->value();
    }

    QVariant formField(int form, const char *field) const
    {
        orv::db::Table t(claimDir, QStringLiteral("FORM.DB"));
        t.open();
        EXPECT_TRUE(t.findKey({form}));
        return t.fieldByName(QLatin1String(field))->value();
    }

    // Runs `run`; `act` gets the first modal window named `name` that opens meanwhile.
    // True when one opened.
    static bool withModal(const QString &name, const std::function<void(QWidget *)> &act,
                          const std::function<void()> &run)
    {
        bool seen = false;
        // A modal window keeps `run` inside its own event loop, where this timer still fires.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (seen || !modal || modal->objectName() != name)
                return;
            // Set before `act`, which may run events itself, so that a further tick cannot call it
            // twice. `act` has to close the window, or `run` does not return.
            seen = true;
            act(modal);
        });
        watch.start(5);
        run();
        watch.stop();
        return seen;
    }
};
