#pragma once
// A claim (ClaimFolderFixture) with its form tables, in a data root whose form library
// holds the shipped samples, and the helpers to make a claim form.

#include "claims/tests/ClaimFolderFixture.h"
#include "forms/FormLibrary.h"
#include "foundation/IniData.h"
#include "platform/report/tests/ReportTestUtil.h"

class FormsInClaimFixture : public ClaimFolderFixture {
public:
    std::unique_ptr<orv::db::Table> forms;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        FillFormLibrary(root);
        for (const char *mask : {"form.*", "formitem.*", "autoincs.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        forms = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("FORM.DB"));
        forms->open();
    }

    void TearDown() override
    {
        forms.reset();
        ClaimFolderFixture::TearDown();
    }

    // The library form id of `name`.
    int libraryForm(const QString &name) const
    {
        orv::db::Table t(root, QStringLiteral("ZFORMS.DB"));
        t.open();
        return t.locate(QStringLiteral("Name"), {name}) ? t.fieldByName(QStringLiteral("Index"))->asInteger() : -1;
    }

    // A new FORM.DB row in insert state, as the new-document command makes it.
    void newRow(int id)
    {
        forms->append();
        forms->fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Untitled Form"));
        forms->fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
    }

    // The claim items of form `id`: "ItemIndex:Text" of each, in key order.
    QStringList claimItems(int id, const char *field = "Text") const
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        t.setRange({id}, {id});
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("ItemIndex"))->asString() + QLatin1Char(':')
                       + t.fieldByName(QLatin1String(field))->asString();
        return out;
    }

    // The library items of library form `id` as claimItems gives them, with the text a
    // copy starts with: the default answers where used, else `emptyAnswer` for answer
    // items and the item's own text for the others.
    QStringList libraryItemsAsCopied(int id, const QString &emptyAnswer) const
    {
        orv::db::Table t(root, QStringLiteral("ZFORMITM.DB"));
        t.open();
        t.setRange({id}, {id});
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QString text = t.fieldByName(QStringLiteral("Text"))->asString();
            if (t.fieldByName(QStringLiteral("ItemType"))->asInteger() == 5)
                text = t.fieldByName(QStringLiteral("UseDefault"))->asBoolean()
                           ? t.fieldByName(QStringLiteral("DefaultValue"))->asString()
                           : emptyAnswer;
            out << t.fieldByName(QStringLiteral("ItemIndex"))->asString() + QLatin1Char(':') + text;
        }
        return out;
    }

    int trap(int id) const
    {
        TIniData ini(claimDir);
        ini.Open();
        return ini.ReadInteger(QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(id), 0);
    }
};
