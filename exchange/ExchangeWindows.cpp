/*
 * Keeps one map from class name to window opener, built on first use so that registration needs no
 * set-up; registering a name again replaces its opener, and an empty opener removes it.
 */
#include "exchange/ExchangeWindows.h"

#include <map>

namespace {

std::map<QString, TExchangeWindowOpener> &registry()
{
    static std::map<QString, TExchangeWindowOpener> windows;
    return windows;
}

} // namespace

void RegisterExchangeWindow(const QString &className, TExchangeWindowOpener opener)
{
    if (opener)
        registry()[className] = std::move(opener);
    else
        registry().erase(className);
}

TExchangeWindowOpener FindExchangeWindow(const QString &className)
{
    const auto it = registry().find(className);
    return it == registry().end() ? TExchangeWindowOpener() : it->second;
}
