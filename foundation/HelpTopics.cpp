/*
 * Finds the help topic of a screen and shows the help file. GetHelpTopic opens the edition's help
 * table for a single lookup and closes it again; ShowHelpTopic takes a topic number and hands it
 * to the replaceable viewer. The two are joined only by the number the caller passes on.
 */
#include "foundation/HelpTopics.h"

#include "foundation/DataRoot.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Empty until SetHelpViewer fills it; ShowHelpTopic then uses the desktop's own handler.
std::function<bool(const QString &, int)> &viewer()
{
    static std::function<bool(const QString &, int)> v;
    return v;
}

// A text literal of a filter: in single quotes, a quote inside doubled. Screen names
// hold blanks ("AAA Main KVW") and cannot stand unquoted.
QString filterText(const QString &text)
{
    QString quoted = text;
    // Without the doubling, a name such as O'Neil would end the literal early; it becomes
    // 'O''Neil'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

int GetHelpTopic(const QString &screenName)
{
    orv::db::Table table(ResolvePath(DataRoot(), QStringLiteral("Help")),
                         IsContractorEdition() ? QStringLiteral("kvchelp.db") : QStringLiteral("kvwhelp.db"));
    table.setReadOnly(true);
    // A true result means that the opening failed.
    if (SafeOpen(&table, 999))
        orv::SilentAbort();
    // The name is matched whole: a "*" at its end is part of the name, not a wildcard.
    table.setFilterNoPartialCompare(true);
    table.setFilter(QStringLiteral("screen = ") + filterText(screenName));
    table.setFiltered(true);
    table.first();
    // After first(), eof means that no row passed the filter, so the default topic applies. With
    // several matches the first row counts. The number is read before the table is closed.
    const int topic = table.eof() ? kDefaultHelpTopic : table.fieldByName(QStringLiteral("HelpTopic"))->asInteger();
    if (SafeClose(&table, 999))
        orv::SilentAbort();
    return topic;
}

QString HelpFilePath()
{
    return ResolvePath(DataRoot(), QStringLiteral("help/ORVANEADJUSTER.chm"));
}

void ShowHelpTopic(int topic)
{
    const QString file = HelpFilePath();
    // Checked beforehand so that a missing file gets its own message, apart from one that would
    // not open.
    if (!QFileInfo(file).isFile()) {
        orv::Messages().messageDlg(QStringLiteral("The help file was not found:\n") + QDir::toNativeSeparators(file),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    // Only a viewer that was set receives the topic; the desktop's handler gets just the file.
    const bool opened = viewer() ? viewer()(file, topic) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    if (!opened)
        orv::Messages().messageDlg(QStringLiteral("The help file could not be opened:\n")
                                       + QDir::toNativeSeparators(file),
                                   orv::MsgDlgType::Information, orv::mbOK);
}

void SetHelpViewer(std::function<bool(const QString &file, int topic)> v)
{
    viewer() = std::move(v);
}
