#pragma once
// The demonstration mail of a new data root: contacts with e-mail addresses for the
// address picker and a received message with attachments for the receive window.

#include <QString>

// Adds them for `userName` (a user of the root's users table); throws orv::Exception
// when the user does not exist or a table cannot be written.
void MakeDemoMailInDataRoot(const QString &dataRoot, const QString &userName);
