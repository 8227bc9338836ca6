// Memory tables with the compression hooks attached, saved to and loaded from the
// container as the warehouse's command tables and audit files are.

#include "platform/core/ByteStreams.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/lzh/LhcStream.h"
#include "platform/lzh/Lzh.h"

#include <QBuffer>
#include <QtEndian>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dbtest;
using namespace orv::lzh;
using ::testing::HasSubstr;

namespace {

// A memory table that shows how its rows sit in memory.
class PeekTable : public MemTable {
public:
    Record stored() const { return m_rows.at(bookmark().row); }
};

enum Hooks { SaveHook = 1, LoadHook = 2, BlobHooks = 4, AllHooks = 7 };

// Attaches the routines, each counted.
struct Counted {
    int compressBlob = 0, decompressBlob = 0;

    void attach(MemTable &t, int hooks)
    {
        if (hooks & SaveHook)
            t.onCompressSave = CompressLHC;
        if (hooks & LoadHook)
            t.onDecompressLoad = DecompressLHC;
        if (hooks & BlobHooks) {
            t.onCompressBlobStream = [this](QIODevice &s, QIODevice &d) {
                ++compressBlob;
                CompressLZHBlob(s, d);
            };
            t.onDecompressBlobStream = [this](QIODevice &s, QIODevice &d) {
                ++decompressBlob;
                DecompressLZHBlob(s, d);
            };
        }
    }
};

const QByteArray kPicture("\x01\x02\x03\x00\xFF pixels", 12);

void define(MemTable &t)
{
    t.addField("Name", FieldType::Alpha, 40);
    t.addField("Qty", FieldType::Long);
    t.addField("Pic", FieldType::Binary);
    t.addField("Note", FieldType::Memo);
}

void fill(MemTable &t)
{
    t.append();
    t.fieldByName("Name")->setAsString(QStringLiteral("Caf\u00e9 \u20ac \u4e2d"));
    t.fieldByName("Qty")->setAsInteger(3);
    t.fieldByName("Pic")->setAsBytes(kPicture);
    t.fieldByName("Note")->setAsString(QStringLiteral("line 1\r\nline 2 100%"));
    t.post();
    t.append();
    t.fieldByName("Name")->setAsString(QStringLiteral("empty blob"));
    t.post();
}

QByteArray save(MemTable &t, int flags)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    saveTableText(t, out, flags);
    return out.data();
}

QByteArray unpackContainer(const QByteArray &container)
{
    return orv::RunOnBytes(DecompressLHC, container);
}

void load(MemTable &t, QByteArray bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    loadTableText(t, in);
}

// The message with which a load fails; empty when it worked.
QString loadFailure(MemTable &t, const QByteArray &bytes)
{
    try {
        load(t, bytes);
        return QString();
    } catch (const orv::Exception &e) {
        return e.message();
    }
}

TEST(HookedTable, BlobsSitCompressedAndTheContainerHoldsThePlainText)
{
    PeekTable t;
    Counted counted;
    counted.attach(t, AllHooks);
    define(t);
    t.open();
    fill(t);
    EXPECT_EQ(counted.compressBlob, 2); // the picture and the note

    t.first();
    const Record stored = t.stored();
    const QByteArray packedPicture = stored[2].toByteArray();
    EXPECT_EQ(qFromLittleEndian<qint32>(packedPicture.constData()), kPicture.size());
    EXPECT_EQ(packedPicture.mid(4), TLZH::Encode(kPicture));
    EXPECT_EQ(stored[0].toString(), QStringLiteral("Caf\u00e9 \u20ac \u4e2d")); // other fields as they are
    t.refresh(); // read from the rows again
    EXPECT_EQ(t.fieldByName("Pic")->asBytes(), kPicture);
    EXPECT_EQ(t.fieldByName("Note")->asString(), QStringLiteral("line 1\r\nline 2 100%"));
    EXPECT_GT(counted.decompressBlob, 0);

    // Only a changed blob goes through the hook again.
    t.edit();
    t.fieldByName("Qty")->setAsInteger(4);
    t.post();
    EXPECT_EQ(counted.compressBlob, 2);
    EXPECT_EQ(t.stored()[2].toByteArray(), packedPicture);
    t.edit();
    t.fieldByName("Pic")->setAsBytes("new");
    t.post();
    EXPECT_EQ(counted.compressBlob, 3);
    EXPECT_EQ(t.fieldByName("Pic")->asBytes(), QByteArray("new"));

    // The command tables' form (flags 17): a container whose text has the plain values, in
    // Windows-1252.
    const QByteArray container = save(t, mtfSaveData | mtfSaveBlobs);
    ASSERT_TRUE(container.startsWith("@LHC"));
    const QByteArray text = unpackContainer(container);
    EXPECT_EQ(text, QByteArray("\"Name\",\"Qty\",\"Pic\",\"Note\",\r\n"
                               "\"Caf\xE9 \x80 ?\",\"4\",\"") + encodeTableTextBytes("new").toLatin1()
                        + "\",\"line 1%c%nline 2 100%%\",\r\n"
                          "\"empty blob\",,,,\r\n");
}

