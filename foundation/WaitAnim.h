#pragma once
// The busy window of long operations: a caption and a moving busy indicator, or a caption
// and a text. It is the message service's wait window: the program shows it, tests
// record it.

#include <QString>

// System animation numbers the callers pass.
enum WaitAnimation : int {
    aviFindFolder = 3, // searching
    aviCopyFiles = 4,  // sending mail
    aviCopyFile = 5,   // copying and rebuilding
    aviDeleteFile = 8, // deleting an item
};

class TForm_WaitAnim {
public:
    TForm_WaitAnim(const QString &caption, const QString &text, int animation);
    ~TForm_WaitAnim();
    TForm_WaitAnim(const TForm_WaitAnim &) = delete;
    TForm_WaitAnim &operator=(const TForm_WaitAnim &) = delete;

    // The animation shown (0 for the still picture with a text).
    int animation() const { return m_animation; }

private:
    int m_animation;
};

// Shows the busy window with the caption and animation `animation`; CloseWaitAnim hides
// and frees it.
TForm_WaitAnim *ShowWaitAnim(const QString &caption, int animation);
// Shows the busy window with the caption and a text instead of the animation.
TForm_WaitAnim *ShowWaitMessage(const QString &caption, const QString &text);
void CloseWaitAnim(TForm_WaitAnim *window);
