/*
 * Passes the progress form's calls on to the message service and decides which percentages move
 * the gauge.
 */
#include "foundation/waitloaddb.h"

#include "platform/core/MessageService.h"

TWaitForm *WaitForm = nullptr;

TWaitForm::TWaitForm()
{
    orv::Messages().beginWait(QString());
    SetCaption(QStringLiteral("Loading Database..."));
    SetMessage(QString());
    orv::Messages().setWaitProgress(0, 100);
}

TWaitForm::~TWaitForm()
{
    orv::Messages().endWait();
}

void TWaitForm::SetMessage(const QString &text)
{
    orv::Messages().setWaitText(text);
}

void TWaitForm::SetCaption(const QString &text)
{
    orv::Messages().setWaitCaption(text);
}

void TWaitForm::SetStep(int step)
{
    if (step >= 1)
        m_step = step;
}

void TWaitForm::SetProgress(int done, int total)
{
    int percent = 0;
    // Tested before the division, so 5 of 0 gives 100 here, while -3 of 0 passes both tests and
    // stays 0. The 64-bit product below keeps large counts from overflowing.
    if (total < done)
        percent = 100;
    else if (done > 0 && total != 0)
        percent = int(qint64(done) * 100 / total);
    if (percent % m_step == 0 || percent == 100) {
        m_position = percent;
        orv::Messages().setWaitProgress(percent, 100);
    }
}