TEST(HookedTable, FlagSeventeenLoadsIntoATableThatHasTheFields)
{
    MemTable source;
    Counted sourceHooks;
    sourceHooks.attach(source, AllHooks);
    define(source);
    source.open();
    fill(source);
    const QByteArray container = save(source, mtfSaveData | mtfSaveBlobs);

    // The receiver has the fields, in another order and with one more; columns go by name.
    PeekTable target;
    Counted targetHooks;
    targetHooks.attach(target, AllHooks);
    target.addField("Note", FieldType::Memo);
    target.addField("Extra", FieldType::Alpha, 5);
    target.addField("Pic", FieldType::Binary);
    target.addField("Name", FieldType::Alpha, 40);
    target.addField("Qty", FieldType::Long);
    target.open();
    load(target, container);
    ASSERT_EQ(target.recordCount(), 2);
    target.first();
    EXPECT_EQ(target.fieldByName("Note")->asString(), QStringLiteral("line 1\r\nline 2 100%"));
    EXPECT_TRUE(target.fieldByName("Extra")->isNull());
    EXPECT_EQ(target.fieldByName("Pic")->asBytes(), kPicture);
    EXPECT_EQ(target.fieldByName("Name")->asString(), QStringLiteral("Caf\u00e9 \u20ac ?")); // outside Windows-1252
    EXPECT_EQ(target.fieldByName("Qty")->asInteger(), 3);
    EXPECT_EQ(target.stored()[2].toByteArray().mid(4), TLZH::Encode(kPicture)); // loaded values sit packed
    EXPECT_EQ(targetHooks.compressBlob, 2);
    target.next();
    EXPECT_EQ(target.fieldByName("Name")->asString(), QStringLiteral("empty blob"));
    EXPECT_TRUE(target.fieldByName("Pic")->isNull());
    EXPECT_TRUE(target.fieldByName("Note")->isNull());
}

TEST(HookedTable, TheDefinitionBlockTravelsInTheContainer)
{
    MemTable source;
    Counted hooks;
    hooks.attach(source, SaveHook | BlobHooks); // an audit table being built
    define(source);
    source.open();
    fill(source);
    source.fieldByName("Qty")->setDisplayLabel(QStringLiteral("Quantit\u00e9"));
    const QByteArray container = save(source, mtfSaveData | mtfSaveBlobs | mtfSaveDef);
    EXPECT_THAT(unpackContainer(container).toStdString(),
                HasSubstr("\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n"));
    EXPECT_THAT(unpackContainer(container).toStdString(), HasSubstr("\"Qty=Integer,0,\"\"Quantit\xE9\"\""));

    MemTable reader; // the score table read back: load and blob-read hooks only
    Counted readerHooks;
    readerHooks.attach(reader, LoadHook);
    reader.onDecompressBlobStream = DecompressLZHBlob;
    load(reader, container);
    ASSERT_TRUE(reader.active());
    EXPECT_EQ(reader.fieldByName("Qty")->displayLabel(), QStringLiteral("Quantit\u00e9"));
    reader.first();
    EXPECT_EQ(reader.fieldByName("Pic")->asBytes(), kPicture); // one blob hook alone packs nothing
    EXPECT_EQ(reader.fieldByName("Name")->asString(), QStringLiteral("Caf\u00e9 \u20ac ?"));
    EXPECT_EQ(reader.recordCount(), 2);
}

TEST(HookedTable, ALoadHookRefusesPlainText)
{
    MemTable plain;
    define(plain);
    plain.open();
    fill(plain);
    const QByteArray text = save(plain, mtfSaveData | mtfSaveBlobs);
    // Without a container the text stays UTF-8.
    EXPECT_THAT(text.toStdString(), HasSubstr("\"Caf\u00e9 \u20ac \u4e2d\""));

    MemTable hooked;
    hooked.onDecompressLoad = DecompressLHC;
    define(hooked);
    hooked.open();
    EXPECT_EQ(loadFailure(hooked, text), QLatin1String(kNotLzhCompressed));
    EXPECT_EQ(hooked.recordCount(), 0);

    // A damaged container fails the load with the container's message.
    MemTable source;
    source.onCompressSave = CompressLHC;
    define(source);
    source.open();
    fill(source);
    QByteArray damaged = save(source, mtfSaveData);
    damaged[8] = char(damaged[8] ^ 1);
    EXPECT_EQ(loadFailure(hooked, damaged), QLatin1String(kCrcError));
    EXPECT_EQ(hooked.recordCount(), 0);
}

} // namespace
