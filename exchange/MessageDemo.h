#pragma once
// The demonstration warehouse messages of a new data root: a thread about the sample claim
// (server claim 5001) with an unread flagged message from the office, the adjuster's
// uploaded reply and the office's answer, for the claim's "Messages" node and the
// "ORVANE Warehouse Messages" window.

#include <QString>

// Throws orv::Exception when Messages.DB cannot be written.
void MakeDemoMessagesInDataRoot(const QString &dataRoot);
