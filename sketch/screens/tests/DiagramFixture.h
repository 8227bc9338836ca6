#pragma once
// A data root with one claim whose folder holds the diagram table and a phone book good
// enough for the printed page header. Messages are recorded.

#include "foundation/ProductHooks.h"
#include "foundation/TemplateTables.h"
#include "platform/db/TableOps.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/MessageService.h"
#include "sketch/KRDrawObjects.h"
#include "sketch/KRDrawStore.h"

// The drawing text of `objects` rectangles, a foot apart, on a canvas of `virtualSize` inches.
inline QByteArray drawingText(int objects, int virtualSize = 1200, bool scaleMode = true)
{
    orv::sketch::TKRCanvasSettings settings;
    settings.VirtualSize = virtualSize;
    settings.UnitsPerDOT = 12;
    settings.ShowGrid = false;
    settings.ScaleMode = scaleMode;
    orv::sketch::TKRObjectList list;
    for (int i = 0; i < objects; ++i) {
        auto o = orv::sketch::TKRDrawObject::Create(orv::sketch::otRect);
        o->SetPoints(i * 24, 0, i * 24 + 12, 12);
        o->Visible = true;
        list.push_back(std::move(o));
    }
    return orv::sketch::DrawingToText(settings, list);
}

class DiagramFixture : public orv::test::OneClaimDataRoot {
public:
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {"LOCALPB.DB", "DIAGS.DB", "INIDATA.DB"}, {{"ClaimNumber", QStringLiteral("F-7")}});
        orv::db::Table pb(claimDir, QStringLiteral("LOCALPB.DB"));
        pb.open();
        int index = 0;
        for (const char *role : {"Carrier", "AdjCompany", "Adjuster"})
            orv::test::addRow(pb, {{"MTIndex", ++index}, {role, true}, {"Company", QStringLiteral("Best Adjusters")}});
        // The screens' help topics.
        QDir().mkpath(root.file(QStringLiteral("Help")));
        orv::db::createTable(root.file(QStringLiteral("Help")), QStringLiteral("kvwhelp.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        SetProductHooks({nullptr, nullptr, [] { return QStringLiteral("ORVANE Adjuster"); },
                         [] { return QStringLiteral("2.6"); }});
    }
    void TearDown() override
    {
        SetProductHooks({});
        OneClaimDataRoot::TearDown();
    }
};
