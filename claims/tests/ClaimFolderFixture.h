#pragma once
// A new data root with one drawer (KVWUSER/D1.KVD) holding one claim (C1.KVW), the drawer
// and the claim current in CabinetTable and FolderTable, the claim folder holding its own
// copy of the claim row. Messages are recorded.

#include "claims/ClaimHistory.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

class ClaimFolderFixture : public ::testing::Test {
public:
    using FieldValues = orv::test::RowValues;

    orv::test::TempDir dir;
    QString root;
    QString drawerDir;
    QString claimDir;
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<orv::db::Table> drawers;
    std::unique_ptr<orv::db::Table> claims;
    inline static const QDate kReceived{2024, 3, 5};

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        drawerDir = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD");
        claimDir = drawerDir + QStringLiteral("/C1.KVW");
        QDir().mkpath(claimDir);
        appendRow(root, QStringLiteral("Boxes.db"),
                  {{"BoxID", 1}, {"BoxName", QStringLiteral("Mine")}, {"UserID", 1}, {"DataPath", QStringLiteral("D1.KVD")}});
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", 1},
                   {"BoxID", 1},
                   {"UserID", 1},
                   {"ClaimNumber", QStringLiteral("F-1")},
                   {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")},
                   {"ClaimSubdir", QStringLiteral("C1.KVW")},
                   {"DReceived", kReceived}});
        drawers = std::make_unique<orv::db::Table>(root, QStringLiteral("Boxes.db"));
        drawers->open();
        CabinetTable = drawers.get();
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        FolderTable = claims.get();
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("claims.*")));
        CopyClaimRowToClaimDir();
    }

    void TearDown() override
    {
        FreeClaimHistory();
        FolderTable = nullptr;
        CabinetTable = nullptr;
        claims.reset();
        drawers.reset();
        orv::test::pointDataRootAt(QString());
    }

    // Sets fields of the row `claimId` of the data root's claims list.
    void setClaimRow(int claimId, FieldValues values) const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("ClaimId"), {claimId}));
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // Appends a row with these field values to the table `table` of `folder`.
    static void appendRow(const QString &folder, const QString &table, FieldValues values)
    {
        orv::db::Table t(folder, table);
        t.open();
        orv::test::addRow(t, values);
    }

    // Sets every counter of the claim (Autoincs.db, made from the template when missing).
    void setClaimCounters(int value) const
    {
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("autoincs.*")));
        orv::db::Table counters(claimDir, QStringLiteral("Autoincs.db"));
        counters.open();
        counters.first();
        counters.edit(); // makes the one row of an empty table
        for (int i = 1; i <= 20; ++i)
            counters.fieldByName(QStringLiteral("Auto%1").arg(i))->setAsInteger(value);
        counters.post();
    }

    // Sets fields of the first row of the claim's phone book (LocalPB.db) whose Boolean
    // `role` is set, made when there is none; with `mtIndex` the row must carry it too.
    void setPhoneBookRole(const char *role, FieldValues values, int mtIndex = 0) const
    {
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        auto matches = [&book, role, mtIndex] {
            return book.fieldByName(QLatin1String(role))->asBoolean() &&
                   (mtIndex == 0 || book.fieldByName(QStringLiteral("MTIndex"))->asInteger() == mtIndex);
        };
        book.first();
        while (!book.eof() && !matches())
            book.next();
        if (!book.eof()) {
            book.edit();
        } else {
            book.append();
            book.fieldByName(QLatin1String(role))->setAsBoolean(true);
            if (mtIndex != 0)
                book.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(mtIndex);
        }
        for (const auto &[field, value] : values)
            book.fieldByName(QLatin1String(field))->setValue(value);
        book.post();
    }

    // Types into a linked box and leaves it, as the user does.
    static void typeAndLeave(QWidget *w, const QString &text)
    {
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(text);
            Q_EMIT e->textEdited(text);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            m->setPlainText(text);
        }
        auto *link = w->findChild<orv::dataui::FieldLink *>();
        ASSERT_NE(link, nullptr);
        link->updateRecord();
        Q_EMIT link->exited();
    }

    // Sets fields of the current drawer or claim row.
    static void setRow(orv::db::Table *table, FieldValues values)
    {
        table->edit();
        for (const auto &[field, value] : values)
            table->fieldByName(QLatin1String(field))->setValue(value);
        table->post();
    }
};
