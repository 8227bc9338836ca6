/*
 * Checks the progress window, the busy windows and the shared pictures. The wait windows are
 * judged by what reaches the message service: a ScopedMessageRecorder is set up first, and the
 * tests then read its caption, text, gauge and visibility. The picture test needs no recorder and
 * inspects the pixmaps directly.
 */
#include "foundation/WaitAnim.h"
#include "foundation/gImages.h"
#include "foundation/waitloaddb.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitForm, GaugeMovesAtMultiplesOfTheStep)
{
    // The recorder is declared outside the inner block so that it outlives the form. After the
    // form's destructor has run, it can still be asked whether the window was hidden.
    orv::ScopedMessageRecorder rec;
    {
        TWaitForm form;
        EXPECT_TRUE(rec->waitVisible());
        EXPECT_EQ(rec->waitCaption(), "Loading Database...");
        EXPECT_EQ(rec->waitText(), "");
        EXPECT_EQ(form.Step(), 5);

        struct Case {
            int done, total, position;
        } cases[] = {
            {7, 100, 0},     // 7 %: not a multiple of 5, the gauge stays
            {10, 100, 10},
            {199, 1000, 10}, // 19.9 % truncates to 19: stays
            {150, 100, 100}, // more done than the total
            {0, 100, 0},
            {5, 0, 100},     // total below done
            {-3, 0, 0},
        };
        // All cases run on one form, so a skipped update leaves the previous case's value. 199 of
        // 1000 expects 10 because the case before it put the gauge there, and 0 of 100 then moves
        // it back from 100.
        for (const Case &c : cases) {
            form.SetProgress(c.done, c.total);
            EXPECT_EQ(form.Position(), c.position) << c.done << "/" << c.total;
            EXPECT_EQ(rec->waitPosition(), c.position);
            EXPECT_EQ(rec->waitMaximum(), 100);
        }
        // With step 1 each whole percent is a multiple, so the same 7 of 100 that left the gauge
        // alone at step 5 now moves it.
        form.SetStep(1);
        form.SetProgress(7, 100);
        EXPECT_EQ(rec->waitPosition(), 7);
        form.SetStep(0); // ignored
        EXPECT_EQ(form.Step(), 1);

        form.SetCaption("Delete GPT");
        form.SetMessage("Archiving");
        EXPECT_EQ(rec->waitCaption(), "Delete GPT");
        EXPECT_EQ(rec->waitText(), "Archiving");
    }
    EXPECT_FALSE(rec->waitVisible());
}

TEST(WaitAnim, BusyWindows)
{
    orv::ScopedMessageRecorder rec;
    TForm_WaitAnim *w = ShowWaitAnim("Searching", aviFindFolder);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(rec->waitVisible());
    EXPECT_EQ(rec->waitCaption(), "Searching");
    EXPECT_EQ(w->animation(), 3);
    CloseWaitAnim(w);
    EXPECT_FALSE(rec->waitVisible());

    w = ShowWaitMessage("Please wait", "Rebuilding the claim list");
    EXPECT_EQ(rec->waitText(), "Rebuilding the claim list");
    EXPECT_EQ(rec->waitCaption(), "Please wait");
    CloseWaitAnim(w);
    EXPECT_FALSE(rec->waitVisible());
}

TEST(ImageLists, TwoPicturesEach)
{
    TdmImages *images = dmImages();
    ASSERT_NE(images, nullptr);
    // A second call must hand out the same object, not a new set of pictures.
    EXPECT_EQ(images, dmImages());
    ASSERT_EQ(images->TrashImageList.size(), 2);
    ASSERT_EQ(images->IndexImageList.size(), 2);
    for (const QPixmap &pm : images->TrashImageList + images->IndexImageList)
        EXPECT_EQ(pm.size(), QSize(16, 16));
    // The sort marks are drawn on a transparent background; the bins differ.
    EXPECT_EQ(images->IndexImageList[0].toImage().pixelColor(0, 0).alpha(), 0);
    EXPECT_NE(images->TrashImageList[0].toImage(), images->TrashImageList[1].toImage());
}

} // namespace
