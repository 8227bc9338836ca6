#pragma once
// The progress window of long loads. It is the message service's wait window: the
// program shows it as a window with a gauge, tests record it.

#include <QString>

class TWaitForm {
public:
    // Shows the window: caption "Loading Database...", no message, gauge at 0, step 5.
    TWaitForm();
    // Hides the window.
    ~TWaitForm();
    TWaitForm(const TWaitForm &) = delete;
    TWaitForm &operator=(const TWaitForm &) = delete;

    // With a text the window shows it under the gauge; without, only the gauge.
    void SetMessage(const QString &text);
    void SetCaption(const QString &text);
    // The gauge moves only at multiples of the step (callers use 1 or 5); a step below 1
    // is ignored.
    void SetStep(int step);
    // percent: 100 when total < done; 0 when done <= 0 or total = 0; else done * 100 /
    // total truncated. The gauge goes there when percent is a multiple of the step or 100.
    void SetProgress(int done, int total);

    int Step() const { return m_step; }
    // Where the gauge stands (percent).
    int Position() const { return m_position; }

private:
    int m_step = 5;
    int m_position = 0;
};

// The progress window that callers create and free; null while none is shown.
extern TWaitForm *WaitForm;
