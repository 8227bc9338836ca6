#pragma once
// What the claim screens share in their handlers.

#include "foundation/HelpTopics.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QString>
#include <QTreeWidget>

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

// A document's name shown on the claim tree's selected node as it is typed; an empty name
// leaves the node as it was.
inline void RenameSelectedNode(QTreeWidget *outline, const QString &text)
{
    if (outline && !text.isEmpty())
        if (QTreeWidgetItem *node = outline->currentItem())
            node->setText(0, text);
}
