#pragma once
// An item table (FORMITEM.DB) in a temporary folder and a small form in it: the page, its
// margins, a field frame holding a static and three dynamic texts, and a line.

#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

class FormItemsFixture : public ::testing::Test {
public:
    static constexpr int kForm = 7;

    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<orv::db::Table> items;

    void SetUp() override
    {
        items = std::make_unique<orv::db::Table>(dir.path(), QStringLiteral("FORMITEM.DB"));
        MakeClaimTable(*items, true);
        items->open();
    }

    void add(const QVariantMap &values, int form = kForm)
    {
        items->append();
        items->fieldByName(QStringLiteral("Index"))->setValue(form);
        for (auto it = values.begin(); it != values.end(); ++it)
            items->fieldByName(it.key())->setValue(it.value());
        items->post();
    }

    static QVariantMap item(int index, int parent, int type, double x1, double y1, double x2, double y2)
    {
        return {{QStringLiteral("ItemIndex"), index}, {QStringLiteral("ParentIndex"), parent},
                {QStringLiteral("ItemType"), type},   {QStringLiteral("X1"), x1},
                {QStringLiteral("Y1"), y1},           {QStringLiteral("X2"), x2},
                {QStringLiteral("Y2"), y2}};
    }
    static QVariantMap with(QVariantMap base, const QVariantMap &more)
    {
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }

    // Page 8.5 x 11 (item 1), margins at half an inch (2), field frame at (1, 1) to (5, 3)
    // in the margins (3) holding the static text "Insured" (4), the dynamic text NAME with
    // the answer Smith (5), an invisible one (6) and a locked one (7); a line across the
    // margins at 4 inches (8).
    void addSampleForm(int form = kForm)
    {
        add(with(item(1, 0, 0, 0, 0, 8.5, 11), {{QStringLiteral("ItemName"), QStringLiteral("Page")}}), form);
        add(item(2, 1, 1, 0.5, 0.5, 8, 10.5), form);
        add(with(item(3, 2, 2, 1, 1, 5, 3), {{QStringLiteral("ItemName"), QStringLiteral("Frame")}}), form);
        add(with(item(4, 3, 4, 0.1, 0.1, 3, 0.5),
                 {{QStringLiteral("Text"), QStringLiteral("Insured")}, {QStringLiteral("Justify"), 1},
                  {QStringLiteral("ItemName"), QStringLiteral("Label")}}),
            form);
        add(with(item(5, 3, 5, 0.1, 0.6, 3, 0.9),
                 {{QStringLiteral("ItemName"), QStringLiteral("NAME")},
                  {QStringLiteral("Prompt"), QStringLiteral("GET('Insured Name')")},
                  {QStringLiteral("Text"), QStringLiteral("Smith\\")},
                  {QStringLiteral("Justify"), 1}}),
            form);
        add(with(item(6, 3, 5, 0.1, 1.0, 3, 1.3),
                 {{QStringLiteral("ItemName"), QStringLiteral("HIDDEN")},
                  {QStringLiteral("Prompt"), QStringLiteral("GET('Hidden')")},
                  {QStringLiteral("Text"), QStringLiteral("secret\\")},
                  {QStringLiteral("Invisible"), true}}),
            form);
        add(with(item(7, 3, 5, 0.1, 1.4, 3, 1.7),
                 {{QStringLiteral("ItemName"), QStringLiteral("LOCKED")},
                  {QStringLiteral("Prompt"), QStringLiteral("GETMONEY('Amount')")},
                  {QStringLiteral("Text"), QStringLiteral("12.5\\")},
                  {QStringLiteral("Logical2"), true}}),
            form);
        add(with(item(8, 2, 3, 0, 4, 7, 4), {{QStringLiteral("PenWidth"), 2}}), form);
    }
};
