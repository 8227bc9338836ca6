#pragma once
// Help: the help-topic table maps a screen's name to its help context number, and the
// help file in the data root's help folder is opened with the desktop's viewer.

#include <QString>

#include <functional>

// The topic that a screen without a row of its own gets.
inline constexpr int kDefaultHelpTopic = 6501;

// The help context of screen `screenName` from the help-topic table (kvwhelp.db,
// contractor edition kvchelp.db, in the data root's Help folder); kDefaultHelpTopic when
// the table has no row for the screen. When the table cannot be opened or closed, the
// safe operation's message shows and the silent abort is raised.
int GetHelpTopic(const QString &screenName);

// The program's help file: the data root's "help/ORVANEADJUSTER.chm", found without
// regard to case.
QString HelpFilePath();
// Opens the help file with the desktop's viewer (which cannot be sent to a topic; the
// topic is for viewers that can). A missing help file is said in an information box.
void ShowHelpTopic(int topic);
// Replaces how the help file is opened (tests); an empty function restores the desktop's
// viewer. The opener returns false when it could not open the file.
void SetHelpViewer(std::function<bool(const QString &file, int topic)> viewer);
