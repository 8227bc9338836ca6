// Every table layout that the program makes, listed field by field and index by index,
// against a listing kept beside this test. The listing is the layouts as they were when
// the field lists were first shared between tables; any change to a layout (a field's
// name, type, size or checks, an index, a block size, what the system-file update adds)
// shows here as a difference.

#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "foundation/UpdateFieldLists.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using orv::db::FieldDef;
using orv::db::IndexDef;
using orv::db::TableDef;

namespace {

// These names are part of the listing text, so changing one changes every line that starts with
// it. The switch has no default, which lets a compiler warn when a new group is not handled; until
// then it prints as "?".
QString groupName(SchemaGroup group)
{
    switch (group) {
    case SchemaGroup::Root: return QStringLiteral("Root");
    case SchemaGroup::Claim: return QStringLiteral("Claim");
    case SchemaGroup::CostDb: return QStringLiteral("CostDb");
    case SchemaGroup::Gmt: return QStringLiteral("Gmt");
    }
    return QStringLiteral("?");
}

// Some places share a name with a group. The word "template" in front of them in the listing keeps
// the two apart.
QString placeName(TemplatePlace place)
{
    switch (place) {
    case TemplatePlace::Root: return QStringLiteral("Root");
    case TemplatePlace::Help: return QStringLiteral("Help");
    case TemplatePlace::Empty: return QStringLiteral("Empty");
    case TemplatePlace::CostDb: return QStringLiteral("CostDb");
    case TemplatePlace::Gmt: return QStringLiteral("Gmt");
    }
    return QStringLiteral("?");
}

// Puts the type before the value, so that the number 1 ("int:1") and the text 1 ("QString:1") do
// not look alike in the listing.
QString value(const QVariant &v)
{
    return QString::fromUtf8(v.typeName()) + QLatin1Char(':') + v.toString();
}

// Writes one line for each field, numbered from 1, so a change of order shows as well. Checks
// appear only when set. The test is for null and not for zero, so a minimum of 0 is still printed,
// as " min=int:0".
void listFields(QTextStream &out, const TableDef &def)
{
    for (qsizetype i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        out << "  field " << i + 1 << " \"" << f.name << "\" " << orv::db::fieldTypeName(f.type) << ' ' << f.size;
        if (f.required)
            out << " required";
        if (!f.minValue.isNull())
            out << " min=" << value(f.minValue);
        if (!f.maxValue.isNull())
            out << " max=" << value(f.maxValue);
        if (!f.defaultValue.isNull())
            out << " default=" << value(f.defaultValue);
        if (!f.picture.isEmpty())
            out << " picture=\"" << f.picture << '"';
        out << '\n';
    }
}

// The made indexes and the declared ones are paired by position alone, so both must be in the same
// order for the ids to land on the right lines.
void listIndexes(QTextStream &out, const TableDef &def, std::span<const SchemaIndex> declared)
{
    for (qsizetype i = 0; i < def.indexes.size(); ++i) {
        const IndexDef &x = def.indexes[i];
        out << "  index " << i + 1 << " \"" << x.name << "\" (" << x.fields.join(QStringLiteral(", ")) << ')'
            << (x.primary ? " primary" : "") << (x.unique ? " unique" : "")
            << (x.caseInsensitive ? " case-insensitive" : "") << (x.descending ? " descending" : "");
        // A made layout may hold more indexes than were declared. With two declared and three
        // made, the third is printed without an id.
        if (size_t(i) < declared.size())
            out << " id " << declared[size_t(i)].id;
        out << '\n';
    }
}

// Builds the text in a fixed order: for each group its layouts and then its updates, and after all
// groups the templates. The stored listing depends on this order, so moving a group here shows as
// a difference even when no layout changed.
QString listing()
{
    QString text;
    QTextStream out(&text);
    for (SchemaGroup group : {SchemaGroup::Root, SchemaGroup::Claim, SchemaGroup::CostDb, SchemaGroup::Gmt}) {
        for (const TableSchema *s : schemasOf(group)) {
            // The field and index lines come from the layout as made, while the field count in the
            // heading comes from the schema. The two are separate facts, and a difference between
            // them is no error in itself.
            const TableDef made = currentLayout(group, *s);
            out << groupName(group) << ' ' << s->fileName << " block " << made.blockSize << " designed with "
                << s->fields.size() << " fields\n";
            listFields(out, made);
            listIndexes(out, made, s->indexes);
        }
        for (const TableUpdate &u : tableUpdates(group)) {
            out << groupName(group) << " update " << u.fileName << " list \"" << u.listName << "\"\n";
            for (const TMyFieldType &f : u.addedFields)
                out << "  adds \"" << f.name << "\" " << orv::db::fieldTypeName(f.type) << ' ' << f.size << '\n';
            for (const char *d : u.droppedFields)
                out << "  drops \"" << d << "\"\n";
            // The widening is optional and must be tested before it is read.
            if (u.widening)
                out << "  widens \"" << u.widening->name << "\" to " << u.widening->size << '\n';
        }
    }
    for (const TemplateTable &t : templateTables()) {
        const TableDef made = templateLayout(t);
        out << "template " << placeName(t.place) << ' ' << t.schema.fileName << " block " << made.blockSize
            << " designed with " << t.schema.fields.size() << " fields\n";
        listFields(out, made);
        listIndexes(out, made, t.schema.indexes);
    }
    return text;
}

} // namespace

TEST(SchemaListing, EveryLayoutMadeIsAsListed)
{
    QFile file(QStringLiteral(ORV_SCHEMA_LISTING));
    // Text mode turns "\r\n" into "\n" on reading, so the line ends of the stored file do not
    // matter.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << ORV_SCHEMA_LISTING;
    // Both texts are split the same way and empty parts are kept, so even a missing line feed at
    // the end of the file counts as a difference.
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString actualText = listing();
    const QStringList actual = actualText.split(QLatin1Char('\n'));
    if (actual == expected)
        return;

    // Keep the whole listing for a look with diff, and name the first line that differs.
    const QString kept = QDir::temp().filePath(QStringLiteral("SchemaListing.actual.txt"));
    // Truncating clears what an earlier failed run wrote, so no old lines are left behind a
    // shorter listing.
    QFile out(kept);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        out.write(actualText.toUtf8());
    qsizetype line = 0;
    while (line < actual.size() && line < expected.size() && actual[line] == expected[line])
        ++line;
    FAIL() << "the layouts differ from the listing at line " << line + 1 << ":\n  listed: "
           << (line < expected.size() ? expected[line].toStdString() : std::string("(end)"))
           << "\n  made:   " << (line < actual.size() ? actual[line].toStdString() : std::string("(end)"))
           << "\nthe whole listing made is in " << kept.toStdString();
}
