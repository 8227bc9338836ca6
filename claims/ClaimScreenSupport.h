#pragma once
// What the claim screens share in their handlers.

#include "foundation/HelpTopics.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QString>

// Runs a handler of a screen; a failure is shown as the application shows exceptions
// (nothing for the silent abort) and leaves the screen open.
template <typename F>
void RunGuarded(F &&handler)
{
    try {
        handler();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
}

// The screen's help topic; the default topic when the help-topic table cannot be read.
inline int ScreenHelpTopic(const QString &screen)
{
    try {
        return GetHelpTopic(screen);
    } catch (const orv::Exception &) {
        return kDefaultHelpTopic;
    }
}
