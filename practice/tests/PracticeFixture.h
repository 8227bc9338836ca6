#pragma once
// A data root with a signed-on user (CONTROL.DB row with captions for the user fields) and
// one open claim whose phone book has a view per party slot, in edit as the loss
// information page keeps them; the claim row is in edit. Messages are recorded.

#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataSetRoutines.h"

#include "platform/dataui/DataGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>

#include <utility>

class PracticeFixture : public ClaimFolderFixture {
public:
    QString savedUser;
    int savedId = 0;
    std::vector<std::unique_ptr<orv::db::Table>> views;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        for (const char *mask : {"localpb.*", "mtinv.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
        savedUser = CurrentUserName;
        savedId = CurrentUserID;
        CurrentUserName = QStringLiteral("ADJ");
        orv::db::Table users(root, QStringLiteral("CONTROL.DB"));
        users.open();
        orv::test::addRow(users, {{"UserName", QStringLiteral("ADJ")}, {"MT User 1", QStringLiteral("Badge")}});
        CurrentUserID = users.fieldByName(QStringLiteral("UserID"))->asInteger();
        FolderTable->edit();
    }
    void TearDown() override
    {
        views.clear();
        if (FolderTable && IsInEditMode(FolderTable))
            FolderTable->cancel();
        CurrentUserName = savedUser;
        CurrentUserID = savedId;
        ClaimFolderFixture::TearDown();
    }

    // Appends a contact to the contact manager; its contact number.
    int addContact(FieldValues values)
    {
        orv::db::Table t(root, QStringLiteral("MTADDS.DB"));
        t.open();
        orv::test::addRow(t, values);
        return t.fieldByName(QStringLiteral("MTIndex"))->asInteger();
    }
    // The contact manager open on the contact `index`.
    std::unique_ptr<orv::db::Table> contactAt(int index)
    {
        auto t = std::make_unique<orv::db::Table>(root, QStringLiteral("MTADDS.DB"));
        t->open();
        EXPECT_TRUE(t->locate(QStringLiteral("MTIndex"), {index}));
        return t;
    }
    // The party view of `slot` as the loss information page opens it: filtered to the
    // slot, its row made when missing, in edit.
    orv::db::Table *slotView(int slot, const char *flag)
    {
        auto view = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("LocalPB.db"));
        view->open();
        view->setFilter(QStringLiteral("([%1] = TRUE) and (MTIndex = %2)").arg(QLatin1String(flag)).arg(slot));
        view->setFiltered(true);
        view->first();
        if (view->isEmpty()) {
            view->append();
            view->fieldByName(QLatin1String(flag))->setAsBoolean(true);
            view->fieldByName(QStringLiteral("MTIndex"))->setAsInteger(slot);
            view->post();
            view->first();
        }
        view->edit();
        views.push_back(std::move(view));
        return views.back().get();
    }
    // The colour of the grid's row indicator once the grid has got the focus, and once it
    // has lost it.
    static std::pair<QColor, QColor> indicatorColours(orv::dataui::DataGrid *grid)
    {
        const auto colour = [grid] { return grid->verticalHeader()->palette().color(QPalette::ButtonText); };
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(grid, &in);
        const QColor focused = colour();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(grid, &out);
        return {focused, colour()};
    }
    // Types a text into a box as the user does.
    static void typeIn(QLineEdit *box, const QString &text)
    {
        box->setText(text);
        Q_EMIT box->textEdited(text);
    }
    static QString text(orv::db::DataSet *d, const char *field) { return d->fieldByName(QLatin1String(field))->asString(); }
    QString claimText(const char *field) const { return FolderTable->fieldByName(QLatin1String(field))->asString(); }
};
