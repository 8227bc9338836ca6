#pragma once
// The texts a printed listing draws, page by page, from the report engine's dump.
#include "platform/report/PageStore.h"

#include <QStringList>

#include <vector>

namespace orv::test {

inline std::vector<QStringList> listingPageTexts(const orv::report::PageStore &pages)
{
    std::vector<QStringList> out;
    for (const QString &line : orv::report::textDump(pages).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("page ")))
            out.emplace_back();
        else if (line.startsWith(QLatin1String("text ")) && !out.empty())
            out.back() << line.mid(line.indexOf(QLatin1Char('"')) + 1).chopped(1);
    }
    return out;
}

inline QStringList listingTexts(const orv::report::PageStore &pages)
{
    QStringList all;
    for (const QStringList &page : listingPageTexts(pages))
        all << page;
    return all;
}

} // namespace orv::test
