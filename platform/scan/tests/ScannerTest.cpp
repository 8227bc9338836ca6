#include "platform/scan/Scanner.h"
#include "platform/scan/tests/SaneTestConfig.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

using orv::scan::EScanError;
using orv::scan::SaneLibrary;
using orv::scan::ScanSession;
using orv::scan::ScanSettings;

namespace {

std::unique_ptr<ScanSession> openTestDevice(SaneLibrary &sane)
{
    const auto devices = sane.devices();
    EXPECT_EQ(devices.size(), 1u);
    return devices.empty() ? nullptr : sane.open(devices.front().name);
}

TEST(Scanner, TheTestDeviceIsListedAndNothingWithoutOne)
{
    {
        const SaneTestConfig config;
        SaneLibrary sane;
        const auto devices = sane.devices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices.front().name, "test:0");
        EXPECT_TRUE(devices.front().label().endsWith(QLatin1String("(test:0)")));
    }
    const SaneTestConfig none({}, false);
    SaneLibrary sane;
    EXPECT_TRUE(sane.devices().empty());
    EXPECT_THROW(sane.open(QStringLiteral("nosuch:0")), EScanError);
}

TEST(Scanner, BlackAndWhitePageAt200DpiOfTheAskedArea)
{
    const SaneTestConfig config({QStringLiteral("geometry_max 300.0"), QStringLiteral("test-picture \"Solid black\"")});
    SaneLibrary sane;
    auto session = openTestDevice(sane);
    ASSERT_TRUE(session);
    session->apply({200, true, QSizeF(8.49, 11)});
    EXPECT_EQ(session->value(QStringLiteral("resolution")).toDouble(), 200);
    QImage page;
    int lastProgress = -1;
    ASSERT_EQ(session->acquire(page, [&](int p) { lastProgress = p; }), ScanSession::Result::Acquired);
    EXPECT_EQ(lastProgress, 100);
    EXPECT_EQ(page.format(), QImage::Format_Mono);
    EXPECT_NEAR(page.width(), 1698, 4); // the device keeps whole millimetres
    EXPECT_NEAR(page.height(), 2200, 6);
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::black));
}

TEST(Scanner, AnAreaBeyondTheDeviceIsKeptInsideItsRange)
{
    const SaneTestConfig config; // at most 200 mm each way
    SaneLibrary sane;
    auto session = openTestDevice(sane);
    ASSERT_TRUE(session);
    session->apply({100, false, QSizeF(8.49, 11)});
    EXPECT_EQ(session->value(QStringLiteral("br-x")).toDouble(), 200);
    EXPECT_EQ(session->value(QStringLiteral("br-y")).toDouble(), 200);
}

TEST(Scanner, EveryKindOfFrameBecomesAPicture)
{
    const struct {
        const char *name;
        QStringList lines;
        QImage::Format format;
        QColor colour;
    } cases[] = {
        {"gray", {}, QImage::Format_Grayscale8, Qt::black},
        {"gray 16 bit", {"depth 16", "test-picture \"Solid white\""}, QImage::Format_Grayscale8, Qt::white},
        {"colour", {"mode Color", "test-picture \"Solid white\""}, QImage::Format_RGB888, Qt::white},
        {"three passes", {"mode Color", "three-pass true", "test-picture \"Solid white\""}, QImage::Format_RGB888,
         Qt::white},
        {"small reads", {"read-limit true", "read-limit-size 100"}, QImage::Format_Grayscale8, Qt::black},
    };
    for (const auto &c : cases) {
        const SaneTestConfig config(c.lines);
        SaneLibrary sane;
        auto session = openTestDevice(sane);
        QImage picture;
        ASSERT_EQ(session->acquire(picture), ScanSession::Result::Acquired) << c.name;
        EXPECT_EQ(picture.format(), c.format) << c.name;
        EXPECT_GT(picture.height(), 0) << c.name;
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), c.colour) << c.name;
    }
}

TEST(Scanner, ADeviceErrorIsThrownWithItsReason)
{
    const SaneTestConfig config({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
    SaneLibrary sane;
    auto session = openTestDevice(sane);
    QImage picture;
    try {
        session->acquire(picture);
        FAIL() << "no error";
    } catch (const EScanError &e) {
        EXPECT_EQ(e.message(), "The scanner reported an error: Document feeder jammed.");
    }
    EXPECT_TRUE(picture.isNull());
}

TEST(Scanner, ASlowScanStopsWhenCancelled)
{
    const SaneTestConfig config({QStringLiteral("resolution 600"), QStringLiteral("read-delay true"),
                                 QStringLiteral("read-delay-duration 200000")});
    SaneLibrary sane;
    auto session = openTestDevice(sane);
    QImage picture;
    ScanSession::Result result = ScanSession::Result::Acquired;
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] { result = session->acquire(picture); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session->cancel();
    worker.join();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(result, ScanSession::Result::Cancelled);
    EXPECT_TRUE(picture.isNull());
}

TEST(Scanner, AnEmptyFeederSaysSo)
{
    const SaneTestConfig config;
    SaneLibrary sane;
    auto session = openTestDevice(sane);
    EXPECT_FALSE(session->feedsDocuments());
    ASSERT_TRUE(session->choices(QStringLiteral("source")).size() >= 2);
    ASSERT_TRUE(session->setValue(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")));
    EXPECT_TRUE(session->feedsDocuments());
    session->apply({10, false, QSizeF(0.5, 0.5)});
    QImage picture;
    int pages = 0;
    while (pages < 20 && session->acquire(picture) == ScanSession::Result::Acquired)
        ++pages;
    EXPECT_EQ(pages, 10); // the test feeder holds ten sheets
}

} // namespace
