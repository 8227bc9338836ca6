#include "foundation/IniData.h"

#include "foundation/ClaimFiles.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

namespace {

const QString kTableName = QStringLiteral("INIData.db");
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

// Runs `use` on an object opened on `folder` and closes it; `fallback` when anything
// failed (the failure's message, if any, has been shown).
template <typename T, typename Use>
T oneShot(const QString &folder, T fallback, Use use)
{
    try {
        TIniData data(folder);
        data.Open();
        const T result = use(data);
        data.Close();
        return result;
    } catch (const orv::Exception &) {
        return fallback;
    }
}

} // namespace

TIniData::TIniData(const QString &folder)
    : m_table(std::make_unique<orv::db::Table>(folder, kTableName))
{
    // A failed copy shows its own message; the open then fails with the safe-open message.
    if (!orv::db::tableExists(folder, kTableName))
        CopyEmptyClaimComponent(folder, QStringLiteral("INIData.*"));
}

TIniData::~TIniData()
{
    try {
        Close();
    } catch (const orv::Exception &) {
        // the failure's message has been shown; the table is freed all the same
    }
}

void TIniData::Open()
{
    if (SafeOpen(m_table.get(), SGeneralDatabaseException))
        orv::SilentAbort();
}

void TIniData::Close()
{
    if (!m_table->active())
        return;
    if (SafePost(m_table.get(), SGeneralDatabaseException))
        orv::SilentAbort();
    if (SafeClose(m_table.get(), SGeneralDatabaseException))
        orv::SilentAbort();
}

bool TIniData::find(const QString &group, const QString &item)
{
    // The primary index is Group, Item, Unique: the first row of the pair has the lowest Unique.
    return m_table->findKey({group, item});
}

bool TIniData::write(const QString &group, const QString &item, const QString &text)
{
    if (!m_table->active())
        return false;
    bool stored = false;
    try {
        if (find(group, item)) {
            if (SafeEdit(m_table.get(), SGeneralDatabaseException))
                orv::SilentAbort();
        } else {
            if (SafeAppend(m_table.get(), SGeneralDatabaseException))
                orv::SilentAbort();
            m_table->fieldByName(QStringLiteral("Group"))->setAsString(group);
            m_table->fieldByName(QStringLiteral("Item"))->setAsString(item);
        }
        m_table->fieldByName(QStringLiteral("Data"))->setAsString(text);
        stored = true;
    } catch (const orv::Exception &) {
        stored = false;
    }
    if (SafePost(m_table.get(), SGeneralDatabaseException)) {
        // Drop the change that could not be stored, so that Close does not try it (and
        // report it) a second time after the caller was told the write failed.
        try {
            m_table->cancel();
        } catch (const orv::Exception &) {
        }
        orv::SilentAbort();
    }
    return stored;
}

std::optional<QString> TIniData::read(const QString &group, const QString &item)
{
    if (!m_table->active())
        return std::nullopt;
    try {
        if (!find(group, item))
            return std::nullopt;
        return m_table->fieldByName(QStringLiteral("Data"))->asString();
    } catch (const orv::Exception &) {
        return std::nullopt;
    }
}

bool TIniData::WriteInteger(const QString &group, const QString &item, int value)
{
    return write(group, item, QString::number(value));
}

bool TIniData::WriteString(const QString &group, const QString &item, const QString &value)
{
    return write(group, item, value);
}

bool TIniData::WriteBool(const QString &group, const QString &item, bool value)
{
    return write(group, item, value ? kTrue : kFalse);
}

int TIniData::ReadInteger(const QString &group, const QString &item, int def)
{
    const std::optional<QString> text = read(group, item);
    if (!text)
        return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : def;
}

double TIniData::ReadFloat(const QString &group, const QString &item, double def)
{
    const std::optional<QString> text = read(group, item);
    double value = 0;
    return text && TryTextToFloat(*text, value) ? value : def;
}

QString TIniData::ReadString(const QString &group, const QString &item, const QString &def)
{
    return read(group, item).value_or(def);
}

bool TIniData::ReadBool(const QString &group, const QString &item, bool def)
{
    const std::optional<QString> text = read(group, item);
    return text ? *text == kTrue : def;
}

bool IniDataWriteInteger(const QString &folder, const QString &group, const QString &item, int value)
{
    return oneShot(folder, false, [&](TIniData &d) { return d.WriteInteger(group, item, value); });
}

bool IniDataWriteBool(const QString &folder, const QString &group, const QString &item, bool value)
{
    return oneShot(folder, false, [&](TIniData &d) { return d.WriteBool(group, item, value); });
}

int IniDataReadInteger(const QString &folder, const QString &group, const QString &item, int def)
{
    return oneShot(folder, def, [&](TIniData &d) { return d.ReadInteger(group, item, def); });
}

bool IniDataReadBool(const QString &folder, const QString &group, const QString &item, bool def)
{
    return oneShot(folder, def, [&](TIniData &d) { return d.ReadBool(group, item, def); });
}
