#include "platform/media/MediaBar.h"
#include "platform/media/MediaView.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(MediaView, APictureShowsWithoutAnyFile)
{
    orv::test::TempDir dir;
    orv::MediaView view;
    view.setTempFolder(dir.path());
    view.setData(orv::test::pngBytes(2, 2, Qt::blue));
    EXPECT_TRUE(view.isPicture());
    EXPECT_FALSE(view.pictureLabel()->pixmap().isNull());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QByteArray damaged = orv::test::pngBytes(2, 2, Qt::blue).left(20); // a PNG cut short
    view.setData(damaged);
    EXPECT_FALSE(view.isPicture());
    EXPECT_FALSE(view.isClip());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    view.setData(orv::test::pngBytes(2, 2, Qt::blue));
    view.clear();
    EXPECT_FALSE(view.isPicture());
    EXPECT_TRUE(view.pictureLabel()->pixmap().isNull());
}

// Data that is no picture is played as a clip from a file in the temporary folder only,
// which goes with the next data and with the view.
TEST(MediaView, AClipPlaysFromATemporaryFileThatIsRemoved)
{
    orv::test::TempDir dir;
    const QString before = QDir::currentPath();
    QString first;
    {
        orv::MediaView view;
        view.setTempFolder(dir.path());
        view.setData(QByteArray("RIFF\0\0\0\0AVI LIST not really a clip", 34));
        ASSERT_TRUE(view.isClip());
        first = view.clipFile();
        EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(first));
        view.replay();
        view.setData(QByteArray("another clip"));
        EXPECT_FALSE(QFileInfo::exists(first));
        EXPECT_TRUE(QFileInfo::exists(view.clipFile()));
        first = view.clipFile();
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace

namespace {

QToolButton *barButton(const orv::MediaBar &bar, const char *name)
{
    return bar.findChild<QToolButton *>(QLatin1String(name));
}

// A view whose clips wait for its bar.
struct WaitingView {
    orv::test::TempDir dir;
    orv::MediaView view;
    orv::MediaBar bar;
    WaitingView()
    {
        view.setTempFolder(dir.path());
        view.setAutoPlay(false);
        bar.attach(&view);
    }
};

// Without auto-play a clip waits for the bar: play, pause, stop, the ends of the clip and
// single frames.
TEST(MediaBar, PlaysAWaitingClip)
{
    ASSERT_TRUE(orv::MediaView::backEndDecodes()) << "the installed media back end has no decoders";
    WaitingView waiting;
    orv::MediaView &view = waiting.view;
    const orv::MediaBar &bar = waiting.bar;
    EXPECT_FALSE(bar.isActive());
    view.setData(orv::test::wavBytes(1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isPlayable(); }, orv::test::kPatientWaitMs));
    EXPECT_FALSE(view.isPlaying());
    EXPECT_TRUE(barButton(bar, "PlayBtn")->isEnabled());
    EXPECT_FALSE(barButton(bar, "PauseBtn")->isEnabled());
    EXPECT_FALSE(barButton(bar, "StopBtn")->isEnabled());

    barButton(bar, "PlayBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isPlaying(); }, orv::test::kPatientWaitMs));
    EXPECT_FALSE(barButton(bar, "PlayBtn")->isEnabled());
    EXPECT_TRUE(barButton(bar, "PauseBtn")->isEnabled());
    barButton(bar, "PauseBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isPaused(); }, orv::test::kPatientWaitMs));
    EXPECT_TRUE(barButton(bar, "StopBtn")->isEnabled());

    barButton(bar, "NextBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.position() == view.duration(); }, orv::test::kPatientWaitMs)) << view.position();
    barButton(bar, "PrevBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.position() == 0; }, orv::test::kPatientWaitMs)) << view.position();
    barButton(bar, "StepBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.position() == view.frameLength(); }, orv::test::kPatientWaitMs)) << view.position();
    barButton(bar, "BackBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.position() == 0; }, orv::test::kPatientWaitMs)) << view.position();

    barButton(bar, "PlayBtn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isPlaying(); }, orv::test::kPatientWaitMs));
    barButton(bar, "StopBtn")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isPlaying() && !view.isPaused(); }, orv::test::kPatientWaitMs));
    EXPECT_TRUE(barButton(bar, "PlayBtn")->isEnabled());

    // Another clip starts idle again; a picture leaves the bar idle.
    view.setData(orv::test::pngBytes(2, 2, Qt::red));
    EXPECT_FALSE(bar.isActive());
    EXPECT_FALSE(barButton(bar, "NextBtn")->isEnabled());
}

// A clip that the back end cannot load is kept (its file exists while shown) but never
// becomes playable, and the bar does nothing.
TEST(MediaBar, StaysIdleForAClipThatCannotBePlayed)
{
    WaitingView waiting;
    orv::MediaView &view = waiting.view;
    const orv::MediaBar &bar = waiting.bar;
    view.setData(orv::test::wavBytes(500).left(30) + QByteArray("damaged"));
    ASSERT_TRUE(view.isClip());
    EXPECT_TRUE(QFileInfo::exists(view.clipFile()));
    QTest::qWait(1500);
    EXPECT_FALSE(view.isPlayable());
    EXPECT_FALSE(bar.isActive());
    for (const char *name : {"PlayBtn", "PauseBtn", "StopBtn", "NextBtn", "PrevBtn", "StepBtn", "BackBtn"})
        EXPECT_FALSE(barButton(bar, name)->isEnabled()) << name;
    barButton(bar, "PlayBtn")->click(); // a disabled button does nothing
    view.play();
    EXPECT_FALSE(view.isPlaying());
}

} // namespace
