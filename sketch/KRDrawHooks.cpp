/*
 * Keeps one callback for the whole program that shows the text dialog, and falls back to a plain
 * question when none is set.
 */
#include "sketch/KRDrawHooks.h"

#include "platform/core/MessageService.h"

namespace orv::sketch {

namespace {

TKRTextDialogHook &Hook()
{
    static TKRTextDialogHook hook;
    return hook;
}

} // namespace

void SetTextDialogHook(TKRTextDialogHook hook)
{
    Hook() = std::move(hook);
}

bool RunTextDialog(QWidget *parent, TKRTextDialogRequest &request)
{
    if (Hook())
        return Hook()(parent, request);
    // The answer goes into a copy, so cancelling leaves the request as it was.
    QString text = request.Text;
    if (!Messages().inputQuery(QStringLiteral("Text Attributes"), QStringLiteral("Enter Text:"), text))
        return false;
    request.Text = text;
    return true;
}

} // namespace orv::sketch
