/*
 * Builds the text of each box and passes it with an icon and a button set to the message service,
 * whose answer the two question routines return unchanged. Status notices take another path: they
 * use state shared within the file, the last text and an optional function pointer, and open no
 * box themselves.
 */
#include "foundation/MessageRoutines.h"

#include "foundation/ProductHooks.h"
#include "foundation/StringTable.h"
#include "platform/core/MessageService.h"

using orv::Messages;
using orv::MsgDlgType;

void ShowNotImplemented(const QString &text)
{
    Messages().messageDlg(LoadStr(15011) + text, MsgDlgType::Information, orv::mbOK);
}

void ShowUnexpectedException(const QString &message)
{
    Messages().messageDlg(QStringLiteral("Unexpected Exception\n") + message + QStringLiteral("\nPlease Notify ")
                              + ProductCompanyName(),
                          MsgDlgType::Error, orv::mbOK);
}

void DebugError(const QString &) {}

void DebugTrace(const QString &) {}

int ConfirmYesNo(const QString &text1, const QString &text2)
{
    return Messages().messageDlg(text1 + QLatin1Char(' ') + text2, MsgDlgType::Confirmation,
                                 orv::mbYes | orv::mbNo);
}

int MessageBoxDlg(const QString &text1, const QString &text2, const QString &, int iconFlag, int)
{
    // Starts as a warning, so that 48 and every flag without a case keep that type.
    MsgDlgType type = MsgDlgType::Warning;
    switch (iconFlag) {
    case 16: type = MsgDlgType::Error; break;
    case 32: type = MsgDlgType::Confirmation; break;
    case 64: type = MsgDlgType::Information; break;
    default: break;
    }
    return Messages().messageDlg(text1 + QLatin1Char(' ') + text2, type, orv::mbYes | orv::mbNo);
}

namespace {
QString g_lastNotice;
void (*g_noticeShower)(const QString &) = nullptr;
} // namespace

void ShowStatusNotice(const QString &text)
{
    // Stored before the shower runs, so that LastStatusNotice already returns this text if the
    // shower asks for it.
    g_lastNotice = text;
    if (g_noticeShower)
        g_noticeShower(text);
}

QString LastStatusNotice()
{
    return g_lastNotice;
}

void SetStatusNoticeShower(void (*show)(const QString &text))
{
    // Replaces the earlier shower; null unregisters it, and later notices are then only stored.
    g_noticeShower = show;
}
