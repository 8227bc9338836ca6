#pragma once
// The program's standard message boxes for internal problems and two question
// shortcuts; all go through the message service.

#include <QString>

// Information: "Feature Not Implemented Yet.\n" followed by the text.
void ShowNotImplemented(const QString &text);
// Error: "Unexpected Exception\n", the message, "\n" and "Please Notify " + company name.
void ShowUnexpectedException(const QString &message);
// Hooks for internal error and trace texts; they show and record nothing.
void DebugError(const QString &text);
void DebugTrace(const QString &text);

// Confirmation with Yes and No of text1 + " " + text2; returns 6 (Yes) or 7 (No).
int ConfirmYesNo(const QString &text1, const QString &text2);
// Yes and No question of text1 + " " + text2 with the icon of `iconFlag` (16 error, 32
// confirmation, 48 warning, 64 information, anything else warning); the caption and the
// last value are not used. Returns 6 (Yes) or 7 (No).
int MessageBoxDlg(const QString &text1, const QString &text2, const QString &caption, int iconFlag, int unused);

// What a finished piece of work did, said in the main window's status bar rather than in
// a box to be answered (an archive written, a claim taken into the Inbox, ...). The main
// window registers where it shows; without one (the set-up program) the line is only kept
// as the last notice.
void ShowStatusNotice(const QString &text);
QString LastStatusNotice();
void SetStatusNoticeShower(void (*show)(const QString &text));
