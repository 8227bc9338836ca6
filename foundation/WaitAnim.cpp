/*
 * The wait lasts as long as its object: the constructor begins it and the destructor ends it, so
 * each window shown needs one CloseWaitAnim.
 */
#include "foundation/WaitAnim.h"

#include "platform/core/MessageService.h"

TForm_WaitAnim::TForm_WaitAnim(const QString &caption, const QString &text, int animation)
    : m_animation(animation)
{
    orv::Messages().beginWait(text);
    orv::Messages().setWaitCaption(caption);
}

TForm_WaitAnim::~TForm_WaitAnim()
{
    orv::Messages().endWait();
}

TForm_WaitAnim *ShowWaitAnim(const QString &caption, int animation)
{
    return new TForm_WaitAnim(caption, QString(), animation);
}

TForm_WaitAnim *ShowWaitMessage(const QString &caption, const QString &text)
{
    return new TForm_WaitAnim(caption, text, 0);
}

void CloseWaitAnim(TForm_WaitAnim *window)
{
    // Deleting null does nothing, so a null window is accepted.
    delete window;
}
